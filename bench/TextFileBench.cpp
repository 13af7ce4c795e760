// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing text files against iconv converting the same files, and a large file
// loaded into the source pane.

#include "bench/ChildProcess.h"
#include "bench/PaintWatch.h"
#include "bench/Sections.h"

#include "app/window/TFrmMain.h"
#include "core/AppError.h"
#include "panes/PaneTools.h"
#include "panes/TextEncoding.h"
#include "panes/TextFile.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Times the project's text file code against iconv for several encodings, then times a large file
// going into the source pane against a bare text widget. For each encoding TextOf builds a text of
// the wanted encoded size; the write runs leave a file that the read runs then use, so writing
// must come first. The text read back must equal the text written before the read time is
// reported. The UTF-8 file that passes this check is kept for the pane measurement at the end,
// which cannot run without it.
struct Encoding
{
    int index;            // entry of the encoding list
    QString label;        // for the table
    QByteArray iconvName; // the same encoding in glibc's iconv
    QStringList words;    // what the text is made of
};

QStringList Words(const char *text)
{
    // Decoded before splitting, so TextOf counts and joins UTF-16 units, not UTF-8 bytes.
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

const char *const English = "the translation of a window language text is quick and people read "
                            "every line with care because the service answers";
const char *const Russian = "перевод текста окно язык быстро читать каждую строку внимательно "
                            "потому что служба отвечает сразу люди помнят";
const char *const Japanese = "翻訳 の 窓 言語 文章 は 速い 人々 は 毎日 行 を 注意 して 読む "
                             "サービス が すぐ 答える 東京 大阪 カタカナ ひらがな 漢字";
const char *const Vietnamese = "bản dịch của một cửa sổ ngôn ngữ văn bản nhanh người đọc mỗi "
                               "dòng cẩn thận vì dịch vụ trả lời ngay tiếng Việt";

// Lines of 40 to 80 characters from words, joined by CR LF, until encoded they take about bytes.
QString TextOf(const QStringList &words, const TextEncoding &encoding, qsizetype bytes)
{
    // The fixed start value makes the same arguments give the same text in every run.
    quint32 state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so they are dropped before
        // callers take a remainder.
        return state >> 8;
    };
    QString sample;
    while (sample.size() < 100000) {
        // The remainder is 0 to 40, which gives a length of 40 to 80.
        const int length = 40 + int(next() % 41);
        const qsizetype start = sample.size();
        while (sample.size() - start < length) {
            if (sample.size() > start)
                sample += u' ';
            // The list must not be empty, or this would be a remainder by zero.
            sample += words[int(next() % quint32(words.size()))];
        }
        sample += QLatin1String("\r\n");
    }
    // Bytes per UTF-16 unit, measured on the sample because it depends on both encoding and words.
    // At 2 bytes per unit, 20,971,520 bytes call for 10,485,760 units.
    const double perChar = double(encoding.encode(sample).size()) / double(sample.size());
    const qsizetype chars = qsizetype(double(bytes) / perChar);
    QString text;
    // The loop can overshoot by less than one sample, so this room is enough to append without
    // reallocating.
    text.reserve(chars + sample.size());
    while (text.size() < chars)
        text += sample;
    text.truncate(chars);
    // Whole lines only.
    const qsizetype lastBreak = text.lastIndexOf(QLatin1String("\r\n"));
    // Cuts in front of the last line break, so the text ends with a complete line but without a CR
    // LF after it.
    if (lastBreak > 0)
        text.truncate(lastBreak);
    return text;
}

// Milliseconds iconv takes to convert input from one encoding to another.
double IconvMs(const QString &iconv, const QByteArray &from, const QByteArray &to,
               const QString &input, const QString &output)
{
    ChildProcess::Options options;
    options.arguments = {iconv,
                         QStringLiteral("-f"),
                         QString::fromLatin1(from),
                         QStringLiteral("-t"),
                         QString::fromLatin1(to),
                         input,
                         QStringLiteral("-o"),
                         output};
    ChildProcess process(options);
    if (!process.started() || !process.wait(60000))
        return -1;
    // A conversion that iconv ended with an error must not count as a fast one.
    if (process.exitStatus() != 0)
        return -1;
    // Counted from the start of the process, so iconv's launch is part of its time.
    return double(NowNs() - process.startNs()) / 1e6;
}

} // namespace

