/*
 * Lays the named blocks and the events of both scripts out as one flat list and searches it. Build
 * writes the text of each entry into one string and keeps offsets into it; a folded copy of the
 * same length serves the search, so that one offset fits both. Filter splits the query into folded
 * terms, looks each up with Find in an entry's folded text and ranks the entries by how the terms
 * matched.
 */
#include "navigate/Outline.h"

#include "scan/EntityIndex.h"

namespace velmo {

namespace {

// A byte that continues a word: letters, digits and every byte above 127
// (which only quoted names hold).
bool ContinuesWord(char c) {
    // Capitals are missing from the test because it is run on folded text only. An underscore is
    // no word byte, so a word begins after it.
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte >= 128;
}

void AppendShown(std::string& out, std::string_view text) {
    // One byte is written for each byte read, so lengths stay those of the source.
    for (const char c : text)
        out += static_cast<unsigned char>(c) < 32 ? ' ' : c;
}

enum class Match { None, Inside, WordStart };

Match Find(std::string_view text, std::string_view term) {
    Match best = Match::None;
    // Goes on past a match inside a word, since a later one may begin a word. In "kessler_alarm"
    // the term "alarm" is found at 8 after an underscore and begins a word, while "arm" at 10
    // follows an l and is only inside.
    for (std::size_t at = text.find(term); at != std::string_view::npos;
         at = text.find(term, at + 1)) {
        if (at == 0 || !ContinuesWord(text[at - 1]))
            return Match::WordStart;
        best = Match::Inside;
    }
    return best;
}

} // namespace

Outline Outline::Build(PairModels pair) {
    Outline outline;
    outline.entries_.reserve(pair.ai.blocks.size() + pair.ai.events.size() +
                             pair.level.blocks.size() + pair.level.events.size());
    for (const ScriptModel* model : {&pair.ai, &pair.level}) {
        for (std::uint32_t b = 0; b < model->blocks.size(); ++b) {
            const ScriptBlock& block = model->blocks[b];
            // A block without a name is left out together with its events.
            if (block.name == kNoWord)
                continue;
            // A header of several names shows them all, so that the filter
            // finds the block by any of them.
            const auto nameOffset = static_cast<std::uint32_t>(outline.texts_.size());
            for (const std::uint32_t word : NameWords(block)) {
                if (word > block.name)
                    outline.texts_ += ' ';
                AppendShown(outline.texts_, model->Source(model->words[word]));
            }
            const auto nameLength = static_cast<std::uint32_t>(outline.texts_.size() - nameOffset);
            // This blank is part of the layout: Header starts one byte after the name even for a
            // block, and that start must not lie past the end of the string.
            outline.texts_ += ' ';
            outline.entries_.push_back(
                {b, kNoWord, PlaceOf(*model, block.name), nameOffset, nameLength, 0});
            for (std::uint32_t e = block.firstEvent; e < block.firstEvent + block.eventCount; ++e) {
                const ScriptEvent& event = model->events[e];
                if (event.headerWordCount == 0)
                    continue;
                // An event's entry repeats the block's name before its header.
                const auto offset = static_cast<std::uint32_t>(outline.texts_.size());
                // Positions are kept, not views, as the string may move while it grows. With
                // "guard" at 0, its event `trigger alarm` starts at 6, its header at 12 with
                // length 13, and the next entry at 26.
                outline.texts_.append(outline.texts_, nameOffset, nameLength);
                outline.texts_ += ' ';
                const std::size_t headerStart = outline.texts_.size();
                for (std::uint32_t w = 0; w < event.headerWordCount; ++w) {
                    if (w > 0)
                        outline.texts_ += ' ';
                    AppendShown(outline.texts_,
                                model->Source(model->words[event.firstHeaderWord + w]));
                }
                outline.entries_.push_back(
                    {b, e, PlaceOf(*model, event.firstHeaderWord), offset, nameLength,
                     static_cast<std::uint32_t>(outline.texts_.size() - headerStart)});
                outline.texts_ += ' ';
            }
        }
    }
    // Folding goes byte for byte, so the offsets of texts_ hold here as well.
    outline.folded_ = outline.texts_;
    for (char& c : outline.folded_)
        c = FoldNameByte(c);
    return outline;
}

std::size_t Outline::IndexOf(ScriptKind file, std::uint32_t block, std::uint32_t event) const {
    std::size_t blockEntry = entries_.size();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (entry.place.file != file || entry.block != block)
            continue;
        if (entry.event == event)
            return i;
        // Remembered in case the event has no entry, as one with an empty header.
        if (entry.event == kNoWord)
            blockEntry = i;
    }
    return blockEntry;
}

std::vector<std::uint32_t> Outline::Filter(std::string_view query) const {
    std::vector<std::string> terms;
    std::size_t at = 0;
    while (at < query.size()) {
        while (at < query.size() && static_cast<unsigned char>(query[at]) <= 32)
            ++at;
        std::size_t end = at;
        while (end < query.size() && static_cast<unsigned char>(query[end]) > 32)
            ++end;
        if (end > at) {
            std::string term(query.substr(at, end - at));
            for (char& c : term)
                c = FoldNameByte(c);
            terms.push_back(std::move(term));
        }
        at = end;
    }

    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> later;
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        const std::string_view text = Folded(entries_[i]);
        // With no terms both flags stay true, so an empty query puts every entry in the first
        // group.
        bool all = true;
        bool starts = true;
        for (const std::string& term : terms) {
            const Match match = Find(text, term);
            if (match == Match::None) {
                all = false;
                break;
            }
            // One term found only inside a word is enough to move the entry to the second group:
            // "kess arm" on "kessler trigger alarm" lands there because of "arm".
            starts = starts && match == Match::WordStart;
        }
        if (!all)
            continue;
        (starts ? first : later).push_back(i);
    }
    first.insert(first.end(), later.begin(), later.end());
    return first;
}

} // namespace velmo
