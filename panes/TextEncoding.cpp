// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "panes/TextEncoding.h"

#include "app/AppError.h"
#include "panes/LargeBuffer.h"

#include <QtEndian>

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/unorm2.h>
#include <unicode/uset.h>

#include <langinfo.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr int EntryCount = 18;

// The converters of the list entries, in list order. ICU's "CPnnn" aliases name IBM tables whose
// bytes differ from Windows, so the Windows tables are named explicitly.
constexpr std::array<const char *, EntryCount> EntryNames = {
    "UTF-16LE",
    "UTF-16BE",
    "UTF-8",
    "UTF-7",
    "windows-874-2000",
    "windows-31j",
    "windows-936-2000",
    "windows-949-2000",
    "windows-950-2000",
    "windows-1250",
    "windows-1251",
    "windows-1252",
    "windows-1253",
    "windows-1254",
    "windows-1255",
    "windows-1256",
    "windows-1257",
    "windows-1258",
};

struct ConverterCloser
{
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

AppError invalidCodePage()
{
    return AppError(QStringLiteral("Invalid code page"));
}

// Bytes without a character become U+FFFD, whatever the converter's own substitute would be
// (ICU gives U+001A for single bytes of some code pages).
void toUnicodeReplacement(const void *, UConverterToUnicodeArgs *args, const char *, int32_t,
                          UConverterCallbackReason reason, UErrorCode *status)
{
    if (reason > UCNV_IRREGULAR)
        return;
    *status = U_ZERO_ERROR;
    const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, status);
}

Converter openConverter(const QByteArray &name)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open(name.constData(), &status));
    if (U_FAILURE(status) || !converter)
        throw invalidCodePage();
    // Windows writes a code page's default character, "?", for what the page cannot hold.
    status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        const UChar question = u'?';
        ucnv_setSubstString(converter.get(), &question, 1, &status);
    }
    status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), toUnicodeReplacement, nullptr, nullptr, nullptr, &status);
    return converter;
}

const UChar *uchars(QStringView text)
{
    return reinterpret_cast<const UChar *>(text.utf16());
}

QByteArray fromUnicode(UConverter *converter, QStringView text, QByteArrayView prefix)
{
    QByteArray out;
    qsizetype capacity = prefix.size() + text.size() + text.size() / 2 + 64;
    out.resize(capacity);
    AdviseLargeBuffer(out.data(), size_t(out.size()));
    std::copy(prefix.begin(), prefix.end(), out.data());
    qsizetype used = prefix.size();
    const UChar *source = uchars(text);
    const UChar *sourceEnd = source + text.size();
    for (;;) {
        char *target = out.data() + used;
        char *const targetStart = target;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter, &target, out.data() + capacity, &source, sourceEnd, nullptr,
                         true, &status);
        used += target - targetStart;
        if (status != U_BUFFER_OVERFLOW_ERROR) {
            if (U_FAILURE(status))
                throw AppError(QStringLiteral("Cannot convert the text: %1")
                                   .arg(QLatin1String(u_errorName(status))));
            break;
        }
        capacity += capacity / 2 + 64;
        out.resize(capacity);
    }
    out.resize(used);
    return out;
}

QString toUnicode(UConverter *converter, QByteArrayView bytes)
{
    QString out;
    qsizetype capacity = bytes.size() + 64;
    out.resize(capacity);
    AdviseLargeBuffer(out.data(), size_t(out.size()) * 2);
    qsizetype used = 0;
    const char *source = bytes.data();
    const char *sourceEnd = source + bytes.size();
    for (;;) {
        UChar *target = reinterpret_cast<UChar *>(out.data()) + used;
        UChar *const targetStart = target;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(converter, &target, reinterpret_cast<UChar *>(out.data()) + capacity,
                       &source, sourceEnd, nullptr, true, &status);
        used += target - targetStart;
        if (status != U_BUFFER_OVERFLOW_ERROR) {
            if (U_FAILURE(status))
                throw AppError(QStringLiteral("Cannot convert the text: %1")
                                   .arg(QLatin1String(u_errorName(status))));
            break;
        }
        capacity += capacity / 2 + 64;
        out.resize(capacity);
    }
    out.resize(used);
    return out;
}

