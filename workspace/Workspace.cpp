/*
 * Keeps the texts of a script pair together with their models and problems, and does as little
 * reading and checking again as an edit allows. SetText, Edit, the map setters and the dialect
 * choice just note what is due; the queries that need a model or problems call Check, which
 * catches up first. Check reads the changed segments, updates the pair's names, moves the problems
 * that stay, checks what was read again and then the segments that look up a changed name. A whole
 * text, another map or another dialect leads to CheckAll instead. The per-segment lists of File
 * are parallel to the model's segments and have to be spliced together, and listeners hear of each
 * replaced range of problems.
 */
#include "workspace/Workspace.h"

#include "core/Failure.h"
#include "core/FileBytes.h"
#include "core/ParallelTasks.h"
#include "core/ScriptPair.h"
#include "language/Limits.h"
#include "scan/MapLines.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <unordered_map>

namespace velmo {

namespace {

// Stands for the old end when what was read again reaches the end of the text: no related place
// lies at or past it, so none is taken for one behind the segments read again.
constexpr std::size_t kNowhere = std::numeric_limits<std::size_t>::max();

// Segments of fewer actions are checked on the calling thread alone.
constexpr std::size_t kActionsForThreads = 4000;

std::size_t CountErrors(const std::vector<ScriptProblem>& problems) {
    return std::size_t(std::count_if(problems.begin(), problems.end(), [](const ScriptProblem& p) {
        return p.severity == Severity::Error;
    }));
}

// The offset where segment `segment` starts.
std::size_t SegmentOffset(const ScriptModel& model, std::size_t segment) {
    // The first segment owns the bytes before its first word too, and needs no word for its start
    // to be known.
    return segment == 0 ? 0 : model.words[model.segments[segment].firstWord].offset;
}

// The sum is made in signed 64 bits so that a negative `by` works on an unsigned value; the result
// must not fall below zero.
void Shift(std::uint32_t& value, std::int64_t by) {
    value = static_cast<std::uint32_t>(std::int64_t(value) + by);
}

void Shift(std::size_t& value, std::int64_t by) {
    value = static_cast<std::size_t>(std::int64_t(value) + by);
}

// Entries [first, end) of `list` give way to `fresh`; the later ones move
// once.
template <typename T>
void Splice(std::vector<T>& list, std::size_t first, std::size_t end, std::vector<T>& fresh) {
    // Putting 1 entry in the place of 3 erases the last 2 of them and overwrites the first;
    // putting 3 in the place of 1 inserts 2 blank ones at `end` and overwrites all 3. The entries
    // of `fresh` are moved from, so whatever is needed of them must be read before the call.
    const std::size_t count = end - first;
    if (fresh.size() < count)
        list.erase(list.begin() + std::ptrdiff_t(first + fresh.size()),
                   list.begin() + std::ptrdiff_t(end));
    else if (fresh.size() > count)
        list.insert(list.begin() + std::ptrdiff_t(end), fresh.size() - count, T());
    std::move(fresh.begin(), fresh.end(), list.begin() + std::ptrdiff_t(first));
}

// A place of a word, moved `by` bytes: true when a word of the same length
// stands there in `model`, whose line and column it then takes.
bool MovedWord(const ScriptModel& model, RelatedPlace& place, std::int64_t by) {
    // The search relies on the model's words being in offset order. `place` is written after the
    // test has passed, so a false result leaves it as it was.
    const std::size_t offset = std::size_t(std::int64_t(place.offset) + by);
    const auto word = std::lower_bound(
        model.words.begin(), model.words.end(), offset,
        [](const ScriptWord& w, std::size_t at) { return std::size_t(w.offset) < at; });
    if (word == model.words.end() || word->offset != offset || word->length != place.length)
        return false;
    place.offset = offset;
    place.line = word->line;
    place.column = word->column;
    return true;
}

} // namespace

const MapNames& PairMap::Names() const {
    // Checks on several threads may ask at the same time: one gathers while the others wait. It
    // happens once, so `entities` and `companions` must be complete before the first call; names
    // of companions added later would not show up.
    std::call_once(gathered_, [this] { names_ = MapNames(entities, companions); });
    return names_;
}

std::vector<std::string> CompanionEntityFiles(const std::string& mapPath) {
    // For `maps/a.map` the list holds `maps/SKILL/a.ents` for each skill folder and ends with
    // `maps/a.ents`. The paths are made up from the name alone; whether a file is there is left to
    // the caller.
    const std::filesystem::path map(mapPath);
    const std::string name = map.stem().string();
    const std::filesystem::path folder = map.parent_path();
    std::vector<std::string> paths;
    // Per skill first, as the game tries them, then the one beside the map.
    for (const std::string_view skill : SkillFolders())
        paths.push_back((folder / std::string(skill) / (name + ".ents")).string());
    paths.push_back((folder / (name + ".ents")).string());
    return paths;
}

void ReadCompanionEntities(PairMap& map) {
    map.companions.clear();
    map.companionPaths.clear();
    for (const std::string& companion : CompanionEntityFiles(map.path)) {
        std::error_code error;
        // The error_code form does not throw, so a folder that is missing or cannot be searched is
        // passed over like a missing file.
        if (!std::filesystem::is_regular_file(companion, error))
            continue;
        try {
            const std::string bytes = ReadFileBytes(companion);
            // Build comes before both additions, so a Failure from it or from the reading adds to
            // neither list, and companions[i] stays the one read from companionPaths[i].
            map.companions.push_back(EntityIndex::Build(bytes));
            map.companionPaths.push_back(companion);
        } catch (const Failure&) {
            // An entity file that cannot be read adds no names; the map's
            // own still count.
        }
    }
}

std::shared_ptr<const PairMap> ReadPairMap(const std::string& path, bool keepBytes) {
    const std::shared_ptr<const MapBytes> bytes = ReadMapBytes(OpenFileForReading(path), path);
    EntityIndex::Parts parts(bytes->Bytes());
    // The parts are read as separate tasks and joined by Result afterwards. The shrink check
    // stands between the two, so when it throws, no map is made from those bytes.
    RunTasks(parts.PartCount(), 0, [&](std::size_t k) { parts.ReadPart(k); });
    ThrowIfShrunk(*bytes, path);
    auto map = std::make_shared<PairMap>();
    map->path = path;
    map->entities = parts.Result();
    if (keepBytes)
        map->bytes = bytes;
    ReadCompanionEntities(*map);
    // Gathers the names now, on the thread that reads the map, so that the first check against it
    // does not have to.
    map->Names();
    return map;
}

std::string MapBesidePair(std::string_view aiPath) {
    // A pair without a path has no map beside it, and the empty answer says so; replacing the
    // extension of nothing would not.
    if (aiPath.empty())
        return {};
    return ReplaceExtension(aiPath, ".map");
}

// One file of the pair: its text, its model, and its problems segment by
// segment.
struct Workspace::File {
    ScriptKind kind = ScriptKind::Ai;
    std::string text;
    ScriptModel model;
    // What to read: the whole text, or the edits since the last reading,
    // covered by one edit.
    bool readWhole = true;
    bool editPending = false;
    // `offset` and `removed` count bytes of the text as last read, `inserted` counts bytes of the
    // present text. It means something just while editPending is set.
    TextEdit covering;
    // Its problems in place order, segment by segment: `starts[s]` is the
    // first of segment s, and one more entry holds their count.
    std::vector<ScriptProblem> problems;
    // With 2, 0 and 1 problems in three segments this is 0, 2, 2, 3: segment s owns [starts[s],
    // starts[s + 1]), which may be empty. The last entry must move along with the others, or the
    // last segment's range is wrong.
    std::vector<std::uint32_t> starts{0};
    // Per segment: its SegmentNamesPrint, its blocks' names (folded) and the
    // names its checks look up (NameHash, sorted).
    std::vector<std::uint64_t> prints;
    std::vector<std::vector<PairNames::BlockName>> blockNames;
    std::vector<std::vector<std::uint64_t>> lookups;
    // How many segments look each name up.
    std::unordered_map<std::uint64_t, std::uint32_t> lookupCounts;
    // Per segment, the things only the extended game reads (ExtendedFeatures),
    // and their sum.
    std::vector<std::uint32_t> features;
    std::uint64_t featureCount = 0;

