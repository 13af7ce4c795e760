// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers shared by the fuzz targets. A broken property aborts with a message, which libFuzzer
// reports as a crash and keeps the input that caused it.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void FuzzFail(const char *condition, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, condition);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            FuzzFail(#condition, __FILE__, __LINE__);                                              \
        }                                                                                          \
    } while (false)

// The fuzzer's bytes, consumed from the front.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    size_t left() const { return m_size - m_pos; }

    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    // Bytes up to the next separator (dropped) or the end.
    QByteArray field(char separator = '\n')
    {
        const size_t start = m_pos;
        while (m_pos < m_size && m_data[m_pos] != uint8_t(separator)) {
            ++m_pos;
        }
        QByteArray bytes(reinterpret_cast<const char *>(m_data + start), qsizetype(m_pos - start));
        if (m_pos < m_size) {
            ++m_pos;
        }
        return bytes;
    }

    QByteArray rest()
    {
        QByteArray bytes(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(m_size - m_pos));
        m_pos = m_size;
        return bytes;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Text from raw bytes: read as UTF-16 (any code units, lone surrogates included) when utf16, else
// as UTF-8 (malformed bytes become U+FFFD).
inline QString FuzzText(const QByteArray &bytes, bool utf16)
{
    if (!utf16) {
        return QString::fromUtf8(bytes);
    }
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        text.append(QChar(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8))));
    }
    return text;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
