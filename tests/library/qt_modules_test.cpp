// The library store runs headless: its sources may use Qt Core, never Qt Gui or Qt Widgets.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

TEST(QtModulesTest, LibrarySourcesIncludeNoGuiOrWidgetsHeader) {
  const std::regex forbidden(
      R"(^\s*#\s*include\s*[<"](QtGui|QtWidgets|QtOpenGL|QtQuick|QWidget|QApplication|QGuiApplication|QImage|QPixmap|QColor|QFont|QPainter|QIcon)\b)");
  int scanned = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(KADRILL_SOURCE_DIR) / "src" / "library")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
      EXPECT_FALSE(std::regex_search(line, forbidden)) << entry.path().filename().string() << ":" << number << ": " << line;
    ++scanned;
  }
  EXPECT_GT(scanned, 10);
}

}  // namespace
