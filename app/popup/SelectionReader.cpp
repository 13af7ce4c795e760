// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/popup/SelectionReader.h"

#include <QClipboard>
#include <QGuiApplication>

QString ReadSelectedText()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return QString();
    if (clipboard->supportsSelection()) {
        const QString selected = clipboard->text(QClipboard::Selection).trimmed();
        if (!selected.isEmpty())
            return selected;
    }
    return clipboard->text(QClipboard::Clipboard).trimmed();
}
