#pragma once

#include "check/Dialect.h"
#include "check/MapNames.h"
#include "check/ScriptCheck.h"
#include "check/ScriptModel.h"
#include "language/Kinds.h"
#include "navigate/PairLookup.h"
#include "scan/EntityIndex.h"
#include "scan/MapLines.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// A map read for a script pair: where it is, its entities, the entities of
// its companion entity files (which only the extended game reads), the names
// the checks look up in them, and, where its reader keeps them (the windows,
// for the map view), its bytes.
struct PairMap {
    std::string path;
    EntityIndex entities;
    std::vector<EntityIndex> companions;
    std::vector<std::string> companionPaths;
    std::shared_ptr<const MapBytes> bytes;

    // The names the checks look up, gathered from the entities and the
    // companions once, on first use (ReadPairMap gathers them as it reads
    // the map); the entities are not changed afterwards. Thread-safe.
    const MapNames& Names() const;

private:
    mutable std::once_flag gathered_;
    mutable MapNames names_;
};

// The companion entity files the extended game reads for the map at
// `mapPath`, in the order it tries them: `<skill>/NAME.ents` beside the map
// for each skill folder, then `NAME.ents` beside it. The game reads the
// first that exists for the skill played; the checker, which does not know
// the skill, takes the names of every one.
std::vector<std::string> CompanionEntityFiles(const std::string& mapPath);

// Reads the companion entity files of `map.path` that exist into `map`
// (before its names are first asked for); one that cannot be read adds
// nothing. For a reader that builds a PairMap of its own.
void ReadCompanionEntities(PairMap& map);

// Reads the map at `path` for a pair, with the companion entity files
// beside it that exist (one that cannot be read adds nothing), keeping the
// map's bytes when asked to. Throws Failure when the map cannot be read.
std::shared_ptr<const PairMap> ReadPairMap(const std::string& path, bool keepBytes = false);

// The ".map" path beside the pair named by `aiPath` (whether or not it
// exists); empty for a pair without a name.
std::string MapBesidePair(std::string_view aiPath);

// One script pair and what goes with it: its two texts and the models read
// from them, the dialect they are read in, the map that goes with the pair
// and its entities, and the pair's problems. The windows, velmo-check and the
// language server each hold one per open pair, tell it every change and read
// from it; none keeps a model or a map of its own.
//
// Which map goes with a pair: the map chosen for it (by Open Map or the
// wizard) while it is open, else the ".map" beside its ".ai". The workspace
// does not read files: its owner reads the map the rule names
// (WantedMapPath, ReadPairMap) and hands it over.
//
// Each edit is told as (offset, removed length, inserted bytes). The models
// and problems are brought up to date when they are asked for, reading
// again only from the block an edit touches to where the reading is as
// before, and checking only the blocks read again (and, when the edit
// changed the names other blocks look up, the checks that look names up).
// Not thread-safe: one thread uses it (a large pair is read and checked on
// helper threads within a call).
class Workspace {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // A text was set or edited.
        virtual void TextChanged(ScriptKind) {}
        // Another map goes with the pair, or none.
        virtual void MapChanged() {}
        // The problems of `file` changed: from its problem `first` on,
        // `removed` of them gave way to `added` others (the later ones may
        // have moved with the text).
        virtual void ProblemsChanged(ScriptKind /*file*/, std::size_t /*first*/,
                                     std::size_t /*removed*/, std::size_t /*added*/) {}
    };

    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);

    // --- The texts
    // The whole text anew (a file loaded, the editor cleared).
    void SetText(ScriptKind file, std::string_view bytes);
    // The `removed` bytes at `offset` replaced by `inserted`. Offsets outside
    // the text are a caller's mistake: the text is then set whole on the
    // next reading from what it holds.
    void Edit(ScriptKind file, std::size_t offset, std::size_t removed, std::string_view inserted);
    std::string_view Text(ScriptKind file) const;
    // The model of the text as it is now.
    const ScriptModel& Model(ScriptKind file);
    PairModels Models();
    // Grows with every change of either text.
    std::uint64_t Revision() const { return revision_; }

    // --- The pair's name and its map
    void SetPairPath(std::string aiPath);
    const std::string& PairPath() const { return pairPath_; }
    // The map chosen for the pair; null forgets the choice (a pair opened).
    void ChooseMap(std::shared_ptr<const PairMap> map);
    // The map beside the pair, read by the owner; null when there is none.
    void SetBesideMap(std::shared_ptr<const PairMap> map);
    // The path of the map the rule gives: the chosen map's, else the one
    // beside the pair; empty when neither is there to read.
    std::string WantedMapPath() const;
    // The map the checks use, or null.
    const PairMap* Map() const;
    // The same, for a holder that may outlive the choice (work on another
    // thread).
    std::shared_ptr<const PairMap> SharedMap() const;
    bool MapChosen() const { return chosenMap_ != nullptr; }
    const EntityIndex* Entities() const;
    // The names of the map the checks look up, or null.
    const MapNames* NamesOfMap() const;

    // --- The dialect the pair is read in
    // Automatic (the default): the extended game's when the pair uses
    // anything only it reads, else the original game's; or the one chosen.
    void SetDialectChoice(DialectChoice choice);
    DialectChoice dialectChoice() const { return choice_; }
    // The dialect the checks use, and why, in words ("the extended game's
    // action 'giveperk' (line 12 of the AI script)"), for the texts as they
    // are now.
    Dialect dialect();
    std::string DialectReason();

    // --- The problems
    // Whether the problems are older than the texts or the map.
    bool CheckDue() const;
    // Brings the problems up to date, telling the listeners what changed.
    void Check();
    // The problems of a file in place order, checked first.
    const std::vector<ScriptProblem>& Problems(ScriptKind file);
    // Both files' problems, the AI script's first (as CheckPair gives them).
    std::vector<ScriptProblem> AllProblems();
    std::size_t ErrorCount();
    std::size_t WarningCount();

