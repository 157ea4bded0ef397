# Checks one source folder against its row in src/README.md by what the compiler itself reads, at
# real paths. The check fails when a file of the folder does not preprocess (an include the root
# does not hold), or something the folder's code reads is
#   - a file of a folder the row does not name, whatever path led there (`"../x/y.h"`, a linked
#     folder, a walk out of src/ and back);
#   - a file of the source tree outside src/ (tests/, bench/);
#   - a header of a Qt module the row does not name (Qt Widgets brings Qt Gui, every module Qt
#     Core).
# What the library's own compiling read is known already where Ninja built it: Ninja keeps each
# object's list of the files its compiler read (`ninja -t deps`). An object holding sources of the
# folder (a unity batch of them too) is judged by that list, and when the row allows all of it,
# every file of the folder on it counts as checked. Every other file of the folder (a header no
# source of the library includes, a file of another extension, a source compiled elsewhere) is
# preprocessed with the library's include folders and definitions and the folder's own include
# root, and the compiler's list of what it read (-M) is judged the same way. So is every file of
# the folder an object read when that object's list shows a fault, to name the file at fault.
# Under another generator every file is preprocessed.
# Written by kadrill_folder_layer_check (cmake/Kadrill.cmake), which runs it as
#   cmake -DSETTINGS=<the folder's settings.cmake> -DSTAMP=<output> -P cmake/check_layers.cmake
# and which writes STAMP, and STAMP.d listing every file preprocessed and read, when the folder
# keeps its row.

cmake_minimum_required(VERSION 3.25)
include("${SETTINGS}")
get_filename_component(work "${SETTINGS}" DIRECTORY)

set(src "${SOURCE_DIR}/src")
file(REAL_PATH "${src}" src_real)
file(REAL_PATH "${SOURCE_DIR}" source_real)
file(REAL_PATH "${BINARY_DIR}" binary_real)
if(QT_INCLUDE_DIR)
  file(REAL_PATH "${QT_INCLUDE_DIR}" qt_real)
endif()

# real_path(<out> <path>): the file a path names, as the system finds it. CMake's own REAL_PATH
# takes "a/b/../c" for "a/c" before following links, but when b is a link the system takes the
# ".." from where the link points: each ".." is taken after the links before it are followed.
function(real_path out path)
  string(FIND "${path}" "/../" at)
  while(at GREATER -1)
    string(SUBSTRING "${path}" 0 ${at} before)
    math(EXPR after_start "${at} + 3")
    string(SUBSTRING "${path}" ${after_start} -1 after)
    file(REAL_PATH "${before}" before)
    get_filename_component(parent "${before}" DIRECTORY)
    set(path "${parent}${after}")
    string(FIND "${path}" "/../" at)
  endwhile()
  file(REAL_PATH "${path}" path)
  set(${out} "${path}" PARENT_SCOPE)
endfunction()

# judge(<path>): sets real_<path> to the file the path names, folder_<path> to the source folder
# it lies in (empty outside src/) and broken_<path> to what reading it breaks (empty when
# nothing, the module's name for a Qt module, "?" when the path names no file). Paths are as the compiler wrote them, relative to
# the build folder; each is judged once (the callers ask
# whether broken_<path> is defined first).
macro(judge path)
    if(IS_ABSOLUTE "${path}")
      real_path(real "${path}")
    else()
      real_path(real "${BINARY_DIR}/${path}")
    endif()
    set(broken "")
    set(used "")
    cmake_path(IS_PREFIX binary_real "${real}" generated)
    cmake_path(IS_PREFIX src_real "${real}" in_src)
    cmake_path(IS_PREFIX source_real "${real}" in_tree)
    set(in_qt FALSE)
    if(qt_real)
      cmake_path(IS_PREFIX qt_real "${real}" in_qt)
    endif()
    if(generated)
    elseif(in_src)
      file(RELATIVE_PATH landed "${src_real}" "${real}")
      string(REGEX REPLACE "/.*" "" used "${landed}")
      if(NOT used STREQUAL FOLDER AND NOT used IN_LIST ALLOWED)
        set(broken "src/${landed}, which ${FOLDER}/ may not include")
      endif()
    elseif(in_tree)
      file(RELATIVE_PATH landed "${source_real}" "${real}")
      set(broken "${landed}, outside src/")
    elseif(in_qt)
      file(RELATIVE_PATH landed "${qt_real}" "${real}")
      string(REGEX REPLACE "/.*" "" module "${landed}")
      if(module MATCHES "^Qt" AND NOT module IN_LIST MODULES)
        set(broken "${module}")
      endif()
    endif()
    # Ninja keeps a path as it would be without its ".." (a/b/../c as a/c), whereas the compiler
    # went through b: a path that names no file was such a one.
    if(NOT EXISTS "${real}")
      set(broken "?")
    endif()
    set("real_${path}" "${real}")
    set("folder_${path}" "${used}")
    set("broken_${path}" "${broken}")
