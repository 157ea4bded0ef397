# The ways code can reach a folder above its own, each of which the build must refuse. Each case
# adds one file (and a link, for some) to a small tree of two folders that keeps its layers
# (tree/): base/ at the bottom, store/ above it on Qt Core. The tree is built with the project's
# own functions (cmake/Kadrill.cmake), and the build must fail at the stage named:
#   configure  reading src/README.md
#   compile    compiling the library (the include root holds no such folder)
#   check      the folder's check of what the compiler read (cmake/check_layers.cmake)
#   link       linking the library alone against what its row allows
# The first case is the tree itself, which must build. A case that gets past configuring lies in a
# folder of its own named after the case, beside base/ and store/, with the row of the folder its
# file is given in (build_case.cmake).
#
#   layer_case(<name> <stage> <file under src/> <its text> [<link under src/> <where it points>])

layer_case(keeps_its_layers builds "" "")

# Spellings only the compiler reads right.
layer_case(quoted compile "base/fooled.cpp" "#include \"store/value.h\"\n")
layer_case(angle_brackets compile "base/fooled.cpp" "#include <store/value.h>\n")
layer_case(line_continuation compile "base/fooled.cpp" "#include \\\n  \"store/value.h\"\n")
layer_case(comment_inside_include compile "base/fooled.cpp" "#include /* the store */ \"store/value.h\"\n")
layer_case(digraph compile "base/fooled.cpp" "%:include \"store/value.h\"\n")
layer_case(import_directive compile "base/fooled.cpp" "#import \"store/value.h\"\n")
layer_case(object_like_macro compile "base/fooled.cpp" "#define STORE_HEADER \"store/value.h\"\n#include STORE_HEADER\n")
layer_case(function_like_macro compile "base/fooled.cpp" "#define QUOTED(name) #name\n#include QUOTED(store/value.h)\n")
layer_case(chained_macro compile "base/fooled.cpp" "#define FIRST SECOND\n#define SECOND THIRD(store, value)\n#define THIRD(folder, name) <folder/name.h>\n#include FIRST\n")
layer_case(lower_case_qt_header compile "base/fooled.cpp" "#include <qstring.h>\n")
layer_case(other_qt_module compile "store/fooled.cpp" "#include <QWidget>\n")

# Paths that go round the include root: they compile, and the check sees where they landed.
layer_case(parent_folder check "base/fooled.cpp" "#include \"../store/value.h\"\n")
layer_case(through_own_folder check "base/fooled.cpp" "#include \"through_own_folder/../store/value.h\"\n")
layer_case(folder_link check "base/fooled.cpp" "#include \"linked/value.h\"\n" "base/linked" "../store")
layer_case(through_tests_support check "base/fooled.cpp" "#include \"../../tests/support/../../src/store/value.h\"\n")
layer_case(header_of_tests check "base/fooled.cpp" "#include \"../../tests/support/probe.h\"\n")
layer_case(outside_module_by_path check "store/fooled.cpp" "#include <QtWidgets/QWidget>\n")
# Files the library does not compile are preprocessed by the check all the same.
layer_case(header_no_source_includes check "base/fooled.h" "#pragma once\n#include \"store/value.h\"\n")
layer_case(unnamed_extension check "base/fooled.ipp" "#include <QString>\n")

# A call upwards with no include at all.
layer_case(declared_by_hand link "base/fooled.cpp" "namespace layers { int storeValue(); }\nint fooledValue() { return layers::storeValue(); }\n")

# The table itself.
layer_case(row_allows_upward configure "README.md" "| folder | what it holds | may include |\n|---|---|---|\n| `base/` | the bottom | store |\n| `store/` | above base | base, Qt Core |\n")
layer_case(row_names_no_module configure "README.md" "| folder | what it holds | may include |\n|---|---|---|\n| `base/` | the bottom | none |\n| `store/` | above base | base, QtCore |\n")
layer_case(folder_without_row configure "extra/extra.h" "#pragma once\n")
layer_case(file_outside_folders configure "stray.h" "#include \"store/value.h\"\n")
