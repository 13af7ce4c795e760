// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "panes/PanePrintDialog.h"

#include "panes/DialogSeam.h"

#include <QDir>
#include <QPrinterInfo>
#include <QStandardPaths>

QString PanePrintDialog::DefaultPdfFileName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("Lexorant.pdf"));
}

namespace {
// The dialog takes its first choices from the printer it is made with: with no printer to offer,
// it opens on printing to a PDF file.
std::unique_ptr<QPrinter> makePrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (printer->printerName().isEmpty() && QPrinterInfo::availablePrinterNames().isEmpty())
        printer->setOutputFileName(PanePrintDialog::DefaultPdfFileName());
    return printer;
}
} // namespace

PanePrintDialog::PanePrintDialog(QWidget *parent)
    : PanePrintDialog(makePrinter(), parent)
{
}

PanePrintDialog::PanePrintDialog(std::unique_ptr<QPrinter> printer, QWidget *parent)
    : QPrintDialog(printer.get(), parent)
    , m_printer(std::move(printer))
{
    // Printing to a PDF file works without any printer installed.
    setOption(PrintToFile, true);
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