    // Segments [first, first + removed) of the counts gave way to the
    // model's [first, first + added).
    void CountFeatures(std::uint32_t first, std::uint32_t removed, std::uint32_t added) {
        // The counts do not reach as far as the splice says, so they do not belong to the segments
        // before it. All of them are dropped and the whole model is counted anew.
        if (first + removed > features.size()) {
            first = 0;
            removed = std::uint32_t(features.size());
            added = SegmentCount();
        }
        std::vector<std::uint32_t> fresh;
        fresh.reserve(added);
        // The old counts leave the sum before Splice overwrites them.
        for (std::uint32_t s = first; s < first + removed; ++s)
            featureCount -= features[s];
        for (std::uint32_t s = first; s < first + added; ++s) {
            fresh.push_back(ExtendedFeatures(model, s));
            featureCount += fresh.back();
        }
        Splice(features, first, first + removed, fresh);
    }
    // Per problem and file of the pair: the end of its furthest related
    // place in that file, 0 for none; a short list to pass over when an
    // edit leaves a problem's places where they are.
    std::vector<std::uint32_t> reach[2];

    static std::uint32_t ReachInto(const ScriptProblem& problem, PlaceFile file) {
        std::uint32_t reach = 0;
        for (const RelatedPlace& place : problem.related)
            if (place.file == file)
                reach = std::max(reach, std::uint32_t(place.offset + place.length));
        return reach;
    }

    // Problems [first, end) give way to `fresh`.
    void ReplaceProblems(std::uint32_t first, std::uint32_t end,
                         std::vector<ScriptProblem>& fresh) {
        // The reaches are taken while `fresh` still holds its problems; the last Splice moves them
        // out. Both reach lists and `problems` get the same range, so one index serves all three.
        for (int target = 0; target < 2; ++target) {
            std::vector<std::uint32_t> added;
            added.reserve(fresh.size());
            for (const ScriptProblem& problem : fresh)
                added.push_back(ReachInto(problem, PlaceFile(target)));
            Splice(reach[target], first, end, added);
        }
        // The later problems move once, where the count changes.
        Splice(problems, first, end, fresh);
    }

