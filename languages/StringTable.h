// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The built-in string table. Ids are laid out as:
//   n                       code of language n (1..52) for the translation service
//   100 + n                 number of language n's flag picture in the image list
//   1000 * k + n            name of language n in interface language k
//   1000 * k + 101 .. 136   interface texts of language k
//   1000 * k + 201 .. 218   names of the 18 text-file encodings in language k

constexpr int LanguageCount = 52;
constexpr int EncodingCount = 18;

// The text stored under id, or the empty text. Safe from any thread. The texts of a block of
// 1000 ids (one interface language) are read on the first lookup in that block; after that a
// lookup there allocates nothing.
QString LoadText(int id);

// Problems found while reading the table's data files (malformed lines, ids out of range,
// duplicates). Empty for a sound table; the tests check it.
QStringList StringTableProblems();
