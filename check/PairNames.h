#pragma once

#include "check/ScriptModel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmo {

// The names of a pair's blocks as the checks look them up: for each file and
// name, the blocks of that name (the first is the one the game runs), how the
// first writes its name, and the `trigger` events it has. Kept up to date
// edit by edit by a caller that reads the files again in parts.
class PairNames {
public:
    struct Name {
        std::vector<std::uint32_t> blocks; // in file order
        std::string spelling;              // the name as the first block writes it
        std::vector<std::string> triggers; // its `trigger` events' names, folded, sorted
    };

    PairNames() = default;
    PairNames(const ScriptModel& ai, const ScriptModel& level);
    // The names of `model`'s file anew; the two files' may be read on two
    // threads at the same time.
    void Read(const ScriptModel& model);

    // The blocks named `name` (ignoring case) in `file`, or null.
    const Name* Find(ScriptKind file, std::string_view name) const;
    // The first of them, or kNoWord.
    std::uint32_t FirstBlock(ScriptKind file, std::string_view name) const;
    // Whether the first block of `name` has the event `trigger EVENT`.
    static bool HasTrigger(const Name& name, std::string_view event);

    // A block's name, folded, or none, and where its name stands; the
    // other names of a header of several, folded.
    struct BlockName {
        bool named = false;
        std::string folded;
        std::uint32_t offset = 0;
        std::vector<std::string> more;
        bool operator==(const BlockName&) const = default;
    };
    // The names of blocks [first, first + count) of `model`.
    static std::vector<BlockName> BlockNames(const ScriptModel& model, std::uint32_t first,
                                             std::uint32_t count);

    // `model` was read again: its blocks [first, first + removed), named
    // `removedNames`, gave way to [first, first + added) and the later ones
    // moved by `added - removed`. Adds the NameHash of each name whose first
    // block, its spelling or its `trigger` events are no longer what they
    // were to `changed`.
    void Update(const ScriptModel& model, std::uint32_t first, std::uint32_t removed,
                std::uint32_t added, const std::vector<BlockName>& removedNames,
                std::vector<std::uint64_t>& changed);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return NameHash(name); }
    };
    struct Equal {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const { return NamesEqual(a, b); }
    };
    using Table = std::unordered_map<std::string, Name, Hash, Equal>;

    static void Describe(const ScriptModel& model, std::string_view folded, Name& name);
    Table& TableOf(ScriptKind file) { return files_[file == ScriptKind::Ai ? 0 : 1]; }
    const Table& TableOf(ScriptKind file) const { return files_[file == ScriptKind::Ai ? 0 : 1]; }

    Table files_[2];
};

} // namespace velmo
