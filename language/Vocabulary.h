#pragma once

// The vocabulary of the game's two script files in both dialects: the
// actions with their forms and argument slots, what stops the game for each,
// the events, and the keyword lists. The data is compiled into the program
// from language/data/*.tsv and read once, on first use, on whichever thread
// asks first; afterwards every call only reads it, from any thread.
//
// Everything here is a value: pointers, spans and string views stay valid
// for the whole run of the program. Names compare as the game compares them
// (NamesEqual). Items are in language/Items.h, the limits and file places in
// language/Limits.h, the reading of an action's words into its slots in
// language/Arguments.h, "did you mean" in language/Suggest.h.

#include "language/Kinds.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velmo {

// A set of dialects, as bits.
inline constexpr std::uint8_t kOriginalBit = 1;
inline constexpr std::uint8_t kExtendedBit = 2;
inline constexpr std::uint8_t kBothDialects = kOriginalBit | kExtendedBit;
constexpr std::uint8_t DialectBit(Dialect dialect) {
    return dialect == Dialect::Original ? kOriginalBit : kExtendedBit;
}

// How an action's function reads its argument text.
enum class Reading : std::uint8_t {
    Words,  // split into words again; a quoted group is one word
    Whole,  // the whole argument text is one string (a quoted name keeps its quotes)
    Spaces, // split at spaces only; quote characters stay in the words
    Custom, // hand-made splitting, described by the slots as if read as words
    None,   // nothing is read
};

// What an argument slot holds.
enum class ArgKind : std::uint8_t {
    Name,           // a name of the map: ArgSlot::names says which
    TriggerEvent,   // the NAME of a `trigger NAME` event of the block the slot `name` names
    Block,          // the name of a block of this file
    Pickup,         // an item's pickup name or classname (language/Items.h)
    Weapon,         // a pickup whose item has a weapon tag
    Number,         // read as an integer or a float; a word reads as 0
    Index,          // an accum buffer, 0-7
    Duration,       // milliseconds (ArgSlot::words lists the words it also takes)
    Keyword,        // one of ArgSlot::words
    Text,           // free text
    Word,           // one word (or one quoted group) of free text
    Sound,          // a sound file or sound-script name
    Music,          // a music file
    Camera,         // a camera file
    Video,          // a cinematic file
    Map,            // a map name
    ScriptFile,     // the name of a script file for the next map load
    Folder,         // a game folder
    Cvar,           // the name of a game setting
    Animation,      // an animation of the character's model (game data)
    Skin,           // a skin (game data)
    Head,           // a head (game data)
    Loadout,        // a loadout of the loadout files (game data)
    Bonus,          // a bonus message name (game data)
    Shader,         // a shader name (game data)
    Tag,            // a tag of an entity's model (game data)
    ConditionValue, // a word of the value list of the anim_condition before it
    Ignored,        // read by nothing
};

// The names an ArgKind::Name slot may hold, as bits: a name is good when any
// of them knows it.
namespace NameSpace {
inline constexpr std::uint8_t AiName = 1;        // an AI character's ainame, exact case
inline constexpr std::uint8_t AiNameAnyCase = 2; // an AI character's ainame, any case
inline constexpr std::uint8_t TargetName = 4;    // any entity's targetname, any case
inline constexpr std::uint8_t AiMarker = 8;      // the targetname of an ai_marker, any case
inline constexpr std::uint8_t ScriptName = 16;   // any entity's scriptname, any case
inline constexpr std::uint8_t Spline = 32;       // the targetname of an info_train_spline_main
} // namespace NameSpace

// Whether a name space compares names in exact case (only AiName does).
constexpr bool ExactCase(std::uint8_t nameSpace) {
    return nameSpace == NameSpace::AiName;
}

// How often a slot takes words.
enum class Presence : std::uint8_t {
    Required,
    Optional,
    OptionalIfFits, // optional, and passed over when the word does not fit (SlotTakes)
    Repeat,         // any number of words
    RepeatRequired, // one or more words
    Flag,           // an optional keyword that may stand anywhere once the required
                    // slots are filled, in any order with the other flags
};

// Which item a name finds when several match (language/Items.h).
enum class ItemRule : std::uint8_t {
    FirstMatch,     // the first item whose classname or pickup name matches
    LastMatch,      // the last such item
    ClassnameFirst, // the first classname match, else the last pickup-name match
};

// A keyword and the dialects that know it.
struct Keyword {
    std::string_view word;
    std::uint8_t dialects = kBothDialects;
    bool lowerOnly = false; // found only in lower case; otherwise any case
};

