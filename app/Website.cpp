// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Website.h"

#include <QDesktopServices>

namespace {
// Opening goes through one hook kept in a function-local static; while it is empty the address
// goes to QDesktopServices, so setting an empty function brings the browser back.
std::function<void(const QUrl &)> &opener()
{
    static std::function<void(const QUrl &)> hook;
    return hook;
}
} // namespace

QString WebsiteAddress()
{
    return QStringLiteral(LEXORANT_WEBSITE);
}

void OpenWebsite()
{
    const QUrl url(WebsiteAddress());
    if (opener())
        opener()(url);
    else
        QDesktopServices::openUrl(url);
}

void SetWebsiteOpenerForTests(std::function<void(const QUrl &)> hook)
{
    opener() = std::move(hook);
}
