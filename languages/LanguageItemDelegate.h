// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

class ImageList;

// Draws one item of a language picker: row i stands for LanguageIndex i + 1 and shows that
// language's flag at (2, 2) and its name (the item's display text) at (24, 3) of the item. Items
// are 18 pixels high. Flags are drawn as they are, with their transparency.
class LanguageItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int ItemHeight = 18;
    static constexpr QPoint FlagOffset{2, 2};
    static constexpr QPoint TextOffset{24, 3};

    LanguageItemDelegate(const ImageList *images, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // How a target is reached from the current source, held under ReachRole of its item:
    // Reach::Offline (or nothing) as it always was, Reach::Online in italics (it needs an online
    // service), Reach::None greyed (nothing translates into it).
    static constexpr int ReachRole = Qt::UserRole + 1;
    enum class Reach {
        Offline = 0,
        Online = 1,
        None = 2,
    };

    enum class Look {
        Plain,       // base colours, as in the open list
        Highlighted, // highlight colours: the list's current item
        OnButton,    // no background of its own, button text colour: the closed picker
    };

    // Draws language row's item with the given name in rect.
    void paintItem(QPainter *painter, const QRect &rect, int row, const QString &name, Look look,
                   const QPalette &palette, const QFont &font, Reach reach = Reach::Offline) const;

private:
    const ImageList *m_images;
};
