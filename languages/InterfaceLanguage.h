// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <vector>

class QAction;
class QMenu;

// The caption of the interface-language item for LanguageIndex tag: the language's own name,
// the same in every interface language. Two read better shortened or capitalised ("Português",
// "Indonesia"), and a few carry one trailing blank.
QString UiLanguageItemCaption(int tag);

// One text of a form: which control, whether it is its caption or its hint, and the number m of
// the interface text (1000 * k + m in the string table).
struct UiTextRow
{
    enum Kind { Caption, Hint };
    QObject *control;
    Kind kind;
    int text;
};

// Sets every row's text for interface language k. A caption goes to a menu's title, an action's
// or a button's text; a hint to the tooltip. A missing text is set as the empty text.
void ApplyUiTexts(const std::vector<UiTextRow> &rows, int k);

// The interface-language items of one or more menus (Options > User Interface in the main menu,
// User Interface in the tray's popup): 52 checkable items in catalogue order, the tag as data.
class InterfaceLanguageItems : public QObject
{
    Q_OBJECT
public:
    explicit InterfaceLanguageItems(QObject *parent);

    // Fills menu with the 52 items; their choice emits chosen().
    void addItemsTo(QMenu *menu);
    // Checks the item whose tag is k in every menu filled, and unchecks all the others.
    void markCurrent(int k);
    // The item of tag in the index-th menu filled.
    QAction *item(int menuIndex, int tag) const;

signals:
    void chosen(int tag);

private:
    std::vector<QMenu *> m_menus;
};
