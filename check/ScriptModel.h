#pragma once

#include "language/Kinds.h"
#include "language/Names.h"
#include "language/Vocabulary.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo {

enum class Severity : std::uint8_t { Warning, Error };

// What a problem is about: each kind has a stable code (ProblemCode) that
// tools and editors may rely on; the message says it in words.
enum class ProblemKind : std::uint8_t {
    // Errors: the game stops loading the level.
    UnclosedBlock,     // at the block's name (or the word that closes nothing)
    UnclosedEvent,     // at the event header's first word
    BlockWithoutBody,  // a block name is the file's last word
    EventWithoutOpen,  // an event header runs into a "}" before its "{"
    OpenAmongActions,  // a "{" where an action or its words stand
    CloseWithoutBlock, // a "}" where a block name is expected
    OpenWithoutName,   // a "{" where a block name is expected
    EndInsideBlock,    // the game's reading ends (NUL, "", a long word) inside a block
    UnknownAction,     // an action name the dialect does not know
    UnknownEvent,      // an event name the dialect does not know
    OtherDialect,      // an action or event name only the other dialect knows
    SeveralNames,      // a block header of several names where the game reads one
    TooManyNames,      // more names before a block's "{" than the extended game holds
    BadDirective,      // an `#if` whose operator is unknown or missing
    ReadOtherwise,     // a word a block's own character and every other read differently,
                       // so that the others stop (or the block's own character does)
    // Errors or warnings.
    Condition,      // a condition of the language under which the game stops or the
                    // line does nothing (ScriptProblem::stop says which)
    TooManyActions, // 64 actions in one event (an error when every choice of the
                    // settings the directives test reaches it)
    TooManyEvents,  // more events in one block than the dialect holds (likewise)
    // Warnings.
    NameWithoutOpen,  // a block name not followed by "{"
    ArgumentsCut,     // an action's argument text longer than the game keeps
    EarlyEnd,         // the game reads no further (NUL, "", a long word) between blocks,
                      // or the checker (a text of 4 GiB or more)
    OpenInAttributes, // a "{" inside attributes, skipped by the game
    RepeatedBlock,    // a second block of a name, which never runs
    RepeatedEvent,    // a second event of a header in a block, which never runs
    BraceWithMore,    // a brace word with more after the brace ("{7")
    StrayDirective,   // an `#else` or `#endif` without its `#if`, an `#if` without `#endif`
    CommentPastCr,    // a "//" comment that runs on past a CR alone (only a LF ends it)
};

// The stable code of a kind of problem: "unclosed-block", "brace-word", ...;
// for ProblemKind::Condition, that of its condition (ConditionCode).
std::string_view ProblemCode(ProblemKind kind);
// The stable code of a problem of a condition: the StopCode's name
// ("unknown-marker", "unknown-ainame", ...), except for a `trigger` of an
// event its block lacks, "missing-event".
std::string_view ConditionCode(StopCode code);

// Which file a place is in: one of the pair's, or the map that goes with it.
enum class PlaceFile : std::uint8_t { Ai, Level, Map };

inline PlaceFile PlaceFileOf(ScriptKind kind) {
    return kind == ScriptKind::Ai ? PlaceFile::Ai : PlaceFile::Level;
}

// A place a problem relates to besides its own: the first block of a name, the
// brace where the game stops, the block a `trigger` names. Its place as the
// problem's own (1-based line and column in bytes, offset and length), and
// what it is, in words: "the first block 'soldier'".
struct RelatedPlace {
    PlaceFile file = PlaceFile::Ai;
    std::uint32_t line = 1;
    std::uint32_t column = 1;
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string what;

    bool operator==(const RelatedPlace&) const = default;
};

// One problem of one file of a pair, about one word: its place (1-based
// line and column in bytes, whatever the line ends) and its bytes, the
// places it relates to and the names it concerns (the block, the event, the
// name an action looks for), as the file writes them.
struct ScriptProblem {
    ScriptKind file = ScriptKind::Ai;
    Severity severity = Severity::Error;
    ProblemKind kind = ProblemKind::UnclosedBlock;
    std::uint32_t line = 1;
    std::uint32_t column = 1;
    std::size_t offset = 0; // first byte of the word in the file
    std::size_t length = 0; // bytes of the word (0 for a place after the last word)
    std::string message;    // the file's own bytes where it quotes words
    std::vector<RelatedPlace> related;
    std::vector<std::string> names;
    StopCode stop = StopCode::MissingArgument; // for ProblemKind::Condition: which
    // Found by a check that looked names up in the pair (its blocks and their
    // `trigger` events), so that it may change when they change.
    bool pairNames = false;

