#pragma once
// The writers that change a font on one device: the app itself, `kadrill set` and the MCP server
// on the font's library file, each as it is used beside the app; and the table the sync tests go
// through, of the other device's clock (equal, two hours ahead, two hours behind), a restart of
// the app between the change and its upload or none, and the writer. The test target defines
// KADRILL_BINARY_DIR.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "font_store_internals.h"
#include "library/font_store.h"
#include "model/glyph_art.h"
#include "platform/json.h"

namespace kadrill::test_support {

enum class FontWriter { app, tool, mcp };

inline std::string fontWriterName(FontWriter writer) {
  switch (writer) {
    case FontWriter::app:
      return "the app";
    case FontWriter::tool:
      return "kadrill set";
    case FontWriter::mcp:
      return "the MCP server";
  }
  return "";
}

// The change every writer makes: ink in the glyph "A".
inline const char* const drawnInk = "#.#\n.#.";

inline bool holdsTheDrawing(const PixelFontDocument& font) {
  const auto glyph = font.glyphs.find("A");
  return glyph != font.glyphs.end() && !glyph->second.isEmpty();
}

// Draws `drawnInk` into the font's library file `libraryFile` with the tool or the MCP server, as
// a shell runs them (their input and output go to files in `scratch`), whether the app runs or not.
inline void drawOutsideTheApp(FontWriter writer, const std::filesystem::path& libraryFile, const std::filesystem::path& scratch) {
  const std::string tool = KADRILL_BINARY_DIR "/src/tool/kadrill";
  const std::filesystem::path input = scratch / "writer-input", output = scratch / "writer-output";
  std::string command;
  if (writer == FontWriter::tool) {
    std::ofstream(input) << drawnInk << "\n";
    command = "'" + tool + "' set '" + libraryFile.string() + "' A";
  } else {
    const Json::Value call = {
        {"jsonrpc", "2.0"},
        {"id", 1},
        {"method", "tools/call"},
        {"params", {{"name", "set_glyph"}, {"arguments", {{"path", libraryFile.string()}, {"character", "A"}, {"ink", drawnInk}}}}}};
    std::ofstream(input) << call.dump() << "\n";
    command = "'" + tool + "' mcp";
  }
  const int status = std::system((command + " <'" + input.string() + "' >'" + output.string() + "' 2>&1").c_str());
  std::ostringstream printed;
  printed << std::ifstream(output).rdbuf();
  ASSERT_EQ(status, 0) << printed.str();
  ASSERT_EQ(printed.str().find("isError"), std::string::npos) << printed.str();
}

// Draws `drawnInk` into the font: the app through its store, the tool and the MCP server on the
// font's library file, after which the app looks at its folder, as it does when the folder changes.
inline void drawWith(FontWriter writer, FontStore& store, const Uuid& id, const std::filesystem::path& libraryFile,
                     const std::filesystem::path& scratch) {
  if (writer == FontWriter::app) {
    PixelFontDocument font = *store.fontWithID(id);
    font.setGlyph(GlyphArt::parse(drawnInk, std::nullopt, font.gridWidth, font.gridHeight), "A");
    store.update(font);
    return;
  }
  drawOutsideTheApp(writer, libraryFile, scratch);
  if (::testing::Test::HasFatalFailure()) return;
  FontStoreInternals::saver(store).checkForOutsideChanges();
}

// One cell of the table: B's clock against A's, whether A restarts before its change goes up, and
// who makes the change on A.
struct ClockRestartWriter {
  double clockOfB;
  bool restart;
  FontWriter writer;

  // "equal", "2 h ahead", "2 h behind"
  std::string clockText() const {
    if (clockOfB == 0) return "equal";
    return std::to_string(static_cast<int>(std::abs(clockOfB) / 3600)) + " h " + (clockOfB > 0 ? "ahead" : "behind");
  }
  std::string name() const { return "B's clock " + clockText() + ", " + (restart ? "A restarts, " : "") + fontWriterName(writer); }
};

// Every cell, the writers of one clock and restart side by side.
inline std::vector<ClockRestartWriter> clockRestartWriterTable() {
  std::vector<ClockRestartWriter> cells;
  for (double clockOfB : {0.0, 7200.0, -7200.0})
    for (bool restart : {false, true})
      for (FontWriter writer : {FontWriter::app, FontWriter::tool, FontWriter::mcp}) cells.push_back({clockOfB, restart, writer});
  return cells;
}

}  // namespace kadrill::test_support
