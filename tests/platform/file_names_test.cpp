// File names made from a text: cut at a whole character to what the file system takes.

#include "platform/file_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace kadrill {
namespace {

TEST(FileNames, FittedCutsTheStemAtAWholeCharacterAndKeepsTheEnding) {
  const struct {
    std::string stem, ending;
    std::size_t maximum;
    std::string expected;
  } cases[] = {
      {"Font", ".ttf", 255, "Font.ttf"},
      {std::string(300, 'a'), "_0.png", 255, std::string(249, 'a') + "_0.png"},
      {"\u52C7\u8005\u52C7", ".fnt", 11, "\u52C7\u8005.fnt"},  // 4 + 6 bytes; the third would make 13
      {"\u52C7\u8005\u52C7", ".fnt", 12, "\u52C7\u8005.fnt"},
      {"e\u0301e\u0301", "-Layer-1.ttf", 15, "e\u0301-Layer-1.ttf"},  // never half an é
      {"abc", "-Layer-12.ttf", 5, "-Layer-12.ttf"},                   // no room: the ending alone
  };
  for (const auto& c : cases) EXPECT_EQ(FileNames::fitted(c.stem, c.ending, c.maximum), c.expected) << c.stem;
}

TEST(FileNames, AFolderNotThereYetIsAnsweredForByTheNearestOneAboveIt) {
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  const long expected = ::pathconf(temporary.c_str(), _PC_NAME_MAX);
  ASSERT_GT(expected, 0);
  EXPECT_EQ(FileNames::maximumBytes(temporary), static_cast<std::size_t>(expected));
  EXPECT_EQ(FileNames::maximumBytes(temporary / "no" / "such" / "folder"), static_cast<std::size_t>(expected));
}

}  // namespace
}  // namespace kadrill
