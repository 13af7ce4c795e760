// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StopSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Carries a signal out of its handler into the Qt event loop through a socket pair: WriteSignal()
// puts a byte in, and the notifier wakes readSignal(), which emits stopRequested(). The sockets
// are global because a signal handler gets no object pointer. They must exist before the handlers
// are installed and outlive them.
constexpr std::array<int, 3> HandledSignals{SIGTERM, SIGINT, SIGHUP};

// [0] is written by the handler, [1] read on the event loop.
int SignalSockets[2] = {-1, -1};

extern "C" void WriteSignal(int number)
{
    // Only async-signal-safe calls here; a full socket only drops a repeated signal.
    const int saved = errno;
    const char byte = char(number);
    [[maybe_unused]] const ssize_t written = ::write(SignalSockets[0], &byte, 1);
    // The interrupted code may be about to read errno, so the write must not leave a trace in it.
    errno = saved;
}

} // namespace

StopSignals::StopSignals(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalSockets) != 0) {
        qWarning("Stop signals cannot be watched: %s", std::strerror(errno));
        // m_notifier stays null and no handler is installed, which the destructor checks.
        return;
    }
    ::fcntl(SignalSockets[0], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(SignalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &StopSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = WriteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : HandledSignals)
        ::sigaction(number, &action, nullptr);
}

StopSignals::~StopSignals()
{
    if (m_notifier == nullptr)
        return;
    // The handlers go first, so that none writes to a closed descriptor.
    for (const int number : HandledSignals)
        std::signal(number, SIG_DFL);
    delete m_notifier;
    ::close(SignalSockets[0]);
    ::close(SignalSockets[1]);
    SignalSockets[0] = SignalSockets[1] = -1;
}

void StopSignals::readSignal()
{
    char byte = 0;
    if (::read(SignalSockets[1], &byte, 1) == 1)
        emit stopRequested();
}
