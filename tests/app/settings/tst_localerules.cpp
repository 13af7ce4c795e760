// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/LocaleRules.h"
#include "languages/StringTable.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>
#include <cstring>

// Checks the conversions between Windows locale identifiers, Qt locales and the program's
// interface language numbers. Tables pin single results in each direction, and a sweep then sends
// Qt's locales through LocaleIdFor() and LanguageFromLocale() in turn and compares the outcome
// with a language looked up independently in the string table. The user's own locale is tested in
// a child process: the test starts its own executable with an extra argument, and main() answers
// that call without running any test.
class TestLocaleRules : public QObject
{
    Q_OBJECT
private slots:
    void languageFromLocale_data();
    void languageFromLocale();
    void rightToLeft_data();
    void rightToLeft();
    void localeIdFor_data();
    void localeIdFor();
    void everyQtLocaleFindsItsLanguage();
    void userLocaleFollowsTheEnvironment_data();
    void userLocaleFollowsTheEnvironment();
};

// The identifier has to match as a whole, and whatever is not known gives 1, English. The low ten
// bits hold the primary language, yet they do not decide alone: 0x500A and 0x540A share 0x0A, but
// the first gives 3 and the second 1.
void TestLocaleRules::languageFromLocale_data()
{
    QTest::addColumn<quint32>("lcid");
    QTest::addColumn<int>("language");
    QTest::newRow("English (US)") << 0x0409u << 1;
    QTest::newRow("English (UK)") << 0x0809u << 1;
    QTest::newRow("Spanish, modern sort") << 0x0C0Au << 3;
    QTest::newRow("Spanish, traditional sort") << 0x040Au << 3;
    QTest::newRow("Spanish (Puerto Rico), last") << 0x500Au << 3;
    QTest::newRow("Spanish (United States), unknown") << 0x540Au << 1;
    QTest::newRow("Chinese (PRC)") << 0x0804u << 4;
    QTest::newRow("Chinese (Singapore)") << 0x1004u << 4;
    QTest::newRow("Chinese (Hong Kong)") << 0x0C04u << 5;
    QTest::newRow("Chinese (Macao)") << 0x1404u << 5;
    QTest::newRow("Arabic (Qatar), last") << 0x4001u << 12;
    // The Croatian and Serbian rows share the primary language 0x1A, so only the rest of the
    // identifier separates 20 from 42.
    QTest::newRow("Croatian (Bosnia)") << 0x101Au << 20;
    QTest::newRow("Serbian (Latin)") << 0x081Au << 42;
    QTest::newRow("Serbian (Cyrillic, Bosnia)") << 0x1C1Au << 42;
    QTest::newRow("Serbian (Latin, Serbia), newer id") << 0x241Au << 1;
    QTest::newRow("Norwegian Nynorsk") << 0x0814u << 38;
    QTest::newRow("Welsh") << 0x0452u << 51;
    QTest::newRow("Galician") << 0x0456u << 27;
    QTest::newRow("Afrikaans, no row") << 0x0436u << 1;
    QTest::newRow("Persian, no row") << 0x0429u << 1;
    QTest::newRow("Belarusian, no row") << 0x0423u << 1;
    QTest::newRow("German") << 0x0407u << 7;
    // Bits above the low 16 select a sort order. They are not stripped, so 0x10407 gives 1
    // although 0x0407 gives 7.
    QTest::newRow("German, phone book sort") << 0x10407u << 1;
    QTest::newRow("Hungarian, technical sort") << 0x1040Eu << 1;
    // Cutting this value to 16 bits would leave 0x040C and wrongly give French.
    QTest::newRow("French with only high bits") << 0xFFFF040Cu << 1;
    QTest::newRow("zero") << 0u << 1;
    QTest::newRow("neutral language id of French") << 0x000Cu << 1;
}

void TestLocaleRules::languageFromLocale()
{
    QFETCH(quint32, lcid);
    QFETCH(int, language);
    QCOMPARE(LanguageFromLocale(lcid), language);
}

