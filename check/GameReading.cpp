// The game's reading of a script file.
//
// Words: bytes 0-32 and bytes above 127 are blanks (the game reads bytes as
// signed values). Where a word would start, "//" skips to the next LF and
// "/*" to the next "*/". A word that starts with a double quote runs to the
// next double quote or NUL byte (a NUL ends the quoted word and the reading
// goes on after it); any other word runs to the next blank. A NUL byte
// anywhere else ends the data for good. An empty quoted word and an
// unquoted word of 1024 bytes or more read as an empty word, which the game
// takes for the end of the data where it reads one word at a time, and for
// the end of an action's arguments among them. Only LF ends a line: the
// arguments of an action are the words up to the next LF outside quotes and
// "/* */" comments. A word counts as a brace by its first byte.
//
// Structure, per character: wanting a name, a word is a block name (the
// extended game's AI script reads every word up to the "{" as one); a name
// that is not the character's is followed by "{" words passed over, a "}"
// that makes it want a name again, or any other word that starts a skip
// counting braces from the next word on to the "}" that brings the count
// back to zero. The character's own block holds events (a name, header
// words to the "{", then action lines: an action's word and the rest of its
// line, to a "}" where an action's word would be) and, in the AI script,
// `attributes`, read up to the first word that is exactly "}"; its "}" ends
// the reading. The end of the data is fatal unless a name is wanted.
//
// Directives (extended only): `#if SETTING OP NUMBER`, `#else`, `#endif`
// are read wherever the game reads a word. A false `#if` skips words to its
// `#else` or `#endif`, counting nested `#if`s; a `#else` reached while
// reading skips to its `#endif`. Reading an action's arguments, a skip ends
// at the end of the line and is forgotten, so directives work only where an
// action, an event or a block name is read.

#include "check/GameReading.h"

#include "language/Names.h"
#include "language/Vocabulary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace velmo {

namespace {

// An unquoted word this long reads as an empty word; a quoted one is cut.
constexpr std::uint32_t kTokenBytes = 1024;
// The 64th action of one event is fatal in both dialects.
constexpr std::uint32_t kMaxActions = 64;
// Names of one block header in the extended AI script.
constexpr std::uint32_t kMaxNames = 32;

std::uint32_t MaxEvents(Dialect dialect) {
    return dialect == Dialect::Original ? 64 : 128;
}

bool IsWordByte(unsigned char b) {
    return b > 32 && b < 128;
}

// Where the reading is: the next byte, its line, the directives open, and
// whether a NUL byte has ended the data.
struct Cursor {
    std::uint32_t at = 0;
    std::uint32_t line = 1;
    std::uint32_t depth = 0;
    bool ended = false;
};

enum class TokenType : std::uint8_t {
    Word,
    Empty,   // "" or a word of 1024 bytes or more
    End,     // the end of the data
    LineEnd, // the end of an action's line (only when asked for one line)
    Error,   // a directive the game stops at
};

struct Token {
    TokenType type = TokenType::End;
    bool quoted = false;
    std::uint32_t offset = 0; // as the file writes it: a quoted word's place includes its quotes
    std::uint32_t length = 0;
    std::uint32_t line = 1;
    std::string_view text; // as the game reads it

    bool IsWord() const { return type == TokenType::Word; }
    bool IsOpen() const { return IsWord() && text[0] == '{'; }
    bool IsClose() const { return IsWord() && text[0] == '}'; }
    bool IsBrace() const { return IsOpen() || IsClose(); }
    // The data is over for a reading that takes one word at a time.
    bool EndsData() const { return type == TokenType::Empty || type == TokenType::End; }
    bool Is(std::string_view word) const { return IsWord() && !quoted && text == word; }
};

class Tokenizer {
public:
    Tokenizer(std::string_view bytes, Dialect dialect, const GameSettings* settings)
        : data_(bytes.data()), size_(static_cast<std::uint32_t>(bytes.size())),
          directives_(dialect == Dialect::Extended), settings_(settings) {}