const UNormalizer2 *normalizer(bool compose)
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *n =
        compose ? unorm2_getNFCInstance(&status) : unorm2_getNFDInstance(&status);
    if (U_FAILURE(status))
        throw AppError(QStringLiteral("Unicode normalization data is missing"));
    return n;
}

// text normalized; most text already is, and only the tail from the first character that is
// not gets rewritten.
QString normalized(QString text, const UNormalizer2 *n)
{
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = static_cast<int32_t>(text.size());
    const int32_t span = unorm2_spanQuickCheckYes(n, uchars(text), length, &status);
    if (U_FAILURE(status) || span == length)
        return text;
    QString tail;
    qsizetype capacity = (length - span) + (length - span) / 4 + 16;
    for (;;) {
        tail.resize(capacity);
        AdviseLargeBuffer(tail.constData(), size_t(capacity) * 2);
        status = U_ZERO_ERROR;
        const int32_t written = unorm2_normalize(n, uchars(text) + span, length - span,
                                                 reinterpret_cast<UChar *>(tail.data()),
                                                 static_cast<int32_t>(capacity), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            capacity = written;
            continue;
        }
        if (U_FAILURE(status))
            throw AppError(QStringLiteral("Cannot normalize the text"));
        tail.resize(written);
        break;
    }
    // One buffer for the result: the part that was already normal, then the rewritten tail.
    QString out;
    out.reserve(span + tail.size());
    AdviseLargeBuffer(out.constData(), size_t(out.capacity()) * 2);
    out.append(QStringView(text).left(span));
    out.append(tail);
    return out;
}

// How windows-1258 stores each BMP character: as itself when the page holds it, or as a
// replacement of up to four characters, built once from the canonical decompositions.
class Cp1258Table
{
public:
    Cp1258Table()
    {
        Converter converter = openConverter(QByteArrayLiteral("windows-1258"));
        UErrorCode status = U_ZERO_ERROR;
        USet *set = uset_openEmpty();
        ucnv_getUnicodeSet(converter.get(), set, UCNV_ROUNDTRIP_SET, &status);
        for (UChar32 c = 0; c < 0x10000; ++c)
            m_held[static_cast<size_t>(c)] = uset_contains(set, c);
        uset_close(set);
        m_entry.assign(0x10000, 0);
        m_pool.push_back(0);
        for (char16_t c = 0x80; c < 0xFFFF; ++c) {
            if (!m_held[c] && !QChar::isSurrogate(c))
                addReplacement(c);
        }
        // What each held letter and held combining mark compose to (NFC).
        const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
        for (char16_t mark = 0x0300; mark < 0x0370; ++mark) {
            if (!m_held[mark])
                continue;
            for (char16_t base = 0x41; base < 0xFFFF; ++base) {
                if (!m_held[base] || u_getCombiningClass(base) != 0)
                    continue;
                // Normalized as a whole, not just paired: U+00EA and a dot below become U+1EC7.
                const UChar pair[2] = {base, mark};
                UChar composed[4];
                status = U_ZERO_ERROR;
                if (unorm2_normalize(nfc, pair, 2, composed, 4, &status) == 1 && U_SUCCESS(status))
                    m_composed.emplace(key(base, mark), composed[0]);
            }
        }
    }

    // What the page's text is in NFC: each letter followed by one tone mark composed into one
    // character. Gives false for text with several marks in a row, which needs full NFC.
    bool compose(QString &text) const
    {
        char16_t *const data = reinterpret_cast<char16_t *>(text.data());
        const qsizetype size = text.size();
        qsizetype out = 0;
        for (qsizetype in = 0; in < size; ++in) {
            const char16_t c = data[in];
            if (c >= 0x0300 && c < 0x0370) {
                if (in + 1 < size && data[in + 1] >= 0x0300 && data[in + 1] < 0x0370)
                    return false;
                const auto pair =
                    out > 0 ? m_composed.find(key(data[out - 1], c)) : m_composed.end();
                if (pair != m_composed.end()) {
                    data[out - 1] = pair->second;
                    continue;
                }
            }
            data[out++] = c;
        }
        text.truncate(out);
        return true;
    }