void TestLocaleRules::rightToLeft_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("rightToLeft");
    const int rtl[] = {12, 14, 39, 52};
    // Runs past both ends, from -1 to 53, so that numbers outside the languages are shown to count
    // as left to right.
    for (int n = -1; n <= 53; ++n) {
        const bool expected = std::find(std::begin(rtl), std::end(rtl), n) != std::end(rtl);
        QTest::addRow("%d", n) << n << expected;
    }
    QTest::newRow("far out") << 1000 << false;
}

void TestLocaleRules::rightToLeft()
{
    QFETCH(int, language);
    QFETCH(bool, rightToLeft);
    QCOMPARE(IsRightToLeftLanguage(language), rightToLeft);
}

// The rows show the order of choice: language and script come first, then the territory, then a
// default for that language. So zh_Hans_HK gives 0x0804 and not the Hong Kong identifier, and
// en_NG falls back to 0x0409.
void TestLocaleRules::localeIdFor_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<quint32>("lcid");
    QTest::newRow("en_US") << "en_US" << 0x0409u;
    QTest::newRow("en_GB") << "en_GB" << 0x0809u;
    QTest::newRow("en_NG, English elsewhere") << "en_NG" << 0x0409u;
    QTest::newRow("de_AT") << "de_AT" << 0x0C07u;
    QTest::newRow("de_BE, German elsewhere") << "de_BE" << 0x0407u;
    QTest::newRow("es_ES, modern sort") << "es_ES" << 0x0C0Au;
    QTest::newRow("es_US, Spanish elsewhere") << "es_US" << 0x0C0Au;
    QTest::newRow("fr_SN, French elsewhere") << "fr_SN" << 0x040Cu;
    QTest::newRow("zh_CN") << "zh_CN" << 0x0804u;
    QTest::newRow("zh_TW") << "zh_TW" << 0x0404u;
    QTest::newRow("zh_Hant_HK") << "zh_Hant_HK" << 0x0C04u;
    QTest::newRow("zh_Hans_HK, simplified in Hong Kong") << "zh_Hans_HK" << 0x0804u;
    QTest::newRow("sr_RS, Cyrillic by default") << "sr_RS" << 0x0C1Au;
    QTest::newRow("sr_Latn_RS") << "sr_Latn_RS" << 0x081Au;
    QTest::newRow("sr_Latn_BA") << "sr_Latn_BA" << 0x181Au;
    QTest::newRow("sr_Cyrl_BA") << "sr_Cyrl_BA" << 0x1C1Au;
    QTest::newRow("sr_Latn_XK, Latin elsewhere") << "sr_Latn_XK" << 0x081Au;
    QTest::newRow("nb_NO") << "nb_NO" << 0x0414u;
    QTest::newRow("nn_NO") << "nn_NO" << 0x0814u;
    QTest::newRow("he_IL") << "he_IL" << 0x040Du;
    QTest::newRow("sv_FI") << "sv_FI" << 0x081Du;
    QTest::newRow("cy_GB") << "cy_GB" << 0x0452u;
    QTest::newRow("ms_BN") << "ms_BN" << 0x083Eu;
    QTest::newRow("af_ZA, no identifier known") << "af_ZA" << 0x0409u;
    QTest::newRow("fa_IR, no identifier known") << "fa_IR" << 0x0409u;
    QTest::newRow("C locale") << "C" << 0x0409u;
}

void TestLocaleRules::localeIdFor()
{
    QFETCH(QString, locale);
    QFETCH(quint32, lcid);
    // QLocale fills in the likely script when the name has none, which is how sr_RS arrives as
    // Cyrillic and zh_TW as traditional Chinese.
    const QLocale qt(locale);
    QCOMPARE(LocaleIdFor(qt.language(), qt.script(), qt.territory()), lcid);
}

