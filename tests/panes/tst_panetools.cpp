// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Application.h"
#include "core/AppError.h"
#include "panes/DialogSeam.h"
#include "panes/PaneFontDialog.h"
#include "panes/PanePrintDialog.h"
#include "panes/PaneTools.h"
#include "panes/TextEncoding.h"
#include "panes/TextFileDialog.h"

#include <QClipboard>
#include <QComboBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <deque>

namespace {

// The program's filter format: label and pattern in turn, separated by "|". nameFilters() checks
// how it becomes Qt's form.
const QString TextFilter = QStringLiteral("Text File(*.txt)|*.txt|All File(*.*)|*.*");

// A file that cannot be opened gives a text of its own and not an empty array, so a missing file
// cannot pass for an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Answers dialogs in order from a queue; each answer sees the dialog it answers.
class Answers
{
public:
    // The handler keeps a pointer to this object and the seam is given one handler at a time, so a
    // test uses a single Answers, which has to live until its last dialog is closed.
    Answers()
    {
        DialogSeam::setAnswer([this](QDialog &dialog) {
            // A dialog nobody planned for is cancelled with a warning, so the test goes on and
            // fails in its checks instead of waiting for a click.
            if (m_queue.empty()) {
                qWarning("unexpected dialog %s", dialog.metaObject()->className());
                return int(QDialog::Rejected);
            }
            // Taken out of the queue before it runs: a dialog opened from within the answer then
            // finds the next one in front.
            auto answer = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_asked;
            return answer(dialog);
        });
    }
    ~Answers() { DialogSeam::setAnswer(nullptr); }

    // The answer runs later, during the PaneTools call. What it captures by reference must still
    // exist then.
    void add(DialogSeam::Answer answer) { m_queue.push_back(std::move(answer)); }
    // A file dialog answer: pick encoding entry (unless -2) and file name (unless empty).
    void file(int result, int encoding = -2, const QString &name = QString())
    {
        // Captures by value, since this function has long returned when the dialog opens. -2
        // stands for "leave alone" because -1 is a real choice: no entry selected.
        add([=](QDialog &dialog) {
            // The cast is unchecked, so the answers have to be queued in the order in which the
            // dialogs and questions come.
            auto &files = static_cast<TextFileDialog &>(dialog);
            if (encoding != -2)
                files.findChild<QComboBox *>(QStringLiteral("EncodingBox"))
                    ->setCurrentIndex(encoding);
            if (!name.isEmpty())
                files.selectFile(name);
            return result;
        });
    }
    void button(QMessageBox::StandardButton button)
    {
        // Keeps the question's text for the test to check, then gives the button's value as the
        // dialog's result.
        add([=](QDialog &dialog) {
            m_questions << static_cast<QMessageBox &>(dialog).text();
            return int(button);
        });
    }
    // Dialogs answered from the queue; unexpected ones are not counted.
    int asked() const { return m_asked; }
    // True once the queue is used up. A test checks this to see that the dialogs it planned for
    // did come.
    bool done() const { return m_queue.empty(); }
    QStringList m_questions;

private:
    std::deque<DialogSeam::Answer> m_queue;
    int m_asked = 0;
};

// Made-up labels that carry their index, so a mismatch shows at once which entry is meant.
QStringList encodingLabels()
{
    QStringList labels;
    for (int i = 0; i < 18; ++i)
        labels << QStringLiteral("encoding %1").arg(i);
    return labels;
}

// A file dialog of the panes as the window makes it: the 18 encodings and the text filter.
class PaneFileDialog : public TextFileDialog
{
public:
    explicit PaneFileDialog(QFileDialog::AcceptMode mode)
        : TextFileDialog(mode)
    {
        setEncodings(encodingLabels());
        setFilter(TextFilter);
    }
};

// True only if all bytes were written. A string literal passed here ends at its first zero byte;
// contents with zeros have to come as a QByteArray.
bool writeFile(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), bytes.size()) == bytes.size();
}

// The non-empty lines pdftotext reads from a PDF, trimmed.
QStringList pdfLines(const QString &pdf)
{
    // Needs pdftotext on the search path; "-" sends the text to standard output. If the tool is
    // missing, the list stays empty and the comparisons fail.
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished();
    QStringList lines;
    // pdftotext ends each page with a form feed. The pages are strung together, so the result runs
    // through the whole document.
    const QStringList pages =
        QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    for (const QString &page : pages) {
        for (const QString &line : page.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        }
    }
    return lines;
}

// Reads the number from pdfinfo's "Pages:" line; -1 when there is none, for instance because the
// tool is missing.
int pdfPages(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished();
    const QString info = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Does to the pane's rows what pdfLines() does to the printed ones, so the two can be compared.
// Empty rows and indentation are thereby left out of the comparison.
QStringList trimmed(QStringList rows)
{
    QStringList out;
    for (const QString &row : rows) {
        if (!row.trimmed().isEmpty())
            out << row.trimmed();
    }
    return out;
}

} // namespace