    // One word as the game reads it, without directives. `lineOnly` asks
    // for a word of the current line: a line break before it gives LineEnd.
    Token Raw(Cursor& c, bool lineOnly) const {
        Token token;
        Raw(c, lineOnly, token);
        return token;
    }

    // The same into `token`, for the reading of every word.
    [[gnu::always_inline]] void Raw(Cursor& c, bool lineOnly, Token& token) const {
        bool newline = false;
        for (;;) {
            if (c.ended)
                return Mark(TokenType::End, c, token);
            while (c.at < size_) {
                const auto b = static_cast<unsigned char>(data_[c.at]);
                if (IsWordByte(b))
                    break;
                if (b == 0) {
                    c.ended = true;
                    return Mark(TokenType::End, c, token);
                }
                if (b == '\n') {
                    newline = true;
                    ++c.line;
                }
                ++c.at;
            }
            if (c.at == size_) {
                c.ended = true;
                return Mark(TokenType::End, c, token);
            }
            if (newline && lineOnly)
                return Mark(TokenType::LineEnd, c, token);
            if (data_[c.at] == '/' && Peek(c.at + 1) == '/') {
                c.at += 2;
                while (c.at < size_ && data_[c.at] != '\0' && data_[c.at] != '\n')
                    ++c.at;
                continue;
            }
            if (data_[c.at] == '/' && Peek(c.at + 1) == '*') {
                c.at += 2;
                while (c.at < size_ && data_[c.at] != '\0' &&
                       !(data_[c.at] == '*' && Peek(c.at + 1) == '/')) {
                    if (data_[c.at] == '\n')
                        ++c.line;
                    ++c.at;
                }
                if (c.at < size_ && data_[c.at] != '\0')
                    c.at += 2;
                continue;
            }
            break;
        }
        token.offset = c.at;
        token.line = c.line;
        if (data_[c.at] == '"') {
            token.quoted = true;
            const std::uint32_t start = ++c.at;
            while (c.at < size_ && data_[c.at] != '"' && data_[c.at] != '\0') {
                if (data_[c.at] == '\n')
                    ++c.line;
                ++c.at;
            }
            token.text = std::string_view(data_ + start, std::min(c.at - start, kTokenBytes));
            if (c.at < size_)
                ++c.at; // the closing quote, or the NUL that ends the word
            token.length = c.at - token.offset;
            token.type = token.text.empty() ? TokenType::Empty : TokenType::Word;
            return;
        }
        token.quoted = false;
        c.at = WordEnd(c.at + 1);
        token.length = c.at - token.offset;
        token.text = std::string_view(data_ + token.offset, token.length);
        token.type = token.length >= kTokenBytes ? TokenType::Empty : TokenType::Word;
    }

    // One word as the game reads it, directives honoured in the extended
    // dialect.
    [[gnu::always_inline]] void Next(Cursor& c, bool lineOnly, Token& token) const {
        for (;;) {
            Raw(c, lineOnly, token);
            if (!directives_ || !token.IsWord() || token.quoted || token.text[0] != '#')
                return;
            if (token.text == "#if") {
                bool holds = false;
                const Token error = If(c, token, holds);
                if (error.type == TokenType::Error) {
                    token = error;
                    return;
                }
                if (holds) {
                    ++c.depth;
                    continue;
                }
                token = Skip(c, lineOnly, true);
                if (token.type != TokenType::Word)
                    return;
                continue;
            }
            if (token.text == "#else") {
                if (c.depth == 0)
                    continue;
                --c.depth;
                token = Skip(c, lineOnly, false);
                if (token.type != TokenType::Word)
                    return;
                continue;
            }
            if (token.text == "#endif") {
                if (c.depth > 0)
                    --c.depth;
                continue;
            }
            return;
        }
    }

private:
    char Peek(std::uint32_t at) const { return at < size_ ? data_[at] : '\0'; }

