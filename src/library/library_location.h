#pragma once
// Where the font library lives: the folder "KadrillFonts" in the user's Documents folder (the
// XDG documents directory, else ~/Documents).

#include <filesystem>
#include <optional>
#include <string_view>

namespace kadrill::LibraryLocation {

inline constexpr std::string_view folderName = "KadrillFonts";

// The user's Documents folder; nullopt when the system names none for the user (no home).
std::optional<std::filesystem::path> documentsDirectory();

// The library folder; nullopt when the system names no Documents folder for the user (no home).
// The folder itself is not created here.
std::optional<std::filesystem::path> defaultDirectory();

}  // namespace kadrill::LibraryLocation
