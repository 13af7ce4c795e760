// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/popup/PopupPlacement.h"

#include <algorithm>

namespace {
// The start of a span of length that opens after the pointer at position p (at p + offset) and,
// where that leaves [low, high) too soon, before it; then kept inside, low winning.
int PlaceSpan(int p, int length, int offset, int low, int high)
{
    int start = p + offset;
    if (start + length > high)
        start = p - offset - length;
    start = std::min(start, high - length);
    return std::max(start, low);
}
} // namespace

QRect PlacePopup(QPoint pointer, QSize size, const QRect &screen)
{
    const int right = screen.x() + screen.width();
    const int bottom = screen.y() + screen.height();
    const int x = PlaceSpan(pointer.x(), size.width(), PopupOffsetX, screen.x(), right);
    const int y = PlaceSpan(pointer.y(), size.height(), PopupOffsetY, screen.y(), bottom);
    return QRect(QPoint(x, y), size);
}