    // The first byte from `at` on that is no word byte, 8 at a time: a byte
    // is one when its high bit is clear and its low 7 bits are 33 or more.
    std::uint32_t WordEnd(std::uint32_t at) const {
        constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
        while (at + 8 <= size_) {
            std::uint64_t x;
            std::memcpy(&x, data_ + at, 8);
            const std::uint64_t blank =
                (x | ~((x & 0x7f7f7f7f7f7f7f7fULL) + 0x5f5f5f5f5f5f5f5fULL)) & kHigh;
            if (blank != 0)
                return at + static_cast<std::uint32_t>(std::countr_zero(blank) / 8);
            at += 8;
        }
        while (at < size_ && IsWordByte(static_cast<unsigned char>(data_[at])))
            ++at;
        return at;
    }

    static void Mark(TokenType type, const Cursor& c, Token& token) {
        token.type = type;
        token.quoted = false;
        token.offset = c.at;
        token.length = 0;
        token.line = c.line;
        token.text = {};
    }

    // The rest of an `#if` line: SETTING OP NUMBER, on the same line.
    Token If(Cursor& c, const Token& directive, bool& holds) const {
        const Token setting = Raw(c, true);
        const Token op = setting.IsWord() ? Raw(c, true) : setting;
        const Token number = op.IsWord() ? Raw(c, true) : op;
        static constexpr std::array<std::string_view, 6> kOperators = {
            "==", "!=", "<=", ">=", "<", ">"};
        const auto known = std::find(kOperators.begin(), kOperators.end(), op.text);
        if (!setting.IsWord() || !op.IsWord() || !number.IsWord() || known == kOperators.end()) {
            Token error = op.IsWord() ? op : directive;
            if (!op.IsWord())
                error.text = {};
            error.type = TokenType::Error;
            return error;
        }
        const double value = settings_ ? settings_->Value(setting.text) : 0.0;
        const double against = std::strtod(std::string(number.text).c_str(), nullptr);
        switch (known - kOperators.begin()) {
        case 0:
            holds = value == against;
            break;
        case 1:
            holds = value != against;
            break;
        case 2:
            holds = value <= against;
            break;
        case 3:
            holds = value >= against;
            break;
        case 4:
            holds = value < against;
            break;
        default:
            holds = value > against;
            break;
        }
        return number;
    }

    // Passes over words to the `#endif` (or, with `toElse`, the `#else`)
    // that ends the branch, counting nested `#if`s. Returns a Word when the
    // branch is passed; otherwise what stopped the skip: the end of the
    // data, an empty word, or the end of the line when `lineOnly`.
    Token Skip(Cursor& c, bool lineOnly, bool toElse) const {
        std::uint32_t nested = 0;
        for (;;) {
            const Token token = Raw(c, lineOnly);
            if (!token.IsWord())
                return token;
            if (token.Is("#if")) {
                ++nested;
            } else if (token.Is("#endif")) {
                if (nested == 0)
                    return token;
                --nested;
            } else if (toElse && nested == 0 && token.Is("#else")) {
                ++c.depth;
                return token;
            }
        }
    }

    const char* data_;
    std::uint32_t size_;
    bool directives_;
    const GameSettings* settings_;
};

std::string Shown(std::string_view text, bool lower) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text.substr(0, 60)) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || b == 127) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += lower ? FoldNameByte(c) : c;
        }
    }
    if (text.size() > 60)
        out += "...";
    return out;
}

constexpr std::array<std::string_view, 4> kStates = {"relaxed", "query", "alert", "combat"};

// The attributes the AI script's `attributes` sets; each takes the next
// word as its value.
constexpr std::array<std::string_view, 21> kAttributes = {"running_speed",
                                                          "walking_speed",
                                                          "crouching_speed",
                                                          "fov",
                                                          "yaw_speed",
                                                          "leader",
                                                          "aim_skill",
                                                          "aim_accuracy",
                                                          "attack_skill",
                                                          "reaction_time",
                                                          "attack_crouch",
                                                          "idle_crouch",
                                                          "aggression",
                                                          "tactical",
                                                          "camper",
                                                          "alertness",
                                                          "starting_health",
                                                          "hearing_scale",
                                                          "hearing_scale_not_pvs",
                                                          "inner_detection_radius",
                                                          "pain_threshold_scale"};

