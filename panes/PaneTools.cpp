// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "panes/PaneTools.h"

#include "core/AppError.h"
#include "languages/StringTable.h"
#include "panes/DialogSeam.h"
#include "panes/PaneFontDialog.h"
#include "panes/PanePrintDialog.h"
#include "panes/TextEncoding.h"
#include "panes/TextFile.h"
#include "panes/TextFileDialog.h"

#include <QMessageBox>

#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTextLayout>

// Carries out the edit, font, print, open and save commands on whichever pane it is given. What
// belongs to a pane stays in the widget: its document, font, palette and a "lineEnd" property that
// Open() sets and Save() reads. Opening runs from the dialog through bytes, encoding and decoded
// text to the pane; saving takes the text back out, applies the line end, checks it against the
// encoding and writes it. Printing cuts the text into the rows the pane shows and sets those on
// pages. A cancelled dialog leaves the pane as it was.
void PaneTools::Clear(QPlainTextEdit *pane)
{
    // An edit of the document, not a new text: the pane's undo memory keeps what was there.
    QTextCursor cursor(pane->document());
    cursor.select(QTextCursor::Document);
    if (cursor.hasSelection())
        cursor.removeSelectedText();
    cursor.setPosition(0);
    pane->setTextCursor(cursor);
}

void PaneTools::Cut(QPlainTextEdit *pane)
{
    pane->cut();
}

void PaneTools::Copy(QPlainTextEdit *pane)
{
    pane->copy();
}

void PaneTools::Paste(QPlainTextEdit *pane)
{
    pane->paste();
}

void PaneTools::Undo(QPlainTextEdit *pane)
{
    pane->undo();
}

void PaneTools::ChooseFont(QPlainTextEdit *pane, PaneFontDialog *dialog)
{
    // Replaces the font and colour the dialog kept from its last use, so it opens on those of this
    // pane.
    dialog->setFont(pane->font(), pane->palette().color(QPalette::Text));
    if (!dialog->Execute())
        return;
    pane->setFont(dialog->Font());
    // Changes a copy of the pane's palette, so that its other colours survive.
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Text, dialog->Color());
    pane->setPalette(palette);
}

void PaneTools::Print(QPlainTextEdit *pane, PanePrintDialog *dialog)
{
    if (!dialog->Execute())
        return;
    PrintPane(pane, dialog->printer());
}

// Gives one string for each line as wrapped on screen, so that paper breaks the text where the
// pane does.
QStringList PaneTools::Rows(QPlainTextEdit *pane)
{
    QStringList rows;
    QTextDocument *document = pane->document();
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document->documentLayout());
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The pane lays out only what it has shown; the rest is laid out now at its width.
        if (layout)
            layout->ensureBlockLayout(block);
        const QTextLayout *lines = block.layout();
        const QString text = block.text();
        // A block without laid-out lines goes in whole rather than being lost; PrintRows() wraps
        // it to the page.
        if (lines->lineCount() == 0) {
            rows << text;
            continue;
        }
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            rows << text.mid(line.textStart(), line.textLength());
        }
    }
    // Text that ends in a line break has an empty last block: "a" and a break give "a" and "", and
    // only "a" is kept. Just one such row is dropped, so further blank lines at the end are
    // printed.
    if (!rows.isEmpty() && rows.constLast().isEmpty())
        rows.removeLast();
    return rows;
}

void PaneTools::PrintPane(QPlainTextEdit *pane, QPrinter *printer)
{
    // A copy, so the pane keeps its font. At 96 dots per inch, 11 pixels become 11 * 72 / 96 =
    // 8.25 points.
    QFont font = pane->font();
    // A font measured in pixels keeps its size on paper through its point size on screen.
    if (font.pointSizeF() <= 0 && font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / pane->logicalDpiY());
    PrintRows(Rows(pane), font, pane->palette().color(QPalette::Text), pane->layoutDirection(),
              printer);
}

void PaneTools::PrintRows(const QStringList &rows, const QFont &font, const QColor &color,
                          Qt::LayoutDirection direction, QPrinter *printer)
{
    // Qt falls back to no printer at all when the chosen one is gone or none is installed.
    if (printer->printerName().isEmpty() && printer->outputFileName().isEmpty())
        throw AppError(QStringLiteral("There is no default printer currently selected"));
    if (!printer->isValid())
        throw AppError(QStringLiteral("Printer selected is not valid"));
    QPainter painter;
    if (!painter.begin(printer))
        throw AppError(QStringLiteral("Printing failed: \"%1\" cannot start the job")
                           .arg(printer->printerName().isEmpty() ? printer->outputFileName()
                                                                 : printer->printerName()));
    // Ties the font to the printer's resolution, so its point size comes out right on paper.
    const QFont printFont(font, printer);
    painter.setFont(printFont);
    painter.setPen(color);
    const QRectF page = painter.viewport();
    const qreal width = page.width();
    const qreal height = page.height();
    QTextOption option;
    // A row that fits the pane can still be wider than the page, so it is wrapped again, inside a
    // word if need be.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    option.setAlignment(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);

    qreal y = 0;
    for (const QString &row : rows) {
        QTextLayout layout(row, printFont, printer);
        layout.setTextOption(option);
        layout.beginLayout();
        // The width decides how much text a line takes, so it must be set before the next line is
        // created. An empty row still yields one line and so keeps its height.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            QTextLine line = layout.lineAt(i);
            // On a page 1000 high, a line of 30 still fits at 970 but moves to a new page at 980.
            // The test for y > 0 draws a line taller than the page at the top instead of leaving a
            // blank page before it.
            if (y > 0 && y + line.height() > height) {
                if (!printer->newPage())
                    throw AppError(QStringLiteral("Printing failed: cannot start a new page"));
                y = 0;
            }
            // draw() adds the line's own position within its layout; taking that off puts the top
            // of the line at y.
            line.draw(&painter, QPointF(0, y - line.y()));
            y += line.height();
        }
    }
    if (!painter.end())
        throw AppError(QStringLiteral("Printing failed: the job could not be finished"));
}

