// Reads arbitrary bytes as a script pair and a map, separated by lines
// "#~#" (as the checker's target does), and runs the navigation lookups on
// every word. What must hold for every input: the word at a word's first
// byte is that word; a definition leads to a word of its file (an event
// header `trigger EVENT` or a block's name) and names what is missing
// otherwise; references come in file order, each at a word of its file that
// names the block looked for (an event's header in a block that shares a
// name with it); the list of blocks holds every named block
// and every event, and its filter gives each entry at most once, an empty
// query all of them in order; context entries come without repeats; the
// hover tip's parts are texts about bytes of the file; a signature's bold
// part lies in its text, and its action stands at or before the caret.

#include "help/LanguageHover.h"
#include "help/Signature.h"
#include "navigate/ContextEntries.h"
#include "navigate/Outline.h"
#include "navigate/PairLookup.h"
#include "scan/EntityIndex.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/PairInput.h"
#include "workspace/Assist.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using velmo::kNoWord;
using velmo::ScriptKind;
using velmo::ScriptModel;

// The index of the word at `place`, or kNoWord.
std::uint32_t WordOf(const ScriptModel& model, const velmo::ScriptPlace& place) {
    FUZZ_CHECK(place.file == model.kind);
    for (std::uint32_t w = 0; w < model.words.size(); ++w)
        if (model.words[w].offset == place.offset)
            return model.words[w].length == place.length ? w : kNoWord;
    return kNoWord;
}

std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = velmo::FoldNameByte(c);
    return folded;
}

// Whether block `block` of `in` shares a name with a block of the pair
// named `name`: the blocks whose events a `trigger NAME` fires, by any
// name of their headers.
bool SharesANameWith(velmo::PairModels pair, const ScriptModel& in, const velmo::ScriptBlock& block,
                     std::string_view name) {
    for (const ScriptModel* model : {&pair.ai, &pair.level})
        for (const velmo::ScriptBlock& named : model->blocks) {
            if (velmo::BlockNameWord(*model, named, name) == kNoWord)
                continue;
            for (const std::uint32_t word : velmo::NameWords(named))
                if (velmo::BlockNameWord(in, block, model->Text(word)) != kNoWord)
                    return true;
        }
    return false;
}

void CheckLookups(velmo::PairModels pair, const ScriptModel& model) {
    for (std::uint32_t w = 0; w < model.words.size(); ++w) {
        const velmo::ScriptWord& word = model.words[w];
        FUZZ_CHECK(velmo::WordAtCaret(model, word.offset) == w);

        const velmo::Definition definition =
            velmo::FindDefinition(pair, nullptr, velmo::Dialect::Extended, model.kind, word.offset);
        using Outcome = velmo::Definition::Outcome;
        if (definition.outcome == Outcome::Event || definition.outcome == Outcome::Block) {
            const ScriptModel& target = pair.Of(definition.place.file);
            const std::uint32_t found = WordOf(target, definition.place);
            FUZZ_CHECK(found != kNoWord);
            const velmo::WordRole role = velmo::RoleOf(target, found);
            if (definition.outcome == Outcome::Event) {
                FUZZ_CHECK(role.kind == velmo::WordRole::Kind::Header && role.index == 0);
                FUZZ_CHECK(target.events[role.event].headerWordCount == 2);
            } else {
                FUZZ_CHECK(role.kind == velmo::WordRole::Kind::BlockName);
            }
        } else if (definition.outcome == Outcome::MissingBlock) {
            FUZZ_CHECK(!definition.message.empty());
        }

        const velmo::References references =
            velmo::FindReferences(pair, velmo::Dialect::Extended, model.kind, word.offset);
        if (references.name.empty()) {
            FUZZ_CHECK(references.references.empty());
            continue;
        }
        for (std::size_t i = 0; i < references.references.size(); ++i) {
            const velmo::ScriptPlace& place = references.references[i].place;
            const ScriptModel& in = pair.Of(place.file);
            const std::uint32_t found = WordOf(in, place);
            FUZZ_CHECK(found != kNoWord);
            if (references.references[i].kind == velmo::Reference::Kind::EventHeader) {
                const velmo::WordRole role = velmo::RoleOf(in, found);
                FUZZ_CHECK(role.kind == velmo::WordRole::Kind::Header);
                FUZZ_CHECK(SharesANameWith(pair, in, in.blocks[role.block], references.block));
                FUZZ_CHECK(velmo::NamesEqual(in.Text(found + 1), references.name));
            } else {
                FUZZ_CHECK(velmo::NamesEqual(in.Text(found), references.name));
            }
            if (i > 0) {
                const velmo::ScriptPlace& before = references.references[i - 1].place;
                FUZZ_CHECK(before.file < place.file ||
                           (before.file == place.file && before.offset < place.offset));
            }
        }
    }
}

