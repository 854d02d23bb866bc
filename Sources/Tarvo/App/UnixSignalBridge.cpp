/*
 * Carries signal numbers from an async handler to the event loop through one process-wide socket
 * pair: onSignal() writes a byte, the notifier wakes drain(), and drain() emits received() for
 * each byte.
 */
#include "Tarvo/App/UnixSignalBridge.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int s_pipe[2] = {-1, -1};

void onSignal(int number)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(s_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

UnixSignalBridge::UnixSignalBridge(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent)
{
    // The pair must exist before a handler can write to it; on failure no handler is installed and
    // the signals keep their earlier disposition.
    if (s_pipe[0] < 0
        && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, s_pipe) != 0)
        return;

    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UnixSignalBridge::drain);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : signalNumbers)
        ::sigaction(number, &action, nullptr);
}

UnixSignalBridge::~UnixSignalBridge() = default;

void UnixSignalBridge::drain()
{
    unsigned char bytes[16];
    ssize_t n;
    // The socket is non-blocking, so read() returns -1 once it is empty and the loop ends.
    while ((n = ::read(s_pipe[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            Q_EMIT received(bytes[i]);
    }
}
