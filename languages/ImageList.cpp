// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/ImageList.h"

#include "languages/StringTable.h"

#include <QImageReader>

QPixmap ReadPng(const QString &path)
{
    // Told the format, the reader goes straight to its own PNG decoder instead of first asking
    // each image plugin installed (loading them all) whether it reads the file.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QPixmap ImageList::picture(int n) const
{
    if (n < 0 || n >= Count)
        return QPixmap();
    QPixmap &cached = m_pictures[size_t(n)];
    if (cached.isNull())
        cached = ReadPng(path(n));
    return cached;
}

QIcon ImageList::icon(int n) const
{
    if (n < 0 || n >= Count)
        return QIcon();
    // Built from the cached picture, so that an image on several buttons is read once.
    return QIcon(picture(n));
}

QPixmap ImageList::flag(int n) const
{
    return picture(flagNumber(n));
}

int ImageList::flagNumber(int n)
{
    bool ok = false;
    const int number = LoadText(100 + n).toInt(&ok);
    return ok ? number : -1;
}

QString ImageList::path(int n)
{
    return QStringLiteral(":/images/%1.png").arg(n, 2, 10, QLatin1Char('0'));
}
