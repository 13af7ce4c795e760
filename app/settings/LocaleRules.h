// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QtGlobal>

// Language rules shared by start-up and the window: which language fits a Windows locale
// identifier (LCID) and which languages are written from right to left. All of them are pure and
// may be called from any thread.

// The LanguageIndex (1..52) that fits a Windows locale identifier. The whole identifier is
// compared, so an identifier that carries a non-default sort order (bits 16 and up) gives 1, as
// does every English locale and every locale the program has no interface language for.
int LanguageFromLocale(quint32 lcid);

// True for Arabic (12), Hebrew (14), Persian (39) and Yiddish (52), false for anything else.
bool IsRightToLeftLanguage(int n);

// The Windows locale identifier for a Qt locale's language, script and territory. An exact
// language and territory match wins; otherwise the language's main identifier (chosen by script
// where that matters, as for Chinese and Serbian); 1033 (English, United States) when the
// language has none.
quint32 LocaleIdFor(QLocale::Language language, QLocale::Script script,
                    QLocale::Territory territory);

// The user's locale identifier: LocaleIdFor() of QLocale::system(); 1033 when nothing fits.
quint32 UserLocaleId();
