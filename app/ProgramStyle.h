// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

// The desktop's style, with its standard icons made when first drawn. Qt asks the style for
// some of them while it builds a widget (the menu bar's overflow arrow, for one), and making one
// reads its picture through an image reader that first loads every image plugin installed to
// ask whether it knows the file; a window that never draws the icon should not pay for that.
class ProgramStyle : public QProxyStyle
{
    Q_OBJECT
public:
    ProgramStyle();

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