    void CountLookups(const std::vector<std::uint64_t>& names, int by) {
        for (const std::uint64_t name : names) {
            // A name whose count drops to zero is erased, so its mere presence tells that some
            // segment looks it up. The names passed in must be unique per segment, and a count of
            // -1 must match an earlier 1.
            std::uint32_t& count = lookupCounts[name];
            count = std::uint32_t(std::int64_t(count) + by);
            if (count == 0)
                lookupCounts.erase(name);
        }
    }

    std::uint32_t SegmentCount() const { return std::uint32_t(model.segments.size()); }
    std::uint32_t BlocksOf(std::uint32_t segment) const {
        const std::uint32_t end = segment + 1 == model.segments.size()
                                      ? std::uint32_t(model.blocks.size())
                                      : model.segments[segment + 1].firstBlock;
        return end - model.segments[segment].firstBlock;
    }

    // The problems of segments [first, first + count) of the model, checked,
    // with what the segments' caches hold.
    struct Checked {
        std::vector<ScriptProblem> problems;
        std::vector<std::uint32_t> counts;
        std::vector<std::uint64_t> prints;
        std::vector<std::vector<PairNames::BlockName>> blockNames;
        std::vector<std::vector<std::uint64_t>> lookups;
    };
    Checked CheckSegments(const Workspace& workspace, std::uint32_t first,
                          std::uint32_t count) const {
        // Many segments are checked in stretches on several threads, each
        // stretch's results then put after the one before.
        const std::uint32_t end = first + count;
        // A segment's firstAction and that of the one after the range give the number of actions
        // without a walk over the segments; at the end of the model the total stands in.
        const std::size_t actions =
            (end < model.segments.size() ? model.segments[end].firstAction : model.actions.size()) -
            (count > 0 ? model.segments[first].firstAction : 0);
        const int threads = actions < kActionsForThreads ? 1 : DefaultThreads();
        // 8000 actions on 4 threads give 8000 / 16 + 1 = 501: a stretch ends at the first segment
        // that starts 501 or more actions after the stretch did. Stretches therefore hold whole
        // segments, and one long segment can make a stretch much larger than that.
        const std::size_t perStretch = actions / (std::size_t(threads) * 4) + 1;
        std::vector<std::uint32_t> starts{first};
        for (std::uint32_t s = first + 1; s < end && threads > 1; ++s)
            if (model.segments[s].firstAction - model.segments[starts.back()].firstAction >=
                perStretch)
                starts.push_back(s);
        // The results have their slots before the tasks start, and a task writes to its own slot,
        // so no lock is needed.
        std::vector<Checked> parts(starts.size());
        RunTasks(starts.size(), threads, [&](std::size_t p) {
            const std::uint32_t stop = p + 1 < starts.size() ? starts[p + 1] : end;
            parts[p] = CheckStretch(workspace, starts[p], stop);
        });
        if (parts.size() == 1)
            return std::move(parts.front());
        Checked checked;
        const auto append = [](auto& to, auto& from) {
            to.insert(to.end(), std::make_move_iterator(from.begin()),
                      std::make_move_iterator(from.end()));
        };
        // Joined in stretch order, whichever task ended first: `counts` is later summed into
        // `starts`, which is right only while the problems lie in segment order.
        for (Checked& part : parts) {
            append(checked.problems, part.problems);
            append(checked.counts, part.counts);
            append(checked.prints, part.prints);
            append(checked.blockNames, part.blockNames);
            append(checked.lookups, part.lookups);
        }
        return checked;
    }

    // Segments [first, end), on the calling thread.
    Checked CheckStretch(const Workspace& workspace, std::uint32_t first, std::uint32_t end) const {
        Checked checked;
        std::vector<ScriptProblem> checks;
        for (std::uint32_t s = first; s < end; ++s) {
            checks.clear();
            // This reference holds until the next emplace_back, which comes in the next round of
            // the loop.
            std::vector<std::uint64_t>& lookups = checked.lookups.emplace_back();
            // A check gets both models and the pair's names, so both files must be read and
            // `names_` brought up to date before a segment of either is checked. Several threads
            // may be in here at once; they read the workspace and write to their own `checked`.
            CheckSegment(workspace.FileOf(ScriptKind::Ai).model,
                         workspace.FileOf(ScriptKind::Level).model, kind, s, workspace.NamesOfMap(),
                         workspace.dialect_, workspace.names_, SegmentChecks::All, checks,
                         &lookups);
            // CheckNamesAgain searches this list by halves, which needs it sorted, and
            // CountLookups counts segments rather than uses, which needs each name once.
            SortUnique(lookups);
            std::vector<ScriptProblem> segment = SegmentProblems(model, s, std::move(checks));
            checks = {};
            checked.counts.push_back(std::uint32_t(segment.size()));
            checked.problems.insert(checked.problems.end(),
                                    std::make_move_iterator(segment.begin()),
                                    std::make_move_iterator(segment.end()));
            checked.prints.push_back(SegmentNamesPrint(model, s));
            checked.blockNames.push_back(
                PairNames::BlockNames(model, model.segments[s].firstBlock, BlocksOf(s)));
        }
        return checked;
    }

