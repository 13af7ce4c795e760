// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panes/TextEncoding.h"

#include <QColor>
#include <QFont>
#include <QStringList>

class PaneFontDialog;
class PanePrintDialog;
class QPlainTextEdit;
class QPrinter;
class TextFileDialog;

// The tools of a text pane. Both panes share them: each takes the pane it works on, so the two
// handlers of a tool are one line each. Failures throw AppError for the error box.
class PaneTools
{
public:
    // Empties the pane in one edit that Undo takes back, and puts the caret at the start.
    static void Clear(QPlainTextEdit *pane);
    // The pane's own clipboard and undo operations.
    static void Cut(QPlainTextEdit *pane);
    static void Copy(QPlainTextEdit *pane);
    static void Paste(QPlainTextEdit *pane);
    static void Undo(QPlainTextEdit *pane);

    // Runs the font dialog from the pane's own font and colour; on OK the pane gets a copy of the
    // chosen font and colour.
    static void ChooseFont(QPlainTextEdit *pane, PaneFontDialog *dialog);

    // Runs the print dialog; on OK prints the pane's rows on the chosen printer.
    static void Print(QPlainTextEdit *pane, PanePrintDialog *dialog);
    // Prints the pane's rows on printer as they are wrapped on screen now, in the pane's font
    // at its point size and in its colour, from the top-left of the printable area.
    static void PrintPane(QPlainTextEdit *pane, QPrinter *printer);
    // Lays rows down the pages of printer: a new page when one is full, a row wider than the
    // page continued on the next line. No rows give one empty page.
    static void PrintRows(const QStringList &rows, const QFont &font, const QColor &color,
                          Qt::LayoutDirection direction, QPrinter *printer);

    // The rows the pane shows now: each line of text as the pane wraps it at its present width.
    // A last row that is empty does not count, so an empty pane has none.
    static QStringList Rows(QPlainTextEdit *pane);

    // What Open() read: the encoding used and how it was chosen.
    struct Opened
    {
        enum class By { Dialog, ByteOrderMark, Content };
        bool opened = false;
        QString encoding; // TextEncoding::displayName()
        By by = By::Dialog;
    };
    // Runs the open dialog and reads the chosen file into the pane. With no encoding chosen in
    // the dialog the file's bytes decide (DetectEncoding()). The pane keeps the file's line end
    // for saving.
    static Opened Open(QPlainTextEdit *pane, TextFileDialog *dialog);
    // Runs the save dialog and writes the pane to the chosen file with the pane's line end. When
    // the chosen encoding cannot hold some characters, asks first (in interface language k)
    // whether they may become "?"; Cancel there goes back to the dialog.
    static void Save(QPlainTextEdit *pane, TextFileDialog *dialog, int k);
    // The question Save() asks, in interface language k.
    static QString UnstorableQuestion(const TextEncoding &encoding,
                                      const TextEncoding::Unstorable &found, int k);

    // The line end a pane's text is saved with: the one of the file last read into it, else LF.
    static QString LineEnd(const QPlainTextEdit *pane);
    static void setLineEnd(QPlainTextEdit *pane, const QString &lineEnd);

    // The pane's text: its lines joined by CR LF, no break after the last; wrapping adds none.
    static QString Text(const QPlainTextEdit *pane);
    // Replaces the pane's text (line breaks of any kind), which empties its undo memory; a text
    // equal to the present one changes nothing.
    static void SetText(QPlainTextEdit *pane, const QString &text);
};
