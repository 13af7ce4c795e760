// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// A long run keeps its memory: a thousand translations through the window take no more heap than
// the first few, and a main window created and destroyed leaves nothing behind. Leaks as such are
// the sanitizer build's to find; this counts what stays in use. Heap figures are glibc's, which
// the sanitizers replace, so there the checks are skipped.
//   LEXORANT_SOAK_JOBS=n  runs n translations instead of 1000.

#include "app/Application.h"
#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "translate/ServiceClient.h"
#include "translate/TMyThread.h"

#include "tests/support/TestHttpServer.h"

#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <QProcess>

#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LEXORANT_FOREIGN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LEXORANT_FOREIGN_HEAP 1 // clang names them this way
#endif
#endif

namespace {

// Bytes of heap in use now. Qt's pixmap cache is emptied first: it keeps the pictures of every
// icon drawn, windows long gone included, up to its own limit (10 MB).
qint64 HeapInUse()
{
    QPixmapCache::clear();
    malloc_trim(0);
    return qint64(mallinfo2().uordblks);
}

} // namespace

class TestMemory : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void thousandTranslationsKeepTheirWorkingSet();
    void destroyedWindowLeavesNothing();

private:
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestMemory::initTestCase()
{
#ifdef LEXORANT_FOREIGN_HEAP
    QSKIP("the sanitizer's allocator keeps its own books");
#endif
    m_config = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    Settings() = ProgramSettings{};
    Settings().UiLang = 1;
    Settings().FromLang = 1;
    Settings().ToLang = 3;
}

void TestMemory::cleanup()
{
    TMyThread::abandonAll(5000);
    SetRequestsCancelled(false);
    SetTranslationEndpoint(QString());
}

void TestMemory::thousandTranslationsKeepTheirWorkingSet()
{
    const int jobs = qEnvironmentVariableIsSet("LEXORANT_SOAK_JOBS")
                         ? qEnvironmentVariableIntValue("LEXORANT_SOAK_JOBS")
                         : 1000;
    // The service runs in a process of its own: the test server keeps every request it saw,
    // which would count against this process.
    QProcess service;
    service.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    QVERIFY(service.waitForReadyRead(10000));
    const QString endpoint = QString::fromLatin1(service.readLine().trimmed());
    QVERIFY2(endpoint.startsWith(QLatin1String("http://127.0.0.1:")), qPrintable(endpoint));
    SetTranslationEndpoint(endpoint);
    TFrmMain window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Two chunks a job, so that chunking, assembly and progress all take part.
    const QString line(150, QLatin1Char('a'));
    window.Memo1->setPlainText(line + u'\n' + line);

    auto translateOnce = [&](int job) {
        window.Memo1->setPlainText(line + u'\n' + line.left(100 + job % 50));
        window.TransBtnClick();
        QTRY_VERIFY_WITH_TIMEOUT(window.Memo2->toPlainText().startsWith(u'A'), 10000);
        QTRY_COMPARE(TMyThread::runningCount(), 0);
    };
    // The first jobs set up what every later one reuses (connections, caches, thread pools).
    for (int job = 0; job < 5; ++job) {
        translateOnce(job);
    }
    const qint64 firstJobs = HeapInUse();
    qint64 peak = firstJobs;
    for (int job = 5; job < jobs; ++job) {
        translateOnce(job);
        if (job % 100 == 0) {
            peak = qMax(peak, HeapInUse());
        }
    }
    QTest::qWait(50); // threads deleted later reach their deletion
    const qint64 last = HeapInUse();
    qInfo("%d translations: heap in use %lld KB after the first five, %lld KB at the end, "
          "%lld KB at most",
          jobs, firstJobs / 1024, last / 1024, peak / 1024);
    service.kill();
    service.waitForFinished();
    QVERIFY2(last - firstJobs < 256 * 1024,
             qPrintable(QStringLiteral("the heap grew by %1 KB").arg((last - firstJobs) / 1024)));
}

void TestMemory::destroyedWindowLeavesNothing()
{
    auto createAndDestroy = [] {
        TFrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.UiChangeProc(2); // every text of the window once more, in French
        QVERIFY(window.close());
    };
    for (int i = 0; i < 3; ++i) {
        createAndDestroy();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const qint64 before = HeapInUse();
    const int Windows = qEnvironmentVariableIsSet("LEXORANT_SOAK_WINDOWS")
                            ? qEnvironmentVariableIntValue("LEXORANT_SOAK_WINDOWS")
                            : 30;
    for (int i = 0; i < Windows; ++i) {
        createAndDestroy();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const qint64 after = HeapInUse();
    qInfo("%d windows: heap in use %lld KB before, %lld KB after", Windows, before / 1024,
          after / 1024);
    // One window's flag bitmaps alone take over 50 KB, its dialogs and menus more: a window that
    // leaves them behind shows. Some 5 KB a window do stay until the program ends (Qt's own
    // caches, it seems; the program runs one window in its life).
    QVERIFY2(after - before < 16 * 1024 * Windows,
             qPrintable(QStringLiteral("the heap grew by %1 KB").arg((after - before) / 1024)));
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "--serve") == 0) {
        // Answers every request with its text in capitals, until killed.
        TestHttpServer server;
        server.setHandler([](const TestRequest &request) {
            return TestReply::translation(request.param("q").toUpper().replace("<BR>", "<br>"));
        });
        std::printf("%s\n", qPrintable(server.endpoint()));
        std::fflush(stdout);
        for (;;) {
            ::pause();
        }
    }
    TestMemory test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_memory.moc"