// A list of keywords, named in language/data/keywords.tsv, or the words one
// slot writes itself (then the name is empty).
struct WordList {
    std::string_view name;
    std::span<const Keyword> words;

    // The keyword `word` is, in `dialect`, or null.
    const Keyword* Find(std::string_view word, Dialect dialect) const;
    bool Contains(std::string_view word, Dialect dialect) const {
        return Find(word, dialect) != nullptr;
    }
};

// Options of a slot, as bits.
namespace SlotOption {
inline constexpr std::uint8_t Star = 1;   // a trailing * makes the name a prefix
inline constexpr std::uint8_t Self = 2;   // self* names the calling character
inline constexpr std::uint8_t Player = 4; // player names the player
} // namespace SlotOption

// Item types, as bits (the `type` column of language/data/items.tsv).
namespace ItemType {
inline constexpr std::uint16_t Weapon = 1;
inline constexpr std::uint16_t Ammo = 2;
inline constexpr std::uint16_t Armor = 4;
inline constexpr std::uint16_t Health = 8;
inline constexpr std::uint16_t Powerup = 16;
inline constexpr std::uint16_t Holdable = 32;
inline constexpr std::uint16_t Key = 64;
inline constexpr std::uint16_t Perk = 128;
inline constexpr std::uint16_t Treasure = 256;
inline constexpr std::uint16_t Clipboard = 512;
inline constexpr std::uint16_t Team = 1024;
} // namespace ItemType

// One argument of an action's form.
struct ArgSlot {
    std::string_view name;
    ArgKind kind = ArgKind::Text;
    Presence presence = Presence::Required;
    std::uint8_t names = 0;                   // NameSpace bits, for ArgKind::Name
    std::uint8_t options = 0;                 // SlotOption bits
    ItemRule itemRule = ItemRule::FirstMatch; // for Pickup and Weapon
    std::uint16_t itemTypes = 0;              // ItemType bits that have an effect; 0: any
    // Keyword: the words it takes. Other kinds: words taken besides the
    // kind's own values (forever, all, full, ...). Null for none.
    const WordList* words = nullptr;
    std::int8_t after = -1; // the flag slot this slot follows (only with it), or -1
    bool hasRange = false;  // Index: always 0-7
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::uint8_t most = 0; // for repeating slots: at most this many words (0: no limit)

    bool Has(std::uint8_t option) const { return (options & option) != 0; }
    bool Repeats() const {
        return presence == Presence::Repeat || presence == Presence::RepeatRequired;
    }
    bool IsRequired() const {
        return presence == Presence::Required || presence == Presence::RepeatRequired;
    }
};

// What parsing an action's line does at level load, besides reading it.
enum class LoadEffect : std::uint8_t {
    None,
    Sound,     // registers the first word as a sound (the sound table can overflow)
    BuildList, // adds the first word to the build list
    Item,      // looks the first word up in the item list (fatal when no item has it)
    Secret,    // adds one to the level's secret count
};

// The most slots a form has.
inline constexpr std::size_t kMaxSlots = 16;

// One form of an action: its syntax and its slots in one or both dialects.
// An action has one form per dialect, or alternatives that its first word
// tells apart (PickForm in language/Arguments.h); `oldModel` marks the form
// characters of old-style models read, which their model decides.
struct ActionForm {
    std::uint8_t dialects = kBothDialects;
    bool oldModel = false;
    Reading reading = Reading::Words;
    std::string_view syntax; // the game's syntax line: <x> required, [x] optional, a|b
    std::span<const ArgSlot> arguments;

    bool In(Dialect dialect) const { return (dialects & DialectBit(dialect)) != 0; }
    // The index of the slot of that name (exact), or -1.
    int SlotIndex(std::string_view name) const;
};

