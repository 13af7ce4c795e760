// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <array>

class ImageList;
class LanguageMenuStyle;
class QAction;
class QMenu;
class QWidget;

// The two-level Languages menu: 52 source languages in catalogue order, each opening a submenu of
// the 51 other languages as targets, every item showing a flag and the language's name in the
// interface language. Items carry their LanguageIndex as data. The items are made when a menu is
// first opened, so the 2,704 of them cost nothing at start-up.
class LanguagesMenu : public QObject
{
    Q_OBJECT
public:
    LanguagesMenu(QMenu *menu, const ImageList *images, QObject *parent);
    ~LanguagesMenu() override;

    // Makes the source items as soon as the user comes near menuBar (the mouse enters it, or it
    // takes the keyboard), so that they exist before the menu bar opens the menu.
    void prepareWhenNear(QWidget *menuBar);

    // Names every item in interface language k (now for the items made, later for the others).
    void setUiLanguage(int k);

    // The submenu of source language source (1..52), its items made if they were not yet.
    QMenu *sourceMenu(int source);
    // The item for the pair (source, target), or null for a pair of a language with itself.
    QAction *targetItem(int source, int target);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The user chose target language target in the submenu of source language source.
    void chosen(int source, int target);

private:
    void makeSources();
    void makeTargets(QMenu *submenu, int source);

    QMenu *m_menu;
    const ImageList *m_images;
    LanguageMenuStyle *m_style;
    int m_uiLang = 1;
    std::array<QMenu *, 52> m_sources{};
    std::array<bool, 52> m_targetsMade{};
};
