#pragma once
// The application's one software updater. It never downloads or runs anything: with a feed
// address (a build setting), "Check for Updates …" reads the feed, compares versions and says
// what is newer, with its link; without one the command is disabled.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace kadrill {

class SoftwareUpdates : public QObject {
  Q_OBJECT

 public:
  // The build's feed address and version.
  explicit SoftwareUpdates(QObject* parent = nullptr);
  SoftwareUpdates(QString feed, QString currentVersion, QObject* parent = nullptr);

  static constexpr qint64 feedSizeLimit = 64 * 1024;

  const QString& feed() const { return feed_; }
  const QString& currentVersion() const { return currentVersion_; }
  // A check may start: there is a feed and no check is running.
  bool canCheck() const { return !feed_.isEmpty() && !checking_; }

  struct Outcome {
    QString message;
    std::optional<QString> url;  // the https address of the newer version
  };
  // What a feed's content says against the current version.
  static Outcome outcomeOf(const QByteArray& feedContent, const QString& currentVersion);
  // "1.10" is newer than "1.9": dot-separated numbers compared in turn, missing ones count as 0.
  static int compareVersions(const QString& a, const QString& b);

  // Reads the feed (file: at once, https in the background) and hands the outcome to `done`.
  void check(std::function<void(const Outcome&)> done);

 protected:
  // The network an https check reads through, owned by this object; deleted after the check.
  virtual QNetworkAccessManager* makeNetwork();

 private:
  QString feed_;
  QString currentVersion_;
  bool checking_ = false;
};

}  // namespace kadrill
