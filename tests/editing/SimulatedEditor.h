#pragma once

// An editor simulated in plain memory: a text, a style per byte and the
// position up to which the text counts as styled, coloured through a
// LineStates the way the lexer colours QScintilla. Changes are told as the
// editor tells them (the lines replaced, before the change; the line count
// after it), requests come as the editor makes them (from the first
// unstyled position on), and a view that jumps leaves lines waiting. check()
// compares what counts as styled with a fresh colouring of the text.

#include "core/Lines.h"
#include "editing/LineStates.h"
#include "editing/ScriptTokenizer.h"
#include "tests/editing/FreshColouring.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::test {

class SimulatedEditor {
public:
    explicit SimulatedEditor(std::string_view text = {}) { replace(0, 0, text); }

    const std::string& text() const { return text_; }
    const std::string& styles() const { return styles_; }
    const LineStates& lines() const { return lines_; }
    long lineCount() const { return static_cast<long>(starts_.size()); }
    std::size_t endStyled() const { return endStyled_; }
    long tokenized() const { return tokenized_; }

    long lineOf(std::size_t at) const {
        return static_cast<long>(std::upper_bound(starts_.begin(), starts_.end(), at) -
                                 starts_.begin()) -
               1;
    }
    std::size_t lineStart(long line) const {
        return line < lineCount() ? starts_[static_cast<std::size_t>(line)] : text_.size();
    }

    // Replaces `removed` bytes at `at` by `inserted`, telling the lines as
    // the lexer learns them.
    void replace(std::size_t at, std::size_t removed, std::string_view inserted) {
        const long first = lineOf(at);
        const long last = lineOf(at + removed);
        const long linesBefore = lineCount();
        text_.replace(at, removed, inserted);
        styles_.replace(at, removed, inserted.size(), char(0));
        endStyled_ = std::min({endStyled_, at, lineStart(first)});
        findLines();
        lines_.replaced(first, last, lineCount() - linesBefore);
    }

    // The editor asks for styles up to `to`.
    void styleTo(std::size_t to) {
        if (to > endStyled_)
            colour(lineOf(endStyled_), lineOf(to));
    }

    // A shown view of the lines [top, bottom] is painted: waiting lines in
    // view are coloured without moving the first unstyled position, then
    // the editor asks for the rest of the view; a view far below the styled
    // text leaves the lines above it waiting.
    void paint(long top, long bottom) {
        bottom = std::min(bottom, lineCount() - 1);
        const long styledLine = lineOf(endStyled_);
        const long waiting = lines_.nextUnstyled(0);
        if (waiting < styledLine && waiting <= bottom && top < styledLine) {
            const std::size_t kept = endStyled_;
            colour(std::max(top, waiting), std::min(bottom, styledLine - 1));
            endStyled_ = kept;
        }
        if (endStyled_ < lineStart(bottom + 1)) {
            long first = lineOf(endStyled_);
            if (top - first > JumpLines) {
                lines_.passedOver(first, top);
                first = top;
            }
            colour(first, bottom);
        }
    }

    // Every line that waits is coloured.
    void colourWaiting() {
        const long styledLine = lineOf(endStyled_);
        if (lines_.nextUnstyled(0) < styledLine) {
            const std::size_t kept = endStyled_;
            colour(lines_.nextUnstyled(0), styledLine - 1);
            endStyled_ = kept;
        }
    }

    // Whether the whole text counts as styled and every line is current,
    // but for an empty last line, which the editor never asks for.
    bool allCurrent() const {
        const long unstyled = lines_.nextUnstyled(0);
        return endStyled_ == text_.size() &&
               (unstyled == lineCount() ||
                (unstyled == lineCount() - 1 && lineStart(unstyled) == text_.size()));
    }

    // What is wrong, if anything: a line before the first unstyled position
    // whose styles count as current but differ from a fresh colouring, or a
    // line whose end state counts as known but is not.
    std::string check() const {
        const QByteArray bytes(text_.data(), qsizetype(text_.size()));
        const Colouring fresh = FreshColouring(bytes);
        if (static_cast<long>(fresh.ends.size()) != lineCount() ||
            lines_.lineCount() != lineCount())
            return "the line counts differ";
        const long styledLine = lineOf(endStyled_);
        for (long line = 0; line < styledLine; ++line) {
            if (!lines_.stylesCurrent(line))
                continue;
            const std::size_t from = lineStart(line);
            const std::size_t to = lineStart(line + 1);
            if (std::memcmp(styles_.data() + from, fresh.styles.constData() + from, to - from) != 0)
                return "line " + std::to_string(line + 1) + " has the wrong styles";
        }
        for (long line = 0; line < std::min(lines_.knownStates(), lineCount()); ++line)
            if (lines_.endState(line) != fresh.ends[static_cast<std::size_t>(line)])
                return "line " + std::to_string(line + 1) + " ends in the wrong state";
        return {};
    }

    static constexpr long JumpLines = 40;

private:
    void findLines() {
        // As the editor counts lines: an empty text has one, and a final
        // line end an empty line after it.
        starts_.clear();
        ForEachLine(text_, FinalLineEnd::AddsEmptyLine,
                    [&](std::size_t start, std::size_t) { starts_.push_back(start); });
        if (starts_.empty())
            starts_.push_back(0);
    }

    // Colours as the lexer does: the pass up to `first`, then the steps.
    void colour(long first, long last) {
        if (lines_.knownStates() < first) {
            const std::size_t from = lineStart(lines_.knownStates());
            lines_.followRangeState(first,
                                    std::string_view(text_).substr(from, lineStart(first) - from));
        }
        std::vector<Token> tokens;
        for (auto step = lines_.begin(first, last); step;) {
            const std::size_t from = lineStart(step->line);
            const std::size_t to = lineStart(step->line + 1);
            const RangeState end = ScriptTokenizer::builtIn().tokenizeLine(
                StripLineEnd(std::string_view(text_).substr(from, to - from)), step->start, tokens);
            ++tokenized_;
            std::fill(styles_.begin() + long(from), styles_.begin() + long(to),
                      static_cast<char>(StyleId::Default));
            for (const Token& token : tokens)
                std::fill_n(styles_.begin() + long(from + token.start), token.length,
                            static_cast<char>(token.style));
            step = lines_.next(end);
        }
        endStyled_ = lineStart(lines_.colouredTo());
    }

    std::string text_;
    std::string styles_;
    std::vector<std::size_t> starts_{0};
    std::size_t endStyled_ = 0;
    LineStates lines_;
    long tokenized_ = 0;
};

} // namespace velmo::test
