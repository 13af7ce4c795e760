// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "panes/TextEncoding.h"

#include "core/AppError.h"
#include "panes/LargeBuffer.h"

#include <QtEndian>

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucsdet.h>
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

    // The page's text with each letter and the tone mark after it composed into one character
    // where that gives one character, as NFC does: quick, and all most Vietnamese text needs.
    // Each step keeps the text canonically equivalent, so full NFC afterwards gives the same as
    // on the text read.
    void compose(QString &text) const
    {
        char16_t *const data = reinterpret_cast<char16_t *>(text.data());
        const qsizetype size = text.size();
        qsizetype out = 0;
        for (qsizetype in = 0; in < size; ++in) {
            const char16_t c = data[in];
            if (c >= 0x0300 && c < 0x0370) {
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
    }

    bool held(char16_t c) const { return m_held[c]; }
    // The replacement of c, empty when c has none.
    QStringView replacement(char16_t c) const
    {
        const uint32_t entry = m_entry[c];
        return QStringView(m_pool.data() + (entry >> 3), entry & 7);
    }

    // A letter with the marks after it, decomposed (NFD), composed again as far as the page
    // holds the result: A U+0302 U+0301 (U+1EA4) gives U+00C2 U+0301, stored as C2 EC. A mark
    // joins the letter unless a mark left out before it blocks it (same or higher class), as in
    // canonical composition: e + dot below + circumflex gives U+00EA and the dot below. Appends
    // to out; gives false, appending nothing, when the page does not hold the bare letter.
    bool recompose(QStringView decomposed, QString &out) const
    {
        if (decomposed.isEmpty())
            return false;
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
        char16_t base = decomposed[0].unicode();
        if (QChar::isSurrogate(base) || u_getCombiningClass(base) != 0)
            return false;
        QString marks;
        uint8_t blocking = 0;
        for (const QChar ch : decomposed.sliced(1)) {
            const char16_t mark = ch.unicode();
            const uint8_t markClass = u_getCombiningClass(mark);
            const UChar32 pair = unorm2_composePair(nfc, base, mark);
            if (pair >= 0 && pair < 0x10000 && m_held[static_cast<size_t>(pair)] &&
                (marks.isEmpty() || blocking < markClass)) {
                base = static_cast<char16_t>(pair);
            } else {
                marks.append(ch);
                blocking = std::max(blocking, markClass);
            }
        }
        if (!m_held[base])
            return false;
        out.append(QChar(base));
        out.append(marks);
        return true;
    }

private:
    void addReplacement(char16_t c)
    {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2 *nfd = unorm2_getNFDInstance(&status);
        UChar decomposition[16];
        const int32_t length = unorm2_getDecomposition(nfd, c, decomposition, 16, &status);
        if (U_FAILURE(status) || length <= 1 || length > 4)
            return;
        QString replacement;
        if (!recompose(QStringView(decomposition, length), replacement))
            return; // no better than the "?" the converter writes for c itself
        m_entry[c] =
            static_cast<uint32_t>(m_pool.size() << 3) | static_cast<uint32_t>(replacement.size());
        for (const QChar r : replacement)
            m_pool.push_back(r.unicode());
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

bool isMark(char16_t c)
{
    return c >= 0x0300 && u_getCombiningClass(c) != 0;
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
    const auto held = [&table](char16_t c) { return c < 0x80 || table.held(c); };
    // Runs of what the page holds are copied whole; each letter-and-marks sequence with a
    // character the page lacks is rewritten.
    QString out;
    out.reserve(composed.size() + composed.size() / 8 + 16);
    AdviseLargeBuffer(out.constData(), size_t(out.capacity()) * 2);
    const qsizetype size = composed.size();
    qsizetype run = 0;
    for (qsizetype i = 0; i < size;) {
        qsizetype end = i + 1;
        bool allHeld = held(composed[i].unicode());
        for (; end < size && isMark(composed[end].unicode()); ++end)
            allHeld = allHeld && held(composed[end].unicode());
        if (allHeld) {
            i = end;
            continue;
        }
        out.append(composed.sliced(run, i - run));
        const QStringView sequence = composed.sliced(i, end - i);
        if (sequence.size() == 1) {
            const QStringView replacement = table.replacement(sequence[0].unicode());
            out.append(replacement.isEmpty() ? sequence : replacement);
        } else if (!table.recompose(normalized(sequence.toString(), normalizer(false)), out)) {
            // Marks on a letter the page lacks even bare (a Greek letter): written as "?".
            out.append(sequence);
        }
        run = i = end;
    }
    out.append(composed.sliced(run));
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

// What a count of unstorable characters has found so far.
struct UnstorableCount
{
    const UChar *start = nullptr;
    qsizetype count = 0;
    UChar32 first = 0;
    qsizetype firstOffset = 0;
};

// Counts each character the converter has no bytes for and writes nothing in its place.
void countUnstorable(const void *context, UConverterFromUnicodeArgs *args, const UChar *,
                     int32_t length, UChar32 codePoint, UConverterCallbackReason reason,
                     UErrorCode *status)
{
    if (reason > UCNV_IRREGULAR)
        return;
    auto *found = static_cast<UnstorableCount *>(const_cast<void *>(context));
    if (found->count++ == 0) {
        found->first = codePoint;
        found->firstOffset = std::max<qsizetype>(0, (args->source - found->start) - length);
    }
    *status = U_ZERO_ERROR;
}

// The line (from 1) that offset lies on; CR LF, a lone CR and a lone LF each end a line.
qsizetype lineOf(QStringView text, qsizetype offset)
{
    qsizetype line = 1;
    const qsizetype end = std::min(offset, text.size());
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text[i];
        if (c == u'\n' || (c == u'\r' && (i + 1 >= text.size() || text[i + 1] != u'\n')))
            ++line;
    }
    return line;
}

bool validUtf8(QByteArrayView bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    Converter converter(ucnv_open("UTF-8", &status));
    if (U_FAILURE(status))
        return false;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    const char *source = bytes.data();
    const char *const end = source + bytes.size();
    UChar buffer[4096];
    for (;;) {
        UChar *target = buffer;
        status = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, buffer + 4096, &source, end, nullptr, true,
                       &status);
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        return U_SUCCESS(status);
    }
}

// ICU's detector names the standard an encoding follows; files on a desktop are written with the
// Windows tables that extend them.
QByteArray windowsTableFor(const QByteArray &detected)
{
    static const std::pair<const char *, const char *> tables[] = {
        {"ISO-8859-1", "windows-1252"},   {"ISO-8859-2", "windows-1250"},
        {"ISO-8859-7", "windows-1253"},   {"ISO-8859-8", "windows-1255"},
        {"ISO-8859-8-I", "windows-1255"}, {"ISO-8859-9", "windows-1254"},
        {"Shift_JIS", "windows-31j"},     {"GB18030", "windows-936-2000"},
        {"Big5", "windows-950-2000"},     {"EUC-KR", "windows-949-2000"},
    };
    for (const auto &[standard, table] : tables) {
        if (detected == standard)
            return table;
    }
    return detected;
}

} // namespace

TextEncoding::Unstorable TextEncoding::unstorable(QStringView text) const
{
    // UTF-16 holds every code unit, lone surrogates included, as it stands.
    if (m_kind != Kind::Icu || text.isEmpty())
        return {};
    QString decomposed;
    QStringView input = text;
    if (m_composed) {
        decomposed = decomposeFor1258(text);
        input = decomposed;
    }
    Converter converter = openConverter(m_name);
    UnstorableCount found;
    found.start = uchars(input);
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter.get(), countUnstorable, &found, nullptr, nullptr, &status);
    const UChar *source = found.start;
    const UChar *const sourceEnd = source + input.size();
    std::array<char, 64 * 1024> scratch;
    for (;;) {
        char *target = scratch.data();
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter.get(), &target, scratch.data() + scratch.size(), &source,
                         sourceEnd, nullptr, true, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR)
            break;
    }
    if (found.count == 0)
        return {};
    return {found.count, char32_t(found.first), lineOf(input, found.firstOffset)};
}