endmacro()

# faults_of(<reader> <paths>): appends to `found` the faults of what a reader (a file, or the
# sources of an object) read; sets `unsure` when a path names no file.
function(faults_of reader paths)
  set(modules_told)
  foreach(path IN LISTS paths)
    set(broken "${broken_${path}}")
    if(broken MATCHES "^Qt[A-Za-z0-9]+$")
      # One fault for each module a reader reads, naming the first of its headers.
      if(NOT broken IN_LIST modules_told)
        list(APPEND modules_told ${broken})
        string(REGEX REPLACE "^Qt" "Qt " named "${broken}")
        list(APPEND found "${reader} reads ${named}, which ${FOLDER}/ may not use (${path})")
      endif()
    elseif(broken STREQUAL "?")
      set(unsure TRUE PARENT_SCOPE)
    elseif(broken)
      list(APPEND found "${reader} reads ${broken} (reached as ${path})")
    endif()
  endforeach()
  set(found "${found}" PARENT_SCOPE)
endfunction()

# The folder's files by their real paths: each is checked once the compiling is known to have read
# it, or else preprocessed below.
set(pending)
foreach(file IN LISTS FILES)
  file(REAL_PATH "${file}" real)
  set("file_of_${real}" "${file}")
  list(APPEND pending "${real}")
endforeach()

