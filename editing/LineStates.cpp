#include "editing/LineStates.h"

#include "core/Lines.h"

#include <algorithm>

namespace velmo {

namespace {

constexpr std::uint8_t EndBit = 1;
constexpr std::uint8_t StartBit = 2;

std::uint8_t Pack(RangeState start, RangeState end) {
    return static_cast<std::uint8_t>(static_cast<int>(end) | static_cast<int>(start) << 1);
}

RangeState EndOf(std::uint8_t line) {
    return static_cast<RangeState>(line & EndBit);
}

RangeState StartOf(std::uint8_t line) {
    return static_cast<RangeState>((line & StartBit) >> 1);
}

} // namespace

LineStates::LineStates(const ScriptTokenizer& tokenizer) : tokenizer_(tokenizer) {
    reset(1);
}

void LineStates::reset(long lineCount) {
    lines_.assign(static_cast<std::size_t>(std::max(lineCount, 1L)), 0);
    unstyled_ = ChangedLines();
    known_ = 0;
    colouring_ = false;
    line_ = 0;
}

void LineStates::replaced(long first, long last, long added) {
    const long count = lineCount();
    first = std::clamp(first, 0L, count - 1);
    last = std::clamp(last, first, count - 1);
    const long old = last - first + 1;
    const long fresh = std::max(old + added, 0L);
    const auto at = lines_.begin() + first;
    if (fresh == old) {
        std::fill(at, at + old, 0);
    } else {
        lines_.erase(at, at + old);
        lines_.insert(lines_.begin() + first, static_cast<std::size_t>(fresh), 0);
        if (lines_.empty())
            lines_.push_back(0);
    }
    unstyled_.replaced(first, last, fresh - old);
    // A change of one line's end state changes those below it, as far as
    // the next line with a fixed end state.
    known_ = std::min(known_, first);
    colouring_ = false;
}

void LineStates::stylesLostFrom(long line) {
    unstyled_.markFrom(std::max(line, 0L));
    colouring_ = false;
}

void LineStates::passedOver(long from, long to) {
    // A line below the first unstyled one may keep styles made with a start
    // state that has changed since; once counted as styled, only this
    // record tells that it is not.
    unstyled_.mark(std::max(from, 0L), std::min(to, lineCount()));
    colouring_ = false;
}

void LineStates::followRangeState(long to, std::string_view bytes) {
    to = std::min(to, lineCount());
    RangeState state = startState(known_);
    long line = known_;
    const auto follow = [&](std::string_view text) {
        if (line >= to)
            return;
        if (const std::optional<RangeState> fixed = tokenizer_.fixedEndState(text))
            state = *fixed;
        std::uint8_t& stored = lines_[static_cast<std::size_t>(line)];
        stored = static_cast<std::uint8_t>((stored & StartBit) | static_cast<int>(state));
        ++line;
    };
    // `bytes` runs from the start of the first line to the start of `to`.
    ForEachLine(bytes, FinalLineEnd::AddsNoLine, [&](std::size_t start, std::size_t end) {
        follow(bytes.substr(start, end - start));
    });
    while (line < to)
        follow({});
    known_ = std::max(known_, to);
}

RangeState LineStates::startState(long line) const {
    return line > 0 ? endState(line - 1) : RangeState::Main;
}

RangeState LineStates::endState(long line) const {
    if (line < 0 || line >= lineCount())
        return RangeState::Main;
    return EndOf(lines_[static_cast<std::size_t>(line)]);
}

long LineStates::nextUnstyled(long line) const {
    return std::min(unstyled_.nextFrom(line), lineCount());
}

std::optional<LineStates::Step> LineStates::begin(long first, long last) {
    first = std::clamp(first, 0L, std::min(known_, lineCount() - 1));
    colouring_ = true;
    line_ = first;
    last_ = last;
    run_ = first;
    state_ = startState(first);
    return advance();
}

std::optional<LineStates::Step> LineStates::next(RangeState end) {
    if (!colouring_)
        return std::nullopt;
    lines_[static_cast<std::size_t>(line_)] = Pack(state_, end);
    state_ = end;
    ++line_;
    return advance();
}

std::optional<LineStates::Step> LineStates::advance() {
    // The colouring started at a line whose start state was known and goes
    // on line by line, so every line it passes has a known end state.
    const long count = lineCount();
    while (line_ < count) {
        known_ = std::max(known_, line_);
        const long nextChanged = unstyled_.nextFrom(line_);
        const bool current = nextChanged > line_;
        if (current && StartOf(lines_[static_cast<std::size_t>(line_)]) == state_) {
            // This line and the unchanged ones after it were tokenized as
            // they would be now: each starts in the end state of the one
            // above, as the colouring left them.
            unstyled_.coloured(run_, line_);
            line_ = std::min(nextChanged, count);
            run_ = line_;
            state_ = EndOf(lines_[static_cast<std::size_t>(line_ - 1)]);
            continue;
        }
        // Below the requested lines a changed line waits for its own request.
        if (line_ > last_ && !current)
            break;
        return Step{line_, state_};
    }
    known_ = std::max(known_, line_);
    unstyled_.coloured(run_, line_);
    colouring_ = false;
    return std::nullopt;
}

} // namespace velmo