    std::string_view Code() const {
        return kind == ProblemKind::Condition ? ConditionCode(stop) : ProblemCode(kind);
    }
    bool operator==(const ScriptProblem&) const = default;
};

inline constexpr std::uint32_t kNoWord = 0xffffffffu;

// A word as the game reads it, with its place in the file. A quoted word's
// place includes its quotes; its text is what lies between them.
struct ScriptWord {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::uint32_t line = 1;   // 1-based
    std::uint32_t column = 1; // 1-based, in bytes
    std::uint16_t flags = 0;

    static constexpr std::uint16_t kQuoted = 1;   // in double quotes
    static constexpr std::uint16_t kUnclosed = 2; // its closing quote is missing
    // A LF stands before it, outside quoted words and "/* */" comments: the
    // game's line break, which ends an action's line. A CR alone counts for
    // the places of words only.
    static constexpr std::uint16_t kLineStart = 4;
    static constexpr std::uint16_t kOpenBrace = 8;   // counts as "{" (its first byte is "{")
    static constexpr std::uint16_t kCloseBrace = 16; // counts as "}"
    // The game reads an empty word: "" or an unquoted word of 1024 bytes or
    // more. Where it reads one word at a time that is the end of its data.
    static constexpr std::uint16_t kEmpty = 32;
    // A NUL byte stands before it outside quoted words: the game's data has
    // ended before it.
    static constexpr std::uint16_t kAfterNul = 64;
    // A word of a directive the model honours (the extended dialect's `#if`
    // with its setting, operator and number, `#else`, `#endif`): no action,
    // event or name.
    static constexpr std::uint16_t kDirective = 128;
    // Unquoted and starting with "#": a directive where the game honours one.
    static constexpr std::uint16_t kHash = 256;
    // The name of a block the model reads exactly as its own character
    // does under each choice of the settings: directives only where the
    // model honours them, each closed in the block, no mistake mended, no
    // early end inside it.
    static constexpr std::uint16_t kPlainBlock = 512;
    // A CR alone stands before it, between words or in a "//" comment: a
    // line break of places only.
    static constexpr std::uint16_t kLoneCr = 1024;

    bool operator==(const ScriptWord&) const = default;
    bool Quoted() const { return flags & kQuoted; }
    bool StartsLine() const { return flags & kLineStart; }
    bool IsOpen() const { return flags & kOpenBrace; }
    bool IsClose() const { return flags & kCloseBrace; }
    bool IsDirective() const { return flags & kDirective; }
};

// A problem about `word` of a file of `file`'s kind.
inline ScriptProblem ProblemAt(ScriptKind file, ProblemKind kind, Severity severity,
                               const ScriptWord& word, std::string message) {
    ScriptProblem problem;
    problem.file = file;
    problem.severity = severity;
    problem.kind = kind;
    problem.line = word.line;
    problem.column = word.column;
    problem.offset = word.offset;
    problem.length = word.length;
    problem.message = std::move(message);
    return problem;
}

// A place of `word` of a file of `file`'s kind, described by `what`.
inline RelatedPlace RelatedAt(ScriptKind file, const ScriptWord& word, std::string what) {
    RelatedPlace place;
    place.file = PlaceFileOf(file);
    place.line = word.line;
    place.column = word.column;
    place.offset = word.offset;
    place.length = word.length;
    place.what = std::move(what);
    return place;
}

// An action: its word and its arguments, the rest of the words of its line
// (a line break inside a quoted word or a /* */ comment does not end the
// line, nor does a CR alone). In an `attributes` event the items are the
// attribute lines, a name and its values.
//
// `condition` is the directive branch it stands in (ScriptDirective), the
// innermost: kNoWord when no directive holds it.
struct ScriptAction {
    std::uint32_t firstWord = 0; // the action's own word; the arguments follow
    std::uint32_t wordCount = 0;
    std::uint32_t condition = kNoWord;

    bool operator==(const ScriptAction&) const = default;
};

