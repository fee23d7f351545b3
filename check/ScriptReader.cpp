// Reads a script file as the game reads it.
//
// Words: bytes 0-32 and bytes above 127 separate words (the game reads bytes
// as signed values, so those are blanks to it); "//" starts a comment to the
// next LF and "/*" one to the next "*/", both only where a word would start;
// a word that starts with a double quote runs to the next double quote or
// NUL byte, blanks and line breaks included. A word counts as a brace when
// its first byte (inside the quotes for a quoted word) is one. A NUL byte
// outside quoted words ends the game's data; an empty quoted word and an
// unquoted word of 1024 bytes or more read as an empty word, which ends it
// where the game reads one word at a time.
//
// Structure: NAME [{] EVENT-HEADER { ACTION-LINES } ... }. A "{" where an
// event should start is passed over, like the one after the name. An action
// is a word where an action stands with the rest of its line's words as its
// arguments: only a LF ends the line. The AI script's `attributes` hold
// attribute lines up to the first word that is exactly "}", each attribute's
// name taking the next word as its value, and any "{" passed over. The
// extended game's AI script reads the words on a block name's line before
// its "{" as more names of the block; the extended game honours `#if`,
// `#else` and `#endif` where an action, an event or a block name is read,
// and the model reads every branch.
//
// Lines for the places of words end at LF, CR LF and a lone CR.
//
// Beside the model, the file is read as the game reads it for every
// character (check/GameCheck.h); the mistakes found here are problems where
// that reading stops.

#include "check/GameCheck.h"
#include "check/ScriptModel.h"
#include "check/Words.h"
#include "language/Limits.h"
#include "language/Vocabulary.h"

#include <algorithm>
#include <array>
#include <limits>

namespace velmo {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// An unquoted word this long reads as an empty word to the game.
constexpr std::size_t kLongWord = 1024;

enum class EarlyEnd : std::uint8_t { None, EmptyQuote, LongWord };

struct Token {
    ScriptWord word;
    bool eof = false;
    EarlyEnd early = EarlyEnd::None;   // the game reads an empty word
    std::size_t nulBefore = kNone;     // a NUL byte among the bytes passed over before it
    std::size_t nulInside = kNone;     // a NUL byte that ends the quoted word
    std::size_t openComment = kNone;   // (at the end) a "/*" that is never closed
    bool loneCr = false;               // a CR alone stands before it, no LF
    std::size_t commentPastCr = kNone; // a "//" comment before it runs past a CR alone
};

enum ByteClass : std::uint8_t { kBlank, kNul, kLf, kCr, kSlash, kQuote, kWordByte };

constexpr std::array<std::uint8_t, 256> MakeClasses() {
    std::array<std::uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c)
        classes[c] = c > 32 && c < 128 ? kWordByte : kBlank;
    classes[0] = kNul;
    classes['\n'] = kLf;
    classes['\r'] = kCr;
    classes['/'] = kSlash;
    classes['"'] = kQuote;
    return classes;
}
constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

std::uint8_t ClassOf(char c) {
    return kClasses[static_cast<unsigned char>(c)];
}

class Tokenizer {
public:
    explicit Tokenizer(std::string_view bytes) : data_(bytes.data()), size_(bytes.size()) {}
    // Starts at `word`, a word the tokenizer read before at the same place.
    Tokenizer(std::string_view bytes, const ScriptWord& word)
        : data_(bytes.data()), size_(bytes.size()), at_(word.offset), line_(word.line),
          lineStart_(word.offset - (word.column - 1)), first_(word.StartsLine()),
          firstFlags_(word.flags & (ScriptWord::kAfterNul | ScriptWord::kLoneCr)) {}

    // The next word into `token`.
    void Next(Token& token) {
        // Field by field: a whole new Token costs more than the reading.
        token.eof = false;
        token.early = EarlyEnd::None;
        token.nulBefore = kNone;
        token.nulInside = kNone;
        token.openComment = kNone;
        token.loneCr = false;
        token.commentPastCr = kNone;
        Read(token);
        // The bytes before the word it starts at were read before.
        token.word.flags |= firstFlags_;
        firstFlags_ = 0;
    }

private:
    void Read(Token& token) {
        bool lineBreak = first_;
        first_ = false;
        for (;;) {
            if (at_ == size_) {
                token.eof = true;
                token.openComment = openComment_;
                token.word = Place(at_, 0, lineBreak);
                return;
            }
            switch (ClassOf(data_[at_])) {
            case kBlank:
                ++at_;
                while (at_ < size_ && ClassOf(data_[at_]) == kBlank)
                    ++at_;
                continue;
            case kNul:
                if (token.nulBefore == kNone)
                    token.nulBefore = at_;
                ++at_;
                continue;
            case kLf:
                PassLineEnd();
                lineBreak = true;
                continue;
            case kCr:
                // CR LF is one line end, and the game's; a CR alone ends a
                // line of places only.
                if (at_ + 1 < size_ && data_[at_ + 1] == '\n')
                    lineBreak = true;
                else
                    token.loneCr = true;
                PassLineEnd();
                continue;
            case kSlash:
                if (at_ + 1 < size_ && data_[at_ + 1] == '/') {
                    PassLineComment(token);
                    continue;
                }
                if (at_ + 1 < size_ && data_[at_ + 1] == '*') {
                    PassBlockComment(token);
                    continue;
                }
                break;
            case kQuote:
                Quoted(token, lineBreak);
                return;
            default:
                break;
            }
            Unquoted(token, lineBreak);
            return;
        }
    }

    ScriptWord Place(std::size_t offset, std::size_t length, bool lineBreak) const {
        ScriptWord word;
        word.offset = static_cast<std::uint32_t>(offset);
        word.length = static_cast<std::uint32_t>(length);
        word.line = line_;
        word.column = static_cast<std::uint32_t>(offset - lineStart_ + 1);
        word.flags = lineBreak ? ScriptWord::kLineStart : 0;
        return word;
    }

    // Passes the line end at at_ (CR LF counts once).
    void PassLineEnd() {
        if (data_[at_] == '\r' && at_ + 1 < size_ && data_[at_ + 1] == '\n')
            ++at_;
        ++at_;
        ++line_;
        lineStart_ = at_;
    }

    // A "//" comment runs to the next LF (a CR alone does not end it).
    void PassLineComment(Token& token) {
        const std::size_t start = at_;
        bool pastCr = false;
        at_ += 2;
        while (at_ < size_) {
            const char c = data_[at_];
            if (c == '\n' || (c == '\r' && at_ + 1 < size_ && data_[at_ + 1] == '\n'))
                return;
            if (c == '\r') {
                token.loneCr = true;
                pastCr = true;
                PassLineEnd();
                continue;
            }
            if (c == '\0' && token.nulBefore == kNone)
                token.nulBefore = at_;
            if (pastCr && ClassOf(c) >= kSlash && token.commentPastCr == kNone)
                token.commentPastCr = start;
            ++at_;
        }
    }

    // A "/*" comment: its line breaks count for the places of later words but
    // do not end an action's line.
    void PassBlockComment(Token& token) {
        const std::size_t start = at_;
        at_ += 2;
        while (at_ < size_) {
            const char c = data_[at_];
            if (c == '*' && at_ + 1 < size_ && data_[at_ + 1] == '/') {
                at_ += 2;
                return;
            }
            if (c == '\n' || c == '\r') {
                PassLineEnd();
                continue;
            }
            if (c == '\0' && token.nulBefore == kNone)
                token.nulBefore = at_;
            ++at_;
        }
        openComment_ = start;
    }

    // A quoted word runs to the next quote, or to a NUL byte, which ends it
    // (the reading goes on after it).
    void Quoted(Token& token, bool lineBreak) {
        token.word = Place(at_, 0, lineBreak);
        token.word.flags |= ScriptWord::kQuoted;
        const std::size_t start = at_;
        ++at_;
        while (at_ < size_ && data_[at_] != '"' && data_[at_] != '\0') {
            const char c = data_[at_];
            if (c == '\n' || c == '\r') {
                PassLineEnd();
                continue;
            }
            ++at_;
        }
        const std::size_t inside = at_ - start - 1;
        if (at_ < size_) {
            if (data_[at_] == '\0')
                token.nulInside = at_;
            ++at_;
        } else {
            token.word.flags |= ScriptWord::kUnclosed;
        }
        token.word.length = static_cast<std::uint32_t>(at_ - start);
        if (inside == 0) {
            token.early = EarlyEnd::EmptyQuote;
            token.word.flags |= ScriptWord::kEmpty;
        } else {
            const char first = data_[start + 1];
            if (first == '{')
                token.word.flags |= ScriptWord::kOpenBrace;
            else if (first == '}')
                token.word.flags |= ScriptWord::kCloseBrace;
        }
        if (token.nulBefore != kNone)
            token.word.flags |= ScriptWord::kAfterNul;
        if (token.loneCr && !lineBreak)
            token.word.flags |= ScriptWord::kLoneCr;
    }