// NamesEqual, with the lengths compared here first: most names of a list
// differ in length from the word.
bool Same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && NamesEqual(a, b);
}

template <std::size_t N>
bool InList(const std::array<std::string_view, N>& list, std::string_view word) {
    return std::any_of(list.begin(), list.end(),
                       [&](std::string_view entry) { return Same(entry, word); });
}

// The first block header of each name the reading for a character without
// a block wants, with the place where it wants that name.
class NameTable {
public:
    struct Entry {
        std::string_view name;
        Cursor start;
    };

    // Adds `name` unless it is there; returns whether it was added.
    bool Add(std::string_view name, const Cursor& start) {
        if ((entries_.size() + 1) * 2 > buckets_.size())
            Grow();
        const std::uint64_t hash = NameHash(name);
        std::size_t bucket = hash & (buckets_.size() - 1);
        while (buckets_[bucket] != 0) {
            const Entry& entry = entries_[buckets_[bucket] - 1];
            if (hashes_[buckets_[bucket] - 1] == hash && NamesEqual(entry.name, name))
                return false;
            bucket = (bucket + 1) & (buckets_.size() - 1);
        }
        entries_.push_back({name, start});
        hashes_.push_back(hash);
        buckets_[bucket] = static_cast<std::uint32_t>(entries_.size());
        return true;
    }

    // The entry of `name`, or -1.
    std::ptrdiff_t Find(std::string_view name) const {
        if (buckets_.empty())
            return -1;
        const std::uint64_t hash = NameHash(name);
        for (std::size_t bucket = hash & (buckets_.size() - 1); buckets_[bucket] != 0;
             bucket = (bucket + 1) & (buckets_.size() - 1)) {
            const std::uint32_t e = buckets_[bucket] - 1;
            if (hashes_[e] == hash && NamesEqual(entries_[e].name, name))
                return e;
        }
        return -1;
    }

    const std::vector<Entry>& Entries() const { return entries_; }

    // Empties the table; its room stays for the next reading.
    void Clear() {
        entries_.clear();
        hashes_.clear();
        std::fill(buckets_.begin(), buckets_.end(), 0);
    }

private:
    void Grow() {
        std::vector<std::uint32_t> buckets(std::max<std::size_t>(64, buckets_.size() * 2), 0);
        for (std::uint32_t e = 0; e < entries_.size(); ++e) {
            std::size_t bucket = hashes_[e] & (buckets.size() - 1);
            while (buckets[bucket] != 0)
                bucket = (bucket + 1) & (buckets.size() - 1);
            buckets[bucket] = e + 1;
        }
        buckets_ = std::move(buckets);
    }

    std::vector<Entry> entries_;
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint32_t> buckets_; // entry + 1, 0 for free
};

// One character's reading.
class Reading {
public:
    Reading(const Tokenizer& tokens, const GameFile& file) : tokens_(tokens), file_(file) {}

