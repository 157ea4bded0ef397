#pragma once
// SIGTERM and SIGINT end the application as a Quit does (pending saves written, test fonts
// removed): the signal handler only writes a byte to a pipe, and the main loop reads it and quits.

#include <QObject>

class QSocketNotifier;

namespace kadrill {

class QuitSignals : public QObject {
  Q_OBJECT

 public:
  // Installs the handlers; one object per process.
  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

 signals:
  void quitRequested();

 private:
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kadrill