// Tries the pane tools on two bare text panes, without the main window. Dialogs are answered
// through Answers and error boxes end up in m_errors, so nothing waits for a person.
class TestPaneTools : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void clearThenUndoBringsTextBack();
    void clipboardTools();
    void fontDialogStartsFromThePanesFont();

    void nameFilters_data();
    void nameFilters();
    void encodingRememberedAfterCancel();
    void saveDialogSharedByBothPanes();
    void openReadsIntoPane();
    void paneTextJoinsLinesWithCrLf();

    void printedPdfShowsThePaneRows();
    void printedPdfHoldsTheseLines();
    void printLaysRowsDownPages();
    void printFailureReachesErrorBox();
    void printsToPdfWithoutPrinter();
    void unstorableCharacters_data();
    void unstorableCharacters();
    void saveAsksBeforeLosingCharacters();
    void openDetectsEncoding_data();
    void openDetectsEncoding();
    void savingKeepsTheFilesLineEnds_data();
    void savingKeepsTheFilesLineEnds();

private:
    // Owns both panes as their Qt parent. The two pointers below are valid from init() until
    // cleanup() deletes the window.
    std::unique_ptr<QWidget> m_window;
    QPlainTextEdit *m_memo1 = nullptr;
    QPlainTextEdit *m_memo2 = nullptr;
    QStringList m_errors;
};

void TestPaneTools::init()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_memo1 = new QPlainTextEdit(m_window.get());
    m_memo2 = new QPlainTextEdit(m_window.get());
    layout->addWidget(m_memo1);
    layout->addWidget(m_memo2);
    // The size matters: the panes wrap their text at their width, and the printed rows follow the
    // wrapping.
    m_window->resize(400, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // One test object serves all tests, so the list still holds the errors of the test before.
    m_errors.clear();
    Application::setErrorBoxHook([this](const QString &text) { m_errors << text; });
}

void TestPaneTools::cleanup()
{
    // The hooks are taken out here as well because a failed check leaves the test function early.
    Application::setErrorBoxHook(nullptr);
    DialogSeam::setAnswer(nullptr);
    m_window.reset();
}

void TestPaneTools::clearThenUndoBringsTextBack()
{
    m_memo1->setFocus();
    // Typed key by key, so the text is an edit that Undo knows about.
    QTest::keyClicks(m_memo1, QStringLiteral("typed text"));
    PaneTools::Clear(m_memo1);
    QCOMPARE(m_memo1->toPlainText(), QString());
    QCOMPARE(m_memo1->textCursor().position(), 0);
    PaneTools::Undo(m_memo1);
    QCOMPARE(m_memo1->toPlainText(), QStringLiteral("typed text"));

    // Clearing an empty pane is no edit: Undo then takes back the one before.
    PaneTools::Clear(m_memo1);
    PaneTools::Clear(m_memo1);
    // The text was cleared to nothing and then cleared again. Had the second call left an empty
    // step, this one Undo would use it up and the pane would stay empty.
    PaneTools::Undo(m_memo1);
    QCOMPARE(m_memo1->toPlainText(), QStringLiteral("typed text"));
}

void TestPaneTools::clipboardTools()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // A known text to start from: the clipboard is shared and may still hold something from an
    // earlier test.
    clipboard->setText(QStringLiteral("before"));
    m_memo1->setPlainText(QStringLiteral("hello world"));

    // Nothing selected: cut and copy leave the clipboard and the pane alone.
    PaneTools::Copy(m_memo1);
    PaneTools::Cut(m_memo1);
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    QCOMPARE(m_memo1->toPlainText(), QStringLiteral("hello world"));

    QTextCursor cursor = m_memo1->textCursor();
    cursor.setPosition(0);
    // KeepAnchor leaves the start at 0, so positions 0 to 6 are selected: "hello" and the blank
    // behind it.
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    m_memo1->setTextCursor(cursor);
    PaneTools::Cut(m_memo1);
    QCOMPARE(clipboard->text(), QStringLiteral("hello "));
    QCOMPARE(m_memo1->toPlainText(), QStringLiteral("world"));

    // Paste goes in at the caret of the pane it is given, replacing its selection.
    m_memo2->setPlainText(QStringLiteral("AB"));
    cursor = m_memo2->textCursor();
    cursor.setPosition(1);
    // Selects the "B". The paste below then has to replace it and gives "A" followed by "hello ".
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    m_memo2->setTextCursor(cursor);
    PaneTools::Paste(m_memo2);
    QCOMPARE(m_memo2->toPlainText(), QStringLiteral("Ahello "));
    // A single Undo takes back both the pasted text and the removal of the selection, so pasting
    // is one step.
    PaneTools::Undo(m_memo2);
    QCOMPARE(m_memo2->toPlainText(), QStringLiteral("AB"));

    // No text on the clipboard: paste changes nothing.
    clipboard->clear();
    PaneTools::Paste(m_memo2);
    QCOMPARE(m_memo2->toPlainText(), QStringLiteral("AB"));
}