    void Unquoted(Token& token, bool lineBreak) {
        const std::size_t start = at_;
        ++at_;
        while (at_ < size_ && ClassOf(data_[at_]) >= kSlash)
            ++at_;
        token.word = Place(start, at_ - start, lineBreak);
        if (data_[start] == '{')
            token.word.flags |= ScriptWord::kOpenBrace;
        else if (data_[start] == '}')
            token.word.flags |= ScriptWord::kCloseBrace;
        else if (data_[start] == '#')
            token.word.flags |= ScriptWord::kHash;
        if (token.word.length >= kLongWord) {
            token.early = EarlyEnd::LongWord;
            token.word.flags |= ScriptWord::kEmpty;
        }
        if (token.nulBefore != kNone)
            token.word.flags |= ScriptWord::kAfterNul;
        if (token.loneCr && !lineBreak)
            token.word.flags |= ScriptWord::kLoneCr;
    }

    const char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::uint32_t line_ = 1;
    std::size_t lineStart_ = 0;
    bool first_ = true;
    std::uint16_t firstFlags_ = 0;
    std::size_t openComment_ = kNone;
};

// Where the reading is: between blocks, after a block's name, where an event
// should start, in an event's header, among its actions, among attributes.
enum class Mode : std::uint8_t { Top, AfterName, Events, Header, Actions, Attributes };

// What a model held from the segment where reading starts again on: the
// segments, and each list from that segment's first entry.
// The lists hold either the model's entries from that segment on (`base`
// holding the model's indexes of their first entries, `firstSegment` 0), or
// the model's whole lists (`base` all zeros, `firstSegment` the segment's
// index): whichever is shorter to copy.
struct Tail {
    std::vector<ScriptSegment> segments;
    std::vector<ScriptWord> words;
    std::vector<ScriptAction> actions;
    std::vector<ScriptEvent> events;
    std::vector<ScriptBlock> blocks;
    std::vector<ScriptDirective> directives;
    std::vector<ScriptProblem> problems;
    std::vector<ScriptProblem> diagnoses;
    ScriptSegment base;
    std::size_t firstSegment = 0;
};

// Where reading again may stop: the bytes from `lineStartFrom` on were there
// before, `offsetShift` bytes earlier, and `tail` holds what was read of them.
struct Resync {
    const Tail* tail = nullptr;
    std::size_t lineStartFrom = 0;
    std::int64_t offsetShift = 0;
};

bool IsWord(std::string_view text, std::string_view word) {
    return text.size() == word.size() && text == word;
}

// Whether `text` is a name the AI script's attributes know (ignoring
// case): the names by length, looked up among those of its length.
bool IsAttributeName(std::string_view text) {
    static const std::vector<std::vector<std::string_view>> byLength = [] {
        std::vector<std::vector<std::string_view>> names;
        for (const Keyword& keyword : AttributeNames().words) {
            if (names.size() <= keyword.word.size())
                names.resize(keyword.word.size() + 1);
            names[keyword.word.size()].push_back(keyword.word);
        }
        return names;
    }();
    if (text.size() >= byLength.size())
        return false;
    for (const std::string_view name : byLength[text.size()])
        if (NamesEqual(name, text))
            return true;
    return false;
}

// The operators an `#if` compares with.
bool IsOperator(std::string_view text) {
    for (const std::string_view op : {"==", "!=", "<=", ">=", "<", ">"})
        if (text == op)
            return true;
    return false;
}

class Reader {
public:
    explicit Reader(ScriptModel& model)
        : model_(model), tokens_(model.bytes), directives_(model.dialect == Dialect::Extended),
          limits_(LimitsOf(model.kind, model.dialect)) {
        model_.segments.push_back({});
    }
    // Reads on from the start of the model's last segment, `start` being its
    // first word.
    Reader(ScriptModel& model, const ScriptWord& start, Resync resync)
        : model_(model), tokens_(model.bytes, start),
          nulReported_(model.segments.back().state & ScriptSegment::kNulReported),
          directives_(model.dialect == Dialect::Extended),
          limits_(LimitsOf(model.kind, model.dialect)), notes_(model.blocks.size()),
          resync_(resync) {}
    Reader(ScriptModel& model, Resync resync) : Reader(model) { resync_ = resync; }

    // The segment of the tail where reading stopped, or the tail's size when
    // it read to the end.
    std::size_t resyncedAt() const { return resyncedAt_; }

    void Run() {
        resyncedAt_ = resync_.tail != nullptr ? resync_.tail->segments.size() : 0;
        if (resync_.tail != nullptr)
            resyncedAt_ -= resync_.tail->firstSegment;
        Advance();
        while (!token_.eof && !stopped_) {
            switch (mode_) {
            case Mode::Top:
                OnTop();
                break;
            case Mode::AfterName:
                OnAfterName();
                break;
            case Mode::Events:
                OnEvents();
                break;
            case Mode::Header:
                OnHeader();
                break;
            case Mode::Actions:
                OnActions();
                break;
            case Mode::Attributes:
                OnAttributes();
                break;
            }
        }
        if (stopped_)
            return;
        AtEnd();
        EndDirectives();
        NameWithoutOpenWarnings();
        model_.segments.back().notes = segmentNotes_;
    }

    // The text was cut at kMaxScriptBytes.
    void Cut() {
        Report(ProblemKind::EarlyEnd, Severity::Warning, token_.word,
               "The checker reads no further than the first 4 GiB of the file");
    }

private:
    // Per block, what the reading knows beyond the model.
    struct BlockNotes {
        bool noOpenWarning = true;         // a block name without "{" is worth a warning
        std::uint32_t swallowed = kNoWord; // the last "}" read as an action's argument
        bool endReported = false; // its mistake is reported: the end of the file adds nothing
        bool plain = true;        // read as its own character reads it
        std::uint32_t laterLine = kNoWord; // its first name on a later line than the first's
    };

    ScriptBlock& Block() { return model_.blocks[block_]; }
    ScriptEvent& Event() { return model_.events[event_]; }

    std::uint32_t Push(const ScriptWord& word) {
        model_.words.push_back(word);
        const auto index = static_cast<std::uint32_t>(model_.words.size() - 1);
        if (word.flags & ScriptWord::kHash)
            NoteHash(index);
        if ((word.flags & (ScriptWord::kEmpty | ScriptWord::kAfterNul)) && block_ != kNoWord)
            notes_[block_].plain = false;
        return index;
    }

    // A word that starts with "#": the game may read it as a directive.
    // A block reads as its own character reads it with directives only
    // where the model honours them (between its events and actions, each
    // closed in it); any other such word the game may read otherwise.
    void NoteHash(std::uint32_t index) {
        if (block_ != kNoWord &&
            (!(model_.words[index].flags & ScriptWord::kDirective) || mode_ == Mode::Attributes))
            notes_[block_].plain = false;
        if (directives_ && !nulReported_ && IsWord(model_.Text(index), "#if"))
            model_.ifWords.push_back(index);
    }

    void Advance() {
        for (;;) {
            tokens_.Next(token_);
            if (token_.commentPastCr != kNone) {
                ScriptWord comment = token_.word;
                comment.offset = static_cast<std::uint32_t>(token_.commentPastCr);
                comment.length = 2;
                PlaceOf(comment);
                model_.diagnoses.push_back(MakeProblem(
                    ProblemKind::CommentPastCr, Severity::Warning, comment,
                    "Comment '//' runs on past the CR alone that ends its line: a CR ends no line "
                    "for the game (only a LF does), so it reads what follows up to the next LF as "
                    "part of the comment"));
            }
            if (token_.eof) {
                // The game's reading ending early matters only when
                // something follows; at the end the missing braces say it.
                pending_.clear();
                return;
            }
            for (ScriptProblem& problem : pending_)
                model_.diagnoses.push_back(std::move(problem));
            pending_.clear();
            if (token_.nulBefore != kNone && !nulReported_) {
                // This word follows it.
                nulReported_ = true;
                ScriptWord nul = token_.word;
                nul.offset = static_cast<std::uint32_t>(token_.nulBefore);
                nul.length = 1;
                PlaceOf(nul);
                EarlyEndProblem(nul, "a NUL byte");
                for (ScriptProblem& problem : pending_)
                    model_.diagnoses.push_back(std::move(problem));
                pending_.clear();
            }
            if (token_.early == EarlyEnd::None)
                return;
            const std::string what = token_.early == EarlyEnd::EmptyQuote
                                         ? "the empty quoted word " + Quote(Source(token_.word))
                                         : "a word of " + std::to_string(token_.word.length) +
                                               " bytes (" + Quote(Source(token_.word)) + ")";
            EarlyEndProblem(token_.word, what);
            // Between blocks the word would be read as a name; it is left
            // out of the blocks.
            if (mode_ != Mode::Top)
                return;
            Push(token_.word);
        }
    }