    bool held(char16_t c) const { return m_held[c]; }
    // The replacement of c, empty when c has none.
    QStringView replacement(char16_t c) const
    {
        const uint32_t entry = m_entry[c];
        return QStringView(m_pool.data() + (entry >> 3), entry & 7);
    }

private:
    // U+1EA4 (A with circumflex and acute) decomposes to A U+0302 U+0301, composed again as far
    // as the page holds the result: U+00C2 U+0301, stored as C2 EC. A mark joins the base
    // unless a mark left out before it blocks it (same or higher class), as in canonical
    // composition: e + dot below + circumflex gives U+00EA and the dot below.
    void addReplacement(char16_t c)
    {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2 *nfd = unorm2_getNFDInstance(&status);
        const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
        UChar decomposition[16];
        const int32_t length = unorm2_getDecomposition(nfd, c, decomposition, 16, &status);
        if (U_FAILURE(status) || length <= 1 || length > 4 || QChar::isSurrogate(decomposition[0]))
            return;
        char16_t base = decomposition[0];
        char16_t marks[4];
        int markCount = 0;
        uint8_t blocking = 0;
        for (int32_t i = 1; i < length; ++i) {
            const char16_t mark = decomposition[i];
            const uint8_t markClass = u_getCombiningClass(mark);
            const UChar32 pair = unorm2_composePair(nfc, base, mark);
            if (pair >= 0 && pair < 0x10000 && m_held[static_cast<size_t>(pair)] &&
                (markCount == 0 || blocking < markClass)) {
                base = static_cast<char16_t>(pair);
            } else {
                marks[markCount++] = mark;
                blocking = std::max(blocking, markClass);
            }
        }
        if (!m_held[base])
            return; // no better than the "?" the converter writes for c itself
        m_entry[c] =
            static_cast<uint32_t>(m_pool.size() << 3) | static_cast<uint32_t>(1 + markCount);
        m_pool.push_back(base);
        m_pool.insert(m_pool.end(), marks, marks + markCount);
    }

    static uint32_t key(char16_t base, char16_t mark) { return uint32_t(base) << 16 | mark; }

    std::bitset<0x10000> m_held;
    std::unordered_map<uint32_t, char16_t> m_composed; // base << 16 | mark -> composed
    std::vector<uint32_t> m_entry;                     // offset in m_pool << 3 | length
    std::vector<char16_t> m_pool;
};

// text in the form windows-1258 stores: composed (NFC), then every character the page lacks
// replaced by its base letter and combining tone marks.
const Cp1258Table &cp1258Table()
{
    static const Cp1258Table table;
    return table;
}

QString decomposeFor1258(QStringView text)
{
    const Cp1258Table &table = cp1258Table();
    const UNormalizer2 *nfc = normalizer(true);
    UErrorCode status = U_ZERO_ERROR;
    QString composedCopy;
    QStringView composed = text;
    if (unorm2_spanQuickCheckYes(nfc, uchars(text), static_cast<int32_t>(text.size()), &status) !=
        text.size()) {
        composedCopy = normalized(text.toString(), nfc);
        composed = composedCopy;
    }
    // A replacement is at most four characters for one.
    QString out;
    out.resize(composed.size() + composed.size() / 2 + 16);
    AdviseLargeBuffer(out.constData(), size_t(out.size()) * 2);
    char16_t *o = reinterpret_cast<char16_t *>(out.data());
    char16_t *limit = o + out.size() - 4;
    for (const QChar ch : composed) {
        const char16_t c = ch.unicode();
        if (o >= limit) {
            const qsizetype used = o - reinterpret_cast<char16_t *>(out.data());
            out.resize(out.size() + out.size() / 2 + 16);
            o = reinterpret_cast<char16_t *>(out.data()) + used;
            limit = reinterpret_cast<char16_t *>(out.data()) + out.size() - 4;
        }
        if (c < 0x80 || table.held(c)) {
            *o++ = c;
            continue;
        }
        const QStringView replacement = table.replacement(c);
        if (replacement.isEmpty()) {
            *o++ = c;
            continue;
        }
        for (const QChar r : replacement)
            *o++ = r.unicode();
    }
    out.truncate(o - reinterpret_cast<char16_t *>(out.data()));
    return out;
}

