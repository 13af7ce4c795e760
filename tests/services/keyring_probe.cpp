// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one KeyStore call in a process of its own, on the session bus of its environment:
//   keyring_probe write ACCOUNT KEY   prints "keyring" or "run-only"
//   keyring_probe read ACCOUNT        prints "keyring KEY" or "none KEY"
#include "services/Keyring.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    KeyStore store;
    QTextStream out(stdout);
    if (args[1] == u"write" && args.size() == 4) {
        store.write(args[2], args[3], [&](bool inKeyring) {
            out << (inKeyring ? "keyring" : "run-only") << Qt::endl;
            app.quit();
        });
    } else if (args[1] == u"read") {
        store.read(args[2], [&](const QString &key, bool answered) {
            out << (answered ? "keyring " : "none ") << key << Qt::endl;
            app.quit();
        });
    } else {
        return 2;
    }
    QTimer::singleShot(30000, &app, [&] { app.exit(3); });
    return app.exec();
}
