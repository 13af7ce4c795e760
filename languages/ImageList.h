// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QPixmap>

#include <array>

// The window's pictures: 70 images of 16 x 16 pixels numbered 0..69, built into the program.
// 0..17 are menu and tool icons, 18..69 national flags; a language's flag number is the string
// table's text at 100 + its index. A picture is read the first time it is asked for.
// The PNG file at path (a resource or a file), read without consulting image plugins.
QPixmap ReadPng(const QString &path);

class ImageList
{
public:
    static constexpr int Count = 70;
    static constexpr int Size = 16;

    // Icon numbers; the flags are reached through flag().
    enum Icon {
        Website = 0,
        Open = 1,
        Save = 2,
        Clear = 3,
        Cut = 4,
        Copy = 5,
        Paste = 6,
        Undo = 7,
        Font = 8,
        Print = 9,
        Swap = 10,
        SetHotkey = 16,
        UserInterface = 17,
    };

    // Picture n (a null pixmap for a number out of range).
    QPixmap picture(int n) const;
    // Picture n as an icon; the file is read only when the icon is first painted.
    QIcon icon(int n) const;
    // The flag picture of LanguageIndex n (1..52).
    QPixmap flag(int n) const;

    // The picture number of LanguageIndex n's flag, -1 when the table names none.
    static int flagNumber(int n);
    // Resource path of picture n.
    static QString path(int n);

private:
    mutable std::array<QPixmap, Count> m_pictures;
};