QByteArray swappedUtf16(QStringView text, QByteArrayView prefix, bool bigEndian)
{
    QByteArray out;
    out.resize(prefix.size() + text.size() * 2);
    AdviseLargeBuffer(out.data(), size_t(out.size()));
    std::copy(prefix.begin(), prefix.end(), out.data());
    char *const body = out.data() + prefix.size();
    if (text.isEmpty())
        return out; // an empty view may have no data pointer at all
    if (bigEndian)
        qToBigEndian<char16_t>(text.utf16(), text.size(), body);
    else
        qToLittleEndian<char16_t>(text.utf16(), text.size(), body);
    return out;
}

QString utf16FromBytes(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype units = bytes.size() / 2;
    QString out;
    out.resize(units + (bytes.size() % 2));
    AdviseLargeBuffer(out.data(), size_t(out.size()) * 2);
    if (units == 0) {
        // No unit to convert; empty bytes may have no data pointer at all.
    } else if (bigEndian)
        qFromBigEndian<char16_t>(bytes.data(), units, out.data());
    else
        qFromLittleEndian<char16_t>(bytes.data(), units, out.data());
    if (bytes.size() % 2)
        out[units] = QChar::ReplacementCharacter; // a lone last byte is half a character
    return out;
}

} // namespace

TextEncoding TextEncoding::fromName(const QByteArray &name, bool withMark)
{
    const auto mark = [withMark](const char *bytes, int size) {
        return withMark ? QByteArray(bytes, size) : QByteArray();
    };
    if (name == "UTF-16LE")
        return TextEncoding(Kind::Utf16LE, name, mark("\xFF\xFE", 2), false);
    if (name == "UTF-16BE")
        return TextEncoding(Kind::Utf16BE, name, mark("\xFE\xFF", 2), false);
    openConverter(name); // throws when ICU does not know it
    const QByteArray bom = name == "UTF-8" ? mark("\xEF\xBB\xBF", 3) : QByteArray();
    return TextEncoding(Kind::Icu, name, bom, name == "windows-1258");
}

QByteArray TextEncoding::encode(QStringView text, QByteArrayView prefix) const
{
    if (m_kind != Kind::Icu)
        return swappedUtf16(text, prefix, m_kind == Kind::Utf16BE);
    Converter converter = openConverter(m_name);
    if (m_composed)
        return fromUnicode(converter.get(), decomposeFor1258(text), prefix);
    return fromUnicode(converter.get(), text, prefix);
}

QString TextEncoding::decode(QByteArrayView bytes) const
{
    if (m_kind != Kind::Icu)
        return utf16FromBytes(bytes, m_kind == Kind::Utf16BE);
    Converter converter = openConverter(m_name);
    QString text = toUnicode(converter.get(), bytes);
    if (m_composed && !cp1258Table().compose(text))
        return normalized(std::move(text), normalizer(true));
    return text;
}

QByteArray LocaleCodeset()
{
    const char *codeset = nl_langinfo(CODESET);
    if (!codeset || !*codeset)
        return QByteArrayLiteral("UTF-8");
    return QByteArray(codeset);
}

QByteArray EncodingNameFromIndex(int index)
{
    if (index >= 0 && index < EntryCount)
        return QByteArray(EntryNames[static_cast<size_t>(index)]);
    return LocaleCodeset();
}

TextEncoding EncodingFromIndex(int index)
{
    // The locale's character set is written without a mark, even when it is UTF-8.
    return TextEncoding::fromName(EncodingNameFromIndex(index), index >= 0 && index < EntryCount);
}
