// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "languages/ImageList.h"
#include "languages/InterfaceLanguage.h"
#include "languages/LanguageItemDelegate.h"
#include "languages/LanguageMenuStyle.h"
#include "languages/LanguagePicker.h"
#include "languages/LanguagesMenu.h"
#include "languages/StringTable.h"

#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionMenuItem>
#include <QToolButton>
#include <QtTest>

namespace {
// The part of image at (x, y) of the size of the flags.
QImage flagArea(const QImage &image, int x, int y)
{
    // QImage equality also demands equal formats, so the copy is converted to the format
    // flagOver() builds; without that, equal pixels could still compare as different.
    return image.copy(x, y, ImageList::Size, ImageList::Size)
        .convertToFormat(QImage::Format_ARGB32);
}

// The flag picture as it shows over background.
QImage flagOver(const QPixmap &flag, const QColor &background)
{
    // A new QImage holds undefined pixels. Filling it first gives the transparent parts of the
    // flag a known colour to blend with.
    QImage image(flag.size(), QImage::Format_ARGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.drawPixmap(0, 0, flag);
    return image;
}
} // namespace

// Checks flags, pickers, menu and captions. Two numberings meet here: picker rows count from 0,
// language numbers from 1, so row 6 is language 7, German. Text ids are 1000 * interface language
// + language number, so 1003 is "Spanish" in English. Tests that need a window build their own
// TFrmMain, and the settings they share are reset by init().
class TestLanguageSelection : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row; it is not run
    // as a test itself.
    void init();

    void imageList();
    // Qt Test pairs this with pickerItem() by the _data suffix and runs that test once per row
    // added here.
    void pickerItem_data();
    void pickerItem();
    void pickerNamesFollowInterfaceLanguage();
    void readingOrderFollowsUserChoice();
    void swap_data();
    void swap();
    void languagesMenuLists51Targets();
    void languagesMenuChoice();
    void languagesMenuItemGeometry();
    void uiLanguageItemCaptions_data();
    void uiLanguageItemCaptions();
};

void TestLanguageSelection::init()
{
    // The whole reset has to come first, as it would overwrite the three languages set below.
    // English as interface language is what the expected names such as "Spanish" rest on.
    Settings() = ProgramSettings{};
    Settings().UiLang = 1;
    Settings().FromLang = 1;
    Settings().ToLang = 1;
}

void TestLanguageSelection::imageList()
{
    ImageList images;
    // Pictures are numbered from 0, so Count itself is the first number past the end and must give
    // a null pixmap instead of failing.
    for (int n = 0; n < ImageList::Count; ++n) {
        QCOMPARE(images.picture(n).size(), QSize(16, 16));
    }
    QVERIFY(images.picture(ImageList::Count).isNull());
    // Czech and Filipino share picture 26; every language has a flag.
    QCOMPARE(ImageList::flagNumber(21), 26);
    QCOMPARE(ImageList::flagNumber(25), 26);
    // Unlike the pictures, languages are numbered from 1, so this loop includes LanguageCount.
    for (int n = 1; n <= LanguageCount; ++n)
        QVERIFY(!images.flag(n).isNull());
}

void TestLanguageSelection::pickerItem_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<QPoint>("darkPixel"); // in a black stripe of the flag, or -1
    QTest::newRow("Spanish") << 2 << false << QPoint(-1, -1);
    QTest::newRow("Spanish highlighted") << 2 << true << QPoint(-1, -1);
    // The black stripes of Germany and Estonia stay black, on a highlighted item too.
    QTest::newRow("German highlighted") << 6 << true << QPoint(8, 5);
    QTest::newRow("Estonian") << 23 << false << QPoint(8, 8);
}

