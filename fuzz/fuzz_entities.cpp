// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Entity decoding of a raw reply: never longer than its input, text without "&" passes unchanged,
// and a failure names an "&" that is really in the input at the position it gives.

#include "fuzz/FuzzCheck.h"
#include "translate/ServiceClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const bool utf16 = input.byte() & 1;
    const QString text = FuzzText(input.rest(), utf16);
    try {
        const QString decoded = DecodeHtmlEntities(text);
        FUZZ_CHECK(decoded.size() <= text.size());
        if (!text.contains(u'&')) {
            FUZZ_CHECK(decoded == text);
        }
    } catch (const TranslationError &error) {
        // "Invalid HTML encoded character (<& and what follows it>) at position <n>"; the text
        // may hold lone surrogates, so it is taken apart by hand.
        const QString message = error.message();
        const QString head = QStringLiteral("Invalid HTML encoded character (");
        const QString mark = QStringLiteral(") at position ");
        FUZZ_CHECK(message.startsWith(head));
        const qsizetype markAt = message.lastIndexOf(mark);
        FUZZ_CHECK(markAt >= head.size() + 1 && markAt <= head.size() + 3);
        bool ok = false;
        const int position = message.mid(markAt + mark.size()).toInt(&ok);
        FUZZ_CHECK(ok && position >= 0 && position < text.size());
        const QString quoted = message.mid(head.size(), markAt - head.size());
        FUZZ_CHECK(quoted.startsWith(u'&'));
        FUZZ_CHECK(QStringView(text).mid(position).startsWith(quoted));
    }
    return 0;
}