void TestPaneTools::fontDialogStartsFromThePanesFont()
{
    // One dialog serves both panes, as a real one would, so a font left over from one opening
    // could turn up in the next.
    PaneFontDialog dialog;
    QCOMPARE(dialog.Font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(dialog.Font().pointSize(), 8);
    // The panes get different families and sizes, so the font a dialog starts with tells which
    // pane it came from.
    QFont upper(QStringLiteral("DejaVu Sans"), 11);
    m_memo1->setFont(upper);
    QFont lower(QStringLiteral("DejaVu Sans Mono"), 13);
    m_memo2->setFont(lower);

    QFont chosen(QStringLiteral("DejaVu Serif"), 14);
    chosen.setStrikeOut(true);
    chosen.setUnderline(true);
    Answers answers;
    // The font each of the three openings started with, noted before the answer changes it.
    QList<QFont> shown;
    // Cancel: the pane keeps its font.
    answers.add([&](QDialog &d) {
        auto &fonts = static_cast<PaneFontDialog &>(d);
        shown << fonts.currentFont();
        // The new font is set before cancelling, so the check on the pane has something to catch.
        fonts.setCurrentFont(chosen);
        return int(QDialog::Rejected);
    });
    // OK from Memo1: the pane gets the font and colour.
    answers.add([&](QDialog &d) {
        auto &fonts = static_cast<PaneFontDialog &>(d);
        shown << fonts.currentFont();
        fonts.setCurrentFont(chosen);
        auto *colors = fonts.findChild<QComboBox *>(QStringLiteral("ColorBox"));
        // Looked up by its English name; this dialog has not been switched to another language.
        colors->setCurrentIndex(colors->findText(QStringLiteral("Red")));
        return int(QDialog::Accepted);
    });
    // Opened from Memo2 it starts with Memo2's own font, not the one just chosen for Memo1.
    answers.add([&](QDialog &d) {
        auto &fonts = static_cast<PaneFontDialog &>(d);
        shown << fonts.currentFont();
        return int(QDialog::Rejected);
    });
    // Three calls for the three answers, in the same order: cancelled, accepted, then from the
    // other pane.
    PaneTools::ChooseFont(m_memo1, &dialog);
    QCOMPARE(m_memo1->font(), upper);
    PaneTools::ChooseFont(m_memo1, &dialog);
    PaneTools::ChooseFont(m_memo2, &dialog);
    QVERIFY(answers.done());

    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].family(), upper.family());
    // Still 11 and not 14: the font tried in the cancelled dialog was dropped, and the second
    // opening began again with the pane's own.
    QCOMPARE(shown[1].pointSize(), 11);
    QCOMPARE(m_memo1->font().family(), chosen.family());
    QCOMPARE(m_memo1->font().pointSize(), 14);
    QVERIFY(m_memo1->font().strikeOut());
    QVERIFY(m_memo1->font().underline());
    // A font holds no colour, so the chosen one has to reach the pane through its palette.
    QCOMPARE(m_memo1->palette().color(QPalette::Text), QColor(Qt::red));
    QCOMPARE(shown[2].family(), lower.family());
    QCOMPARE(shown[2].pointSize(), 13);
    QCOMPARE(m_memo2->font(), lower);
}

void TestPaneTools::nameFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("names");
    // Qt wants the patterns in brackets behind the label, so they are added even where the label
    // shows them already. "*.*" becomes "*", since in Qt's wildcards the dot would have to occur
    // in the name.
    QTest::newRow("the panes' filter") << TextFilter
                                       << QStringList{QStringLiteral("Text File(*.txt) (*.txt)"),
                                                      QStringLiteral("All File(*.*) (*)")};
    // Semicolons separate the patterns in the program's format, blanks in Qt's.
    QTest::newRow("several patterns") << QStringLiteral("Texts|*.txt;*.log")
                                      << QStringList{QStringLiteral("Texts (*.txt *.log)")};
    // Without a "|" there is no pattern to go with the label, so no entry comes out and the list
    // stays empty.
    QTest::newRow("label without pattern is dropped") << QStringLiteral("Lone") << QStringList{};
    QTest::newRow("empty") << QString() << QStringList{};
}

void TestPaneTools::nameFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, names);
    QCOMPARE(TextFileDialog::NameFiltersFromFilter(filter), names);
}

void TestPaneTools::encodingRememberedAfterCancel()
{
    QTemporaryDir dir;
    PaneFileDialog open(QFileDialog::AcceptOpen);
    // A new dialog has no encoding chosen.
    QCOMPARE(open.EncodingIndex(), -1);
    m_memo1->setPlainText(QStringLiteral("kept"));

    Answers answers;
    // Starts at -2, a value the box cannot have, so an answer that did not run would be noticed.
    int shownIndex = -2;
    QStringList shownLabels;
    // Picks entry 9 and then cancels: the choice is to be kept although no file is opened.
    answers.file(QDialog::Rejected, 9);
    answers.add([&](QDialog &d) {
        auto *box = d.findChild<QComboBox *>(QStringLiteral("EncodingBox"));
        shownIndex = box->currentIndex();
        for (int i = 0; i < box->count(); ++i)
            shownLabels << box->itemText(i);
        return int(QDialog::Rejected);
    });
    PaneTools::Open(m_memo1, &open);
    QCOMPARE(open.EncodingIndex(), 9);
    PaneTools::Open(m_memo1, &open);
    QCOMPARE(shownIndex, 9);
    QCOMPARE(shownLabels, encodingLabels());
    QCOMPARE(m_memo1->toPlainText(), QStringLiteral("kept"));
    // The file-type list shows the two types of the filter, the first one selected.
    QCOMPARE(open.nameFilters().size(), 2);
    QCOMPARE(open.selectedNameFilter(), QStringLiteral("Text File(*.txt)"));
}

