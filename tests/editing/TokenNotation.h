#pragma once

#include "editing/ScriptTokenizer.h"

#include <QString>

#include <string_view>
#include <vector>

// Writes tokens as "[text]style" items separated by blanks, e.g.
// "[leader]notrules [ ]default [0]numbers", so that a failing comparison
// shows the cut and the colours at a glance. Tabs show as \t, other bytes
// outside printable ASCII as \xNN.
inline QString TokenNotation(std::string_view line, const std::vector<velmo::Token>& tokens) {
    static const char* const names[] = {
        "default", "New",   "comment", "attributes", "notrules", "leader", "events",    "commands",
        "accum",   "brush", "weapons", "anim",       "numbers",  "braces", "directive",
    };
    QString result;
    for (const velmo::Token& token : tokens) {
        if (!result.isEmpty())
            result += ' ';
        result += '[';
        for (const char c : line.substr(token.start, token.length)) {
            const unsigned char byte = static_cast<unsigned char>(c);
            if (byte == '\t')
                result += "\\t";
            else if (byte < 32 || byte > 126)
                result += QString("\\x%1").arg(byte, 2, 16, QChar('0'));
            else
                result += QChar(byte);
        }
        result += ']' + QString(names[static_cast<int>(token.style)]);
    }
    return result;
}

// Whether the tokens cover the line from its start to its end without gaps.
inline bool CoversLine(std::string_view line, const std::vector<velmo::Token>& tokens) {
    std::size_t next = 0;
    for (const velmo::Token& token : tokens) {
        if (token.start != next || token.length == 0)
            return false;
        next += token.length;
    }
    return next == line.size();
}
