/*
 * Turns an update feed into a message for the user and, when the feed names a newer version, a
 * link. check() reads a local file at once or an https address through the event loop, and
 * outcomeOf then judges the content. Failures become an Outcome too, so `done` hears of them in
 * the same form. checking_ is set for the network way alone, where it holds off a second check
 * until the reply has finished.
 */
#include "app/software_updates.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <memory>

namespace kadrill {

SoftwareUpdates::SoftwareUpdates(QObject* parent)
    : SoftwareUpdates(QStringLiteral(KADRILL_UPDATE_FEED), QStringLiteral(KADRILL_VERSION), parent) {}

SoftwareUpdates::SoftwareUpdates(QString feed, QString currentVersion, QObject* parent)
    : QObject(parent), feed_(std::move(feed)), currentVersion_(std::move(currentVersion)) {}

// 1.9 against 1.10 finds 1 and 1 equal, then 9 below 10, and gives -1; 1.2 against 1.2.0 gives 0.
// A part that is no number reads as 0, which is why outcomeOf puts the feed's version through
// isVersion first.
int SoftwareUpdates::compareVersions(const QString& a, const QString& b) {
  const QStringList left = a.split(QLatin1Char('.'));
  const QStringList right = b.split(QLatin1Char('.'));
  for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
    const qlonglong x = i < left.size() ? left[i].toLongLong() : 0;
    const qlonglong y = i < right.size() ? right[i].toLongLong() : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

namespace {

// split keeps empty parts and these fail to convert, so "1." and "1..2" are refused.
bool isVersion(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QString& part : text.split(QLatin1Char('.'))) {
    bool number = false;
    part.toULongLong(&number);
    if (!number) return false;
  }
  return true;
}

SoftwareUpdates::Outcome unreadable(const QString& reason) {
  return {QStringLiteral("The update feed could not be read: %1").arg(reason), std::nullopt};
}

SoftwareUpdates::Outcome tooLarge() { return unreadable(QStringLiteral("it is larger than 64 KiB.")); }

}  // namespace

SoftwareUpdates::Outcome SoftwareUpdates::outcomeOf(const QByteArray& feedContent, const QString& currentVersion) {
  if (feedContent.size() > feedSizeLimit) return tooLarge();
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(feedContent, &error);
  if (!document.isObject()) return unreadable(QStringLiteral("it is not a JSON object."));
  const QJsonObject feed = document.object();
  // A missing value or one that is not a string reads as an empty string, which the checks below
  // refuse.
  const QString version = feed.value(QStringLiteral("version")).toString();
  const QUrl url(feed.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
  if (!isVersion(version)) return unreadable(QStringLiteral("it names no version."));
  // Only a secure web page is offered as a link: the feed is outside input.
  if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty())
    return unreadable(QStringLiteral("its address is not an https address."));
  if (compareVersions(version, currentVersion) > 0)
    return {QStringLiteral("Kadrill Lab %1 is available \u2014 you have %2.").arg(version, currentVersion), url.toString()};
  return {QStringLiteral("You have the newest version of Kadrill Lab (%1).").arg(currentVersion), std::nullopt};
}

QNetworkAccessManager* SoftwareUpdates::makeNetwork() { return new QNetworkAccessManager(this); }

// Without a feed, or while a check is running, it returns and never calls `done`.
void SoftwareUpdates::check(std::function<void(const Outcome&)> done) {
  if (!canCheck()) return;
  const QUrl address(feed_);
  if (address.isLocalFile()) {
    QFile file(address.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
      done(unreadable(file.errorString() + QLatin1Char('.')));
      return;
    }
    // Asks for one byte over the limit, so a larger feed is recognised as too large and not cut to
    // 65536 bytes and parsed.
    done(outcomeOf(file.read(feedSizeLimit + 1), currentVersion_));
    return;
  }
  if (address.scheme() != QStringLiteral("https")) {
    done(unreadable(QStringLiteral("its address is neither https nor file.")));
    return;
  }
  checking_ = true;
  QNetworkAccessManager* network = makeNetwork();
  QNetworkReply* reply = network->get(QNetworkRequest(address));
  QPointer<SoftwareUpdates> guard(this);
  // A feed cut off for its size ends as a cancelled reply; it reports the size, not the cancel.
  auto cutOff = std::make_shared<bool>(false);
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, cutOff](qint64 received, qint64) {
    if (received <= feedSizeLimit || *cutOff) return;
    *cutOff = true;
    // The flag is set before this call because abort() emits finished, whose handler reads it.
    reply->abort();
  });
  QObject::connect(reply, &QNetworkReply::finished, this, [this, guard, reply, network, cutOff, done = std::move(done)] {
    // Deleted later, not here: this runs inside a signal of the reply itself.
    reply->deleteLater();
    network->deleteLater();
    if (!guard) return;
    // Cleared before `done` is called, so that `done` may start the next check.
    checking_ = false;
    if (*cutOff) {
      done(tooLarge());
      return;
    }
    if (reply->error() != QNetworkReply::NoError) {
      done(unreadable(reply->errorString() + QLatin1Char('.')));
      return;
    }
    done(outcomeOf(reply->read(feedSizeLimit + 1), currentVersion_));
  });
}

}  // namespace kadrill

#include "moc_software_updates.cpp"
