// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The language hint: which of the catalogue's languages a text is plainly written in, by CLD2.
// Only results CLD2 calls reliable count; short or mixed texts give nothing.

// The LanguageIndex of text's language, or 0 when CLD2 is not sure or the language is not one
// of the catalogue's.
int DetectTextLanguage(const QString &text);

// The language to offer instead of source (LanguageIndex), or 0 when the text fits the source
// or nothing is plain.
int HintLanguage(const QString &text, int source);