    // The line and column of a place found while passing blanks.
    void PlaceOf(ScriptWord& word) const {
        std::size_t lineStart = word.offset;
        std::uint32_t linesBack = 0;
        for (std::size_t at = token_.word.offset; at > word.offset;) {
            --at;
            const char c = model_.bytes[at];
            if (c == '\n' ||
                (c == '\r' && (at + 1 == model_.bytes.size() || model_.bytes[at + 1] != '\n')))
                ++linesBack;
        }
        while (lineStart > 0 && model_.bytes[lineStart - 1] != '\n' &&
               model_.bytes[lineStart - 1] != '\r')
            --lineStart;
        word.line = token_.word.line - linesBack;
        word.column = static_cast<std::uint32_t>(word.offset - lineStart + 1);
    }

    void EarlyEndProblem(const ScriptWord& word, const std::string& what) {
        if (mode_ == Mode::Attributes && token_.early != EarlyEnd::None) {
            pending_.push_back(MakeProblem(ProblemKind::EndInsideBlock, Severity::Error, word,
                                           Capitalised(what) +
                                               ": the game takes it for the end of " + Where() +
                                               " and reads the rest of the block as events"));
        } else if (mode_ != Mode::Top) {
            pending_.push_back(MakeProblem(ProblemKind::EndInsideBlock, Severity::Error, word,
                                           Capitalised(what) +
                                               ": the game reads no further, so for it the file "
                                               "ends " +
                                               Where()));
        } else {
            pending_.push_back(
                MakeProblem(ProblemKind::EarlyEnd, Severity::Warning, word,
                            Capitalised(what) + ": the game reads no further than this"));
        }
    }

    static std::string Capitalised(std::string text) {
        if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
            text[0] = static_cast<char>(text[0] - 'a' + 'A');
        return text;
    }

    ScriptProblem MakeProblem(ProblemKind kind, Severity severity, const ScriptWord& word,
                              std::string message) const {
        return ProblemAt(model_.kind, kind, severity, word, std::move(message));
    }

    void Report(ProblemKind kind, Severity severity, const ScriptWord& word, std::string message,
                std::vector<RelatedPlace> related = {}) {
        ScriptProblem& problem =
            model_.diagnoses.emplace_back(MakeProblem(kind, severity, word, std::move(message)));
        problem.related = std::move(related);
        if (block_ != kNoWord && model_.blocks[block_].name != kNoWord)
            problem.names.emplace_back(model_.Text(model_.blocks[block_].name));
        if (severity == Severity::Error && block_ != kNoWord)
            notes_[block_].plain = false;
    }

    RelatedPlace Related(const ScriptWord& word, std::string what) const {
        return RelatedAt(model_.kind, word, std::move(what));
    }

    std::string_view Source(const ScriptWord& word) const { return model_.Source(word); }

    std::string BlockName(const ScriptBlock& block) const {
        if (block.name == kNoWord)
            return "the block without a name";
        return "block " + Quote(Source(model_.words[block.name]));
    }

    std::string EventName(const ScriptEvent& event) const {
        return "event " + QuoteWords(model_, event.firstHeaderWord, event.headerWordCount);
    }

    // Where the reading stands, for a message: "inside event 'spawn' of
    // block 'soldier1'".
    std::string Where() const {
        if (event_ != kNoWord &&
            (mode_ == Mode::Actions || mode_ == Mode::Attributes || mode_ == Mode::Header))
            return (mode_ == Mode::Attributes
                        ? "the attributes of "
                        : "inside " + EventName(model_.events[event_]) + " of ") +
                   BlockName(model_.blocks[block_]);
        if (block_ != kNoWord)
            return "inside " + BlockName(model_.blocks[block_]);
        return "here";
    }

    void BraceWithMore(const ScriptWord& word) {
        const std::string_view text = model_.Text(word);
        if (text.size() <= 1)
            return;
        const char brace = word.IsOpen() ? '{' : '}';
        Report(ProblemKind::BraceWithMore, Severity::Warning, word,
               Quote(Source(word)) + " counts as '" + brace +
                   "': the game ignores the rest of the word");
    }

    // The branch the words read now stand in.
    std::uint32_t Condition() const { return open_.empty() ? kNoWord : open_.back(); }

    // A directive where the game honours one: returns whether the token is
    // one (and then reads it, with the words of an `#if`).
    bool Directive() {
        if (!(token_.word.flags & ScriptWord::kHash))
            return false;
        if (IsDirectiveWord(Source(token_.word)))
            segmentNotes_ |= ScriptSegment::kUsesDirective;
        return directives_ && ReadDirective();
    }

    static bool IsDirectiveWord(std::string_view text) {
        return IsWord(text, "#if") || IsWord(text, "#else") || IsWord(text, "#endif");
    }

    // Whether a block name is a directive the original game reads as a
    // name.
    bool DirectiveAsName(const ScriptWord& word) const {
        return !directives_ && (word.flags & ScriptWord::kHash) && IsDirectiveWord(Source(word));
    }

    bool ReadDirective() {
        const std::string_view text = Source(token_.word);
        ScriptDirective directive;
        if (IsWord(text, "#if"))
            directive.kind = ScriptDirective::Kind::If;
        else if (IsWord(text, "#else"))
            directive.kind = ScriptDirective::Kind::Else;
        else if (IsWord(text, "#endif"))
            directive.kind = ScriptDirective::Kind::Endif;
        else
            return false;
        directive.parent = Condition();
        ScriptWord word = token_.word;
        word.flags |= ScriptWord::kDirective;
        directive.word = Push(word);
        const ScriptWord first = word;
        const auto index = static_cast<std::uint32_t>(model_.directives.size());
        Advance();
        if (directive.kind == ScriptDirective::Kind::If) {
            // Its setting, operator and number stand on its line.
            std::uint32_t operands = 0;
            while (operands < 3 && !token_.eof && !token_.word.StartsLine() &&
                   token_.early == EarlyEnd::None && !(token_.word.flags & ScriptWord::kAfterNul)) {
                ScriptWord operand = token_.word;
                operand.flags |= ScriptWord::kDirective;
                Push(operand);
                ++operands;
                Advance();
            }
            directive.wordCount = 1 + operands;
            const std::string_view op =
                operands >= 2 ? model_.Text(directive.word + 2) : std::string_view();
            if (operands < 3 || !IsOperator(op)) {
                const ScriptWord& at = operands >= 2 ? model_.words[directive.word + 2] : first;
                Report(ProblemKind::BadDirective, Severity::Error, at,
                       operands < 3 ? "'#if' without its setting, operator and number ('#if "
                                      "SETTING == NUMBER'): the game stops here"
                                    : "Unknown operator " + Quote(op) +
                                          " in '#if' (one of == != <= >= < >): the game stops "
                                          "here");
            }
            model_.directives.push_back(directive);
            open_.push_back(index);
            return true;
        }
        if (open_.empty() || model_.directives[open_.back()].kind == ScriptDirective::Kind::Else) {
            // An `#else` after an `#else` closes nothing either.
            if (!open_.empty() && directive.kind == ScriptDirective::Kind::Endif) {
                directive.opening = model_.directives[open_.back()].opening;
                directive.parent = model_.directives[open_.back()].parent;
                model_.directives.push_back(directive);
                open_.pop_back();
                return true;
            }
            if (block_ != kNoWord)
                notes_[block_].plain = false;
            Report(ProblemKind::StrayDirective, Severity::Warning, first,
                   Quote(text) +
                       (open_.empty() ? " without an '#if' before it"
                                      : " after the '#else' of its '#if'") +
                       ": the game passes over it");
            model_.directives.push_back(directive);
            return true;
        }
        const std::uint32_t opening = open_.back();
        directive.opening = opening;
        directive.parent = model_.directives[opening].parent;
        model_.directives.push_back(directive);
        open_.pop_back();
        if (directive.kind == ScriptDirective::Kind::Else)
            open_.push_back(index);
        return true;
    }

    // Directives still open at the end of the file.
    void EndDirectives() {
        for (const std::uint32_t open : open_) {
            const ScriptDirective& directive = model_.directives[open];
            if (directive.kind != ScriptDirective::Kind::If)
                continue;
            Report(ProblemKind::StrayDirective, Severity::Warning, model_.words[directive.word],
                   "'#if' without '#endif': where it does not hold, the game passes over the rest "
                   "of the file");
        }
        open_.clear();
    }

