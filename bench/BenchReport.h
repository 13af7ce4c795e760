// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// Monotonic clock in nanoseconds, comparable between processes of the machine.
qint64 NowNs();
double MsSince(qint64 startNs);

// The median of values (the mean of the two middle ones for an even count); 0 when empty.
double Median(std::vector<double> values);

// Runs ours and base alternately, warmup times each unmeasured, then at least runs pairs, and
// gives the medians of what they return and the spread of the ratio of each pair (ours over the
// base measured beside it): its lower and upper quartile. Alternating keeps a change of the
// machine's load from falling on one side only. While the quartiles lie more than a tenth of the
// median ratio apart, more pairs are run, up to maxRuns (three times runs when 0).
struct PairedMedians
{
    double ours = 0;
    double base = 0;
    double ratio = 0;     // median of the pairs' ratios
    double ratioLow = 0;  // lower quartile of the pairs' ratios
    double ratioHigh = 0; // upper quartile
    double oursLow = 0;   // lower quartile of ours
    double oursHigh = 0;  // upper quartile of ours
    int runs = 0;         // pairs measured
};
// The same from values measured in pairs elsewhere (ours[i] beside base[i]).
PairedMedians PairedFrom(const std::vector<double> &ours, const std::vector<double> &base);
PairedMedians RunPaired(int warmup, int runs, const std::function<double()> &ours,
                        const std::function<double()> &base, int maxRuns = 0);
// The lower and upper quartile of values (linear between neighbours); {0, 0} when empty.
std::pair<double, double> Quartiles(std::vector<double> values);
double RunMedian(int warmup, int runs, const std::function<double()> &measure);

// What a figure must reach.
struct Goal
{
    enum class Kind {
        RatioAtMost,    // ours / baseline <= limit
        RatioBelow,     // ours / baseline < limit
        ValueAtMost,    // ours <= limit, in the figure's unit
        ValueAtLeast,   // ours >= limit, in the figure's unit
        SameAsBaseline, // ours == baseline
        Report,         // shown, not judged
    };
    Kind kind = Kind::Report;
    double limit = 0;

    static Goal ratioAtMost(double limit) { return {Kind::RatioAtMost, limit}; }
    static Goal ratioBelow(double limit) { return {Kind::RatioBelow, limit}; }
    static Goal valueAtMost(double limit) { return {Kind::ValueAtMost, limit}; }
    static Goal valueAtLeast(double limit) { return {Kind::ValueAtLeast, limit}; }
    static Goal sameAsBaseline() { return {Kind::SameAsBaseline, 0}; }
    static Goal report() { return {Kind::Report, 0}; }

    QString text(const QString &unit) const;
};

// One row of the table: a figure of ours against a baseline measured in the same run.
struct Figure
{
    QString section;
    QString name;
    QString baselineName;
    QString unit;
    double ours = 0;
    double baseline = 0;
    Goal goal;
    int runs = 0;
    // Why a value could not be measured; the row then shows it instead of numbers.
    QString failure;
    // The spread of the judged figure (the ratio, or the value for a goal on the value): lower and
    // upper quartile of the runs; both 0 when only the medians are known. A row misses its goal
    // only when the whole spread lies beyond it.
    double spreadLow = 0;
    double spreadHigh = 0;
    // The median of the ratios of runs made in pairs; when set, the ratio shown and judged.
    double pairedRatio = 0;

    double ratio() const;
    bool hasSpread() const { return spreadHigh > 0; }
    // "PASS" (the median meets the goal), "EDGE" (it does not, but the spread reaches into the
    // goal), "MISS" (the whole spread is beyond the goal), "-" (reported only) or "FAIL" (not
    // measured).
    QString result() const;
};

// Collects the figures of a run and writes them as a text table, a CSV file and a PNG chart.
class BenchReport
{
public:
    void add(const Figure &figure);
    // A figure of paired runs: its medians, spread and number of runs come from paired.
    void add(Figure figure, const PairedMedians &paired);
    // A figure that could not be measured, with the reason.
    void addFailure(const QString &section, const QString &name, const QString &reason);
    // Free-form lines printed under the table (load of the machine, versions, notes).
    void note(const QString &line);

    const std::vector<Figure> &figures() const { return m_figures; }

    QString table() const;
    QString csv() const;
    // A horizontal bar per judged figure: its ratio (or value against its limit), the goal marked.
    bool writeChart(const QString &path) const;

    // Counts of figures by result.
    int count(const QString &result) const;

private:
    std::vector<Figure> m_figures;
    QStringList m_notes;
};

// Formats a number for the table: few digits for large values, more for small ones.
QString FormatValue(double value);
