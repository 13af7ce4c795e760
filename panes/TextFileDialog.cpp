// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "panes/TextFileDialog.h"

#include "panes/DialogSeam.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>

// Runs a Qt file dialog with an added encoding row and carries the user's choices from one run to
// the next. The setters only store labels and filter; Execute() puts the stored state into the
// widgets and runs the dialog modally. While it is open, accept() can hold back a save to ask
// about replacing a file, and done() copies the choices back into the members that the next
// Execute() starts from.
TextFileDialog::TextFileDialog(AcceptMode mode, QWidget *parent)
    : QFileDialog(parent)
    , m_encodingLabel(new QLabel(QStringLiteral("Encoding:"), this))
    , m_encodingBox(new QComboBox(this))
{
    setOption(DontUseNativeDialog);
    // The names keep the "(*.txt)" of their labels; Qt's own pattern part stays out of sight.
    setOption(HideNameFilterDetails);
    // The save dialog asks through confirmReplace() so that the question has a seam too.
    setOption(DontConfirmOverwrite);
    setAcceptMode(mode);
    // The open dialog does not insist that the named file exists; reading it reports that.
    setFileMode(AnyFile);
    setSizeGripEnabled(true);
    m_encodingBox->setObjectName(QStringLiteral("EncodingBox"));
    m_encodingLabel->setBuddy(m_encodingBox);
    if (auto *grid = qobject_cast<QGridLayout *>(layout())) {
        // The row number is taken once, before anything is added: the first addWidget() makes the
        // grid grow, so asking again would put the box one row below its label.
        const int row = grid->rowCount();
        grid->addWidget(m_encodingLabel, row, 0);
        grid->addWidget(m_encodingBox, row, 1);
    }
}

void TextFileDialog::setEncodings(const QStringList &labels)
{
    m_encodings = labels;
}

void TextFileDialog::setFilter(const QString &filter)
{
    m_filter = filter;
    setNameFilters(NameFiltersFromFilter(filter));
}

// Walks the parts in steps of two, so "Text|*.txt;*.log|All|*.*" becomes "Text (*.txt *.log)" and
// "All (*)". A last label without a pattern is dropped, and an empty filter gives an empty list.
QStringList TextFileDialog::NameFiltersFromFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList names;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            // "*.*" means every file, also those without a dot in their name.
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        // Both values go into one arg() call; with chained calls a "%2" inside a label would be
        // taken for the placeholder.
        names << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    return names;
}

bool TextFileDialog::Execute()
{
    m_encodingBox->clear();
    m_encodingBox->addItems(m_encodings);
    // The list may have become shorter since the index was remembered; an index past its end
    // selects nothing.
    m_encodingBox->setCurrentIndex(m_encodingIndex < m_encodingBox->count() ? m_encodingIndex : -1);
    if (!nameFilters().isEmpty())
        selectNameFilter(nameFilters().constFirst());
    if (!m_fileName.isEmpty())
        selectFile(m_fileName);
    return DialogSeam::exec(*this) == QDialog::Accepted;
}

void TextFileDialog::accept()
{
    if (acceptMode() == AcceptSave) {
        const QStringList files = selectedFiles();
        if (files.size() == 1) {
            const QFileInfo info(files.constFirst());
            if (info.exists() && !info.isDir()) {
                QMessageBox question(
                    QMessageBox::Warning, windowTitle(),
                    QCoreApplication::translate("QFileDialog",
                                                "%1 already exists.\nDo you want to replace it?")
                        .arg(QDir::toNativeSeparators(info.fileName())),
                    QMessageBox::Yes | QMessageBox::No, this);
                question.setDefaultButton(QMessageBox::No);
                if (DialogSeam::exec(question) != QMessageBox::Yes)
                    return;
            }
        }
    }
    QFileDialog::accept();
}

void TextFileDialog::setEncodingLabel(const QString &label)
{
    m_encodingLabel->setText(label);
}

void TextFileDialog::done(int result)
{
    // The file name's completion list is a window of its own: it goes with the dialog.
    for (QCompleter *completer : findChildren<QCompleter *>()) {
        if (completer->popup())
            completer->popup()->hide();
    }
    m_encodingIndex = m_encodingBox->currentIndex();
    if (result == QDialog::Accepted && !selectedFiles().isEmpty())
        m_fileName = selectedFiles().constFirst();
    QFileDialog::done(result);
}
