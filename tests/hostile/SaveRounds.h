#pragma once

#include <QByteArray>

#include <optional>

// The texts of one round of the interrupted-save driver. A round's text is
// made from its number alone and its size differs from round to round, so a
// file on disk tells which round wrote it and whether it is whole.

inline QByteArray RoundText(const QByteArray& kind, int round) {
    const QByteArray head = "round " + QByteArray::number(round) + " " + kind + "\r\n";
    QByteArray text = head;
    const int lines = 48000 + round % 97;
    text.reserve(lines * 72);
    for (int line = 0; line < lines; ++line)
        text += "\t" + kind + " " + QByteArray::number(round) + ":" + QByteArray::number(line) +
                " the same line again and again, to make a file of some megabytes\r\n";
    text += "end of " + head;
    return text;
}

// The round whose complete text `file` is, or nothing for any other bytes.
inline std::optional<int> RoundOf(const QByteArray& kind, const QByteArray& file) {
    const qsizetype lineEnd = file.indexOf("\r\n");
    const QList<QByteArray> head = file.left(lineEnd).split(' ');
    if (lineEnd < 0 || head.size() != 3 || head[0] != "round" || head[2] != kind)
        return std::nullopt;
    bool number = false;
    const int round = head[1].toInt(&number);
    if (!number || file != RoundText(kind, round))
        return std::nullopt;
    return round;
}