void TestPaneTools::saveDialogSharedByBothPanes()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    PaneFileDialog save(QFileDialog::AcceptSave);
    m_memo1->setPlainText(QStringLiteral("upper\r\npane"));
    m_memo2->setPlainText(QStringLiteral("lower"));

    Answers answers;
    QString offeredName;
    int offeredIndex = -2;
    // Entry 0 is UTF-16, written with its mark FF FE, low byte first.
    answers.file(QDialog::Accepted, 0, path); // Memo1 as UTF-16
    answers.add([&](QDialog &d) {             // Memo2: the same file and encoding offered
        auto &files = static_cast<TextFileDialog &>(d);
        offeredName = files.selectedFiles().value(0);
        offeredIndex = files.findChild<QComboBox *>(QStringLiteral("EncodingBox"))->currentIndex();
        return int(QDialog::Accepted);
    });
    answers.button(QMessageBox::No); // replacing declined: nothing written
    // Neither encoding nor name is given, so this accepts what the dialog offers from the time
    // before.
    answers.file(QDialog::Accepted); // again, now replacing
    answers.button(QMessageBox::Yes);
    PaneTools::Save(m_memo1, &save, 1);
    // A typed text is saved with LF line ends.
    QCOMPARE(readAll(path), QByteArray("\xFF\xFEu\0p\0p\0e\0r\0\n\0p\0a\0n\0e\0", 22));
    // Uses two answers, the dialog and the "No". Declining ends the call; the dialog does not come
    // back as it does when characters would be lost.
    PaneTools::Save(m_memo2, &save, 1);
    QCOMPARE(offeredName, path);
    QCOMPARE(offeredIndex, 0);
    // Still the upper pane's file: 2 bytes of mark and 10 characters of 2 bytes each, the line end
    // among them.
    QCOMPARE(readAll(path).size(), 22);
    PaneTools::Save(m_memo2, &save, 1);
    // The length is given because the text holds zero bytes: 2 for the mark and 5 times 2 for
    // "lower".
    QCOMPARE(readAll(path), QByteArray("\xFF\xFEl\0o\0w\0e\0r\0", 12));
    QVERIFY(answers.done());
    // One question for the "No" and one for the "Yes". The first save asked nothing, as the file
    // did not exist yet.
    QCOMPARE(answers.m_questions.size(), 2);
    QVERIFY(answers.m_questions[0].startsWith(QStringLiteral("out.txt already exists.")));

    // A save that fails reaches the error box and writes nothing.
    answers.file(QDialog::Accepted, 2, dir.filePath(QStringLiteral("missing/x.txt")));
    // Guarded() gives a function that sends a failure to the error box; the last pair of brackets
    // calls it. Without it the exception would leave the test.
    Guarded([&] { PaneTools::Save(m_memo1, &save, 1); })();
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(m_errors[0].startsWith(QStringLiteral("Cannot create file \"%1")
                                       .arg(dir.filePath(QStringLiteral("missing/x.txt")))));
}

void TestPaneTools::openReadsIntoPane()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    // A UTF-8 mark and the three kinds of line end, LF, CR and CR LF, which all have to break the
    // line.
    QVERIFY(writeFile(path, "\xEF\xBB\xBFone\ntwo\rthree\r\n"));
    PaneFileDialog open(QFileDialog::AcceptOpen);

    Answers answers;
    answers.file(QDialog::Accepted, 2, path);
    QString offered;
    answers.add([&](QDialog &d) {
        offered = static_cast<TextFileDialog &>(d).selectedFiles().value(0);
        // The name is set after noting the offered one, so "offered" still shows the path of the
        // first opening.
        static_cast<TextFileDialog &>(d).selectFile(path + QStringLiteral(".missing"));
        return int(QDialog::Accepted);
    });
    PaneTools::Open(m_memo1, &open);
    // Three lines and an empty one, as the file ends with a line break.
    QCOMPARE(m_memo1->document()->blockCount(), 4);
    QCOMPARE(PaneTools::Text(m_memo1), QStringLiteral("one\r\ntwo\r\nthree\r\n"));
    // Loading is not an edit: Undo must not lead back to what the pane held before.
    QVERIFY(!m_memo1->document()->isUndoAvailable());

    // A name that does not exist is taken by the dialog and refused by the reading.
    Guarded([&] { PaneTools::Open(m_memo1, &open); })();
    QCOMPARE(offered, path);
    QCOMPARE(m_errors, QStringList{QStringLiteral("Cannot open file \"%1.missing\". %2.")
                                       .arg(path, QString::fromLocal8Bit(strerror(ENOENT)))});
    // The failed reading leaves the earlier text as it was.
    QCOMPARE(PaneTools::Text(m_memo1), QStringLiteral("one\r\ntwo\r\nthree\r\n"));
}

