// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/LanguagesMenu.h"

#include "languages/ImageList.h"
#include "languages/LanguageMenuStyle.h"
#include "languages/StringTable.h"

#include <QEvent>
#include <QMenu>

// Fills a menu with source languages and their submenus with targets, in two steps put off until
// needed. makeSources() runs when the user nears the menu bar, when the menu opens or when code
// asks for a submenu; makeTargets() then fills one submenu at a time. Each step runs once, and
// items made later take their names from the language kept in m_uiLang.
LanguagesMenu::LanguagesMenu(QMenu *menu, const ImageList *images, QObject *parent)
    : QObject(parent)
    , m_menu(menu)
    , m_images(images)
    , m_style(new LanguageMenuStyle)
{
    // QWidget::setStyle() does not take ownership, so the style is tied to this object's lifetime.
    m_style->setParent(this);
    connect(m_menu, &QMenu::aboutToShow, this, &LanguagesMenu::makeSources);
}

LanguagesMenu::~LanguagesMenu() = default;

void LanguagesMenu::prepareWhenNear(QWidget *menuBar)
{
    menuBar->installEventFilter(this);
}

bool LanguagesMenu::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
    case QEvent::KeyPress:
        // The menu bar places a menu by its size before the menu announces that it opens, so
        // the source items must exist by then.
        makeSources();
        // One such event is enough, as the source items are made once. The event itself still goes
        // on to the menu bar.
        watched->removeEventFilter(this);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void LanguagesMenu::setUiLanguage(int k)
{
    m_uiLang = k;
    for (int s = 1; s <= LanguageCount; ++s) {
        QMenu *submenu = m_sources[size_t(s - 1)];
        if (!submenu)
            continue;
        submenu->setTitle(LoadText(1000 * k + s));
        // The name follows the item's data, not its position: target 5 in interface language 3
        // takes text 3005.
        for (QAction *item : submenu->actions())
            item->setText(LoadText(1000 * k + item->data().toInt()));
    }
}

QMenu *LanguagesMenu::sourceMenu(int source)
{
    if (source < 1 || source > LanguageCount)
        return nullptr;
    // Must come first, since the submenu pointers are null until the sources are made.
    makeSources();
    QMenu *submenu = m_sources[size_t(source - 1)];
    makeTargets(submenu, source);
    return submenu;
}

QAction *LanguagesMenu::targetItem(int source, int target)
{
    QMenu *submenu = sourceMenu(source);
    if (!submenu)
        return nullptr;
    for (QAction *item : submenu->actions()) {
        if (item->data().toInt() == target)
            return item;
    }
    return nullptr;
}

void LanguagesMenu::makeSources()
{
    // The loop below fills the whole array in one go, so its first slot tells whether that has
    // happened.
    if (m_sources[0])
        return;
    m_menu->setStyle(m_style);
    for (int s = 1; s <= LanguageCount; ++s) {
        auto *submenu = new QMenu(LoadText(1000 * m_uiLang + s), m_menu);
        submenu->setStyle(m_style);
        submenu->setIcon(m_images->icon(ImageList::flagNumber(s)));
        submenu->menuAction()->setData(s);
        m_menu->addMenu(submenu);
        m_sources[size_t(s - 1)] = submenu;
        connect(submenu, &QMenu::aboutToShow, this,
                [this, submenu, s] { makeTargets(submenu, s); });
        connect(submenu, &QMenu::triggered, this,
                [this, s](QAction *item) { emit chosen(s, item->data().toInt()); });
    }
}

void LanguagesMenu::makeTargets(QMenu *submenu, int source)
{
    bool &made = m_targetsMade[size_t(source - 1)];
    if (made)
        return;
    made = true;
    for (int t = 1; t <= LanguageCount; ++t) {
        // Leaving out the source shifts the later items: for source 3, the item at position 2 is
        // target 4. Hence the target is stored as data.
        if (t == source)
            continue;
        QAction *item = submenu->addAction(m_images->icon(ImageList::flagNumber(t)),
                                           LoadText(1000 * m_uiLang + t));
        item->setData(t);
    }
}
