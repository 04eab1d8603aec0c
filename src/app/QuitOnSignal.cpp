/*
 * On Unix, turns SIGTERM, SIGHUP and SIGINT into the quitRequested signal through a socket pair.
 * The handler only writes one byte to one end. A QSocketNotifier on the other end wakes the
 * message loop, which reads the byte and emits the signal. The destructor restores the default
 * handlers and closes both ends.
 */
#include "app/QuitOnSignal.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace lanshi {

#ifdef Q_OS_UNIX
namespace {

/// The pair of sockets on which the signal handler writes and the message loop reads: the handler
/// may do nothing but write.
int g_pair[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pair[0], &byte, 1);
}

} // namespace
#endif

QuitOnSignal::QuitOnSignal(QObject* parent) : QObject(parent)
{
#ifdef Q_OS_UNIX
    // If the pair cannot be made, no handler is installed and m_notifier stays null, so the
    // destructor does nothing.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pair) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        // The byte is read so that the socket stops being readable. Otherwise the notifier would
        // fire again at once.
        [[maybe_unused]] const ssize_t read = ::read(g_pair[1], &byte, 1);
        emit quitRequested();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by one of these signals resume instead of failing
    // with EINTR.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(signal, &action, nullptr);
#endif
}

QuitOnSignal::~QuitOnSignal()
{
#ifdef Q_OS_UNIX
    if (!m_notifier)
        return;
    // The default handlers come back before the sockets close, so a late signal never writes to a
    // closed descriptor.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        ::signal(signal, SIG_DFL);
    ::close(g_pair[0]);
    ::close(g_pair[1]);
    g_pair[0] = g_pair[1] = -1;
#endif
}

} // namespace lanshi
