// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/StringTable.h"

#include <QtTest>

#include <thread>
#include <vector>

// Checks the texts that LoadText gives for numeric ids: ids below 1000 hold language codes and
// flag numbers, and 1000 * k + offset holds the texts of language k. Qt Test runs the slots in the
// order they are declared, which is why the threaded first lookup stands ahead of those that would
// already have filled the table. After it come a check of the data files, sample ids, the gaps
// between used ids, the ids that must have a text, and repeated lookups from several threads. The
// functions share no members, only the table behind LoadText.
class TestStringTable : public QObject
{
    Q_OBJECT
private slots:
    // First: it must meet a table that has read nothing yet.
    void firstLookupsFromManyThreads();
    void dataFilesAreSound();
    void lookup_data();
    void lookup();
    void unusedIdsAreEmpty();
    void everyFixedTextIsPresent();
    void concurrentLookups();
};

void TestStringTable::firstLookupsFromManyThreads()
{
    // Every thread walks all ids of the 52 blocks from its own starting block, so that blocks are
    // first read by different threads at once; what each saw must match one later walk.
    constexpr int Threads = 8;
    auto walk = [](int startBlock) {
        QStringList seen;
        for (int b = 0; b <= LanguageCount; ++b) {
            // The walk wraps round, so each start covers the same blocks. With 52 languages, start
            // 49 and b = 5 give (49 + 5) % 53 = 1.
            const int block = (startBlock + b) % (LanguageCount + 1);
            for (int offset = 0; offset < 1000; ++offset)
                seen << LoadText(1000 * block + offset);
        }
        return seen;
    };
    // Sized before any thread starts: each thread writes only its own element, so no lock is
    // needed as long as the vector does not grow.
    std::vector<QStringList> results(Threads);
    std::vector<std::thread> threads;
    // The starting blocks are 0, 7, 14 and so on up to 49.
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([t, &results, &walk] { results[size_t(t)] = walk(t * 7); });
    for (auto &thread : threads)
        thread.join();
    for (int t = 0; t < Threads; ++t) {
        // Repeated on one thread from the same start, so the order of the texts matches as well as
        // their content.
        const QStringList expected = walk(t * 7);
        QCOMPARE(results[size_t(t)], expected);
    }
    // The filter matches substrings. Exactly one hit means that the English placeholder does not
    // turn up in another language's block.
    QCOMPARE(results[0].filter(QStringLiteral("Translating...")).size(), 1);
}

void TestStringTable::dataFilesAreSound()
{
    const QStringList problems = StringTableProblems();
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

void TestStringTable::lookup_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("text");
    // Ids 1 to 52 are codes and 100 + n is the flag of language n. In block k, offset n is the
    // name of language n: 2003 is Spanish named in French, and 5005 is language 5 in its own
    // words.
    QTest::newRow("code of Hebrew") << 14 << QStringLiteral("iw");
    QTest::newRow("code of Filipino") << 25 << QStringLiteral("tl");
    QTest::newRow("code of Chinese (Simplified)") << 4 << QStringLiteral("zh-CN");
    QTest::newRow("code of Yiddish") << 52 << QStringLiteral("yi");
    // Two languages may share a flag number, as this row and the next show.
    QTest::newRow("flag of Czech") << 121 << QStringLiteral("26");
    QTest::newRow("flag of Filipino") << 125 << QStringLiteral("26");
    QTest::newRow("flag of English") << 101 << QStringLiteral("67");
    QTest::newRow("English name of French") << 1002 << QStringLiteral("French");
    QTest::newRow("French name of French") << 2002 << QStringLiteral("français");
    QTest::newRow("French name of English") << 2001 << QStringLiteral("anglais");
    QTest::newRow("French name of Spanish") << 2003 << QStringLiteral("espagnol");
    QTest::newRow("placeholder") << 1127 << QStringLiteral("Translating...");
    QTest::newRow("hotkey message") << 1128
                                    << QStringLiteral("Set quick hotkey to minimize translation "
                                                      "window.Please press any hotkey you want.");
    QTest::newRow("restore window") << 1136 << QStringLiteral("Restore window");
    QTest::newRow("first encoding") << 1201 << QStringLiteral("UTF16_LE");
    QTest::newRow("last encoding")
        << 1218 << QStringLiteral("Vietnamese(Windows) (1258,windows-1258)");
    QTest::newRow("native Chinese (Traditional)") << 5005 << QStringLiteral("中文(繁體)");
    QTest::newRow("native Persian") << 39039 << QStringLiteral("پارسی");
    QTest::newRow("native Yiddish") << 52052 << QStringLiteral("אידיש");
    QTest::newRow("native Norwegian") << 38038 << QStringLiteral("norsk (bokmål)");
    QTest::newRow("French Translate") << 2124 << QStringLiteral("Traduire");
}

