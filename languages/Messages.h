// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Messages for the user in the interface language. The program makes its messages in English
// (errors carry them that way, and logs and tests read them so); they are put into the interface
// language where they are shown: the error box and the status line.
//
// A message whose English form is one of the string table's message texts is given in language k
// with the same values; a value that is itself such a message is put into language k too, and a
// value that is a language code becomes that language's name in language k ("from en to de":
// "from English to German"). Any other message keeps its words, its language codes turned into
// names after "from" and "to".
QString LocalizedMessage(const QString &english, int k);

// The offsets (1000 * k + offset) of the message texts that LocalizedMessage() knows.
const QList<int> &MessageTextOffsets();

// The name of the language whose service code is code, in interface language k; empty when code
// is no language's code.
QString LanguageNameForCode(const QString &code, int k);

// text with each %1 .. %9 replaced by the value of that number, in one pass: a value that holds
// "%2" itself stays as it is.
QString FillPlaceholders(const QString &text, const QStringList &values);