    static void SortUnique(std::vector<std::uint64_t>& values) {
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
    }
};

Workspace::Workspace() {
    // The order is relied on below: index 0 is the Ai file and 1 the Level file, in `files_` as in
    // the `reach` lists.
    for (int i = 0; i < 2; ++i) {
        files_[i] = std::make_unique<File>();
        files_[i]->kind = i == 0 ? ScriptKind::Ai : ScriptKind::Level;
    }
}

// Defaulted here, after File's definition, since deleting a File needs the full type.
Workspace::~Workspace() = default;

void Workspace::AddListener(Listener* listener) {
    // The pointer is kept as it is and not owned: a listener must be removed before it goes away.
    // One added twice is told twice, and one removal takes out both entries.
    listeners_.push_back(listener);
}

void Workspace::RemoveListener(Listener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

template <typename Call> void Workspace::Tell(Call call) {
    // A listener may remove itself while it is told.
    const std::vector<Listener*> listeners = listeners_;
    // The copy keeps the loop steady while the list changes. A listener removed by an earlier one
    // in this round is found missing and not called; one added during the round is first told the
    // next time.
    for (Listener* listener : listeners)
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end())
            call(*listener);
}

// ---------------------------------------------------------------- texts

void Workspace::SetText(ScriptKind kind, std::string_view bytes) {
    File& file = FileOf(kind);
    file.text.assign(bytes);
    // Reading the whole text covers whatever edits were pending, so the covering edit is dropped.
    // The model and the problems stay those of the earlier text until Check runs.
    file.readWhole = true;
    file.editPending = false;
    ++revision_;
    Tell([&](Listener& listener) { listener.TextChanged(kind); });
}

void Workspace::Edit(ScriptKind kind, std::size_t offset, std::size_t removed,
                     std::string_view inserted) {
    File& file = FileOf(kind);
    // The second test subtracts instead of adding `offset` and `removed`, whose sum could wrap
    // around; the first test has made sure that the subtraction cannot.
    if (offset > file.text.size() || removed > file.text.size() - offset) {
        // Not this text's edit: read it whole as it is.
        file.readWhole = true;
    } else {
        file.text.replace(offset, removed, inserted);
        if (!file.readWhole) {
            // The edits since the last reading as one: the bytes before
            // `offset` and after `offset + inserted` are as they were.
            TextEdit& covering = file.covering;
            // A first edit is taken as it is. Later edits are given in the text as it stands after
            // the earlier ones, so they have to be merged with the covering edit before they can
            // be compared with the text last read.
            if (!file.editPending) {
                covering = {offset, removed, inserted.size()};
            } else {
                // Take a covering edit {10, 2, 5} and a new one at 12 that removes 1 byte and
                // inserts 3. The covered bytes end at 15, past the removed ones, so the new end is
                // 15 - 1 + 3 = 17. The result is {10, 2, 7}.
                const std::size_t end = covering.offset + covering.inserted;
                std::size_t newEnd;
                if (end <= offset)
                    newEnd = offset + inserted.size();
                else if (end >= offset + removed)
                    newEnd = end - removed + inserted.size();
                else
                    newEnd = offset + inserted.size();
                // The whole change in length since the last reading, here 5 - 2 + 3 - 1 = 5. It
                // gives `removed` below as 7 - 5 = 2, without the old text at hand.
                const std::int64_t shift = std::int64_t(covering.inserted) -
                                           std::int64_t(covering.removed) +
                                           std::int64_t(inserted.size()) - std::int64_t(removed);
                // Bytes between two distant edits count as replaced as well: {10, 0, 1} and one
                // byte inserted at 50 become {10, 39, 41}.
                const std::size_t start = std::min(covering.offset, offset);
                newEnd = std::max(newEnd, offset + inserted.size());
                covering.offset = start;
                covering.inserted = newEnd - start;
                covering.removed = std::size_t(std::int64_t(covering.inserted) - shift);
            }
            file.editPending = true;
        }
    }
    ++revision_;
    Tell([&](Listener& listener) { listener.TextChanged(kind); });
}

std::string_view Workspace::Text(ScriptKind kind) const {
    // No Check here, since the text itself is current as soon as it is set. The view points into
    // it and is good until the next SetText or Edit of this file.
    return FileOf(kind).text;
}

const ScriptModel& Workspace::Model(ScriptKind kind) {
    // The reference is to the model kept here, which later checks rewrite in place, so places
    // taken from it hold until the text or the dialect changes.
    Check();
    return FileOf(kind).model;
}

PairModels Workspace::Models() {
    Check();
    return {FileOf(ScriptKind::Ai).model, FileOf(ScriptKind::Level).model};
}

// ---------------------------------------------------------------- the map

void Workspace::SetPairPath(std::string aiPath) {
    // Changes what WantedMapPath answers and nothing else: a map already set stays until another
    // is handed over.
    pairPath_ = std::move(aiPath);
}

void Workspace::ChooseMap(std::shared_ptr<const PairMap> map) {
    const PairMap* before = Map();
    // The address before is compared with the one after, so setting the same map again costs no
    // new check. With null the map beside the pair comes back into force, if there is one.
    chosenMap_ = std::move(map);
    if (Map() != before)
        MapReplaced();
}

void Workspace::SetBesideMap(std::shared_ptr<const PairMap> map) {
    const PairMap* before = Map();
    // While a chosen map is in force Map() does not change here, so nothing is checked again and
    // no listener is told.
    besideMap_ = std::move(map);
    if (Map() != before)
        MapReplaced();
}

void Workspace::MapReplaced() {
    // The names of the map go into the checks of both files, so problems from the earlier map
    // cannot be kept in part.
    checkAll_ = true;
    Tell([](Listener& listener) { listener.MapChanged(); });
}

std::string Workspace::WantedMapPath() const {
    if (chosenMap_)
        return chosenMap_->path;
    return MapBesidePair(pairPath_);
}

const PairMap* Workspace::Map() const {
    if (chosenMap_)
        return chosenMap_.get();
    return besideMap_.get();
}

std::shared_ptr<const PairMap> Workspace::SharedMap() const {
    // For callers that must keep the map alive after another one takes its place; the plain
    // pointer from Map() does not do that.
    return chosenMap_ ? chosenMap_ : besideMap_;
}

const EntityIndex* Workspace::Entities() const {
    const PairMap* map = Map();
    return map != nullptr ? &map->entities : nullptr;
}

const MapNames* Workspace::NamesOfMap() const {
    const PairMap* map = Map();
    return map != nullptr ? &map->Names() : nullptr;
}

// ---------------------------------------------------------------- dialect

void Workspace::SetDialectChoice(DialectChoice choice) {
    if (choice == choice_)
        return;
    choice_ = choice;
    // Leads Check past its early return. Check then works out the dialect and reads both texts
    // again if it differs from the one they were read in.
    checkAll_ = true;
}

Dialect Workspace::DialectNow() const {
    switch (choice_) {
    case DialectChoice::Original:
        return Dialect::Original;
    case DialectChoice::Extended:
        return Dialect::Extended;
    case DialectChoice::Auto:
        break;
    }
    // One such feature in either file is enough to make the pair Extended. The sums must be up to
    // date, which is why Check asks after it has read the texts.
    for (const auto& file : files_)
        if (file->featureCount > 0)
            return Dialect::Extended;
    return Dialect::Original;
}

Dialect Workspace::dialect() {
    Check();
    return dialect_;
}

std::string Workspace::DialectReason() {
    Check();
    // Names the first feature in segment order, the Ai file before the Level file. The stored
    // counts find the segment, so the model is searched again for that segment alone. With a fixed
    // choice no feature is named.
    if (choice_ == DialectChoice::Auto)
        for (const auto& file : files_)
            for (std::uint32_t s = 0; file->featureCount > 0 && s < file->features.size(); ++s) {
                if (file->features[s] == 0)
                    continue;
                ExtendedFeature first;
                ExtendedFeatures(file->model, s, &first);
                return velmo::DialectReason(choice_, &first);
            }
    return velmo::DialectReason(choice_, nullptr);
}

// ---------------------------------------------------------------- problems

bool Workspace::CheckDue() const {
    if (checkAll_)
        return true;
    for (const auto& file : files_)
        if (file->readWhole || file->editPending)
            return true;
    return false;
}

void Workspace::Check() {
    // The flags are cleared before listeners hear of problems, so a query made from
    // ProblemsChanged returns here instead of starting a second check.
    if (!CheckDue())
        return;
    std::vector<Read> reads;
    std::vector<std::uint64_t> changed;
    // Texts set whole are read anew, two large ones on two threads.
    File* const whole[2] = {files_[0]->readWhole ? files_[0].get() : nullptr,
                            files_[1]->readWhole ? files_[1].get() : nullptr};
    ReadWhole(whole);
    for (const auto& owned : files_) {
        File& file = *owned;
        if (file.readWhole) {
            file.readWhole = false;
            file.editPending = false;
            checkAll_ = true;
            continue;
        }
        if (!file.editPending)
            continue;
        file.editPending = false;
        Read read;
        read.file = &file;
        read.edit = file.covering;
        // The model is changed in place. The splice says that the old segments [first, first +
        // removed) became [first, first + added), and how far the later text moved; `starts`,
        // `prints`, `blockNames` and `lookups` still describe the old segments until CheckSplice.
        read.splice = ReReadScript(file.model, file.text, file.covering);
        file.CountFeatures(read.splice.first, read.splice.removed, read.splice.added);
        // CheckAll will build the names and the per-segment lists from nothing, so the steps that
        // bring them up to date piece by piece are left out.
        if (checkAll_)
            continue;
        const ReadSplice& splice = read.splice;
        const ScriptModel& model = file.model;
        read.oldStart = SegmentOffset(model, splice.first);
        const std::uint32_t tail = splice.first + splice.added;
        // The first segment after those read again is taken back to its old place: if it starts at
        // 120 now and offsetShift is 5, the old end is 115. Related places still hold old offsets
        // and are compared with this.
        read.oldEnd =
            tail < model.segments.size()
                ? std::size_t(std::int64_t(SegmentOffset(model, tail)) - splice.offsetShift)
                : kNowhere;
        // When the blocks read again are not those that were there, with
        // the same names and `trigger` events, the names the checks look up
        // change.
        std::vector<PairNames::BlockName> removedNames;
        for (std::uint32_t s = splice.first; s < splice.first + splice.removed; ++s)
            removedNames.insert(removedNames.end(), file.blockNames[s].begin(),
                                file.blockNames[s].end());
        const std::uint32_t firstBlock = model.segments[splice.first].firstBlock;
        const std::uint32_t added =
            (tail < model.segments.size() ? model.segments[tail].firstBlock
                                          : std::uint32_t(model.blocks.size())) -
            firstBlock;
        if (!SameBlocks(file, read, removedNames, added))
            names_.Update(model, firstBlock, std::uint32_t(removedNames.size()), added,
                          removedNames, changed);
        reads.push_back(std::move(read));
    }
    // The dialect follows the texts: when it changes, both files are read
    // again in it (each reading notes the same things only the extended
    // game reads, so the choice stays) and every check runs again.
    const Dialect dialect = DialectNow();
    // The splices gathered above no longer fit after this, which does no harm since checkAll_
    // keeps them from being used.
    if (dialect != dialect_) {
        dialect_ = dialect;
        File* const both[2] = {files_[0].get(), files_[1].get()};
        ReadWhole(both);
        checkAll_ = true;
    }
    if (checkAll_) {
        CheckAll();
        return;
    }
    // First the problems that stay move with the texts, then those of what
    // was read again are found anew, then those that looked up names that
    // changed.
    for (const Read& read : reads)
        MoveProblems(read, changed);
    // This waits until the moves for both files are done. A problem found here already has its
    // places in the present texts, and a later move would shift them a second time.
    for (const Read& read : reads)
        CheckSplice(*read.file, read.splice);
    // MoveProblems may have added names to those from the pair's names, some of them more than
    // once.
    File::SortUnique(changed);
    if (!changed.empty())
        CheckNamesAgain(reads, changed);
}

bool Workspace::SameBlocks(const File& file, const Read& read,
                           const std::vector<PairNames::BlockName>& removedNames,
                           std::uint32_t added) const {
    const ReadSplice& splice = read.splice;
    const std::uint32_t tail = splice.first + splice.added;
    // `prints` is still that of the old segments, so s may be compared just while it lies within
    // the old range; a further segment means that the blocks differ.
    for (std::uint32_t s = splice.first; s < tail; ++s)
        if (s - splice.first >= splice.removed ||
            SegmentNamesPrint(file.model, s) != file.prints[s])
            return false;
    if (splice.added != splice.removed || added != removedNames.size())
        return false;
    // Each block's name where the edit moved the one before.
    const std::uint32_t firstBlock = file.model.segments[splice.first].firstBlock;
    const std::size_t editEnd = read.edit.offset + read.edit.removed;
    const std::int64_t shift = std::int64_t(read.edit.inserted) - std::int64_t(read.edit.removed);
    for (std::uint32_t b = 0; b < added; ++b) {
        const ScriptBlock& block = file.model.blocks[firstBlock + b];
        if ((block.name != kNoWord) != removedNames[b].named)
            return false;
        if (block.name == kNoWord)
            continue;
        const std::size_t before = removedNames[b].offset;
        std::size_t moved = before;
        // When 2 bytes at 100 become 5, a name at 110 must now be at 113. A name of 4 bytes at 95
        // ends at 99 and must stay; one of 8 bytes reaches 103, into the edit, and counts as
        // changed.
        if (before >= editEnd)
            moved = std::size_t(std::int64_t(before) + shift);
        else if (before + file.model.words[block.name].length > read.edit.offset)
            return false;
        if (moved != file.model.words[block.name].offset)
            return false;
    }
    return true;
}

void Workspace::ReadWhole(File* const files[2]) {
    // Two threads are used when both files are to be read and together exceed 65536 bytes. A task
    // writes to its own File and shares just the dialect, which does not change meanwhile.
    const bool large =
        files[0] && files[1] && files[0]->text.size() + files[1]->text.size() > 64 * 1024;
    RunTasks(2, large ? 2 : 1, [&](std::size_t f) {
        File* file = files[f];
        if (file == nullptr)
            return;
        ReadScript(file->text, file->kind, dialect_, file->model);
        file->CountFeatures(0, std::uint32_t(file->features.size()), file->SegmentCount());
    });
}

void Workspace::CheckAll() {
    checkAll_ = false;
    const ScriptModel& ai = FileOf(ScriptKind::Ai).model;
    const ScriptModel& level = FileOf(ScriptKind::Level).model;
    // Built before the tasks below start, since the checks of both files read these names.
    names_ = PairNames(ai, level);
    // The two files at the same time when both are large.
    File::Checked both[2];
    const bool large =
        ai.actions.size() >= kActionsForThreads && level.actions.size() >= kActionsForThreads;
    RunTasks(2, large ? 2 : 1, [&](std::size_t f) {
        both[f] = files_[f]->CheckSegments(*this, 0, files_[f]->SegmentCount());
    });
    // Neither file's lists are touched before both results are there, because the checks still
    // read both models.
    for (int f = 0; f < 2; ++f) {
        File& file = *files_[f];
        File::Checked& checked = both[f];
        const std::size_t before = file.problems.size();
        // The problems and their reaches are emptied together, so that the empty range [0, 0) of
        // ReplaceProblems fits all three lists.
        file.problems.clear();
        file.reach[0].clear();
        file.reach[1].clear();
        file.ReplaceProblems(0, 0, checked.problems);
        // A running sum: counts 2, 0, 1 give 0, 2, 2, 3.
        file.starts.assign(1, 0);
        for (const std::uint32_t count : checked.counts)
            file.starts.push_back(file.starts.back() + count);
        file.prints = std::move(checked.prints);
        file.blockNames = std::move(checked.blockNames);
        file.lookups = std::move(checked.lookups);
        file.lookupCounts.clear();
        for (const std::vector<std::uint64_t>& lookups : file.lookups)
            file.CountLookups(lookups, 1);
        const std::size_t after = file.problems.size();
        Tell([&](Listener& listener) { listener.ProblemsChanged(file.kind, 0, before, after); });
    }
}

void Workspace::MoveProblems(const Read& read, std::vector<std::uint64_t>& changed) {
    const File& file = *read.file;
    const ReadSplice& splice = read.splice;
    const PlaceFile place = PlaceFileOf(file.kind);
    // In the bytes the text held before: the edit's, and the end of those
    // read again.
    const std::size_t editStart = read.edit.offset;
    const std::size_t editEnd = read.edit.offset + read.edit.removed;
    const std::int64_t editShift =
        std::int64_t(read.edit.inserted) - std::int64_t(read.edit.removed);
    // The starts are still the old ones, so this is the range of the problems that CheckSplice
    // will replace.
    const std::uint32_t firstProblem = file.starts[splice.first];
    const std::uint32_t endProblem = file.starts[splice.first + splice.removed];
    const int target = file.kind == ScriptKind::Ai ? 0 : 1;
    // Problems of the other file are gone through too, as their related places may point into the
    // edited one.
    for (const auto& owned : files_) {
        File& other = *owned;
        std::vector<std::uint32_t>& reach = other.reach[target];
        for (std::size_t p = 0; p < other.problems.size(); ++p) {
            // Those of the segments read again are found anew.
            if (reach[p] <= editStart || (&other == &file && p >= firstProblem && p < endProblem))
                continue;
            ScriptProblem& problem = other.problems[p];
            for (RelatedPlace& related : problem.related) {
                if (related.file != place || related.offset + related.length <= editStart)
                    continue;
                // Three cases: a place behind the segments read again moves by the splice's
                // shifts; one inside them but after the edit must be found as a word in the new
                // model; one that is neither sends the problem's names to be looked up again.
                if (related.offset >= read.oldEnd) {
                    Shift(related.offset, splice.offsetShift);
                    Shift(related.line, splice.lineShift);
                } else if (related.offset >= editEnd && MovedWord(file.model, related, editShift)) {
                    // Among what was read again, after the edit: it moved
                    // with the bytes after the edit.
                } else {
                    // The edit touched it: the checks that found it look the
                    // names it concerns up again.
                    for (const std::string& name : problem.names)
                        changed.push_back(NameHash(name));
                }
            }
            // The places may have moved, so the reach is measured again; an old value could make a
            // later edit pass over this problem.
            reach[p] = File::ReachInto(problem, place);
        }
    }
    File& moved = *read.file;
    // The problems' own places move in the edited file alone, and just behind the segments read
    // again, whose own problems are about to be replaced.
    for (std::size_t p = endProblem; p < moved.problems.size(); ++p) {
        Shift(moved.problems[p].offset, splice.offsetShift);
        Shift(moved.problems[p].line, splice.lineShift);
    }
}

void Workspace::CheckSplice(File& file, const ReadSplice& splice) {
    // Both are read from the old starts, before those are changed below. Old segments are counted
    // with `removed`, the model's new ones with `added`.
    const std::uint32_t firstProblem = file.starts[splice.first];
    const std::uint32_t endProblem = file.starts[splice.first + splice.removed];
    File::Checked checked = file.CheckSegments(*this, splice.first, splice.added);
    const std::size_t added = checked.problems.size();
    file.ReplaceProblems(firstProblem, endProblem, checked.problems);
    // Uncounted while `lookups` still holds the old segments; replace() further down overwrites
    // them.
    for (std::uint32_t s = splice.first; s < splice.first + splice.removed; ++s)
        file.CountLookups(file.lookups[s], -1);
    for (const std::vector<std::uint64_t>& lookups : checked.lookups)
        file.CountLookups(lookups, 1);
    // The segments read again have their starts anew; the later ones move.
    const std::int64_t shift = std::int64_t(added) - std::int64_t(endProblem - firstProblem);
    // If segment 0 goes from 2 problems to 3, starts 0, 2, 2, 3 turn into 0, 3, 3, 4. The entry at
    // the very end moves too, and this holds when the last segment was the one read again.
    for (auto s = file.starts.begin() + splice.first + splice.removed; s != file.starts.end(); ++s)
        Shift(*s, shift);
    std::vector<std::uint32_t> starts;
    std::uint32_t at = firstProblem;
    for (const std::uint32_t count : checked.counts) {
        starts.push_back(at);
        at += count;
    }
    const auto replace = [&](auto& list, auto& fresh) {
        Splice(list, splice.first, splice.first + splice.removed, fresh);
    };
    // The later names move before the splice, while the old count of segments still tells where
    // they begin. SameBlocks compares with these offsets at the next edit, so they must match the
    // text as last read.
    for (auto s = file.blockNames.begin() + splice.first + splice.removed;
         s != file.blockNames.end(); ++s)
        for (PairNames::BlockName& name : *s)
            Shift(name.offset, splice.offsetShift);
    replace(file.starts, starts);
    replace(file.prints, checked.prints);
    replace(file.blockNames, checked.blockNames);
    replace(file.lookups, checked.lookups);
    // Told last, when the lists of this file agree with each other again.
    Tell([&](Listener& listener) {
        listener.ProblemsChanged(file.kind, firstProblem, endProblem - firstProblem, added);
    });
}

void Workspace::CheckNamesAgain(const std::vector<Read>& reads,
                                const std::vector<std::uint64_t>& changed) {
    // Searches the segment's sorted names for each changed one and stops at the first hit.
    const auto looksUpChanged = [&](const std::vector<std::uint64_t>& lookups) {
        for (const std::uint64_t name : changed)
            if (std::binary_search(lookups.begin(), lookups.end(), name))
                return true;
        return false;
    };
    for (const auto& owned : files_) {
        File& file = *owned;
        // Most names no check looks up.
        if (std::none_of(changed.begin(), changed.end(),
                         [&](std::uint64_t name) { return file.lookupCounts.count(name) != 0; }))
            continue;
        // The segments read again were checked with the names as they are.
        std::uint32_t freshFirst = 0;
        // Check makes at most one Read per file, so one range is enough. Without one it stays [0,
        // 0) and leaves out no segment.
        std::uint32_t freshEnd = 0;
        for (const Read& read : reads)
            if (read.file == &file) {
                freshFirst = read.splice.first;
                freshEnd = read.splice.first + read.splice.added;
            }
        std::vector<ScriptProblem> named;
        for (std::uint32_t s = 0; s < file.SegmentCount(); ++s) {
            if ((s >= freshFirst && s < freshEnd) || !looksUpChanged(file.lookups[s]))
                continue;
            named.clear();
            std::vector<std::uint64_t> lookups;
            // The names noted here replace the segment's whole list, so a check that looks up a
            // name must also run under SegmentChecks::Names; otherwise its lookup is lost and a
            // later change of that name passes it by.
            CheckSegment(FileOf(ScriptKind::Ai).model, FileOf(ScriptKind::Level).model, file.kind,
                         s, NamesOfMap(), dialect_, names_, SegmentChecks::Names, named, &lookups);
            File::SortUnique(lookups);
            file.CountLookups(file.lookups[s], -1);
            file.CountLookups(lookups, 1);
            file.lookups[s] = std::move(lookups);
            std::stable_sort(named.begin(), named.end(),
                             [](const ScriptProblem& a, const ScriptProblem& b) {
                                 return a.line != b.line ? a.line < b.line : a.column < b.column;
                             });
            // The others stay, in their order; the checks that look names up
            // come after those of an equal place.
            const std::uint32_t first = file.starts[s];
            const std::uint32_t end = file.starts[s + 1];
            std::vector<ScriptProblem> problems;
            problems.reserve(end - first + named.size());
            auto found = named.begin();
            for (std::uint32_t p = first; p < end; ++p) {
                ScriptProblem& problem = file.problems[p];
                // Left out because the checks just run have found these anew, if they still hold,
                // in `named`.
                if (LooksUpPairNames(problem))
                    continue;
                // Strictly before, so at an equal place the kept problem goes first. With one kept
                // at 3:5 and found ones at 2:9 and 3:5 the order is found 2:9, kept 3:5, found
                // 3:5.
                while (found != named.end() &&
                       (found->line != problem.line ? found->line < problem.line
                                                    : found->column < problem.column))
                    problems.push_back(std::move(*found++));
                problems.push_back(std::move(problem));
            }
            while (found != named.end())
                problems.push_back(std::move(*found++));
            const std::int64_t shift = std::int64_t(problems.size()) - std::int64_t(end - first);
            const std::size_t added = problems.size();
            file.ReplaceProblems(first, end, problems);
            // The start of s itself stays; the later ones and the closing count move, before the
            // next round reads its range from them.
            for (std::uint32_t later = s + 1; later < file.starts.size(); ++later)
                Shift(file.starts[later], shift);
            // `first` counts in the list as it is after the earlier replacements, so a listener
            // that mirrors the problems must apply the changes in the order told.
            Tell([&](Listener& listener) {
                listener.ProblemsChanged(file.kind, first, end - first, added);
            });
        }
    }
}

const std::vector<ScriptProblem>& Workspace::Problems(ScriptKind kind) {
    Check();
    // The reference is to the list kept here, which the next check may change; AllProblems gives a
    // copy instead, the Ai file's problems first.
    return FileOf(kind).problems;
}

std::vector<ScriptProblem> Workspace::AllProblems() {
    Check();
    std::vector<ScriptProblem> all = FileOf(ScriptKind::Ai).problems;
    const std::vector<ScriptProblem>& level = FileOf(ScriptKind::Level).problems;
    all.insert(all.end(), level.begin(), level.end());
    return all;
}

std::size_t Workspace::ErrorCount() {
    Check();
    return CountErrors(FileOf(ScriptKind::Ai).problems) +
           CountErrors(FileOf(ScriptKind::Level).problems);
}

std::size_t Workspace::WarningCount() {
    Check();
    // Whatever is not an Error counts as a warning. ErrorCount calls Check again, which finds
    // nothing due and returns.
    return FileOf(ScriptKind::Ai).problems.size() + FileOf(ScriptKind::Level).problems.size() -
           ErrorCount();
}

} // namespace velmo
