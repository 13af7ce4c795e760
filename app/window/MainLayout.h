// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

// Where the main window's parts sit in a client area (the space below the menu bar). Three
// panels of PanelHeight: one on top with the source picker and the upper pane's tools, one
// between the panes with the target picker and the lower pane's tools, one at the bottom with the
// Translate button. The upper pane gets half the height the panels leave, rounded down; the lower
// pane the rest, until the user drags the bar between the panes. The tool strips and the Translate
// button keep their distance to the right edge.
struct MainLayout
{
    static constexpr int PanelHeight = 33;
    // The client area as designed; every right-anchored distance is taken from it.
    static constexpr int DesignWidth = 742;
    static constexpr int DesignHeight = 586;

    QRect panel1;
    QRect memo1;
    QRect panel2;
    QRect memo2;
    QRect panel3;
    // Relative to their panels.
    QRect panel4;
    QRect panel5;
    QRect transBtn;
    QRect status;

    // The smallest height the splitter leaves a pane.
    static constexpr int MinimumPaneHeight = 40;

    // upperShare, the part of the free height the user gave the upper pane with the splitter
    // (the bar between the panes); below 0 for the laid-out half.
    static MainLayout compute(QSize client, double upperShare = -1);
};
