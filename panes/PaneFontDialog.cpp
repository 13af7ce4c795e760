// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "panes/PaneFontDialog.h"

#include "languages/StringTable.h"
#include "panes/DialogSeam.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace {

// The colours a font can be given, as the classic font dialogs offer them.
// The label of the colour list in the string table; the colours' names follow it.
constexpr int ColorLabelText = 350;

// The colours a font can be given, as the classic font dialogs offer them.
struct NamedColor
{
    // Untranslated; it goes through tr() when the list is filled.
    const char *name;
    // No alpha is needed, as QColor(QRgb) ignores it and gives an opaque colour.
    QRgb rgb;
};
constexpr NamedColor Colors[] = {
    {"Black", 0x000000},  {"Maroon", 0x800000},  {"Green", 0x008000}, {"Olive", 0x808000},
    {"Navy", 0x000080},   {"Purple", 0x800080},  {"Teal", 0x008080},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},     {"Lime", 0x00FF00},  {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0x00FFFF},  {"White", 0xFFFFFF},
};

QIcon swatch(const QColor &color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    // A one-pixel outline covers one pixel more than the given size, so 15 by 11 frames the full
    // 16 by 12.
    painter.drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

} // namespace

PaneFontDialog::PaneFontDialog(QWidget *parent)
    : QFontDialog(parent)
{
    setOption(DontUseNativeDialog);
    m_font = QFont(QStringLiteral("Tahoma"));
    m_font.setPointSize(8);
    m_color = QApplication::palette().color(QPalette::WindowText);

    // The effects group is the group box that holds the strike-out and underline boxes; the
    // other one holds the sample line.
    QGroupBox *effects = nullptr;
    for (QGroupBox *group : findChildren<QGroupBox *>()) {
        if (!group->findChildren<QCheckBox *>().isEmpty())
            effects = group;
        else if (QLineEdit *sample = group->findChild<QLineEdit *>())
            m_sample = sample;
    }
    m_colorBox = new QComboBox(effects ? static_cast<QWidget *>(effects) : this);
    m_colorBox->setObjectName(QStringLiteral("ColorBox"));
    m_colorBox->addItem(swatch(m_color), tr("Window Text"), m_color);
    for (const NamedColor &named : Colors)
        m_colorBox->addItem(swatch(QColor(named.rgb)), tr(named.name), QColor(named.rgb));
    if (effects && effects->layout()) {
        m_colorLabel = new QLabel(tr("&Color:"), effects);
        m_colorLabel->setBuddy(m_colorBox);
        effects->layout()->addWidget(m_colorLabel);
        effects->layout()->addWidget(m_colorBox);
    }
    connect(m_colorBox, &QComboBox::currentIndexChanged, this, &PaneFontDialog::showColorInSample);
    connect(this, &QFontDialog::currentFontChanged, this, &PaneFontDialog::showColorInSample);
}

void PaneFontDialog::setUiLanguage(int k)
{
    if (m_colorLabel)
        m_colorLabel->setText(LoadText(1000 * k + ColorLabelText));
    // The window text colour first, then the 16 named ones in their order.
    for (int i = 0; i <= int(std::size(Colors)); ++i)
        m_colorBox->setItemText(i, LoadText(1000 * k + ColorLabelText + 1 + i));
}

// Hides QWidget::setFont(): it stores values for the next Execute() and leaves the look of the
// dialog's widgets alone.
void PaneFontDialog::setFont(const QFont &font, const QColor &color)
{
    m_font = font;
    m_color = color;
}

QColor PaneFontDialog::currentColor() const
{
    return m_colorBox->currentData().value<QColor>();
}

void PaneFontDialog::selectColor(const QColor &color)
{
    int index = m_colorBox->findData(color);
    if (index < 0) {
        // A colour outside the list is added under its "#rrggbb" name and stays, so a later search
        // finds it.
        m_colorBox->addItem(swatch(color), color.name(), color);
        index = m_colorBox->count() - 1;
    }
    m_colorBox->setCurrentIndex(index);
}

void PaneFontDialog::showColorInSample()
{
    // The sample line shows the chosen colour as the pane will.
    if (!m_sample)
        return;
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::Text, currentColor());
    m_sample->setPalette(palette);
}

// Loads the stored font and colour into the controls first, which discards leftovers of a
// cancelled run. The members change only after acceptance.
bool PaneFontDialog::Execute()
{
    setCurrentFont(m_font);
    selectColor(m_color);
    if (DialogSeam::exec(*this) != QDialog::Accepted)
        return false;
    m_font = selectedFont();
    m_color = currentColor();
    return true;
}
