// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

class ImageList;
class LanguageItemDelegate;

// A drop-down list of the 52 languages in catalogue order: item i stands for LanguageIndex i + 1,
// index -1 for no choice. Each item shows the language's flag and its name in the interface
// language; the names are also the items' texts, so typing a name's first letters finds it.
// Changing the index from code emits no activated(); only the user's choice does.
class LanguagePicker : public QComboBox
{
    Q_OBJECT
public:
    LanguagePicker(const ImageList *images, QWidget *parent);

    // Names the items in interface language k and redraws the picker.
    void setUiLanguage(int k);

    LanguageItemDelegate *delegate() const { return m_delegate; }

    // Marks item row (LanguageIndex - 1) with how it is reached (a LanguageItemDelegate::Reach)
    // and the tooltip that says why; an empty tooltip removes it.
    void setItemReach(int row, int reach, const QString &tooltip);
    int itemReach(int row) const;

    void showPopup() override;
    // The width of the open list: room for the widest name in the interface language.
    int popupWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LanguageItemDelegate *m_delegate;
};
