// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/LanguageItemDelegate.h"

#include "languages/ImageList.h"

#include <QPainter>

// Draws language items from a row number: row i takes the flag of LanguageIndex i + 1. A view
// calls paint(), which turns the option's state and the item's data into plain arguments for
// paintItem(). Since paintItem() reads no model, a caller without a view can draw the same item.
// The image list is borrowed, so it must outlive the painting.
LanguageItemDelegate::LanguageItemDelegate(const ImageList *images, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_images(images)
{
}

void LanguageItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // An item without ReachRole data gives an invalid variant, whose toInt() is 0, so it is drawn
    // as Reach::Offline.
    paintItem(painter, option.rect, index.row(), index.data(Qt::DisplayRole).toString(),
              option.state.testFlag(QStyle::State_Selected) ? Look::Highlighted : Look::Plain,
              option.palette, option.font, Reach(index.data(ReachRole).toInt()));
}

QSize LanguageItemDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const QFontMetrics metrics(option.font);
    const int textWidth = metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
    return QSize(TextOffset.x() + textWidth + 6, ItemHeight);
}

void LanguageItemDelegate::paintItem(QPainter *painter, const QRect &rect, int row,
                                     const QString &name, Look look, const QPalette &palette,
                                     const QFont &font, Reach reach) const
{
    painter->save();
    if (look != Look::OnButton)
        painter->fillRect(rect, look == Look::Highlighted ? palette.highlight() : palette.base());
    const QPixmap flag = m_images->flag(row + 1);
    if (!flag.isNull())
        painter->drawPixmap(rect.topLeft() + FlagOffset, flag);
    QFont itemFont = font;
    itemFont.setItalic(reach == Reach::Online);
    painter->setFont(itemFont);
    switch (look) {
    case Look::Plain:
        painter->setPen(palette.color(QPalette::Text));
        break;
    case Look::Highlighted:
        painter->setPen(palette.color(QPalette::HighlightedText));
        break;
    case Look::OnButton:
        painter->setPen(palette.color(QPalette::ButtonText));
        break;
    }
    // Comes after the switch so that grey replaces the pen chosen there; a highlighted row keeps
    // the colour that suits its fill.
    if (reach == Reach::None && look != Look::Highlighted)
        painter->setPen(palette.color(QPalette::Disabled, QPalette::Text));
    const QPoint textTopLeft = rect.topLeft() + TextOffset;
    // QRect::right() is left + width - 1, hence the + 1: an item 100 wide at x 0 leaves 99 - 24 +
    // 1 = 76 pixels for the name.
    painter->drawText(QRect(textTopLeft, QSize(std::max(0, rect.right() - textTopLeft.x() + 1),
                                               rect.bottom() - textTopLeft.y() + 1)),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, name);
    painter->restore();
}
