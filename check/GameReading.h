#pragma once

// The game's own reading of a script file, as a model to hold the checker
// to: what the game does, byte for byte, when it loads a level's scripts.
//
// The game reads the AI script once per AI character (by its ainame) and
// the level script once per scripted entity (by its scriptname), each time
// from the start, and either loads the file for that character or stops
// with a fatal error. This model gives that outcome for one character, for
// every character that may load the file, and under each choice of the
// settings that `#if` directives test.
//
// Plain C++; it knows nothing of the checker's model.

#include "language/Kinds.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Why the game stops reading a script file.
enum class GameStopKind : std::uint8_t {
    None,            // it loads the file
    EndOfScript,     // "'}' expected, end of script found"
    UnexpectedClose, // "'}' found, but not expected": a "}" where a block name is wanted
    UnexpectedOpen,  // "'{' found, NAME expected": a "{" where a block name is wanted
    UnknownEvent,    // "unknown event: NAME"
    UnknownState,    // "unknown state type 'WORD'": a `statechange` header word
    UnknownAction,   // "unknown action: NAME" (only when the caller names the actions)
    TooManyEvents,   // one event more than the dialect allows in a block
    TooManyActions,  // the 64th action of one event
    TooManyNames,    // more names before a block's "{" than the extended game holds
    BadDirective,    // "COM_Eval() Error ...": an `#if` whose operator is unknown or missing
};

// Where and why the game stops, or None.
struct GameStop {
    GameStopKind kind = GameStopKind::None;
    std::uint32_t offset = 0; // the first byte of the word it stops at (the file's size at its end)
    std::uint32_t length = 0; // that word's bytes as the file writes them (0 at the end)
    std::uint32_t line = 1;   // 1-based; only LF ends a line, as for the game
    std::string message;      // the game's message, with the word it names

    bool Loads() const { return kind == GameStopKind::None; }
};

// The values of the settings (console variables) that `#if` directives
// test. A setting not given is 0, as an unset one is to the game; names
// compare ignoring case.
struct GameSettings {
    std::vector<std::pair<std::string, double>> values;

    double Value(std::string_view name) const;
    // "g_gameskill=2 g_realism=0", in the order given; "" for none.
    std::string Describe() const;
};

// What the reading knows of the game's vocabulary. Events are checked
// against the dialect's own list by default (the game stops at a word it
// does not know as an event, and at a `statechange` header word that is no
// state); actions only when the caller gives their names: the structure
// alone does not depend on them.
struct GameVocabulary {
    // Whether `name` is an event of the file's kind and dialect (any case).
    // Empty: every word is an event, and `statechange` words are not checked.
    std::function<bool(std::string_view name)> isEvent;
    // Whether `name` is an action (any case). Empty: every word is one.
    std::function<bool(std::string_view name)> isAction;
};

// The built-in event lists: the AI script's 25 events (the extended game's
// 32) and the level script's 6. `attributes` is no event.
bool IsGameEvent(ScriptKind kind, Dialect dialect, std::string_view name);
// The vocabulary with the built-in events and no action names.
GameVocabulary GameEvents(ScriptKind kind, Dialect dialect);

// Which file, in which dialect, read with which vocabulary.
struct GameFile {
    ScriptKind kind = ScriptKind::Ai;
    Dialect dialect = Dialect::Original;
    GameVocabulary vocabulary; // empty members: see GameVocabulary
};

// The file's `kind` and `dialect` with the built-in events.
GameFile MakeGameFile(ScriptKind kind, Dialect dialect);

// The game's reading of `bytes` for the character `name` (its ainame or
// scriptname), under `settings`. A character without a block in the file
// reads every block as another character's; so does an empty `name`.
GameStop ReadAsGame(std::string_view bytes, const GameFile& file, std::string_view name,
                    const GameSettings& settings = {});

// One character that may load the file, and how its reading ends.
struct GameCharacter {
    std::string name; // as the file (or the map) writes it; empty: a character without a block
    GameStop stop;
};

// The reading for every character that may load the file.
struct GameVerdict {
    // Without the map's characters: first a character without a block, then
    // each distinct name the game reads where it wants a block name, in file
    // order. With them: each of the map's characters (and, for the AI
    // script, the player), in the order given.
    std::vector<GameCharacter> characters;

    bool Loads() const;
    // The first character whose reading stops, or nullptr.
    const GameCharacter* FirstStop() const;
};

// Reads the file for every character that may load it: one reading for a
// character without a block, recording where that reading wants a block
// name, and for each distinct block name only its own block from the
// header where that name is first read. `characters`, when given, are the
// map's ainames (AI script; `player` is added) or scriptnames (level
// script): only they load the file. Thread-safe: each thread keeps the
// room of its table of names between calls.
GameVerdict ReadForEveryCharacter(std::string_view bytes, const GameFile& file,
                                  const GameSettings& settings = {},
                                  const std::vector<std::string>* characters = nullptr);

// A setting the file's `#if` directives test, with the numbers it is
// compared with (sorted, each once).
struct DirectiveSetting {
    std::string name; // as the first directive that tests it writes it
    std::vector<double> numbers;
};

// The settings the `#if` directives of `bytes` test (none in the original
// dialect, which reads no directives), in the order first tested.
std::vector<DirectiveSetting> DirectiveSettings(std::string_view bytes, Dialect dialect);

// Choices of settings that give every combination of the directives'
// outcomes that one value per setting can give: for each setting, one
// value in each stretch its numbers cut the number line into. Several
// directives may hold at once; `== 0` and `== 1` of one setting cannot.
// At most `limit` choices: past it, each setting is varied alone from the
// first choice, and `complete` tells which.
struct SettingChoices {
    std::vector<GameSettings> choices;
    bool complete = true;
};
SettingChoices ChoicesOf(const std::vector<DirectiveSetting>& settings, std::size_t limit = 4096);

// The reading for every character under every choice of the settings the
// file's directives test (one choice, of no settings, without directives).
struct GameVerdicts {
    std::vector<GameSettings> choices;
    std::vector<GameVerdict> verdicts; // one per choice
    bool complete = true;              // every combination read

    bool LoadsUnderEvery() const;
    bool StopsUnderEvery() const;
    // The first choice under which some character's reading stops, or nullptr.
    const GameVerdict* FirstStop() const;
};
GameVerdicts ReadUnderEverySetting(std::string_view bytes, const GameFile& file,
                                   const std::vector<std::string>* characters = nullptr,
                                   std::size_t limit = 4096);

} // namespace velmo
