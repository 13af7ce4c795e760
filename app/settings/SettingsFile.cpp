// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings/SettingsFile.h"

#include "core/AppError.h"

#include <QStringDecoder>

namespace {

// Longest line the writer makes of a hex list, the continuation backslash included.
constexpr int HexLineWidth = 80;

// Joins two bytes into one UTF-16 unit, low byte first, so 41 00 gives "A". An odd last byte is
// dropped without an error; plainText() rules odd sizes out beforehand, TextFromValue() does not.
QString unitsFromLittleEndian(const QByteArray &data)
{
    QString text;
    text.reserve(data.size() / 2);
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        const auto low = static_cast<uchar>(data[i]);
        const auto high = static_cast<uchar>(data[i + 1]);
        text.append(QChar(static_cast<char16_t>(low | (high << 8))));
    }
    return text;
}

// Escapes just the two characters that readQuoted() unescapes, so C:\a is written as "C:\\a". A
// line break would go out raw and split the line, which is why plainText() and setValue() refuse
// text and names that hold one.
QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == u'\\' || c == u'"') {
            out += u'\\';
        }
        out += c;
    }
    out += u'"';
    return out;
}

// The text of a REG_SZ whose bytes are exactly what the quoted form gives back, or nullopt when
// only a hex list can hold them (odd size, no terminator, inner zeros, line breaks, broken
// surrogate pairs).
std::optional<QString> plainText(const RegValue &value)
{
    const QByteArray &data = value.data;
    // The size test stands first because the two index reads need at least two bytes.
    if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 1] != '\0' ||
        data[data.size() - 2] != '\0') {
        return std::nullopt;
    }
    // The terminator comes off before the search for zeros, so that only an inner zero counts
    // against the text.
    const QString text = unitsFromLittleEndian(data.chopped(2));
    if (text.contains(QChar(0)) || text.contains(u'\r') || text.contains(u'\n') ||
        !QStringView(text).isValidUtf16()) {
        return std::nullopt;
    }
    return text;
}

// Picks the most readable form that still gives back the same type and bytes. A text that
// plainText() refuses and a dword that is not four bytes long both fall through to the hex list,
// which can hold any data.
QString formatValue(const QString &name, const RegValue &value)
{
    // The empty name is written as a bare @, which parse() turns back into the empty name.
    QString line = (name.isEmpty() ? QStringLiteral("@") : quoted(name)) + u'=';
    if (value.type == RegType::Sz) {
        if (const auto text = plainText(value)) {
            return line + quoted(*text) + u'\n';
        }
    }
    if (value.type == RegType::Dword && value.data.size() == 4) {
        // Type and size were checked just above, so this call cannot throw. The cast to unsigned
        // makes a stored -1 come out as ffffffff; 30 comes out as 0000001e.
        const auto number = static_cast<quint32>(IntegerFromValue(value, name));
        return line + QStringLiteral("dword:%1\n").arg(number, 8, 16, QLatin1Char('0'));
    }
    line += value.type == RegType::Binary ? QStringLiteral("hex:")
                                          : QStringLiteral("hex(%1):").arg(value.type, 0, 16);
    QString out;
    int bytesOnLine = 0;
    for (qsizetype i = 0; i < value.data.size(); ++i) {
        QString piece =
            QStringLiteral("%1").arg(static_cast<uchar>(value.data[i]), 2, 16, QLatin1Char('0'));
        if (i + 1 < value.data.size()) {
            piece += u',';
        }
        // The extra 1 keeps room for the backslash. A continuation line thus holds 25 bytes with
        // their commas (2 + 25 * 3 + 1 = 78), as one more with its comma would need 81. The first
        // byte stays beside the name however long that is, so a long name can push its line past
        // the width.
        if (bytesOnLine > 0 && line.size() + piece.size() + 1 > HexLineWidth) {
            out += line + QStringLiteral("\\\n");
            line = QStringLiteral("  ");
            bytesOnLine = 0;
        }
        line += piece;
        ++bytesOnLine;
    }
    // A value without data ends right after the colon, and readHexBytes() reads that back as zero
    // bytes.
    return out + line + u'\n';
}