    void OnTop() {
        // In the original dialect a directive is a block name, noted in the
        // segment it starts.
        if (directives_ && Directive())
            return;
        if (token_.word.IsClose()) {
            Push(token_.word);
            Report(ProblemKind::CloseWithoutBlock, Severity::Error, token_.word,
                   "'}' where a block name is expected: no block is open here");
            Advance();
            return;
        }
        if (token_.word.IsOpen()) {
            OpenWithoutName();
            return;
        }
        if (pending_.empty() && open_.empty() &&
            model_.words.size() > model_.segments.back().firstWord) {
            NameWithoutOpenWarnings();
            model_.segments.back().notes = segmentNotes_;
            segmentNotes_ = 0;
            if (Resynced()) {
                stopped_ = true;
                return;
            }
            ScriptSegment segment;
            segment.firstWord = static_cast<std::uint32_t>(model_.words.size());
            segment.firstAction = static_cast<std::uint32_t>(model_.actions.size());
            segment.firstEvent = static_cast<std::uint32_t>(model_.events.size());
            segment.firstBlock = static_cast<std::uint32_t>(model_.blocks.size());
            segment.firstProblem = static_cast<std::uint32_t>(model_.problems.size());
            segment.firstDiagnosis = static_cast<std::uint32_t>(model_.diagnoses.size());
            segment.firstDirective = static_cast<std::uint32_t>(model_.directives.size());
            segment.state = nulReported_ ? ScriptSegment::kNulReported : 0;
            model_.segments.push_back(segment);
        }
        if ((token_.word.flags & ScriptWord::kHash) && IsDirectiveWord(Source(token_.word)))
            segmentNotes_ |= ScriptSegment::kUsesDirective;
        ScriptBlock block;
        block.name = Push(token_.word);
        block.firstEvent = static_cast<std::uint32_t>(model_.events.size());
        block.condition = Condition();
        model_.blocks.push_back(block);
        notes_.push_back({});
        block_ = static_cast<std::uint32_t>(model_.blocks.size() - 1);
        if (!open_.empty() || (token_.word.flags & ScriptWord::kAfterNul))
            notes_[block_].plain = false;
        event_ = kNoWord;
        mode_ = Mode::AfterName;
        Advance();
        Names();
    }

    // The words on a block name's line before its brace: more names of the
    // block, which only the extended game's AI script reads.
    // The extended game's AI script reads every word up to the brace, on
    // any line; the model reads those on the name's line as names in every
    // dialect and file kind, to tell them.
    void Names() {
        const bool several = model_.kind == ScriptKind::Ai && model_.dialect == Dialect::Extended;
        while (!token_.eof && !token_.word.IsOpen() && !token_.word.IsClose() &&
               token_.early == EarlyEnd::None &&
               !(token_.word.flags & (ScriptWord::kHash | ScriptWord::kAfterNul)) &&
               (several ||
                (!token_.word.StartsLine() && token_.word.line == model_.words.back().line))) {
            // An event's name on a later line: its block's "{" is missing.
            if (token_.word.StartsLine() && notes_[block_].laterLine == kNoWord &&
                FindEvent(model_.kind, model_.dialect, Source(token_.word)) != nullptr)
                notes_[block_].laterLine = Block().nameCount;
            Push(token_.word);
            ++Block().nameCount;
            Advance();
        }
        const ScriptBlock& named = Block();
        if (named.nameCount == 1)
            return;
        const ScriptWord name = model_.words[named.name];
        segmentNotes_ |= ScriptSegment::kUsesSeveralNames;
        const std::string names = QuoteWords(model_, named.name, named.nameCount);
        if (several && named.nameCount <= std::uint32_t(limits_.namesPerHeader))
            return;
        if (several) {
            Report(ProblemKind::TooManyNames, Severity::Error,
                   model_.words[named.name + std::uint32_t(limits_.namesPerHeader)],
                   "Block header " + names + " has " + std::to_string(named.nameCount) +
                       " names: the game holds " + std::to_string(limits_.namesPerHeader) +
                       " before '{' and stops here");
            return;
        }
        // Its names say what follows them: no warning that no "{" does.
        notes_[block_].noOpenWarning = false;
        const std::string second = Quote(Source(model_.words[named.name + 1]));
        const std::string reads = " reads " + second + " as an event of " + Quote(Source(name)) +
                                  ", and the other characters count braces from " + second + " on";
        if (DirectiveAsName(name))
            Report(ProblemKind::SeveralNames, Severity::Error, name,
                   "The original game reads the directive " + names +
                       " as a block header of several names (only the extended game reads "
                       "directives): it" +
                       reads);
        else
            Report(ProblemKind::SeveralNames, Severity::Error, name,
                   "Block header " + names + " has several names: " +
                       (model_.kind == ScriptKind::Ai
                            ? "only the extended game reads them; the original game"
                            : "the level script has one name per block; the game") +
                       reads);
    }

    // At a segment's start: when the tail has a segment that starts here as
    // the one that would start now, the rest of the model is the tail's from
    // there, moved.
    bool Resynced() {
        const Tail* tail = resync_.tail;
        if (tail == nullptr)
            return false;
        const ScriptWord& word = token_.word;
        if (word.offset - (word.column - 1) < resync_.lineStartFrom)
            return false;
        const std::int64_t before = std::int64_t(word.offset) - resync_.offsetShift;
        const auto found = std::lower_bound(
            tail->segments.begin() + std::ptrdiff_t(tail->firstSegment) + 1, tail->segments.end(),
            before, [&](const ScriptSegment& segment, std::int64_t offset) {
                return std::int64_t(tail->words[segment.firstWord - tail->base.firstWord].offset) <
                       offset;
            });
        if (found == tail->segments.end())
            return false;
        const ScriptWord& old = tail->words[found->firstWord - tail->base.firstWord];
        const std::uint8_t state = nulReported_ ? ScriptSegment::kNulReported : 0;
        const auto flags = [](const ScriptWord& w) {
            return std::uint16_t(w.flags & ~ScriptWord::kPlainBlock);
        };
        if (std::int64_t(old.offset) != before || flags(old) != flags(word) ||
            old.column != word.column || old.length != word.length || found->state != state)
            return false;
        Append(*tail, std::size_t(found - tail->segments.begin()), word.line);
        return true;
    }

