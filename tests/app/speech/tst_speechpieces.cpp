// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces Listen speaks a text in, and the locale it speaks a catalogue language with.
#include "app/speech/SpeechPieces.h"

#include <QtTest>

// Checks how SpeechPieces cuts a text under a length limit and which QLocale language SpeechLocale
// gives for a code. Qt Test runs the table-driven checks once per row, with the rows filled in by
// the _data method of the same name. The long generated text is checked by rules instead: piece
// size and the words in their order, not the exact cuts.
class TestSpeechPieces : public QObject
{
    Q_OBJECT
private slots:
    void pieces_data();
    void pieces();
    void longTextKeepsEveryWord();
    void locales_data();
    void locales();
};

void TestSpeechPieces::pieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty") << QString() << 40 << QStringList();
    QTest::newRow("blanks only") << QStringLiteral(" \n\t ") << 40 << QStringList();
    QTest::newRow("short sentences joined")
        << QStringLiteral("One. Two. Three.") << 40 << QStringList{"One. Two. Three."};
    // The first two sentences take 27 and 26 characters, 54 with the blank between them, which is
    // over 40. The second and third together take 35 and share a piece.
    QTest::newRow("split at sentence ends")
        << QStringLiteral("The first sentence is here. The second one follows it. A third.") << 40
        << QStringList{"The first sentence is here.", "The second one follows it. A third."};
    QTest::newRow("long sentence cut before a blank")
        << QStringLiteral("aaaa bbbb cccc dddd eeee") << 12
        << QStringList{"aaaa bbbb", "cccc dddd", "eeee"};
    QTest::newRow("no blank: cut at the limit")
        << QStringLiteral("abcdefghij") << 4 << QStringList{"abcd", "efgh", "ij"};
    // The limit counts UTF-16 units. The emoji takes units 4 and 5, so a cut after 4 would halve
    // it; the cut falls after 3 instead, and the rest is exactly 4 units long.
    QTest::newRow("surrogate pair kept whole")
        << (QStringLiteral("abc") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("de")) << 4
        << QStringList{"abc", QString::fromUcs4(U"\U0001F600") + QStringLiteral("de")};
    QTest::newRow("lines without full stops") << QStringLiteral("first line\n\nsecond line") << 15
                                              << QStringList{"first line", "second line"};
}

void TestSpeechPieces::pieces()
{
    QFETCH(QString, text);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);
    QCOMPARE(SpeechPieces(text, limit), expected);
}

// A long text gives many short pieces that together say every word once, in order.
void TestSpeechPieces::longTextKeepsEveryWord()
{
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Sentence number %1 says a few words. ").arg(i);
    const QStringList pieces = SpeechPieces(text, 250);
    // The text has 7490 characters, so pieces of at most 250 number about 30 or more; 20 is a
    // loose lower bound.
    QVERIFY(pieces.size() > 20);
    for (const QString &piece : pieces)
        QVERIFY2(piece.size() <= 250, qPrintable(piece));
    // Joining with one blank puts back the blank dropped at each cut. A stray blank at the edge of
    // a piece would show up as an empty entry; the source is trimmed because its last sentence
    // ends in one.
    QCOMPARE(pieces.join(QLatin1Char(' ')).split(QLatin1Char(' ')),
             text.trimmed().split(QLatin1Char(' ')));
}

void TestSpeechPieces::locales_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QLocale::Language>("language");
    QTest::newRow("en") << "en" << QLocale::English;
    QTest::newRow("zh-CN") << "zh-CN" << QLocale::Chinese;
    QTest::newRow("iw is Hebrew") << "iw" << QLocale::Hebrew;
    QTest::newRow("tl is Filipino") << "tl" << QLocale::Filipino;
    QTest::newRow("no") << "no" << QLocale::NorwegianBokmal;
    QTest::newRow("yi") << "yi" << QLocale::Yiddish;
    QTest::newRow("unknown") << "qqq" << QLocale::C;
}

void TestSpeechPieces::locales()
{
    QFETCH(QString, code);
    QFETCH(QLocale::Language, language);
    // The territory is not compared: zh-CN only has to give Chinese.
    QCOMPARE(SpeechLocale(code).language(), language);
}

QTEST_GUILESS_MAIN(TestSpeechPieces)
#include "tst_speechpieces.moc"
