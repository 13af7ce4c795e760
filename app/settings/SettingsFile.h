// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Value types of the registry, as numbered by Windows.
namespace RegType {
constexpr quint32 None = 0;
constexpr quint32 Sz = 1;
constexpr quint32 ExpandSz = 2;
constexpr quint32 Binary = 3;
constexpr quint32 Dword = 4;
constexpr quint32 DwordBigEndian = 5;
constexpr quint32 MultiSz = 7;
constexpr quint32 Qword = 11;
} // namespace RegType

// One stored value: its type and its raw bytes, exactly as the registry would hold them (texts as
// UTF-16LE with their terminating zero, integers as 4 little-endian bytes).
struct RegValue
{
    quint32 type = RegType::None;
    QByteArray data;

    bool operator==(const RegValue &other) const
    {
        return type == other.type && data == other.data;
    }
    bool operator!=(const RegValue &other) const { return !(*this == other); }
};

// A REG_DWORD of value.
RegValue DwordValue(quint32 value);
// A REG_SZ (or another text type) holding text and one terminating zero character.
RegValue TextValue(const QString &text, quint32 type = RegType::Sz);

// The typed reads of the settings store, with the store's errors (AppError), name being the value
// name the messages show. A missing value is std::nullopt.
//  - integer: missing, or more than 4 bytes: "Failed to get data for '<name>'"; at most 4 bytes
//    but not REG_DWORD: "Invalid data type for '<name>'". Shorter data is zero-extended.
//  - text: missing gives the empty text; a type other than REG_SZ and REG_EXPAND_SZ: "Invalid data
//    type for '<name>'". The text ends at its first zero character and is never expanded.
qint32 IntegerFromValue(const std::optional<RegValue> &value, const QString &name);
QString TextFromValue(const std::optional<RegValue> &value, const QString &name);

// A settings file in the text format of Windows registry exports:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\SOFTWARE\Tavrel\Lexorant\CurrentVersion]
//   "UiLang"=dword:00000001
//   "Hotkey"="Ctrl+O"
//   "Path"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00
//
// Texts in quotes escape "\" and the quote with a backslash; "@" names a key's default value;
// hex lists may go on over lines that end in a backslash; ";" starts a comment line. Reading
// takes UTF-8 (with or without a byte order mark) and UTF-16LE with its byte order mark, as
// regedit writes it, with either line end. Writing gives UTF-8 with LF line ends. Key paths and
// value names compare without regard to case, as in the registry. Sections, values, their order
// and comment lines all survive a parse and a rewrite.
class SettingsFile
{
public:
    static constexpr const char *Header = "Windows Registry Editor Version 5.00";

    // The file for bytes, or std::nullopt with a description of the first fault (line number
    // included) in *error. An empty file is an empty store.
    static std::optional<SettingsFile> parse(const QByteArray &bytes, QString *error = nullptr);
    QByteArray serialise() const;

    bool hasSection(const QString &section) const;
    // Adds an empty section unless it is there.
    void addSection(const QString &section);
    QStringList sections() const;
    QStringList valueNames(const QString &section) const;

    std::optional<RegValue> value(const QString &section, const QString &name) const;
    // Replaces the value (keeping its place) or appends it, adding the section when it is
    // missing. False when the name or the section cannot be written in this format (a line
    // break in it); nothing changes then.
    bool setValue(const QString &section, const QString &name, const RegValue &value);

private:
    struct Entry
    {
        bool isComment = false;
        QString text; // the comment line, or the value name ("" for the default value)
        RegValue value;
    };
    struct Section
    {
        QString name;
        QList<Entry> entries;
    };

    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;

    QList<Section> m_sections;
    QList<QString> m_leadingComments; // comment lines before the first section
};
