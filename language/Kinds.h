#pragma once

#include <cstdint>

namespace velmo {

// Which file of a script pair a text is: the AI script (".ai") or the level
// script (".script"). Only the AI script has `attributes` events.
enum class ScriptKind : std::uint8_t { Ai, Level };

// Which game reads the pair: the game as first released, or the extended
// game whose levels use more actions, events and items, `#if` directives
// and block headers with several names.
enum class Dialect : std::uint8_t { Original, Extended };

} // namespace velmo