    // The reading from `start`, where a block name is wanted, for the
    // character `name` (none for a character without a block). With a
    // table, the names where a name is wanted are added to it.
    GameStop Run(Cursor start, std::string_view name, bool named, NameTable* table) {
        c_ = start;
        for (;;) {
            const Cursor before = c_;
            Token token;
            Next(true, token);
            if (token.type == TokenType::Error)
                return Directive(token);
            if (token.EndsData())
                return {};
            if (token.IsClose())
                return Stop(GameStopKind::UnexpectedClose, token, "'}' found, but not expected");
            if (token.IsOpen())
                return Stop(GameStopKind::UnexpectedOpen, token, "'{' found, NAME expected");
            bool own = named && NamesEqual(token.text, name);
            if (table)
                table->Add(token.text, before);
            if (file_.kind == ScriptKind::Ai && file_.dialect == Dialect::Extended) {
                // Every word up to the "{" is one more name of the block.
                std::uint32_t names = 1;
                for (;;) {
                    Next(true, token);
                    if (token.type == TokenType::Error)
                        return Directive(token);
                    if (token.EndsData())
                        return EndOfScript(token);
                    if (token.IsBrace())
                        break;
                    if (++names > kMaxNames)
                        return Stop(GameStopKind::TooManyNames, token,
                                    "more than " + std::to_string(kMaxNames) + " names before '{'");
                    own = own || (named && NamesEqual(token.text, name));
                    if (table)
                        table->Add(token.text, before);
                }
                if (token.IsClose()) {
                    if (own)
                        return {};
                    continue;
                }
            }
            if (own)
                return OwnBlock();
            const GameStop skipped = OtherBlock();
            if (skipped.kind != GameStopKind::None || stopped_)
                return skipped;
        }
    }

private:
    [[gnu::always_inline]] void Next(bool allowLineBreaks, Token& token) {
        tokens_.Next(c_, !allowLineBreaks, token);
    }

    GameStop Stop(GameStopKind kind, const Token& at, std::string message) {
        stopped_ = true;
        GameStop stop;
        stop.kind = kind;
        stop.offset = at.offset;
        stop.length = at.length;
        stop.line = at.line;
        stop.message = std::move(message);
        return stop;
    }

    GameStop EndOfScript(const Token& at) {
        return Stop(GameStopKind::EndOfScript, at, "'}' expected, end of script found");
    }

    GameStop Directive(const Token& at) {
        return Stop(GameStopKind::BadDirective, at,
                    at.text.empty()
                        ? std::string("COM_Eval() Error: no operator")
                        : "COM_Eval() Error: unknown operator '" + Shown(at.text, false) + "'");
    }

    // After a name that is not the character's: "{" passed over, a "}"
    // back to wanting a name, any other word the skip of a block. Returns
    // None with stopped_ false when a name is wanted again.
    GameStop OtherBlock() {
        for (;;) {
            Token token;
            Next(true, token);
            if (token.type == TokenType::Error)
                return Directive(token);
            if (token.EndsData())
                return EndOfScript(token);
            if (token.IsClose())
                return {};
            if (token.IsOpen())
                continue;
            std::int64_t level = 0;
            for (;;) {
                Next(true, token);
                if (token.type == TokenType::Error)
                    return Directive(token);
                if (token.EndsData())
                    return EndOfScript(token);
                if (token.IsOpen())
                    ++level;
                else if (token.IsClose() && --level == 0)
                    break;
            }
        }
    }

    // The character's own block, from after its name: its "}" ends the
    // reading.
    GameStop OwnBlock() {
        std::uint32_t events = 0;
        for (;;) {
            Token token;
            Next(true, token);
            if (token.type == TokenType::Error)
                return Directive(token);
            if (token.EndsData())
                return EndOfScript(token);
            if (token.IsClose())
                return {};
            if (token.IsOpen())
                continue;
            if (file_.kind == ScriptKind::Ai && Same(token.text, "attributes")) {
                const GameStop stop = Attributes();
                if (stopped_)
                    return stop;
                continue;
            }
            if (file_.vocabulary.isEvent && !file_.vocabulary.isEvent(token.text))
                return Stop(GameStopKind::UnknownEvent, token,
                            "unknown event: " + Shown(token.text, true));
            if (events >= MaxEvents(file_.dialect))
                return Stop(GameStopKind::TooManyEvents, token, TooManyEventsMessage());
            const bool stateChange = file_.kind == ScriptKind::Ai && file_.vocabulary.isEvent &&
                                     Same(token.text, "statechange");
            for (;;) {
                Next(true, token);
                if (token.type == TokenType::Error)
                    return Directive(token);
                if (token.EndsData())
                    return EndOfScript(token);
                if (token.IsOpen())
                    break;
                if (stateChange && token.text.size() > 1 && !InList(kStates, token.text))
                    return Stop(GameStopKind::UnknownState, token,
                                "unknown state type '" + Shown(token.text, false) + "'");
            }
            std::uint32_t actions = 0;
            for (;;) {
                Next(true, token);
                if (token.type == TokenType::Error)
                    return Directive(token);
                if (token.EndsData())
                    return EndOfScript(token);
                if (token.IsClose())
                    break;
                if (file_.vocabulary.isAction && !file_.vocabulary.isAction(token.text))
                    return Stop(GameStopKind::UnknownAction, token,
                                "unknown action: " + Shown(token.text, true));
                const Token action = token;
                for (;;) {
                    Next(false, token);
                    if (token.type == TokenType::Error)
                        return Directive(token);
                    if (!token.IsWord())
                        break;
                }
                if (++actions >= kMaxActions)
                    return Stop(GameStopKind::TooManyActions, action, TooManyActionsMessage());
            }
            ++events;
        }
    }