void TestPaneTools::paneTextJoinsLinesWithCrLf()
{
    // 499 characters without a line break of their own, far more than a row of the 400 pixel
    // window holds.
    const QString longLine = QStringLiteral("word ").repeated(100).trimmed();
    // The no-break space is there because Qt's toPlainText() would turn it into an ordinary blank,
    // while the pane's text has to keep it.
    const QString text = longLine + QStringLiteral("\r\nno\u00A0break\r\n\r\nlast");
    m_memo2->setPlainText(text);
    // The text has four lines, so more than four rows prove that the view wraps. The breaks it
    // shows there must not get into the text.
    QVERIFY(PaneTools::Rows(m_memo2).size() > 4); // the long line shows on several rows
    QCOMPARE(PaneTools::Text(m_memo2), text);

    // Shift+Enter breaks the line inside a paragraph; the file gets a line break there too.
    m_memo2->setPlainText(QStringLiteral("first"));
    m_memo2->moveCursor(QTextCursor::End);
    QTest::keyClick(m_memo2, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(m_memo2, QStringLiteral("second"));
    // Still one block: Shift+Enter puts in a line separator and starts no new paragraph, so
    // counting blocks alone would miss this line.
    QCOMPARE(m_memo2->document()->blockCount(), 1);
    QCOMPARE(PaneTools::Text(m_memo2), QStringLiteral("first\r\nsecond"));
    PaneTools::Clear(m_memo2);
    QCOMPARE(PaneTools::Text(m_memo2), QString());
}

// The PDF holds the rows the pane shows; a wider pane wraps, and so prints, fewer rows.
void TestPaneTools::printedPdfShowsThePaneRows()
{
    QTemporaryDir dir;
    QFont font(QStringLiteral("DejaVu Sans"), 10);
    m_memo1->setFont(font);
    m_memo1->setPlainText(QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota "
                                         "kappa lambda mu nu xi omicron pi rho sigma tau\r\n"
                                         "second line\r\n\r\nafter an empty line"));
    PanePrintDialog dialog;
    // Prints to a PDF, so the test does not depend on a printer being installed.
    dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
    Answers answers;

    QStringList narrowRows;
    // The narrow width has to come first: its rows are kept and the wide pass is measured against
    // them.
    for (int width : {220, 900}) {
        m_window->resize(width, 400);
        // Lets the resize reach the pane, so that the text is wrapped at the new width before it
        // is printed.
        QCoreApplication::processEvents();
        const QString pdf = dir.filePath(QStringLiteral("pane%1.pdf").arg(width));
        dialog.printer()->setOutputFileName(pdf);
        answers.add([](QDialog &d) {
            d.done(QDialog::Accepted); // keeps the test's PDF printer as it is
            return int(QDialog::Accepted);
        });
        PaneTools::Print(m_memo1, &dialog);
        const QStringList rows = PaneTools::Rows(m_memo1);
        // The same rows twice over, as shown and as printed. Blank rows are missing on both sides.
        QCOMPARE(pdfLines(pdf), trimmed(rows));
        if (width == 220)
            narrowRows = rows;
        else
            QVERIFY(rows.size() < narrowRows.size());
    }

    // Cancel prints nothing.
    const QString cancelled = dir.filePath(QStringLiteral("cancelled.pdf"));
    dialog.printer()->setOutputFileName(cancelled);
    answers.add([](QDialog &) { return int(QDialog::Rejected); });
    PaneTools::Print(m_memo1, &dialog);
    QVERIFY(!QFile::exists(cancelled));

    // An empty pane prints one empty page.
    const QString empty = dir.filePath(QStringLiteral("empty.pdf"));
    dialog.printer()->setOutputFileName(empty);
    PaneTools::Clear(m_memo1);
    // Goes past the dialog, so no answer is queued for it.
    PaneTools::PrintPane(m_memo1, dialog.printer());
    QCOMPARE(pdfPages(empty), 1);
    QCOMPARE(pdfLines(empty), QStringList{});
}

// The printed lines, written out by hand: short lines print as typed (the empty one leaves no
// text), and a line the narrow pane wraps prints every word once, in order, over several lines.
void TestPaneTools::printedPdfHoldsTheseLines()
{
    QTemporaryDir dir;
    // Here the expected text does not come from Rows(), so a fault in the rows cannot hide by
    // being in the print as well.
    m_memo1->setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    m_memo1->setPlainText(QStringLiteral("Gr\u00FC\u00DFe aus K\u00F6ln\r\nsecond line\r\n\r\n"
                                         "alpha beta gamma delta epsilon zeta eta theta iota kappa "
                                         "lambda mu nu xi omicron pi rho sigma tau"));
    m_window->resize(260, 400);
    QCoreApplication::processEvents();
    PanePrintDialog dialog;
    dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("lines.pdf"));
    dialog.printer()->setOutputFileName(pdf);
    Answers answers;
    answers.add([](QDialog &d) {
        d.done(QDialog::Accepted);
        return int(QDialog::Accepted);
    });
    PaneTools::Print(m_memo1, &dialog);
    const QStringList lines = pdfLines(pdf);
    // Two short lines and at least three for the long one, so the long one did wrap.
    QVERIFY2(lines.size() > 4, qPrintable(lines.join(u'|')));
    QCOMPARE(lines.mid(0, 2), (QStringList{QStringLiteral("Gr\u00FC\u00DFe aus K\u00F6ln"),
                                           QStringLiteral("second line")}));
    // Where the lines break depends on the font, so they are joined and split into words again. A
    // word lost, doubled or out of place still shows.
    QCOMPARE(lines.mid(2).join(u' ').split(u' ', Qt::SkipEmptyParts),
             QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu "
                            "xi omicron pi rho sigma tau")
                 .split(u' '));
}

