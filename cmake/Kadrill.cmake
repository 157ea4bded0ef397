# The layers. src/README.md has one row per source folder naming what it may include: folders
# above it in the table and Qt modules ("Qt Widgets" brings Qt Gui, every module Qt Core). The
# build keeps them:
#   - every source folder's code is compiled against an include root of its own
#     (<build>/include_roots/<folder>/), which holds a link to its own folder and to each folder its
#     row names, and nothing else: `#include "library/x.h"` from a folder whose row does not name
#     library/ is not found, however the line is spelled;
#   - the target layers_includes_<folder> reads the compiler's own lists of the files it read for
#     every file of the folder, headers too: a file of a folder the row does not name, reached by a
#     path that goes round the root (`"../store/x.h"`, a linked folder, a walk through tests/), a
#     file outside src/ in the source tree, or a header of a Qt module the row does not name,
#     fails the build. Under Ninja the lists of the library's compiling serve (Ninja keeps them);
#     the files no compiled source of the folder reads, and under another generator all of them,
#     are preprocessed again with the library's flags and the folder's own root (-M);
#   - each library is linked once more as a shared object that must define or find every symbol
#     it uses (-Wl,--no-undefined) in the libraries of the folders its row names, the Qt modules
#     it names and the outside libraries its CMakeLists.txt links (layers_link_<library>): a call
#     upwards, even through a declaration written by hand, fails to link. Not in sanitizer builds,
#     whose runtime only an executable links.
# A fuzzing build (KADRILL_FUZZ) runs neither check: a build of the same sources without the
# fuzzer runs them (./test.sh's release build does).
# The table itself is read when the build is configured, which stops on a row that names a folder
# not above it or something that is neither a folder nor a Qt module, on a folder without a row,
# and on a file lying in src/ outside the folders.
set(KADRILL_LAYERS_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake)
function(kadrill_read_layers)
  set(src "${PROJECT_SOURCE_DIR}/src")
  file(STRINGS "${src}/README.md" rows ENCODING UTF-8 REGEX "^\\| `[a-z_]+/` \\|")
  set(folders)
  set(faults)
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "^\\| `([a-z_]+)/` \\|[^|]*\\| *([^|]*[^ |]) *\\|$")
      message(FATAL_ERROR "src/README.md: a row is not | `folder/` | what it holds | may include |: ${row}")
    endif()
    set(folder "${CMAKE_MATCH_1}")
    set(may "${CMAKE_MATCH_2}")
    set(allowed)
    set(modules)
    if(NOT may STREQUAL "none")
      string(REPLACE ", " ";" items "${may}")
      foreach(item IN LISTS items)
        if(item MATCHES "^Qt ([A-Z][A-Za-z]+)$")
          list(APPEND modules Qt${CMAKE_MATCH_1})
        elseif(item MATCHES "^[a-z_]+$")
          if(NOT item IN_LIST folders)
            list(APPEND faults "the row of ${folder}/ names ${item}/, which is not above it in the table")
          endif()
          list(APPEND allowed ${item})
        else()
          list(APPEND faults "the row of ${folder}/ names \"${item}\", neither a folder nor a Qt module")
        endif()
      endforeach()
    endif()
    # A module's headers include those of the modules it is built on.
    if(QtWidgets IN_LIST modules)
      list(APPEND modules QtGui)
    endif()
    if(modules)
      list(APPEND modules QtCore)
      list(REMOVE_DUPLICATES modules)
    endif()
    list(APPEND folders ${folder})
    set_property(GLOBAL PROPERTY KADRILL_LAYER_FOLDERS_${folder} ${allowed})
    set_property(GLOBAL PROPERTY KADRILL_LAYER_MODULES_${folder} ${modules})
  endforeach()
  file(GLOB entries LIST_DIRECTORIES true RELATIVE "${src}" CONFIGURE_DEPENDS "${src}/*")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY "${src}/${entry}")
      if(NOT entry IN_LIST folders)
        list(APPEND faults "src/${entry}/ has no row")
      endif()
    elseif(NOT entry STREQUAL "README.md")
      list(APPEND faults "src/${entry} lies in no folder")
    endif()
  endforeach()
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "The source folders break their layers (src/README.md):\n  ${text}")
  endif()
  set_property(GLOBAL PROPERTY KADRILL_LAYER_FOLDERS ${folders})
  # Each folder's include root: links to its own folder and to those its row names.
  foreach(folder IN LISTS folders)
    set(root "${PROJECT_BINARY_DIR}/include_roots/${folder}")
    file(REMOVE_RECURSE "${root}")
    file(MAKE_DIRECTORY "${root}")
    get_property(allowed GLOBAL PROPERTY KADRILL_LAYER_FOLDERS_${folder})
    foreach(seen IN LISTS folder allowed)
      file(CREATE_LINK "${src}/${seen}" "${root}/${seen}" SYMBOLIC)
    endforeach()
  endforeach()
  # Qt's header root, where a header's folder names its module.
  find_package(Qt6 QUIET COMPONENTS Core)
  set(qt_root "")
  if(TARGET Qt6::Core)
    get_target_property(qt_core_includes Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
    list(FILTER qt_core_includes INCLUDE REGEX "/QtCore$")
    if(qt_core_includes)
      list(GET qt_core_includes 0 qt_core_include)
      get_filename_component(qt_root "${qt_core_include}" DIRECTORY)
    endif()
  endif()
  set_property(GLOBAL PROPERTY KADRILL_QT_INCLUDE_ROOT "${qt_root}")
endfunction()
kadrill_read_layers()

# kadrill_folder_includes(<target> <folder>): compiles a target's sources (a program's main, a
# generator) against the include root of the folder they lie in.
function(kadrill_folder_includes target folder)
  target_include_directories(${target} PRIVATE ${PROJECT_BINARY_DIR}/include_roots/${folder})
endfunction()

# The library a folder's code is in (model and geometry share kadrill_core).
function(kadrill_library_of out folder)
  get_property(library GLOBAL PROPERTY KADRILL_LIBRARY_OF_${folder})
  if(NOT library)
    set(library kadrill_${folder})
  endif()
  set(${out} ${library} PARENT_SCOPE)
endfunction()

# The check of one folder's includes by the compiler's own list of what it read (see above).
function(kadrill_folder_layer_check library folder)
  if(KADRILL_FUZZ)
    return()
  endif()
  set(src "${PROJECT_SOURCE_DIR}/src")
  set(work "${PROJECT_BINARY_DIR}/layers/${folder}")
  get_property(allowed GLOBAL PROPERTY KADRILL_LAYER_FOLDERS_${folder})
  get_property(modules GLOBAL PROPERTY KADRILL_LAYER_MODULES_${folder})
  get_property(qt_root GLOBAL PROPERTY KADRILL_QT_INCLUDE_ROOT)
  file(GLOB_RECURSE files LIST_DIRECTORIES false CONFIGURE_DEPENDS "${src}/${folder}/*")
  list(FILTER files EXCLUDE REGEX "/CMakeLists\\.txt$|\\.md$")
  # The library's include folders and definitions as the build gives them (CMake lists).
  file(GENERATE OUTPUT "${work}/includes.txt" CONTENT "$<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>")
  file(GENERATE OUTPUT "${work}/definitions.txt" CONTENT "$<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>")
  # Its objects, whose lists of what they read Ninja keeps (the other generators keep none that a
  # script can ask for).
  file(GENERATE OUTPUT "${work}/objects.txt" CONTENT "$<JOIN:$<TARGET_OBJECTS:${library}>,\n>\n")
  set(ninja "")
  if(CMAKE_GENERATOR STREQUAL "Ninja")
    set(ninja "${CMAKE_MAKE_PROGRAM}")
  endif()
  set(settings "${work}/settings.cmake")
  file(WRITE "${settings}.in"
    "set(FOLDER \"${folder}\")\nset(ALLOWED \"${allowed}\")\nset(MODULES \"${modules}\")\n"
    "set(SOURCE_DIR \"${PROJECT_SOURCE_DIR}\")\nset(BINARY_DIR \"${PROJECT_BINARY_DIR}\")\n"
    "set(QT_INCLUDE_DIR \"${qt_root}\")\nset(COMPILER \"${CMAKE_CXX_COMPILER}\")\n"
    "set(STANDARD \"-std=c++${CMAKE_CXX_STANDARD}\")\nset(FILES \"${files}\")\n"
    "set(AUTOGEN_INCLUDE \"${CMAKE_CURRENT_BINARY_DIR}/${library}_autogen/include\")\n"
    "set(NINJA \"${ninja}\")\n")
  configure_file("${settings}.in" "${settings}" COPYONLY)
  set(stamp "${work}/checked")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -DSETTINGS=${settings} -DSTAMP=${stamp} -P ${KADRILL_LAYERS_CHECK}
    DEPENDS ${KADRILL_LAYERS_CHECK} ${PROJECT_SOURCE_DIR}/src/README.md ${settings}
            "${work}/includes.txt" "${work}/definitions.txt" "${work}/objects.txt" ${files}
            # Built again, its objects read anew.
            ${library}
    DEPFILE "${stamp}.d"
    COMMENT "Checking what src/${folder}/ reads against its row in src/README.md"
    VERBATIM)
  # Generated headers (moc's, a generator's) exist, and the objects' lists are kept, once the
  # library is built (DEPENDS on a library waits for it).
  add_custom_target(layers_includes_${folder} ALL DEPENDS "${stamp}")
