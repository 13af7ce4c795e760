// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "app/LazyIconEngine.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

// Checks which image file LazyIconEngine serves for a size asked, when it reads that file, and
// that the program's own icon can be drawn in each size it lists. The scratch icons are built from
// single-colour files, so the colour of a drawn pixel tells which file it came from. Each test
// function, and each row of a table, starts with a new scratch folder; the files must be written
// there before an icon is asked to draw.
class TestLazyIconEngine : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void sizeServedByFile_data();
    void sizeServedByFile();
    void filesAreReadWhenFirstAsked();
    void theApplicationIconHasEverySize();

private:
    // A square image of side pixels in one colour, written to the scratch folder.
    QString writeImage(int side, const QColor &colour);
    // The icon over files of 16 (red), 32 (green) and 64 (blue) pixels.
    QIcon makeIcon();

    // Replaced by init() before each test; dropping the old object deletes its folder and the
    // images in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLazyIconEngine::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The name depends on the side alone, so writing the same side again replaces the file an existing
// icon points to. Returns an empty path if the image cannot be saved.
QString TestLazyIconEngine::writeImage(int side, const QColor &colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = m_dir->filePath(QStringLiteral("icon-%1.png").arg(side));
    if (!image.save(path))
        return QString();
    return path;
}

QIcon TestLazyIconEngine::makeIcon()
{
    QMap<int, QString> files;
    files.insert(16, writeImage(16, Qt::red));
    files.insert(32, writeImage(32, Qt::green));
    files.insert(64, writeImage(64, Qt::blue));
    // QIcon takes ownership of the engine, so nothing here deletes it.
    return QIcon(new LazyIconEngine(files));
}

void TestLazyIconEngine::sizeServedByFile_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("got");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("exact smallest") << QSize(16, 16) << QSize(16, 16) << QColor(Qt::red);
    QTest::newRow("between: the larger file, scaled down")
        << QSize(20, 20) << QSize(20, 20) << QColor(Qt::green);
    QTest::newRow("exact middle") << QSize(32, 32) << QSize(32, 32) << QColor(Qt::green);
    QTest::newRow("below the smallest") << QSize(8, 8) << QSize(8, 8) << QColor(Qt::red);
    QTest::newRow("beyond the largest: never enlarged")
        << QSize(100, 100) << QSize(64, 64) << QColor(Qt::blue);
    // The longer side picks the file: 48 needs the 64 pixel one, hence blue, although the picture
    // is then scaled to 24 to fit. Choosing by 24 would give the green file.
    QTest::newRow("not square: fits inside") << QSize(48, 24) << QSize(24, 24) << QColor(Qt::blue);
}

void TestLazyIconEngine::sizeServedByFile()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, got);
    QFETCH(QColor, colour);
    const QIcon icon = makeIcon();
    const QPixmap pixmap = icon.pixmap(asked);
    QCOMPARE(pixmap.deviceIndependentSize().toSize(), got);
    // The size the icon promises must agree with the size it really draws, also when that is
    // smaller than the size asked.
    QCOMPARE(icon.actualSize(asked), got);
    const QImage image = pixmap.toImage();
    QCOMPARE(image.pixelColor(got.width() / 2, got.height() / 2), colour);
}

void TestLazyIconEngine::filesAreReadWhenFirstAsked()
{
    const QIcon icon = makeIcon();
    QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}}));
    // This draw makes the engine read the 16 pixel file while it is still red; the last comparison
    // with red depends on it.
    QCOMPARE(icon.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
    // Replaced after the icon was made: the new picture is the one read, the one already read
    // stays.
    writeImage(64, Qt::yellow);
    writeImage(16, Qt::black);
    QCOMPARE(icon.pixmap(64).toImage().pixelColor(32, 32), QColor(Qt::yellow));
    QCOMPARE(icon.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));

    // A file that cannot be read gives no picture, and nothing breaks.
    QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("icon-32.png"))));
    // The 32 pixel file has not been drawn before its removal, so there is no earlier picture to
    // fall back on.
    QVERIFY(icon.pixmap(32).isNull());
    QVERIFY(QIcon(new LazyIconEngine({})).isNull());
}

void TestLazyIconEngine::theApplicationIconHasEverySize()
{
    Application::setProgramIcon();
    const QIcon icon = QApplication::windowIcon();
    QCOMPARE(icon.availableSizes().size(), 8);
    // Asking for each listed size finds a size that is announced but cannot be loaded, or that is
    // served by scaling to something else.
    for (const QSize &size : icon.availableSizes()) {
        const QPixmap pixmap = icon.pixmap(size);
        QVERIFY2(!pixmap.isNull(), qPrintable(QStringLiteral("%1 px").arg(size.width())));
        QCOMPARE(pixmap.size(), size);
    }
}

int main(int argc, char *argv[])
{
    // Pixmaps need a running GUI application, so it is made before the tests start.
    Application app(argc, argv);
    TestLazyIconEngine test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lazyiconengine.moc"
