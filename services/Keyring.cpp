// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/Keyring.h"

#include <qt6keychain/keychain.h>

#include <QPointer>

// Reads, stores and deletes one key per account through QtKeychain jobs, with m_runOnly holding
// the keys that the keyring did not take. read() and write() each set up a job, start it and
// return; the finished handler then consults or updates that map and calls done. The handlers have
// this object as their context, so done is not called once it is destroyed, even if the job runs
// on.
KeyStore::KeyStore(QObject *parent)
    : QObject(parent)
{
}

void KeyStore::read(const QString &account,
                    std::function<void(const QString &key, bool keyringAnswered)> done)
{
    // A job lives until its answer comes, even past this object: QtKeychain's Secret Service
    // backend still calls a job that was deleted while it waited.
    auto *job = new QKeychain::ReadPasswordJob(serviceName());
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(account);
    connect(job, &QKeychain::Job::finished, this,
            [this, account, done = std::move(done)](QKeychain::Job *finished) {
                auto *reading = static_cast<QKeychain::ReadPasswordJob *>(finished);
                const QKeychain::Error error = reading->error();
                // A missing entry still counts as an answer: done then gets an empty key with
                // true, unless a run-only key exists.
                const bool answered =
                    error == QKeychain::NoError || error == QKeychain::EntryNotFound;
                // Looked up when the job finishes, so a key kept by a write that ended in the
                // meantime is found.
                const QString kept = m_runOnly.value(account);
                if (!kept.isEmpty())
                    done(kept, answered);
                else
                    done(error == QKeychain::NoError ? reading->textData() : QString(), answered);
            });
    job->start();
}

void KeyStore::write(const QString &account, const QString &key,
                     std::function<void(bool inKeyring)> done)
{
    QKeychain::Job *job = nullptr;
    if (key.isEmpty()) {
        job = new QKeychain::DeletePasswordJob(serviceName());
    } else {
        auto *writing = new QKeychain::WritePasswordJob(serviceName());
        writing->setTextData(key);
        job = writing;
    }
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    job->setKey(account);
    connect(job, &QKeychain::Job::finished, this,
            [this, account, key, done = std::move(done)](QKeychain::Job *finished) {
                const QKeychain::Error error = finished->error();
                // Deleting an entry that does not exist leaves the wanted state, so it counts as
                // success, but only for an empty key.
                const bool stored = error == QKeychain::NoError ||
                                    (key.isEmpty() && error == QKeychain::EntryNotFound);
                // The run-only copy has to go after a successful store, because read() prefers it
                // and would hide the new key.
                if (stored)
                    m_runOnly.remove(account);
                else if (key.isEmpty())
                    m_runOnly.remove(account);
                else
                    m_runOnly.insert(account, key);
                done(stored);
            });
    job->start();
}