endfunction()

# The link check of one library (see above): its own objects, linked as a shared object against
# only what its folders' rows allow.
function(kadrill_library_link_check library)
  if(KADRILL_SANITIZE OR KADRILL_FUZZ)
    return()
  endif()
  get_target_property(dirs ${library} KADRILL_FOLDERS)
  set(allowed)
  set(modules)
  foreach(folder IN LISTS dirs)
    get_property(folders GLOBAL PROPERTY KADRILL_LAYER_FOLDERS_${folder})
    get_property(named GLOBAL PROPERTY KADRILL_LAYER_MODULES_${folder})
    list(APPEND allowed ${folders})
    list(APPEND modules ${named})
  endforeach()
  set(links)
  foreach(folder IN LISTS allowed)
    kadrill_library_of(lower ${folder})
    if(NOT lower STREQUAL library)
      list(APPEND links layers_link_${lower})
    endif()
  endforeach()
  foreach(module IN LISTS modules)
    string(REGEX REPLACE "^Qt" "Qt6::" module_target "${module}")
    list(APPEND links ${module_target})
  endforeach()
  # The outside libraries the library links itself; a Qt module (or its private part) only when
  # the row names it, and no library of a source folder.
  get_property(own_links TARGET ${library} PROPERTY LINK_LIBRARIES)
  foreach(link IN LISTS own_links)
    get_property(is_folder_library GLOBAL PROPERTY KADRILL_FOLDERS_OF_${link} SET)
    if(is_folder_library)
      continue()
    elseif(link MATCHES "^Qt6::([A-Za-z]+)$")
      string(REGEX REPLACE "Private$" "" module "Qt${CMAKE_MATCH_1}")
      if(NOT module IN_LIST modules)
        continue()
      endif()
    endif()
    list(APPEND links ${link})
  endforeach()
  list(REMOVE_DUPLICATES links)
  add_library(layers_link_${library} SHARED $<TARGET_OBJECTS:${library}>)
  target_link_libraries(layers_link_${library} PRIVATE ${links})
  target_link_options(layers_link_${library} PRIVATE -Wl,--no-undefined)
  set_target_properties(layers_link_${library} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/layers)