    // `attributes`, from after its word: words to the first that is exactly
    // "}"; an attribute's name takes the next word as its value. An empty
    // word or the end of the data ends it too, and the events go on.
    GameStop Attributes() {
        for (;;) {
            Token token;
            Next(true, token);
            if (token.type == TokenType::Error)
                return Directive(token);
            if (token.EndsData() || (token.IsWord() && token.text == "}"))
                return {};
            if (InList(kAttributes, token.text)) {
                Token value;
                Next(true, value);
                if (value.type == TokenType::Error)
                    return Directive(value);
            }
        }
    }

    std::string TooManyEventsMessage() const {
        const std::string limit = std::to_string(MaxEvents(file_.dialect));
        return file_.kind == ScriptKind::Ai ? "MAX_SCRIPT_EVENTS reached (" + limit + ")"
                                            : "G_MAX_SCRIPT_STACK_ITEMS reached (" + limit + ")";
    }

    std::string TooManyActionsMessage() const {
        const std::string limit = std::to_string(kMaxActions);
        return file_.kind == ScriptKind::Ai
                   ? "script exceeded MAX_SCRIPT_ITEMS (" + limit + ")"
                   : "script exceeded G_MAX_SCRIPT_STACK_ITEMS (" + limit + ")";
    }

    const Tokenizer& tokens_;
    const GameFile& file_;
    Cursor c_;
    bool stopped_ = false;
};

GameStop ReadFor(std::string_view bytes, const GameFile& file, const GameSettings& settings,
                 std::string_view name, bool named, NameTable* table, Cursor start = {}) {
    const Tokenizer tokens(bytes.substr(0, 0xffffffffu - 1), file.dialect, &settings);
    return Reading(tokens, file).Run(start, name, named, table);
}

} // namespace

double GameSettings::Value(std::string_view name) const {
    for (const auto& [setting, value] : values)
        if (NamesEqual(setting, name))
            return value;
    return 0.0;
}

std::string GameSettings::Describe() const {
    std::string text;
    for (const auto& [setting, value] : values) {
        if (!text.empty())
            text += ' ';
        std::string number = std::to_string(value);
        number.erase(number.find_last_not_of('0') + 1);
        if (!number.empty() && number.back() == '.')
            number.pop_back();
        text += setting + '=' + number;
    }
    return text;
}

bool IsGameEvent(ScriptKind kind, Dialect dialect, std::string_view name) {
    return FindEvent(kind, dialect, name) != nullptr;
}

GameVocabulary GameEvents(ScriptKind kind, Dialect dialect) {
    GameVocabulary vocabulary;
    vocabulary.isEvent = [kind, dialect](std::string_view name) {
        return IsGameEvent(kind, dialect, name);
    };
    return vocabulary;
}

GameFile MakeGameFile(ScriptKind kind, Dialect dialect) {
    return {kind, dialect, GameEvents(kind, dialect)};
}

