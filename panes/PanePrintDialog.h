// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPrintDialog>
#include <QPrinter>

#include <memory>

// The print dialog of the panes: the user picks the printer, or printing to a PDF file, and the
// number of copies (no page range, no selection). It owns the current printer, so the printer and
// the choices accepted once are offered again for the rest of the run.
class PanePrintDialog : public QPrintDialog
{
    Q_OBJECT
public:
    explicit PanePrintDialog(QWidget *parent = nullptr);
    ~PanePrintDialog() override;

    // Opens the dialog modally; true when the user chose to print.
    bool Execute();

    // Where printing to a file goes when no printer is installed: Lexorant.pdf in the user's
    // documents folder (the home folder when there is none).
    static QString DefaultPdfFileName();

private:
    PanePrintDialog(std::unique_ptr<QPrinter> printer, QWidget *parent);

    std::unique_ptr<QPrinter> m_printer;
};