endfunction()

# One static library per source folder; every .cpp of the folder belongs to it, so adding a
# file needs no edit here. Its code sees only its folders' include roots; whoever links it and
# lies outside src/ (tests, benchmarks) includes from src/ by its own include folder.
function(kadrill_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;PUBLIC_LIBS;PRIVATE_LIBS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND sources ${found})
    set_property(GLOBAL PROPERTY KADRILL_LIBRARY_OF_${dir} ${name})
  endforeach()
  set_property(GLOBAL PROPERTY KADRILL_FOLDERS_OF_${name} ${ARG_DIRS})
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    # A folder with nothing built yet still stands in the dependency chain.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  set_target_properties(${name} PROPERTIES KADRILL_FOLDERS "${ARG_DIRS}")
  foreach(dir IN LISTS ARG_DIRS)
    kadrill_folder_includes(${name} ${dir})
  endforeach()
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(name IN_LIST KADRILL_UNOPTIMISED_LIBRARIES)
    target_compile_options(${name} PRIVATE -O0)
  endif()
  foreach(dir IN LISTS ARG_DIRS)
    kadrill_folder_layer_check(${name} ${dir})
  endforeach()
  # After the rest of the folder's CMakeLists.txt, which may link the library with more.
  # (A deferred call's arguments are read when it runs: the name is written into it now.)
  cmake_language(EVAL CODE "cmake_language(DEFER CALL kadrill_library_link_check ${name})")
