// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The request address: whatever the text, it stays inside the q parameter, percent-encoded to
// plain ASCII, and decodes back to the text's UTF-8 bytes (up to a zero byte).
// Input: the source code line, the target code line, then the text.

#include "fuzz/FuzzCheck.h"
#include "translate/ServiceClient.h"

namespace {

bool Unreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!$'()*-.@_").contains(c);
}

// The codes come from the language catalogue: short runs of letters and "-".
QString CatalogueLikeCode(const QByteArray &bytes)
{
    QString code;
    for (const char c : bytes.left(8)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-') {
            code.append(QLatin1Char(c));
        }
    }
    return code;
}

// The q parameter as the service must receive it, spelt out here: UTF-8 up to a zero byte, the
// unreserved characters as they are, a space as "+", every other byte as "%" and two capital hex
// digits.
QByteArray ExpectedQuery(const QByteArray &utf8)
{
    QByteArray out;
    for (const char c : utf8) {
        if (c == '\0') {
            break;
        }
        if (Unreserved(c)) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%' + QByteArray::number(uint8_t(c), 16).rightJustified(2, '0').toUpper();
        }
    }
    return out;
}

// Addresses written out by hand, checked once per run.
void CheckKnownAddresses()
{
    static bool checked = false;
    if (checked) {
        return;
    }
    checked = true;
    const QString endpoint = QStringLiteral("http://127.0.0.1:2738");
    FUZZ_CHECK(RequestAddress(endpoint, QStringLiteral("Gr\u00FC\u00DFe & 100%"),
                              QStringLiteral("de"), QStringLiteral("en")) ==
               QLatin1String("http://127.0.0.1:2738/ajax/services/language/translate?v=1.0&q="
                             "Gr%C3%BC%C3%9Fe+%26+100%25&langpair=de%7Cen"));
    FUZZ_CHECK(RequestAddress(endpoint, QStringLiteral("a=b&langpair=x|y#z\r\n\U0001F600"),
                              QStringLiteral("en"), QStringLiteral("es")) ==
               QLatin1String("http://127.0.0.1:2738/ajax/services/language/translate?v=1.0&q="
                             "a%3Db%26langpair%3Dx%7Cy%23z%0D%0A%F0%9F%98%80&langpair=en%7Ces"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    CheckKnownAddresses();
    FuzzInput input(data, size);
    const QString source = CatalogueLikeCode(input.field());
    const QString target = CatalogueLikeCode(input.field());
    const bool utf16 = input.byte() & 1;
    const QString text = FuzzText(input.rest(), utf16);

    const QByteArray utf8 = text.toUtf8();
    const QByteArray encoded = PercentEncode(utf8);
    FUZZ_CHECK(encoded == ExpectedQuery(utf8));
    qsizetype i = 0;
    for (; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '%') {
            FUZZ_CHECK(i + 2 < encoded.size());
            FUZZ_CHECK(QByteArrayView("0123456789ABCDEF").contains(encoded[i + 1]));
            FUZZ_CHECK(QByteArrayView("0123456789ABCDEF").contains(encoded[i + 2]));
            i += 2;
        } else {
            FUZZ_CHECK(c == '+' || Unreserved(c));
        }
    }
    QByteArray back = encoded;
    back.replace('+', ' ');
    back = QByteArray::fromPercentEncoding(back);
    const qsizetype zero = utf8.indexOf('\0');
    FUZZ_CHECK(back == (zero < 0 ? utf8 : utf8.left(zero)));

    const QString endpoint = QStringLiteral("http://127.0.0.1:2738");
    const QString address = RequestAddress(endpoint, text, source, target);
    const QString expected = endpoint +
                             QLatin1String("/ajax/services/language/translate?v=1.0&q=") +
                             QString::fromLatin1(ExpectedQuery(utf8)) +
                             QLatin1String("&langpair=") + source + QLatin1String("%7C") + target;
    FUZZ_CHECK(address == expected);
    for (const QChar c : address) {
        FUZZ_CHECK(c.unicode() > 0x20 && c.unicode() < 0x7F);
    }
    // One "?", no fragment: the text cannot add parameters or change the path.
    FUZZ_CHECK(address.count(u'?') == 1 && !address.contains(u'#'));
    FUZZ_CHECK(address.count(u'&') == 2);
    return 0;
}