// Paints one item onto a small image, without any window, and checks single pixels: the area
// filled, the flag, and where the name begins.
void TestLanguageSelection::pickerItem()
{
    QFETCH(int, row);
    QFETCH(bool, highlighted);
    QFETCH(QPoint, darkPixel);

    ImageList images;
    LanguageItemDelegate delegate(&images, nullptr);
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(0, 0, 200));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    const QColor background = highlighted ? QColor(0, 0, 200) : QColor(Qt::white);

    // Two spare rows above and two below the item stay red, a colour the palette doesn't use, so
    // painting outside the item shows up.
    QImage image(193, 22, QImage::Format_ARGB32);
    image.fill(Qt::red);
    {
        // The inner block ends the painter before the image is read.
        QPainter painter(&image);
        // The row becomes a text id by adding 1: row 2 loads text 1003, "Spanish".
        delegate.paintItem(&painter, QRect(0, 2, 193, 18), row, LoadText(1000 + row + 1),
                           highlighted ? LanguageItemDelegate::Look::Highlighted
                                       : LanguageItemDelegate::Look::Plain,
                           palette, QFont());
    }
    // The item fills its 18 rows and nothing else.
    QCOMPARE(image.pixelColor(0, 1), QColor(Qt::red));
    // Column 0 lies left of the flag, which starts at x 2, so it shows the bare background. Top 2
    // and height 18 make 19 the last row.
    QCOMPARE(image.pixelColor(0, 2), background);
    QCOMPARE(image.pixelColor(0, 19), background);
    QCOMPARE(image.pixelColor(0, 20), QColor(Qt::red));
    // The flag at (2, 2) of the item, drawn as it is over the background.
    QCOMPARE(flagArea(image, 2, 4), flagOver(images.flag(row + 1), background));
    // value() is the largest of red, green and blue. The highlight colour has 200 and white 255,
    // so neither passes as a dark stripe. For German, (8, 5) in the flag is (10, 9) in the image.
    if (darkPixel.x() >= 0)
        QVERIFY(image.pixelColor(2 + darkPixel.x(), 4 + darkPixel.y()).value() < 110);
    // The name starts at x 24: nothing between the flag and there, ink right after.
    bool inkBefore = false;
    bool inkAfter = false;
    for (int y = 2; y < 20; ++y) {
        // The flag covers x 2 to 17, which leaves 18 to 23 as the gap that must stay empty.
        for (int x = 18; x < 24; ++x)
            inkBefore |= image.pixelColor(x, y) != background;
        for (int x = 24; x < 34; ++x)
            inkAfter |= image.pixelColor(x, y) != background;
    }
    QVERIFY(!inkBefore);
    QVERIFY(inkAfter);

    // A default option and an invalid index show that the height doesn't hang on the item or its
    // font.
    QStyleOptionViewItem option;
    QCOMPARE(delegate.sizeHint(option, QModelIndex()).height(), 18);
}

void TestLanguageSelection::pickerNamesFollowInterfaceLanguage()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.LangComboBox1->itemText(2), QStringLiteral("Spanish"));
    // The names change in the open window, and each language keeps its row: row 2 is Spanish
    // before and after.
    window.UiChangeProc(2);
    QCOMPARE(window.LangComboBox1->itemText(2), QStringLiteral("espagnol"));
    QCOMPARE(window.LangComboBox2->itemText(2), QStringLiteral("espagnol"));
}

// The reading order follows the activated signal, which a user's choice sends, and not a mere
// change of the current row. Both ways are tried, one on each picker.
void TestLanguageSelection::readingOrderFollowsUserChoice()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Text is put in before the order changes, so that the test can show the switch leaves it
    // alone.
    window.Memo1->setPlainText(QStringLiteral("text"));

    // Typing a name picks it, as a choice of the user's.
    window.LangComboBox1->setFocus();
    QTest::keyClicks(window.LangComboBox1, QStringLiteral("Arabic"));
    QCOMPARE(window.LangComboBox1->currentIndex(), 11);
    QCOMPARE(window.Memo1->layoutDirection(), Qt::RightToLeft);
    // The widget's direction and the document's text option are separate settings, so both are
    // checked, along with the alignment.
    QCOMPARE(window.Memo1->document()->defaultTextOption().textDirection(), Qt::RightToLeft);
    QVERIFY(window.Memo1->document()->defaultTextOption().alignment() & Qt::AlignRight);
    // Mapped to Memo1 because the scroll bar sits in a container of its own, so its plain x()
    // could not be compared with the viewport's. Called again after the switch back to English, it
    // gives the new place.
    const auto scrollBarX = [&window] {
        return window.Memo1->verticalScrollBar()->mapTo(window.Memo1, QPoint()).x();
    };
    QVERIFY(scrollBarX() < window.Memo1->viewport()->x());
    QCOMPARE(window.Memo2->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(window.Memo1->toPlainText(), QStringLiteral("text"));

    QTest::qWait(1100); // lets the picker's type-ahead forget "Arabic"
    // Without the wait these letters would be added to the earlier search, giving "ArabicEnglish",
    // which matches no name.
    QTest::keyClicks(window.LangComboBox1, QStringLiteral("English"));
    QCOMPARE(window.LangComboBox1->currentIndex(), 0);
    QCOMPARE(window.Memo1->layoutDirection(), Qt::LeftToRight);
    QVERIFY(scrollBarX() > window.Memo1->viewport()->x());

    // Setting a picker from code changes no reading order.
    window.LangComboBox2->setCurrentIndex(13);
    QCOMPARE(window.Memo2->layoutDirection(), Qt::LeftToRight);
    // setCurrentIndex() doesn't send activated, so the signal is sent by hand to stand for a
    // user's choice.
    emit window.LangComboBox2->activated(13);
    QCOMPARE(window.Memo2->layoutDirection(), Qt::RightToLeft);
}

