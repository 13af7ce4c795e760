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

// Works as a round trip: the English text 1000 + offset is filled with values, localized, and
// compared with text 1000 * k + offset filled with the same values. For k = 7 that is text 7000 +
// offset. With k = 1 the message must come back unchanged.
void TestMessages::everyMessageInEveryLanguage()
{
    // The path holds a blank, slashes and a dot, so recognising a message can't rely on values
    // being single words.
    const QStringList values = {QStringLiteral("/tmp/some file.txt"), QStringLiteral("2"),
                                QStringLiteral("3")};
    // Failures are gathered instead of stopping at the first, so one run names every faulty text
    // by its id.
    QStringList problems;
    for (int k = 1; k <= LanguageCount; ++k) {
        for (int offset : MessageTextOffsets()) {
            const QString english = FillPlaceholders(LoadText(1000 + offset), values);
            const QString expected = FillPlaceholders(LoadText(1000 * k + offset), values);
            // The emptiness check stands apart because a missing text would make the expected
            // string empty too, and the comparison alone might then pass.
            if (LoadText(1000 * k + offset).isEmpty() || LocalizedMessage(english, k) != expected)
                problems << QStringLiteral("%1: %2").arg(1000 * k + offset).arg(expected);
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// Each row gives an English message, the language number k to show it in, and the exact result.
void TestMessages::localized_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("shown");
    // Used by two rows. Even with k = 1 the text changes, since the codes en and de are replaced
    // by names.
    const QString pair =
        QStringLiteral("Translation failed: no installed pair or chain from en to de");
    QTest::newRow("codes become names")
        << pair << 1
        << QStringLiteral("Translation failed: no installed pair or "
                          "chain from English to German");
    // Three things are translated separately here: the opening, the reason after the colon, and
    // the language names put into the reason.
    QTest::newRow("German, nested") << pair << 7
                                    << QStringLiteral("Übersetzung fehlgeschlagen: kein "
                                                      "installiertes Paar und keine Kette von "
                                                      "Englisch nach Deutsch");
    // iw is an older code for Hebrew, and zh-TW has a region part; both must be found as codes.
    QTest::newRow("service codes") << QStringLiteral("no installed pair from iw to zh-TW") << 1
                                   << QStringLiteral("no installed pair from Hebrew to Chinese "
                                                     "(Traditional)");
    // The address has a colon of its own, like the one after the opening, and must come through
    // whole as one value.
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
    // The frame and its quotation marks become French, while the system's own words after it stay
    // as they came.
    QTest::newRow("error box text") << QStringLiteral("Cannot open file \"/tmp/a.txt\". No such "
                                                      "file or directory")
                                    << 2
                                    << QStringLiteral("Impossible d'ouvrir le fichier « /tmp/a.txt "
                                                      "». No such file or directory");
    // A single code after "for" is left alone; the next row shows that "from fr to es" has its
    // codes named even when the sentence around it is unknown.
    QTest::newRow("unknown words keep them") << QStringLiteral("the engine for fr failed") << 2
                                             << QStringLiteral("the engine for fr failed");
    // The full stop touches the second code, so it must be split off to find es and then kept.
    QTest::newRow("unknown words, pair named")
        << QStringLiteral("no route from fr to es.") << 7
        << QStringLiteral("no route from Französisch to Spanisch.");
    // "here" and "there" stand where codes would, so the wording alone must not lead to a
    // replacement.
    QTest::newRow("not a code") << QStringLiteral("no route from here to there") << 1
                                << QStringLiteral("no route from here to there");
    // A null string goes in; QCOMPARE treats null and empty strings as equal.
    QTest::newRow("empty") << QString() << 5 << QString();

    // What the translation job and its client report.
    QTest::newRow("stopped with parts translated")
        << QStringLiteral("Translation stopped: 3 of 7 parts translated") << 3
        << QStringLiteral("Traducción detenida: 3 de 7 partes traducidas");
    QTest::newRow("stopped before any part")
        << QStringLiteral("Translation stopped before any part was translated") << 7
        << QStringLiteral("Übersetzung angehalten, bevor ein Teil übersetzt war");
    // The status number lies inside brackets in the reason, itself nested after the opening.
    QTest::newRow("no translation, HTTP status")
        << QStringLiteral("Translation failed: the translation service sent no translation (HTTP "
                          "status 502)")
        << 2
        << QStringLiteral("Échec de la traduction : le service de traduction n'a envoyé aucune "
                          "traduction (statut HTTP 502)");
    // "4 MB" is carried over as it is, unit included, while the words around it and the chunk note
    // are translated.
    QTest::newRow("reply over the size cap")
        << QStringLiteral("Translation incomplete: the translation service sent a reply larger "
                          "than 4 MB (chunk 2 of 5)")
        << 8
        << QStringLiteral("Перевод не завершён: служба перевода прислала ответ больше 4 MB "
                          "(фрагмент 2 из 5)");
    QTest::newRow("translation far too long")
        << QStringLiteral("Translation failed: the translation service sent a translation far "
                          "longer than its text (9000 characters for 12)")
        << 3
        << QStringLiteral("Error en la traducción: el servicio de traducción envió una traducción "
                          "mucho más larga que su texto (9000 caracteres para 12)");
    QTest::newRow("deadline")
        << QStringLiteral("Translation incomplete: the translation service did not answer in "
                          "time (chunk 4 of 9)")
        << 9
        << QStringLiteral("Traduzione incompleta: il servizio di traduzione non ha risposto in "
                          "tempo (blocco 4 di 9)");
    // The same kind of reason without any opening before it must be recognised too.
    QTest::newRow("job stopped") << QStringLiteral("the translation was stopped") << 3
                                 << QStringLiteral("la traducción se detuvo");
    QTest::newRow("unexpected error")
        << QStringLiteral("Translation failed: an unexpected error stopped the translation") << 10
        << QStringLiteral("翻訳に失敗しました: 予期しないエラーにより翻訳が停止しました");
}

void TestMessages::localized()
{
    QFETCH(QString, english);
    QFETCH(int, k);
    QFETCH(QString, shown);
    QCOMPARE(LocalizedMessage(english, k), shown);
}

// Values are chosen by the number in the placeholder, not by its place in the text. The second
// check gives "%2" as the first value: replacing in repeated passes would wrongly turn it into
// "x".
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

// This main makes a QCoreApplication only, so these tests run without a display; a test using
// widgets or pixmaps could not be added here.
QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
