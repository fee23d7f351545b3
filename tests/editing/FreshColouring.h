#pragma once

// The colours a text gets when it is coloured afresh, line by line, by the
// tokenizer alone: what an editor's lexer must show after any edit.

#include "editing/ColourScheme.h"
#include "editing/ScriptTokenizer.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace velmo::test {

// The styles and line end states of a text coloured afresh, line by line.
struct Colouring {
    QByteArray styles;
    std::vector<velmo::RangeState> ends;
};

inline Colouring FreshColouring(const QByteArray& text) {
    Colouring result;
    result.styles.fill(static_cast<char>(velmo::StyleId::Default), text.size());
    velmo::RangeState state = velmo::RangeState::Main;
    std::vector<velmo::Token> tokens;
    qsizetype start = 0;
    while (true) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        state = velmo::ScriptTokenizer::builtIn().tokenizeLine(
            std::string_view(text.constData() + start, end - start), state, tokens);
        for (const velmo::Token& token : tokens)
            for (std::uint32_t i = 0; i < token.length; ++i)
                result.styles[start + token.start + i] = static_cast<char>(token.style);
        result.ends.push_back(state);
        if (end == text.size())
            break;
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return result;
}

} // namespace velmo::test
