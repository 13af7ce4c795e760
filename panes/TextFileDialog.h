// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFileDialog>
#include <QStringList>

class QComboBox;
class QLabel;

// The open and save dialogs for text files: Qt's own (non-native) file dialog with a choose-only
// "Encoding:" list under the file-type list. Each dialog remembers for the run the encoding last
// chosen in it (also when the dialog was cancelled) and the file name last accepted in it. The
// save dialog asks before an existing file is replaced.
class TextFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    TextFileDialog(AcceptMode mode, QWidget *parent = nullptr);

    // The labels of the encoding list, in list order.
    const QStringList &Encodings() const { return m_encodings; }
    void setEncodings(const QStringList &labels);

    // The word in front of the encoding list, "Encoding:" in English.
    void setEncodingLabel(const QString &label);

    // The list entry chosen when the dialog last closed; -1 for none.
    int EncodingIndex() const { return m_encodingIndex; }
    void setEncodingIndex(int index) { m_encodingIndex = index; }

    // A filter of "label|pattern|label|pattern" pairs; "*.*" matches every file.
    void setFilter(const QString &filter);
    const QString &Filter() const { return m_filter; }

    // The file name last accepted.
    const QString &FileName() const { return m_fileName; }

    // Opens the dialog modally with the remembered encoding and file name, the first file type
    // selected. True when the user accepted a file.
    bool Execute();

    // Qt name filters for a filter of "label|pattern" pairs.
    static QStringList NameFiltersFromFilter(const QString &filter);

    void accept() override;
    void done(int result) override;

private:
    QLabel *m_encodingLabel;
    QComboBox *m_encodingBox;
    QStringList m_encodings;
    int m_encodingIndex = -1;
    QString m_filter;
    QString m_fileName;
};
