/*
 * Keeps, for each file of a pair, a table from block names to the indices of the blocks that carry
 * them, and describes each name by its first block. Read builds a file's table from nothing, while
 * Update patches it after some blocks were read again and reports the names whose answers changed.
 * Update needs the table as it stood before the change and the old blocks' names, which BlockNames
 * has to take before the model is overwritten. Block lists stay ascending and are never left
 * empty, so the front is the first block.
 */
#include "check/PairNames.h"

#include <algorithm>

namespace velmo {

namespace {

// Trigger names are sorted and searched by plain bytes, so both sides have to be folded the same
// way first.
std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = FoldNameByte(c);
    return folded;
}

} // namespace

PairNames::PairNames(const ScriptModel& ai, const ScriptModel& level) {
    Read(ai);
    Read(level);
}

void PairNames::Read(const ScriptModel& model) {
    Table& table = TableOf(model.kind);
    table.clear();
    table.reserve(model.blocks.size());
    for (std::uint32_t b = 0; b < model.blocks.size(); ++b) {
        const ScriptBlock& block = model.blocks[b];
        for (std::uint32_t n = 0; block.name != kNoWord && n < block.nameCount; ++n) {
            std::vector<std::uint32_t>& blocks = table[Folded(model.Text(block.name + n))].blocks;
            // A header may give the same name twice. Blocks come in ascending order, so looking at
            // the last index is enough to list the block once.
            if (blocks.empty() || blocks.back() != b)
                blocks.push_back(b);
        }
    }
    for (auto& [folded, name] : table)
        Describe(model, folded, name);
}

// Needs at least one block in `name`. The spelling starts as the header's first name and is
// replaced when a later name of the header is the one that matches `folded`.
void PairNames::Describe(const ScriptModel& model, std::string_view folded, Name& name) {
    const ScriptBlock& first = model.blocks[name.blocks.front()];
    name.spelling = model.Source(model.words[first.name]);
    for (std::uint32_t n = 1; n < first.nameCount; ++n)
        if (NamesEqual(model.Text(first.name + n), folded))
            name.spelling = model.Source(model.words[first.name + n]);
    // Update describes names again that already have triggers.
    name.triggers.clear();
    for (const ScriptEvent& event : model.Events(first))
        if (model.IsTriggerEvent(event))
            name.triggers.push_back(Folded(model.Text(event.firstHeaderWord + 1)));
    // Sorted, for the lookups of every `trigger` action.
    std::sort(name.triggers.begin(), name.triggers.end());
}

// The pointer leads into the table: Read, or an Update that drops the name, makes it invalid.
const PairNames::Name* PairNames::Find(ScriptKind file, std::string_view name) const {
    const Table& table = TableOf(file);
    const auto found = table.find(name);
    return found != table.end() ? &found->second : nullptr;
}

std::uint32_t PairNames::FirstBlock(ScriptKind file, std::string_view name) const {
    const Name* found = Find(file, name);
    return found != nullptr ? found->blocks.front() : kNoWord;
}

bool PairNames::HasTrigger(const Name& name, std::string_view event) {
    char buffer[64];
    std::string longer;
    std::string_view folded;
    // Names of up to 64 bytes are folded on the stack, without an allocation; one of 65 goes
    // through `longer`, which has to outlive the view of it.
    if (event.size() <= sizeof buffer) {
        for (std::size_t i = 0; i < event.size(); ++i)
            buffer[i] = FoldNameByte(event[i]);
        folded = std::string_view(buffer, event.size());
    } else {
        longer = Folded(event);
        folded = longer;
    }
    return std::binary_search(name.triggers.begin(), name.triggers.end(), folded,
                              [](std::string_view a, std::string_view b) { return a < b; });
}

// Blocks without a name get an element too, because Update finds a block's names by its position
// in the list.
std::vector<PairNames::BlockName> PairNames::BlockNames(const ScriptModel& model,
                                                        std::uint32_t first, std::uint32_t count) {
    std::vector<BlockName> names;
    names.reserve(count);
    for (std::uint32_t b = first; b < first + count; ++b) {
        BlockName& name = names.emplace_back();
        const ScriptBlock& block = model.blocks[b];
        name.named = block.name != kNoWord;
        if (name.named) {
            name.folded = Folded(model.Text(block.name));
            name.offset = model.words[block.name].offset;
            for (std::uint32_t n = 1; n < block.nameCount; ++n)
                name.more.push_back(Folded(model.Text(block.name + n)));
        }
    }
    return names;
}

