#pragma once
// "Show in File Manager": the desktop's file manager shows the folder holding a file with the file
// selected (org.freedesktop.FileManager1.ShowItems on the session bus); without one the folder
// opens with the desktop's default handler.

#include <QDBusConnection>
#include <QUrl>
#include <filesystem>
#include <functional>

namespace kadrill {

// Returns at once. A queued call says nothing about a file manager being there, so the answer is
// awaited on the main thread: an error answer (no file manager on the bus, none started for the
// call) or no bus at all opens the folder instead, through `openFolder` (the desktop's handler
// when empty).
void showInFileManager(const std::filesystem::path& file, QDBusConnection bus = QDBusConnection::sessionBus(),
                       std::function<void(const QUrl&)> openFolder = {});

}  // namespace kadrill
