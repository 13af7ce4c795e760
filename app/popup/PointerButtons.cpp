// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/popup/PointerButtons.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

// Asks the X server about the pointer on the first screen's root window, waiting for the answer,
// and turns the reply's button mask into Qt's buttons.
PointerState QueryPointerState()
{
    PointerState state;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return state;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // The null last argument discards error details; a failed query shows as a null reply.
    xcb_query_pointer_reply_t *reply =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
    if (!reply)
        return state;
    if (reply->mask & XCB_BUTTON_MASK_1)
        state.buttons |= Qt::LeftButton;
    if (reply->mask & XCB_BUTTON_MASK_2)
        state.buttons |= Qt::MiddleButton;
    if (reply->mask & XCB_BUTTON_MASK_3)
        state.buttons |= Qt::RightButton;
    state.position = QPoint(reply->root_x, reply->root_y);
    // xcb allocates the reply with malloc and leaves freeing it to the caller.
    std::free(reply);
    return state;
}
