#pragma once

#include "check/ScriptModel.h"
#include "core/Fingerprint.h"
#include "language/Kinds.h"
#include "lsp/Maps.h"
#include "lsp/Text.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmo::lsp {

// The dialect a pair is read in: told by the pair itself, or set.
enum class DialectSetting { Auto, Original, Extended };

// A script pair the client has open: the texts of its two files (the
// client's document where it has the file open, else the file on disk), the
// map that goes with it, its dialect and its problems. Every change of a
// text comes as an Edit, the way the pair's texts take them.
class ServedPair {
public:
    // The pair named by its ".ai" path (ScriptPair.h's rule gives the other).
    explicit ServedPair(std::string aiPath);

    const std::string& Path(ScriptKind kind) const { return Side(kind).path; }
    // The URI the diagnostics of a file go to: the client's own while it has
    // the file open, else one made from the path.
    const std::string& Uri(ScriptKind kind) const { return Side(kind).uri; }

    // The client opens the file of `kind` as `uri` with the text `bytes`.
    void Open(ScriptKind kind, std::string uri, std::int64_t version, std::string bytes);
    // The client's document of `kind` becomes the file on disk again; its
    // diagnostics still go to the client's URI.
    void Close(ScriptKind kind);
    // The URI of the file of `kind` while the client does not have it open:
    // one written as the client writes the other file's.
    void SetUri(ScriptKind kind, std::string uri) { Side(kind).uri = std::move(uri); }
    bool IsOpen(ScriptKind kind) const { return Side(kind).open; }
    bool AnyOpen() const { return sides_[0].open || sides_[1].open; }
    std::optional<std::int64_t> Version(ScriptKind kind) const;

    const std::string& Bytes(ScriptKind kind) const { return Side(kind).bytes; }
    const LineIndex& Lines(ScriptKind kind) const { return Side(kind).lines; }
    // One edit of an open file's text; `version` is the document's after it.
    void Change(ScriptKind kind, const Edit& edit);
    void SetVersion(ScriptKind kind, std::int64_t version) { Side(kind).version = version; }

    // Reads the file of `kind` from disk again when the client does not
    // have it open and it has changed there; true when its text changed.
    // A file that does not exist is empty; one that cannot be read is empty
    // too, and DiskFailure says why.
    bool RefreshFromDisk(ScriptKind kind);
    const std::string& DiskFailure(ScriptKind kind) const { return Side(kind).failure; }

    void UseMap(std::shared_ptr<const LoadedMap> map);
    const LoadedMap* Map() const { return map_.get(); }

    void SetDialect(DialectSetting dialect);
    DialectSetting Dialect() const { return dialect_; }

    // Whether a change since the last Check may have changed the problems.
    bool Stale() const { return stale_; }
    void MarkStale() { stale_ = true; }
    // Leaves the problems as they are until the next change.
    void MarkChecked() { stale_ = false; }
    // Checks the pair as velmo-check does.
    void Check();
    // The problems of the last Check: the AI script's first.
    const std::vector<ScriptProblem>& Problems() const { return problems_; }

private:
    struct File {
        std::string path;
        std::string uri;
        bool open = false;
        std::int64_t version = 0;
        std::string bytes;
        LineIndex lines;
        FileFingerprint disk; // of the file last read from disk
        std::string failure;
    };
    File& Side(ScriptKind kind) { return sides_[kind == ScriptKind::Ai ? 0 : 1]; }
    const File& Side(ScriptKind kind) const { return sides_[kind == ScriptKind::Ai ? 0 : 1]; }
    void ReadFromDisk(File& file);

    File sides_[2];
    std::shared_ptr<const LoadedMap> map_;
    DialectSetting dialect_ = DialectSetting::Auto;
    std::vector<ScriptProblem> problems_;
    bool stale_ = true;
};

} // namespace velmo::lsp
