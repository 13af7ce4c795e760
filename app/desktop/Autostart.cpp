// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/desktop/Autostart.h"

#include "app/desktop/DesktopNames.h"
#include "core/AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// A path as one argument of an Exec line: quoted, with the characters that need it escaped.
QString ExecArgument(const QString &path)
{
    // Characters that need no quoting. A single other one, such as a space, puts the whole path in
    // quotes.
    static const QString plain =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789/._-+");
    bool quoted = false;
    for (const QChar c : path) {
        if (!plain.contains(c))
            quoted = true;
    }
    if (!quoted)
        return path;
    QString escaped;
    for (const QChar c : path) {
        // Two backslashes, because an entry is unescaped twice, once as a string value and once as
        // a quoted argument: a dollar sign is written as \\$, read as \$ and ends as $.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            escaped += QStringLiteral("\\\\");
        // A lone percent sign would start a field code in an Exec line, so /opt/50% x becomes
        // /opt/50%% x.
        if (c == QLatin1Char('%'))
            escaped += QLatin1Char('%');
        escaped += c;
    }
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}
} // namespace

QString AutostartEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + QLatin1String(AppId) + QStringLiteral(".desktop");
}

bool AutostartEnabled()
{
    // Only the file's presence counts; its content is not read.
    return QFile::exists(AutostartEntryPath());
}

QByteArray AutostartEntry(const QString &programPath)
{
    // arg() fills both places in one pass, so a percent sign followed by a digit in the path is
    // not taken for another place to fill.
    QString entry = QStringLiteral("[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name=Lexorant\n"
                                   "Comment=Translate texts between 52 languages\n"
                                   "Icon=%1\n"
                                   "Exec=%2 --tray\n"
                                   "Terminal=false\n"
                                   "X-GNOME-Autostart-enabled=true\n")
                        .arg(QLatin1String(AppId), ExecArgument(programPath));
    return entry.toUtf8();
}

void SetAutostart(bool enabled)
{
    const QString path = AutostartEntryPath();
    if (!enabled) {
        // A missing entry is a success, so turning autostart off twice raises no error.
        if (QFile::exists(path) && !QFile::remove(path))
            throw AppError(QStringLiteral("Could not remove %1").arg(path));
        return;
    }
    // The result is not tested here: if the folder cannot be made, open() below fails and the
    // error is thrown there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The text goes to a temporary file that commit() puts in place of the entry, so a failure
    // before that leaves the old entry whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(AutostartEntry(QCoreApplication::applicationFilePath())) < 0 || !file.commit())
        throw AppError(QStringLiteral("Could not write %1").arg(path));
}
