// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/LanguageMenuStyle.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

#include <algorithm>

namespace {
// Takes over the measuring and painting of normal and submenu items and leaves everything else to
// the base style. Both overrides cast the option first, and the cast gives null for other option
// types, which this check turns away along with separators and the remaining item kinds.
// sizeFromContents reserves the width that drawControl later fills, so the two must agree on font,
// text and arrow width.
bool isLanguageItem(const QStyleOptionMenuItem *item)
{
    return item && (item->menuItemType == QStyleOptionMenuItem::Normal ||
                    item->menuItemType == QStyleOptionMenuItem::SubMenu);
}
} // namespace

LanguageMenuStyle::LanguageMenuStyle()
    : QProxyStyle()
{
}

int LanguageMenuStyle::itemWidth(const QFontMetrics &metrics, const QString &text)
{
    return metrics.horizontalAdvance(text) + ExtraWidth;
}

// Gives the x from which fill, flag and text are measured. An item starting at 0 under a 1 pixel
// border is drawn from 1, while one starting at 4 under a 2 pixel border keeps 4.
int LanguageMenuStyle::originX(const QRect &item, const QStyleOption *option,
                               const QWidget *widget) const
{
    // Menus paint a border of at least one pixel around their items, in some styles over the
    // items' edge.
    const int border = std::max(1, proxy()->pixelMetric(PM_MenuPanelWidth, option, widget));
    return std::max(item.left(), border);
}

int LanguageMenuStyle::arrowWidth(const QStyleOption *option, const QWidget *widget) const
{
    return pixelMetric(PM_MenuButtonIndicator, option, widget);
}

QSize LanguageMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                          const QSize &size, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (type != CT_MenuItem || !isLanguageItem(item))
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // The base style still decides the height; only its width is replaced.
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    int width = itemWidth(QFontMetrics(item->font), item->text);
    // The arrow gets room of its own, so a long caption does not run beneath it.
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        width += arrowWidth(option, widget);
    result.setWidth(width);
    return result;
}

void LanguageMenuStyle::drawControl(ControlElement element, const QStyleOption *option,
                                    QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element != CE_MenuItem || !isLanguageItem(item)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QRect a = item->rect;
    // Moves the left edge alone: the right edge stays, and the rectangle narrows.
    a.setLeft(originX(a, option, widget));
    // A disabled item under the cursor keeps its plain look, since both states are required.
    const bool selected =
        item->state.testFlag(State_Selected) && item->state.testFlag(State_Enabled);
    painter->save();
    // The fill goes down first, because text, flag and arrow are painted over it.
    if (selected)
        painter->fillRect(QRect(QPoint(a.left() + FillLeft, a.top()), a.bottomRight()),
                          item->palette.highlight());
    painter->setFont(item->font);
    painter->setPen(item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect textRect(QPoint(a.left() + TextLeft, a.top()), a.bottomRight());
    painter->drawText(textRect,
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                      item->text);
    const QPixmap flag = item->icon.pixmap(QSize(16, 16));
    if (!flag.isNull())
        painter->drawPixmap(a.left(), a.top() + FlagTop, flag);
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // Copying into a plain QStyleOption keeps state, palette and direction but drops the menu
        // item's own fields, and lets the rectangle and colour change without touching the
        // caller's option.
        QStyleOption arrow = *option;
        const int w = arrowWidth(option, widget);
        // The arrow ends one pixel short of the item's edge: with right() at 99 and a width of 12
        // it covers 87 to 98.
        arrow.rect = QRect(a.right() - w, a.top(), w, a.height());
        if (selected)
            arrow.palette.setColor(QPalette::ButtonText,
                                   item->palette.color(QPalette::HighlightedText));
        // Going through proxy() lets a style wrapped around this one draw the arrow its own way.
        proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
}