    // The tail from its segment `from` on, moved to follow what is read.
    void Append(const Tail& tail, std::size_t from, std::uint32_t line) {
        resyncedAt_ = from - tail.firstSegment;
        const ScriptSegment& start = tail.segments[from];
        const std::int64_t offsetShift = resync_.offsetShift;
        const std::int64_t lineShift =
            std::int64_t(line) - tail.words[start.firstWord - tail.base.firstWord].line;
        const auto shift = [](std::uint32_t& value, std::int64_t by) {
            value = static_cast<std::uint32_t>(std::int64_t(value) + by);
        };
        const auto shiftIndex = [](std::uint32_t& value, std::int64_t by) {
            if (value != kNoWord)
                value = static_cast<std::uint32_t>(std::int64_t(value) + by);
        };
        const std::int64_t words = std::int64_t(model_.words.size()) - start.firstWord;
        const std::int64_t actions = std::int64_t(model_.actions.size()) - start.firstAction;
        const std::int64_t events = std::int64_t(model_.events.size()) - start.firstEvent;
        const std::int64_t blocks = std::int64_t(model_.blocks.size()) - start.firstBlock;
        const std::int64_t diagnoses = std::int64_t(model_.diagnoses.size()) - start.firstDiagnosis;
        const std::int64_t directives =
            std::int64_t(model_.directives.size()) - start.firstDirective;

        // Copied whole, then moved where anything moves.
        const std::size_t firstWord = model_.words.size();
        model_.words.insert(model_.words.end(),
                            tail.words.begin() + (start.firstWord - tail.base.firstWord),
                            tail.words.end());
        if (offsetShift != 0 || lineShift != 0)
            for (auto w = model_.words.begin() + std::ptrdiff_t(firstWord); w != model_.words.end();
                 ++w) {
                shift(w->offset, offsetShift);
                shift(w->line, lineShift);
            }
        const std::size_t firstAction = model_.actions.size();
        model_.actions.insert(model_.actions.end(),
                              tail.actions.begin() + (start.firstAction - tail.base.firstAction),
                              tail.actions.end());
        if (words != 0 || directives != 0)
            for (auto a = model_.actions.begin() + std::ptrdiff_t(firstAction);
                 a != model_.actions.end(); ++a) {
                shift(a->firstWord, words);
                shiftIndex(a->condition, directives);
            }
        const std::size_t firstEvent = model_.events.size();
        model_.events.insert(model_.events.end(),
                             tail.events.begin() + (start.firstEvent - tail.base.firstEvent),
                             tail.events.end());
        if (words != 0 || actions != 0 || directives != 0)
            for (auto e = model_.events.begin() + std::ptrdiff_t(firstEvent);
                 e != model_.events.end(); ++e) {
                shift(e->firstHeaderWord, words);
                shiftIndex(e->open, words);
                shiftIndex(e->close, words);
                shift(e->firstAction, actions);
                shiftIndex(e->condition, directives);
            }
        const std::size_t firstBlock = model_.blocks.size();
        model_.blocks.insert(model_.blocks.end(),
                             tail.blocks.begin() + (start.firstBlock - tail.base.firstBlock),
                             tail.blocks.end());
        if (words != 0 || events != 0 || directives != 0)
            for (auto b = model_.blocks.begin() + std::ptrdiff_t(firstBlock);
                 b != model_.blocks.end(); ++b) {
                shiftIndex(b->name, words);
                shiftIndex(b->open, words);
                shiftIndex(b->close, words);
                shift(b->firstEvent, events);
                shiftIndex(b->condition, directives);
            }
        const std::size_t firstDirective = model_.directives.size();
        model_.directives.insert(model_.directives.end(),
                                 tail.directives.begin() +
                                     (start.firstDirective - tail.base.firstDirective),
                                 tail.directives.end());
        if (words != 0 || directives != 0)
            for (auto d = model_.directives.begin() + std::ptrdiff_t(firstDirective);
                 d != model_.directives.end(); ++d) {
                shift(d->word, words);
                shiftIndex(d->opening, directives);
                shiftIndex(d->parent, directives);
            }
        const auto moveProblems = [&](std::vector<ScriptProblem>& to,
                                      const std::vector<ScriptProblem>& from, std::size_t at) {
            for (auto p = from.begin() + std::ptrdiff_t(at); p != from.end(); ++p) {
                ScriptProblem& problem = to.emplace_back(*p);
                problem.offset = std::size_t(std::int64_t(problem.offset) + offsetShift);
                shift(problem.line, lineShift);
                for (RelatedPlace& place : problem.related) {
                    if (place.file != PlaceFileOf(model_.kind))
                        continue;
                    place.offset = std::size_t(std::int64_t(place.offset) + offsetShift);
                    shift(place.line, lineShift);
                }
            }
        };
        const std::int64_t problems = std::int64_t(model_.problems.size()) - start.firstProblem;
        moveProblems(model_.problems, tail.problems, start.firstProblem - tail.base.firstProblem);
        moveProblems(model_.diagnoses, tail.diagnoses,
                     start.firstDiagnosis - tail.base.firstDiagnosis);
        for (auto s = tail.segments.begin() + std::ptrdiff_t(from); s != tail.segments.end(); ++s) {
            ScriptSegment& segment = model_.segments.emplace_back(*s);
            shift(segment.firstWord, words);
            shift(segment.firstAction, actions);
            shift(segment.firstEvent, events);
            shift(segment.firstBlock, blocks);
            shift(segment.firstProblem, problems);
            shift(segment.firstDiagnosis, diagnoses);
            shift(segment.firstDirective, directives);
            // The game's paths refer to words before the tail (unmoved) or
            // in it.
            for (GamePath& path : segment.game)
                for (std::uint32_t* index : {&path.header, &path.event, &path.word, &path.setting,
                                             &path.op, &path.directiveWord})
                    if (*index != kNoWord && *index >= start.firstWord)
                        shift(*index, words);
        }
        splice_.offsetShift = offsetShift;
        splice_.lineShift = lineShift;
        splice_.wordShift = words;
        splice_.actionShift = actions;
        splice_.eventShift = events;
        splice_.blockShift = blocks;
        splice_.problemShift = problems;
        splice_.diagnosisShift = diagnoses;
        splice_.directiveShift = directives;
    }

public:
    const ReadSplice& splice() const { return splice_; }

private:
    // A "{" where a block name should be. Right after a block that a "}"
    // closed at once after its name, that "}" was meant as the "{": the
    // block goes on. Otherwise the "{" opens a block without a name.
    void OpenWithoutName() {
        if (!model_.blocks.empty()) {
            ScriptBlock& last = model_.blocks.back();
            if (last.name != kNoWord && last.open == kNoWord && last.eventCount == 0 &&
                last.close == model_.words.size() - 1 && last.close == last.name + last.nameCount) {
                const ScriptWord& close = model_.words[last.close];
                block_ = static_cast<std::uint32_t>(model_.blocks.size() - 1);
                Report(ProblemKind::OpenWithoutName, Severity::Error, close,
                       "'}' right after the name of " + BlockName(last) +
                           " ends the block at once, so the game finds the next '{' where a "
                           "block name is expected (is this '}' meant as '{'?)",
                       {Related(token_.word, "the '{' where a block name is expected")});
                notes_.back().noOpenWarning = false;
                last.close = kNoWord;
                last.open = Push(token_.word);
                event_ = kNoWord;
                mode_ = Mode::Events;
                Advance();
                return;
            }
        }
        ScriptBlock block;
        block.open = Push(token_.word);
        block.nameCount = 0;
        block.firstEvent = static_cast<std::uint32_t>(model_.events.size());
        block.condition = Condition();
        model_.blocks.push_back(block);
        notes_.push_back({});
        notes_.back().endReported = true;
        block_ = static_cast<std::uint32_t>(model_.blocks.size() - 1);
        Report(ProblemKind::OpenWithoutName, Severity::Error, token_.word,
               "'{' where a block name is expected");
        event_ = kNoWord;
        mode_ = Mode::Events;
        Advance();
    }

    void OnAfterName() {
        mode_ = Mode::Events;
        if (!token_.word.IsOpen())
            return;
        Block().open = Push(token_.word);
        BraceWithMore(token_.word);
        Advance();
    }

    void OnEvents() {
        if (Directive())
            return;
        if (token_.word.IsClose()) {
            Block().close = Push(token_.word);
            BraceWithMore(token_.word);
            EndBlock();
            mode_ = Mode::Top;
            block_ = kNoWord;
            event_ = kNoWord;
            Advance();
            return;
        }
        if (token_.word.IsOpen()) {
            Push(token_.word);
            BraceWithMore(token_.word);
            Advance();
            return;
        }
        StartEvent(Push(token_.word), 1);
        mode_ = Mode::Header;
        Advance();
    }

    // A block's "}" is read: a block read as its own character reads it is
    // marked so, and its limits are what its character's reading counts.
    void EndBlock() {
        if (!notes_[block_].plain || !open_.empty())
            return;
        ScriptBlock& block = Block();
        if (block.name == kNoWord)
            return;
        model_.words[block.name].flags |= ScriptWord::kPlainBlock;
    }

    void StartEvent(std::uint32_t firstHeaderWord, std::uint32_t headerWordCount) {
        ScriptEvent event;
        event.firstHeaderWord = firstHeaderWord;
        event.headerWordCount = headerWordCount;
        event.firstAction = static_cast<std::uint32_t>(model_.actions.size());
        event.condition = Condition();
        model_.events.push_back(event);
        ++Block().eventCount;
        event_ = static_cast<std::uint32_t>(model_.events.size() - 1);
        eventSwallowed_ = kNoWord;
    }

    // The event's "{" is read: its actions or attributes follow.
    void OpenEvent(std::uint32_t open) {
        ScriptEvent& event = Event();
        event.open = open;
        event.attributes = IsAttributes(event);
        mode_ = event.attributes ? Mode::Attributes : Mode::Actions;
        attributeLine_ = false;
        attributeValue_ = false;
    }

    bool IsAttributes(const ScriptEvent& event) const {
        return model_.kind == ScriptKind::Ai && event.headerWordCount > 0 &&
               NamesEqual(model_.Text(event.firstHeaderWord), kAttributesBlock);
    }

    void OnHeader() {
        if (token_.word.IsOpen()) {
            OpenEvent(Push(token_.word));
            BraceWithMore(token_.word);
            Advance();
            return;
        }
        if (token_.word.IsClose()) {
            HeaderWithoutOpen();
            return;
        }
        Push(token_.word);
        ++Event().headerWordCount;
        Advance();
    }

    // The header ran into a "}": the event's "{" is missing. The header is
    // taken to be its first line, the other lines its actions, and the "}"
    // its end.
    void HeaderWithoutOpen() {
        ScriptEvent& event = Event();
        const ScriptWord& first = model_.words[event.firstHeaderWord];
        const std::uint32_t end = event.firstHeaderWord + event.headerWordCount;
        std::uint32_t firstLineEnd = event.firstHeaderWord + 1;
        while (firstLineEnd < end && !model_.words[firstLineEnd].StartsLine())
            ++firstLineEnd;
        std::string message =
            "Event " +
            QuoteWords(model_, event.firstHeaderWord, firstLineEnd - event.firstHeaderWord) +
            " has no '{': the game reads " +
            QuoteWords(model_, event.firstHeaderWord, event.headerWordCount) +
            " as its header, with the '}' after it";
        for (std::uint32_t w = event.firstHeaderWord; w < firstLineEnd; ++w) {
            const std::string_view text = Source(model_.words[w]);
            if (!model_.words[w].Quoted() && text.find('{') != std::string_view::npos) {
                message += " (" + Quote(text) +
                           " is one word: a '{' counts only as the first byte of a word)";
                break;
            }
        }
        Report(ProblemKind::EventWithoutOpen, Severity::Error, first, std::move(message),
               {Related(token_.word, "the '}' read as a header word")});

        std::uint32_t w = firstLineEnd;
        event.headerWordCount = w - event.firstHeaderWord;
        event.attributes = IsAttributes(event);
        while (w < end) {
            ScriptAction action{w, 1, event.condition};
            for (++w; w < end && !model_.words[w].StartsLine(); ++w)
                ++action.wordCount;
            model_.actions.push_back(action);
            ++event.actionCount;
        }
        event.close = Push(token_.word);
        mode_ = Mode::Events;
        event_ = kNoWord;
        Advance();
    }