// Reads a quoted text starting at s[pos] == '"'. On success pos is just past the closing quote.
// A backslash escapes "\" and the quote; before any other character it stands for itself.
std::optional<QString> readQuoted(QStringView s, qsizetype &pos)
{
    // On failure pos keeps its old value, as it is set only once the closing quote is found.
    QString out;
    for (qsizetype i = pos + 1; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'"') {
            pos = i + 1;
            return out;
        }
        // The escaped character is consumed here, so an escaped quote does not end the text: "a\"
        // has no closing quote left and fails.
        if (c == u'\\' && i + 1 < s.size() && (s[i + 1] == u'\\' || s[i + 1] == u'"')) {
            out += s[++i];
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// The digit limit also rules out overflow: with at most 8 hex digits the number fits 32 bits.
// Signs are refused explicitly because toUInt() may accept them.
std::optional<quint32> readHexNumber(QStringView digits, int maxDigits)
{
    if (digits.isEmpty() || digits.size() > maxDigits) {
        return std::nullopt;
    }
    bool ok = false;
    const uint number = digits.toUInt(&ok, 16);
    if (!ok || digits.startsWith(u'+') || digits.startsWith(u'-')) {
        return std::nullopt;
    }
    return number;
}

std::optional<QByteArray> readHexBytes(QStringView list)
{
    QByteArray bytes;
    list = list.trimmed();
    if (list.isEmpty()) {
        return bytes;
    }
    const auto parts = list.split(u',');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView part = parts[i].trimmed();
        // "01,02," gives two bytes, whereas the gap in "01,,02" reaches readHexNumber() as an
        // empty part and fails the whole list.
        if (part.isEmpty() && i + 1 == parts.size() && i > 0) {
            break; // a trailing comma
        }
        const auto byte = readHexNumber(part, 2);
        if (!byte) {
            return std::nullopt;
        }
        bytes.append(static_cast<char>(*byte));
    }
    return bytes;
}

// The byte order mark decides the encoding: FF FE means UTF-16LE, anything else is taken as UTF-8
// with or without its own mark. One bad sequence refuses the whole text, so damaged characters are
// never replaced silently and then saved.
std::optional<QString> decodeText(const QByteArray &bytes)
{
    const bool utf16 = bytes.startsWith("\xff\xfe");
    QStringDecoder decoder(utf16 ? QStringDecoder::Utf16LE : QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless);
    const qsizetype skip = utf16 ? 2 : bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
    QString text = decoder.decode(QByteArrayView(bytes).sliced(skip));
    // Qt's UTF-16 decoder passes a lone surrogate through; no text could be written back with it.
    if (decoder.hasError() || (utf16 && (bytes.size() - skip) % 2 != 0) ||
        !QStringView(text).isValidUtf16()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

// Lays the number out low byte first, as IntegerFromValue() expects: 30 becomes 1e 00 00 00.
RegValue DwordValue(quint32 value)
{
    QByteArray data(4, '\0');
    for (int i = 0; i < 4; ++i) {
        data[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    }
    return {RegType::Dword, data};
}

// The two zero bytes at the end are part of the data, even for an empty text; without them
// plainText() would refuse the value and it would be written as a hex list.
RegValue TextValue(const QString &text, quint32 type)
{
    QByteArray data;
    data.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        data.append(static_cast<char>(c.unicode() & 0xff));
        data.append(static_cast<char>(c.unicode() >> 8));
    }
    data.append(2, '\0');
    return {type, data};
}

qint32 IntegerFromValue(const std::optional<RegValue> &value, const QString &name)
{
    // Size is tested before type, so a text longer than four bytes is reported as failed data and
    // not as a wrong type.
    if (!value || value->data.size() > 4) {
        throw AppError(QStringLiteral("Failed to get data for '%1'").arg(name));
    }
    if (value->type != RegType::Dword) {
        throw AppError(QStringLiteral("Invalid data type for '%1'").arg(name));
    }
    // Fewer than four bytes are accepted and the absent high ones count as zero: 1e 00 gives 30,
    // no data gives 0. The cast to uchar stops a byte of 80 or more from being sign-extended over
    // the higher ones.
    quint32 number = 0;
    for (qsizetype i = 0; i < value->data.size(); ++i) {
        number |= quint32(static_cast<uchar>(value->data[i])) << (8 * i);
    }
    return static_cast<qint32>(number);
}

QString TextFromValue(const std::optional<RegValue> &value, const QString &name)
{
    if (!value) {
        return {};
    }
    if (value->type != RegType::Sz && value->type != RegType::ExpandSz) {
        throw AppError(QStringLiteral("Invalid data type for '%1'").arg(name));
    }
    // Data without a terminator is taken whole; otherwise the cut below drops the first zero and
    // what follows it.
    QString text = unitsFromLittleEndian(value->data);
    const qsizetype end = text.indexOf(QChar(0));
    if (end >= 0) {
        text.truncate(end);
    }
    return text;
}

// Goes through the lines once and stops at the first fault, giving no partial result. Values enter
// through setValue(), so a repeated name keeps its first place but takes the last value, and a key
// that appears twice is merged into one section. The error text is touched only on failure.
std::optional<SettingsFile> SettingsFile::parse(const QByteArray &bytes, QString *error)
{
    const auto fail = [error](qsizetype line, const QString &what) -> std::optional<SettingsFile> {
        if (error != nullptr) {
            *error = line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(what) : what;
        }
        return std::nullopt;
    };

    const auto text = decodeText(bytes);
    if (!text) {
        return fail(0, QStringLiteral("the file is neither UTF-8 nor UTF-16LE text"));
    }
    QStringList lines = text->split(u'\n');
    for (QString &line : lines) {
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
    }

    SettingsFile file;
    bool sawHeader = false;
    Section *section = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype lineNumber = i + 1;
        const QString line = lines[i].trimmed();
        if (line.isEmpty()) {
            continue;
        }
        if (!sawHeader) {
            // The header has to be the first line that is not blank; even a comment before it is
            // refused.
            if (line != QLatin1String(Header)) {
                return fail(lineNumber, QStringLiteral("expected \"%1\"").arg(Header));
            }
            sawHeader = true;
            continue;
        }
        // A comment is stored among the entries of its section, so serialise() puts it back
        // between the same values. Those before the first key have no section and are kept apart.
        if (line.startsWith(u';')) {
            Entry comment;
            comment.isComment = true;
            comment.text = line;
            if (section != nullptr) {
                section->entries.append(comment);
            } else {
                file.m_leadingComments.append(line);
            }
            continue;
        }
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']') || line.size() < 3) {
                return fail(lineNumber, QStringLiteral("malformed key line"));
            }
            const QString name = line.mid(1, line.size() - 2);
            // Adding a section can move the others in memory, so the pointer is looked up again
            // after each key line.
            file.addSection(name);
            section = file.findSection(name);
            continue;
        }
        if (section == nullptr) {
            return fail(lineNumber, QStringLiteral("value outside of a key"));
        }

        // Stays empty for @, the key's default value.
        QString name;
        qsizetype pos = 0;
        if (line.startsWith(u'@')) {
            pos = 1;
        } else if (line.startsWith(u'"')) {
            const auto quotedName = readQuoted(line, pos);
            if (!quotedName) {
                return fail(lineNumber, QStringLiteral("unterminated value name"));
            }
            name = *quotedName;
        } else {
            return fail(lineNumber, QStringLiteral("expected a value name"));
        }
        while (pos < line.size() && line[pos].isSpace()) {
            ++pos;
        }
        if (pos >= line.size() || line[pos] != u'=') {
            return fail(lineNumber, QStringLiteral("expected \"=\" after the value name"));
        }
        const QStringView data = QStringView(line).mid(pos + 1).trimmed();

        RegValue value;
        if (data.startsWith(u'"')) {
            // Counts from the start of data, not of the line. Only blanks may follow the closing
            // quote.
            qsizetype end = 0;
            const auto content = readQuoted(data, end);
            if (!content || !data.mid(end).trimmed().isEmpty()) {
                return fail(lineNumber, QStringLiteral("malformed text value"));
            }
            value = TextValue(*content);
        } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            const auto number = readHexNumber(data.mid(6), 8);
            if (!number) {
                return fail(lineNumber, QStringLiteral("malformed dword value"));
            }
            value = DwordValue(*number);
        } else if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            // "hex:" is binary data, "hex(<type in hex>):" any other type.
            const qsizetype colon = data.indexOf(u':');
            // For "hex(2):" the colon is at 6 and kind is "(2)"; for "hex:" it is empty and the
            // type stays binary.
            const QStringView kind = colon < 0 ? QStringView() : data.mid(3, colon - 3);
            std::optional<quint32> type = RegType::Binary;
            if (!kind.isEmpty()) {
                type = kind.startsWith(u'(') && kind.endsWith(u')')
                           ? readHexNumber(kind.mid(1, kind.size() - 2), 8)
                           : std::nullopt;
            }
            if (colon < 0 || !type) {
                return fail(lineNumber, QStringLiteral("malformed hex value type"));
            }
            value.type = *type;
            // A list goes on over the lines that follow while a line ends in a backslash.
            QString list = data.mid(colon + 1).trimmed().toString();
            // Advancing i here also keeps the outer loop from reading the continuation lines as
            // values of their own. lineNumber does not move, so a fault in the list is reported at
            // the line where the value starts.
            while (list.endsWith(u'\\')) {
                list.chop(1);
                if (++i >= lines.size()) {
                    return fail(lineNumber, QStringLiteral("hex list continues past the end"));
                }
                list += lines[i].trimmed();
            }
            const auto bytesOfValue = readHexBytes(list);
            if (!bytesOfValue) {
                return fail(lineNumber, QStringLiteral("malformed hex list"));
            }
            value.data = *bytesOfValue;
        } else {
            return fail(lineNumber, QStringLiteral("unknown kind of value"));
        }
        // The section exists already, so none is added and the pointer stays valid.
        file.setValue(section->name, name, value);
    }
    if (!sawHeader && !text->trimmed().isEmpty()) {
        return fail(0, QStringLiteral("missing header"));
    }
    // A blank file gets here too and gives an empty store, to which OpenSettings() then adds its
    // key.
    return file;
}