void PairNames::Update(const ScriptModel& model, std::uint32_t first, std::uint32_t removed,
                       std::uint32_t added, const std::vector<BlockName>& removedNames,
                       std::vector<std::uint64_t>& changed) {
    Table& table = TableOf(model.kind);
    // Signed, since more blocks may go than come.
    const std::int64_t shift = std::int64_t(added) - std::int64_t(removed);
    const std::vector<BlockName> addedNames = BlockNames(model, first, added);

    // What each name met in the blocks read again was: its first block (as
    // an index after the change), spelling and events.
    struct Before {
        std::string folded;
        bool existed = false;
        std::uint32_t first = kNoWord;
        std::string spelling;
        std::vector<std::string> triggers;
    };
    std::vector<Before> before;
    const auto note = [&](const BlockName& name) {
        const std::string& folded = name.folded;
        // Each name is noted once, however many of the blocks carry it.
        if (!name.named || std::any_of(before.begin(), before.end(),
                                       [&](const Before& b) { return b.folded == folded; }))
            return;
        Before& entry = before.emplace_back();
        entry.folded = folded;
        const auto found = table.find(folded);
        if (found == table.end())
            return;
        // A first block read again counts as another block.
        const std::uint32_t block = found->second.blocks.front();
        entry.existed = true;
        // With first 5, removed 2 and added 3, block 4 stays 4 and block 9 becomes 10, while 5 and
        // 6 were read again and give kNoWord.
        entry.first = block < first              ? block
                      : block >= first + removed ? std::uint32_t(std::int64_t(block) + shift)
                                                 : kNoWord;
        entry.spelling = found->second.spelling;
        entry.triggers = found->second.triggers;
    };
    const auto noteAll = [&](const BlockName& name) {
        note(name);
        for (const std::string& more : name.more) {
            BlockName other = name;
            other.folded = more;
            note(other);
        }
    };
    // All notes are taken before the table is touched. Added names count as well, since a new
    // block may come before the one that was first.
    for (const BlockName& name : removedNames)
        noteAll(name);
    for (const BlockName& name : addedNames)
        noteAll(name);
    // Every name of a block, folded.
    const auto namesOf = [](const BlockName& name) {
        std::vector<std::string> all{name.folded};
        all.insert(all.end(), name.more.begin(), name.more.end());
        return all;
    };

    // Old indices go before the later ones move, as the two could coincide: with first 5, removed
    // 2 and added 0, block 7 becomes 5.
    for (std::uint32_t b = 0; b < removed; ++b) {
        if (!removedNames[b].named)
            continue;
        for (const std::string& folded : namesOf(removedNames[b])) {
            std::vector<std::uint32_t>& blocks = table[folded].blocks;
            blocks.erase(std::remove(blocks.begin(), blocks.end(), first + b), blocks.end());
        }
    }
    if (shift != 0)
        for (auto& [folded, name] : table)
            for (std::uint32_t& block : name.blocks)
                if (block >= first + removed)
                    block = std::uint32_t(std::int64_t(block) + shift);
    // Inserted after the shift, when the lists use the new numbering. The sorted place keeps the
    // front the first block, and the check before it skips a name repeated in one header.
    for (std::uint32_t b = 0; b < added; ++b) {
        if (!addedNames[b].named)
            continue;
        for (const std::string& folded : namesOf(addedNames[b])) {
            std::vector<std::uint32_t>& blocks = table[folded].blocks;
            const auto at = std::upper_bound(blocks.begin(), blocks.end(), first + b);
            if (at == blocks.begin() || *(at - 1) != first + b)
                blocks.insert(at, first + b);
        }
    }

    // Only names of the removed or added blocks can have changed. For others the first block has
    // at most moved, which is not reported.
    for (const Before& entry : before) {
        const auto found = table.find(entry.folded);
        if (found->second.blocks.empty()) {
            table.erase(found);
            if (entry.existed)
                changed.push_back(NameHash(entry.folded));
            continue;
        }
        Name& name = found->second;
        Describe(model, entry.folded, name);
        const std::uint32_t now = name.blocks.front();
        // A first block among those read again counts as changed even if its spelling and triggers
        // are the same.
        if (!entry.existed || now != entry.first || (now >= first && now < first + added) ||
            name.spelling != entry.spelling || name.triggers != entry.triggers)
            changed.push_back(NameHash(entry.folded));
    }
}

} // namespace velmo