// An event: its header words, its braces (kNoWord where the file lacks one)
// and its actions.
struct ScriptEvent {
    std::uint32_t firstHeaderWord = 0;
    std::uint32_t headerWordCount = 0;
    std::uint32_t open = kNoWord;
    std::uint32_t close = kNoWord;
    std::uint32_t firstAction = 0;
    std::uint32_t actionCount = 0;
    std::uint32_t condition = kNoWord;
    bool attributes = false; // an AI's `attributes`: attribute lines, not actions

    bool operator==(const ScriptEvent&) const = default;
};

// A block: its names (kNoWord for a "{" that stands where a name should;
// the extended game's AI script reads every word before the "{" as one more
// name: `nameCount` words from `name`), its braces (kNoWord where the file
// lacks one) and its events.
struct ScriptBlock {
    std::uint32_t name = kNoWord;
    std::uint32_t nameCount = 1; // 0 without a name
    std::uint32_t open = kNoWord;
    std::uint32_t close = kNoWord;
    std::uint32_t firstEvent = 0;
    std::uint32_t eventCount = 0;
    std::uint32_t condition = kNoWord;

    bool operator==(const ScriptBlock&) const = default;
};

// A directive of the extended dialect where the model honours it: where an
// action, an event or a block name is read. The actions, events and blocks
// of an `#if` branch and those of its `#else` are all read; each records the
// branch it stands in, so that a check can tell under which settings it
// runs.
struct ScriptDirective {
    enum class Kind : std::uint8_t { If, Else, Endif };
    Kind kind = Kind::If;
    std::uint32_t word = 0;      // `#if`, `#else` or `#endif`
    std::uint32_t wordCount = 1; // an `#if` with its setting, operator and number
    // `#else` and `#endif`: the `#if` they belong to (kNoWord for none).
    std::uint32_t opening = kNoWord;
    // The branch it stands in: an `#if` or an `#else` (kNoWord for none).
    std::uint32_t parent = kNoWord;

    bool operator==(const ScriptDirective&) const = default;
};

// A set of the choices of the settings a file's directives test, as bits:
// at most 256 choices.
using ChoiceBits = std::array<std::uint64_t, 4>;
inline constexpr std::size_t kMaxChoices = 256;

// Where the game's reading of a file stops for some character: what the
// checker's reading of the game finds (see ReadScript). `word` is the word
// it stops at (the model's word count for the end of the file); `header` the
// first name of the block whose own character stops (kNoWord for every
// character the reading of other blocks stops). `choices` are the choices of
// the settings the directives test under which it stops (bits of
// ScriptModel::choices; all set without directives).
struct ReadingStop {
    enum class Kind : std::uint8_t {
        EndOfScript,     // "'}' expected, end of script found"
        UnexpectedClose, // "'}' found, but not expected"
        UnexpectedOpen,  // "'{' found, NAME expected"
        UnknownEvent,    // a word read as an event that no event has
        UnknownState,    // a `statechange` header word that is no state
        UnknownAction,   // a word read as an action's name that no action has ('{' too)
        TooManyEvents,
        TooManyActions, // the 64th action of one event (`word` is that action)
        TooManyNames,
        BadDirective,
    };
    Kind kind = Kind::EndOfScript;
    std::uint32_t word = 0;
    std::uint32_t header = kNoWord;
    std::uint32_t event = kNoWord; // the event's first header word, for the counts
    // The word the reading read when it stopped (after `word` for an `#if`
    // whose operator or number is wrong; the word count for the end).
    std::uint32_t found = 0;
    ChoiceBits choices{};

    bool operator==(const ReadingStop&) const = default;
};

// A place where the reading of other blocks (the game's reading for a
// character without a block) wants a block name and reads `word`, under
// `choices`.
struct WantedName {
    std::uint32_t word = 0;
    ChoiceBits choices{};

    bool operator==(const WantedName&) const = default;
};

// One way the game's reading stands, under some choices of the settings: the
// reading of other blocks, or a block's own character's reading.
struct GamePath {
    std::uint8_t mode = 0;
    std::uint8_t directive = 0;      // a directive being read or skipped
    std::uint16_t names = 0;         // names of the header being read
    std::int32_t level = 0;          // braces counted while skipping a block
    std::uint32_t depth = 0;         // `#if`s that hold
    std::uint32_t nested = 0;        // `#if`s inside a branch being skipped
    std::uint32_t header = kNoWord;  // a block's own reading: its first name
    std::uint32_t event = kNoWord;   // the event being read: its first header word
    std::uint32_t word = kNoWord;    // the action being read
    std::uint32_t count = 0;         // actions of the event
    std::uint32_t events = 0;        // events of the block
    std::uint32_t setting = kNoWord; // the `#if` being read: its setting, operator and word
    std::uint32_t op = kNoWord;
    std::uint32_t directiveWord = kNoWord;
    ChoiceBits choices{};