    void OnActions() {
        if (Directive())
            return;
        if (token_.word.IsClose()) {
            Event().close = Push(token_.word);
            BraceWithMore(token_.word);
            mode_ = Mode::Events;
            event_ = kNoWord;
            Advance();
            return;
        }
        if (token_.word.IsOpen()) {
            const ScriptWord brace = token_.word;
            const bool astray = OpenAmongActions(false);
            if (astray)
                Push(brace);
            Advance();
            return;
        }
        ScriptAction action{Push(token_.word), 1, Condition()};
        NoteSwallowed(token_.word, action.firstWord);
        model_.actions.push_back(action);
        ++Event().actionCount;
        const std::uint32_t event = event_;
        Advance();
        while (!token_.eof && !token_.word.StartsLine() && mode_ == Mode::Actions &&
               event_ == event) {
            if (token_.word.IsOpen()) {
                const ScriptWord brace = token_.word;
                const bool astray = OpenAmongActions(true);
                if (astray) {
                    // One more of the action's words.
                    Push(brace);
                    ++model_.actions.back().wordCount;
                }
                Advance();
                if (!astray)
                    return;
                continue;
            }
            const std::uint32_t word = Push(token_.word);
            ++model_.actions.back().wordCount;
            NoteSwallowed(token_.word, word);
            Advance();
        }
    }

    // A "}" among an action's words is one of them: it closes nothing. So
    // is the "}" at the end of a word like "5}". The first of them tells why
    // an event or block is never closed.
    void NoteSwallowed(const ScriptWord& word, std::uint32_t index) {
        if (word.IsClose() || (!word.Quoted() && word.length > 1 &&
                               model_.bytes[word.offset + word.length - 1] == '}'))
            Swallowed(index);
    }

    void Swallowed(std::uint32_t index) {
        if (eventSwallowed_ == kNoWord)
            eventSwallowed_ = index;
        if (notes_[block_].swallowed == kNoWord)
            notes_[block_].swallowed = index;
    }

    // A "{" where an action or its words stand. When the event holds only
    // the action before it, is a single word and stands no deeper than its
    // block's name, the event is the next block's name and the block was
    // not closed. Otherwise, when the action before it
    // stands no deeper than the event's header, the event was not closed
    // and that action is the next event's header. Otherwise the "{" is
    // astray. Returns whether the "{" was passed over (astray).
    bool OpenAmongActions(bool afterWords) {
        ScriptEvent& event = Event();
        ScriptBlock& block = Block();
        const ScriptWord brace = token_.word;
        const bool hasAction = event.actionCount > 0;
        const ScriptAction last = hasAction ? model_.actions.back() : ScriptAction{};
        const ScriptWord& header = model_.words[event.firstHeaderWord];
        const std::string_view bytes = model_.bytes;
        const bool actionFirst =
            hasAction && FirstOnLine(bytes, model_.words[last.firstWord].offset);
        const std::size_t actionIndent =
            hasAction ? IndentOf(bytes, model_.words[last.firstWord].offset) : 0;
        const std::size_t headerIndent = IndentOf(bytes, header.offset);
        const bool eventAsBlock = actionFirst && event.actionCount == 1 &&
                                  event.headerWordCount == 1 && block.name != kNoWord &&
                                  FirstOnLine(bytes, header.offset) &&
                                  headerIndent <= IndentOf(bytes, model_.words[block.name].offset);
        const bool actionAsHeader = actionFirst && actionIndent <= headerIndent;

        if (eventAsBlock) {
            // The event is the next block: its name, its "{", and its only
            // action the header of the block's first event. Empty blocks
            // before it were read as events too.
            const ScriptEvent next = event;
            model_.actions.pop_back();
            model_.events.pop_back();
            --block.eventCount;
            const std::uint32_t absorbed = SplitAbsorbedBlocks();
            const ScriptWord& misread =
                model_.words[absorbed != kNoWord ? absorbed : next.firstHeaderWord];
            const std::string reads = "the game reads " + Quote(Source(misread)) +
                                      " as one of its events (an event it does not know)";
            const std::vector<RelatedPlace> related{
                Related(misread, Quote(Source(misread)) + ", read as an event")};
            const ScriptBlock& unclosed = Block();
            const std::uint32_t swallowed = notes_[block_].swallowed;
            if (swallowed != kNoWord)
                SwallowedProblem(swallowed, BlockName(unclosed) + " is never closed: " + reads,
                                 related);
            else
                Report(ProblemKind::UnclosedBlock, Severity::Error, model_.words[unclosed.name],
                       Capitalised(BlockName(unclosed)) + " is never closed: " + reads, related);
            ScriptBlock nextBlock;
            nextBlock.name = next.firstHeaderWord;
            nextBlock.open = next.open;
            nextBlock.firstEvent = static_cast<std::uint32_t>(model_.events.size());
            nextBlock.condition = next.condition;
            model_.blocks.push_back(nextBlock);
            notes_.push_back({});
            notes_.back().plain = false;
            block_ = static_cast<std::uint32_t>(model_.blocks.size() - 1);
            StartEvent(last.firstWord, last.wordCount);
            OpenEvent(Push(brace));
            BraceWithMore(brace);
            return false;
        }
        if (actionAsHeader) {
            const ScriptWord& action = model_.words[last.firstWord];
            const std::string words = QuoteWords(model_, last.firstWord, last.wordCount);
            const std::string reads = "the game reads " + words + " as one of its actions";
            const std::vector<RelatedPlace> related{Related(action, words + ", read as an action")};
            if (eventSwallowed_ != kNoWord)
                SwallowedProblem(eventSwallowed_, EventName(event) + " is never closed: " + reads,
                                 related);
            else
                Report(ProblemKind::UnclosedEvent, Severity::Error, header,
                       Capitalised(EventName(event)) + " of " + BlockName(block) +
                           " is never closed: " + reads,
                       related);
            model_.actions.pop_back();
            --event.actionCount;
            StartEvent(last.firstWord, last.wordCount);
            OpenEvent(Push(brace));
            BraceWithMore(brace);
            return false;
        }
        if (afterWords && LineRunsPastCr(last))
            return true; // the CR alone that does not end the line says why
        std::string message = Quote(Source(brace)) + " among the actions of " + EventName(event);
        if (afterWords)
            message += ", after the words of " + Quote(Source(model_.words[last.firstWord])) +
                       ": its block's own character reads it as one more word of the action, "
                       "every other character as a brace";
        else
            message += ": its block's own character reads it as an action, every other "
                       "character as a brace";
        Report(ProblemKind::OpenAmongActions, Severity::Error, brace, std::move(message));
        return true;
    }

    // Blocks read as events of the current, unclosed block: the trailing
    // events that are single words no deeper than the block's name, with
    // empty bodies, where the block's own events stand deeper. They become
    // blocks again, after it. Returns the first one's name, or kNoWord.
    std::uint32_t SplitAbsorbedBlocks() {
        ScriptBlock& block = Block();
        if (block.name == kNoWord || block.eventCount == 0)
            return kNoWord;
        const std::string_view bytes = model_.bytes;
        const std::size_t nameIndent = IndentOf(bytes, model_.words[block.name].offset);
        const std::size_t eventIndent =
            IndentOf(bytes, model_.words[model_.events[block.firstEvent].firstHeaderWord].offset);
        if (eventIndent <= nameIndent)
            return kNoWord;
        const std::uint32_t end = block.firstEvent + block.eventCount;
        std::uint32_t split = end;
        while (split > block.firstEvent) {
            const ScriptEvent& event = model_.events[split - 1];
            const std::size_t offset = model_.words[event.firstHeaderWord].offset;
            if (event.headerWordCount != 1 || event.actionCount != 0 || event.open == kNoWord ||
                event.close == kNoWord || !FirstOnLine(bytes, offset) ||
                IndentOf(bytes, offset) > nameIndent)
                break;
            --split;
        }
        if (split == end)
            return kNoWord;
        const std::vector<ScriptEvent> absorbed(model_.events.begin() + split, model_.events.end());
        model_.events.resize(split);
        block.eventCount = split - block.firstEvent;
        for (const ScriptEvent& event : absorbed) {
            ScriptBlock empty;
            empty.name = event.firstHeaderWord;
            empty.open = event.open;
            empty.close = event.close;
            empty.firstEvent = static_cast<std::uint32_t>(model_.events.size());
            empty.condition = event.condition;
            model_.blocks.push_back(empty);
            notes_.push_back({});
            notes_.back().plain = false;
        }
        return absorbed.front().firstHeaderWord;
    }

