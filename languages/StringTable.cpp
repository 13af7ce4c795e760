// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/StringTable.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// Data files live in the resource folder ":/strings": "common.txt" holds the ids below 1000, and
// "<k>-<code>.txt" holds offsets within the block 1000 * k. A line is "<id><TAB><text>"; lines
// that are empty or begin with "#" are comments.
//
// Each block is read on its first lookup, so a start-up reads the interface language in use, not
// all 52. The one text of every block that a start-up shows, the language's own name (id
// 1001 * k), is picked out of the files on its own. A block once read never changes.
constexpr int BlockCount = 65;

// Maps ids to texts by splitting an id into a block number (id / 1000) and an offset. The
// constructor only notes which file serves which block; loaded() parses a block on demand, and
// ownName() scans the files separately for one line each. Each of these reads is guarded by a
// once_flag, and what it fills is not written again, so lookups from several threads need no
// further lock.
class Table
{
public:
    // Assigns files to blocks by name alone: the number before the first "-" is the block, and
    // common.txt is block 0. Names are visited in sorted order, so when two files claim one block
    // the first keeps it and the second is only reported.
    Table()
    {
        const QDir dir(QStringLiteral(":/strings"));
        const QStringList files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            int k = 0;
            if (name != QLatin1String("common.txt")) {
                bool ok = false;
                k = name.section(QLatin1Char('-'), 0, 0).toInt(&ok);
                if (!ok || k < 1 || k >= BlockCount) {
                    m_fileProblems
                        << QStringLiteral("%1: file name does not start with a language number")
                               .arg(name);
                    continue;
                }
            }
            if (!m_blocks[size_t(k)].name.isEmpty()) {
                m_fileProblems << QStringLiteral("%1 and %2 both hold the texts of block %3")
                                      .arg(m_blocks[size_t(k)].name, name)
                                      .arg(k);
                continue;
            }
            m_blocks[size_t(k)].name = name;
        }
    }

    // Unknown ids give an empty text. Id 2005 is looked up in block 2, while 3003 = 3 * 1001 goes
    // to ownName(3) and leaves block 3 unparsed.
    QString text(int id)
    {
        if (id < 0 || id / 1000 >= BlockCount)
            return QString();
        if (id > 0 && id % 1001 == 0)
            return ownName(id / 1001);
        const Block &block = loaded(id / 1000);
        // Finds the first entry whose id is not below the wanted one, which is why entries must be
        // sorted.
        const auto it = std::lower_bound(block.entries.begin(), block.entries.end(), id,
                                         [](const Entry &e, int value) { return e.first < value; });
        if (it == block.entries.end() || it->first != id)
            return QString();
        return it->second;
    }

    // Loads every block, so it costs far more than a lookup. The result joins file name problems,
    // each block's parse problems and a cross-check of the two ways a language's own name is read.
    QStringList problems()
    {
        QStringList all = m_fileProblems;
        for (int k = 0; k < BlockCount; ++k) {
            const Block &block = loaded(k);
            all << block.problems;
            const auto it = std::find_if(block.entries.begin(), block.entries.end(),
                                         [k](const Entry &e) { return e.first == 1001 * k; });
            // The two readers can differ: a line starting "01<TAB>" parses as offset 1, but the
            // byte search for "1<TAB>" misses it.
            if (k > 0 && it != block.entries.end() && it->second != ownName(k))
                all << QStringLiteral("%1: the language's own name is read as \"%2\"")
                           .arg(block.name, ownName(k));
        }
        return all;
    }

private:
    using Entry = std::pair<int, QString>;

    struct Block
    {
        QString name; // the data file, empty when the block has none
        // A once_flag can be neither copied nor moved, so blocks must stay in a fixed array.
        std::once_flag once;
        std::vector<Entry> entries; // sorted by id
        QStringList problems;
    };

    // The text of line "<k><TAB>" of block k's file, found without reading the whole block.
    const QString &ownName(int k)
    {
        // The first caller reads the names of all languages in one pass; later calls only index
        // the array. A missing file or line leaves that name empty.
        std::call_once(m_ownNamesRead, [this] {
            for (int n = 1; n < BlockCount; ++n) {
                if (m_blocks[size_t(n)].name.isEmpty())
                    continue;
                QFile file(QStringLiteral(":/strings/") + m_blocks[size_t(n)].name);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray bytes = file.readAll();
                const QByteArray key = QByteArray::number(n) + '\t';
                qsizetype start = key.size();
                if (!bytes.startsWith(key)) {
                    // The leading line break ties the key to the start of a line, so "1<TAB>" does
                    // not match inside "11<TAB>". The first line has no break before it and is
                    // tested above.
                    const qsizetype at = bytes.indexOf('\n' + key);
                    if (at < 0)
                        continue;
                    start = at + 1 + key.size();
                }
                qsizetype end = bytes.indexOf('\n', start);
                if (end < 0)
                    end = bytes.size();
                // Drops the carriage return of a CRLF line end, as read() does, so both give the
                // same text.
                if (end > start && bytes[end - 1] == '\r')
                    --end;
                m_ownNames[size_t(n)] = QString::fromUtf8(bytes.mid(start, end - start));
            }
        });
        return m_ownNames[size_t(k)];
    }

    // Entries and problems of a block must be reached through here; before the call they are
    // empty.
    const Block &loaded(int k)
    {
        Block &block = m_blocks[size_t(k)];
        std::call_once(block.once, [&block, k] { read(block, k); });
        return block;
    }

    // Parses a whole file into sorted entries. A bad line is recorded with its number and skipped,
    // so the rest of the block stays usable. A block without a file simply has no entries.
    static void read(Block &block, int k)
    {
        if (block.name.isEmpty())
            return;
        QFile file(QStringLiteral(":/strings/") + block.name);
        if (!file.open(QIODevice::ReadOnly)) {
            block.problems << QStringLiteral("%1: cannot be read").arg(block.name);
            return;
        }
        const QString content = QString::fromUtf8(file.readAll());
        const int base = 1000 * k;
        int lineNumber = 0;
        for (QStringView line : QStringView(content).split(u'\n')) {
            ++lineNumber;
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const qsizetype tab = line.indexOf(u'\t');
            bool ok = false;
            // A line without a tab, or with nothing before it, leaves ok false and is reported
            // below.
            const int offset = tab > 0 ? line.left(tab).toInt(&ok) : 0;
            if (!ok || offset < 1 || offset > 999 || base + offset > 65535) {
                block.problems << QStringLiteral("%1:%2: expected <id><TAB><text>")
                                      .arg(block.name)
                                      .arg(lineNumber);
                continue;
            }
            // The line is a view into content, which ends with this function, so the text is
            // copied out.
            block.entries.emplace_back(base + offset, line.mid(tab + 1).toString());
        }
        // Stability keeps equal ids in file order, so the lower_bound in text() finds the first
        // definition of a duplicate.
        std::stable_sort(block.entries.begin(), block.entries.end(),
                         [](const Entry &a, const Entry &b) { return a.first < b.first; });
        for (size_t i = 1; i < block.entries.size(); ++i) {
            if (block.entries[i].first == block.entries[i - 1].first)
                block.problems
                    << QStringLiteral("id %1 is defined twice").arg(block.entries[i].first);
        }
    }

    std::array<Block, BlockCount> m_blocks;
    std::once_flag m_ownNamesRead;
    std::array<QString, BlockCount> m_ownNames;
    // Written only by the constructor; problems() works on a copy.
    QStringList m_fileProblems;
};

Table &table()
{
    // Built on the first call; the language guarantees a single construction even when threads
    // arrive together.
    static Table instance;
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
