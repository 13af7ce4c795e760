// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIconEngine>
#include <QMap>
#include <QPixmap>

// An icon drawn from square PNG files of several sizes, each file read only when a pixmap near
// its size is first asked for. QIcon::addFile() reads every file at once, which costs the
// program's start the decoding of images that may never be shown.
class LazyIconEngine : public QIconEngine
{
public:
    // files: the side of each image in pixels, and its file.
    explicit LazyIconEngine(QMap<int, QString> files);

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;
    QString key() const override;
    bool isNull() override;

private:
    // The side of the file that serves size: the smallest at least as large, else the largest.
    int sideFor(const QSize &size) const;

    QMap<int, QString> m_files;
    QMap<int, QPixmap> m_read;
};
