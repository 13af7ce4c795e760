// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "languages/Messages.h"

#include "languages/StringTable.h"

#include <QRegularExpression>

#include <vector>

namespace {

// The English messages, each with the order in which its placeholders appear.
struct Pattern
{
    // Added to 1000 for the English text and to 1000 * k for the same text in language k.
    int offset;
    QRegularExpression expression;
    QList<int> numbers; // the placeholder number of each captured group, in order
};

// Built on the first call and kept. The order is that of MessageTextOffsets(), and
// LocalizedMessage() takes the first pattern that matches, so the order decides between texts that
// both fit.
const std::vector<Pattern> &patterns()
{
    static const std::vector<Pattern> all = [] {
        const QRegularExpression placeholder(QStringLiteral("%([1-9])"));
        std::vector<Pattern> made;
        for (int offset : MessageTextOffsets()) {
            const QString english = LoadText(1000 + offset);
            if (english.isEmpty())
                continue;
            QString expression = QStringLiteral("^");
            QList<int> numbers;
            qsizetype at = 0;
            for (const QRegularExpressionMatch &match : placeholder.globalMatch(english)) {
                // The fixed words are escaped, so a full stop or bracket in a text matches only
                // itself.
                expression +=
                    QRegularExpression::escape(english.mid(at, match.capturedStart() - at));
                expression += QStringLiteral("(.*?)");
                // A text reading "%2 ... %1" gives {2, 1}: the first group then holds value 2.
                numbers << match.captured(1).toInt();
                at = match.capturedEnd();
            }
            // Adds the words after the last placeholder, or the whole text when it has none. The
            // anchors make the pattern cover the entire message, and the dot option lets a value
            // span several lines.
            expression += QRegularExpression::escape(english.mid(at)) + QStringLiteral("$");
            made.push_back(
                {offset,
                 QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption),
                 numbers});
        }
        return made;
    }();
    return all;
}

// Calls back into LocalizedMessage(), so a message nested in another is translated at each depth.
// The code lookup comes first.
QString localizedValue(const QString &value, int k)
{
    const QString name = LanguageNameForCode(value, k);
    return name.isEmpty() ? LocalizedMessage(value, k) : name;
}

} // namespace

// A text listed here needs fixed words beside its placeholders: a bare "%1" would capture the
// whole message and recurse without end.
const QList<int> &MessageTextOffsets()
{
    // Status line, error boxes: every text the program or its translation service reports.
    static const QList<int> offsets = {301, 302, 305, 306, 310, 311, 312, 313, 314, 315, 316,
                                       317, 318, 319, 320, 321, 322, 323, 324, 325, 326, 327,
                                       328, 329, 330, 346, 600, 601, 602, 603, 604, 605, 606};
    return offsets;
}

QString LanguageNameForCode(const QString &code, int k)
{
    // LoadText() gives an empty text for an id it lacks, which an empty code would otherwise
    // equal.
    if (code.isEmpty())
        return QString();
    for (int n = 1; n <= LanguageCount; ++n) {
        if (LoadText(n) == code)
            return LoadText(1000 * k + n);
    }
    return QString();
}

QString FillPlaceholders(const QString &text, const QStringList &values)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Only one digit is read, so "%10" is value 1 followed by "0"; "%0" and a "%" at the very
        // end are copied as they are.
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
            const int number = text[i + 1].unicode() - u'0';
            // A number with no value stays in the text as written.
            if (number <= values.size()) {
                out += values[number - 1];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

QString LocalizedMessage(const QString &english, int k)
{
    if (english.isEmpty())
        return english;
    for (const Pattern &pattern : patterns()) {
        const QRegularExpressionMatch match = pattern.expression.match(english);
        if (!match.hasMatch())
            continue;
        // Nine slots cover every digit a placeholder can have. Slots the English text does not
        // fill stay empty, so a translation that uses such a number shows nothing there.
        QStringList values(9);
        for (qsizetype group = 0; group < pattern.numbers.size(); ++group)
            values[pattern.numbers[group] - 1] = localizedValue(match.captured(int(group) + 1), k);
        const QString text = LoadText(1000 * k + pattern.offset);
        return FillPlaceholders(text.isEmpty() ? LoadText(1000 + pattern.offset) : text, values);
    }
    // A message of its own words still names languages rather than their codes.
    static const QRegularExpression pair(
        QStringLiteral("\\bfrom (\\S+) to (\\S+?)(?=[\\s.,;:)]|$)"));
    QString out;
    qsizetype at = 0;
    for (const QRegularExpressionMatch &match : pair.globalMatch(english)) {
        const QString from = LanguageNameForCode(match.captured(1), k);
        const QString to = LanguageNameForCode(match.captured(2), k);
        // Both words must be known codes. Otherwise the pair is left alone and, as at does not
        // move, its words are copied with the next piece.
        if (from.isEmpty() || to.isEmpty())
            continue;
        // For "from en to de" this adds "from " and the first name, the next line adds " to ", and
        // at ends up after "de".
        out += english.mid(at, match.capturedStart(1) - at) + from;
        out += english.mid(match.capturedEnd(1), match.capturedStart(2) - match.capturedEnd(1));
        out += to;
        at = match.capturedEnd(2);
    }
    // A replaced pair always ends past 0, so 0 means that nothing was replaced.
    return at == 0 ? english : out + english.mid(at);
}