// What is wrong when a condition holds. Unless a code says otherwise it is
// about the words its argument slot took (StopCondition::argument), tested
// after every test of StopCondition::when holds.
enum class StopCode : std::uint8_t {
    MissingArgument,     // "missing-argument": the slot has no word (an `after` slot:
                         // its flag is there without it)
    UnknownAiName,       // "unknown-ainame": no AI character has that ainame (exact case)
    UnknownTargetName,   // "unknown-targetname": no entity has that targetname
    UnknownMarker,       // "unknown-marker": no ai_marker has that targetname
    UnknownSpline,       // "unknown-spline": no info_train_spline_main has that targetname
    UnknownName,         // "unknown-name": no name space of the slot's kind knows the name
    UnknownTriggerEvent, // "unknown-trigger-event": the named block has no `trigger NAME` event
    UnknownBlock,        // "unknown-block": no block of this file has that name
    UnknownItemAtLoad,   // "unknown-item-at-load": the slot's FIRST word is no item's
                         // pickup name or classname (checked when the level loads)
    UnknownItem,         // "unknown-item": no item has that pickup name or classname
    NotAWeapon,          // "not-a-weapon": the item found has no tag (none)
    NonWeaponTag,        // "non-weapon-tag": the item found has a tag, but not a weapon's (WP_)
    WrongItemType,       // "wrong-item-type": the item found is not of the slot's itemTypes
    Keyword,             // "keyword": the word is not one of the slot's keywords (for a
                         // condition_value slot: of the condition's value list)
    NotANumber,          // "not-a-number": a word where a number belongs (it reads as 0)
    IndexRange,          // "index-range": the index is outside the slot's range (0-7)
    NumberRange,         // "number-range": the number is outside the slot's range
    DivisionByZero,      // "division-by-zero": the tests of `when` describe it whole
    NoValueList,         // "no-value-list": the anim_condition has no value list
    PlayerBlockOnly,     // "player-block-only": the line stands in a block other than the
                         // player's (only the player may do it)
    NotInPlayerBlock,    // "not-in-player-block": the line stands in the player's block
    AlwaysFatal,         // "always-fatal": the action stops the game whatever it says
    SoundTableFull,      // "sound-table-full": the level registers more sounds than the
                         // table holds (Limits::soundTable, with the game's own sounds)
    UnknownData,         // "unknown-data": the value is not in the game's data
    NoUseFunction,       // "no-use-function": the entity found cannot be used or alerted
    BadCharacters,       // "bad-characters": the word holds other bytes than letters,
                         // digits, _ - /
    ReservedName,        // "reserved-name": the tests of `when` name the refused word
    RuntimeState,        // "runtime-state": the game's state when the line runs decides
    UnknownState,        // "unknown-state": (statechange event) a header word longer than
                         // one byte is not a state of the ai_state list
};
inline constexpr int kStopCodeCount = 29;

// The code's stable name ("missing-argument"), and back (false when unknown).
std::string_view StopCodeName(StopCode code);
bool StopCodeFromName(std::string_view name, StopCode& code);

// What the game does when a condition holds.
enum class Outcome : std::uint8_t {
    Fatal,     // stops with its message (StopCondition::message)
    Crash,     // stops without a message
    Hang,      // the action never completes: the rest of the event never runs
    Nothing,   // goes on; the line does nothing, or not what it says
    Undefined, // reads outside a table; what follows is not known
};

enum class StopTime : std::uint8_t { Load, Run };

// How sure the knowledge of the game is: Medium rests on inference (crashes,
// behaviour summaries, game data), so a checker warns rather than errs.
enum class Certainty : std::uint8_t { High, Medium };

// What deciding a condition takes.
enum class Needs : std::uint8_t {
    Text,     // the script text (and the item list)
    Map,      // the map's entities
    Pair,     // the blocks and events of the pair
    GameData, // data of the game we do not have (animations, loadouts, entity classes, sounds)
    Runtime,  // the game's state when the line runs
};

// One test of StopCondition::when, on the words the form's slots took.
struct Predicate {
    enum class Op : std::uint8_t {
        Present,     // `slot` has a word
        WordIs,      // its word is `word`, ignoring case
        WordIsNot,   // it has a word, and not `word` (ignoring case)
        WordIsExact, // its word is `word`, exact case
        NumberIs,    // its word read as an integer equals `number`
        Less,        // ... is below `number`
        LessEqual,
        Greater,
        GreaterEqual,
        SameNumber, // its word and that of slot `other`, read as integers, are equal
        Known,      // its name or word is found (a keyword of its list, a name of the map)
        AiBlock,    // the line stands in an AI's block, not the player's (no slot)
    };
    Op op = Op::Present;
    std::string_view slot;
    std::string_view word;
    std::string_view other;
    std::int32_t number = 0;
};

// One condition under which an action (or an event's header) stops the game
// or does nothing. Load-time conditions bite only for blocks whose name is in
// the map (each character or scripted entity parses only its own block).
struct StopCondition {
    StopCode code = StopCode::MissingArgument;
    std::uint8_t dialects = kBothDialects;
    std::string_view argument; // the slot it is about; empty for the line as a whole
    std::span<const Predicate> when;
    StopTime time = StopTime::Run;
    Outcome outcome = Outcome::Fatal;
    Certainty certainty = Certainty::High;
    Needs needs = Needs::Text;
    // The game's own text (%s stands for the argument, %i and %d for numbers);
    // empty when it prints none or its text is not known.
    std::string_view message;

    bool In(Dialect dialect) const { return (dialects & DialectBit(dialect)) != 0; }
};

