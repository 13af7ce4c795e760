// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing text files in each of the 18 encodings of the list, on any bytes: reading
// gives CR LF line breaks only, a saved text reads back as it was (but for bytes that meant
// nothing in a code page), saving again what was read back changes no byte, and any text can be
// saved.
// Input: one byte choosing the list entry, then the file's bytes.

#include "fuzz/FuzzCheck.h"
#include "panes/TextEncoding.h"
#include "panes/TextFile.h"

namespace {

bool OnlyCrLfBreaks(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) {
            return false;
        }
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const int index = input.byte() % 18;
    const QByteArray bytes = input.rest();
    const TextEncoding encoding = EncodingFromIndex(index);

    const QString text = TextFile::decodeFile(bytes, encoding);
    FUZZ_CHECK(OnlyCrLfBreaks(text));
    const QByteArray saved = TextFile::encodeFile(text, encoding);
    FUZZ_CHECK(saved.startsWith(encoding.byteOrderMark()));
    const QString reread = TextFile::decodeFile(saved, encoding);
    // UTF-16 (either entry), UTF-8 and UTF-7 hold every character. A code page gives back what
    // it read, but for bytes that meant nothing (U+FFFD, saved as "?").
    if (index <= 3) {
        FUZZ_CHECK(reread == text);
    } else {
        FUZZ_CHECK(reread == QString(text).replace(QChar::ReplacementCharacter, u'?'));
    }
    // A file read and saved once stays byte for byte the same on every later read and save.
    FUZZ_CHECK(TextFile::encodeFile(reread, encoding) == saved);

    // The same bytes taken as text typed into a pane (lone surrogates included) can be saved.
    const QString typed = FuzzText(bytes, true);
    const QByteArray written = TextFile::encodeFile(typed, encoding);
    FUZZ_CHECK(written.size() <= encoding.byteOrderMark().size() + 8 * typed.size() + 8);
    return 0;
}
