/*
 * Delivers Unix termination signals through a socket pair. The constructor creates a non-blocking,
 * close-on-exec pair, watches its read end with a QSocketNotifier and installs OnSignal for
 * SIGTERM, SIGINT and SIGHUP. The handler writes one byte; the notifier's slot drains all pending
 * bytes and emits Received. The descriptors are global, so only one instance can hold them at a
 * time.
 */
#include "termination_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// [0] is written by the handler, [1] read by the event loop.
int g_wakeFds[2] = {-1, -1};

// Only async-signal-safe calls here: the event loop does the rest.
void OnSignal(int)
{
    const char byte = 1;
    // On a full buffer the non-blocking write fails instead of blocking the handler, and the bytes
    // already waiting still wake the loop.
    [[maybe_unused]] const ssize_t n = ::write(g_wakeFds[0], &byte, 1);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // If this throws, no notifier or handler has been set up yet.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_wakeFds) != 0)
        throw std::runtime_error("cannot create the signal wake-up pair");

    notifier_ = new QSocketNotifier(g_wakeFds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Draining every byte turns several signals into one Received and stops the notifier
        // firing again. Once the socket is empty, the non-blocking read returns -1.
        while (::read(g_wakeFds[1], buffer, sizeof buffer) > 0) {
        }
        emit Received();
    });

    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by these signals elsewhere in the program are restarted rather than
    // failing.
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    struct sigaction action = {};
    // Default handlers go back first, so no handler can write to a descriptor after it is closed
    // below.
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    delete notifier_;
    ::close(g_wakeFds[0]);
    ::close(g_wakeFds[1]);
    g_wakeFds[0] = g_wakeFds[1] = -1;
}
