// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// How text is turned into bytes and back for one entry of the text-file encoding list, and which
// byte order mark belongs to it. A value type: copying it is cheap, and every conversion opens
// its own converter, so one value may be used from several threads.
//
// Code pages are ICU's Windows tables. A character a code page cannot hold is written as "?";
// bytes that mean nothing in the encoding are read as U+FFFD. Code page 1258 holds Vietnamese as
// base letter plus combining tone mark, so text is decomposed as far as the table needs before
// encoding and composed (NFC) after decoding.
class TextEncoding
{
public:
    enum class Kind { Utf16LE, Utf16BE, Icu };

    // The ICU converter name (or "UTF-16LE"/"UTF-16BE"); withMark gives UTF-16 and UTF-8 their
    // byte order mark. Throws AppError "Invalid code page" when ICU has no converter of that name.
    static TextEncoding fromName(const QByteArray &name, bool withMark = true);

    Kind kind() const { return m_kind; }
    const QByteArray &name() const { return m_name; }
    // FF FE, FE FF, EF BB BF, or empty for UTF-7 and every code page.
    const QByteArray &byteOrderMark() const { return m_bom; }
    bool isUtf16() const { return m_kind != Kind::Icu; }

    // The bytes of text after prefix (the mark, when a file is written), in one buffer.
    QByteArray encode(QStringView text, QByteArrayView prefix = {}) const;
    // The text of bytes (which carry no mark).
    QString decode(QByteArrayView bytes) const;

    // The characters of text that this encoding cannot hold and encode() writes as "?": how
    // many, the first of them and the line it is on (counted from 1).
    struct Unstorable
    {
        qsizetype count = 0;
        char32_t first = 0;
        qsizetype firstLine = 0;
    };
    Unstorable unstorable(QStringView text) const;

    // The name people know the encoding by: "windows-1251", "shift_jis", "UTF-8".
    QString displayName() const;

    bool operator==(const TextEncoding &other) const
    {
        return m_kind == other.m_kind && m_name == other.m_name;
    }

private:
    TextEncoding(Kind kind, QByteArray name, QByteArray bom, bool composed)
        : m_kind(kind)
        , m_name(std::move(name))
        , m_bom(std::move(bom))
        , m_composed(composed)
    {
    }

    Kind m_kind = Kind::Icu;
    QByteArray m_name;
    QByteArray m_bom;
    bool m_composed = false; // stores Vietnamese tone marks as combining characters (1258)
};

// The encoding of entry index (0..17) of the text-file encoding list; -1 and every other index
// give the locale's character set. Throws AppError "Invalid code page" when ICU lacks it.
TextEncoding EncodingFromIndex(int index);

// The ICU converter name of list entry index, or the locale's character set outside 0..17.
QByteArray EncodingNameFromIndex(int index);

// What a file's bytes say about their encoding: a byte order mark (UTF-8, UTF-16 of either byte
// order) decides; else bytes that are valid UTF-8 are UTF-8; else ICU's charset detector names
// the most likely encoding, mapped to the Windows table it stands for (ISO-8859-1 to
// windows-1252, Shift_JIS to windows-31j, ...). The list entry index when the encoding is one of
// the list's, else -1.
struct DetectedEncoding
{
    enum class By { ByteOrderMark, Content };
    QByteArray name;
    int index = -1;
    By by = By::Content;
};
DetectedEncoding DetectEncoding(QByteArrayView bytes);

// The character set of the current locale (nl_langinfo(CODESET)), "UTF-8" when it names none.
QByteArray LocaleCodeset();
