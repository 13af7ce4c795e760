// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/Messages.h"
#include "languages/StringTable.h"

#include <QtTest>

// Messages made in English and shown in the interface language.
class TestMessages : public QObject
{
    Q_OBJECT
private slots:
    void everyMessageInEveryLanguage();
    void localized_data();
    void localized();
    void fillPlaceholders();
};

void TestMessages::everyMessageInEveryLanguage()
{
    const QStringList values = {QStringLiteral("/tmp/some file.txt"), QStringLiteral("2"),
                                QStringLiteral("3")};
    QStringList problems;
    for (int k = 1; k <= LanguageCount; ++k) {
        for (int offset : MessageTextOffsets()) {
            const QString english = FillPlaceholders(LoadText(1000 + offset), values);
            const QString expected = FillPlaceholders(LoadText(1000 * k + offset), values);
            if (LoadText(1000 * k + offset).isEmpty() || LocalizedMessage(english, k) != expected)
                problems << QStringLiteral("%1: %2").arg(1000 * k + offset).arg(expected);
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestMessages::localized_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("shown");
    const QString pair =
        QStringLiteral("Translation failed: no installed pair or chain from en to de");
    QTest::newRow("codes become names")
        << pair << 1
        << QStringLiteral("Translation failed: no installed pair or "
                          "chain from English to German");
    QTest::newRow("German, nested") << pair << 7
                                    << QStringLiteral("Übersetzung fehlgeschlagen: kein "
                                                      "installiertes Paar und keine Kette von "
                                                      "Englisch nach Deutsch");
    QTest::newRow("service codes") << QStringLiteral("no installed pair from iw to zh-TW") << 1
                                   << QStringLiteral("no installed pair from Hebrew to Chinese "
                                                     "(Traditional)");
    QTest::newRow("three values")
        << QStringLiteral("Translation incomplete: could not connect to 127.0.0.1:9 (chunk 2 of 3)")
        << 8
        << QStringLiteral("Перевод не завершён: не удаётся подключиться к 127.0.0.1:9 (фрагмент 2 "
                          "из 3)");
    QTest::newRow("a question is no message: it stays")
        << QStringLiteral("12 characters cannot be stored in windows-1251 and would become "
                          "\"?\". Save anyway?")
        << 8
        << QStringLiteral("12 characters cannot be stored in windows-1251 and would become "
                          "\"?\". Save anyway?");
    QTest::newRow("error box text") << QStringLiteral("Cannot open file \"/tmp/a.txt\". No such "
                                                      "file or directory")
                                    << 2
                                    << QStringLiteral("Impossible d'ouvrir le fichier « /tmp/a.txt "
                                                      "». No such file or directory");
    QTest::newRow("unknown words keep them") << QStringLiteral("the engine for fr failed") << 2
                                             << QStringLiteral("the engine for fr failed");
    QTest::newRow("unknown words, pair named")
        << QStringLiteral("no route from fr to es.") << 7
        << QStringLiteral("no route from Französisch to Spanisch.");
    QTest::newRow("not a code") << QStringLiteral("no route from here to there") << 1
                                << QStringLiteral("no route from here to there");
    QTest::newRow("empty") << QString() << 5 << QString();
}

void TestMessages::localized()
{
    QFETCH(QString, english);
    QFETCH(int, k);
    QFETCH(QString, shown);
    QCOMPARE(LocalizedMessage(english, k), shown);
}

void TestMessages::fillPlaceholders()
{
    QCOMPARE(FillPlaceholders(QStringLiteral("%2 before %1"),
                              {QStringLiteral("a"), QStringLiteral("b")}),
             QStringLiteral("b before a"));
    // A value holding a placeholder stays as it is; a number without a value too.
    QCOMPARE(
        FillPlaceholders(QStringLiteral("%1 and %3"), {QStringLiteral("%2"), QStringLiteral("x")}),
        QStringLiteral("%2 and %3"));
}

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
