// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/AppError.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>

// Runs work on a thread of its own and hands its result, or the message of what it threw, to done
// on receiver's thread, unless receiver is gone by then.
template <typename Result>
void InBackground(QObject *receiver, std::function<Result()> work,
                  std::function<void(const Result &, const QString &error)> done)
{
    QPointer<QObject> guard(receiver);
    QThread *thread = QThread::create([guard, work = std::move(work), done = std::move(done)] {
        Result result{};
        QString error;
        try {
            result = work();
        } catch (const AppError &e) {
            error = e.message();
        } catch (...) {
            error = QStringLiteral("unexpected failure");
        }
        if (guard)
            QMetaObject::invokeMethod(
                guard,
                [guard, done, result, error] {
                    if (guard)
                        done(result, error);
                },
                Qt::QueuedConnection);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
