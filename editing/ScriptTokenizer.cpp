/*
 * Splits one line at a time into styled tokens, given the range state the line starts in, and
 * returns the state it ends in. tokenizeLine() deals with directive lines first, then with the
 * "New" range, and leaves the rest of the line to mainRules(), which tries its rules in a fixed
 * order at each position. The constructor boils the scheme down to a flag table per byte and a
 * keyword trie, so tokenizing does not read the scheme again. Tokens follow one another without
 * gaps and cover the whole line; an empty line gives none.
 */
#include "editing/ScriptTokenizer.h"

namespace velmo {

namespace {

// Disabled lists and empty lines are left out, so they can never match.
std::vector<KeywordTrie::Entry> KeywordEntries(const ColourScheme& scheme) {
    std::vector<KeywordTrie::Entry> entries;
    for (const KeywordList& list : scheme.keywordLists)
        if (list.enabled)
            for (const std::string& line : list.lines)
                if (!line.empty())
                    entries.push_back({line, list.id});
    return entries;
}

// A run of a set's characters is coloured when its length is the set's
// quantity, or of any length for the quantity 0.
bool RunFits(std::size_t length, int quantity) {
    return quantity == 0 || length == static_cast<std::size_t>(quantity);
}

// The blanks before a line's first word.
std::size_t Indent(std::string_view line) {
    std::size_t first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t'))
        ++first;
    return first;
}

} // namespace

SchemeStyle DirectiveStyle(const ColourScheme& scheme) {
    SchemeStyle style;
    style.foreground.name = "directive";
    style.foreground.rgb = 0xa05000; // a brown orange, apart from the scheme's colours
    style.background = scheme.defaultStyle.background;
    style.bold = true;
    return style;
}

// The directive style is not part of the scheme, so asking scheme.style() for it would not do;
// callers should come through here for any style number.
SchemeStyle StyleOf(const ColourScheme& scheme, StyleId id) {
    return id == StyleId::Directive ? DirectiveStyle(scheme) : scheme.style(id);
}

// Gives the length from the "#" to the last word before a comment, or 0 for any other line. In "
// #if debug // x" the "#" is at 2, the comment at 12 and the blank before it is trimmed, which
// leaves 9 for "#if debug".
std::size_t ScriptTokenizer::DirectiveLength(std::string_view line) {
    const std::size_t first = Indent(line);
    if (first == line.size() || line[first] != '#')
        return 0;
    std::size_t end = first + 1;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
        ++end;
    // The whole word is compared, so "#iffy" is no directive, and neither is "#if//x", where no
    // blank ends the word.
    const std::string_view word = line.substr(first, end - first);
    if (word != "#if" && word != "#else" && word != "#endif")
        return 0;
    // Its words, to a comment.
    std::size_t last = line.find("//", end);
    if (last == std::string_view::npos)
        last = line.size();
    // Stopping at `end` keeps the directive word itself when nothing but blanks follow: "#else"
    // with three blanks after it gives 5.
    while (last > end &&
           (line[last - 1] == ' ' || line[last - 1] == '\t' || line[last - 1] == '\r'))
        --last;
    return last - first;
}

// The comment mark and both range marks need at least one character, as at(0) throws on an empty
// one.
ScriptTokenizer::ScriptTokenizer(const ColourScheme& scheme)
    : keywords_(KeywordEntries(scheme)), commentOpen_(scheme.comment.open),
      newOpen_(scheme.newRange.open.at(0)), newClose_(scheme.newRange.close.at(0)),
      numberRun_(scheme.numbers.quantity), braceRun_(scheme.braces.quantity) {
    auto mark = [this](unsigned char c, std::uint8_t flag) { flags_[c] |= flag; };
    for (const unsigned char c : std::string_view(" \t\r\n"))
        mark(c, Delimiter | RunStop);
    for (const char c : scheme.delimiters)
        mark(static_cast<unsigned char>(c), Delimiter | RunStop);
    // These two end a run of plain text but are not boundaries, unless the scheme lists them as
    // delimiters too. A number or keyword directly before one of them is therefore not coloured.
    mark(static_cast<unsigned char>(commentOpen_.at(0)), RunStop);
    mark(static_cast<unsigned char>(newOpen_), RunStop);
    for (const char c : scheme.numbers.chars)
        mark(static_cast<unsigned char>(c), NumberChar);
    for (const char c : scheme.braces.chars)
        mark(static_cast<unsigned char>(c), BraceChar);
    // The keyword search takes a plain table of delimiters, filled last so that every mark made
    // above is in it.
    for (int c = 0; c < 256; ++c)
        delimiter_[c] = (flags_[c] & Delimiter) != 0;
}

const ScriptTokenizer& ScriptTokenizer::builtIn() {
    static const ScriptTokenizer tokenizer(BuiltInColourScheme());
    return tokenizer;
}

// The directive test comes first, so a directive inside the "New" range keeps its own style and
// hands the state on unchanged. `tokens` is emptied but keeps its memory, so a caller can pass the
// same vector for line after line.
RangeState ScriptTokenizer::tokenizeLine(std::string_view line, RangeState start,
                                         std::vector<Token>& tokens) const {
    tokens.clear();
    const std::size_t n = line.size();
    auto push = [&tokens](std::size_t from, std::size_t length, StyleId style) {
        tokens.push_back(
            {static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(length), style});
    };

    // A directive line, in either state: blanks, the directive, a comment.
    if (const std::size_t directive = DirectiveLength(line); directive != 0) {
        const std::size_t first = Indent(line);
        const StyleId around = start == RangeState::New ? StyleId::New : StyleId::Default;
        if (first > 0)
            push(0, first, around);
        push(first, directive, StyleId::Directive);
        std::size_t at = first + directive;
        const std::size_t comment = line.find(commentOpen_, at);
        const std::size_t rest = comment == std::string_view::npos ? n : comment;
        if (rest > at)
            push(at, rest - at, around);
        if (rest < n)
            push(rest, n - rest, StyleId::Comment);
        return start;
    }
    std::size_t pos = 0;
    if (start == RangeState::New) {
        // The range ends at a "{" with nothing but blanks and tabs before it.
        std::size_t i = 0;
        while (i < n && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        // A line of blanks, or an empty one, does not end the range.
        if (i == n || line[i] != newClose_) {
            if (n > 0)
                push(0, n, StyleId::New);
            return RangeState::New;
        }
        if (i > 0)
            push(0, i, StyleId::New);
        push(i, 1, StyleId::New);
        // What follows the close mark is coloured by the main rules, so the line starts in the
        // range and ends outside it.
        pos = i + 1;
    } else if (n > 0 && line[0] == newOpen_) {
        // The open mark of "New" counts only in column 1; no mark can close
        // the range on the line that opens it.
        push(0, 1, StyleId::New);
        if (n > 1)
            push(1, n - 1, StyleId::New);
        return RangeState::New;
    }
    mainRules(line, pos, tokens);
    return RangeState::Main;
}

// Each round adds one token and moves `pos` on by at least one character, which is what makes the
// loop end. A rule that does not fit falls through to the next one.
void ScriptTokenizer::mainRules(std::string_view line, std::size_t pos,
                                std::vector<Token>& tokens) const {
    const std::size_t n = line.size();
    auto push = [&tokens](std::size_t from, std::size_t length, StyleId style) {
        tokens.push_back(
            {static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(length), style});
    };
    auto flags = [&](std::size_t i) { return flags_[static_cast<unsigned char>(line[i])]; };
    auto boundary = [&](std::size_t i) { return i == n || (flags(i) & Delimiter); };

    while (pos < n) {
        const char c = line[pos];
        // 1. The comment mark, anywhere; or the longest keyword entry that
        // ends at a boundary.
        if (c == commentOpen_[0] && line.compare(pos, commentOpen_.size(), commentOpen_) == 0) {
            push(pos, n - pos, StyleId::Comment);
            return;
        }
        // Keywords are tried only where a token starts. Plain text runs on to the next stop
        // character, so an entry in the middle of a word is not found.
        if (const KeywordTrie::Match match = keywords_.longestAt(line, pos, delimiter_);
            match.length > 0) {
            push(pos, match.length, match.style);
            pos += match.length;
            continue;
        }
        const std::uint8_t f = flags(pos);
        // 2. A run of number characters that ends at a boundary.
        if (f & NumberChar) {
            std::size_t end = pos + 1;
            while (end < n && (flags(end) & NumberChar))
                ++end;
            // If digits are number characters and letters are not delimiters, the run in "12ab"
            // stops at "a", which is no boundary, and the whole of "12ab" ends up as plain text.
            if (boundary(end) && RunFits(end - pos, numberRun_)) {
                push(pos, end - pos, StyleId::Numbers);
                pos = end;
                continue;
            }
        }
        // 3. A single brace that ends at a boundary.
        if (f & BraceChar) {
            std::size_t end = pos + 1;
            while (end < n && (flags(end) & BraceChar))
                ++end;
            // With a quantity of 1, two braces in a row do not fit. If the brace is also a
            // delimiter, rule 4 then takes the first one alone and the second is tried again by
            // itself.
            if (boundary(end) && RunFits(end - pos, braceRun_)) {
                push(pos, end - pos, StyleId::Braces);
                pos = end;
                continue;
            }
        }
        // 4. A delimiter; 5. a "/" that opens no comment.
        if ((f & Delimiter) || c == commentOpen_[0]) {
            push(pos, 1, StyleId::Default);
            ++pos;
            continue;
        }
        // 6. Plain text up to the next delimiter, "/" or "}".
        std::size_t end = pos + 1;
        while (end < n && !(flags(end) & RunStop))
            ++end;
        push(pos, end - pos, StyleId::Default);
        pos = end;
    }
}

} // namespace velmo