void BenchTextFiles(BenchContext &context, BenchReport &report)
{
    const QString section = QStringLiteral("6 Text files");
    const QString iconv = FindProgram(QStringLiteral("iconv"));
    // The size is that of the encoded text, so the number of characters differs between encodings.
    const qsizetype bytes = context.quick ? 4 * 1024 * 1024 : 20 * 1024 * 1024;
    const QString sizeText = QStringLiteral("%1 MB").arg(bytes >> 20);
    QStringList mixed = Words(English) + Words(Russian) + Words(Japanese) + Words(Vietnamese);
    // The code pages get only words of their own script and English, since the text must come back
    // unchanged from the read. The two Unicode encodings can hold all four word lists together.
    // Each index must match its entry in the encoding list, and index 2 is looked for again below
    // to find the UTF-8 file.
    const std::vector<Encoding> encodings = {
        {2, QStringLiteral("UTF-8"), "UTF-8", mixed},
        {0, QStringLiteral("UTF-16"), "UTF-16LE", mixed},
        {10, QStringLiteral("windows-1251"), "CP1251", Words(Russian) + Words(English)},
        {5, QStringLiteral("windows-932"), "CP932", Words(Japanese) + Words(English)},
        {17, QStringLiteral("windows-1258"), "CP1258", Words(Vietnamese) + Words(English)},
    };
    // The default of 7 runs halves to 3, which is also the least allowed.
    const int runs = std::max(3, context.runs / 2);
    QString utf8File;
    for (const Encoding &e : encodings) {
        const TextEncoding encoding = EncodingFromIndex(e.index);
        const QString text = TextOf(e.words, encoding, bytes);
        const QString ours = context.workDir + QStringLiteral("/ours-%1.txt").arg(e.index);
        const QString theirs = context.workDir + QStringLiteral("/iconv-%1.txt").arg(e.index);
        const QString source = context.workDir + QStringLiteral("/source-utf16.txt");
        {
            // iconv's input for writing: the text as it is held in memory, UTF-16.
            QFile file(source);
            // Two bytes per unit in the machine's own order and without a byte order mark, which
            // fits the UTF-16LE named to iconv on a little-endian machine. The enclosing block
            // closes the file, and so flushes it, before iconv opens it.
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2) !=
                    text.size() * 2) {
                report.addFailure(section, e.label, QStringLiteral("cannot write scratch files"));
                continue;
            }
        }
        bool failed = false;
        // The exception is caught here and turned into the flag, so a failed write does not end
        // the whole benchmark.
        auto oursWrite = [&] {
            const qint64 start = NowNs();
            try {
                TextFile::write(ours, text, encoding);
            } catch (const AppError &) {
                failed = true;
            }
            return MsSince(start);
        };
        auto iconvWrite = [&] {
            const double ms = IconvMs(iconv, "UTF-16LE", e.iconvName, source, theirs);
            failed = failed || ms < 0;
            return ms;
        };
        // Besides the times, these runs leave the encoded file that both read measurements below
        // take as input.
        const PairedMedians write = RunPaired(1, runs, oursWrite, iconvWrite);
        const QString writeName = QStringLiteral("write %1 %2").arg(sizeText, e.label);
        if (failed || iconv.isEmpty()) {
            report.addFailure(section, writeName,
                              iconv.isEmpty() ? QStringLiteral("iconv is not installed")
                                              : QStringLiteral("a conversion failed"));
            continue;
        }
        report.add({section,
                    writeName,
                    QStringLiteral("iconv from UTF-16"),
                    QStringLiteral("ms"),
                    write.ours,
                    write.base,
                    Goal::ratioAtMost(1.5),
                    runs,
                    {}},
                   write);

        // Declared outside the lambda so that the text of the last run can be compared once the
        // timing is over.
        QString read;
        auto oursRead = [&] {
            const qint64 start = NowNs();
            try {
                read = TextFile::read(ours, encoding);
            } catch (const AppError &) {
                failed = true;
            }
            return MsSince(start);
        };
        // The output is thrown away, so iconv pays for no file on disk, just as our read keeps its
        // result in memory.
        auto iconvRead = [&] {
            const double ms =
                IconvMs(iconv, e.iconvName, "UTF-16LE", ours, QStringLiteral("/dev/null"));
            failed = failed || ms < 0;
            return ms;
        };
        const PairedMedians readTimes = RunPaired(1, runs, oursRead, iconvRead);
        const QString readName = QStringLiteral("read %1 %2").arg(sizeText, e.label);
        // Timing alone would not notice lost or changed characters, so the whole text is compared,
        // outside the measured runs.
        if (failed || read != text) {
            report.addFailure(section, readName,
                              failed
                                  ? QStringLiteral("a conversion failed")
                                  : QStringLiteral("the text read differs from the text written"));
            continue;
        }
        report.add({section,
                    readName,
                    QStringLiteral("iconv to UTF-16"),
                    QStringLiteral("ms"),
                    readTimes.ours,
                    readTimes.base,
                    Goal::ratioAtMost(1.5),
                    runs,
                    {}},
                   readTimes);
        // Reached only when both write and read succeeded; otherwise utf8File stays empty and the
        // pane measurement reports a failure.
        if (e.index == 2)
            utf8File = ours;
    }

    // The UTF-8 file into the source pane, to the pane showing it.
    const QString loadName =
        QStringLiteral("open %1 UTF-8 file into Memo1 until shown").arg(sizeText);
    std::unique_ptr<TFrmMain> window = ShowBenchWindow();
    if (utf8File.isEmpty() || !window) {
        report.addFailure(section, loadName, QStringLiteral("no file or no window"));
        return;
    }
    const TextEncoding utf8 = EncodingFromIndex(2);
    // Decoded once up front: the bare pane is timed on setting and painting the text only, while
    // our runs also read and decode the file.
    const QString loaded = TextFile::read(utf8File, utf8);
    QWidget bareWindow;
    auto *barePane = new QPlainTextEdit(&bareWindow);
    // Same pane and window size as the real one, so both have a like area to lay out and paint.
    barePane->setGeometry(window->Memo1->geometry());
    bareWindow.resize(window->size());
    bareWindow.show();
    (void)QTest::qWaitForWindowExposed(&bareWindow);

    bool failed = false;
    auto ours = [&] {
        // The pane is emptied first so that the watch's condition is false until the new text is
        // in. The short wait lets the repaint of the empty pane happen before timing starts.
        PaneTools::SetText(window->Memo1, QString());
        QTest::qWait(50);
        // The viewport is watched because a scroll area's paint events go to it and not to the
        // outer widget.
        PaintWatch paint(window->Memo1->viewport(),
                         [&window] { return !window->Memo1->document()->isEmpty(); });
        const qint64 start = NowNs();
        PaneTools::SetText(window->Memo1, TextFile::read(utf8File, utf8));
        // The wait stands first because || would skip it once failed is set, and the paint time is
        // only recorded while the event loop runs. After a timeout paintedNs() is 0 and the result
        // below is meaningless, but the flag keeps it out of the report.
        failed = !paint.waitForPaint(60000) || failed;
        return double(paint.paintedNs() - start) / 1e6;
    };
    auto bare = [&] {
        barePane->setPlainText(QString());
        QTest::qWait(50);
        PaintWatch paint(barePane->viewport(),
                         [barePane] { return !barePane->document()->isEmpty(); });
        // The clock starts after the emptying and the wait, as in our runs, so neither is counted.
        const qint64 start = NowNs();
        barePane->setPlainText(loaded);
        failed = !paint.waitForPaint(60000) || failed;
        return double(paint.paintedNs() - start) / 1e6;
    };
    const PairedMedians load = RunPaired(1, runs, ours, bare);
    if (failed) {
        report.addFailure(section, loadName, QStringLiteral("the pane was not painted"));
        return;
    }
    report.add({section,
                loadName,
                QStringLiteral("bare QPlainTextEdit given the decoded text"),
                QStringLiteral("ms"),
                load.ours,
                load.base,
                Goal::report(),
                runs,
                {}},
               load);
}