// Writes UTF-8 without a mark and with plain line feeds, whatever encoding was read. Sections,
// values and comments keep their order, but blank lines are laid out anew.
QByteArray SettingsFile::serialise() const
{
    QString out = QLatin1String(Header) + QStringLiteral("\n\n");
    for (const QString &comment : m_leadingComments) {
        out += comment + u'\n';
    }
    if (!m_leadingComments.isEmpty()) {
        out += u'\n';
    }
    for (const Section &section : m_sections) {
        out += u'[' + section.name + QStringLiteral("]\n");
        for (const Entry &entry : section.entries) {
            out += entry.isComment ? entry.text + u'\n' : formatValue(entry.text, entry.value);
        }
        out += u'\n';
    }
    return out.toUtf8();
}

bool SettingsFile::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

// Does nothing when the key exists in any letter case; the spelling first seen is kept.
void SettingsFile::addSection(const QString &section)
{
    if (findSection(section) == nullptr) {
        m_sections.append(Section{section, {}});
    }
}

QStringList SettingsFile::sections() const
{
    QStringList names;
    for (const Section &section : m_sections) {
        names.append(section.name);
    }
    return names;
}

QStringList SettingsFile::valueNames(const QString &section) const
{
    QStringList names;
    if (const Section *found = findSection(section)) {
        for (const Entry &entry : found->entries) {
            if (!entry.isComment) {
                names.append(entry.text);
            }
        }
    }
    return names;
}

