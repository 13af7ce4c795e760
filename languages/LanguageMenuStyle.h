// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

// Draws the items of the Languages menus: the item's icon (a flag) at x 0, two pixels below the
// item's top, and its text from x 25, vertically centred; a highlighted item is filled from x 20
// to its right edge. An item is as wide as its text + 40 pixels (and the submenu arrow for a
// source language). x counts from the left edge of the item, inside the menu's frame.
class LanguageMenuStyle : public QProxyStyle
{
    Q_OBJECT
public:
    static constexpr int FlagTop = 2;
    static constexpr int FillLeft = 20;
    static constexpr int TextLeft = 25;
    static constexpr int ExtraWidth = 40;

    LanguageMenuStyle();

    // The width of an item showing text in a menu whose font has these metrics.
    static int itemWidth(const QFontMetrics &metrics, const QString &text);

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;

    // Where x 0 of an item is: its left edge, or inside the menu's border when that covers it.
    int originX(const QRect &item, const QStyleOption *option, const QWidget *widget) const;

private:
    int arrowWidth(const QStyleOption *option, const QWidget *widget) const;
};
