// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/BenchReport.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <tuple>

// Turns raw timings into judged figures and writes them out. The clock and the statistics
// functions produce medians and quartiles, and the paired runner measures two callables side by
// side and bundles the results. The report stores these as figures in the order they were added,
// and each verdict is worked out from a figure's numbers whenever it is asked for. The table, CSV
// and chart writers only read the stored figures, so they can be called in any order and
// repeatedly once everything has been added.
qint64 NowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened to 64 bits before the multiplication, so the product cannot overflow
    // a narrower type.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double MsSince(qint64 startNs)
{
    return double(NowNs() - startNs) / 1e6;
}

// Takes its own copy because sorting reorders it; the caller's run order stays intact. {4, 1, 3,
// 2} sorts to 1, 2, 3, 4, middle is 2, and the result is (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    if (values.size() % 2 == 1)
        return values[middle];
    return (values[middle - 1] + values[middle]) / 2;
}

// Each quartile is a fractional index into the sorted values, interpolated between its neighbours.
// For {1, 2, 3, 4} the lower one sits at 0.25 * 3 = 0.75, giving 1.75, and the upper at 2.25,
// giving 3.25.
std::pair<double, double> Quartiles(std::vector<double> values)
{
    if (values.empty())
        return {0, 0};
    std::sort(values.begin(), values.end());
    auto at = [&values](double q) {
        const double position = q * double(values.size() - 1);
        const size_t below = size_t(position);
        // Clamped so that a single value, or a position on the last element, does not read past
        // the end.
        const size_t above = std::min(below + 1, values.size() - 1);
        return values[below] + (values[above] - values[below]) * (position - double(below));
    };
    return {at(0.25), at(0.75)};
}

// Both callables run equally often, warm-up included. The loop ends at the first pair, from the
// runs-th on, where the ratios are steady enough, or at maxRuns; with runs = 10 and no maxRuns
// that means between 10 and 30 pairs.
PairedMedians RunPaired(int warmup, int runs, const std::function<double()> &ours,
                        const std::function<double()> &base, int maxRuns)
{
    for (int i = 0; i < warmup; ++i) {
        ours();
        base();
    }
    if (maxRuns <= 0)
        maxRuns = 3 * runs;
    // A cap below runs is raised to it, so the requested minimum is still measured.
    maxRuns = std::max(maxRuns, runs);
    std::vector<double> oursValues;
    std::vector<double> baseValues;
    std::vector<double> ratios;
    for (int i = 0; i < maxRuns; ++i) {
        // Which side goes first alternates too, so neither always follows the other.
        double o = 0;
        double b = 0;
        if (i % 2 == 0) {
            o = ours();
            b = base();
        } else {
            b = base();
            o = ours();
        }
        oursValues.push_back(o);
        baseValues.push_back(b);
        // A pair whose base is zero gives no ratio, but it still counts as a run.
        if (b > 0)
            ratios.push_back(o / b);
        // Quartiles of 0.98 and 1.06 around a median of 1.00 are 0.08 apart, within the allowed
        // 0.10, so measuring stops; 0.95 and 1.07 would ask for another pair. A median of 0, which
        // is also what an empty ratio list gives, stops too, since no relative spread can be
        // formed from it.
        if (int(oursValues.size()) >= runs) {
            const auto [low, high] = Quartiles(ratios);
            const double middle = Median(ratios);
            if (middle <= 0 || high - low <= 0.1 * middle)
                break;
        }
    }
    return PairedFrom(oursValues, baseValues);
}

// The ratio is the median of the per-pair ratios, not the ratio of the two medians. Ours {1, 2, 9}
// beside base {1, 4, 3} gives ratios 1, 0.5 and 3, so 1, whereas the medians 2 and 3 would give
// 0.67. The order of both lists therefore matters, and they must not be sorted beforehand.
PairedMedians PairedFrom(const std::vector<double> &ours, const std::vector<double> &base)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < base.size(); ++i) {
        if (base[i] > 0)
            ratios.push_back(ours[i] / base[i]);
    }
    PairedMedians result;
    result.ours = Median(ours);
    result.base = Median(base);
    result.ratio = Median(ratios);
    std::tie(result.ratioLow, result.ratioHigh) = Quartiles(ratios);
    std::tie(result.oursLow, result.oursHigh) = Quartiles(ours);
    result.runs = int(ours.size());
    return result;
}