    // A "}" read as an argument: the reason why a block or an event is never
    // closed, told by `consequence`.
    void SwallowedProblem(std::uint32_t swallowed, const std::string& consequence,
                          std::vector<RelatedPlace> related = {}) {
        const ScriptWord& word = model_.words[swallowed];
        std::string message;
        if (swallowedValue_ == swallowed) {
            message = Quote(Source(word)) + " is the value of the attribute " +
                      Quote(Source(model_.words[swallowed - 1])) +
                      " before it to the game, not an end, so ";
        } else if (word.IsClose() && !IsWord(model_.Text(word), "}") &&
                   swallowedInAttributes_ == swallowed) {
            message =
                Quote(Source(word)) + " does not end the attributes: only a '}' alone does, so ";
        } else if (word.IsClose() && LoneCrBefore(swallowed)) {
            // Told at the action whose line does not end.
            const ScriptAction* action = ActionHolding(swallowed);
            if (action != nullptr) {
                const ScriptWord verb = model_.words[action->firstWord];
                related.insert(related.begin(),
                               Related(word, Quote(Source(word)) + ", read as a word of " +
                                                 Quote(Source(verb))));
                Report(ProblemKind::UnclosedBlock, Severity::Error, verb,
                       "A CR alone ends the line of " + Quote(Source(verb)) +
                           ", which is no line end to the game (only a LF is): it reads the " +
                           Quote(Source(word)) + " after it as one more word of the action, so " +
                           consequence,
                       std::move(related));
                return;
            }
            message = Quote(Source(word)) +
                      " is one more argument to the game, not an end: the CR alone before it "
                      "does not end the action's line (only a LF does), so ";
        } else if (word.IsClose()) {
            message = Quote(Source(word)) +
                      " after words on its line is one more argument to the game, not an end, so ";
        } else {
            message = "The '}' of " + Quote(Source(word)) + " is part of the word, not an end, so ";
        }
        Report(ProblemKind::UnclosedBlock, Severity::Error, word, message + consequence,
               std::move(related));
    }

    // The action whose words hold word `index`, or null.
    const ScriptAction* ActionHolding(std::uint32_t index) const {
        for (auto a = model_.actions.rbegin(); a != model_.actions.rend(); ++a) {
            if (a->firstWord <= index && index < a->firstWord + a->wordCount)
                return &*a;
            if (a->firstWord + a->wordCount <= index)
                break;
        }
        return nullptr;
    }

    // Whether an action's words run past a CR alone.
    bool LineRunsPastCr(const ScriptAction& action) const {
        for (std::uint32_t w = action.firstWord + 1; w < action.firstWord + action.wordCount; ++w)
            if (LoneCrBefore(w))
                return true;
        return LoneCrBefore(std::uint32_t(model_.words.size()));
    }

    // Whether a line break of places but none of the game's stands before
    // word `index`: a CR alone.
    bool LoneCrBefore(std::uint32_t index) const {
        if (index == model_.words.size())
            return token_.loneCr && !token_.word.StartsLine();
        return model_.words[index].flags & ScriptWord::kLoneCr;
    }

    void OnAttributes() {
        if (attributeValue_) {
            // An attribute's name takes the next word as its value, whatever
            // it is.
            attributeValue_ = false;
            const std::uint32_t word = Push(token_.word);
            ++model_.actions.back().wordCount;
            if (token_.word.IsClose()) {
                swallowedValue_ = word;
                Swallowed(word);
            }
            Advance();
            return;
        }
        if (Directive())
            return;
        if (token_.word.IsClose() && IsWord(model_.Text(token_.word), "}")) {
            Event().close = Push(token_.word);
            mode_ = Mode::Events;
            event_ = kNoWord;
            Advance();
            return;
        }
        if (token_.word.IsOpen()) {
            Report(ProblemKind::OpenInAttributes, Severity::Warning, token_.word,
                   Quote(Source(token_.word)) + " inside the attributes of " + BlockName(Block()) +
                       ": the game skips it and reads on to the first '}' as attributes",
                   {Related(model_.words[Event().firstHeaderWord], "the attributes")});
        }
        const std::uint32_t word = Push(token_.word);
        if (token_.word.IsClose()) {
            // "}x" is no end of the attributes.
            swallowedInAttributes_ = word;
            Swallowed(word);
        }
        if (attributeLine_ && !token_.word.StartsLine()) {
            ++model_.actions.back().wordCount;
        } else {
            model_.actions.push_back({word, 1, Condition()});
            ++Event().actionCount;
            attributeLine_ = true;
        }
        attributeValue_ =
            !token_.word.IsOpen() && !token_.word.IsClose() && IsAttributeName(model_.Text(word));
        Advance();
    }

    // The end of the file. Inside a block the game stops with an error; it
    // is reported where the file has to be mended: a quote or comment that
    // ran to the end, a "}" read as an argument, or the block's name.
    void AtEnd() {
        if (mode_ == Mode::Top || notes_[block_].endReported)
            return;
        const ScriptBlock& block = Block();
        std::string inner;
        std::vector<RelatedPlace> related;
        if (mode_ == Mode::Header) {
            inner = ", in the header of " + EventName(Event()) + ", which has no '{'";
            related.push_back(Related(model_.words[Event().firstHeaderWord], "the event's header"));
        } else if (mode_ == Mode::Actions || mode_ == Mode::Attributes) {
            inner = ", inside its " + EventName(Event()) + ", which is not closed either";
            related.push_back(Related(model_.words[Event().firstHeaderWord], "the event"));
        }
        const std::string where = "inside " + BlockName(block) + inner;

        if (token_.openComment != kNone) {
            ScriptWord comment = token_.word;
            comment.offset = static_cast<std::uint32_t>(token_.openComment);
            comment.length = 2;
            PlaceOf(comment);
            Report(ProblemKind::UnclosedBlock, Severity::Error, comment,
                   "Comment '/*' without '*/': it runs to the end of the file, which then ends " +
                       where,
                   std::move(related));
            return;
        }
        if (!model_.words.empty() && (model_.words.back().flags & ScriptWord::kUnclosed)) {
            Report(ProblemKind::UnclosedBlock, Severity::Error, model_.words.back(),
                   "Quoted word without its closing quote: it runs to the end of the file, which "
                   "then ends " +
                       where,
                   std::move(related));
            return;
        }
        if (mode_ == Mode::AfterName) {
            notes_[block_].noOpenWarning = false;
            Report(ProblemKind::BlockWithoutBody, Severity::Error, model_.words[block.name],
                   Capitalised(BlockName(block)) +
                       " has no body: the file ends right after its name");
            return;
        }
        const std::uint32_t absorbed = mode_ == Mode::Events ? SplitAbsorbedBlocks() : kNoWord;
        std::string reads = "the file ends inside it";
        if (absorbed != kNoWord) {
            const std::string name = Quote(Source(model_.words[absorbed]));
            reads = "the game reads " + name + " as one of its events, and the file ends inside it";
            related.insert(related.begin(),
                           Related(model_.words[absorbed], name + ", read as an event"));
        }
        const ScriptBlock& unclosed = Block();
        const std::uint32_t swallowed = notes_[block_].swallowed;
        if (swallowed != kNoWord)
            SwallowedProblem(swallowed, BlockName(unclosed) + " is never closed: " + reads + inner,
                             std::move(related));
        else
            Report(ProblemKind::UnclosedBlock, Severity::Error,
                   model_.words[unclosed.name != kNoWord ? unclosed.name : unclosed.open],
                   Capitalised(BlockName(unclosed)) + " is never closed: " + reads + inner,
                   std::move(related));
    }

    // The warnings of the current segment's blocks, whose reading has ended.
    // The game reads a block without its "{" (the AI script of the extended
    // game reads the next word as one more name): where that stops the
    // game, the warning becomes an error.
    void NameWithoutOpenWarnings() {
        for (std::size_t b = model_.segments.back().firstBlock; b < model_.blocks.size(); ++b) {
            const ScriptBlock& block = model_.blocks[b];
            const std::uint32_t later = notes_[b].laterLine;
            if (block.name == kNoWord || (block.open != kNoWord && later == kNoWord) ||
                !notes_[b].noOpenWarning)
                continue;
            notes_[b].noOpenWarning = false;
            const ScriptWord& name = model_.words[block.name];
            std::string message = "Block name " + Quote(Source(name)) + " is not followed by '{'";
            if (later != kNoWord)
                message += " on its line (the extended game reads " +
                           Quote(Source(model_.words[block.name + later])) +
                           " on the next line as one more name of the block, and every word "
                           "after it up to the '{')";
            else if (DirectiveAsName(name))
                message += " (the original game reads the directive " + Quote(Source(name)) +
                           " as a block name, and its own character reads the block without "
                           "'{')";
            else
                message += " (its own character reads the block without it)";
            ScriptProblem& problem = model_.diagnoses.emplace_back(
                MakeProblem(ProblemKind::NameWithoutOpen, Severity::Warning, name, message));
            problem.names.emplace_back(model_.Text(block.name));
        }
    }

    ScriptModel& model_;
    Tokenizer tokens_;
    Token token_;
    Mode mode_ = Mode::Top;
    std::uint32_t block_ = kNoWord;
    std::uint32_t event_ = kNoWord;
    std::uint32_t eventSwallowed_ = kNoWord;
    std::uint32_t swallowedValue_ = kNoWord;
    std::uint32_t swallowedInAttributes_ = kNoWord;
    bool attributeLine_ = false;
    bool attributeValue_ = false;
    bool nulReported_ = false;
    bool directives_ = false;
    Limits limits_;
    std::uint8_t segmentNotes_ = 0;
    std::vector<std::uint32_t> open_; // the directive branches open, innermost last
    std::vector<BlockNotes> notes_;
    std::vector<ScriptProblem> pending_;
    Resync resync_;
    bool stopped_ = false;
    std::size_t resyncedAt_ = 0;
    ReadSplice splice_;
};

