# Runs one case of cases.cmake, and fails unless the build fails at the case's stage (or, for the
# tree itself, builds).
#
# The cases that get past configuring are folders of one tree, WORK_DIR/tree, configured once:
# tree/ with a folder of its own for each case, named after the case, holding the case's file and
# a source (so that the folder is a library even when the case's file is a header); its row is
# that of base/ or store/, whichever folder the table puts the file in. Each case builds only its
# own library's targets, one stage after the other, so a case fails or passes by its own file
# alone. The case that keeps its layers writes and configures that tree and builds its own
# folders; the others need it first (ctest runs them after it, one at a time). A case that must
# fail at configuring gets a tree of its own, and so does a case with a link: a link to a folder
# in src/ makes every folder's check preprocess all its files (cmake/check_layers.cmake).
#
#   cmake -DCASE=<name> -DWORK_DIR=<scratch folder> -DKADRILL_CMAKE=<cmake/Kadrill.cmake>
#         -DGENERATOR=<generator> -DCXX_COMPILER=<compiler> -P tests/source_layers/build_case.cmake

cmake_minimum_required(VERSION 3.25)
set(tree "${WORK_DIR}/tree")
set(row_of_base "none")
set(row_of_store "base, Qt Core")

# configure(<root>): configures a tree, setting `status` and `output`.
function(configure root)
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${root}" -B "${root}/build" -G "${GENERATOR}"
                          -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DKADRILL_CMAKE=${KADRILL_CMAKE}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(status "${status}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

# build(<root> <target>...): builds targets of a configured tree, setting `status` and `output`.
function(build root)
  execute_process(COMMAND ${CMAKE_COMMAND} --build "${root}/build" --target ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(status "${status}" PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

# Where a case's file goes in its folder, and whose row the folder takes: the table's file is
# <base or store>/<name>.
function(case_folder name file)
  if(NOT file MATCHES "^(base|store)/([^/]+)$")
    message(FATAL_ERROR "${name}: a case past configuring puts its file in base/ or store/, not ${file}")
  endif()
  set(like "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(inner "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()

# add_case(<root> <case>…): adds a case's folder to a copy of tree/.
function(add_case root name stage file text)
  case_folder(${name} "${file}")
  file(WRITE "${root}/src/${name}/${inner}" "${text}")
  file(WRITE "${root}/src/${name}/own.cpp" "int ${name}Own() { return 0; }\n")
  if(ARGC GREATER 6)
    string(REGEX REPLACE "^${like}/" "" link "${ARGV5}")
    file(CREATE_LINK "${ARGV6}" "${root}/src/${name}/${link}" SYMBOLIC)
  endif()
  file(APPEND "${root}/src/README.md" "| `${name}/` | the case ${name} | ${row_of_${like}} |\n")
  if(like STREQUAL "store")
    file(APPEND "${root}/CMakeLists.txt" "kadrill_library(kadrill_${name} DIRS ${name} PUBLIC_LIBS kadrill_base Qt6::Core)\n")
  else()
    file(APPEND "${root}/CMakeLists.txt" "kadrill_library(kadrill_${name} DIRS ${name})\n")
  endif()
endfunction()

# fresh_tree(<root>): a copy of tree/.
function(fresh_tree root)
  file(REMOVE_RECURSE "${root}")
  file(COPY "${CMAKE_CURRENT_LIST_DIR}/tree/" DESTINATION "${root}")
endfunction()

# What each stage's failure prints.
set(stage_configure "The source folders break their layers")
set(stage_check "breaks its row in src/README\\.md")
set(stage_link "undefined (reference|symbol)")

function(layer_case name stage file text)
  set(own_tree FALSE)
  if(stage STREQUAL "configure" OR ARGC GREATER 4)
    set(own_tree TRUE)
  endif()
  if(adding)
    if(NOT own_tree AND NOT stage STREQUAL "builds")
      add_case("${tree}" "${name}" "${stage}" "${file}" "${text}")
    endif()
    return()
  endif()
  if(NOT name STREQUAL CASE)
    return()
  endif()
  if(stage STREQUAL "builds")
    fresh_tree("${tree}")
    set(adding TRUE)
    include("${CMAKE_CURRENT_LIST_DIR}/cases.cmake")
    configure("${tree}")
    if(status EQUAL 0)
      build("${tree}" kadrill_base kadrill_store layers_includes_base layers_includes_store
            layers_link_kadrill_base layers_link_kadrill_store)
    endif()
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "The tree that keeps its layers does not build:\n${output}")
    endif()
  elseif(stage STREQUAL "configure")
    set(root "${WORK_DIR}/${name}")
    fresh_tree("${root}")
    file(WRITE "${root}/src/${file}" "${text}")
    configure("${root}")
    if(status EQUAL 0)
      message(FATAL_ERROR "${name}: src/${file} configures, and should fail at the configure stage:\n${file}:\n${text}")
    elseif(NOT output MATCHES "${stage_configure}")
      message(FATAL_ERROR "${name}: the configure fails, but not for the layers:\n${output}")
    endif()
    file(REMOVE_RECURSE "${root}")
  else()
    set(root "${tree}")
    if(own_tree)
      set(root "${WORK_DIR}/${name}")
      fresh_tree("${root}")
      add_case("${root}" "${name}" "${stage}" "${file}" "${text}" ${ARGN})
      configure("${root}")
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "${name}: the configure fails, and should not:\n${output}")
      endif()
    endif()
    case_folder(${name} "${file}")
    set(shown "src/${name}/${inner}")
    string(REGEX REPLACE "[.]" "[.]" shown_pattern "${shown}")
    # Each stage before the case's passes; the case's own fails, on its file.
    set(stages compile check link)
    set(targets kadrill_${name} layers_includes_${name} layers_link_kadrill_${name})
    foreach(at IN ZIP_LISTS stages targets)
      build("${root}" ${at_1})
      if(at_0 STREQUAL stage)
        break()
      elseif(NOT status EQUAL 0)
        message(FATAL_ERROR "${name}: the build fails at the ${at_0} stage, and should fail at the ${stage} stage:\n${output}")
      endif()
    endforeach()
    if(status EQUAL 0)
      message(FATAL_ERROR "${name}: ${shown} builds, and should fail at the ${stage} stage:\n${inner}:\n${text}")
    endif()
    # The compiler's error is in the case's file; the check names it; the link names no file.
    if(stage STREQUAL "compile")
      set(patterns "${shown_pattern}:[0-9]+:[0-9]+: (fatal )?error: ")
    elseif(stage STREQUAL "check")
      set(patterns "${stage_check}" "${shown_pattern} ")
    else()
      set(patterns "${stage_link}")
    endif()
    set(named TRUE)
    foreach(pattern IN LISTS patterns)
      if(NOT output MATCHES "${pattern}")
        set(named FALSE)
      endif()
    endforeach()
    if(NOT named)
      message(FATAL_ERROR "${name}: the ${stage} stage fails, but not on ${shown}:\n${output}")
    endif()
    if(own_tree)
      file(REMOVE_RECURSE "${root}")
    endif()
  endif()
  message(STATUS "${name}: ${stage}")
endfunction()

set(adding FALSE)
include("${CMAKE_CURRENT_LIST_DIR}/cases.cmake")