void TestLanguageSelection::swap_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::newRow("Arabic to English") << 11 << 0;
    // A current index of -1 means that nothing is chosen; the swap must carry it over like any
    // other row.
    QTest::newRow("no target") << 4 << -1;
}

// Swapping exchanges the two rows and empties both panes, even when one picker has no choice.
void TestLanguageSelection::swap()
{
    QFETCH(int, source);
    QFETCH(int, target);
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.LangComboBox1->setCurrentIndex(source);
    // Only the source is activated. With Arabic the upper pane turns right-to-left and the lower
    // one stays left-to-right, so exchanged directions would be noticed.
    emit window.LangComboBox1->activated(source);
    window.LangComboBox2->setCurrentIndex(target);
    window.Memo1->setPlainText(QStringLiteral("one"));
    window.Memo2->setPlainText(QStringLiteral("two"));
    // Must be read before the click, as it is the state the pane has to keep.
    const Qt::LayoutDirection upper = window.Memo1->layoutDirection();

    QTest::mouseClick(window.ExchangeBtn, Qt::LeftButton);

    QCOMPARE(window.LangComboBox1->currentIndex(), target);
    QCOMPARE(window.LangComboBox2->currentIndex(), source);
    QVERIFY(window.Memo1->toPlainText().isEmpty());
    QVERIFY(window.Memo2->toPlainText().isEmpty());
    // The panes keep their reading order.
    QCOMPARE(window.Memo1->layoutDirection(), upper);
    QCOMPARE(window.Memo2->layoutDirection(), Qt::LeftToRight);
}

void TestLanguageSelection::languagesMenuLists51Targets()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMenu *french = window.languagesMenu()->sourceMenu(2);
    QVERIFY(french);
    QCOMPARE(window.N2->actions().size(), 52);
    QCOMPARE(french->menuAction()->text(), QStringLiteral("French"));
    // These pointers are kept across the language switch below, which shows that the same items
    // are renamed.
    const QList<QAction *> targets = french->actions();
    QCOMPARE(targets.size(), 51);
    QCOMPARE(targets[0]->text(), QStringLiteral("English"));
    QCOMPARE(targets[1]->text(), QStringLiteral("Spanish"));
    // The source, language 2, is left out, so later items move up by one: index 1 holds language
    // 3, index 2 holds 4 and index 50 holds 52.
    QCOMPARE(targets[2]->text(), QStringLiteral("Chinese (Simplified)"));
    QCOMPARE(targets[50]->data().toInt(), 52);
    for (QAction *item : targets)
        QVERIFY(item->data().toInt() != 2);
    QVERIFY(!window.languagesMenu()->targetItem(2, 2));

    // A switch renames the items made and those made later.
    window.UiChangeProc(2);
    QCOMPARE(targets[1]->text(), QStringLiteral("espagnol"));
    QCOMPARE(window.languagesMenu()->sourceMenu(3)->actions()[0]->text(),
             QStringLiteral("anglais"));
    QCOMPARE(window.languagesMenu()->sourceMenu(3)->title(), QStringLiteral("espagnol"));
}