double RunMedian(int warmup, int runs, const std::function<double()> &measure)
{
    for (int i = 0; i < warmup; ++i)
        measure();
    std::vector<double> values;
    for (int i = 0; i < runs; ++i)
        values.push_back(measure());
    return Median(values);
}

QString FormatValue(double value)
{
    const double magnitude = std::fabs(value);
    if (magnitude >= 100)
        return QString::number(value, 'f', 0);
    if (magnitude >= 10)
        return QString::number(value, 'f', 1);
    if (magnitude >= 1)
        return QString::number(value, 'f', 2);
    return QString::number(value, 'f', 3);
}

QString Goal::text(const QString &unit) const
{
    switch (kind) {
    case Kind::RatioAtMost:
        return QStringLiteral("ratio <= %1").arg(limit, 0, 'f', 2);
    case Kind::RatioBelow:
        return QStringLiteral("ratio < %1").arg(limit, 0, 'f', 2);
    case Kind::ValueAtMost:
        return QStringLiteral("<= %1 %2").arg(FormatValue(limit), unit);
    case Kind::ValueAtLeast:
        return QStringLiteral(">= %1 %2").arg(FormatValue(limit), unit);
    case Kind::SameAsBaseline:
        return QStringLiteral("same as baseline");
    case Kind::Report:
        break;
    }
    return QStringLiteral("report");
}

// The median of paired ratios takes precedence over dividing the two medians. 0 stands for "no
// ratio" when there is no positive baseline, so callers check the baseline before trusting a small
// value.
double Figure::ratio() const
{
    if (pairedRatio > 0)
        return pairedRatio;
    return baseline > 0 ? ours / baseline : 0;
}

// A failure outranks the goal. Otherwise the median is tested first, and the spread is consulted
// only when the median does not meet the goal. For a ratio of at most 1.05, a median of 1.08 is
// EDGE if the lower quartile is 1.02 and MISS if it is 1.06.
QString Figure::result() const
{
    if (!failure.isEmpty())
        return QStringLiteral("FAIL");
    const bool onValue =
        goal.kind == Goal::Kind::ValueAtMost || goal.kind == Goal::Kind::ValueAtLeast;
    const double judged = onValue ? ours : ratio();
    // Takes the value as a parameter so the same test serves the median and the end of the spread.
    auto meets = [this](double value) {
        switch (goal.kind) {
        case Goal::Kind::RatioAtMost:
            // Without a baseline the ratio is 0, which would otherwise pass every upper limit.
            return baseline > 0 && value <= goal.limit;
        case Goal::Kind::RatioBelow:
            return baseline > 0 && value < goal.limit;
        case Goal::Kind::ValueAtMost:
            return value <= goal.limit;
        case Goal::Kind::ValueAtLeast:
            return value >= goal.limit;
        case Goal::Kind::SameAsBaseline:
            // Ignores the value passed in, so a spread cannot turn this kind into an EDGE.
            return ours == baseline;
        case Goal::Kind::Report:
            break;
        }
        return true;
    };
    if (goal.kind == Goal::Kind::Report)
        return QStringLiteral("-");
    if (meets(judged))
        return QStringLiteral("PASS");
    // The end of the spread nearest the goal.
    const double best = goal.kind == Goal::Kind::ValueAtLeast ? spreadHigh : spreadLow;
    if (hasSpread() && meets(best))
        return QStringLiteral("EDGE");
    return QStringLiteral("MISS");
}

void BenchReport::add(const Figure &figure)
{
    m_figures.push_back(figure);
}

