// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/speech/SpeechPieces.h"

#include <QTextBoundaryFinder>

namespace {

// The end of the piece of sentence that starts at start: before the last blank within maxChars,
// else at maxChars, moved back off a low surrogate.
qsizetype PieceEnd(const QString &sentence, qsizetype start, int maxChars)
{
    const qsizetype limit = start + maxChars;
    if (limit >= sentence.size())
        return sentence.size();
    // The scan starts at limit, one past the last character that fits, so a word ending exactly
    // there stays whole: with maxChars 5, "hello world" is cut at index 5.
    for (qsizetype i = limit; i > start; --i) {
        if (sentence.at(i).isSpace())
            return i;
    }
    qsizetype end = limit;
    // Stepping back hands the whole pair to the next piece, but not where this piece would become
    // empty and the caller's loop would stand still.
    if (sentence.at(end).isLowSurrogate() && end - 1 > start)
        --end;
    return end;
}

void AddPiece(QStringList &pieces, const QString &piece)
{
    const QString trimmed = piece.trimmed();
    if (!trimmed.isEmpty())
        pieces << trimmed;
}

} // namespace

QStringList SpeechPieces(const QString &text, int maxChars)
{
    QStringList pieces;
    // With 0, PieceEnd would return its own start and the cutting loop below would never end.
    if (maxChars < 1)
        maxChars = 1;
    QString current;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        const QString sentence = text.mid(start, end - start).trimmed();
        start = end;
        if (sentence.isEmpty())
            continue;
        // The 1 is the joining blank: 120 and 129 characters make 250 and still fit. It counts for
        // an empty current too, so a sentence of exactly maxChars gets its place further down.
        if (current.size() + 1 + sentence.size() <= maxChars) {
            current = current.isEmpty() ? sentence : current + QLatin1Char(' ') + sentence;
            continue;
        }
        AddPiece(pieces, current);
        current.clear();
        if (sentence.size() <= maxChars) {
            current = sentence;
            continue;
        }
        // A blank at the cut opens the next piece, where AddPiece trims it. The last remainder is
        // not joined with the following sentence.
        for (qsizetype from = 0; from < sentence.size();) {
            const qsizetype to = PieceEnd(sentence, from, maxChars);
            AddPiece(pieces, sentence.mid(from, to - from));
            from = to;
        }
    }
    AddPiece(pieces, current);
    return pieces;
}

QLocale SpeechLocale(const QString &code)
{
    // Codes of the catalogue that predate today's names.
    QString name = code;
    if (name == QLatin1String("iw"))
        name = QStringLiteral("he");
    else if (name == QLatin1String("tl"))
        name = QStringLiteral("fil");
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QLocale locale(name);
    if (locale.language() == QLocale::C && name != QLatin1String("C"))
        return QLocale::c();
    return locale;
}
