#pragma once

#include "editing/ColourScheme.h"
#include "editing/KeywordTrie.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velmo {

// The colouring state at a line end: the main rules, or inside the range
// "New". A comment never reaches past its line, so it is no state.
enum class RangeState : std::uint8_t { Main = 0, New = 1 };

// A run of a line's bytes drawn in one style.
struct Token {
    std::uint32_t start = 0;
    std::uint32_t length = 0;
    StyleId style = StyleId::Default;

    bool operator==(const Token&) const = default;
};

// The style of directive lines (`#if SETTING OP NUMBER`, `#else`, `#endif`),
// the tokenizer's own beside the scheme's: a colour of its own on the
// scheme's default background.
SchemeStyle DirectiveStyle(const ColourScheme& scheme);

// The style `id` stands for: the scheme's, or the directives' own.
SchemeStyle StyleOf(const ColourScheme& scheme, StyleId id);

// Cuts script lines into coloured tokens by the scheme's matching rules,
// and directive lines by a rule of its own: a line whose first word (after
// blanks and tabs) is `#if`, `#else` or `#endif` is a directive to its end
// or to a "//" comment, whatever the range it stands in, which it leaves
// as it is.
// Built once per scheme; const and free of state between lines, so one
// tokenizer serves every editor.
class ScriptTokenizer {
public:
    explicit ScriptTokenizer(const ColourScheme& scheme);

    // The tokenizer of the built-in scheme.
    static const ScriptTokenizer& builtIn();

    // Cuts one line (its bytes without the line end) that starts in `start`
    // into `tokens` (cleared first) and returns the state at its end. The
    // tokens cover the line without gaps; adjacent default-style tokens stay
    // apart as the rules cut them.
    RangeState tokenizeLine(std::string_view line, RangeState start,
                            std::vector<Token>& tokens) const;

    // The state at the end of `line` where it does not depend on the state
    // at its start: a line with "}" in column 1 ends inside "New", a line
    // whose first byte other than blanks and tabs is "{" ends in the main
    // rules. Every other line ends in the state it starts in, so the state
    // at any line end follows from the nearest such line above.
    // A directive line starts with "#": it is none of these.
    std::optional<RangeState> fixedEndState(std::string_view line) const {
        if (!line.empty() && line[0] == newOpen_)
            return RangeState::New;
        std::size_t first = 0;
        while (first < line.size() && (line[first] == ' ' || line[first] == '\t'))
            ++first;
        if (first < line.size() && line[first] == newClose_)
            return RangeState::Main;
        return std::nullopt;
    }

    // The length of a directive line's directive (its word and what follows
    // it up to a "//" comment or the end, trailing blanks left out), or 0 for
    // a line that is no directive.
    static std::size_t DirectiveLength(std::string_view line);

private:
    enum Flag : std::uint8_t {
        Delimiter = 1,  // ends keywords, numbers and braces
        RunStop = 2,    // ends a default run: delimiters and the first bytes of the open marks
        NumberChar = 4, // a byte of the set "numbers"
        BraceChar = 8,  // a byte of the set "{}"
    };

    // Applies the main rules from `pos` to the line end.
    void mainRules(std::string_view line, std::size_t pos, std::vector<Token>& tokens) const;

    std::array<std::uint8_t, 256> flags_{};
    std::array<bool, 256> delimiter_{};
    KeywordTrie keywords_;
    std::string commentOpen_;
    char newOpen_;
    char newClose_;
    int numberRun_; // the run lengths the two sets colour (0: any)
    int braceRun_;
};

} // namespace velmo
