// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/BenchReport.h"

#include <QString>

#include <memory>

class TFrmMain;
class XServer;

// What every section of the benchmark run needs.
struct BenchContext
{
    QString startupProbe; // bench_startup
    QString program;      // the lexorant executable
    QString sourceDir;    // the repository (service/ lives there)
    QString workDir;      // a scratch folder of this run
    // Measured runs per figure; warm-up runs come on top.
    int runs = 7;
    // Smaller inputs and fewer runs, for trying the harness out.
    bool quick = false;

    // The run's Xvfb server, started on first use; null when it cannot start.
    XServer *xserver();
    std::shared_ptr<XServer> m_xserver;
    bool m_xserverTried = false;

    // A fresh, empty folder under workDir (for a HOME or XDG folder of one started program).
    QString freshFolder(const QString &name) const;
};

// Each section measures its figures and adds them to the report.
void BenchStartup(BenchContext &context, BenchReport &report);
void BenchPeers(BenchContext &context, BenchReport &report);
void BenchClient(BenchContext &context, BenchReport &report);
void BenchScaling(BenchContext &context, BenchReport &report);
void BenchResponsiveness(BenchContext &context, BenchReport &report);
void BenchTextFiles(BenchContext &context, BenchReport &report);
void BenchService(BenchContext &context, BenchReport &report);
void BenchUiSwitch(BenchContext &context, BenchReport &report);
void BenchDocuments(BenchContext &context, BenchReport &report);

// A text of about chars characters in lines of 50 to 90 characters of English words, the same for
// the same arguments.
QString SampleText(qsizetype chars, quint32 seed = 1);

// The main window shown (offscreen) with English to Spanish and English as the interface
// language, writing no settings; null when it did not show.
std::unique_ptr<TFrmMain> ShowBenchWindow();
