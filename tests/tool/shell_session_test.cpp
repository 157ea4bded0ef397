// The short session of the README, run by a shell against the built program: a new font, a glyph
// piped in from printf, and the glyph read back.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "../support/scratch_folder.h"
#include "process_runner.h"

namespace kadrill {
namespace {

using testing::ProcessOptions;
using testing::runProcess;

TEST(ShellSession, NewThenSetFromPrintfThenGet) {
  const kadrill::test_support::ScratchFolder folder("kadrill-session");
  ProcessOptions options;
  options.workingDirectory = folder.path().string();
  const std::string script =
      "set -e\n"
      "kadrill() { \"$KADRILL\" \"$@\"; }\n"
      "kadrill new hall.json --name Halle --width 5 --height 7\n"
      "printf '.###.\\n#...#\\n#...#\\n#####\\n#...#\\n#...#\\n#...#\\n' | kadrill set hall.json A\n"
      "kadrill get hall.json A\n"
      "kadrill info hall.json\n";
  auto run = runProcess({"/usr/bin/env", "KADRILL=" + testing::kadrillBinary, "/bin/sh", "-c", script}, options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "hall.json: \u201CHalle\u201D, 5\u00D77, 0 glyphs\n"
            "A: 18 pixels set\n"
            ".###.\n#...#\n#...#\n#####\n#...#\n#...#\n#...#\n"
            "Name:       Halle\nGrid:       5\u00D77, 2 descender rows\nGlyphs:     1\nAdvance:    proportional\nCharacters: A\n");
}

}  // namespace
}  // namespace kadrill
