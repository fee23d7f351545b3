#pragma once

// The language explained in short texts of our own, built from its data:
// what an action does and takes and what stops the game for it, when an
// event runs and how its words match, what a name of a script names (the
// map's entity, the pair's block, an event, an item) or that nothing has
// it. The hover tips show them; each text is lines joined by "\n", quoting
// the script's own bytes where it names its words.

#include "language/Vocabulary.h"
#include "navigate/PairLookup.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace velmo {

class EntityIndex;

// The game's name for a dialect: "the original game", "the extended game".
std::string_view GameName(Dialect dialect);

// What a slot takes, in words ("an ai_marker's targetname", "on or off",
// "milliseconds, or forever"), and how often ("optional", "any number").
std::string SlotText(const ArgSlot& slot, Dialect dialect);

// The name a slot goes by in its form's syntax line ("eventname" for the
// slot `event` of `trigger <name> <eventname>`); the slot's own name where
// the line gives none, or a choice of words.
std::string SlotLabel(const ActionForm& form, std::size_t slot);

// One condition that stops the game, as a line: what holds, then the game's
// message in quotes or "(a crash)". `argument` names the condition's slot
// (by default, its name in the tables).
std::string ConditionText(const StopCondition& condition, std::string_view argument = {});

// An action as `dialect` reads it: its syntax, one line on what it does, each
// argument with what it takes, what stops the game (at load and when it
// runs). An action of one dialect only says so; one that `dialect` lacks is
// told as the other dialect has it, after a line that says `dialect` does
// not know it.
std::string ActionDoc(const ActionInfo& action, Dialect dialect);

// An event likewise: its header, when the game fires it, how its header
// words match, what stops the level at its header.
std::string EventDoc(const EventInfo& event, Dialect dialect);

// An entity of the map in a few words: its classname, where it stands and
// its line in the map ("ai_marker at (128 -64 24), line 210 of the map").
std::string EntityText(const EntityIndex& map, std::size_t entity, Dialect dialect);

// What `name`, the word of slot `slot` of an action in `file`, names: the
// pair's block (its file and line), the map's entity (class, origin, line),
// the `trigger` event of block `block` (for a TriggerEvent slot), an item;
// or that nothing has it, with another letter case that would match for a
// name that must match exactly. Empty for slots that name nothing.
std::string NameDoc(PairModels pair, const EntityIndex* map, Dialect dialect, ScriptKind file,
                    const ArgSlot& slot, std::string_view name, std::string_view block = {});

// What a block's name names in the map: the character (AI script) or the
// scripted entity (level script) that reads the block, or that the map has
// none, so the game never reads it. Empty without a map.
std::string BlockNameDoc(const EntityIndex* map, Dialect dialect, ScriptKind file,
                         std::string_view name);

// What a header of several names is to one of its names: the block's
// names, and who reads the block by them (the character of each in the
// extended game's AI script; elsewhere the game reads one name). Empty for
// a header of one name.
std::string BlockHeaderDoc(const ScriptModel& model, Dialect dialect, std::uint32_t block);

// The text with each line longer than `width` bytes broken at blanks, its
// continuation indented two more than the line.
std::string WrapLines(std::string_view text, std::size_t width);

} // namespace velmo