void TestPaneTools::printLaysRowsDownPages()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // A small page, so that 61 rows at 12 points need several of them.
    printer.setPageSize(QPageSize(QPageSize::A6));
    const QString pdf = dir.filePath(QStringLiteral("pages.pdf"));
    printer.setOutputFileName(pdf);
    QStringList rows;
    for (int i = 1; i <= 60; ++i)
        rows << QStringLiteral("row %1").arg(i);
    // 120 letters without a blank: there is no word end to break at, so the row has to be split
    // between letters.
    const QString wide = QStringLiteral("W").repeated(120);
    rows << wide;
    // Gets the rows, font, colour and direction directly, so neither a pane nor a dialog is
    // involved.
    PaneTools::PrintRows(rows, QFont(QStringLiteral("DejaVu Sans"), 12), Qt::black, Qt::LeftToRight,
                         &printer);
    QVERIFY(pdfPages(pdf) >= 3);
    const QStringList lines = pdfLines(pdf);
    // Rows 1 to 60 in order with none missing or doubled, across the page breaks too, since
    // pdfLines() strings the pages together.
    QCOMPARE(lines.mid(0, 60), rows.mid(0, 60));
    // The over-wide row goes on over several printed lines and loses nothing.
    QVERIFY(lines.size() > 61);
    // Joined with nothing in between, the pieces have to give the 120 letters again.
    QCOMPARE(lines.mid(60).join(QString()), wide);
}

void TestPaneTools::printFailureReachesErrorBox()
{
    PanePrintDialog dialog;
    dialog.printer()->setOutputFormat(QPrinter::NativeFormat);
    dialog.printer()->setPrinterName(QStringLiteral("no such printer"));
    m_memo2->setPlainText(QStringLiteral("text"));
    Answers answers;
    // Without that printer Qt keeps no printer at all, or, where printers exist, an invalid one.
    // With no printer at all the dialog offers printing to a file, so nothing fails then.
    const bool printers = !QPrinterInfo::availablePrinterNames().isEmpty();
    if (printers) {
        answers.add([](QDialog &d) {
            // Sets the result directly and leaves out what the print dialog's own OK would do to
            // the printer.
            d.done(QDialog::Accepted);
            return int(QDialog::Accepted);
        });
        Guarded([&] { PaneTools::Print(m_memo2, &dialog); })();
        QCOMPARE(m_errors.size(), 1);
        QVERIFY2(m_errors[0] == QStringLiteral("There is no default printer currently selected.") ||
                     m_errors[0] == QStringLiteral("Printer selected is not valid."),
                 qPrintable(m_errors[0]));
    } else {
        answers.add([](QDialog &) { return int(QDialog::Rejected); });
        PaneTools::Print(m_memo2, &dialog);
        // Stands in for the error the other branch collects, so the count of 2 and the index 1
        // below hold in both cases.
        m_errors << QString();
    }

    // A job that cannot start is reported and the program goes on.
    dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the PDF file cannot be created and the job does not start.
    dialog.printer()->setOutputFileName(QStringLiteral("/nonexistent/folder/out.pdf"));
    answers.add([](QDialog &d) {
        d.done(QDialog::Accepted);
        return int(QDialog::Accepted);
    });
    Guarded([&] { PaneTools::Print(m_memo2, &dialog); })();
    // The second print added one error of its own.
    QCOMPARE(m_errors.size(), 2);
    QVERIFY2(m_errors[1].startsWith(QStringLiteral("Printing failed")), qPrintable(m_errors[1]));
}

void TestPaneTools::printsToPdfWithoutPrinter()
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        QSKIP("a printer is installed here: the dialog starts with it");
    // The PDF goes to the home folder (there is no documents folder in it).
    QTemporaryDir home;
    // Kept so it can be put back: the environment belongs to the whole process and later tests use
    // it too.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const QString pdf = PanePrintDialog::DefaultPdfFileName();
    QCOMPARE(pdf, QDir(home.path()).filePath(QStringLiteral("Lexorant.pdf")));

    m_memo1->setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    m_memo1->setPlainText(QStringLiteral("printed without a printer\nsecond line"));
    // Created after HOME was changed, since its preset file name is compared with the one in the
    // new folder.
    PanePrintDialog dialog;
    Answers answers;
    bool toFile = false;
    answers.add([&](QDialog &d) {
        auto &print = static_cast<PanePrintDialog &>(d);
        print.show(); // as a person sees it: the dialog takes its choices from the printer
        QCoreApplication::processEvents();
        // Noted while the dialog is open: both the print-to-file choice and the file name have to
        // be set by then.
        toFile = print.testOption(QAbstractPrintDialog::PrintToFile) &&
                 print.printer()->outputFileName() == pdf;
        return int(QDialog::Accepted); // the dialog's own OK sets the printer up
    });
    Guarded([&] { PaneTools::Print(m_memo1, &dialog); })();
    // Put back before the checks that follow, because a failed check returns from the function at
    // once.
    qputenv("HOME", oldHome);
    QVERIFY(answers.done());
    QVERIFY(toFile);
    // The message names the output file as well, to show where the print went.
    QVERIFY2(m_errors.isEmpty(),
             qPrintable(m_errors.value(0) + dialog.printer()->outputFileName()));
    QCOMPARE(dialog.printer()->outputFormat(), QPrinter::PdfFormat);
    QCOMPARE(pdfLines(pdf), (QStringList{QStringLiteral("printed without a printer"),
                                         QStringLiteral("second line")}));
}