    bool operator==(const GamePath&) const = default;
};

// Where the reading starts anew between blocks: at a block name read at the
// top level with nothing else pending (no directive open). The model from a
// segment's start on depends only on the bytes from there, on `state` and
// on `game`, so after an edit the file is read again from the segment the
// edit touches up to the first later segment that starts as before; the rest
// is moved, not read. Segment 0 starts at the file's start; the others at
// their first word.
struct ScriptSegment {
    std::uint32_t firstWord = 0;
    std::uint32_t firstAction = 0;
    std::uint32_t firstEvent = 0;
    std::uint32_t firstBlock = 0;
    std::uint32_t firstProblem = 0;
    std::uint32_t firstDiagnosis = 0;
    std::uint32_t firstDirective = 0;
    std::uint8_t state = 0;
    std::uint8_t notes = 0;
    // How the game's reading stands at the segment's start, one path per
    // way; empty for the plain start: the reading of other blocks wanting a
    // name, under every choice, nothing else pending.
    std::vector<GamePath> game;

    static constexpr std::uint8_t kNulReported = 1; // a NUL byte was reported before it
    // Notes: what only the extended game reads, used in the segment where
    // an action, an event or a block name is read.
    static constexpr std::uint8_t kUsesDirective = 1;    // `#if`, `#else`, `#endif`
    static constexpr std::uint8_t kUsesSeveralNames = 2; // a block header of several names

    bool operator==(const ScriptSegment&) const = default;
};

// A script file as the game reads it, read in one pass in a dialect: its
// blocks, each block's events with their headers and each event's actions
// with their arguments, all with their places, the directives, and the
// structure problems found on the way. After a mistake that stops the game
// the reading goes on as the file was meant (an unclosed block closed
// before the next block's name, a missing "{" put after the header's first
// line, ...), so a mistake gives one problem and the rest of the file is
// still read.
//
// The game reads the file once per character (the level script once per
// scripted entity): every character reads other blocks by counting braces,
// and only its own block as events and actions, under the settings its
// directives test. Beside the model's own reading, the reading checks the
// file as every character reads it, under every choice of those settings
// (`stops`, `wanted`); the reading's mistakes (`diagnoses`) are problems
// where such a stop goes with them, and a stop no mistake explains is one
// of its own (`problems`).
//
// Plain data: the blocks, events and actions refer to the words by index.
// `bytes` is the text the model was read from; it must outlive the model's
// use of Text().
struct ScriptModel {
    ScriptKind kind = ScriptKind::Ai;
    Dialect dialect = Dialect::Original;
    std::string_view bytes;
    std::vector<ScriptWord> words;
    std::vector<ScriptAction> actions;
    std::vector<ScriptEvent> events;
    std::vector<ScriptBlock> blocks;
    std::vector<ScriptDirective> directives;
    std::vector<ScriptProblem> problems;  // in reading order, segment by segment
    std::vector<ScriptProblem> diagnoses; // the reading's own findings, segment by segment
    std::vector<ScriptSegment> segments;  // at least one once read
    // The game's readings: where they stop and where the reading of other
    // blocks wants a name, in word order.
    std::vector<ReadingStop> stops;
    std::vector<WantedName> wanted;
    // The words `#if` where the game may read one, in order, and the
    // choices of the settings they test (as the GameReading model chooses
    // them: one value in each stretch each setting's numbers cut the number
    // line into), at most 256.
    std::vector<std::uint32_t> ifWords;
    // Each setting the directives test with the numbers they compare it
    // with (sorted), and the choices: a value of each setting per choice.
    std::vector<std::pair<std::string, std::vector<double>>> settings;
    std::vector<std::vector<std::pair<std::string, double>>> choices;

