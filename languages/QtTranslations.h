// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QTranslator;

// Qt's own translations of its standard dialogs (file, font and print dialogs, message box
// buttons, the text editors' context menu), installed for the interface language. Languages that
// Qt has no translation for show those dialogs in English.
class QtTranslations
{
public:
    // Installs Qt's translation for interface language k in place of the one installed before;
    // true when Qt has one for k.
    static bool apply(int k);

    // The locale name Qt's translation files use for LanguageIndex k ("de", "he", "zh_CN").
    static QString localeName(int k);
    // Where Qt's translation files are.
    static QString folder();
};
