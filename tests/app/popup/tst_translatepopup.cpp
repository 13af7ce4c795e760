// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The popup's own rules: its texts follow the interface language, the translation reads right to
// left for a right-to-left target, it grows with its text up to a limit and scrolls beyond, and
// a failure shows its cause.
#include "app/popup/TranslatePopup.h"
#include "app/settings/Settings.h"
#include "app/speech/ListenButton.h"
#include "languages/StringTable.h"

#include <QLabel>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

// Drives a popup through the calls that the program makes, startWork() first and then
// showProgress(), showTranslation() or showFailure(), and reads the outcome from the popup's own
// widgets. The tests build their popups on the stack, so no widget state passes from one to the
// next. The interface language does outlive a test, because it sits in the shared Settings()
// object, and init() puts it back. One numbering of languages serves both the interface and the
// translation: 1 is English, 3 Spanish and 12 Arabic in either role.
class TestTranslatePopup : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void textsFollowTheInterfaceLanguage_data();
    void textsFollowTheInterfaceLanguage();
    void readingOrderOfTheTarget_data();
    void readingOrderOfTheTarget();
    void sizedToItsTextUpToALimit();
    void failureShowsItsCause();
};

// QtTest runs this before each test function and each data row. Without it the later tests would
// inherit 12, the last row's language, and the English failure text would not match.
void TestTranslatePopup::init()
{
    Settings().UiLang = 1;
}

void TestTranslatePopup::textsFollowTheInterfaceLanguage_data()
{
    QTest::addColumn<int>("ui");
    QTest::addColumn<QString>("pair");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("swap");
    QTest::addColumn<Qt::LayoutDirection>("statusDirection");
    QTest::newRow("English") << 1 << QStringLiteral("English \u2192 Spanish")
                             << QStringLiteral("Translating...")
                             << QStringLiteral("Swap languages and translate again")
                             << Qt::LeftToRight;
    QTest::newRow("Spanish") << 3 << QStringLiteral("inglés \u2192 español")
                             << QStringLiteral("Traduciendo...")
                             << QStringLiteral("Intercambiar idiomas y volver a traducir")
                             << Qt::LeftToRight;
    // Text ids are 1000 times the interface language plus an offset, so 12001 and 12003 name
    // languages 1 and 3 in Arabic, and 12127 is the progress text.
    QTest::newRow("Arabic") << 12 << LoadText(12001) + QStringLiteral(" \u2192 ") + LoadText(12003)
                            << LoadText(12127) << LoadText(12481) << Qt::RightToLeft;
}

void TestTranslatePopup::textsFollowTheInterfaceLanguage()
{
    QFETCH(int, ui);
    QFETCH(QString, pair);
    QFETCH(QString, progress);
    QFETCH(QString, swap);
    QFETCH(Qt::LayoutDirection, statusDirection);
    // Set before the popup is built, so the test holds whether texts are loaded in the constructor
    // or in startWork().
    Settings().UiLang = ui;
    TranslatePopup popup;
    popup.startWork(QStringLiteral("Hello"), 1, 3);
    QCOMPARE(popup.PairLabel->text(), pair);
    QCOMPARE(popup.statusText(), progress);
    QCOMPARE(popup.SwapBtn->toolTip(), swap);
    QCOMPARE(popup.CopyBtn->toolTip(), LoadText(1000 * ui + 117));
    QCOMPARE(popup.OpenBtn->toolTip(), LoadText(1000 * ui + 477));
    // The comparison above would also pass if both sides were empty, so the text itself is checked
    // too.
    QVERIFY(!popup.OpenBtn->toolTip().isEmpty());
    QCOMPARE(popup.StatusLabel->layoutDirection(), statusDirection);
    // Progress of a long text, then the service that translated it.
    popup.showProgress(2, 5);
    QCOMPARE(popup.statusText(), progress + QStringLiteral(" 2/5"));
    popup.showTranslation(QStringLiteral("Hola"), QStringLiteral("Apertium"));
    QVERIFY(popup.statusText().isEmpty());
    // The text at offset 480 carries a place marker that arg() fills with the service name.
    QCOMPARE(popup.ServiceLabel->text(), LoadText(1000 * ui + 480).arg("Apertium"));
    // The pair line and the buttons read left to right in every interface language.
    QCOMPARE(popup.layoutDirection(), Qt::LeftToRight);
}

