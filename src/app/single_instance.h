#pragma once
// One running application per library folder. The first start listens on a local socket in
// $XDG_RUNTIME_DIR (user only) named after the library folder; a later start hands the files
// it was given, as absolute paths, to the first and ends. A lock file orders two starts that
// race; a socket left by a killed run is replaced. Two HOMEs mean two library folders and so
// two instances.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QStringList>
#include <filesystem>
#include <memory>

namespace kadrill {

class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // The socket and lock for the library folder, in the runtime folder.
  SingleInstance(const std::filesystem::path& libraryFolder, QString runtimeFolder, QObject* parent = nullptr);
  ~SingleInstance() override;

  // Becomes the running instance (true), or hands the files to the one running (false).
  bool start(const QStringList& files);

  const QString& socketPath() const { return socketPath_; }

 signals:
  // Another start asked this instance to come forward, with its files (absolute paths).
  void activated(const QStringList& files);

 private:
  bool handOver(const QStringList& files);

  QString socketPath_;
  QLockFile lock_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace kadrill