// The goal must be set in figure before the call, because its kind decides whether the spread of
// our values or that of the ratios is stored, and result() compares that spread with the limit.
void BenchReport::add(Figure figure, const PairedMedians &paired)
{
    figure.ours = paired.ours;
    figure.baseline = paired.base;
    const bool onValue =
        figure.goal.kind == Goal::Kind::ValueAtMost || figure.goal.kind == Goal::Kind::ValueAtLeast;
    figure.spreadLow = onValue ? paired.oursLow : paired.ratioLow;
    figure.spreadHigh = onValue ? paired.oursHigh : paired.ratioHigh;
    figure.pairedRatio = paired.ratio;
    figure.runs = paired.runs;
    m_figures.push_back(figure);
}

// The goal keeps its default of Report, yet the row counts as FAIL because result() looks at the
// failure text first.
void BenchReport::addFailure(const QString &section, const QString &name, const QString &reason)
{
    Figure figure;
    figure.section = section;
    figure.name = name;
    figure.failure = reason;
    m_figures.push_back(figure);
}

void BenchReport::note(const QString &line)
{
    m_notes << line;
}

// Matches the exact strings that result() returns, "-" for reported figures included.
int BenchReport::count(const QString &result) const
{
    return int(std::count_if(m_figures.begin(), m_figures.end(),
                             [&result](const Figure &f) { return f.result() == result; }));
}

namespace {

// "1.02-1.09" for a ratio's spread, the value's unit added for a ValueAtMost figure; "-" without.
QString SpreadText(const Figure &f)
{
    if (!f.hasSpread())
        return QStringLiteral("-");
    if (f.goal.kind == Goal::Kind::ValueAtMost || f.goal.kind == Goal::Kind::ValueAtLeast)
        return QStringLiteral("%1-%2 %3")
            .arg(FormatValue(f.spreadLow), FormatValue(f.spreadHigh), f.unit);
    return QStringLiteral("%1-%2").arg(f.spreadLow, 0, 'f', 2).arg(f.spreadHigh, 0, 'f', 2);
}

} // namespace

// Rows are gathered as text first, since column widths are known only once every cell is
// formatted. A full row has as many cells as the header; section headings have one and failures
// two, and that difference in size is how the later loops tell them apart.
QString BenchReport::table() const
{
    const QStringList header = {QStringLiteral("Figure"),
                                QStringLiteral("Ours"),
                                QStringLiteral("Baseline"),
                                QStringLiteral("Ratio"),
                                QStringLiteral("Spread (quartiles)"),
                                QStringLiteral("Runs"),
                                QStringLiteral("Goal"),
                                QStringLiteral("Result")};
    std::vector<QStringList> rows;
    QString section;
    for (const Figure &f : m_figures) {
        // A heading is written whenever the section differs from the previous figure's, so figures
        // of one section have to be added together or the heading repeats.
        if (f.section != section) {
            section = f.section;
            rows.push_back({QStringLiteral("[%1]").arg(section)});
        }
        if (!f.failure.isEmpty()) {
            rows.push_back(
                {QStringLiteral("  ") + f.name, QStringLiteral("not measured: ") + f.failure});
            continue;
        }
        const QString unit = f.unit.isEmpty() ? QString() : QLatin1Char(' ') + f.unit;
        rows.push_back({QStringLiteral("  %1 (vs %2)").arg(f.name, f.baselineName),
                        FormatValue(f.ours) + unit, FormatValue(f.baseline) + unit,
                        f.baseline > 0 ? QString::number(f.ratio(), 'f', 2) : QStringLiteral("-"),
                        SpreadText(f), QString::number(f.runs), f.goal.text(f.unit), f.result()});
    }
    std::vector<int> widths(header.size(), 0);
    for (int c = 0; c < header.size(); ++c)
        widths[size_t(c)] = int(header[c].size());
    for (const QStringList &row : rows) {
        // Headings and failure reasons are left out of the widths, so a long reason does not
        // stretch the columns.
        if (row.size() != header.size())
            continue;
        for (int c = 0; c < row.size(); ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], int(row[c].size()));
    }
    auto line = [&widths](const QStringList &cells) {
        QString out;
        for (int c = 0; c < cells.size(); ++c) {
            const QString cell = cells[c];
            // Numbers read best right-aligned, words left-aligned.
            const bool number = c >= 1 && c <= 5;
            out += number ? cell.rightJustified(widths[size_t(c)])
                          : cell.leftJustified(widths[size_t(c)]);
            if (c + 1 < cells.size())
                out += QStringLiteral("  ");
        }
        // The padding of the left-aligned last column would otherwise leave trailing blanks.
        while (out.endsWith(u' '))
            out.chop(1);
        return out + QLatin1Char('\n');
    };
    QString out = line(header);
    int total = 0;
    for (int w : widths)
        total += w + 2;
    // Each column added 2 for its gap, but the last one has none, hence the subtraction.
    out += QString(total - 2, u'-') + QLatin1Char('\n');
    for (const QStringList &row : rows)
        out += row.size() == header.size() ? line(row) : row.join(QStringLiteral("  ")) + u'\n';
    // Each arg() fills the lowest-numbered placeholder left, so the calls follow the numbers, not
    // the reading order: EDGE is printed second but passed last as %5.
    out += QStringLiteral("\n%1 PASS, %5 EDGE, %2 MISS, %3 reported, %4 not measured\n")
               .arg(count(QStringLiteral("PASS")))
               .arg(count(QStringLiteral("MISS")))
               .arg(count(QStringLiteral("-")))
               .arg(count(QStringLiteral("FAIL")))
               .arg(count(QStringLiteral("EDGE")));
    for (const QString &n : m_notes)
        out += n + QLatin1Char('\n');
    return out;
}

