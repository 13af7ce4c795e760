// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/LocaleRules.h"

#include <algorithm>
#include <iterator>

namespace {

// Maps the user's locale to a Windows locale identifier, and such an identifier to the number of
// an interface language. UserLocaleId() passes the system locale to LocaleIdFor(), which searches
// QtLocaleIds by language, script and territory; LanguageFromLocale() then looks an identifier up
// in LocaleLanguages. Both lookups end in English when nothing fits: the first gives 0x0409, the
// second gives 1. The tables are constant and the functions keep no state, so they can be called
// in any order. A non-English row added to QtLocaleIds needs its identifier in LocaleLanguages
// too, or that locale gets an English interface.
struct LocaleLanguage
{
    // The whole identifier is compared, not just its language part. The low ten bits hold the
    // primary language, and they are not enough here: 0x041A (Croatian, 20) and 0x081A (Serbian,
    // 42) share 0x1A, and 0x0804 and 0x0404 separate the two kinds of Chinese.
    quint32 lcid;
    // The number the rest of the program uses for the language, counted from 1, where 1 is English
    // and has no rows. Some numbers, such as 15 and 39, have no row either, so a locale never
    // selects them.
    int language;
};

// Every Windows locale identifier that selects an interface language other than English.
// Identifiers not listed here (English ones included) give English.
// clang-format off
constexpr LocaleLanguage LocaleLanguages[] = {
    // French
    {0x040C, 2}, {0x080C, 2}, {0x0C0C, 2}, {0x100C, 2}, {0x140C, 2}, {0x180C, 2},
    // Spanish
    {0x040A, 3}, {0x080A, 3}, {0x0C0A, 3}, {0x100A, 3}, {0x140A, 3}, {0x180A, 3}, {0x1C0A, 3},
    {0x200A, 3}, {0x240A, 3}, {0x280A, 3}, {0x2C0A, 3}, {0x300A, 3}, {0x340A, 3}, {0x380A, 3},
    {0x3C0A, 3}, {0x400A, 3}, {0x440A, 3}, {0x480A, 3}, {0x4C0A, 3}, {0x500A, 3},
    // Chinese (Simplified), Chinese (Traditional)
    {0x0804, 4}, {0x1004, 4}, {0x0404, 5}, {0x0C04, 5}, {0x1404, 5},
    // Portuguese
    {0x0416, 6}, {0x0816, 6},
    // German
    {0x0407, 7}, {0x0807, 7}, {0x0C07, 7}, {0x1007, 7}, {0x1407, 7},
    // Russian, Italian, Japanese, Korean
    {0x0419, 8}, {0x0410, 9}, {0x0810, 9}, {0x0411, 10}, {0x0412, 11},
    // Arabic
    {0x0401, 12}, {0x0801, 12}, {0x0C01, 12}, {0x1001, 12}, {0x1401, 12}, {0x1801, 12},
    {0x1C01, 12}, {0x2001, 12}, {0x2401, 12}, {0x2801, 12}, {0x2C01, 12}, {0x3001, 12},
    {0x3401, 12}, {0x3801, 12}, {0x3C01, 12}, {0x4001, 12},
    // Hindi, Hebrew, Albanian, Bulgarian, Catalan
    {0x0439, 13}, {0x040D, 14}, {0x041C, 16}, {0x0402, 18}, {0x0403, 19},
    // Croatian, Czech, Danish, Dutch, Estonian, Finnish, Galician, Greek
    {0x041A, 20}, {0x101A, 20}, {0x0405, 21}, {0x0406, 22}, {0x0413, 23}, {0x0813, 23},
    {0x0425, 24}, {0x040B, 26}, {0x0456, 27}, {0x0408, 28},
    // Hungarian, Icelandic, Indonesian, Latvian, Lithuanian, Macedonian, Malay, Maltese
    {0x040E, 29}, {0x040F, 30}, {0x0421, 31}, {0x0426, 33}, {0x0427, 34}, {0x042F, 35},
    {0x043E, 36}, {0x083E, 36}, {0x043A, 37},
    // Norwegian (Bokmål, Nynorsk), Polish, Romanian
    {0x0414, 38}, {0x0814, 38}, {0x0415, 40}, {0x0418, 41},
    // Serbian (Latin and Cyrillic, Serbia and Montenegro, Bosnia and Herzegovina)
    {0x081A, 42}, {0x0C1A, 42}, {0x181A, 42}, {0x1C1A, 42},
    // Slovak, Slovenian, Swahili, Swedish, Thai, Turkish, Ukrainian, Vietnamese, Welsh
    {0x041B, 43}, {0x0424, 44}, {0x0441, 45}, {0x041D, 46}, {0x081D, 46}, {0x041E, 47},
    {0x041F, 48}, {0x0422, 49}, {0x042A, 50}, {0x0452, 51},
};
// clang-format on

struct QtLocaleId
{
    // Compared exactly, so Bokmål and Nynorsk need a row each even though both belong to Norway.
    QLocale::Language language;
    // Set for Chinese and Serbian, where the script decides which identifier applies; the other
    // languages leave it open.
    QLocale::Script script; // AnyScript: any
    // Has meaning only together with the language: Spain appears under Spanish, Catalan and
    // Galician, with a different identifier for each.
    QLocale::Territory territory;
    // May occur in more than one row: Serbian in Latin script has 0x081A for both Serbia and
    // Montenegro.
    quint32 lcid;
};

// Qt locales and their Windows identifiers. The first row of a language (for a script) is the
// language's main identifier, used when the territory has none of its own.
constexpr QtLocaleId QtLocaleIds[] = {
    {QLocale::English, QLocale::AnyScript, QLocale::UnitedStates, 0x0409},
    {QLocale::English, QLocale::AnyScript, QLocale::UnitedKingdom, 0x0809},
    {QLocale::English, QLocale::AnyScript, QLocale::Australia, 0x0C09},
    {QLocale::English, QLocale::AnyScript, QLocale::Canada, 0x1009},
    {QLocale::English, QLocale::AnyScript, QLocale::NewZealand, 0x1409},
    {QLocale::English, QLocale::AnyScript, QLocale::Ireland, 0x1809},
    {QLocale::English, QLocale::AnyScript, QLocale::SouthAfrica, 0x1C09},
    {QLocale::English, QLocale::AnyScript, QLocale::Jamaica, 0x2009},
    {QLocale::English, QLocale::AnyScript, QLocale::Belize, 0x2809},
    {QLocale::English, QLocale::AnyScript, QLocale::TrinidadAndTobago, 0x2C09},
    {QLocale::English, QLocale::AnyScript, QLocale::Zimbabwe, 0x3009},
    {QLocale::English, QLocale::AnyScript, QLocale::Philippines, 0x3409},
    {QLocale::English, QLocale::AnyScript, QLocale::India, 0x4009},
    {QLocale::English, QLocale::AnyScript, QLocale::Malaysia, 0x4409},
    {QLocale::English, QLocale::AnyScript, QLocale::Singapore, 0x4809},

    {QLocale::French, QLocale::AnyScript, QLocale::France, 0x040C},
    {QLocale::French, QLocale::AnyScript, QLocale::Belgium, 0x080C},
    {QLocale::French, QLocale::AnyScript, QLocale::Canada, 0x0C0C},
    {QLocale::French, QLocale::AnyScript, QLocale::Switzerland, 0x100C},
    {QLocale::French, QLocale::AnyScript, QLocale::Luxembourg, 0x140C},
    {QLocale::French, QLocale::AnyScript, QLocale::Monaco, 0x180C},

    // Spain: the modern sort order (0x0C0A), which Windows picks for Spanish (Spain).
    {QLocale::Spanish, QLocale::AnyScript, QLocale::Spain, 0x0C0A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::Mexico, 0x080A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::Guatemala, 0x100A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::CostaRica, 0x140A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::Panama, 0x180A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::DominicanRepublic, 0x1C0A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::Venezuela, 0x200A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::Colombia, 0x240A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::Peru, 0x280A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::Argentina, 0x2C0A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::Ecuador, 0x300A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::Chile, 0x340A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::Uruguay, 0x380A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::Paraguay, 0x3C0A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::Bolivia, 0x400A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::ElSalvador, 0x440A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::Honduras, 0x480A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::Nicaragua, 0x4C0A},
    {QLocale::Spanish, QLocale::AnyScript, QLocale::PuertoRico, 0x500A},

    {QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China, 0x0804},
    {QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::Singapore, 0x1004},
    {QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan, 0x0404},
    {QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::HongKong, 0x0C04},
    {QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Macao, 0x1404},

    {QLocale::Portuguese, QLocale::AnyScript, QLocale::Brazil, 0x0416},
    {QLocale::Portuguese, QLocale::AnyScript, QLocale::Portugal, 0x0816},

    {QLocale::German, QLocale::AnyScript, QLocale::Germany, 0x0407},
    {QLocale::German, QLocale::AnyScript, QLocale::Switzerland, 0x0807},
    {QLocale::German, QLocale::AnyScript, QLocale::Austria, 0x0C07},
    {QLocale::German, QLocale::AnyScript, QLocale::Luxembourg, 0x1007},
    {QLocale::German, QLocale::AnyScript, QLocale::Liechtenstein, 0x1407},

    {QLocale::Russian, QLocale::AnyScript, QLocale::Russia, 0x0419},
    {QLocale::Italian, QLocale::AnyScript, QLocale::Italy, 0x0410},
    {QLocale::Italian, QLocale::AnyScript, QLocale::Switzerland, 0x0810},
    {QLocale::Japanese, QLocale::AnyScript, QLocale::Japan, 0x0411},
    {QLocale::Korean, QLocale::AnyScript, QLocale::SouthKorea, 0x0412},

    {QLocale::Arabic, QLocale::AnyScript, QLocale::SaudiArabia, 0x0401},
    {QLocale::Arabic, QLocale::AnyScript, QLocale::Iraq, 0x0801},
    {QLocale::Arabic, QLocale::AnyScript, QLocale::Egypt, 0x0C01},
    {QLocale::Arabic, QLocale::AnyScript, QLocale::Libya, 0x1001},
    {QLocale::Arabic, QLocale::AnyScript, QLocale::Algeria, 0x1401},
    {QLocale::Arabic, QLocale::AnyScript, QLocale::Morocco, 0x1801},
    {QLocale::Arabic, QLocale::AnyScript, QLocale::Tunisia, 0x1C01},
    {QLocale::Arabic, QLocale::AnyScript, QLocale::Oman, 0x2001},
    {QLocale::Arabic, QLocale::AnyScript, QLocale::Yemen, 0x2401},
    {QLocale::Arabic, QLocale::AnyScript, QLocale::Syria, 0x2801},
    {QLocale::Arabic, QLocale::AnyScript, QLocale::Jordan, 0x2C01},
    {QLocale::Arabic, QLocale::AnyScript, QLocale::Lebanon, 0x3001},
    {QLocale::Arabic, QLocale::AnyScript, QLocale::Kuwait, 0x3401},
    {QLocale::Arabic, QLocale::AnyScript, QLocale::UnitedArabEmirates, 0x3801},
    {QLocale::Arabic, QLocale::AnyScript, QLocale::Bahrain, 0x3C01},
    {QLocale::Arabic, QLocale::AnyScript, QLocale::Qatar, 0x4001},

    {QLocale::Hindi, QLocale::AnyScript, QLocale::India, 0x0439},
    {QLocale::Hebrew, QLocale::AnyScript, QLocale::Israel, 0x040D},
    {QLocale::Albanian, QLocale::AnyScript, QLocale::Albania, 0x041C},
    {QLocale::Bulgarian, QLocale::AnyScript, QLocale::Bulgaria, 0x0402},
    {QLocale::Catalan, QLocale::AnyScript, QLocale::Spain, 0x0403},
    {QLocale::Croatian, QLocale::AnyScript, QLocale::Croatia, 0x041A},
    {QLocale::Croatian, QLocale::AnyScript, QLocale::BosniaAndHerzegovina, 0x101A},
    {QLocale::Czech, QLocale::AnyScript, QLocale::Czechia, 0x0405},
    {QLocale::Danish, QLocale::AnyScript, QLocale::Denmark, 0x0406},
    {QLocale::Dutch, QLocale::AnyScript, QLocale::Netherlands, 0x0413},
    {QLocale::Dutch, QLocale::AnyScript, QLocale::Belgium, 0x0813},
    {QLocale::Estonian, QLocale::AnyScript, QLocale::Estonia, 0x0425},
    {QLocale::Finnish, QLocale::AnyScript, QLocale::Finland, 0x040B},
    {QLocale::Galician, QLocale::AnyScript, QLocale::Spain, 0x0456},
    {QLocale::Greek, QLocale::AnyScript, QLocale::Greece, 0x0408},
    {QLocale::Hungarian, QLocale::AnyScript, QLocale::Hungary, 0x040E},
    {QLocale::Icelandic, QLocale::AnyScript, QLocale::Iceland, 0x040F},
    {QLocale::Indonesian, QLocale::AnyScript, QLocale::Indonesia, 0x0421},
    {QLocale::Latvian, QLocale::AnyScript, QLocale::Latvia, 0x0426},
    {QLocale::Lithuanian, QLocale::AnyScript, QLocale::Lithuania, 0x0427},
    {QLocale::Macedonian, QLocale::AnyScript, QLocale::Macedonia, 0x042F},
    {QLocale::Malay, QLocale::AnyScript, QLocale::Malaysia, 0x043E},
    {QLocale::Malay, QLocale::AnyScript, QLocale::Brunei, 0x083E},
    {QLocale::Maltese, QLocale::AnyScript, QLocale::Malta, 0x043A},
    {QLocale::NorwegianBokmal, QLocale::AnyScript, QLocale::Norway, 0x0414},
    {QLocale::NorwegianNynorsk, QLocale::AnyScript, QLocale::Norway, 0x0814},
    {QLocale::Polish, QLocale::AnyScript, QLocale::Poland, 0x0415},
    {QLocale::Romanian, QLocale::AnyScript, QLocale::Romania, 0x0418},

    // Windows knows Serbian under Serbia and Montenegro, and under Bosnia and Herzegovina.
    {QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia, 0x081A},
    {QLocale::Serbian, QLocale::LatinScript, QLocale::Montenegro, 0x081A},
    {QLocale::Serbian, QLocale::LatinScript, QLocale::BosniaAndHerzegovina, 0x181A},
    {QLocale::Serbian, QLocale::CyrillicScript, QLocale::Serbia, 0x0C1A},
    {QLocale::Serbian, QLocale::CyrillicScript, QLocale::Montenegro, 0x0C1A},
    {QLocale::Serbian, QLocale::CyrillicScript, QLocale::BosniaAndHerzegovina, 0x1C1A},

    {QLocale::Slovak, QLocale::AnyScript, QLocale::Slovakia, 0x041B},
    {QLocale::Slovenian, QLocale::AnyScript, QLocale::Slovenia, 0x0424},
    {QLocale::Swahili, QLocale::AnyScript, QLocale::Kenya, 0x0441},
    {QLocale::Swedish, QLocale::AnyScript, QLocale::Sweden, 0x041D},
    {QLocale::Swedish, QLocale::AnyScript, QLocale::Finland, 0x081D},
    {QLocale::Thai, QLocale::AnyScript, QLocale::Thailand, 0x041E},
    {QLocale::Turkish, QLocale::AnyScript, QLocale::Turkey, 0x041F},
    {QLocale::Ukrainian, QLocale::AnyScript, QLocale::Ukraine, 0x0422},
    {QLocale::Vietnamese, QLocale::AnyScript, QLocale::Vietnam, 0x042A},
    {QLocale::Welsh, QLocale::AnyScript, QLocale::UnitedKingdom, 0x0452},
};

// The answer for a language that has no row in QtLocaleIds. LocaleLanguages does not list it, so
// LanguageFromLocale() turns it into 1, English.
constexpr quint32 EnglishUnitedStates = 0x0409;

// The wildcard works on the row's side only. A caller that passes AnyScript matches just the rows
// that leave the script open, which is why LocaleIdFor() settles the script before it searches.
bool scriptFits(const QtLocaleId &row, QLocale::Script script)
{
    return row.script == QLocale::AnyScript || row.script == script;
}

} // namespace