endfunction()

# Many tests run the built `kadrill` (from the build folder) as a real process: building a test
# builds the tool too, so a build of only some tests (see kadrill_label_target) can run them.
function(kadrill_test_needs_tool target)
  if(TARGET kadrill)
    add_dependencies(${target} kadrill)
  endif()
endfunction()

# A target `<label>_tests` that builds every test executable of one ctest label and what they
# link, and nothing else: a configuration that runs only `ctest -L <label>` builds only that.
# Called once, after every test folder has registered its executables.
function(kadrill_label_target label)
  get_property(targets GLOBAL PROPERTY KADRILL_TESTS_${label})
  add_custom_target(${label}_tests)
  if(targets)
    add_dependencies(${label}_tests ${targets})
  endif()
endfunction()

# The tests' own code is compiled without optimisation, whatever the build's level: the code under
# test (the libraries) keeps that level, while the test sources, mostly GoogleTest's macros
# expanded thousands of times, took over half of a build's compiling at -O2 and gain nothing
# from it. Under the sanitizers the test code keeps AddressSanitizer but not UBSan's checks: they
# made its compiling half as long again and check only the tests' own arithmetic and casts,
# while the code under test keeps both.
function(kadrill_test_code_unoptimised target)
  target_compile_options(${target} PRIVATE -O0)
  if(KADRILL_SANITIZE OR KADRILL_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# The unoptimised tests over the widget libraries read GoogleTest's, Qt Widgets' and the standard
# library's headers from a precompiled header of their own instead of parsing them again in every
# unity batch (they cannot read the widget libraries' one, which is compiled at the build's level).
# A target of its own compiles it, with the definitions every test has and no more, since Clang
# refuses a header made with a definition the test lacks. The widget tests (`gui`) add QTest's,
# which only they link. Clang only: GCC also refuses one made without a definition the test has,
# and the tests link different Qt modules, each of which defines its own.
function(kadrill_test_precompiled_header target kind)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  set(owner kadrill_test_header_${kind})
  if(NOT TARGET ${owner})
    add_library(${owner} OBJECT ${PROJECT_SOURCE_DIR}/tests/support/test_header.cpp)
    target_link_libraries(${owner} PRIVATE kadrill_ui GTest::gtest)
    kadrill_test_definitions(${owner})
    kadrill_test_code_unoptimised(${owner})
    set(headers
      <algorithm> <filesystem> <functional> <map> <memory> <optional> <set> <string> <vector> <gtest/gtest.h>
      <QAccessible> <QApplication> <QImage> <QLabel> <QLineEdit> <QPainter> <QPushButton> <QScrollArea>
      <QScrollBar> <QTemporaryDir> <QTimer> <QWidget> <model/pixel_font_document.h>)
    if(kind STREQUAL "gui")
      target_link_libraries(${owner} PRIVATE Qt6::Test)
      list(APPEND headers <QSignalSpy> <QTest>)
    endif()
    target_precompile_headers(${owner} PRIVATE ${headers})
    # The same in every build, so that the compiler cache reuses what was compiled with it.
    target_compile_options(${owner} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# The definitions every test executable is compiled with.
function(kadrill_test_definitions target)
  target_compile_definitions(${target} PRIVATE
    KADRILL_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    KADRILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KADRILL_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# One GoogleTest executable per tests/<folder>; every .cpp of the folder is a test source.
# Tests run from the fixtures folder's parent so they can find tests/fixtures.
#
# Each test is a process of its own, except under the sanitizers: there starting a process costs
# far more, and with a thousand unit tests the starts took longer than the tests, so each
# executable runs as one process (every test still runs). EACH_TEST_APART keeps one process per
# test there too, for an executable whose tests last long enough that running them side by side
# is what counts.
#
# OPTIMISED keeps the build's level for the test code too, for a folder whose tests do heavy work
# of their own (comparing every glyph of a thousand fonts took minutes unoptimised).
function(kadrill_tests folder)
  cmake_parse_arguments(ARG "EACH_TEST_APART;OPTIMISED" "LABEL" "LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  if(ARG_LABEL STREQUAL "unit" AND NOT KADRILL_UNIT_TESTS)
    return()
  endif()
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT found)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${found})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT ARG_OPTIMISED)
    kadrill_test_code_unoptimised(${target})
    if("${ARG_LIBS}" MATCHES "kadrill_(ui|render_widgets|editor|screens|app)")
      kadrill_test_precompiled_header(${target} widgets)
    endif()
  endif()
  kadrill_test_definitions(${target})
  kadrill_test_needs_tool(${target})
  set_property(GLOBAL APPEND PROPERTY KADRILL_TESTS_${ARG_LABEL} ${target})
  if(KADRILL_SANITIZE AND NOT ARG_EACH_TEST_APART)
    add_test(NAME ${target} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${target} PROPERTIES LABELS ${ARG_LABEL})
  else()
    gtest_discover_tests(${target}
      PROPERTIES LABELS ${ARG_LABEL}
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# A GoogleTest executable for widgets: its main (tests/support/gui_test_main.cpp) makes the
# QApplication on the offscreen platform with a temporary HOME and XDG folders, and QTest's event
# helpers are at hand, and Qt's platform layer (to switch accessibility on as a screen reader
# would). Label `gui`.
function(kadrill_gui_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT found)
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
  set(target test_${folder})
  add_executable(${target} ${found} ${PROJECT_SOURCE_DIR}/tests/support/gui_test_main.cpp)
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} kadrill_ui Qt6::Widgets Qt6::GuiPrivate Qt6::Test GTest::gtest GTest::gmock)
  kadrill_test_code_unoptimised(${target})
  kadrill_test_precompiled_header(${target} gui)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  kadrill_automoc(${target})
  kadrill_test_definitions(${target})
  kadrill_test_needs_tool(${target})
  set_property(GLOBAL APPEND PROPERTY KADRILL_TESTS_gui ${target})
  gtest_discover_tests(${target}
    PROPERTIES LABELS gui ENVIRONMENT QT_QPA_PLATFORM=offscreen
    DISCOVERY_TIMEOUT 60)
