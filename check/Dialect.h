#pragma once

// Which dialect a script pair is read in: the one chosen for it, or, by
// default, the extended game's when the pair uses anything only it has (a
// directive where an action, event or block name is read, an action or
// event name only it knows, a block header with several names), else the
// original game's.

#include "check/ScriptModel.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmo {

enum class DialectChoice : std::uint8_t { Auto, Original, Extended };

// "original", "extended"; "auto" for the choice.
std::string_view DialectName(Dialect dialect);
std::string_view DialectChoiceName(DialectChoice choice);
// The choice of that name ("auto", "original", "extended"); false when unknown.
bool DialectChoiceFromName(std::string_view name, DialectChoice& choice);

// Something only the extended game reads, in words: "the extended game's
// action 'giveperk'", with its place.
struct ExtendedFeature {
    ScriptKind file = ScriptKind::Ai;
    std::uint32_t line = 0;
    std::string what;
};

// How many things only the extended game reads stand in segment `segment`
// of `model`; with `first`, the first of them: a directive line, an action
// or event name only it has first on its line, an AI block header of
// several names on its line before its '{'. Each is told by the words of
// its line, which either dialect's reading reads alike: the sum over the
// segments and the first are the same whichever dialect read the model, and
// a caller that reads again in segments keeps one count per segment.
std::uint32_t ExtendedFeatures(const ScriptModel& model, std::uint32_t segment,
                               ExtendedFeature* first = nullptr);

// The dialect the pair is read in, and why in words: "chosen for this
// pair", "the extended game's action 'giveperk' (line 12 of the AI script)",
// "nothing in the pair needs the extended game".
struct PairDialect {
    Dialect dialect = Dialect::Original;
    std::string reason;
};
PairDialect DialectOf(const ScriptModel& ai, const ScriptModel& level, DialectChoice choice);
// The reason for an automatic choice whose first feature is `first` (null
// for none).
std::string DialectReason(DialectChoice choice, const ExtendedFeature* first);

} // namespace velmo
