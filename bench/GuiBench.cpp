// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Figures taken inside a running main window: responsiveness during a long translation and the
// interface-language switch.

#include "bench/GapMeter.h"
#include "bench/InstantServer.h"
#include "bench/PaintWatch.h"
#include "bench/Sections.h"

#include "app/settings/Settings.h"
#include "app/window/TFrmMain.h"
#include "app/window/TranslationRoad.h"
#include "languages/StringTable.h"
#include "translate/ServiceClient.h"

#include <QEventLoop>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

// Drives a real main window with simulated clicks and times what reaches the screen.
// ShowBenchWindow fixes the languages, turns storing off and returns null if the window never
// shows, which both benchmarks check. BenchResponsiveness presses Translate repeatedly through
// TranslateOnce, while a GapMeter records how long the event loop was held up, and sets this
// against an idle window and a bare button and pane. BenchUiSwitch times a language change up to
// the painted menu. Each PaintWatch is created before the action it observes. Everything runs on
// the UI thread, so waits must keep the event loop turning.
std::unique_ptr<TFrmMain> ShowBenchWindow()
{
    // Set before the window is constructed, so that it starts from these languages and not from
    // whatever the settings held.
    Settings().UiLang = 1;
    Settings().FromLang = 1;
    Settings().ToLang = 3;
    Settings().StoreOpen = false; // nothing of the run is written
    auto window = std::make_unique<TFrmMain>();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    // Lets work left over from showing the window run now, so that it does not fall into the first
    // measurement.
    QTest::qWait(200);
    return window;
}

namespace {

// The figures of one press. Both stay at -1 unless the result was delivered and the placeholder
// was seen painted, so a caller need only test one of them.
struct PressRun
{
    double maxGapMs = -1;
    double placeholderMs = -1;
};

PressRun TranslateOnce(TFrmMain *window, TranslationRoad *road)
{
    PressRun run;
    // The pane still holds the previous translation, as when the user presses again.
    QTest::qWait(50);
    // The key depends on the interface language: with uiLang() at 1 it is 1127.
    const QString placeholder = LoadText(1000 * window->uiLang() + 127);
    // characterCount() includes the final paragraph separator, hence the + 1. Comparing it first
    // avoids copying a whole translation out of the pane at each paint, which would itself hold up
    // the thread being measured.
    PaintWatch placeholderPaint(window->Memo2->viewport(), [window, &placeholder] {
        return window->Memo2->document()->characterCount() == placeholder.size() + 1 &&
               window->Memo2->toPlainText() == placeholder;
    });
    bool delivered = false;
    QEventLoop loop;
    // Connected before the click, so a delivery that happens during the click is noticed too.
    const QMetaObject::Connection connection =
        QObject::connect(road, &TranslationRoad::delivered, &loop, [&delivered, &loop] {
            delivered = true;
            loop.quit();
        });
    GapMeter gaps;
    gaps.start();
    const qint64 pressed = NowNs();
    QTest::mouseClick(window->TransBtn, Qt::LeftButton);
    // Ends the wait after two minutes if nothing is delivered; delivered then stays false and the
    // run counts as failed.
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    // A quit() issued before exec() has no effect, so entering the loop after an early delivery
    // would wait for the full timeout.
    if (!delivered)
        loop.exec();
    QObject::disconnect(connection);
    if (delivered) {
        // The result on screen ends the stretch in which the window must stay responsive.
        PaintWatch resultPaint(window->Memo2->viewport(), [] { return true; });
        resultPaint.waitForPaint(10000);
        // Leaves time for further timer ticks, so that a stall right after the result's paint is
        // still counted.
        QTest::qWait(100);
    }
    gaps.stop();
    // A painted time of 0 means the placeholder was never seen on screen.
    if (!delivered || placeholderPaint.paintedNs() == 0)
        return run;
    run.maxGapMs = gaps.maxGapMs();
    run.placeholderMs = double(placeholderPaint.paintedNs() - pressed) / 1e6;
    return run;
}

// The same press on a bare button that puts the placeholder into a bare pane.
double BarePlaceholder(QPushButton *button, QPlainTextEdit *pane)
{
    // The watch looks for a pane that is not empty, so the text of the previous round has to go
    // first, and the wait lets that repaint pass.
    pane->setPlainText(QString());
    QTest::qWait(50);
    PaintWatch paint(pane->viewport(), [pane] { return !pane->document()->isEmpty(); });
    const qint64 pressed = NowNs();
    QTest::mouseClick(button, Qt::LeftButton);
    if (!paint.waitForPaint(5000))
        return -1;
    return double(paint.paintedNs() - pressed) / 1e6;
}

} // namespace

