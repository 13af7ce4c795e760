// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Website.h"

#include "core/AppError.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace {
// Chooses the address behind the program's website links and opens it. OpenWebsite() asks
// WebsiteUrl() for the target and passes it to the hook kept here, or to the desktop when the hook
// is empty.
std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> hook;
    return hook;
}
} // namespace

QString WebsiteAddress()
{
    return QStringLiteral(LEXORANT_WEBSITE);
}

QUrl WebsiteUrl()
{
    if (!WebsiteAddress().isEmpty())
        return QUrl(WebsiteAddress());
    const QString installed = QStringLiteral(LEXORANT_DOCUMENTATION);
    const QString source = QStringLiteral(LEXORANT_SOURCE_README);
    // The source tree's file is taken only when it exists and the installed one does not; with
    // neither, the installed path stays and is the one an error names.
    return QUrl::fromLocalFile(
        QFileInfo::exists(installed) || !QFileInfo::exists(source) ? installed : source);
}

void OpenWebsite()
{
    const QUrl url = WebsiteUrl();
    const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    if (!opened)
        throw AppError(QStringLiteral("Cannot open \"%1\".")
                           .arg(url.isLocalFile() ? url.toLocalFile() : url.toString()));
}

void SetWebsiteOpenerForTests(std::function<bool(const QUrl &)> hook)
{
    opener() = std::move(hook);
}