    // The word as the game reads it (a quoted word without its quotes).
    std::string_view Text(const ScriptWord& word) const {
        if (!word.Quoted())
            return bytes.substr(word.offset, word.length);
        const std::size_t closing = (word.flags & ScriptWord::kUnclosed) ? 0 : 1;
        return bytes.substr(word.offset + 1, word.length - 1 - closing);
    }
    std::string_view Text(std::uint32_t word) const { return Text(words[word]); }
    // The word as the file writes it (quotes included).
    std::string_view Source(const ScriptWord& word) const {
        return bytes.substr(word.offset, word.length);
    }

    std::span<const ScriptEvent> Events(const ScriptBlock& block) const {
        return std::span(events).subspan(block.firstEvent, block.eventCount);
    }
    std::span<const ScriptAction> Actions(const ScriptEvent& event) const {
        return std::span(actions).subspan(event.firstAction, event.actionCount);
    }
    std::span<const ScriptWord> Header(const ScriptEvent& event) const {
        return std::span(words).subspan(event.firstHeaderWord, event.headerWordCount);
    }
    std::span<const ScriptWord> Words(const ScriptAction& action) const {
        return std::span(words).subspan(action.firstWord, action.wordCount);
    }
    // Whether the event is `trigger NAME`, the event another block's
    // `trigger` action runs; NAME is its second header word.
    bool IsTriggerEvent(const ScriptEvent& event) const {
        return event.headerWordCount == 2 && NamesEqual(Text(event.firstHeaderWord), kTriggerEvent);
    }
    // Whether a condition (an action's, event's or block's) is `outer` or
    // stands inside it: then whenever it holds, `outer` holds.
    bool Within(std::uint32_t condition, std::uint32_t outer) const {
        for (; condition != kNoWord; condition = directives[condition].parent)
            if (condition == outer)
                return true;
        return outer == kNoWord;
    }
};

// Whether the checks of the vocabulary may take block `block`'s events and
// actions for the game's: the model reads the block as its own character
// does (ScriptWord::kPlainBlock), or `word` is a directive the original
// game reads as any other word. Elsewhere the model mends a mistake or reads
// braces the others' way, and the game's reading tells where it stops.
inline bool VocabularyReads(const ScriptModel& model, std::uint32_t block, std::uint32_t word) {
    const std::uint32_t name = model.blocks[block].name;
    if (name != kNoWord && (model.words[name].flags & ScriptWord::kPlainBlock))
        return true;
    return model.dialect == Dialect::Original && (model.words[word].flags & ScriptWord::kHash);
}

// The longest text read: places are 32-bit numbers. A longer text is read
// up to this length, with a warning at its end.
inline constexpr std::size_t kMaxScriptBytes = 0xffffffffu - 1;

// Reads a script file's bytes in a dialect (the original game's when none
// is given).
ScriptModel ReadScript(std::string_view bytes, ScriptKind kind,
                       Dialect dialect = Dialect::Original);
// The same into `model`, whose room is used again: a caller that reads
// often keeps its model and spares the allocations.
void ReadScript(std::string_view bytes, ScriptKind kind, ScriptModel& model);
void ReadScript(std::string_view bytes, ScriptKind kind, Dialect dialect, ScriptModel& model);

// A change of a text: the `removed` bytes at `offset` replaced by
// `inserted` bytes.
struct TextEdit {
    std::size_t offset = 0;
    std::size_t removed = 0;
    std::size_t inserted = 0;
};

// What reading again changed: segments [first, first + removed) of the model
// as it was are now [first, first + added); those after them are the ones
// that were there, moved by the shifts (their words' offsets by
// `offsetShift` and lines by `lineShift`, indexes into the model's lists by
// the others).
struct ReadSplice {
    std::uint32_t first = 0;
    std::uint32_t removed = 0;
    std::uint32_t added = 0;
    std::int64_t offsetShift = 0;
    std::int64_t lineShift = 0;
    std::int64_t wordShift = 0;
    std::int64_t actionShift = 0;
    std::int64_t eventShift = 0;
    std::int64_t blockShift = 0;
    std::int64_t problemShift = 0;
    std::int64_t diagnosisShift = 0;
    std::int64_t directiveShift = 0;
};

// Brings `model`, read from a text, up to date with `bytes`, the text after
// `edit`, reading again only what the edit can change. The result is the
// model ReadScript gives for `bytes`. A text of kMaxScriptBytes or more is
// read whole.
ReadSplice ReReadScript(ScriptModel& model, std::string_view bytes, const TextEdit& edit);

} // namespace velmo