QString TextEncoding::displayName() const
{
    static const std::pair<const char *, const char *> names[] = {
        {"UTF-16LE", "UTF-16LE"},
        {"UTF-16BE", "UTF-16BE"},
        {"windows-874-2000", "windows-874"},
        {"windows-31j", "shift_jis"},
        {"windows-936-2000", "gb2312"},
        {"windows-949-2000", "ks_c_5601-1987"},
        {"windows-950-2000", "big5"},
    };
    for (const auto &[icu, shown] : names) {
        if (m_name == icu)
            return QString::fromLatin1(shown);
    }
    return QString::fromLatin1(m_name);
}

DetectedEncoding DetectEncoding(QByteArrayView bytes)
{
    const auto entry = [](const QByteArray &name) {
        for (int i = 0; i < EntryCount; ++i) {
            if (name == EntryNames[static_cast<size_t>(i)])
                return i;
        }
        return -1;
    };
    const auto found = [&entry](const char *name, DetectedEncoding::By by) {
        return DetectedEncoding{QByteArray(name), entry(QByteArray(name)), by};
    };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return found("UTF-8", DetectedEncoding::By::ByteOrderMark);
    if (bytes.startsWith("\xFF\xFE"))
        return found("UTF-16LE", DetectedEncoding::By::ByteOrderMark);
    if (bytes.startsWith("\xFE\xFF"))
        return found("UTF-16BE", DetectedEncoding::By::ByteOrderMark);
    if (validUtf8(bytes))
        return found("UTF-8", DetectedEncoding::By::Content);

    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector *detector = ucsdet_open(&status);
    QByteArray name;
    if (U_SUCCESS(status)) {
        // The detector looks at the start of the text; a few hundred kilobytes are plenty.
        const int32_t size = static_cast<int32_t>(std::min<qsizetype>(bytes.size(), 256 * 1024));
        ucsdet_setText(detector, bytes.data(), size, &status);
        const UCharsetMatch *match = ucsdet_detect(detector, &status);
        if (U_SUCCESS(status) && match) {
            const char *matched = ucsdet_getName(match, &status);
            if (U_SUCCESS(status) && matched)
                name = windowsTableFor(QByteArray(matched));
        }
        ucsdet_close(detector);
    }
    // A name the converters do not know (or no answer) leaves the locale's character set.
    status = U_ZERO_ERROR;
    if (name.isEmpty() || !Converter(ucnv_open(name.constData(), &status)) || U_FAILURE(status))
        name = LocaleCodeset();
    return DetectedEncoding{name, entry(name), DetectedEncoding::By::Content};
}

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
    if (!m_composed)
        return text;
    // What the quick composition leaves out of NFC (several marks on one letter, a mark after a
    // letter that already has one) is normalized in full.
    cp1258Table().compose(text);
    return normalized(std::move(text), normalizer(true));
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