std::optional<RegValue> SettingsFile::value(const QString &section, const QString &name) const
{
    if (const Section *found = findSection(section)) {
        for (const Entry &entry : found->entries) {
            // Comments share the text field with value names, so they have to be skipped before
            // comparing.
            if (!entry.isComment && entry.text.compare(name, Qt::CaseInsensitive) == 0) {
                return entry.value;
            }
        }
    }
    return std::nullopt;
}

// Key and value names are written on one line, so a line break in them would make a file that
// parse() rejects or misreads. The data needs no such check, as formatValue() falls back to hex.
// writeValue() turns false into an AppError.
bool SettingsFile::setValue(const QString &section, const QString &name, const RegValue &value)
{
    const auto breaksLine = [](const QString &s) { return s.contains(u'\n') || s.contains(u'\r'); };
    if (section.isEmpty() || breaksLine(section) || breaksLine(name)) {
        return false;
    }
    addSection(section);
    // Cannot be null, since the section was added just above if it was absent.
    Section *found = findSection(section);
    for (Entry &entry : found->entries) {
        if (!entry.isComment && entry.text.compare(name, Qt::CaseInsensitive) == 0) {
            // Only the data and type change; the entry keeps its place and the spelling of its
            // name.
            entry.value = value;
            return true;
        }
    }
    found->entries.append(Entry{false, name, value});
    return true;
}

// The pointer leads into m_sections and is good only until a section is added.
SettingsFile::Section *SettingsFile::findSection(const QString &name)
{
    for (Section &section : m_sections) {
        if (section.name.compare(name, Qt::CaseInsensitive) == 0) {
            return &section;
        }
    }
    return nullptr;
}

const SettingsFile::Section *SettingsFile::findSection(const QString &name) const
{
    return const_cast<SettingsFile *>(this)->findSection(name);
}