# Ninja's paths lose what a link to a folder followed by ".." led to (a/link/../c kept as a/c):
# where src/ holds such a link they are not taken at all. (The include roots' links are not such:
# through them a/c is the file the compiler read, or no file.)
set(trusted TRUE)
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${src}/*")
foreach(entry IN LISTS entries)
  if(IS_SYMLINK "${entry}" AND IS_DIRECTORY "${entry}")
    set(trusted FALSE)
    break()
  endif()
endforeach()

# What Ninja recorded for the library's objects. It is read from a copy of its log, so that this
# reading never touches the log the running build appends to.
set(object_faults)
if(NINJA AND trusted AND EXISTS "${BINARY_DIR}/.ninja_deps")
  file(STRINGS "${work}/objects.txt" objects)
  set(deps_dir "${work}/deps")
  file(MAKE_DIRECTORY "${deps_dir}")
  file(COPY_FILE "${BINARY_DIR}/.ninja_deps" "${deps_dir}/.ninja_deps")
  # Ninja asks for a build file; the log alone names the objects and what they read.
  file(WRITE "${deps_dir}/build.ninja" "")
  set(names)
  foreach(object IN LISTS objects)
    file(RELATIVE_PATH name "${BINARY_DIR}" "${object}")
    list(APPEND names "${name}")
  endforeach()
  set(listed "")
  if(names)
    execute_process(COMMAND "${NINJA}" -C "${deps_dir}" -n -t deps ${names}
                    RESULT_VARIABLE status OUTPUT_VARIABLE listed ERROR_QUIET)
    if(NOT status EQUAL 0)
      set(listed "")
    endif()
  endif()
  file(REMOVE_RECURSE "${deps_dir}")
  # "object: #deps N, deps mtime T (VALID)", then one path a line, indented; "object: deps not
  # found" for an object Ninja holds nothing of.
  string(REPLACE ";" "\\;" listed "${listed}")
  string(REPLACE "\n" ";" lines "${listed}")
  list(APPEND lines "")
  set(object "")
  set(read)
  foreach(line IN LISTS lines)
    if(line MATCHES "^    (.+)$")
      list(APPEND read "${CMAKE_MATCH_1}")
      continue()
    endif()
    if(object AND read)
      # The object's own sources tell which folders it holds.
      set(folders)
      set(sources)
      foreach(path IN LISTS read)
        if(NOT DEFINED "broken_${path}")
          judge("${path}")
        endif()
        if(path MATCHES "\\.(cpp|cc|cxx|c)$" AND NOT "${folder_${path}}" STREQUAL "")
          list(APPEND folders "${folder_${path}}")
          file(RELATIVE_PATH shown "${source_real}" "${real_${path}}")
          list(APPEND sources "${shown}")
        endif()
      endforeach()
      list(REMOVE_DUPLICATES folders)
      if(FOLDER IN_LIST folders)
        # What an object read, the folder's files in it read no more: when the row allows all of
        # it, they keep the row, whatever else the object holds (a batch of two folders' sources).
        set(found)
        set(unsure FALSE)
        list(JOIN sources ", " reader)
        faults_of("${reader}" "${read}")
        if(found OR unsure)
          # Its files are preprocessed one by one below, to name the one at fault (or to find
          # what a path that names no file was). A fault of a batch with another folder's
          # sources may be theirs.
          if(folders STREQUAL FOLDER)
            list(APPEND object_faults ${found})
          endif()
        else()
          foreach(path IN LISTS read)
            if("${folder_${path}}" STREQUAL FOLDER)
              list(REMOVE_ITEM pending "${real_${path}}")
            endif()
          endforeach()
        endif()
      endif()
    endif()
    set(object "")
    set(read)
    if(line MATCHES "^(.+): #deps ")
      set(object "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()

# Every file not known to be read is preprocessed.
file(READ "${work}/includes.txt" includes)
file(READ "${work}/definitions.txt" definitions)
set(flags ${STANDARD} -I${BINARY_DIR}/include_roots/${FOLDER})
foreach(dir IN LISTS includes)
  # Another folder's root (a library of two folders has both) stays out: each folder sees its own.
  if(dir AND NOT dir MATCHES "^${BINARY_DIR}/include_roots/")
    list(APPEND flags -I${dir})
  endif()
endforeach()
if(IS_DIRECTORY "${AUTOGEN_INCLUDE}")
  list(APPEND flags -I${AUTOGEN_INCLUDE})
endif()
foreach(definition IN LISTS definitions)
  if(definition)
    list(APPEND flags -D${definition})
  endif()
endforeach()

set(faults)
set(everything_read)
foreach(real IN LISTS pending)
  set(file "${file_of_${real}}")
  file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
  set(list_file "${work}/last.d")
  file(REMOVE "${list_file}")
  execute_process(COMMAND "${COMPILER}" ${flags} -x c++ -M -MF "${list_file}" "${file}"
                  WORKING_DIRECTORY "${BINARY_DIR}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    string(REGEX MATCHALL "[^\n]*(error|fatal error):[^\n]*" errors "${output}")
    list(JOIN errors "\n    " errors)
    list(APPEND faults "${shown} does not compile with the include root of ${FOLDER}/:\n    ${errors}")
    continue()
  endif()
  file(READ "${list_file}" read)
  # make's form: "target: first second \<newline> third ..."; a space in a name is "\ " (held as a tab meanwhile).
  string(REPLACE "\\\n" " " read "${read}")
  string(REPLACE "\\ " "\t" read "${read}")
  string(REGEX REPLACE "^[^:]*: *" "" read "${read}")
  string(REGEX REPLACE "[ \n]+" ";" read "${read}")
  list(TRANSFORM read REPLACE "\t" " ")
  list(REMOVE_ITEM read "")
  foreach(path IN LISTS read)
    if(NOT DEFINED "broken_${path}")
      judge("${path}")
    endif()
  endforeach()
  list(APPEND everything_read ${read})
  set(found)
  faults_of("${shown}" "${read}")
  list(APPEND faults ${found})
endforeach()

# An object whose list showed a fault that no file shows alone (a batch's macro, say) is named
# itself.
if(object_faults AND NOT faults)
  set(faults ${object_faults})
endif()
if(faults)
  list(REMOVE_DUPLICATES faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "src/${FOLDER}/ breaks its row in src/README.md:\n  ${text}")
endif()
list(REMOVE_DUPLICATES everything_read)
list(TRANSFORM everything_read REPLACE " " "\\\\ ")
list(TRANSFORM everything_read PREPEND " \\\n  ")
list(JOIN everything_read "" listed)
file(WRITE "${STAMP}.d" "${STAMP}:${listed}\n")
file(WRITE "${STAMP}" "")