void TestStringTable::lookup()
{
    QFETCH(int, id);
    QFETCH(QString, text);
    QCOMPARE(LoadText(id), text);
}

void TestStringTable::unusedIdsAreEmpty()
{
    // Ids outside the table give an empty text, not a failure.
    QVERIFY(LoadText(0).isEmpty());
    QVERIFY(LoadText(-1).isEmpty());
    QVERIFY(LoadText(65536).isEmpty());
    // The gap between the last code, 52, and the first flag, 101.
    for (int id = 53; id <= 100; ++id)
        QVERIFY2(LoadText(id).isEmpty(), qPrintable(QString::number(id)));
    // The gap runs from the last flag, 152, up to and including 1000, which is offset 0 of the
    // first language block.
    for (int id = 153; id <= 1000; ++id)
        QVERIFY2(LoadText(id).isEmpty(), qPrintable(QString::number(id)));
    for (int k = 1; k <= LanguageCount; ++k) {
        // Offsets next to the used ranges are included: 53 follows the last language name and 219
        // the last encoding name.
        for (int offset : {0, 53, 100, 107, 108, 109, 129, 135, 137, 150, 200, 219, 999})
            QVERIFY2(LoadText(1000 * k + offset).isEmpty(),
                     qPrintable(QString::number(1000 * k + offset)));
    }
}

void TestStringTable::everyFixedTextIsPresent()
{
    for (int n = 1; n <= LanguageCount; ++n) {
        QVERIFY2(!LoadText(n).isEmpty(), qPrintable(QString::number(n)));
        bool ok = false;
        const int flag = LoadText(100 + n).toInt(&ok);
        // toInt reports text that is not a number through ok, so an empty flag entry fails here
        // too.
        QVERIFY(ok && flag >= 18 && flag <= 69 && flag != 53);
        QVERIFY2(!LoadText(1000 + n).isEmpty(), qPrintable(QString::number(1000 + n)));
        QVERIFY2(!LoadText(1000 * n + n).isEmpty(), qPrintable(QString::number(1000 * n + n)));
    }
    // Only the English block is asked for these offsets; 136, for example, is looked up as 1136.
    for (int m : {101, 102, 103, 104, 105, 106, 110, 111, 112, 113, 114, 115, 116,
                  117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 136})
        QVERIFY2(!LoadText(1000 + m).isEmpty(), qPrintable(QString::number(m)));
    for (int e = 1; e <= EncodingCount; ++e)
        QVERIFY(!LoadText(1200 + e).isEmpty());
}

void TestStringTable::concurrentLookups()
{
    std::vector<std::thread> threads;
    // The threads count instead of using QCOMPARE, because a failed QCOMPARE returns from the
    // function around it, which would be the lambda and not the test. Each thread has its own
    // element.
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &mismatches] {
            for (int i = 0; i < 2000; ++i) {
                if (LoadText(1127) != QLatin1String("Translating..."))
                    ++mismatches[size_t(t)];
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    for (int count : mismatches)
        QCOMPARE(count, 0);
}

QTEST_GUILESS_MAIN(TestStringTable)
#include "tst_stringtable.moc"
