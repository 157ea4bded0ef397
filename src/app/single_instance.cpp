#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace kadrill {
namespace {

QString nameFor(const std::filesystem::path& libraryFolder) {
  const QByteArray folder = QByteArray::fromStdString(std::filesystem::absolute(libraryFolder).lexically_normal().string());
  return QStringLiteral("KadrillLab-") + QString::fromLatin1(QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex().left(24));
}

constexpr int waitMilliseconds = 2000;

}  // namespace

SingleInstance::SingleInstance(const std::filesystem::path& libraryFolder, QString runtimeFolder, QObject* parent)
    : QObject(parent),
      socketPath_(QDir(runtimeFolder).filePath(nameFor(libraryFolder))),
      lock_(QDir(runtimeFolder).filePath(nameFor(libraryFolder) + QStringLiteral(".lock"))) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::handOver(const QStringList& files) {
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(waitMilliseconds)) return false;
  QByteArray message;
  for (const QString& file : files) message += QFileInfo(file).absoluteFilePath().toUtf8() + '\n';
  message += '\n';  // the end: an empty line
  socket.write(message);
  socket.waitForBytesWritten(waitMilliseconds);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::start(const QStringList& files) {
  if (handOver(files)) return false;
  // A start racing this one waits here; the lock of a killed run is taken over.
  lock_.setStaleLockTime(0);
  if (!lock_.tryLock(waitMilliseconds)) return !handOver(files);
  if (handOver(files)) return false;
  QLocalServer::removeServer(socketPath_);  // a socket left by a killed run
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socketPath_)) return true;  // runs alone, unreachable: better than not at all
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->peek(1 << 20).contains("\n\n") && !socket->peek(1).startsWith('\n')) return;
        QStringList received;
        for (const QByteArray& line : socket->readAll().split('\n'))
          if (!line.isEmpty()) received << QString::fromUtf8(line);
        emit activated(received);
      });
    }
  });
  return true;
}

}  // namespace kadrill
