// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/MenuAccelerators.h"

#include "languages/StringTable.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QVariant>

namespace {

// Tells letters that have capital and small forms from the rest: a digit, a space, "&" and a
// Chinese character all fail here, so none of them can become a marked letter in the caption.
bool hasCase(QChar c)
{
    return c.isLetter() && c.toUpper() != c.toLower();
}

bool isEastAsian(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList WithAccelerators(const QStringList &captions, const QStringList &english)
{
    // Keys are stored in upper case, so "f" and "F" count as one. Earlier captions win: after
    // "Edit" takes E, "Exit" becomes "E&xit".
    QSet<QString> taken;
    QStringList out;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        QString caption = captions[i];
        // Doubled before the search, so that the index found below fits the changed string and the
        // marker inserted later is not doubled itself.
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        const auto key = [](QChar c) { return QString(c).toUpper(); };
        bool cased = false;
        bool eastAsian = false;
        qsizetype at = -1;
        for (qsizetype j = 0; j < caption.size(); ++j) {
            const QChar c = caption[j];
            eastAsian = eastAsian || isEastAsian(c);
            if (!hasCase(c))
                continue;
            cased = true;
            // Only the first free letter counts, but the loop runs on, because cased and eastAsian
            // must describe the caption up to the point where they are used. A caption whose cased
            // letters are all taken stays unmarked.
            if (at < 0 && !taken.contains(key(c)))
                at = j;
        }
        if (at >= 0) {
            taken.insert(key(caption[at]));
            caption.insert(at, QLatin1Char('&'));
        } else if (!cased && eastAsian) {
            // A missing English caption gives an empty string here, so the caption simply gets no
            // key.
            const QString latin = i < english.size() ? english[i] : QString();
            for (const QChar c : latin) {
                // With F already taken, "文件" and the English "File" give "文件(&I)".
                if (c.isLetter() && c.unicode() < 0x80 && !taken.contains(key(c))) {
                    taken.insert(key(c));
                    caption += QStringLiteral("(&%1)").arg(c.toUpper());
                    break;
                }
            }
        }
        // One entry goes out for each caption, marked or not; ApplyAccelerators() pairs results
        // with controls by index.
        out << caption;
    }
    return out;
}

void ApplyAccelerators(const std::vector<std::pair<QObject *, int>> &level, int k)
{
    QStringList captions;
    QStringList english;
    for (const auto &[control, m] : level) {
        captions << LoadText(1000 * k + m);
        english << LoadText(1000 + m);
    }
    const QStringList marked = WithAccelerators(captions, english);
    for (size_t i = 0; i < level.size(); ++i) {
        QObject *control = level[i].first;
        if (auto *menu = qobject_cast<QMenu *>(control))
            menu->setTitle(marked[qsizetype(i)]);
        else if (auto *action = qobject_cast<QAction *>(control))
            action->setText(marked[qsizetype(i)]);
    }
}

void ApplyMenuAccelerators(QMenu *menu, int k)
{
    std::vector<std::pair<QObject *, int>> level;
    for (QAction *item : menu->actions()) {
        const QVariant m = item->property(MenuTextProperty);
        if (!m.isValid())
            continue;
        QObject *control = item;
        if (QMenu *submenu = item->menu())
            control = submenu;
        // Items without the property were skipped above, so their letters are not counted as
        // taken.
        level.emplace_back(control, m.toInt());
    }
    ApplyAccelerators(level, k);
}
