// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Writes settings without end, for tests that kill it in the middle of a write:
//   settings_writer <first generation> <values>
// writes the integers V0 .. V<values - 1>, in this order, each set to the generation, then the
// same with the next generation, and so on. After each write it prints "<name> <value>", so the
// test knows which writes were finished when it killed the writer. Prints "open" once the store
// is open.

#include "app/settings/Settings.h"
#include "core/AppError.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: settings_writer <first generation> <values>\n");
        return 2;
    }
    int generation = std::atoi(argv[1]);
    const int values = std::atoi(argv[2]);
    if (!OpenSettings()) {
        std::fprintf(stderr, "the settings store cannot be opened\n");
        return 1;
    }
    std::printf("open\n");
    std::fflush(stdout);
    try {
        for (;; ++generation) {
            for (int i = 0; i < values; ++i) {
                const QString name = QStringLiteral("V%1").arg(i);
                WriteSettingInteger(name, generation);
                std::printf("%s %d\n", qPrintable(name), generation);
                std::fflush(stdout);
            }
        }
    } catch (const AppError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}
