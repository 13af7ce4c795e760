// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/XServer.h"

#include "bench/BenchReport.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>

// Runs a private Xvfb server and detects when a program's main window appears on a display. The
// XServer constructor starts the child, reads the display number from a pipe and sets m_display
// last, so a failure on the way leaves it empty, with the reason in m_error. MapWatch opens its
// own connection and subscribes to the root window's events in its constructor. waitForMainWindow
// then takes those events in turn until a large enough window is mapped, the time runs out or the
// connection breaks.
XServer::XServer()
{
    const QString xvfb = FindProgram(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed");
        return;
    }
    // Xvfb picks a free display and writes its number to the descriptor given with -displayfd.
    int fds[2];
    if (pipe(fds) != 0) {
        m_error = QStringLiteral("cannot make a pipe for Xvfb");
        return;
    }
    // Without close-on-exec, other programs started meanwhile could inherit the write end and hold
    // the pipe open after Xvfb has died.
    if (fcntl(fds[0], F_SETFD, FD_CLOEXEC) != 0 || fcntl(fds[1], F_SETFD, FD_CLOEXEC) != 0) {
        m_error = QStringLiteral("cannot make a pipe for Xvfb");
        return;
    }
    // The child gets the write end under a number of its own; dup2 there clears close-on-exec.
    const int childFd = fds[1] == 200 ? 201 : 200;
    ChildProcess::Options options;
    options.arguments = {xvfb,
                         QStringLiteral("-displayfd"),
                         QString::number(childFd),
                         QStringLiteral("-screen"),
                         QStringLiteral("0"),
                         QStringLiteral("1280x1024x24"),
                         QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")};
    options.passFds = {{fds[1], childFd}};
    m_process = std::make_unique<ChildProcess>(options);
    // The parent's copy has to go before reading, or the read below would never see end of file
    // when Xvfb exits early.
    close(fds[1]);
    if (!m_process->started()) {
        m_error = m_process->error();
        close(fds[0]);
        return;
    }
    QByteArray number;
    const qint64 deadline = NowNs() + qint64(10) * 1000000000;
    while (NowNs() < deadline && !number.endsWith('\n')) {
        pollfd fd{fds[0], POLLIN, 0};
        // Waking every 200 ms lets the loop check its 10-second deadline; an interrupted poll is
        // simply retried.
        if (poll(&fd, 1, 200) <= 0)
            continue;
        char c;
        // Zero bytes means Xvfb closed its end without finishing the number.
        if (read(fds[0], &c, 1) != 1)
            break;
        number.append(c);
    }
    close(fds[0]);
    // The newline proves the number is complete: "9" might be the first half of "99".
    if (!number.endsWith('\n')) {
        m_error = QStringLiteral("Xvfb did not start");
        m_process.reset();
        return;
    }
    m_display = u':' + QString::fromLatin1(number.trimmed());
}

XServer::~XServer()
{
    if (m_process)
        m_process->stop(2000);
}

MapWatch::MapWatch(const QString &display)
{
    int screenNumber = 0;
    // xcb_connect returns an object even on failure, and that object must still be disconnected.
    xcb_connection_t *connection = xcb_connect(display.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_setup_t *setup = xcb_get_setup(connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked form lets xcb_request_check wait for the server's answer, so the subscription is
    // in force once the constructor returns.
    xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(connection, it.data->root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
        free(error);
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
}

MapWatch::~MapWatch()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

qint64 MapWatch::waitForMainWindow(int timeoutMs, int minWidth, int minHeight)
{
    if (!m_connection)
        return 0;
    const qint64 deadline = NowNs() + qint64(timeoutMs) * 1000000;
    const int fd = xcb_get_file_descriptor(m_connection);
    for (;;) {
        // Events can already sit in xcb's own queue, where poll on the socket would not see them,
        // so the queue is emptied before each wait.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            // Taken before the geometry request, whose round trip would otherwise count as
            // start-up time.
            const qint64 seen = NowNs();
            // The top bit marks events sent by another client; masking it makes 147 count as 19, a
            // map event.
            const bool map = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            xcb_window_t window = 0;
            bool overrideRedirect = false;
            if (map) {
                const auto *notify = reinterpret_cast<xcb_map_notify_event_t *>(event);
                window = notify->window;
                overrideRedirect = notify->override_redirect;
            }
            free(event);
            if (!map || overrideRedirect)
                continue;
            xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(
                m_connection, xcb_get_geometry(m_connection, window), nullptr);
            // No reply means the window is already gone, so the search goes on.
            if (!geometry)
                continue;
            const bool large = geometry->width >= minWidth && geometry->height >= minHeight;
            free(geometry);
            if (large)
                return seen;
        }
        // A broken connection would keep the descriptor ready and turn the loop into a busy one.
        if (xcb_connection_has_error(m_connection))
            return 0;
        const qint64 left = (deadline - NowNs()) / 1000000;
        if (left <= 0)
            return 0;
        pollfd pfd{fd, POLLIN, 0};
        poll(&pfd, 1, int(std::min<qint64>(left, 100)));
    }
}
