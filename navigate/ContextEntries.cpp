/*
 * Works out the completion list for the word being typed from the words that stand before it.
 * LineWords cuts the start of the line into words or refuses it, ContextEntries picks the source
 * of names by the first word and the number of words, and Entries gathers them without repeats.
 * After `trigger` the scripts are read before the map, so a script's spelling of a name wins over
 * the map's.
 */
#include "navigate/ContextEntries.h"

#include "scan/EntityIndex.h"

#include <unordered_set>

namespace velmo {

namespace {

// The words of a line's start as the game separates them (bytes up to the
// blank and above 127); stops at a comment. false when a quote or a comment
// stands among them: no context is read from those.
bool LineWords(std::string_view line, std::vector<std::string_view>& words) {
    std::size_t at = 0;
    while (at < line.size()) {
        const auto byte = static_cast<unsigned char>(line[at]);
        if (byte <= 32 || byte >= 128) {
            ++at;
            continue;
        }
        // Quotes and comments are looked for only where a word begins: `trigger //x` is refused,
        // while `trigger//x` passes as one word.
        if (line[at] == '"' || line.substr(at, 2) == "//" || line.substr(at, 2) == "/*")
            return false;
        std::size_t end = at;
        while (end < line.size() && static_cast<unsigned char>(line[end]) > 32 &&
               static_cast<unsigned char>(line[end]) < 128)
            ++end;
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return true;
}

// Entries without repeats, as NamesEqual tells them apart.
class Entries {
public:
    void Add(std::string_view name) {
        if (name.empty())
            return;
        std::string folded(name);
        for (char& c : folded)
            c = FoldNameByte(c);
        // The folded copy serves only the comparison; the list keeps the spelling that came first,
        // so after `Guard` a later `guard` is dropped.
        if (seen_.insert(std::move(folded)).second)
            entries_.emplace_back(name);
    }
    std::vector<std::string> Take() { return std::move(entries_); }

private:
    std::unordered_set<std::string> seen_;
    std::vector<std::string> entries_;
};

void AddMapNames(Entries& entries, const EntityIndex& map, EntityIndex::Key first,
                 EntityIndex::Key second) {
    // One key is read from all entities before the other, so the first key's names lead the list.
    for (const EntityIndex::Key key : {first, second})
        for (std::size_t entity = 0; entity < map.size(); ++entity)
            entries.Add(map.Value(entity, key));
}

} // namespace

std::vector<std::string> ContextEntries(PairModels pair, const EntityIndex* map,
                                        std::string_view lineBeforeWord) {
    std::vector<std::string_view> words;
    // Besides refusing a third word, this makes words[0] valid for the tests below.
    if (!LineWords(lineBeforeWord, words) || words.empty() || words.size() > 2)
        return {};
    Entries entries;
    if (NamesEqual(words[0], "trigger") && words.size() == 1) {
        for (const ScriptModel* model : {&pair.ai, &pair.level})
            for (const ScriptBlock& block : model->blocks)
                if (block.name != kNoWord)
                    entries.Add(model->Text(block.name));
        if (map != nullptr)
            AddMapNames(entries, *map, EntityIndex::Key::Ainame, EntityIndex::Key::Scriptname);
    } else if (NamesEqual(words[0], "trigger")) {
        for (const ScriptModel* model : {&pair.ai, &pair.level}) {
            // Only the first block of that name in each file counts, but both files add their
            // events.
            const std::uint32_t block = FirstBlockNamed(*model, words[1]);
            if (block == kNoWord)
                continue;
            for (const ScriptEvent& event : model->Events(model->blocks[block]))
                if (model->IsTriggerEvent(event))
                    entries.Add(model->Text(event.firstHeaderWord + 1));
        }
    } else if (NamesEqual(words[0], "alertentity") && words.size() == 1 && map != nullptr) {
        AddMapNames(entries, *map, EntityIndex::Key::Targetname, EntityIndex::Key::Ainame);
    }
    return entries.Take();
}

} // namespace velmo
