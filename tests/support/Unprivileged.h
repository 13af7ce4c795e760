// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Runs one row of a test again in a child process of the test program, for checks that the
// rights of the user running the suite would otherwise decide: as an unprivileged user (root
// writes into read-only folders and files), or in a mount namespace of its own (a small file
// system mounted read-only where the system refuses the suite a mount). The child runs a copy of
// the program from a folder every user can read, since the build folder may be out of their
// reach. The row passes when the child ran it and it passed; a skip or failure there fails it.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace unprivileged_detail {

// Runs the current test function's current row in a child started through the command line
// prefix (e.g. setpriv and its options), with the program copied where that child can reach it.
inline void RunRowThrough(const QStringList &prefix)
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString folder = home.path();
    const QString tmp = folder + QStringLiteral("/tmp");
    QVERIFY(QDir().mkpath(tmp));
    const QString copy =
        folder + u'/' + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    const auto readAndRun = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(folder, readAndRun));
    QVERIFY(QFile::setPermissions(copy, readAndRun));
    QVERIFY(QFile::setPermissions(tmp, readAndRun | QFile::WriteGroup | QFile::WriteOther));
    QVERIFY(::chmod(QFile::encodeName(tmp).constData(), 01777) == 0);

    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    const QString row = tag.isEmpty() ? function : function + u':' + tag;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.insert(QStringLiteral("HOME"), tmp);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), tmp);
    env.insert(QStringLiteral("LEXORANT_ROW_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(tmp);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(prefix.first(), prefix.mid(1) + QStringList{copy, row});
    QVERIFY2(child.waitForStarted(), qPrintable(prefix.first()));
    QVERIFY(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    const QString passed =
        QStringLiteral("PASS   : %1::%2(%3)")
            .arg(QString::fromLatin1(QTest::testObject()->metaObject()->className()), function,
                 tag);
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output));
    QVERIFY2(output.contains(tag.isEmpty() ? passed.left(passed.size() - 2) : passed) &&
                 !output.contains(QLatin1String("SKIP   :")),
             qPrintable(output));
}

} // namespace unprivileged_detail

// The uid and gid of "nobody" (65534 where the system names no such user).
inline std::pair<uid_t, gid_t> NobodyIds()
{
    if (const passwd *entry = ::getpwnam("nobody"))
        return {entry->pw_uid, entry->pw_gid};
    return {65534, 65534};
}

// Runs the current row again as the unprivileged user nobody (through setpriv, with no
// supplementary groups and no capabilities left).
inline void RunRowUnprivileged()
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    QVERIFY2(!setpriv.isEmpty(), "setpriv (util-linux) is needed to drop root's rights");
    const auto [uid, gid] = NobodyIds();
    unprivileged_detail::RunRowThrough(
        {setpriv, QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
         QStringLiteral("--clear-groups"), QStringLiteral("--inh-caps=-all")});
}

// True in a child started by RunRowUnprivileged() or RunRowInOwnMountNamespace(): the row runs
// here and is not handed on again.
inline bool IsRowChild()
{
    return !qEnvironmentVariableIsEmpty("LEXORANT_ROW_CHILD");
}

// Runs the current row again as root of a user and mount namespace of its own (unshare), where
// it may mount a small file system although the system refuses the suite a mount; started by
// nobody when the suite runs as root, as an unprivileged user may create such a namespace. Run as
// root (as on CI) the row must run; run by a user whose system allows no such namespace, it is
// skipped.
inline void RunRowInOwnMountNamespace()
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    QVERIFY2(!unshare.isEmpty(), "unshare (util-linux) is needed for a mount of the test's own");
    QStringList prefix{unshare, QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                       QStringLiteral("--mount")};
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        QVERIFY2(!setpriv.isEmpty(), "setpriv (util-linux) is needed to drop root's rights");
        const auto [uid, gid] = NobodyIds();
        prefix =
            QStringList{setpriv, QStringLiteral("--reuid=%1").arg(uid),
                        QStringLiteral("--regid=%1").arg(gid), QStringLiteral("--clear-groups")} +
            prefix;
    } else if (QProcess::execute(unshare, prefix.mid(1) + QStringList{QStringLiteral("true")}) !=
               0) {
        QSKIP("this system gives an unprivileged user no mount namespace of its own");
    }
    unprivileged_detail::RunRowThrough(prefix);
}