// Looks for an exact match. For example, 0x0C07 (German, Austria) gives 7, while 0x0409 has no row
// and gives 1. An unknown or zero identifier gives 1 as well, so the result is always a usable
// language number.
int LanguageFromLocale(quint32 lcid)
{
    const auto *end = std::end(LocaleLanguages);
    // A plain scan from the start, so the rows need no sorting and can stay grouped by language.
    // Should an identifier be entered twice, the earlier row would win.
    const auto *row = std::find_if(std::begin(LocaleLanguages), end,
                                   [lcid](const LocaleLanguage &r) { return r.lcid == lcid; });
    return row == end ? 1 : row->language;
}

// Takes the language numbers of LocaleLanguages, where 12 is Arabic and 14 is Hebrew. The numbers
// 39 and 52 have no row in that table, so they can reach this function only by another way than a
// locale. Any other number, including 0 or one out of range, counts as left to right.
bool IsRightToLeftLanguage(int n)
{
    return n == 12 || n == 14 || n == 39 || n == 52;
}

// Prefers a row that fits language, script and territory, then the first row that fits language
// and script, then English (United States). French in Canada gives 0x0C0C from its own row. German
// in Belgium has no row, so it gives 0x0407, the first German one. The order of rows within a
// language therefore matters: putting another row first changes the result for the territories not
// listed.
quint32 LocaleIdFor(QLocale::Language language, QLocale::Script script,
                    QLocale::Territory territory)
{
    // A locale given without its script (e.g. "zh_TW" built by hand) takes the usual one.
    if (script == QLocale::AnyScript) {
        // Without this step Chinese would match nothing, since its rows all name a script, and
        // would end up as English. For Chinese in Taiwan, Qt supplies the traditional script, the
        // simplified rows are passed over, and the result is 0x0404.
        script = QLocale(language, territory).script();
    }
    // Stays null until a row fits language and script, which tells an unlisted territory from an
    // unlisted language at the end.
    const QtLocaleId *main = nullptr;
    for (const QtLocaleId &row : QtLocaleIds) {
        // Territory is left out of this test on purpose of the fallback: a row for another
        // territory can still serve as the main one.
        if (row.language != language || !scriptFits(row, script)) {
            continue;
        }
        // An exact territory ends the search even when a main row has been noted already. Dutch in
        // Belgium first notes 0x0413 for the Netherlands, then returns 0x0813 from the next row.
        if (row.territory == territory) {
            return row.lcid;
        }
        // Only the first fitting row is kept. Spanish in a territory without a row gives 0x0C0A,
        // the row for Spain, and not the last Spanish one seen.
        if (main == nullptr) {
            main = &row;
        }
    }
    // Traditional Chinese with China as territory shows the fallback: the rows for China are
    // simplified and do not fit, so the first traditional row gives 0x0404.
    return main != nullptr ? main->lcid : EnglishUnitedStates;
}

// Asks Qt for the system locale at each call and stores nothing. A system language without rows,
// such as the plain C locale, comes out as 0x0409.
quint32 UserLocaleId()
{
    const QLocale system = QLocale::system();
    // The script is passed along because language and territory alone cannot tell Serbian in Latin
    // script (0x081A) from Serbian in Cyrillic (0x0C1A) in Serbia.
    return LocaleIdFor(system.language(), system.script(), system.territory());
}
