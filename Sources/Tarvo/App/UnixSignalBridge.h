#pragma once

#include <QObject>

#include <initializer_list>

class QSocketNotifier;

// Turns process signals (a logout's SIGTERM/SIGHUP, a terminal's SIGINT)
// into an ordinary Qt signal on the main thread: the handler only writes the
// signal number into a pipe, and the event loop reads it.
class UnixSignalBridge : public QObject
{
    Q_OBJECT

public:
    explicit UnixSignalBridge(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~UnixSignalBridge() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};
