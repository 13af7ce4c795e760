// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QFontDialog>

class QComboBox;
class QLabel;
class QLineEdit;

// The font dialog of the panes: Qt's own font dialog with a colour list in its effects group. It
// keeps a font and colour of its own, shown each time it opens and replaced by the choice
// accepted with OK; Cancel leaves them as they were. It starts with Tahoma, 8 points (11 pixels
// at 96 dots per inch), regular, in the window-text colour.
class PaneFontDialog : public QFontDialog
{
    Q_OBJECT
public:
    explicit PaneFontDialog(QWidget *parent = nullptr);

    const QFont &Font() const { return m_font; }
    const QColor &Color() const { return m_color; }
    void setFont(const QFont &font, const QColor &color);
    // Names the colour list and its colours in interface language k.
    void setUiLanguage(int k);

    // Opens the dialog modally with its own font; true when the user accepted a font.
    bool Execute();

    // The colour the list shows at the moment (the dialog's choice while it is open).
    QColor currentColor() const;

private:
    void selectColor(const QColor &color);
    void showColorInSample();

    QComboBox *m_colorBox = nullptr;
    QLabel *m_colorLabel = nullptr;
    QLineEdit *m_sample = nullptr;
    QFont m_font;
    QColor m_color;
};