struct ActionInfo {
    ScriptKind kind = ScriptKind::Ai;
    std::string_view name; // as the game's table writes it
    std::uint8_t dialects = kBothDialects;
    std::string_view summary; // one line, for hover and completion
    LoadEffect load = LoadEffect::None;
    std::span<const ActionForm> forms;         // in order; see ActionForm
    std::span<const StopCondition> conditions; // of both dialects: filter with In()

    bool In(Dialect dialect) const { return (dialects & DialectBit(dialect)) != 0; }
    // The dialect's first form that is not an old-model alternative, or null
    // when the dialect lacks the action.
    const ActionForm* MainForm(Dialect dialect) const;
    // How the dialect's forms read the argument text (all forms of one
    // dialect read it alike).
    Reading ReadingIn(Dialect dialect) const;
};

// How an event's header words are matched against the text it is fired with.
enum class EventMatch : std::uint8_t {
    None,   // no match function: header words are ignored, the block's first such event runs
    Text,   // the header words joined by single spaces equal the fired text, ignoring case;
            // no words match anything
    Health, // fired as "health_now health_before": runs when the header number is above
            // health_now and at most health_before; no number matches any pain
};

// What an event's header words name.
enum class HeaderWords : std::uint8_t { None, AiName, ClassName, TriggerName, Health, States };

// Which blocks the game fires an event on.
enum class FiredOn : std::uint8_t { Any, Player, Never };

struct EventInfo {
    ScriptKind kind = ScriptKind::Ai;
    std::string_view name;
    std::uint8_t dialects = kBothDialects;
    std::string_view params; // the header words as written ("[ainame]", "(none)")
    EventMatch match = EventMatch::None;
    HeaderWords words = HeaderWords::None;
    FiredOn fired = FiredOn::Any;
    std::string_view summary;                  // when the game fires it, one line
    std::span<const StopCondition> conditions; // load-time checks of the header

    bool In(Dialect dialect) const { return (dialects & DialectBit(dialect)) != 0; }
};

// Every form of every action has a number, from 0 to FormCount() - 1: a
// caller that keeps something per form keeps it in a list by that number.
std::size_t FormCount();
std::size_t FormIndex(const ActionForm& form);

// The kind's word as the tables write it ("targetname", "weapon", "index");
// for ArgKind::Name, the names joined by " or " ("targetname or ainame").
std::string KindText(const ArgSlot& slot);

// The action of that name in that kind and dialect, ignoring case; null when
// the dialect has none.
const ActionInfo* FindAction(ScriptKind kind, Dialect dialect, std::string_view name);
// The same in either dialect: with FindAction, tells a name only the other
// dialect has ("only the extended game has it").
const ActionInfo* FindActionInAnyDialect(ScriptKind kind, std::string_view name);
// The actions of a kind and dialect in table order, and their names (for
// completion and NearestNames).
std::span<const ActionInfo* const> Actions(ScriptKind kind, Dialect dialect);
std::span<const std::string_view> ActionNames(ScriptKind kind, Dialect dialect);

// Events, likewise. An AI's `attributes` block is no event: see
// kAttributesBlock and AttributeNames.
const EventInfo* FindEvent(ScriptKind kind, Dialect dialect, std::string_view name);
const EventInfo* FindEventInAnyDialect(ScriptKind kind, std::string_view name);
std::span<const EventInfo* const> Events(ScriptKind kind, Dialect dialect);
std::span<const std::string_view> EventNames(ScriptKind kind, Dialect dialect);

// A named keyword list of language/data/keywords.tsv, or null.
const WordList* FindKeywordList(std::string_view name);

// The header of an AI's attribute block, and the attribute names the game
// knows there (the attrib action's list; an unknown name is ignored).
inline constexpr std::string_view kAttributesBlock = "attributes";
// The event another block's `trigger NAME EVENT` action runs: `trigger EVENT`.
inline constexpr std::string_view kTriggerEvent = "trigger";
// The player's name: the block of that name is the player's, and the name
// slots that take it (SlotOption::Player) name the player.
inline constexpr std::string_view kPlayerName = "player";
const WordList& AttributeNames();

// What anim_condition takes after a condition.
struct AnimConditionValues {
    enum class Status : std::uint8_t {
        Listed,       // `values` holds the list
        Unterminated, // listed, but an unknown value reads past the list's end
        NoValues,     // the condition has no value list: anim_condition on it crashes
        NotCopied,    // the list lives in the animation code and is not known here
        Unknown,      // not a condition
    };
    Status status = Status::Unknown;
    const WordList* values = nullptr;
};
AnimConditionValues AnimConditionValuesOf(std::string_view condition);

} // namespace velmo
