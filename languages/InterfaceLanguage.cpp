// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/InterfaceLanguage.h"

#include "languages/StringTable.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QWidget>

// Builds the interface-language items and puts a language's texts on the controls. Captions and
// form texts both come from LoadText, under 1000 times the language plus the text's own number.
// Menus handed to addItemsTo are remembered in call order, and markCurrent and item work on those
// menus alone. A click toggles the clicked item's own tick and emits chosen(), so markCurrent has
// to run afterwards to bring the ticks of every menu in line.
QString UiLanguageItemCaption(int tag)
{
    switch (tag) {
    case 6:
        return QStringLiteral("Português");
    case 31:
        return QStringLiteral("Indonesia");
    default:
        break;
    }
    // Each language keeps its own name under its own number: tag 7 loads text 7007.
    QString caption = LoadText(1000 * tag + tag);
    static const int trailingBlank[] = {3, 4, 5, 12, 13, 14, 20, 22, 24, 39, 47};
    for (int t : trailingBlank) {
        if (t == tag)
            caption += QLatin1Char(' ');
    }
    return caption;
}

void ApplyUiTexts(const std::vector<UiTextRow> &rows, int k)
{
    for (const UiTextRow &row : rows) {
        const QString text = LoadText(1000 * k + row.text);
        if (row.kind == UiTextRow::Hint) {
            // QAction is not a QWidget, so a tooltip needs both casts. A control that is neither
            // is left as it was.
            if (auto *action = qobject_cast<QAction *>(row.control))
                action->setToolTip(text);
            else if (auto *widget = qobject_cast<QWidget *>(row.control))
                widget->setToolTip(text);
        } else if (auto *menu = qobject_cast<QMenu *>(row.control)) {
            menu->setTitle(text);
        } else if (auto *action = qobject_cast<QAction *>(row.control)) {
            action->setText(text);
        } else if (auto *button = qobject_cast<QAbstractButton *>(row.control)) {
            button->setText(text);
        }
    }
}

InterfaceLanguageItems::InterfaceLanguageItems(QObject *parent)
    : QObject(parent)
{
}

void InterfaceLanguageItems::addItemsTo(QMenu *menu)
{
    // Only the pointer is kept, so the menu must outlive later calls of markCurrent and item.
    m_menus.push_back(menu);
    for (int tag = 1; tag <= LanguageCount; ++tag) {
        QAction *item = menu->addAction(UiLanguageItemCaption(tag));
        item->setData(tag);
        item->setCheckable(true);
    }
    // Each call adds a connection: filling one menu twice would emit chosen() twice for a click.
    connect(menu, &QMenu::triggered, this,
            [this](QAction *item) { emit chosen(item->data().toInt()); });
}

void InterfaceLanguageItems::markCurrent(int k)
{
    for (QMenu *menu : m_menus) {
        for (QAction *item : menu->actions())
            item->setChecked(item->data().toInt() == k);
    }
}

QAction *InterfaceLanguageItems::item(int menuIndex, int tag) const
{
    if (menuIndex < 0 || size_t(menuIndex) >= m_menus.size())
        return nullptr;
    // Position stands for the tag here, tag 5 being the fifth action, so a menu must hold nothing
    // before its language items.
    const QList<QAction *> items = m_menus[size_t(menuIndex)]->actions();
    return tag >= 1 && tag <= items.size() ? items[tag - 1] : nullptr;
}
