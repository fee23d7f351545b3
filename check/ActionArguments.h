#pragma once

// An action line of a script model as the game reads it, in one dialect:
// the action its first word names, the words after it joined into the
// argument text and cut as the game cuts it, the arguments the action's
// function reads from that text, the form they follow and the slot each
// fills, and the word of the file each argument stands in. The checks read
// every action line this way; hover, signature help, completion and the
// references of a name read one.

#include "check/ScriptModel.h"
#include "language/Arguments.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

struct ActionArguments {
    const ActionInfo* action = nullptr; // null: the dialect has no action of that name
    const ActionForm* form = nullptr;   // null: no form of the dialect (or no action)
    // The arguments as the action's function reads them: views into the
    // file's text, or into `joined`.
    std::vector<std::string_view> args;
    Binding binding; // which arguments each slot of `form` took
    // The argument text as the game joins it (before the cut), when the
    // arguments had to be read from it; the function reads `limit` bytes of
    // it at most.
    std::string joined;
    std::size_t limit = 0;
    bool cut = false; // the argument text is longer than the game keeps

    // The file word (an index into ScriptModel::words) that argument `arg`
    // stands in; the argument text's byte `at` (of `joined`) likewise.
    std::uint32_t WordOf(std::size_t arg) const;
    std::uint32_t WordAtByte(std::size_t at) const;
    // The file word of the first argument slot `slot` took, or kNoWord.
    std::uint32_t SlotWord(int slot) const;

    // How the arguments map to the file's words.
    std::uint32_t firstWord = 0;         // the file word of the first argument
    bool fromText = false;               // `args` are views into `joined`
    std::vector<std::size_t> starts;     // each file word's first byte in `joined`
    std::vector<std::string_view> words; // the file's words after the action
};

// Reads action line `action` of `model` in `dialect` into `out`, whose room
// is used again. Returns false when the dialect has no action of that name
// (out.action is then null).
bool ReadActionArguments(const ScriptModel& model, const ScriptAction& action, Dialect dialect,
                         ActionArguments& out);
// The same for an action already looked up.
void ReadActionArguments(const ScriptModel& model, const ScriptAction& action, Dialect dialect,
                         const ActionInfo& info, ActionArguments& out);

} // namespace velmo
