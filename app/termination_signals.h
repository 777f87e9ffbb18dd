// SIGTERM, SIGINT and SIGHUP, owned by the program and delivered to its GUI thread.
#ifndef APP_TERMINATION_SIGNALS_H_
#define APP_TERMINATION_SIGNALS_H_

#include <QObject>

QT_BEGIN_NAMESPACE
class QSocketNotifier;
QT_END_NAMESPACE

// At most one instance per process, made on the GUI thread. The handlers it installs only
// write the signal's number into a pipe (async-signal-safe, nothing else); the GUI thread
// reads it and emits `received`, so every reaction runs there, between events.
class TerminationSignals : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  // Restores the default action of the three signals.
  ~TerminationSignals() override;
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // Makes the program's handlers the ones in force for the three signals. A library may
  // install its own when it starts (the database client does when it attaches): call this
  // again after such a start, so the library's handlers never decide how the program ends.
  // Does nothing when the pipe could not be made.
  void install();

 signals:
  // A signal arrived; emitted once per signal, on the thread that made the object.
  void received(int signalNumber);

 private:
  void readPipe();

  int readEnd_ = -1;
  int writeEnd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

#endif  // APP_TERMINATION_SIGNALS_H_