void TestTranslatePopup::readingOrderOfTheTarget_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("rtl");
    QTest::newRow("Spanish") << 3 << false;
    QTest::newRow("Arabic") << 12 << true;
    QTest::newRow("Hebrew") << 14 << true;
    QTest::newRow("Persian") << 39 << true;
    QTest::newRow("Yiddish") << 52 << true;
}

void TestTranslatePopup::readingOrderOfTheTarget()
{
    QFETCH(int, target);
    QFETCH(bool, rtl);
    TranslatePopup popup;
    popup.startWork(QStringLiteral("Hello"), 1, target);
    // The text is Latin on purpose: the direction must come from the target language, not from the
    // characters shown.
    popup.showTranslation(QStringLiteral("text"), QStringLiteral("Apertium"));
    const Qt::LayoutDirection direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
    QCOMPARE(popup.TranslationView->layoutDirection(), direction);
    // The widget and its document keep separate directions, and both have to follow the target.
    QCOMPARE(popup.TranslationView->document()->defaultTextOption().textDirection(), direction);
    // A second translation into a left-to-right language reads left to right again.
    popup.startWork(QStringLiteral("Hello"), 1, 3);
    // Checked before any new translation arrives, so startWork() alone must reset the direction.
    QCOMPARE(popup.TranslationView->layoutDirection(), Qt::LeftToRight);
}

void TestTranslatePopup::sizedToItsTextUpToALimit()
{
    TranslatePopup popup;
    popup.startWork(QStringLiteral("Hi"), 1, 3);
    popup.showTranslation(QStringLiteral("Hola"), QStringLiteral("Apertium"));
    popup.show();
    const QSize small = popup.TranslationView->size();
    // "Hola" needs less than the minimum, so the width stops at the lower limit.
    QCOMPARE(small.width(), TranslatePopup::MinTextWidth);
    QVERIFY(small.height() < 60);
    QCOMPARE(popup.TranslationView->verticalScrollBar()->maximum(), 0);

    QString line = QStringLiteral("Una frase de longitud media para ver como crece la ventana.");
    popup.showTranslation(line, QStringLiteral("Apertium"));
    QVERIFY(popup.TranslationView->width() > small.width());
    QVERIFY(popup.TranslationView->width() <= TranslatePopup::MaxTextWidth);

    QString longText;
    // 40 copies of 59 characters and a space give 2400 characters, with spaces to wrap at.
    for (int i = 0; i < 40; ++i)
        longText += line + QLatin1Char(' ');
    popup.showTranslation(longText, QStringLiteral("Apertium"));
    // Lets pending layout events run before the scroll bar's range is read.
    QCoreApplication::processEvents();
    QCOMPARE(popup.TranslationView->height(), TranslatePopup::MaxTextHeight);
    QVERIFY(popup.TranslationView->verticalScrollBar()->maximum() > 0);
    QVERIFY(popup.width() < TranslatePopup::MaxTextWidth + 60);
}

void TestTranslatePopup::failureShowsItsCause()
{
    TranslatePopup popup;
    popup.startWork(QStringLiteral("Hello"), 1, 10);
    QVERIFY(!popup.CopyBtn->isEnabled());
    // The second argument is the text translated before the failure; empty means there is nothing
    // to show or copy.
    popup.showFailure(QStringLiteral("no installed pair or chain from en to ja"), QString());
    QCOMPARE(popup.statusText(),
             QStringLiteral("Translation failed: no installed pair or chain from en to ja"));
    QVERIFY(!popup.isWorking());
    QVERIFY(!popup.CopyBtn->isEnabled());
    // The popup was never shown, so isVisible() would be false anyway; isHidden() tells that the
    // view itself was hidden.
    QVERIFY(popup.TranslationView->isHidden());
    // What came before a failure can still be copied.
    popup.showFailure(QStringLiteral("the service stopped answering"), QStringLiteral("Hola"));
    QVERIFY(popup.CopyBtn->isEnabled());
    QCOMPARE(popup.TranslationView->toPlainText(), QStringLiteral("Hola"));
}

QTEST_MAIN(TestTranslatePopup)
#include "tst_translatepopup.moc"
