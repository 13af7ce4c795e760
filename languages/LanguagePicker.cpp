// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/LanguagePicker.h"

#include "languages/LanguageItemDelegate.h"
#include "languages/StringTable.h"

#include <QAbstractItemView>
#include <QStyleOptionComboBox>
#include <QStylePainter>

// Shows the languages as combo box rows whose number and order stay fixed, while names and reach
// marks are changed in place. The open list is drawn by the delegate through the view, the closed
// picker by paintEvent() calling the same delegate's paintItem(), so both look alike. Names stay
// empty until setUiLanguage() is called.
LanguagePicker::LanguagePicker(const ImageList *images, QWidget *parent)
    : QComboBox(parent)
    , m_delegate(new LanguageItemDelegate(images, this))
{
    addItems(QStringList(LanguageCount, QString()));
    // Adding items to an empty combo box selects the first one, so the choice is cleared after the
    // rows exist.
    setCurrentIndex(-1);
}

void LanguagePicker::showPopup()
{
    // The list is made when it first opens: making it with the picker slows start-up.
    if (itemDelegate() != m_delegate) {
        setItemDelegate(m_delegate);
        setMaxVisibleItems(16);
    }
    // The list is as wide as its longest name needs, never narrower than the picker.
    view()->setMinimumWidth(popupWidth());
    QComboBox::showPopup();
}

int LanguagePicker::popupWidth() const
{
    const QFontMetrics metrics(view()->font());
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view());
    const int frame = 2 * view()->frameWidth() + 8;
    // With a widest name of 120, a scroll bar of 16 and a view frame of 1, the list needs 24 + 120
    // + 16 + 10 = 170 pixels.
    return std::max(width(), LanguageItemDelegate::TextOffset.x() + widest + scrollBar + frame);
}

void LanguagePicker::setUiLanguage(int k)
{
    for (int i = 0; i < LanguageCount; ++i)
        setItemText(i, LoadText(1000 * k + i + 1));
    update();
}

void LanguagePicker::setItemReach(int row, int reach, const QString &tooltip)
{
    // Unchanged marks stop here, sparing model signals and a repaint. Unset data reads as 0 and an
    // empty text, so Offline without a tooltip changes nothing on a fresh item.
    if (itemData(row, LanguageItemDelegate::ReachRole).toInt() == reach &&
        itemData(row, Qt::ToolTipRole).toString() == tooltip)
        return;
    setItemData(row, reach, LanguageItemDelegate::ReachRole);
    setItemData(row, tooltip.isEmpty() ? QVariant() : QVariant(tooltip), Qt::ToolTipRole);
    if (row == currentIndex())
        update();
}

int LanguagePicker::itemReach(int row) const
{
    return itemData(row, LanguageItemDelegate::ReachRole).toInt();
}

void LanguagePicker::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style gets neither name nor icon, because paintItem() draws both below.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0)
        return;
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The item sits vertically centred in the field, at its own height.
    const QRect item(field.left(),
                     field.top() + (field.height() - LanguageItemDelegate::ItemHeight) / 2,
                     field.width(), LanguageItemDelegate::ItemHeight);
    // paintItem() lets a long name run past its rectangle; the clip keeps it off the drop-down
    // arrow.
    painter.setClipRect(field);
    m_delegate->paintItem(&painter, item, currentIndex(), currentText(),
                          LanguageItemDelegate::Look::OnButton, option.palette, font(),
                          LanguageItemDelegate::Reach(itemReach(currentIndex())));
}