// A choice in the menu sets both pickers at once but, unlike the swap, keeps the text.
void TestLanguageSelection::languagesMenuChoice()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    emit window.LangComboBox2->activated(0);
    window.Memo1->setPlainText(QStringLiteral("keep"));

    // trigger() acts as a click without opening the menu. It takes language numbers, so 2 and 7
    // end up as rows 1 and 6.
    window.languagesMenu()->targetItem(2, 7)->trigger();

    QCOMPARE(window.LangComboBox1->currentIndex(), 1);
    QCOMPARE(window.LangComboBox2->currentIndex(), 6);
    QCOMPARE(window.Memo1->toPlainText(), QStringLiteral("keep"));

    // Arabic as target through the menu leaves the lower pane's reading order alone.
    window.languagesMenu()->targetItem(1, 12)->trigger();
    QCOMPARE(window.LangComboBox2->currentIndex(), 11);
    QCOMPARE(window.Memo2->layoutDirection(), Qt::LeftToRight);
}

void TestLanguageSelection::languagesMenuItemGeometry()
{
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMenu *menu = window.languagesMenu()->sourceMenu(1);
    // popup() returns at once, where exec() would block the test until the menu closed.
    menu->popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(menu));

    // Items are as wide as their name + 40 pixels: the menu fits the widest.
    int widest = 0;
    const QFontMetrics metrics(menu->font());
    for (QAction *item : menu->actions())
        widest = std::max(widest, metrics.horizontalAdvance(item->text()));
    QStyleOptionMenuItem option;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.font = menu->font();
    option.text = QStringLiteral("Spanish");
    // The size passed in is invalid, so the width has to come from the option's text and font.
    QCOMPARE(menu->style()->sizeFromContents(QStyle::CT_MenuItem, &option, QSize(), menu).width(),
             metrics.horizontalAdvance(QStringLiteral("Spanish")) + 40);
    // A menu gives its items one common width: if the widest name takes 100 pixels, even a short
    // first item is 140 wide.
    QCOMPARE(menu->actionGeometry(menu->actions()[0]).width(), widest + 40);

    // The flag at x 0 of the item, 2 pixels below its top, as it is.
    QAction *german = window.languagesMenu()->targetItem(1, 7);
    const QRect item = menu->actionGeometry(german);
    const QImage shot = menu->grab().toImage();
    // The cast gives null for any other style, so it is checked before originX() is called.
    const auto *style = qobject_cast<LanguageMenuStyle *>(menu->style());
    QVERIFY(style);
    const int left = style->originX(item, nullptr, menu);
    QVERIFY(left <= 1);
    // Taken from the picture itself, so the test doesn't depend on the palette. The point is off
    // the flag, which covers columns left to left + 15 and starts 2 pixels below the item's top.
    const QColor background = shot.pixelColor(left + 18, item.top() + 1);
    QCOMPARE(flagArea(shot, left, item.top() + 2), flagOver(window.images().flag(7), background));
    menu->hide();
}

void TestLanguageSelection::uiLanguageItemCaptions_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("caption");
    QTest::newRow("English") << 1 << QStringLiteral("English");
    QTest::newRow("French") << 2 << QStringLiteral("français");
    // The blank at the end belongs to the caption and the comparison is exact, so trimming either
    // side would break this row.
    QTest::newRow("Spanish, trailing blank") << 3 << QStringLiteral("español ");
    QTest::newRow("Portuguese") << 6 << QStringLiteral("Português");
    QTest::newRow("Arabic, trailing blank") << 12 << QStringLiteral("العربية ");
    QTest::newRow("Indonesian") << 31 << QStringLiteral("Indonesia");
    QTest::newRow("Thai, trailing blank") << 47 << QStringLiteral("ภาษาไทย ");
    QTest::newRow("Yiddish") << 52 << QStringLiteral("אידיש");
}

void TestLanguageSelection::uiLanguageItemCaptions()
{
    QFETCH(int, tag);
    QFETCH(QString, caption);
    QCOMPARE(UiLanguageItemCaption(tag), caption);
}

int main(int argc, char *argv[])
{
    // Widgets need an application object before they are made, so it comes before the tests run.
    Application app(argc, argv);
    TestLanguageSelection test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_languageselection.moc"
