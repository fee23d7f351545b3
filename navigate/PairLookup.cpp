/*
 * Answers questions about a caret position in a pair of scripts: which word is there, what part it
 * plays, where its target is defined and what refers to it. WordAtCaret turns the byte offset into
 * a word index and RoleOf places that index in a block, event or action; FindDefinition and
 * FindReferences start from these two and then search both models, the AI script before the level
 * script. Blocks, events, actions and words are all passed on as indexes into the model's arrays,
 * with kNoWord for none.
 */
#include "navigate/PairLookup.h"

#include "check/Words.h"
#include "scan/EntityIndex.h"

#include <algorithm>

namespace velmo {

namespace {

bool IsVerb(const ScriptModel& model, const ScriptAction& action, std::string_view verb) {
    return NamesEqual(model.Text(action.firstWord), verb);
}

std::uint32_t End(const ScriptWord& word) {
    return word.offset + word.length;
}

} // namespace

// The word must be a valid index: kNoWord has to be ruled out by the caller.
ScriptPlace PlaceOf(const ScriptModel& model, std::uint32_t word) {
    const ScriptWord& w = model.words[word];
    return {model.kind, w.offset, w.length, w.line, w.column};
}

std::string_view LineAround(std::string_view bytes, std::size_t offset) {
    // An offset past the end is taken as the end, so it gives the last line.
    offset = std::min(offset, bytes.size());
    std::size_t start = offset;
    // Either break byte ends a line. In `a\r\nb` offset 1 gives `a`, but offset 2, between the two
    // break bytes, gives an empty line.
    while (start > 0 && bytes[start - 1] != '\n' && bytes[start - 1] != '\r')
        --start;
    std::size_t end = offset;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
        ++end;
    return bytes.substr(start, end - start);
}

std::uint32_t WordAtCaret(const ScriptModel& model, std::size_t offset) {
    // The words stand in the order of the file: the last one that starts at
    // or before the caret is the only one that can hold it.
    const auto after =
        std::upper_bound(model.words.begin(), model.words.end(), offset,
                         [](std::size_t at, const ScriptWord& word) { return at < word.offset; });
    if (after == model.words.begin())
        return kNoWord;
    const auto word = std::prev(after);
    // The end itself still counts, so a caret right behind a word finds it: a word at offset 10 of
    // length 7 answers to 10 through 17. Where two words touch, the later one wins, because it
    // starts at the caret.
    if (offset > End(*word))
        return kNoWord;
    return static_cast<std::uint32_t>(word - model.words.begin());
}

WordRole RoleOf(const ScriptModel& model, std::uint32_t word) {
    WordRole role;
    // An index past the words leaves the role at its default. This has to come before the loop,
    // where the kNoWord of an unnamed block is compared with the index as well.
    if (word >= model.words.size())
        return role;
    for (std::uint32_t b = 0; b < model.blocks.size(); ++b) {
        const ScriptBlock& block = model.blocks[b];
        if (block.name == word) {
            role.kind = WordRole::Kind::BlockName;
            role.block = b;
            return role;
        }
        for (std::uint32_t e = block.firstEvent; e < block.firstEvent + block.eventCount; ++e) {
            const ScriptEvent& event = model.events[e];
            if (word >= event.firstHeaderWord &&
                word < event.firstHeaderWord + event.headerWordCount) {
                role.kind = WordRole::Kind::Header;
                role.block = b;
                role.event = e;
                role.index = word - event.firstHeaderWord;
                return role;
            }
            // Without actions, the index of the last one below would fall before the event's
            // first.
            if (event.actionCount == 0)
                continue;
            const ScriptAction& first = model.actions[event.firstAction];
            const ScriptAction& last = model.actions[event.firstAction + event.actionCount - 1];
            // The first and last action bound the event's words, so an event that cannot hold the
            // word is passed over without walking its actions.
            if (word < first.firstWord || word >= last.firstWord + last.wordCount)
                continue;
            for (std::uint32_t a = event.firstAction; a < event.firstAction + event.actionCount;
                 ++a) {
                const ScriptAction& action = model.actions[a];
                if (word >= action.firstWord && word < action.firstWord + action.wordCount) {
                    role.kind =
                        event.attributes ? WordRole::Kind::Attribute : WordRole::Kind::Action;
                    role.block = b;
                    role.event = e;
                    role.action = a;
                    // Index 0 is the verb and 1 its first argument; FindReferences relies on this.
                    role.index = word - action.firstWord;
                    return role;
                }
            }
        }
    }
    return role;
}

// Later blocks of the same name are not reported. The kNoWord returned here stands for no block,
// not for a word.
std::uint32_t FirstBlockNamed(const ScriptModel& model, std::string_view name) {
    for (std::uint32_t b = 0; b < model.blocks.size(); ++b) {
        const ScriptBlock& block = model.blocks[b];
        if (block.name != kNoWord && NamesEqual(model.Text(block.name), name))
            return b;
    }
    return kNoWord;
}

// The block must be a valid index, so callers check the result of FirstBlockNamed first. Only the
// event's second header word is compared with the name.
std::uint32_t TriggerEventOf(const ScriptModel& model, std::uint32_t block,
                             std::string_view event) {
    const ScriptBlock& b = model.blocks[block];
    for (std::uint32_t e = b.firstEvent; e < b.firstEvent + b.eventCount; ++e) {
        const ScriptEvent& candidate = model.events[e];
        if (model.IsTriggerEvent(candidate) &&
            NamesEqual(model.Text(candidate.firstHeaderWord + 1), event))
            return e;
    }
    return kNoWord;
}

Definition FindDefinition(PairModels pair, ScriptKind file, std::size_t offset) {
    Definition definition;
    const ScriptModel& model = pair.Of(file);
    const WordRole role = RoleOf(model, WordAtCaret(model, offset));
    // Attributes have a role kind of their own, so they lead to no definition, and neither do
    // block names or headers.
    if (role.kind != WordRole::Kind::Action)
        return definition;
    const ScriptAction& action = model.actions[role.action];
    if (!IsVerb(model, action, "trigger") || action.wordCount < 2)
        return definition;
    const std::string_view name = model.Text(action.firstWord + 1);
    const bool hasEvent = action.wordCount >= 3;
    const std::string_view event = hasEvent ? model.Text(action.firstWord + 2) : "";

    // Remembers the first file that has the block, as the fallback when neither file has the
    // event.
    const ScriptModel* blockFile = nullptr;
    std::uint32_t block = kNoWord;
    for (const ScriptModel* candidate : {&pair.ai, &pair.level}) {
        const std::uint32_t found = FirstBlockNamed(*candidate, name);
        if (found == kNoWord)
            continue;
        if (blockFile == nullptr) {
            blockFile = candidate;
            block = found;
        }
        // Without an event the first block found is the answer. With one, the search goes on: if
        // the AI script's `guard` lacks the event `alarm` but the level script's `guard` has it,
        // the level script's event is the result.
        if (!hasEvent)
            break;
        const std::uint32_t e = TriggerEventOf(*candidate, found, event);
        if (e != kNoWord) {
            definition.outcome = Definition::Outcome::Event;
            definition.place = PlaceOf(*candidate, candidate->events[e].firstHeaderWord);
            return definition;
        }
    }
    // The lookups compare Text, while the messages quote the Source of the word.
    const std::string quotedName = Quote(model.Source(model.words[action.firstWord + 1]));
    if (blockFile == nullptr) {
        definition.outcome = Definition::Outcome::MissingBlock;
        definition.message = "No block " + quotedName + " in the AI script or in the level script";
        return definition;
    }
    // The block is a result even when the event was not found; the message then tells the two
    // cases apart.
    definition.outcome = Definition::Outcome::Block;
    definition.place = PlaceOf(*blockFile, blockFile->blocks[block].name);
    if (hasEvent)
        definition.message =
            "Block " + quotedName + " has no event " +
            Quote("trigger " + std::string(model.Source(model.words[action.firstWord + 2])));
    return definition;
}

References FindReferences(PairModels pair, ScriptKind file, std::size_t offset) {
    References result;
    const ScriptModel& model = pair.Of(file);
    const std::uint32_t word = WordAtCaret(model, offset);
    const WordRole role = RoleOf(model, word);
    if (role.kind == WordRole::Kind::BlockName) {
        // A block's name is searched for as it stands, without asking whether something triggers
        // it.
        result.name = model.Text(word);
    } else if (role.kind == WordRole::Kind::Action && role.index == 1) {
        const ScriptAction& action = model.actions[role.action];
        if (IsVerb(model, action, "trigger") || IsVerb(model, action, "alertentity"))
            result.name = model.Text(word);
    }
    // An empty name means that the caret stands on nothing that can be referred to, and the
    // references stay empty.
    if (!result.name.empty())
        result.references = ReferencesTo(pair, result.name);
    return result;
}

std::vector<Reference> ReferencesTo(PairModels pair, std::string_view name) {
    std::vector<Reference> references;
    for (const ScriptModel* model : {&pair.ai, &pair.level}) {
        for (const ScriptBlock& block : model->blocks) {
            // Every block of this name counts here, not just the first as in FirstBlockNamed, and
            // each of its trigger events is listed whatever its own name.
            const bool named = block.name != kNoWord && NamesEqual(model->Text(block.name), name);
            for (const ScriptEvent& event : model->Events(block)) {
                if (named && model->IsTriggerEvent(event))
                    references.push_back(
                        {Reference::Kind::TriggerEvent, PlaceOf(*model, event.firstHeaderWord)});
                // The actions of an attributes event are not searched, which matches RoleOf giving
                // them another kind.
                if (event.attributes)
                    continue;
                for (const ScriptAction& action : model->Actions(event)) {
                    // The count is tested first because the name is the action's second word,
                    // which a lone verb does not have.
                    if (action.wordCount < 2 ||
                        !NamesEqual(model->Text(action.firstWord + 1), name))
                        continue;
                    if (IsVerb(*model, action, "trigger"))
                        references.push_back(
                            {Reference::Kind::Trigger, PlaceOf(*model, action.firstWord + 1)});
                    else if (IsVerb(*model, action, "alertentity"))
                        references.push_back(
                            {Reference::Kind::AlertEntity, PlaceOf(*model, action.firstWord + 1)});
                }
            }
        }
    }
    // Blocks and their events stand in file order already; a sort keeps the
    // promise whatever the reading did to mend a broken file.
    std::stable_sort(references.begin(), references.end(),
                     [](const Reference& a, const Reference& b) {
                         // Offsets are comparable only within one file, so the file decides first.
                         if (a.place.file != b.place.file)
                             return a.place.file < b.place.file;
                         return a.place.offset < b.place.offset;
                     });
    return references;
}

} // namespace velmo
