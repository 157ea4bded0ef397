# Builds one case of cases.cmake: copies tree/ to WORK_DIR/<case>, adds the case's file, configures
# and builds it with cmake/Kadrill.cmake, and fails unless the build fails at the case's stage (or,
# for the tree itself, builds).
#
#   cmake -DCASE=<name> -DWORK_DIR=<scratch folder> -DKADRILL_CMAKE=<cmake/Kadrill.cmake>
#         -DGENERATOR=<generator> -DCXX_COMPILER=<compiler> -P tests/source_layers/build_case.cmake

cmake_minimum_required(VERSION 3.25)

# What each stage's failure prints.
set(stage_configure "The source folders break their layers")
set(stage_compile "FAILED: [^\n]*\\.o[ \n]")
set(stage_check "breaks its row in src/README\\.md")
set(stage_link "undefined (reference|symbol)")

function(layer_case name stage file text)
  if(NOT name STREQUAL CASE)
    return()
  endif()
  set(root "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${root}")
  file(COPY "${CMAKE_CURRENT_LIST_DIR}/tree/" DESTINATION "${root}")
  if(file)
    file(WRITE "${root}/src/${file}" "${text}")
  endif()
  if(ARGC GREATER 5)
    file(CREATE_LINK "${ARGV5}" "${root}/src/${ARGV4}" SYMBOLIC)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${root}" -B "${root}/build" -G "${GENERATOR}"
                          -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DKADRILL_CMAKE=${KADRILL_CMAKE}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(status EQUAL 0)
    execute_process(COMMAND ${CMAKE_COMMAND} --build "${root}/build"
                    RESULT_VARIABLE status OUTPUT_VARIABLE built ERROR_VARIABLE built)
    string(APPEND output "${built}")
  endif()
  if(stage STREQUAL "builds")
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "The tree that keeps its layers does not build:\n${output}")
    endif()
  elseif(status EQUAL 0)
    message(FATAL_ERROR "${name}: src/${file} builds, and should fail at the ${stage} stage:\n${file}:\n${text}")
  elseif(NOT output MATCHES "${stage_${stage}}")
    message(FATAL_ERROR "${name}: the build fails, but not at the ${stage} stage:\n${output}")
  endif()
  file(REMOVE_RECURSE "${root}")
  message(STATUS "${name}: ${stage}")
endfunction()

include("${CMAKE_CURRENT_LIST_DIR}/cases.cmake")
