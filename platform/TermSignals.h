#pragma once
// SIGTERM and SIGINT (logout, a service stop, Ctrl+C in the terminal that
// started the program; on Windows the console's Ctrl+C, Ctrl+Break, close,
// logoff and shutdown events) as a Qt signal on the thread that made the object, so
// the program can shut down as it does on a confirmed close. The signal
// handler itself only writes one byte to a socket pair. After the first
// signal the system's default action is back: a second one ends the program
// at once, as usual.

#include <QObject>

class QSocketNotifier;

class TTermSignals : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers; one object per process.
    explicit TTermSignals(QObject *parent = nullptr);
    ~TTermSignals() override;

signals:
    // The number of the signal received.
    void Received(int signal);

private:
    void Read();

    QSocketNotifier *Notifier = nullptr;
};
