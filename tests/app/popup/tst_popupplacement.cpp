// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Where the popup opens for the pointer at each edge and corner of the screen: next to the
// pointer and always inside the screen.
#include "app/popup/PopupPlacement.h"

#include <QtTest>

class TestPopupPlacement : public QObject
{
    Q_OBJECT
private slots:
    void place_data();
    void place();
};

void TestPopupPlacement::place_data()
{
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QPoint>("expected");

    const QRect screen(0, 0, 1280, 1024);
    const QSize size(300, 200);
    // Below and right of the pointer where there is room.
    QTest::newRow("middle") << QPoint(600, 400) << size << screen << QPoint(612, 418);
    QTest::newRow("top left corner") << QPoint(0, 0) << size << screen << QPoint(12, 18);
    QTest::newRow("top edge") << QPoint(640, 0) << size << screen << QPoint(652, 18);
    QTest::newRow("left edge") << QPoint(0, 500) << size << screen << QPoint(12, 518);
    // Left of it near the right edge, above it near the bottom.
    QTest::newRow("right edge") << QPoint(1279, 500) << size << screen << QPoint(967, 518);
    QTest::newRow("bottom edge") << QPoint(640, 1023) << size << screen << QPoint(652, 805);
    QTest::newRow("bottom right corner")
        << QPoint(1279, 1023) << size << screen << QPoint(967, 805);
    QTest::newRow("top right corner") << QPoint(1279, 0) << size << screen << QPoint(967, 18);
    QTest::newRow("bottom left corner") << QPoint(0, 1023) << size << screen << QPoint(12, 805);
    // Neither side has room: against the left edge.
    QTest::newRow("narrow screen")
        << QPoint(200, 100) << size << QRect(0, 0, 400, 600) << QPoint(0, 118);
    // Larger than the screen: its top left corner stays on it.
    QTest::newRow("larger than the screen")
        << QPoint(100, 100) << QSize(2000, 1500) << screen << QPoint(0, 0);
    // A second screen to the right, and an area that a panel shortens at the top.
    QTest::newRow("second screen, right edge")
        << QPoint(2559, 300) << size << QRect(1280, 0, 1280, 1024) << QPoint(2247, 318);
    QTest::newRow("second screen, left edge")
        << QPoint(1280, 300) << size << QRect(1280, 0, 1280, 1024) << QPoint(1292, 318);
    QTest::newRow("panel at the top")
        << QPoint(640, 30) << QSize(300, 1000) << QRect(0, 24, 1280, 1000) << QPoint(652, 24);
}

void TestPopupPlacement::place()
{
    QFETCH(QPoint, pointer);
    QFETCH(QSize, size);
    QFETCH(QRect, screen);
    QFETCH(QPoint, expected);
    const QRect placed = PlacePopup(pointer, size, screen);
    QCOMPARE(placed.topLeft(), expected);
    QCOMPARE(placed.size(), size);
    if (size.width() <= screen.width() && size.height() <= screen.height())
        QVERIFY(screen.contains(placed));
    // Never under the pointer when there is room beside it.
    if (size.width() + 2 * PopupOffsetX < screen.width() / 2)
        QVERIFY(!placed.contains(pointer));
}

QTEST_GUILESS_MAIN(TestPopupPlacement)
#include "tst_popupplacement.moc"
