// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// How far from the mouse pointer the popup opens: below and to the right of it, clear of the
// pointer's picture.
constexpr int PopupOffsetX = 12;
constexpr int PopupOffsetY = 18;

// Where a popup of size opens for the pointer at pointer on a screen whose usable area is screen:
// below and right of the pointer; above it where there is no room below, left of it where there is
// no room on the right; and always inside screen (its top left corner inside when it is larger).
QRect PlacePopup(QPoint pointer, QSize size, const QRect &screen);
