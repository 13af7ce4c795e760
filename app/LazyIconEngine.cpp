// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LazyIconEngine.h"

#include "languages/ImageList.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

// Serves an icon from a map of side lengths to PNG files and reads a file only when its size is
// needed. paint() goes through scaledPixmap() to pixmap(), which picks a side with sideFor(),
// keeps the decoded picture in m_read and shrinks it to fit. actualSize() makes the same choice
// from the map alone, without reading a file.
LazyIconEngine::LazyIconEngine(QMap<int, QString> files)
    : m_files(std::move(files))
{
}

// Needs a non-empty map, since lastKey() has nothing to return otherwise; both callers test that
// first. With sides 16, 22 and 24, a 20x18 request takes 22 and a 40x40 one takes 24.
int LazyIconEngine::sideFor(const QSize &size) const
{
    const int wanted = std::max(size.width(), size.height());
    const auto fit = m_files.lowerBound(wanted);
    return fit != m_files.cend() ? fit.key() : m_files.lastKey();
}

QPixmap LazyIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State)
{
    if (m_files.isEmpty() || size.isEmpty())
        return QPixmap();
    const int side = sideFor(size);
    auto read = m_read.find(side);
    // A null result is stored too, so a file that gave no picture is not read again.
    if (read == m_read.end())
        read = m_read.insert(side, ReadPng(m_files.value(side)));
    QPixmap picture = *read;
    if (picture.isNull())
        return picture;
    // Never larger than asked, never enlarged.
    if (picture.width() > size.width() || picture.height() > size.height())
        picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (mode != QIcon::Normal && QApplication::style() != nullptr) {
        QStyleOption option;
        option.palette = QApplication::palette();
        picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
    }
    return picture;
}

QPixmap LazyIconEngine::scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                                     qreal scale)
{
    // Asks in device pixels: 16x16 at scale 2 fetches up to 32x32, and the ratio set below makes
    // that draw as 16x16 again.
    QPixmap picture = pixmap(size * scale, mode, state);
    picture.setDevicePixelRatio(scale);
    return picture;
}

void LazyIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
                           QIcon::State state)
{
    const qreal scale = painter->device() != nullptr ? painter->device()->devicePixelRatio() : 1;
    const QPixmap picture = scaledPixmap(rect.size(), mode, state, scale);
    if (picture.isNull())
        return;
    const QSize shown = picture.deviceIndependentSize().toSize();
    painter->drawPixmap(QRect(rect.center() - QPoint(shown.width(), shown.height()) / 2, shown),
                        picture);
}

QSize LazyIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    if (m_files.isEmpty() || size.isEmpty())
        return QSize();
    const int side = sideFor(size);
    // For 100x20 with side 128 this gives 20x20, the size pixmap() shrinks to.
    return QSize(side, side).scaled(size.boundedTo(QSize(side, side)), Qt::KeepAspectRatio);
}

QList<QSize> LazyIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    QList<QSize> sizes;
    if (mode != QIcon::Normal || state != QIcon::Off)
        return sizes;
    for (const int side : m_files.keys())
        sizes << QSize(side, side);
    return sizes;
}

QIconEngine *LazyIconEngine::clone() const
{
    // The copy shares the pictures decoded so far; later reads are its own.
    return new LazyIconEngine(*this);
}

QString LazyIconEngine::key() const
{
    return QStringLiteral("LazyIconEngine");
}

bool LazyIconEngine::isNull()
{
    return m_files.isEmpty();
}
