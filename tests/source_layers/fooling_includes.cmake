# The layers check against the ways an include can reach a folder above its own: each case adds
# one file to (or edits the table of) a small tree that keeps its layers, and the check must fail
# on it; the tree itself must pass.
#
#   cmake -DCHECK=<cmake/check_layers.cmake> -DWORK_DIR=<scratch folder> [-DQT_INCLUDE_DIR=<Qt's header root>]
#         -P tests/source_layers/fooling_includes.cmake

cmake_minimum_required(VERSION 3.25)

# The tree: base/ at the bottom without Qt, store/ above it on Qt Core, screens/ on top with Qt
# Widgets, each including what its row allows in the ways the real tree does.
set(table_head "| folder | what it holds | may include |\n|---|---|---|\n")
set(base_row "| `base/` | the bottom | none |\n")
set(upper_rows "| `store/` | above base | base, Qt Core |\n| `screens/` | the top | store, base, Qt Widgets |\n")
set(tree
    "base/base.h" "#pragma once\n#include <cstdint>\n#include \"base/base_parts.inl\"\n"
    "base/base_parts.inl" "#include <string>\n"
    "store/store.h" "#pragma once\n#include \"base/base.h\"\n#include <QString>\n#include <qstring.h>\n#include <QtCore/QObject>\n"
    "store/store.cpp" "#include \"store.h\"\n#include \"store/store.h\"\n"
    "screens/screen.h" "#pragma once\n#include \"store/store.h\"\n#include <QWidget>\n#include <QtGui/QImage>\n#include <QString>\n"
    "screens/parts/part.cpp" "#include \"../screen.h\"\n#include \"screens/screen.h\"\n")

# Each case: its name, the file it writes (relative to src/) and that file's text.
set(cases
    angle_brackets "base/fooled.cpp" "#include <store/store.h>\n"
    parent_folder "base/fooled.cpp" "#include \"../store/store.h\"\n"
    through_own_folder "base/fooled.cpp" "#include \"base/../store/store.h\"\n"
    other_qt_module "store/fooled.cpp" "#include <QWidget>\n"
    other_qt_module_by_path "store/fooled.cpp" "#include <QtWidgets/QWidget>\n"
    lower_case_qt_header "base/fooled.cpp" "#include <qstring.h>\n"
    lower_case_other_qt_module "store/fooled.h" "#include <qwidget.h>\n"
    inline_file "base/fooled.inl" "#include \"store/store.h\"\n"
    row_allows_upward "README.md" "${table_head}| `base/` | the bottom | store |\n${upper_rows}"
    parent_of_subfolder "base/deep/fooled.cpp" "#include \"../../store/store.h\"\n"
    import_directive "base/fooled.cpp" "#import \"store/store.h\"\n"
    named_by_macro "base/fooled.cpp" "#define STORE_HEADER \"store/store.h\"\n#include STORE_HEADER\n"
    qt_in_unnamed_extension "base/fooled.ipp" "#include <QString>\n"
    file_outside_folders "stray.h" "#include \"store/store.h\"\n")

set(qt_argument)
if(QT_INCLUDE_DIR)
  set(qt_argument "-DQT_INCLUDE_DIR=${QT_INCLUDE_DIR}")
endif()

# run_check(<out> <case name or "">): writes the tree, then the case's file, and runs the check;
# <out> is its exit status.
function(run_check out name file text)
  set(root "${WORK_DIR}/${name}")
  file(REMOVE_RECURSE "${root}")
  file(WRITE "${root}/src/README.md" "${table_head}${base_row}${upper_rows}")
  set(parts ${tree})
  while(parts)
    list(POP_FRONT parts path content)
    file(WRITE "${root}/src/${path}" "${content}")
  endwhile()
  if(file)
    file(WRITE "${root}/src/${file}" "${text}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${root} ${qt_argument} -P ${CHECK}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out} ${status} PARENT_SCOPE)
  set(last_output "${output}" PARENT_SCOPE)
endfunction()

set(faults)
run_check(status clean "" "")
if(NOT status EQUAL 0)
  list(APPEND faults "the tree that keeps its layers fails the check:\n${last_output}")
endif()
while(cases)
  list(POP_FRONT cases name file text)
  run_check(status ${name} "${file}" "${text}")
  if(status EQUAL 0)
    list(APPEND faults "${name}: src/${file} passes the check")
  endif()
endwhile()
file(REMOVE_RECURSE "${WORK_DIR}")

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "The layers check is fooled:\n${text}")
endif()
message(STATUS "The layers check fails on every fooling include.")
