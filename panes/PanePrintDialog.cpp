// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "panes/PanePrintDialog.h"

#include "panes/DialogSeam.h"

// Sets up a print dialog around a printer it owns, and reports whether the user accepted.
PanePrintDialog::PanePrintDialog(QWidget *parent)
    : PanePrintDialog(std::make_unique<QPrinter>(QPrinter::HighResolution), parent)
{
}

// The base class is initialised before m_printer, so it takes the raw pointer while the parameter
// still owns the printer.
PanePrintDialog::PanePrintDialog(std::unique_ptr<QPrinter> printer, QWidget *parent)
    : QPrintDialog(printer.get(), parent)
    , m_printer(std::move(printer))
{
    setOption(PrintToFile, false);
    setOption(PrintSelection, false);
    setOption(PrintPageRange, false);
    setOption(PrintCurrentPage, false);
    setOption(PrintCollateCopies, true);
    setOption(PrintShowPageSize, true);
}

PanePrintDialog::~PanePrintDialog() = default;

bool PanePrintDialog::Execute()
{
    return DialogSeam::exec(*this) == QDialog::Accepted;
}