endfunction()

# Files that a compiler misjudges when they are compiled together with others. In a unity build
# (the CI builds are unity builds, to compile in a fraction of the time) each of them is compiled
# on its own. Names never need it: a file-local helper that clashes with a neighbour's shows as a
# redefinition error there, and is given a name of its own or shared. Paths are relative to the source tree; a file of
# a target this configuration does not build is skipped.
function(kadrill_compile_alone)
  foreach(file IN LISTS ARGN)
    if(file MATCHES "^src/(geometry|model)/")
      set(target kadrill_core)
    elseif(file MATCHES "^src/([a-z_]+)/")
      set(target kadrill_${CMAKE_MATCH_1})
    elseif(file MATCHES "^tests/([a-z_]+)/")
      set(target test_${CMAKE_MATCH_1})
    else()
      message(FATAL_ERROR "kadrill_compile_alone: no target for ${file}")
    endif()
    if(TARGET ${target})
      set_source_files_properties(${PROJECT_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# AUTOMOC for a target. moc reads every header that a class's header includes, and CMake hands it
# the compiler's own include folders too, so behind each Qt header it read the whole C++ standard
# library: three fifths of its time, for output that is the same without them. It runs through a
# wrapper that leaves those folders out.
function(kadrill_automoc target)
  get_property(written GLOBAL PROPERTY KADRILL_MOC_WRITTEN)
  if(NOT written)
    find_package(Qt6 REQUIRED COMPONENTS Core)
    get_target_property(KADRILL_MOC_REAL Qt6::moc IMPORTED_LOCATION)
    set(patterns)
    foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
      list(APPEND patterns "-I${dir}")
    endforeach()
    list(JOIN patterns "|" KADRILL_MOC_DROPPED_PATTERNS)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/moc.sh.in ${PROJECT_BINARY_DIR}/kadrill_moc @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set_property(GLOBAL PROPERTY KADRILL_MOC_WRITTEN TRUE)
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOMOC_EXECUTABLE ${PROJECT_BINARY_DIR}/kadrill_moc)
endfunction()
