#pragma once
// One running application per library folder. The first start listens on a local socket in
// $XDG_RUNTIME_DIR (user only) named after the library folder; a later start hands the files
// it was given, as absolute paths, to the first and ends. A lock file orders two starts that
// race; a socket left by a killed run is replaced. Two HOMEs mean two library folders and so
// two instances.
//
// A hand-over counts only when the running instance answers: it greets each connection before
// the files are sent and confirms them once read. A stopped or hung instance still holds the lock
// and its socket still accepts connections (the system queues them), but it greets nobody; a
// start that meets it takes nothing over and ends with `unanswered`, so that two processes never
// work on one library.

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

  enum class Outcome {
    running,     // this process is the instance of the library
    handedOver,  // the running instance took the files
    unanswered,  // another process holds the library and does not answer
  };
  // Becomes the running instance, or hands the files to the one running.
  Outcome start(const QStringList& files);
  // What a start that met an instance that does not answer tells the user.
  static QString unansweredMessage();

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
