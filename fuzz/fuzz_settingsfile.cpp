// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file parser, on any bytes (a person may edit the file): a file that parses is
// written back so that it parses to the same text again, and every value reads as its type allows.

#include "app/settings/SettingsFile.h"
#include "core/AppError.h"
#include "fuzz/FuzzCheck.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<SettingsFile> file = SettingsFile::parse(bytes, &error);
    if (!file) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    const QByteArray written = file->serialise();
    const std::optional<SettingsFile> again = SettingsFile::parse(written, &error);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->serialise() == written);
    FUZZ_CHECK(again->sections() == file->sections());
    for (const QString &section : file->sections()) {
        FUZZ_CHECK(again->valueNames(section) == file->valueNames(section));
        for (const QString &name : file->valueNames(section)) {
            const std::optional<RegValue> value = file->value(section, name);
            FUZZ_CHECK(value.has_value());
            FUZZ_CHECK(again->value(section, name) == value);
            try {
                IntegerFromValue(value, name);
            } catch (const AppError &) {
            }
            try {
                TextFromValue(value, name);
            } catch (const AppError &) {
            }
        }
    }
    return 0;
}
