// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a reply as the client does: body bytes decoded by their Content-Type, entities decoded,
// the first JSON value read. The only failure allowed is a TranslationError with a message.
// Input: the Content-Type on the first line, then the body.

#include "fuzz/FuzzCheck.h"
#include "translate/ServiceClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const QByteArray contentType = input.field();
    const QByteArray body = input.rest();
    const QString text = DecodeReplyBody(body, contentType);
    // No charset turns a byte into more than a couple of characters.
    FUZZ_CHECK(text.size() <= 2 * body.size() + 2);
    try {
        ReadTranslatedText(DecodeHtmlEntities(text));
    } catch (const TranslationError &error) {
        FUZZ_CHECK(!error.message().isEmpty());
    }
    // The JSON reader alone, on text that skipped entity decoding.
    try {
        ReadTranslatedText(text);
    } catch (const TranslationError &error) {
        FUZZ_CHECK(!error.message().isEmpty());
    }
    return 0;
}