void TestPaneTools::unstorableCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("count");
    // The first character that does not fit, as a full code point; 0 when all of them fit.
    QTest::addColumn<uint>("first");
    // Line of that character, counted from 1; 0 when there is none.
    QTest::addColumn<int>("line");
    QTest::newRow("Japanese in 1251")
        << QStringLiteral("日本語のテキスト") << 10 << 8 << 0x65E5u << 1;
    QTest::newRow("Cyrillic in 1251") << QStringLiteral("Привет, мир") << 10 << 0 << 0u << 0;
    QTest::newRow("on the second line")
        << QStringLiteral("Привет\r\nмир ✓ ✓") << 10 << 2 << 0x2713u << 2;
    QTest::newRow("after a lone CR and LF") << QStringLiteral("a\rb\nñ") << 10 << 1 << 0xF1u << 3;
    QTest::newRow("Greek in 1252") << QStringLiteral("αβγ") << 11 << 3 << 0x3B1u << 1;
    // The emoji takes two UTF-16 units but counts as one character and is reported by its full
    // code point.
    QTest::newRow("outside the BMP") << QStringLiteral("a😀") << 11 << 1 << 0x1F600u << 1;
    QTest::newRow("UTF-8 holds everything") << QStringLiteral("日本 😀") << 2 << 0 << 0u << 0;
    // Half of a surrogate pair is no character and has no form in UTF-8, so even this encoding has
    // something to report.
    QTest::newRow("lone surrogate in UTF-8")
        << (QStringLiteral("ab") + QChar(0xD800)) << 2 << 1 << 0xD800u << 1;
    // UTF-16 writes its units as they are, so the same kind of half pair goes through.
    QTest::newRow("UTF-16 keeps a lone surrogate") << QString(QChar(0xDC00)) << 0 << 0 << 0u << 0;
    // windows-1258 has no single byte for ế; it writes ê and a combining accent. That counts as
    // stored.
    QTest::newRow("Vietnamese in 1258") << QStringLiteral("Tiếng Việt") << 17 << 0 << 0u << 0;
    QTest::newRow("Thai in 1258") << QStringLiteral("ไทย") << 17 << 3 << 0xE44u << 1;
}

void TestPaneTools::unstorableCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(int, count);
    QFETCH(uint, first);
    QFETCH(int, line);
    const TextEncoding::Unstorable found = EncodingFromIndex(encoding).unstorable(text);
    QCOMPARE(int(found.count), count);
    QCOMPARE(uint(found.first), first);
    QCOMPARE(int(found.firstLine), line);
    // What is counted is what saving turns into "?".
    const QByteArray bytes = EncodingFromIndex(encoding).encode(text);
    // Of the entries used in the rows, 0 and 2 are UTF-16 and UTF-8 and are left out. The others
    // are code pages of one byte per character, and no row's text has a "?" of its own, so each
    // one found is a replacement.
    if (encoding >= 4)
        QCOMPARE(int(bytes.count('?')), count);
}

void TestPaneTools::saveAsksBeforeLosingCharacters()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("japanese.txt"));
    PaneFileDialog save(QFileDialog::AcceptSave);
    m_memo1->setPlainText(QStringLiteral("日本語\nテキスト"));

    Answers answers;
    answers.file(QDialog::Accepted, 10, path); // windows-1251
    answers.button(QMessageBox::Cancel);       // back to the dialog
    answers.file(QDialog::Accepted, 2);        // UTF-8 this time: nothing to ask
    // Takes all three answers in one call: Cancel at the question leads back to the file dialog,
    // which still has the file name, and the second choice can then be saved.
    PaneTools::Save(m_memo1, &save, 1);
    QVERIFY(answers.done());
    // There is no question about replacing, since nothing was written before the encoding was
    // changed.
    QCOMPARE(answers.asked(), 3);
    // 3 characters in the first line and 4 in the second; the line break between them does fit.
    QCOMPARE(answers.m_questions,
             QStringList{QStringLiteral("7 characters cannot be stored in windows-1251 and would "
                                        "become \"?\". Save anyway?\nThe first one is \u201C日"
                                        "\u201D U+65E5 in line 1.")});
    QCOMPARE(readAll(path),
             QByteArray("\xEF\xBB\xBF") + QStringLiteral("日本語\nテキスト").toUtf8());

    // Saving anyway writes the question marks; Cancel in the dialog then writes nothing.
    answers.file(QDialog::Accepted, 10);
    answers.button(QMessageBox::Yes); // the file exists: replace it
    // The question about replacing the file comes first, the one about lost characters second. The
    // queue depends on this order.
    answers.button(QMessageBox::Save);
    PaneTools::Save(m_memo1, &save, 1);
    // One "?" for each lost character, 3 and 4 of them, with the line break kept.
    QCOMPARE(readAll(path), QByteArray("???\n????"));
    answers.file(QDialog::Accepted, 10);
    answers.button(QMessageBox::Yes);
    answers.button(QMessageBox::Cancel);
    // Cancel at the question opened the dialog once more; cancelling that too ends the save.
    answers.file(QDialog::Rejected);
    // A different text, so that a file written by mistake would hold a single "?" and not the same
    // bytes as before.
    m_memo1->setPlainText(QStringLiteral("日"));
    PaneTools::Save(m_memo1, &save, 1);
    QVERIFY(answers.done());
    QCOMPARE(readAll(path), QByteArray("???\n????"));

    // The question in the interface language.
    QVERIFY(answers.m_questions.last().startsWith(QStringLiteral("1 characters")));
    const TextEncoding cp1251 = EncodingFromIndex(10);
    QCOMPARE(PaneTools::UnstorableQuestion(cp1251, cp1251.unstorable(QStringLiteral("a\nж日")), 7),
             QStringLiteral("1 Zeichen können nicht in windows-1251 gespeichert werden und würden "
                            "zu „?“. Trotzdem speichern?\nDas erste ist \u201C日\u201D U+65E5 in "
                            "Zeile 2."));
}