// Every locale Qt knows must lead to the interface language of its own language, or to English
// when the catalogue gives that language no locale identifier.
void TestLocaleRules::everyQtLocaleFindsItsLanguage()
{
    // Catalogue languages without a locale identifier. The sweep expects English for them, as the
    // Persian row above does for language 39.
    const int withoutLocale[] = {15, 17, 25, 32, 39, 52};
    // Finds the expected language without the functions under test: texts 1 to LanguageCount hold
    // the language codes, and the index of the matching code is the language number.
    const auto catalogueLanguage = [](const QLocale &locale) {
        QString code = locale.bcp47Name().section(u'-', 0, 0);
        // The catalogue uses other codes for some languages. Without these replacements Hebrew,
        // for one, would match no entry and be expected as English.
        if (code == u"he") {
            code = QStringLiteral("iw");
        } else if (code == u"nb" || code == u"nn") {
            code = QStringLiteral("no");
        } else if (code == u"fil") {
            code = QStringLiteral("tl");
        } else if (code == u"zh") {
            // Keeping only the first part of the name dropped the script, so it is asked for here
            // to tell the two Chinese entries apart.
            code = locale.script() == QLocale::TraditionalHanScript ? QStringLiteral("zh-TW")
                                                                    : QStringLiteral("zh-CN");
        }
        for (int n = 1; n <= LanguageCount; ++n) {
            if (LoadText(n) == code) {
                return n;
            }
        }
        return 1;
    };
    const auto all =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // A short list would let the sweep pass while testing next to nothing.
    QVERIFY(all.size() > 300);
    int reached = 0;
    for (const QLocale &locale : all) {
        int expected = catalogueLanguage(locale);
        if (std::find(std::begin(withoutLocale), std::end(withoutLocale), expected) !=
            std::end(withoutLocale)) {
            expected = 1;
        }
        const quint32 lcid = LocaleIdFor(locale.language(), locale.script(), locale.territory());
        QVERIFY2(LanguageFromLocale(lcid) == expected,
                 qPrintable(QStringLiteral("%1 gives %2, language %3 instead of %4")
                                .arg(locale.name())
                                .arg(lcid, 0, 16)
                                .arg(LanguageFromLocale(lcid))
                                .arg(expected)));
        // Counts the locales that must reach a language other than English. If the lookup above
        // found nothing, 1 would be expected throughout and a constant answer of English would
        // pass; the final check on this count prevents that.
        reached += expected != 1 ? 1 : 0;
    }
    QVERIFY(reached > 100);
}

void TestLocaleRules::userLocaleFollowsTheEnvironment_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<quint32>("lcid");
    QTest::newRow("de_AT") << "de_AT.UTF-8" << 0x0C07u;
    QTest::newRow("pt_BR") << "pt_BR.UTF-8" << 0x0416u;
    QTest::newRow("ar_EG") << "ar_EG.UTF-8" << 0x0C01u;
    QTest::newRow("C, nothing fits") << "C" << 0x0409u;
    QTest::newRow("POSIX, nothing fits") << "POSIX" << 0x0409u;
}

// QLocale::system() is fixed for a process, so a child copy of this test reports it.
void TestLocaleRules::userLocaleFollowsTheEnvironment()
{
    QFETCH(QString, locale);
    QFETCH(quint32, lcid);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks the other LC_ variables, so a setting inherited from the machine running the
    // test does not decide the result.
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print-user-locale")});
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitCode(), 0);
    // The child prints a decimal number and a line end. Output that is no number becomes 0, which
    // none of the rows expects.
    QCOMPARE(child.readAllStandardOutput().trimmed().toUInt(), lcid);
}

int main(int argc, char *argv[])
{
    // Handled before QtTest sees the arguments, since it would reject this one as unknown.
    if (argc == 2 && std::strcmp(argv[1], "--print-user-locale") == 0) {
        std::printf("%u\n", static_cast<unsigned>(UserLocaleId()));
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestLocaleRules test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_localerules.moc"
