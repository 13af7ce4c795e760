// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/StringTable.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Data files live in the resource folder ":/strings": "common.txt" holds absolute ids, and
// "<k>-<code>.txt" holds offsets within the block 1000 * k. A line is "<id><TAB><text>"; lines
// that are empty or begin with "#" are comments.
class Table
{
public:
    Table()
    {
        const QDir dir(QStringLiteral(":/strings"));
        const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            int base = 0;
            if (name != QLatin1String("common.txt")) {
                bool ok = false;
                const int k = name.section(QLatin1Char('-'), 0, 0).toInt(&ok);
                if (!ok || k < 1 || k > 64) {
                    m_problems << QStringLiteral(
                                      "%1: file name does not start with a language number")
                                      .arg(name);
                    continue;
                }
                base = 1000 * k;
            }
            readFile(dir.filePath(name), name, base);
        }
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const Entry &a, const Entry &b) { return a.first < b.first; });
        for (size_t i = 1; i < m_entries.size(); ++i) {
            if (m_entries[i].first == m_entries[i - 1].first)
                m_problems << QStringLiteral("id %1 is defined twice").arg(m_entries[i].first);
        }
    }

    QString text(int id) const
    {
        const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                         [](const Entry &e, int value) { return e.first < value; });
        if (it == m_entries.end() || it->first != id)
            return QString();
        return it->second;
    }

    QStringList problems() const { return m_problems; }

private:
    using Entry = std::pair<int, QString>;

    void readFile(const QString &path, const QString &name, int base)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            m_problems << QStringLiteral("%1: cannot be read").arg(name);
            return;
        }
        const QString content = QString::fromUtf8(file.readAll());
        const QStringList lines = content.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            QString line = lines[i];
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const int tab = line.indexOf(QLatin1Char('\t'));
            bool ok = false;
            const int offset = tab > 0 ? line.left(tab).toInt(&ok) : 0;
            const int id = base + offset;
            if (!ok || offset < 1 || offset > 999 || id > 65535) {
                m_problems
                    << QStringLiteral("%1:%2: expected <id><TAB><text>").arg(name).arg(i + 1);
                continue;
            }
            m_entries.emplace_back(id, line.mid(tab + 1));
        }
    }

    std::vector<Entry> m_entries;
    QStringList m_problems;
};

const Table &table()
{
    static const Table instance;
    return instance;
}

} // namespace

QString LoadText(int id)
{
    return table().text(id);
}

QStringList StringTableProblems()
{
    return table().problems();
}
