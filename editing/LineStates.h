#pragma once

#include "editing/ChangedLines.h"
#include "editing/ScriptTokenizer.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmo {

// What the colouring knows of each line of a text, apart from the editor
// that holds the text and its styles: the state each line's styles were
// made with and the state at its end, which lines' styles are not current,
// and down to which line the end states are known.
//
// The lexer reports every change as lines replaced: which lines a change
// replaces the editor tells before it makes the change, how many lines it
// adds its line count tells afterwards. It asks which lines to tokenize
// with which start state: it moves bytes and styles, this decides.
//
// A line's styles are current when its text has not changed since it was
// tokenized and it was tokenized in the state it starts in now. End states
// are known from the first line down to knownStates(): a change makes them
// unknown from its first line on; colouring, which starts where they are
// known, makes those of the lines it passes known, and so does a pass over
// the line heads. A line's end state follows from the nearest line at or
// above it whose end state does not depend on its start (the tokenizer's
// fixedEndState), so the pass reads of each line only its first bytes and
// where it ends.
class LineStates {
public:
    // One step of colouring: tokenize `line`, starting in `start`.
    struct Step {
        long line;
        RangeState start;
    };

    // A text of one line, not coloured yet.
    explicit LineStates(const ScriptTokenizer& tokenizer = ScriptTokenizer::builtIn());

    long lineCount() const { return static_cast<long>(lines_.size()); }

    // --- Changes ---

    // A new text of `lineCount` lines, none of it coloured.
    void reset(long lineCount);
    // The lines [first, last] are replaced by `last - first + 1 + added`
    // lines of new text (none at all where line ends joined); the lines
    // below move by `added`. Line numbers are those before the change.
    void replaced(long first, long last, long added);
    // The styles from `line` on were set by someone else.
    void stylesLostFrom(long line);
    // The editor counts the lines [from, to) as styled without their being
    // coloured (a view that jumps over them): whatever their styles, they
    // wait to be coloured.
    void passedOver(long from, long to);

    // --- End states ---

    // The lines [0, knownStates()) have known end states.
    long knownStates() const { return known_; }
    // Follows the range state from line knownStates() to line `to` through
    // `bytes`, the text of those lines with their line ends; afterwards the
    // end states of the lines above `to` are known.
    void followRangeState(long to, std::string_view bytes);
    // The state `line` starts in; known for lines up to knownStates().
    RangeState startState(long line) const;
    // The state at the end of `line` as last tokenized or followed.
    RangeState endState(long line) const;

    // --- Colouring ---

    // Starts colouring so that the lines [first, last] get current styles,
    // and returns the first line to tokenize, if any. After each step, tell
    // its end state to next(), which returns the next step. Lines whose
    // styles are current are passed over; below `last` the colouring goes
    // on for as long as the next line was tokenized in another start state
    // than the one it starts in now, and stops before a changed line.
    // `first` must not be below knownStates() (the colouring starts there
    // otherwise).
    std::optional<Step> begin(long first, long last);
    std::optional<Step> next(RangeState end);
    // The line after the last one the colouring went through, tokenized or
    // found current: the lines above it from `first` on have current styles.
    long colouredTo() const { return line_; }

    // --- Styles ---

    bool stylesCurrent(long line) const { return !unstyled_.contains(line); }
    // The first line at or after `line` whose styles are not current, or
    // lineCount().
    long nextUnstyled(long line) const;

private:
    std::optional<Step> advance();

    const ScriptTokenizer& tokenizer_;
    // Per line: bit 0 the end state, bit 1 the start state its styles were
    // made with.
    std::vector<std::uint8_t> lines_;
    ChangedLines unstyled_;
    long known_ = 0;

    // The colouring under way.
    bool colouring_ = false;
    long line_ = 0;
    long last_ = 0;
    long run_ = 0; // the first line of the lines tokenized in a row
    RangeState state_ = RangeState::Main;
};

} // namespace velmo
