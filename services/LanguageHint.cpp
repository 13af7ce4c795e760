// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/LanguageHint.h"

#include "services/OnlineService.h"

#include <cld2/public/compact_lang_det.h>

namespace {
// CLD2's codes that differ from the catalogue's.
QString CatalogueCode(const QString &cld)
{
    if (cld == u"zh")
        return QStringLiteral("zh-CN");
    if (cld == u"zh-Hant")
        return QStringLiteral("zh-TW");
    if (cld == u"he")
        return QStringLiteral("iw");
    if (cld == u"nb" || cld == u"nn")
        return QStringLiteral("no");
    if (cld == u"fil")
        return QStringLiteral("tl");
    return cld;
}

// A text so short gives no language worth offering.
constexpr int MinimumLetters = 12;
} // namespace

int DetectTextLanguage(const QString &text)
{
    // Counts letters only, so digits, spaces and punctuation do not help a text reach
    // MinimumLetters: "Room 12345678" has 13 characters but 4 letters and gives 0.
    int letters = 0;
    for (const QChar c : text) {
        if (c.isLetter())
            ++letters;
    }
    if (letters < MinimumLetters)
        return 0;
    const QByteArray utf8 = text.toUtf8();
    bool reliable = false;
    // The true tells CLD2 that the bytes are plain text, so it does not skip anything as HTML
    // markup.
    const CLD2::Language language =
        CLD2::DetectLanguage(utf8.constData(), int(utf8.size()), true, &reliable);
    if (!reliable || language == CLD2::UNKNOWN_LANGUAGE)
        return 0;
    // LanguageOfCode compares exactly, so CLD2's code is mapped first: "he" becomes "iw". A code
    // the catalogue lacks ends as 0.
    return LanguageOfCode(CatalogueCode(QString::fromLatin1(CLD2::LanguageCode(language))));
}

int HintLanguage(const QString &text, int source)
{
    const int detected = DetectTextLanguage(text);
    return detected != 0 && detected != source ? detected : 0;
}