private:
    struct File;
    File& FileOf(ScriptKind kind) { return *files_[kind == ScriptKind::Ai ? 0 : 1]; }
    const File& FileOf(ScriptKind kind) const { return *files_[kind == ScriptKind::Ai ? 0 : 1]; }
    // What one reading of a file changed.
    struct Read {
        File* file = nullptr;
        TextEdit edit;
        ReadSplice splice;
        // The bytes the segments read again held before.
        std::size_t oldStart = 0;
        std::size_t oldEnd = 0;
    };
    void CheckAll();
    // Reads the files given (null for none) whole in the pair's dialect,
    // two large ones on two threads.
    void ReadWhole(File* const files[2]);
    // Whether what `read` read again has the blocks it had (`removedNames`,
    // where they were), with the same names and `trigger` events; `added`
    // blocks stand there now.
    bool SameBlocks(const File& file, const Read& read,
                    const std::vector<PairNames::BlockName>& removedNames,
                    std::uint32_t added) const;
    // Moves the problems of both files that stay after `read`: their places
    // after the edit move with the text; for a place the edit touched, the
    // names its problem concerns go to `changed`.
    void MoveProblems(const Read& read, std::vector<std::uint64_t>& changed);
    // The problems of what `splice` read again in `file`, found anew.
    void CheckSplice(File& file, const ReadSplice& splice);
    // The checks that look up names in `changed` (NameHash, sorted) run again,
    // except in what `reads` read again.
    void CheckNamesAgain(const std::vector<Read>& reads, const std::vector<std::uint64_t>& changed);
    void MapReplaced();
    // The dialect the choice and the texts' counts give.
    Dialect DialectNow() const;
    template <typename Call> void Tell(Call call);

    std::unique_ptr<File> files_[2];
    std::vector<Listener*> listeners_;
    std::uint64_t revision_ = 0;
    std::string pairPath_;
    std::shared_ptr<const PairMap> chosenMap_;
    std::shared_ptr<const PairMap> besideMap_;
    DialectChoice choice_ = DialectChoice::Auto;
    Dialect dialect_ = Dialect::Original;
    PairNames names_;
    bool checkAll_ = true;
};

} // namespace velmo
