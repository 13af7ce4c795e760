// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "panes/PaneTools.h"

#include "core/AppError.h"
#include "panes/PaneFontDialog.h"
#include "panes/PanePrintDialog.h"
#include "panes/TextEncoding.h"
#include "panes/TextFile.h"
#include "panes/TextFileDialog.h"

#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextBlock>
#include <QTextLayout>

void PaneTools::Clear(QPlainTextEdit *pane)
{
    pane->setPlainText(QString());
    QTextCursor cursor = pane->textCursor();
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
    if (!dialog->Execute())
        return;
    pane->setFont(dialog->Font());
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
        if (lines->lineCount() == 0) {
            rows << text;
            continue;
        }
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            rows << text.mid(line.textStart(), line.textLength());
        }
    }
    if (!rows.isEmpty() && rows.constLast().isEmpty())
        rows.removeLast();
    return rows;
}

void PaneTools::PrintPane(QPlainTextEdit *pane, QPrinter *printer)
{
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
    const QFont printFont(font, printer);
    painter.setFont(printFont);
    painter.setPen(color);
    const QRectF page = painter.viewport();
    const qreal width = page.width();
    const qreal height = page.height();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    option.setAlignment(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);

    qreal y = 0;
    for (const QString &row : rows) {
        QTextLayout layout(row, printFont, printer);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            QTextLine line = layout.lineAt(i);
            if (y > 0 && y + line.height() > height) {
                if (!printer->newPage())
                    throw AppError(QStringLiteral("Printing failed: cannot start a new page"));
                y = 0;
            }
            line.draw(&painter, QPointF(0, y - line.y()));
            y += line.height();
        }
    }
    if (!painter.end())
        throw AppError(QStringLiteral("Printing failed: the job could not be finished"));
}

void PaneTools::Open(QPlainTextEdit *pane, TextFileDialog *dialog)
{
    if (!dialog->Execute())
        return;
    const TextEncoding encoding = EncodingFromIndex(dialog->EncodingIndex());
    SetText(pane, TextFile::read(dialog->FileName(), encoding));
}

void PaneTools::Save(QPlainTextEdit *pane, TextFileDialog *dialog)
{
    if (!dialog->Execute())
        return;
    const TextEncoding encoding = EncodingFromIndex(dialog->EncodingIndex());
    TextFile::write(dialog->FileName(), Text(pane), encoding);
}

QString PaneTools::Text(const QPlainTextEdit *pane)
{
    // The raw text keeps every character as typed (toPlainText() would turn no-break spaces
    // into spaces); blocks are separated by U+2029, and Shift+Enter puts a U+2028 line break
    // inside a block. Both are line breaks in the file.
    QString text = pane->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return WithCrLf(text);
}

void PaneTools::SetText(QPlainTextEdit *pane, const QString &text)
{
    if (Text(pane) == text)
        return;
    pane->setPlainText(text);
}
