// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <utility>
#include <vector>

class QMenu;
class QObject;

// Access keys (Alt+letter on a menu bar, the letter inside an open menu) for the captions of one
// menu level. Each caption gets the first of its letters that no caption before it took, marked
// with "&". Scripts with capital letters (Latin, Cyrillic, Greek, ...) mark a letter of the
// caption itself; Chinese, Japanese and Korean captions end in the English caption's letter in
// brackets, "ファイル(&F)", as desktop software in those languages does; scripts without capital
// letters (Arabic, Hebrew, Devanagari, Thai, ...) get none. english holds the English captions in
// the same order. An "&" in a caption is doubled so that it shows as itself.
QStringList WithAccelerators(const QStringList &captions, const QStringList &english);

// Sets the captions of one menu level (menus take them as titles, actions as texts) to interface
// text m of language k with access keys.
void ApplyAccelerators(const std::vector<std::pair<QObject *, int>> &level, int k);

// The property in which an item of a menu holds the number m of its interface text, so that
// ApplyMenuAccelerators() takes it into its level: items that other parts of the program add to
// a menu get access keys that clash with no other.
inline constexpr char MenuTextProperty[] = "lexorantMenuText";
// ApplyAccelerators() over the items of menu that hold MenuTextProperty, in their order; the item
// of a submenu stands for the submenu.
void ApplyMenuAccelerators(QMenu *menu, int k);
