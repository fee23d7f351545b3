#pragma once

// How an action line's words become the arguments its function reads, which
// slot of its form each argument fills, and whether a condition of
// language/Vocabulary.h holds for them. A checker's path for one action:
//
//   JoinArguments(words after the action, LimitsOf(kind, dialect).argumentBytes, text);
//   SplitArguments(text, action.ReadingIn(dialect), args);
//   const ActionForm* form = PickForm(action, dialect, args);
//   BindArguments(*form, args, dialect, binding);
//   for (const StopCondition& c : action.conditions)
//       if (Evaluate(c, *form, binding, args, context) == Verdict::Holds) ...
//
// Nothing here allocates once the caller's string and vector have grown.

#include "language/Vocabulary.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Joins the words that follow an action on its line (each as the game read
// it: a quoted word without its quotes) into the argument text, as the game
// does: single spaces between them, a word that holds a space put back in
// double quotes, the whole cut to `limit` bytes. No words give an empty text,
// which the game holds as no argument at all.
void JoinArguments(std::span<const std::string_view> words, std::size_t limit, std::string& out);

// Splits an argument text as a function of `reading` reads it, into views of
// `text` (cleared first): Words and Custom at blanks (bytes 0-32 and above
// 127), a double-quoted group one word without its quotes, "//" and "/*"
// where a word would start beginning a comment; Spaces at spaces only; Whole
// as the one text (none when it is empty); None as nothing.
void SplitArguments(std::string_view text, Reading reading, std::vector<std::string_view>& out);

// The word read as the game's atoi reads it: leading blanks, a sign, the
// digits up to the first other byte; 0 when there are none.
std::int32_t GameInteger(std::string_view word);

// Whether `word` fits the slot: a Keyword slot's word must be one of its
// words; Number, Index and Duration take one of the slot's words or a word
// that does not start with a letter (the game takes a word starting with a
// letter for the next slot); other kinds take anything.
bool SlotTakes(const ArgSlot& slot, std::string_view word, Dialect dialect);

// The form of `action` that the arguments follow in `dialect`: the first
// form whose leading keyword slot takes the first argument, else the first
// form that does not lead with a keyword, else the dialect's first form.
// Old-model forms are never picked. Null when the dialect lacks the action.
const ActionForm* PickForm(const ActionInfo& action, Dialect dialect,
                           std::span<const std::string_view> args);

inline constexpr std::uint32_t kNoArgument = 0xffffffffu;

// Which arguments each slot of a form took.
struct Binding {
    struct Taken {
        std::uint32_t first = kNoArgument;
        std::uint32_t count = 0;
    };
    std::array<Taken, kMaxSlots> taken{};
    std::uint32_t firstExtra = kNoArgument; // the first argument no slot took
    std::uint32_t extraCount = 0;
    int missing = -1; // the first slot (in slot order) that lacks its required word

    bool Has(int slot) const { return slot >= 0 && taken[slot].count > 0; }
    // The slot's first argument, or an empty view.
    std::string_view Word(std::span<const std::string_view> args, int slot) const {
        return Has(slot) ? args[taken[slot].first] : std::string_view();
    }
};

// Fills `binding` for `form`: required slots take the words in order; once
// they are filled, a word that a flag slot not yet filled takes is that flag
// (and the slots `after` it take the next words); other words go to the
// optional slots in order, an OptionalIfFits slot being passed over when the
// word does not fit it; repeating slots take every word left that is no
// flag; what is left over is extra.
void BindArguments(const ActionForm& form, std::span<const std::string_view> args, Dialect dialect,
                   Binding& binding);

// What a checker knows of names: the map's entities and the pair's blocks.
class NameOracle {
public:
    virtual ~NameOracle() = default;
    // Whether `word` is a good name for `slot`: by its name spaces (with the
    // slot's star option), a block of the file (Block), or the NAME of a
    // `trigger NAME` event of block `block` (TriggerEvent). `player` and
    // `self*` are answered before this is asked.
    virtual bool Knows(const ArgSlot& slot, std::string_view word,
                       std::string_view block) const = 0;
};

struct ConditionContext {
    Dialect dialect = Dialect::Original;
    bool playerBlock = false;          // the line stands in the player's block
    const NameOracle* names = nullptr; // null: conditions on names stay undecided
};

enum class Verdict : std::uint8_t { Holds, DoesNotHold, Undecided };

// Whether `condition` holds for the arguments `binding` gave the slots of
// `form`. Conditions of another dialect, and about a slot the form lacks, do
// not hold. Undecided: the condition needs what the context cannot answer
// (names without an oracle, game data, the game's state, the count of
// sounds).
Verdict Evaluate(const StopCondition& condition, const ActionForm& form, const Binding& binding,
                 std::span<const std::string_view> args, const ConditionContext& context);

// Whether a statechange event's header word passes the check at level load:
// a word of one byte, or one of relaxed, query, alert, combat (any case).
bool StateChangeWordPasses(std::string_view word);

} // namespace velmo
