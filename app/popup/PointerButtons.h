// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <Qt>

// The mouse buttons held down anywhere on the X display and where the pointer is, read from the
// server without grabbing anything, so other programs keep their clicks. Without an X11
// connection the answer is "none held" at QPoint().
struct PointerState
{
    Qt::MouseButtons buttons;
    QPoint position;
};
PointerState QueryPointerState();