PaneTools::Opened PaneTools::Open(QPlainTextEdit *pane, TextFileDialog *dialog)
{
    if (!dialog->Execute())
        return {};
    Opened opened;
    opened.opened = true;
    // With no encoding chosen in the dialog the file's bytes decide.
    const int index = dialog->EncodingIndex();
    // Any index outside 0 to EncodingCount - 1 means that no encoding was chosen.
    const bool chosen = index >= 0 && index < EncodingCount;
    // Read once, so detection and decoding work on the same bytes.
    const QByteArray bytes = TextFile::readBytes(dialog->FileName());
    DetectedEncoding detected;
    if (!chosen) {
        detected = DetectEncoding(bytes);
        opened.by = detected.by == DetectedEncoding::By::ByteOrderMark ? Opened::By::ByteOrderMark
                                                                       : Opened::By::Content;
    }
    // detected is filled in only when nothing was chosen, so its name is used only then.
    const TextEncoding encoding =
        chosen ? EncodingFromIndex(index) : TextEncoding::fromName(detected.name);
    opened.encoding = encoding.displayName();
    QString lineEnd;
    const QString text = TextFile::textOf(bytes, encoding, TextFile::PaneCapacity, &lineEnd);
    // The pane is changed only after reading and decoding, so an exception from either leaves it
    // as it was.
    SetText(pane, text);
    // Set even when SetText() finds the same text and returns early, so that Save() uses the line
    // end of the file opened last.
    setLineEnd(pane, lineEnd);
    return opened;
}

QString PaneTools::UnstorableQuestion(const TextEncoding &encoding,
                                      const TextEncoding::Unstorable &found, int k)
{
    const char32_t first = found.first;
    // At least four hexadecimal digits: a no-break space gives "U+00A0", an emoji may give
    // "U+1F600".
    const QString code = QStringLiteral("U+%1").arg(uint(first), 4, 16, QLatin1Char('0')).toUpper();
    // A character that shows nothing by itself is named by its code alone.
    const QString shown = QString::fromUcs4(&first, 1);
    // Leaves out the space and what lies below it, lone surrogates, control characters and format
    // characters such as the zero-width space U+200B.
    const bool visible = first > 0x20 && !(first >= 0xD800 && first < 0xE000) &&
                         QChar::category(first) != QChar::Other_Control &&
                         QChar::category(first) != QChar::Other_Format;
    const QString character = visible ? QStringLiteral("\u201C%1\u201D %2").arg(shown, code) : code;
    return LoadText(1000 * k + 303).arg(found.count).arg(encoding.displayName()) +
           QLatin1Char('\n') + LoadText(1000 * k + 304).arg(character).arg(found.firstLine);
}

void PaneTools::Save(QPlainTextEdit *pane, TextFileDialog *dialog, int k)
{
    // The line ends go in before the check, so unstorable() sees exactly the text that is written.
    // The pane is read once, ahead of the loop.
    const QString text = WithLineEnd(Text(pane), LineEnd(pane));
    for (;;) {
        if (!dialog->Execute())
            return;
        const TextEncoding encoding = EncodingFromIndex(dialog->EncodingIndex());
        const TextEncoding::Unstorable found = encoding.unstorable(text);
        if (found.count > 0) {
            QMessageBox question(QMessageBox::Warning, LoadText(1000 * k + 114),
                                 UnstorableQuestion(encoding, found, k),
                                 QMessageBox::Save | QMessageBox::Cancel, pane->window());
            // Pressing Enter without reading the question must not lose characters.
            question.setDefaultButton(QMessageBox::Cancel);
            // Any answer but Save goes back to the file dialog, where another encoding can be
            // chosen; cancelling that dialog ends the loop without writing.
            if (DialogSeam::exec(question) != QMessageBox::Save)
                continue;
        }
        TextFile::write(dialog->FileName(), text, encoding);
        return;
    }
}

QString PaneTools::LineEnd(const QPlainTextEdit *pane)
{
    const QString lineEnd = pane->property("lineEnd").toString();
    // A text typed here, not read from a file, is saved the way this system ends its lines.
    return lineEnd.isEmpty() ? QStringLiteral("\n") : lineEnd;
}

// An empty lineEnd makes LineEnd() fall back to "\n".
void PaneTools::setLineEnd(QPlainTextEdit *pane, const QString &lineEnd)
{
    pane->setProperty("lineEnd", lineEnd);
}

QString PaneTools::Text(const QPlainTextEdit *pane)
{
    // The raw text keeps every character as typed (toPlainText() would turn no-break spaces
    // into spaces); blocks are separated by U+2029, and Shift+Enter puts a U+2028 line break
    // inside a block. Both are line breaks in the file.
    QString text = pane->document()->toRawText();
    // Both separators become "\n" before WithCrLf() sees the text, so it has one kind of break to
    // deal with.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return WithCrLf(text);
}

void PaneTools::SetText(QPlainTextEdit *pane, const QString &text)
{
    // setPlainText() clears the undo history and moves the cursor, so a text that is already there
    // is left alone. The comparison is with the form Text() returns, so line breaks written
    // differently count as a change.
    if (Text(pane) == text)
        return;
    pane->setPlainText(text);
}
