#pragma once

#include "core/Fingerprint.h"
#include "language/Kinds.h"
#include "lsp/Maps.h"
#include "lsp/Text.h"
#include "workspace/Workspace.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::lsp {

// The dialect a pair is read in: told by the pair itself, or set.
enum class DialectSetting { Auto, Original, Extended };

// A script pair the client has open, in a Workspace of its own: the texts of
// its two files (the client's document where it has the file open, else the
// file on disk), the map that goes with it, its dialect and its problems.
// Every change of a text goes to the workspace as an edit, so that checking
// again costs the edit; the line starts of each text, which the protocol's
// positions need, follow the same edits.
class ServedPair {
public:
    // The pair named by its ".ai" path (ScriptPair.h's rule gives the other).
    explicit ServedPair(std::string aiPath);

    const std::string& Path(ScriptKind kind) const { return Side(kind).path; }
    // The URI the diagnostics of a file go to: the client's own while it has
    // the file open, else one made from the path.
    const std::string& Uri(ScriptKind kind) const { return Side(kind).uri; }

    // The client opens the file of `kind` as `uri` with the text `bytes`.
    void Open(ScriptKind kind, std::string uri, std::int64_t version, std::string_view bytes);
    // The client's document of `kind` becomes the file on disk again; its
    // diagnostics still go to the client's URI.
    void Close(ScriptKind kind);
    // The URI of the file of `kind` while the client does not have it open:
    // one written as the client writes the other file's.
    void SetUri(ScriptKind kind, std::string uri) { Side(kind).uri = std::move(uri); }
    bool IsOpen(ScriptKind kind) const { return Side(kind).open; }
    bool AnyOpen() const { return sides_[0].open || sides_[1].open; }
    std::optional<std::int64_t> Version(ScriptKind kind) const;

    std::string_view Bytes(ScriptKind kind) const { return workspace_.Text(kind); }
    const LineIndex& Lines(ScriptKind kind) const { return Side(kind).lines; }
    // One edit of an open file's text.
    void Change(ScriptKind kind, const Edit& edit);
    void SetVersion(ScriptKind kind, std::int64_t version) { Side(kind).version = version; }

    // Reads the file of `kind` from disk again when the client does not
    // have it open and it has changed there; true when its text changed.
    // A file that does not exist is empty; one that cannot be read is empty
    // too, and DiskFailure says why.
    bool RefreshFromDisk(ScriptKind kind);
    const std::string& DiskFailure(ScriptKind kind) const { return Side(kind).failure; }

    // The ".map" beside the pair, which goes with it unless one is chosen.
    std::string BesideMapPath() const { return MapBesidePair(Path(ScriptKind::Ai)); }
    // The map that goes with the pair: `chosen` (by the settings) or the one
    // beside it. Given again after the store read it anew, the workspace
    // takes its new PairMap. A map that could not be read leaves the pair
    // without one.
    void UseMap(std::shared_ptr<const LoadedMap> map, bool chosen);
    const LoadedMap* Map() const { return map_.get(); }
    bool MapChosen() const { return chosen_; }

    // Kept, and passed to the workspace once it takes a dialect choice.
    void SetDialect(DialectSetting dialect);
    DialectSetting Dialect() const { return dialect_; }

    // Whether a change since the last Check may have changed the problems.
    bool Stale() const { return stale_; }
    void MarkStale() { stale_ = true; }
    // Leaves the problems as they are until the next change.
    void MarkChecked() { stale_ = false; }
    // Brings the problems up to date (as velmo-check finds them).
    void Check();

    // The pair's workspace: its models, problems and map, for the features.
    Workspace& Work() { return workspace_; }
    const Workspace& Work() const { return workspace_; }

private:
    struct File {
        ScriptKind kind = ScriptKind::Ai;
        std::string path;
        std::string uri;
        bool open = false;
        std::int64_t version = 0;
        LineIndex lines;
        FileFingerprint disk; // of the file last read from disk
        std::string failure;
    };
    File& Side(ScriptKind kind) { return sides_[kind == ScriptKind::Ai ? 0 : 1]; }
    const File& Side(ScriptKind kind) const { return sides_[kind == ScriptKind::Ai ? 0 : 1]; }
    // The file's bytes on disk, noting its fingerprint and failure.
    std::string ReadFromDisk(File& file);
    void SetText(File& file, std::string_view bytes);

    Workspace workspace_;
    File sides_[2];
    std::shared_ptr<const LoadedMap> map_;
    const PairMap* given_ = nullptr; // the PairMap handed to the workspace
    bool chosen_ = false;
    DialectSetting dialect_ = DialectSetting::Auto;
    bool stale_ = true;
};

} // namespace velmo::lsp
