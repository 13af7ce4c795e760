// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The pieces a text is spoken in, in order: whole sentences, several short ones joined, up to
// maxChars characters each; a longer sentence is cut before its last blank in reach (or, without
// one, at maxChars, never inside a surrogate pair). Blanks around pieces are dropped and pieces
// of blanks only are left out, so an empty or blank text gives no piece.
QStringList SpeechPieces(const QString &text, int maxChars = 250);

// The locale that speaks the language of a language code of the catalogue ("en", "zh-CN",
// "iw"); QLocale::c() for a code no locale stands for.
QLocale SpeechLocale(const QString &code);
