// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/popup/ClickWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>

namespace {
// Reports mouse button presses anywhere on the X screen through XInput raw events. The constructor
// sets m_opcode only when the server offers XInput 2.2 or later, and without it start() does
// nothing. Between start() and stop() the root window selection is active, and the native event
// filter turns each raw press into pressed() with the pointer's position.
xcb_connection_t *applicationConnection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
} // namespace

ClickWatch::ClickWatch(QObject *parent)
    : QObject(parent)
    , m_connection(applicationConnection())
{
    if (!m_connection)
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const xcb_query_extension_reply_t *extension =
        xcb_get_extension_data(m_connection, &xcb_input_id);
    if (!extension || !extension->present)
        return;
    // Raw events reach every client that asks, whoever grabs the pointer, from XInput 2.2 on.
    xcb_input_xi_query_version_reply_t *version = xcb_input_xi_query_version_reply(
        m_connection, xcb_input_xi_query_version(m_connection, 2, 2), nullptr);
    // Accepts 2.2 and 3.0 but not 2.1; a missing reply leaves the watch off.
    if (version && (version->major_version > 2 ||
                    (version->major_version == 2 && version->minor_version >= 2)))
        m_opcode = extension->major_opcode;
    std::free(version);
    if (m_opcode)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

ClickWatch::~ClickWatch()
{
    // Withdraws the selection first, while the object is still intact.
    stop();
    if (m_opcode && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void ClickWatch::start()
{
    if (!m_opcode || m_watching)
        return;
    select(true);
    m_watching = true;
}

void ClickWatch::stop()
{
    if (!m_watching)
        return;
    select(false);
    m_watching = false;
}

// The selection is the program's own for all master devices on the root window; Qt selects its
// events there for all devices, which is another selection and stays as it is.
void ClickWatch::select(bool on)
{
    // The request reads the mask words directly behind the header, so both sit in one struct; the
    // 1 is the number of 32-bit words. A zero mask removes the selection.
    struct
    {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
           on ? uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0};
    xcb_input_xi_select_events(m_connection, m_root, 1, &mask.head);
    xcb_flush(m_connection);
}

bool ClickWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_watching || eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7F) != XCB_GE_GENERIC)
        return false;
    auto *generic = static_cast<xcb_ge_generic_event_t *>(message);
    // The server assigns extension opcodes at run time, so the event type means something only
    // together with the opcode.
    if (generic->extension != m_opcode || generic->event_type != XCB_INPUT_RAW_BUTTON_PRESS)
        return false;
    // A raw event carries no pointer position on the root window, so the server is asked. The
    // answer is where the pointer is by then; without a reply the position stays (0, 0).
    QPoint position;
    xcb_query_pointer_reply_t *pointer =
        xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
    if (pointer)
        position = QPoint(pointer->root_x, pointer->root_y);
    std::free(pointer);
    emit pressed(position);
    return false;
}