GameStop ReadAsGame(std::string_view bytes, const GameFile& file, std::string_view name,
                    const GameSettings& settings) {
    return ReadFor(bytes, file, settings, name, !name.empty(), nullptr);
}

bool GameVerdict::Loads() const {
    return FirstStop() == nullptr;
}

const GameCharacter* GameVerdict::FirstStop() const {
    for (const GameCharacter& character : characters)
        if (!character.stop.Loads())
            return &character;
    return nullptr;
}

GameVerdict ReadForEveryCharacter(std::string_view bytes, const GameFile& file,
                                  const GameSettings& settings,
                                  const std::vector<std::string>* characters) {
    // Each thread keeps its table's room between readings: a checker reads
    // after every edit.
    thread_local NameTable table;
    table.Clear();
    const GameStop blockless = ReadFor(bytes, file, settings, {}, false, &table);
    // A character reads as one without a block up to the header where its
    // name is first wanted, and from there its own block.
    const auto own = [&](const NameTable::Entry& entry) {
        return ReadFor(bytes, file, settings, entry.name, true, nullptr, entry.start);
    };
    GameVerdict verdict;
    if (characters == nullptr) {
        verdict.characters.reserve(table.Entries().size() + 1);
        verdict.characters.push_back({std::string(), blockless});
        for (const NameTable::Entry& entry : table.Entries())
            verdict.characters.push_back({std::string(entry.name), own(entry)});
        return verdict;
    }
    std::vector<std::string> names = *characters;
    if (file.kind == ScriptKind::Ai &&
        std::none_of(names.begin(), names.end(),
                     [](const std::string& name) { return NamesEqual(name, "player"); }))
        names.push_back("player");
    std::vector<GameStop> read(table.Entries().size());
    std::vector<bool> done(table.Entries().size(), false);
    for (const std::string& name : names) {
        const std::ptrdiff_t e = table.Find(name);
        if (e < 0) {
            verdict.characters.push_back({name, blockless});
            continue;
        }
        if (!done[e]) {
            read[e] = own(table.Entries()[e]);
            done[e] = true;
        }
        verdict.characters.push_back({name, read[e]});
    }
    return verdict;
}

std::vector<DirectiveSetting> DirectiveSettings(std::string_view bytes, Dialect dialect) {
    std::vector<DirectiveSetting> settings;
    if (dialect == Dialect::Original || bytes.find("#if") == std::string_view::npos)
        return settings;
    const Tokenizer tokens(bytes.substr(0, 0xffffffffu - 1), Dialect::Original, nullptr);
    Cursor c;
    for (;;) {
        const Token token = tokens.Raw(c, false);
        if (token.type == TokenType::End)
            break;
        if (!token.Is("#if"))
            continue;
        const Token setting = tokens.Raw(c, true);
        const Token op = setting.IsWord() ? tokens.Raw(c, true) : setting;
        const Token number = op.IsWord() ? tokens.Raw(c, true) : op;
        if (!number.IsWord())
            continue;
        const double value = std::strtod(std::string(number.text).c_str(), nullptr);
        auto found = std::find_if(settings.begin(), settings.end(), [&](const DirectiveSetting& s) {
            return NamesEqual(s.name, setting.text);
        });
        if (found == settings.end()) {
            settings.push_back({std::string(setting.text), {}});
            found = settings.end() - 1;
        }
        if (std::find(found->numbers.begin(), found->numbers.end(), value) == found->numbers.end())
            found->numbers.push_back(value);
    }
    for (DirectiveSetting& setting : settings)
        std::sort(setting.numbers.begin(), setting.numbers.end());
    return settings;
}

