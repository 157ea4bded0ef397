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

# One GoogleTest executable per tests/<folder>; every .cpp of the folder is a test source.
# Tests run from the fixtures folder's parent so they can find tests/fixtures.
function(kadrill_tests folder)
  cmake_parse_arguments(ARG "" "LABEL" "LIBS" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT found)
    return()
  endif()
  set(target test_${folder})
  add_executable(${target} ${found})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE
    KADRILL_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    KADRILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KADRILL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  kadrill_test_needs_tool(${target})
  set_property(GLOBAL APPEND PROPERTY KADRILL_TESTS_${ARG_LABEL} ${target})
  gtest_discover_tests(${target}
    PROPERTIES LABELS ${ARG_LABEL}
    DISCOVERY_TIMEOUT 60)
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
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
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
