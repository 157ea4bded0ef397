# One static library per source folder; every .cpp of the folder belongs to it, so adding a
# file needs no edit here.
function(kadrill_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;PUBLIC_LIBS;PRIVATE_LIBS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    # A folder with nothing built yet still stands in the dependency chain.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(name IN_LIST KADRILL_UNOPTIMISED_LIBRARIES)
    target_compile_options(${name} PRIVATE -O0)
  endif()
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
# from it.
function(kadrill_test_code_unoptimised target)
  target_compile_options(${target} PRIVATE -O0)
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
  endif()
  target_compile_definitions(${target} PRIVATE
    KADRILL_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    KADRILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KADRILL_BINARY_DIR="${PROJECT_BINARY_DIR}")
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
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  kadrill_automoc(${target})
  target_compile_definitions(${target} PRIVATE
    KADRILL_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    KADRILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KADRILL_BINARY_DIR="${PROJECT_BINARY_DIR}")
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
