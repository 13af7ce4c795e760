// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/MainLayout.h"

#include <algorithm>

// Stacks three fixed-height panels and two panes from top to bottom, sharing between the panes
// what the panels leave. QRect::bottom() is the last row inside a rectangle, hence the 1 added for
// each next top.
MainLayout MainLayout::compute(QSize client, double upperShare)
{
    const int w = client.width();
    const int free = std::max(0, client.height() - 3 * PanelHeight);
    int upper = free / 2;
    if (upperShare >= 0) {
        upper = int(free * upperShare + 0.5);
        // Halving the free height when it is short keeps the clamp's bounds in order: 50 free
        // gives 25 to 25, not 40 to 10.
        const int least = std::min(MinimumPaneHeight, free / 2);
        upper = std::clamp(upper, least, free - least);
    }

    MainLayout l;
    l.panel1 = QRect(0, 0, w, PanelHeight);
    l.memo1 = QRect(0, l.panel1.bottom() + 1, w, upper);
    l.panel2 = QRect(0, l.memo1.bottom() + 1, w, PanelHeight);
    l.memo2 = QRect(0, l.panel2.bottom() + 1, w, free - upper);
    l.panel3 = QRect(0, l.memo2.bottom() + 1, w, PanelHeight);

    // Laid out at 528, 550 and 655 in the design width.
    l.panel4 = QRect(w - (DesignWidth - 528), 5, 210, 23);
    l.panel5 = QRect(w - (DesignWidth - 550), 5, 188, 23);
    l.transBtn = QRect(w - (DesignWidth - 655), 4, 80, 25);
    const int statusLeft = 8;
    l.status = QRect(statusLeft, 4, std::max(0, l.transBtn.left() - 8 - statusLeft), 25);
    return l;
}