void CheckOutline(velmo::PairModels pair, std::string_view query) {
    const velmo::Outline outline = velmo::Outline::Build(pair);
    std::size_t expected = 0;
    for (const ScriptModel* model : {&pair.ai, &pair.level})
        for (const velmo::ScriptBlock& block : model->blocks)
            if (block.name != kNoWord)
                expected += 1 + block.eventCount;
    FUZZ_CHECK(outline.size() == expected);
    const std::vector<std::uint32_t> all = outline.Filter("");
    FUZZ_CHECK(all.size() == outline.size());
    for (std::uint32_t i = 0; i < all.size(); ++i)
        FUZZ_CHECK(all[i] == i);
    const std::vector<std::uint32_t> shown = outline.Filter(query);
    FUZZ_CHECK(std::set<std::uint32_t>(shown.begin(), shown.end()).size() == shown.size());
    for (const std::uint32_t i : shown)
        FUZZ_CHECK(i < outline.size());
}

void CheckContext(velmo::PairModels pair, const velmo::EntityIndex* map, std::string_view text) {
    // Every 7th offset of the AI script, and its end.
    for (std::size_t offset = 0; offset <= text.size();
         offset = offset == text.size() ? offset + 1 : std::min(text.size(), offset + 7)) {
        std::set<std::string> seen;
        for (const velmo::ContextEntry& entry : velmo::ContextEntries(
                 pair, map, velmo::Dialect::Extended, velmo::ScriptKind::Ai, offset)) {
            FUZZ_CHECK(!entry.text.empty());
            FUZZ_CHECK(seen.insert(Folded(entry.text)).second);
        }
    }
}

void CheckHelp(std::string_view ai, std::string_view level, std::string_view map, bool hasMap) {
    velmo::Workspace workspace;
    workspace.SetText(ScriptKind::Ai, ai);
    workspace.SetText(ScriptKind::Level, level);
    if (hasMap) {
        auto pairMap = std::make_shared<velmo::PairMap>();
        pairMap->entities = velmo::EntityIndex::Build(map);
        workspace.SetBesideMap(pairMap);
    }
    velmo::HoverSources sources;
    sources.Add(std::make_shared<velmo::ProblemHover>());
    sources.Add(std::make_shared<velmo::LanguageHover>());
    // Every 13th offset of the AI script, and its end.
    for (std::size_t offset = 0; offset <= ai.size();
         offset = offset == ai.size() ? offset + 1 : std::min(ai.size(), offset + 13)) {
        for (const velmo::HoverPart& part : sources.At(workspace, ScriptKind::Ai, offset)) {
            FUZZ_CHECK(!part.text.empty());
            FUZZ_CHECK(part.from <= part.to && part.to <= ai.size() + 1);
        }
        for (const velmo::Dialect dialect : {velmo::Dialect::Original, velmo::Dialect::Extended})
            for (const bool past : {false, true}) {
                const velmo::Signature signature =
                    velmo::SignatureAt(workspace.Model(ScriptKind::Ai), dialect, offset, past);
                if (signature.text.empty())
                    continue;
                FUZZ_CHECK(signature.argument.from <= signature.argument.to &&
                           signature.argument.to <= signature.text.size());
                FUZZ_CHECK(signature.start <= offset && signature.line >= 1);
            }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const velmo::fuzz::PairInput input = velmo::fuzz::SplitPairInput(data, size);
    const auto& parts = input.parts;
    const bool hasMap = input.hasMap;
    const velmo::EntityIndex index = velmo::EntityIndex::Build(parts[2]);
    const ScriptModel ai = velmo::ReadScript(parts[0], ScriptKind::Ai);
    const ScriptModel level = velmo::ReadScript(parts[1], ScriptKind::Level);
    const velmo::PairModels pair{ai, level};
    CheckLookups(pair, ai);
    CheckLookups(pair, level);
    CheckOutline(pair, parts[0].substr(0, 12));
    CheckContext(pair, hasMap ? &index : nullptr, parts[0]);
    CheckHelp(parts[0], parts[1], parts[2], hasMap);
    return 0;
}