SettingChoices ChoicesOf(const std::vector<DirectiveSetting>& settings, std::size_t limit) {
    // For each setting a value in every stretch: below the least number,
    // each number, between two neighbours, above the greatest. Between
    // whole numbers only whole values count (settings are whole numbers
    // when the directives compare them with whole numbers).
    std::vector<std::vector<double>> values;
    for (const DirectiveSetting& setting : settings) {
        std::vector<double> stretch;
        const std::vector<double>& n = setting.numbers;
        if (n.empty())
            continue;
        stretch.push_back(n.front() - 1);
        for (std::size_t i = 0; i < n.size(); ++i) {
            stretch.push_back(n[i]);
            if (i + 1 == n.size())
                break;
            const bool whole = n[i] == std::floor(n[i]) && n[i + 1] == std::floor(n[i + 1]);
            if (!whole)
                stretch.push_back((n[i] + n[i + 1]) / 2);
            else if (n[i + 1] - n[i] > 1)
                stretch.push_back(n[i] + 1);
        }
        stretch.push_back(n.back() + 1);
        values.push_back(std::move(stretch));
    }
    SettingChoices result;
    std::size_t product = 1;
    for (const std::vector<double>& stretch : values) {
        product *= stretch.size();
        if (product > limit)
            break;
    }
    const auto choice = [&](const std::vector<std::size_t>& pick) {
        GameSettings chosen;
        std::size_t v = 0;
        for (const DirectiveSetting& setting : settings)
            if (!setting.numbers.empty()) {
                chosen.values.emplace_back(setting.name, values[v][pick[v]]);
                ++v;
            }
        return chosen;
    };
    std::vector<std::size_t> pick(values.size(), 0);
    if (product <= limit) {
        for (;;) {
            result.choices.push_back(choice(pick));
            std::size_t v = 0;
            while (v < values.size() && ++pick[v] == values[v].size())
                pick[v++] = 0;
            if (v == values.size())
                break;
        }
        return result;
    }
    result.complete = false;
    // Past the limit: every setting at the value of the stretch that holds
    // 0 (an unset setting), and each varied alone from there.
    std::size_t next = 0;
    for (const DirectiveSetting& setting : settings) {
        if (setting.numbers.empty())
            continue;
        const auto sameStretch = [&](double value) {
            return std::all_of(setting.numbers.begin(), setting.numbers.end(), [&](double n) {
                return (value < n) == (0.0 < n) && (value == n) == (0.0 == n);
            });
        };
        const std::vector<double>& stretch = values[next];
        const auto zero = std::find_if(stretch.begin(), stretch.end(), sameStretch);
        pick[next] = zero == stretch.end() ? 0 : static_cast<std::size_t>(zero - stretch.begin());
        ++next;
    }
    result.choices.push_back(choice(pick));
    for (std::size_t v = 0; v < values.size() && result.choices.size() < limit; ++v) {
        const std::size_t base = pick[v];
        for (std::size_t i = 0; i < values[v].size() && result.choices.size() < limit; ++i) {
            if (i == base)
                continue;
            pick[v] = i;
            result.choices.push_back(choice(pick));
        }
        pick[v] = base;
    }
    return result;
}

bool GameVerdicts::LoadsUnderEvery() const {
    return FirstStop() == nullptr;
}

bool GameVerdicts::StopsUnderEvery() const {
    return std::none_of(verdicts.begin(), verdicts.end(),
                        [](const GameVerdict& verdict) { return verdict.Loads(); });
}

const GameVerdict* GameVerdicts::FirstStop() const {
    for (const GameVerdict& verdict : verdicts)
        if (!verdict.Loads())
            return &verdict;
    return nullptr;
}

GameVerdicts ReadUnderEverySetting(std::string_view bytes, const GameFile& file,
                                   const std::vector<std::string>* characters, std::size_t limit) {
    const SettingChoices choices = ChoicesOf(DirectiveSettings(bytes, file.dialect), limit);
    GameVerdicts result;
    result.choices = choices.choices;
    result.complete = choices.complete;
    result.verdicts.reserve(result.choices.size());
    for (const GameSettings& settings : result.choices)
        result.verdicts.push_back(ReadForEveryCharacter(bytes, file, settings, characters));
    return result;
}

} // namespace velmo