void TestPaneTools::openDetectsEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Entry chosen in the dialog; -1 is none, which leaves it to the file's mark or its content.
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<int>("by");
    // Whole sentences, because guessing an encoding from the bytes has little to go on in a short
    // text.
    const QString russian = QStringLiteral(
        "Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая электрификация южных "
        "губерний даст мощный толчок подъёму сельского хозяйства.");
    const QString japanese = QStringLiteral("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見"
                                            "当がつかぬ。何でも薄暗いじめじめした所で"
                                            "ニャーニャー泣いていた事だけは記憶している。");
    const QString french =
        QStringLiteral("Le cœur déçu mais l'âme plutôt naïve, Louÿs rêva de crapaüter en canoë "
                       "au delà des îles, près du mälström où brûlent les novæ.");
    // The three ways an encoding can be settled, as numbers so that they fit a data column.
    const int bom = int(PaneTools::Opened::By::ByteOrderMark);
    const int content = int(PaneTools::Opened::By::Content);
    const int dialog = int(PaneTools::Opened::By::Dialog);
    // Built by hand, high byte first: П is U+041F and gives 04 1F. The mark FE FF in front
    // announces this order.
    QByteArray big("\xFE\xFF");
    for (QChar c : QStringLiteral("Привет\r\nмир"))
        big.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    QTest::newRow("UTF-16BE with its mark")
        << big << -1 << QStringLiteral("Привет\nмир") << QStringLiteral("UTF-16BE") << bom;
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + russian.toUtf8() << -1
                                         << russian << QStringLiteral("UTF-8") << bom;
    QTest::newRow("UTF-8 without a mark")
        << russian.toUtf8() << -1 << russian << QStringLiteral("UTF-8") << content;
    QTest::newRow("windows-1251") << EncodingFromIndex(10).encode(russian) << -1 << russian
                                  << QStringLiteral("windows-1251") << content;
    QTest::newRow("Shift-JIS") << EncodingFromIndex(5).encode(japanese) << -1 << japanese
                               << QStringLiteral("shift_jis") << content;
    QTest::newRow("windows-1252") << EncodingFromIndex(11).encode(french) << -1 << french
                                  << QStringLiteral("windows-1252") << content;
    // The bytes EC E8 F0 are мир in windows-1251 but ìèð in windows-1252. The person's choice
    // holds, even where another encoding would read better.
    QTest::newRow("a chosen encoding wins")
        << EncodingFromIndex(10).encode(QStringLiteral("мир")) << 11 << QStringLiteral("ìèð")
        << QStringLiteral("windows-1252") << dialog;
}

void TestPaneTools::openDetectsEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, chosen);
    QFETCH(QString, text);
    QFETCH(QString, encoding);
    QFETCH(int, by);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.txt"));
    QVERIFY(writeFile(path, bytes));
    PaneFileDialog open(QFileDialog::AcceptOpen);
    Answers answers;
    // A -1 from the row does reach the box and clears its choice; only -2 would leave it alone.
    answers.file(QDialog::Accepted, chosen, path);
    const PaneTools::Opened opened = PaneTools::Open(m_memo1, &open);
    QVERIFY(opened.opened);
    // toPlainText() joins lines with LF whatever the file used, so the expected texts have LF even
    // where the bytes hold CR LF.
    QCOMPARE(m_memo1->toPlainText(), text);
    QCOMPARE(opened.encoding, encoding);
    QCOMPARE(int(opened.by), by);
}

void TestPaneTools::savingKeepsTheFilesLineEnds_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("CR LF") << QByteArray("one\r\ntwo\r\n") << QByteArray("one\r\ntwo\r\n");
    QTest::newRow("LF") << QByteArray("one\ntwo\n") << QByteArray("one\ntwo\n");
    QTest::newRow("CR") << QByteArray("one\rtwo") << QByteArray("one\rtwo");
    // The first line end is CR LF, so the LF behind "two" is saved as CR LF as well.
    QTest::newRow("mixed: the first decides")
        << QByteArray("one\r\ntwo\nthree") << QByteArray("one\r\ntwo\r\nthree");
    // The file has no line end to go by, so the added line is separated with LF, as in a text that
    // was typed.
    QTest::newRow("one line: as a new text") << QByteArray("one") << QByteArray("one\nadded");
}

void TestPaneTools::savingKeepsTheFilesLineEnds()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.txt"));
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    QVERIFY(writeFile(in, file));
    PaneFileDialog open(QFileDialog::AcceptOpen);
    PaneFileDialog save(QFileDialog::AcceptSave);
    Answers answers;
    // An encoding is chosen for both dialogs, so detection plays no part and the bytes differ in
    // nothing but the line ends.
    answers.file(QDialog::Accepted, 11, in);
    PaneTools::Open(m_memo1, &open);
    // Without a line break in the file there would be none to save either, so a second line is
    // added to the pane.
    if (!file.contains('\n') && !file.contains('\r'))
        m_memo1->appendPlainText(QStringLiteral("added"));
    answers.file(QDialog::Accepted, 11, out);
    // Saving goes through a different dialog than opening did, so what is known about the line
    // ends has to stay with the pane.
    PaneTools::Save(m_memo1, &save, 1);
    QVERIFY(answers.done());
    QCOMPARE(readAll(out), saved);
}

// The error box hook and the dialogs belong to the program's Application, so it is created here in
// place of the plain one from QTEST_MAIN.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestPaneTools test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_panetools.moc"
