// The update check reads its feed and says what is newer; without a feed it cannot start.

#include "app/software_updates.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstring>

namespace kadrill {
namespace {

TEST(SoftwareUpdatesTest, WithoutAFeedNoCheckCanStart) {
  // The second argument is the running version, which the later texts quote back as the one you
  // have.
  SoftwareUpdates updates(QString(), QStringLiteral("1.2.0"));
  EXPECT_FALSE(updates.canCheck());
  bool answered = false;
  // The callback takes an outcome of either sort, so a flag still false when check() returns shows
  // that not even an error was reported.
  updates.check([&](const SoftwareUpdates::Outcome&) { answered = true; });
  EXPECT_FALSE(answered);
}

TEST(SoftwareUpdatesTest, FileFeedsGiveTheirTextsAndWriteNothing) {
  // Each case is one feed, the exact text it must lead to, and whether the outcome carries an
  // address to open; only a newer version does.
  struct Case {
    QByteArray feed;
    QString message;
    bool link;
  };
  // Versions compare number by number: 1.10.0 is newer than 1.9.3 because 10 > 9, though as text
  // it would sort lower. An older 1.2 gets the same answer as an equal version, naming the running
  // 1.9.3. The last feed is blank as well as too long (70,000 bytes against 65,536), so its
  // message also shows that size is reported ahead of the JSON error.
  const std::vector<Case> cases = {
      {R"({"version": "1.10.0", "url": "https://example.org/kadrill"})",
       QStringLiteral("Kadrill Lab 1.10.0 is available \u2014 you have 1.9.3."), true},
      {R"({"version": "1.9.3", "url": "https://example.org/kadrill"})",
       QStringLiteral("You have the newest version of Kadrill Lab (1.9.3)."), false},
      {R"({"version": "1.2", "url": "https://example.org/kadrill"})", QStringLiteral("You have the newest version of Kadrill Lab (1.9.3)."),
       false},
      {"not json", QStringLiteral("The update feed could not be read: it is not a JSON object."), false},
      {R"({"version": "2.0", "url": "file:///bin/sh"})",
       QStringLiteral("The update feed could not be read: its address is not an https address."), false},
      {R"({"version": "two", "url": "https://example.org"})", QStringLiteral("The update feed could not be read: it names no version."),
       false},
      {QByteArray(70'000, ' '), QStringLiteral("The update feed could not be read: it is larger than 64 KiB."), false},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so the listing at the end can hold nothing from the case before.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("feed.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.feed);
    // Closing flushes the buffered bytes; the check would otherwise read a short or empty feed.
    file.close();
    SoftwareUpdates updates(QUrl::fromLocalFile(path).toString(), QStringLiteral("1.9.3"));
    ASSERT_TRUE(updates.canCheck());
    std::optional<SoftwareUpdates::Outcome> outcome;
    updates.check([&](const SoftwareUpdates::Outcome& answer) { outcome = answer; });
    // No event loop has run since check(), so a file feed has to answer before check() returns.
    ASSERT_TRUE(outcome);
    // Cut to 60 bytes, or a failure in the last case would print 70,000 blanks.
    EXPECT_EQ(outcome->message, c.message) << c.feed.left(60).constData();
    EXPECT_EQ(outcome->url.has_value(), c.link);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{QStringLiteral("feed.json")});
  }
}

// A reply that hands out `size` blank bytes in chunks, as a web server's would arrive, and ends
// as a network reply does when it is aborted.
class ChunkedReply : public QNetworkReply {
 public:
  ChunkedReply(const QNetworkRequest& request, qint64 size, QObject* parent) : QNetworkReply(parent), size_(size) {
    setRequest(request);
    setUrl(request.url());
    setOperation(QNetworkAccessManager::GetOperation);
    open(QIODevice::ReadOnly);
    // Delivery waits for the event loop, so whoever made the request can connect to the signals
    // first. With the reply as context, deleting it cancels the timer.
    QTimer::singleShot(0, this, [this] { deliver(); });
  }
  void abort() override {
    if (ended_) return;
    // Set before the signals go out: a slot that calls abort() again returns at once, and a
    // deliver() loop further up the stack stops at its next test.
    ended_ = true;
    setError(OperationCanceledError, QStringLiteral("Operation canceled"));
    emit errorOccurred(OperationCanceledError);
    setFinished(true);
    emit finished();
  }
  // The base class counts only what it has buffered itself; without pending_ a reader would be
  // told there is nothing to read.
  qint64 bytesAvailable() const override { return pending_.size() + QIODevice::bytesAvailable(); }

 protected:
  // Returns 0, not -1, when nothing is pending, since more chunks may still follow.
  qint64 readData(char* data, qint64 maximum) override {
    const qint64 count = std::min<qint64>(maximum, pending_.size());
    std::memcpy(data, pending_.constData(), static_cast<std::size_t>(count));
    pending_.remove(0, count);
    return count;
  }

 private:
  // A size of 70,000 goes out as four chunks of 16,384, exactly 65,536 bytes, and a fifth of 4,464
  // that passes the limit. A slot may call abort() during either signal, hence the test of ended_
  // on each round.
  void deliver() {
    while (!ended_ && delivered_ < size_) {
      const qint64 chunk = std::min<qint64>(16 * 1024, size_ - delivered_);
      pending_.append(QByteArray(chunk, ' '));
      delivered_ += chunk;
      emit readyRead();
      emit downloadProgress(delivered_, size_);
    }
    // After an abort, finished() has already been sent; a second one would end the same reply
    // twice.
    if (ended_) return;
    ended_ = true;
    setFinished(true);
    emit finished();
  }
  qint64 size_;
  qint64 delivered_ = 0;
  QByteArray pending_;
  bool ended_ = false;
};

class ChunkedNetwork : public QNetworkAccessManager {
 public:
  ChunkedNetwork(qint64 size, QObject* parent) : QNetworkAccessManager(parent), size_(size) {}

 protected:
  // Answers each request of this manager with a blank reply of the set size, whatever its address,
  // so no connection is made. The manager is the reply's parent.
  QNetworkReply* createRequest(Operation, const QNetworkRequest& request, QIODevice*) override {
    return new ChunkedReply(request, size_, this);
  }

 private:
  qint64 size_;
};

class ChunkedUpdates : public SoftwareUpdates {
 public:
  explicit ChunkedUpdates(qint64 size)
      : SoftwareUpdates(QStringLiteral("https://updates.example/feed.json"), QStringLiteral("1.9.3")), size_(size) {}

 protected:
  // A virtual call from the base constructor would not reach this override, so the network has to
  // be made later, when size_ is set.
  QNetworkAccessManager* makeNetwork() override { return new ChunkedNetwork(size_, this); }

 private:
  qint64 size_;
};

// A web feed cut off for its size says so, rather than "Operation canceled.".
TEST(SoftwareUpdatesTest, AWebFeedOverTheLimitReportsItsSize) {
  // Both feeds are blank: 70,000 bytes must be refused for their size, while 1,000 fit and fail
  // only as JSON.
  const std::vector<std::pair<qint64, QString>> cases = {
      {70'000, QStringLiteral("The update feed could not be read: it is larger than 64 KiB.")},
      {1'000, QStringLiteral("The update feed could not be read: it is not a JSON object.")},
  };
  for (const auto& [size, message] : cases) {
    ChunkedUpdates updates(size);
    std::optional<SoftwareUpdates::Outcome> outcome;
    updates.check([&](const SoftwareUpdates::Outcome& answer) { outcome = answer; });
    // The reply delivers from a timer, so events must be processed; the bound of 100 turns makes a
    // lost answer fail rather than hang.
    for (int turn = 0; turn < 100 && !outcome; ++turn) QCoreApplication::processEvents();
    ASSERT_TRUE(outcome) << size;
    EXPECT_EQ(outcome->message, message);
    // A failed check must leave the object ready for another one.
    EXPECT_TRUE(updates.canCheck());
  }
}

}  // namespace
}  // namespace kadrill