namespace {
// Quotes only fields that need it and doubles the quotes inside: a "b" becomes "a ""b""".
QString CsvField(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
} // namespace

// The order of fields must match the header's thirteen columns. Values that were not measured are
// left empty rather than written as 0, and the failure reason goes into the note column.
QString BenchReport::csv() const
{
    QString out = QStringLiteral(
        "section,figure,baseline,unit,ours,baseline_value,ratio,goal,result,runs,note,spread_low,"
        "spread_high\n");
    for (const Figure &f : m_figures) {
        const QStringList fields = {
            f.section,
            f.name,
            f.baselineName,
            f.unit,
            f.failure.isEmpty() ? QString::number(f.ours, 'g', 6) : QString(),
            f.failure.isEmpty() ? QString::number(f.baseline, 'g', 6) : QString(),
            f.failure.isEmpty() && f.baseline > 0 ? QString::number(f.ratio(), 'f', 3) : QString(),
            f.goal.text(f.unit),
            f.result(),
            QString::number(f.runs),
            f.failure,
            f.hasSpread() ? QString::number(f.spreadLow, 'g', 6) : QString(),
            f.hasSpread() ? QString::number(f.spreadHigh, 'g', 6) : QString(),
        };
        QStringList quoted;
        for (const QString &field : fields)
            quoted << CsvField(field);
        out += quoted.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return out;
}

// Collects the bars first, because the image height and the scale depend on them, then paints
// title, grid and rows. Text drawing needs a QGuiApplication to exist. Gives false when the image
// cannot be saved.
bool BenchReport::writeChart(const QString &path) const
{
    // A figure judged by its value is drawn as value / limit, so every bar reads against 1.
    struct Bar
    {
        QString label;
        double value;
        double goal;
        QString result;
    };
    std::vector<Bar> bars;
    for (const Figure &f : m_figures) {
        if (!f.failure.isEmpty() || f.baseline <= 0)
            continue;
        // The section's number, the figure and its baseline: rows of one figure against two
        // baselines differ only at the end.
        Bar bar{f.section.section(u' ', 0, 0) + u' ' + f.name + QStringLiteral(" vs ") +
                    f.baselineName,
                f.ratio(), 0, f.result()};
        // With a limit of 100 and a value of 125 the bar is 0.8 long.
        if (f.goal.kind == Goal::Kind::ValueAtLeast) {
            // Drawn as limit / value, so that here too a bar within 1 meets its goal.
            bar.value = f.ours > 0 ? f.goal.limit / f.ours : 0;
            bar.goal = 1;
            bar.label =
                f.section.section(u' ', 0, 0) + u' ' + f.name + QStringLiteral(" (limit / value)");
        } else if (f.goal.kind == Goal::Kind::SameAsBaseline) {
            bar.goal = 1;
        } else if (f.goal.kind == Goal::Kind::ValueAtMost) {
            // A value of 40 against a limit of 50 is drawn as 0.8.
            bar.value = f.ours / f.goal.limit;
            bar.goal = 1;
            bar.label =
                f.section.section(u' ', 0, 0) + u' ' + f.name + QStringLiteral(" (value / limit)");
        } else if (f.goal.kind != Goal::Kind::Report) {
            bar.goal = f.goal.limit;
        }
        bars.push_back(bar);
    }
    const int rowHeight = 18;
    const int labelWidth = 470;
    const int plotWidth = 420;
    const int top = 30;
    // The 70 pixels on the right hold the number printed after a full-length bar, which starts 4
    // past its end and is 60 wide.
    const int width = labelWidth + plotWidth + 70;
    const int height = top + rowHeight * int(bars.size()) + 30;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    // The axis ends at a whole number from 2 to 8, so one extreme bar cannot squeeze the others
    // flat.
    double scaleMax = 2;
    for (const Bar &bar : bars)
        scaleMax = std::max(scaleMax, std::min(bar.value, 8.0));
    scaleMax = std::ceil(scaleMax);
    // Maps a value to a pixel column, cutting it off at the end of the axis: with scaleMax 3, 1.5
    // lands at 470 + 210 = 680. A bar of 12 stops at the right edge, while its printed number
    // still says 12.00.
    const auto x = [&](double v) {
        return labelWidth + int(std::min(v, scaleMax) / scaleMax * plotWidth);
    };
    painter.drawText(QRect(0, 4, width, 20), Qt::AlignHCenter,
                     QStringLiteral("Lexorant benchmarks: ratio to the baseline of the same run "
                                    "(| marks the goal)"));
    painter.setPen(QColor(200, 200, 200));
    for (int v = 0; v <= int(scaleMax); ++v) {
        painter.drawLine(x(v), top - 4, x(v), height - 24);
        painter.drawText(QRect(x(v) - 20, height - 22, 40, 16), Qt::AlignHCenter,
                         QString::number(v));
    }
    for (size_t i = 0; i < bars.size(); ++i) {
        const Bar &bar = bars[i];
        const int y = top + int(i) * rowHeight;
        // Set anew for each row, since the grid leaves a grey pen and a goal mark a thick one.
        painter.setPen(Qt::black);
        // Eliding in the middle keeps both the section number at the start and the baseline at the
        // end.
        painter.drawText(QRect(4, y, labelWidth - 8, rowHeight), Qt::AlignVCenter | Qt::AlignRight,
                         QFontMetrics(font).elidedText(bar.label, Qt::ElideMiddle, labelWidth - 8));
        // Grey remains for figures that are only reported.
        QColor colour(150, 150, 150);
        if (bar.result == QLatin1String("PASS"))
            colour = QColor(60, 160, 80);
        else if (bar.result == QLatin1String("MISS"))
            colour = QColor(210, 60, 50);
        else if (bar.result == QLatin1String("EDGE"))
            colour = QColor(230, 160, 40);
        painter.fillRect(QRect(labelWidth, y + 3, x(bar.value) - labelWidth, rowHeight - 6),
                         colour);
        painter.drawText(QRect(x(bar.value) + 4, y, 60, rowHeight), Qt::AlignVCenter,
                         QString::number(bar.value, 'f', 2));
        if (bar.goal > 0) {
            painter.setPen(QPen(Qt::black, 2));
            painter.drawLine(x(bar.goal), y + 1, x(bar.goal), y + rowHeight - 1);
        }
    }
    // Painting has to be finished before the image is written out.
    painter.end();
    return image.save(path, "PNG");
}
