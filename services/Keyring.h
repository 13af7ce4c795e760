// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

// API keys of the online services in the desktop's keyring (the Secret Service, through
// QtKeychain), under the service name "Lexorant" and one account per service. Never in the
// settings file, never in a log. Where no keyring answers, a key is kept in this object for the
// run only, and the caller tells the user so. QtKeychain's fallback to a plain file stays off.
// Calls answer asynchronously on the thread of this object, which needs an event loop.
class KeyStore : public QObject
{
    Q_OBJECT
public:
    explicit KeyStore(QObject *parent = nullptr);

    // done(key, keyringAnswered): the stored key (empty when there is none). A key kept for the
    // run only wins over the keyring.
    void read(const QString &account,
              std::function<void(const QString &key, bool keyringAnswered)> done);
    // Stores key (an empty key removes it). done(inKeyring): false when no keyring answered and
    // the key is kept for this run only.
    void write(const QString &account, const QString &key,
               std::function<void(bool inKeyring)> done);

    // The key kept for the run, or empty.
    QString runOnlyKey(const QString &account) const { return m_runOnly.value(account); }

    static QString serviceName() { return QStringLiteral("Lexorant"); }

private:
    QHash<QString, QString> m_runOnly;
};