void ClearModel(ScriptModel& model) {
    model.words.clear();
    model.actions.clear();
    model.events.clear();
    model.blocks.clear();
    model.directives.clear();
    model.problems.clear();
    model.diagnoses.clear();
    model.segments.clear();
    model.stops.clear();
    model.wanted.clear();
    model.ifWords.clear();
}

// A block the game ends at once, `NAME }`, whose "}" a "{" right after it
// makes a mistake of the block's.
bool EndedAtOnce(const ScriptBlock& block) {
    return block.name != kNoWord && block.open == kNoWord && block.eventCount == 0 &&
           block.close != kNoWord && block.close == block.name + block.nameCount;
}

template <typename T> std::vector<T> TakeFrom(std::vector<T>& list, std::size_t from) {
    std::vector<T> tail(list.begin() + std::ptrdiff_t(from), list.end());
    list.resize(from);
    return tail;
}

// The list as it was; `list` keeps a copy of its first `count` entries,
// with room for the whole.
template <typename T> std::vector<T> KeepTo(std::vector<T>& list, std::size_t count) {
    std::vector<T> whole = std::move(list);
    list.clear();
    list.reserve(whole.size() + whole.size() / 16 + 16);
    list.insert(list.end(), whole.begin(), whole.begin() + std::ptrdiff_t(count));
    return whole;
}

// Entries of a list sorted by word whose word lies in [from, end) of the
// words as they were are dropped; those after move by `shift`.
template <typename T, typename Moves>
void DropAndShift(std::vector<T>& list, std::uint32_t from, std::uint32_t end, std::int64_t shift,
                  Moves moves) {
    const auto first = std::lower_bound(list.begin(), list.end(), from,
                                        [](const T& e, std::uint32_t w) { return e.word < w; });
    const auto last = std::lower_bound(first, list.end(), end,
                                       [](const T& e, std::uint32_t w) { return e.word < w; });
    const auto kept = list.erase(first, last);
    if (shift != 0)
        for (auto e = kept; e != list.end(); ++e)
            moves(*e);
}

} // namespace

void ReadScript(std::string_view bytes, ScriptKind kind, Dialect dialect, ScriptModel& model) {
    model.kind = kind;
    model.dialect = dialect;
    model.bytes = bytes.substr(0, kMaxScriptBytes);
    ClearModel(model);
    // About one word in 8 bytes; a model read again keeps its room.
    model.words.reserve(model.bytes.size() / 8 + 16);
    Reader reader(model);
    reader.Run();
    if (bytes.size() > kMaxScriptBytes)
        reader.Cut();
    game::ReadAsCharacters(model);
}

void ReadScript(std::string_view bytes, ScriptKind kind, ScriptModel& model) {
    ReadScript(bytes, kind, Dialect::Original, model);
}

ReadSplice ReReadScript(ScriptModel& model, std::string_view bytes, const TextEdit& edit) {
    const auto segmentsBefore = static_cast<std::uint32_t>(model.segments.size());
    if (model.segments.empty() || bytes.size() >= kMaxScriptBytes ||
        model.bytes.size() + edit.removed >= kMaxScriptBytes + edit.inserted) {
        ReadScript(bytes, model.kind, model.dialect, model);
        return {0, segmentsBefore, static_cast<std::uint32_t>(model.segments.size())};
    }
    // The last segment whose first word ends before the edit (an edit of
    // that word may make it no name: a directive, an empty word); one before
    // it when the block before it is `NAME }`, which a "{" after it would
    // change.
    std::size_t first = model.segments.size() - 1;
    while (first > 0 && model.words[model.segments[first].firstWord].offset +
                                model.words[model.segments[first].firstWord].length >=
                            edit.offset)
        --first;
    while (first > 0 && model.segments[first].firstBlock > 0 &&
           EndedAtOnce(model.blocks[model.segments[first].firstBlock - 1]))
        --first;

    const game::Before before =
        game::Remember(model, std::uint32_t(first), edit.offset, edit.offset + edit.removed);
    const ScriptSegment start = model.segments[first];
    const ScriptWord startWord = first > 0 ? model.words[start.firstWord] : ScriptWord{};
    Tail tail;
    if (start.firstWord * 2 >= model.words.size()) {
        tail.base = start;
        tail.segments = TakeFrom(model.segments, first);
        tail.words = TakeFrom(model.words, start.firstWord);
        tail.actions = TakeFrom(model.actions, start.firstAction);
        tail.events = TakeFrom(model.events, start.firstEvent);
        tail.blocks = TakeFrom(model.blocks, start.firstBlock);
        tail.directives = TakeFrom(model.directives, start.firstDirective);
        tail.problems = TakeFrom(model.problems, start.firstProblem);
        tail.diagnoses = TakeFrom(model.diagnoses, start.firstDiagnosis);
    } else {
        // The edit is near the start: the model keeps a copy of what comes
        // before it, and the lists it had are the tail.
        tail.firstSegment = first;
        tail.segments = KeepTo(model.segments, first);
        tail.words = KeepTo(model.words, start.firstWord);
        tail.actions = KeepTo(model.actions, start.firstAction);
        tail.events = KeepTo(model.events, start.firstEvent);
        tail.blocks = KeepTo(model.blocks, start.firstBlock);
        tail.directives = KeepTo(model.directives, start.firstDirective);
        tail.problems = KeepTo(model.problems, start.firstProblem);
        tail.diagnoses = KeepTo(model.diagnoses, start.firstDiagnosis);
    }
    // The `#if` words read again are found again.
    const auto firstIf =
        std::lower_bound(model.ifWords.begin(), model.ifWords.end(), start.firstWord);
    std::vector<std::uint32_t> ifTail(firstIf, model.ifWords.end());
    model.ifWords.erase(firstIf, model.ifWords.end());
    model.bytes = bytes;

    Resync resync;
    resync.tail = &tail;
    resync.lineStartFrom = edit.offset + edit.inserted;
    resync.offsetShift = std::int64_t(edit.inserted) - std::int64_t(edit.removed);
    std::size_t resyncedAt = 0;
    ReadSplice splice;
    if (first == 0) {
        Reader reader(model, resync);
        reader.Run();
        resyncedAt = reader.resyncedAt();
        splice = reader.splice();
    } else {
        model.segments.push_back(start);
        Reader reader(model, startWord, resync);
        reader.Run();
        resyncedAt = reader.resyncedAt();
        splice = reader.splice();
    }
    const std::size_t tailSegments = tail.segments.size() - tail.firstSegment;
    // The words read again stand in [start, end) of the words as they were;
    // those after them moved.
    const std::uint32_t oldEnd = resyncedAt < tailSegments
                                     ? tail.segments[tail.firstSegment + resyncedAt].firstWord
                                     : std::numeric_limits<std::uint32_t>::max();
    const std::int64_t wordShift = splice.wordShift;
    for (const std::uint32_t word : ifTail)
        if (word >= oldEnd)
            model.ifWords.push_back(std::uint32_t(std::int64_t(word) + wordShift));
    const auto moveIndex = [&](std::uint32_t& index) {
        if (index != kNoWord && index >= oldEnd)
            index = std::uint32_t(std::int64_t(index) + wordShift);
    };
    // Stops found reading the words read again go; a stop stands at most
    // three words before the word read when it was found.
    {
        const auto from = std::lower_bound(
            model.stops.begin(), model.stops.end(), start.firstWord > 3 ? start.firstWord - 3 : 0,
            [](const ReadingStop& stop, std::uint32_t w) { return stop.word < w; });
        model.stops.erase(std::remove_if(from, model.stops.end(),
                                         [&](const ReadingStop& stop) {
                                             return stop.found >= start.firstWord &&
                                                    stop.found < oldEnd;
                                         }),
                          model.stops.end());
        for (auto stop = from; stop != model.stops.end(); ++stop) {
            moveIndex(stop->word);
            moveIndex(stop->header);
            moveIndex(stop->event);
            moveIndex(stop->found);
        }
    }
    DropAndShift(model.wanted, start.firstWord, oldEnd, wordShift,
                 [&](WantedName& wanted) { moveIndex(wanted.word); });

    const auto readAgain =
        static_cast<std::uint32_t>(model.segments.size() - first - (tailSegments - resyncedAt));
    splice.first = static_cast<std::uint32_t>(first);
    splice.removed = static_cast<std::uint32_t>(resyncedAt);
    splice.added = readAgain;
    game::ReadAgainAsCharacters(model, before, splice);
    return splice;
}

ScriptModel ReadScript(std::string_view bytes, ScriptKind kind, Dialect dialect) {
    ScriptModel model;
    ReadScript(bytes, kind, dialect, model);
    return model;
}

} // namespace velmo