// Each round takes one translation, one idle second and one bare press, so that a change in the
// machine's load touches the figures and their baselines alike.
void BenchResponsiveness(BenchContext &context, BenchReport &report)
{
    const QString section = QStringLiteral("4 Responsiveness");
    InstantServer server;
    if (!server.listening()) {
        report.addFailure(section, QStringLiteral("translation of 1 MB"),
                          QStringLiteral("the local server cannot listen"));
        return;
    }
    SetTranslationEndpoint(server.endpoint());
    std::unique_ptr<TFrmMain> window = ShowBenchWindow();
    // A window that did not show and one without a road both leave this null, so a single check
    // covers the two.
    auto *road = window ? window->findChild<TranslationRoad *>() : nullptr;
    if (!road) {
        report.addFailure(section, QStringLiteral("translation of 1 MB"),
                          QStringLiteral("the main window did not show"));
        return;
    }
    const qsizetype size = context.quick ? 256 * 1024 : 1024 * 1024;
    window->Memo1->setPlainText(SampleText(size, 7));
    QTest::qWait(200);

    // The bare pair for the placeholder's baseline, on screen beside it.
    QWidget bareWindow;
    // The layout, button and pane belong to bareWindow, which lives on the stack and deletes them
    // when the function returns.
    auto *layout = new QVBoxLayout(&bareWindow);
    auto *bareButton = new QPushButton(QStringLiteral("Translate"), &bareWindow);
    auto *barePane = new QPlainTextEdit(&bareWindow);
    layout->addWidget(barePane);
    layout->addWidget(bareButton);
    QObject::connect(bareButton, &QPushButton::clicked, barePane,
                     [barePane] { barePane->setPlainText(QStringLiteral("Translating...")); });
    bareWindow.resize(742, 400);
    bareWindow.show();
    (void)QTest::qWaitForWindowExposed(&bareWindow);

    std::vector<double> gaps;
    std::vector<double> placeholders;
    std::vector<double> idleGaps;
    std::vector<double> barePlaceholders;
    // At least three rounds count, and the loop runs one more that is thrown away: context.runs of
    // 10 gives 5 measured rounds and 6 presses.
    const int runs = std::max(3, context.runs / 2);
    for (int i = 0; i <= runs; ++i) {
        const PressRun run = TranslateOnce(window.get(), road);
        // Even an idle window shows gaps of about 10 ms, the timer's own interval, so this second
        // gives the level to read the translation's gap against.
        GapMeter idle;
        idle.start();
        QTest::qWait(1000);
        idle.stop();
        const double bare = BarePlaceholder(bareButton, barePane);
        if (i == 0)
            continue; // warm-up
        if (run.maxGapMs < 0) {
            report.addFailure(section, QStringLiteral("translation of 1 MB"),
                              QStringLiteral("the translation did not reach the pane"));
            SetTranslationEndpoint(QString());
            return;
        }
        gaps.push_back(run.maxGapMs);
        placeholders.push_back(run.placeholderMs);
        idleGaps.push_back(idle.maxGapMs());
        barePlaceholders.push_back(bare);
    }
    SetTranslationEndpoint(QString());
    // The shifts divide by 1024 * 1024 and by 1024: 1,048,576 gives "1 MB" and 262,144 gives "256
    // KB".
    const QString sizeText = size >= 1024 * 1024 ? QStringLiteral("%1 MB").arg(size >> 20)
                                                 : QStringLiteral("%1 KB").arg(size >> 10);
    report.add(
        {section,
         QStringLiteral("longest gap of a 10 ms UI timer while %1 is translated").arg(sizeText),
         QStringLiteral("idle window"),
         QStringLiteral("ms"),
         Median(gaps),
         Median(idleGaps),
         Goal::valueAtMost(50),
         runs,
         {}});
    report.add({section,
                QStringLiteral("press of Translate to placeholder painted"),
                QStringLiteral("bare button and pane"),
                QStringLiteral("ms"),
                Median(placeholders),
                Median(barePlaceholders),
                Goal::valueAtMost(16),
                runs,
                {}});
}

void BenchUiSwitch(BenchContext &context, BenchReport &report)
{
    const QString section = QStringLiteral("8 Interface language switch");
    const QString name =
        QStringLiteral("UiChangeProc to another language and next opening of Languages");
    std::unique_ptr<TFrmMain> window = ShowBenchWindow();
    if (!window) {
        report.addFailure(section, name, QStringLiteral("the main window did not show"));
        return;
    }
    bool failed = false;
    // The time covers the switch and the opening together, so work that the switch puts off until
    // the menu opens is counted as well.
    auto switchAndOpen = [&](int k) {
        const qint64 start = NowNs();
        window->UiChangeProc(k);
        PaintWatch menuPaint(window->N2, [] { return true; });
        // popup() returns at once, unlike exec(), so the wait for the paint can follow.
        window->N2->popup(window->mapToGlobal(QPoint(60, 20)));
        const bool painted = menuPaint.waitForPaint(5000);
        const double ms = double(menuPaint.paintedNs() - start) / 1e6;
        // The menu has to be closed again, or the next popup() would find it already open.
        window->N2->hide();
        QTest::qWait(20);
        // One missed paint fails the whole row, so the meaningless time of that round is never
        // reported.
        failed = failed || !painted;
        return ms;
    };
    int next = 1;
    auto other = [&] {
        // Steps through 1 to 52 and wraps: 1 gives 2, and 52 gives 1. The window starts in
        // language 1 and the baseline keeps the current one, so each call here is a real change.
        next = next % 52 + 1;
        return switchAndOpen(next);
    };
    auto same = [&] { return switchAndOpen(window->uiLang()); };
    const int runs = std::max(context.runs, 9);
    const PairedMedians medians = RunPaired(2, runs, other, same);
    if (failed) {
        report.addFailure(section, name, QStringLiteral("the Languages menu was not painted"));
        return;
    }
    report.add({section,
                name,
                QStringLiteral("switch to the language in use"),
                QStringLiteral("ms"),
                medians.ours,
                medians.base,
                Goal::report(),
                runs,
                {}},
               medians);
}
