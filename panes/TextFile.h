// SPDX-FileCopyrightText: 2026 Tavrel
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "panes/TextEncoding.h"

#include <QByteArray>
#include <QString>

// Reading and writing the panes' text files. Every failure throws AppError with the message the
// user sees:
//   "Cannot open file "<full path>". <cause>"      the file cannot be read
//   "Cannot create file "<full path>". <cause>"    the file cannot be created or replaced
//   "Stream write error"                           the disk took fewer bytes than written
//   "Text exceeds memo capacity"                   the text is larger than a pane takes
class TextFile
{
public:
    // The most UTF-16 code units a pane is given: a 20 MB text file with room to spare. A pane
    // takes about 0.1 s for each million characters of ordinary lines (measured with 72-character
    // lines), so this much loads in a second or two; larger files are refused instead of
    // freezing the window for longer.
    static constexpr qsizetype PaneCapacity = 24 * 1024 * 1024;

    // The text of the file at fileName, read with encoding; line breaks come back as CR LF.
    // lineEnd, when given, receives the file's own line end (see FirstLineEnd()).
    static QString read(const QString &fileName, const TextEncoding &encoding,
                        qsizetype capacity = PaneCapacity, QString *lineEnd = nullptr);
    // The bytes of the file at fileName, refused when they could not make a text of at most
    // capacity units.
    static QByteArray readBytes(const QString &fileName, qsizetype capacity = PaneCapacity);

    // Writes text (lines already joined by CR LF) to fileName with the encoding's mark. The new
    // content goes to a temporary file in the same folder that then replaces the old file, so a
    // failure never leaves the old file damaged. Devices and pipes are written directly.
    static void write(const QString &fileName, QStringView text, const TextEncoding &encoding);

    // A file's bytes to text: the encoding's mark is skipped (either UTF-16 entry follows the
    // file's own FF FE or FE FF mark), the rest decoded, every line break made CR LF.
    static QString decodeFile(QByteArrayView bytes, const TextEncoding &encoding,
                              QString *lineEnd = nullptr);
    // decodeFile() of bytes read from a file, refused as read() refuses it when the text is
    // longer than capacity units.
    static QString textOf(QByteArrayView bytes, const TextEncoding &encoding,
                          qsizetype capacity = PaneCapacity, QString *lineEnd = nullptr);

    // Text to a file's bytes: the encoding's mark, then the encoded text.
    static QByteArray encodeFile(QStringView text, const TextEncoding &encoding);
};

// text with every line break (CR LF, a lone CR, a lone LF) written as CR LF.
QString WithCrLf(QString text);
// text (line breaks as CR LF) with every CR LF written as lineEnd.
QString WithLineEnd(QString text, QStringView lineEnd);
// The first line break of text: "\r\n", "\n" or "\r"; empty when text has none.
QString FirstLineEnd(QStringView text);
