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
// The running instance's greeting on every connection, and its confirmation of the files.
constexpr char greeting[] = "ready\n";
constexpr char confirmation[] = "ok\n";

// Reads one whole line from the socket, waiting at most the hand-over's time for it.
bool receivedLine(QLocalSocket& socket, const QByteArray& expected) {
  while (!socket.canReadLine()) {
    if (!socket.waitForReadyRead(waitMilliseconds)) return false;
  }
  return socket.readLine() == expected;
}

}  // namespace

SingleInstance::SingleInstance(const std::filesystem::path& libraryFolder, QString runtimeFolder, QObject* parent)
    : QObject(parent),
      socketPath_(QDir(runtimeFolder).filePath(nameFor(libraryFolder))),
      lock_(QDir(runtimeFolder).filePath(nameFor(libraryFolder) + QStringLiteral(".lock"))) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::unansweredMessage() {
  return QStringLiteral(
      "Kadrill Lab is already running for this library, but the running instance does not answer. Quit it (or end its "
      "process) and start Kadrill Lab again.");
}

bool SingleInstance::handOver(const QStringList& files) {
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(waitMilliseconds)) return false;
  // Nothing is sent to an instance that does not greet: a stopped one would read the files once
  // it goes on, long after this start has told the user it did not answer.
  if (!receivedLine(socket, greeting)) {
    socket.abort();
    return false;
  }
  QByteArray message;
  for (const QString& file : files) message += QFileInfo(file).absoluteFilePath().toUtf8() + '\n';
  message += '\n';  // the end: an empty line
  socket.write(message);
  const bool confirmed = socket.waitForBytesWritten(waitMilliseconds) || socket.bytesToWrite() == 0;
  const bool taken = confirmed && receivedLine(socket, confirmation);
  socket.disconnectFromServer();
  return taken;
}

SingleInstance::Outcome SingleInstance::start(const QStringList& files) {
  if (handOver(files)) return Outcome::handedOver;
  // A start racing this one waits here; the lock of a killed run is taken over.
  lock_.setStaleLockTime(0);
  if (!lock_.tryLock(waitMilliseconds)) {
    // A live process holds the library: it takes the files, or this start ends without it.
    return handOver(files) ? Outcome::handedOver : Outcome::unanswered;
  }
  if (handOver(files)) return Outcome::handedOver;
  QLocalServer::removeServer(socketPath_);  // a socket left by a killed run
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_->listen(socketPath_)) return Outcome::running;  // holds the lock, unreachable: better than not at all
  connect(server_.get(), &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      socket->write(greeting);
      socket->flush();
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->peek(1 << 20).contains("\n\n") && !socket->peek(1).startsWith('\n')) return;
        QStringList received;
        for (const QByteArray& line : socket->readAll().split('\n'))
          if (!line.isEmpty()) received << QString::fromUtf8(line);
        // Confirmed before the files are opened: opening may ask the user something and wait.
        socket->write(confirmation);
        socket->flush();
        emit activated(received);
      });
    }
  });
  return Outcome::running;
}

}  // namespace kadrill

#include "moc_single_instance.cpp"
