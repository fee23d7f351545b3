/*
 * Holds the texts of a pair in a workspace, along with the URIs, versions, line indexes and disk
 * fingerprints that serving them takes. A file's text is the client's while it is open there and
 * the disk's otherwise. Changes of text, map or dialect set the stale flag and Check clears it, so
 * the caller can gather several changes into one check.
 */
#include "lsp/ServedPair.h"

#include "core/FileBytes.h"
#include "core/ScriptPair.h"
#include "lsp/Uri.h"

namespace velmo::lsp {

ServedPair::ServedPair(std::string aiPath) {
    sides_[0].kind = ScriptKind::Ai;
    sides_[1].kind = ScriptKind::Level;
    // Derived before aiPath is moved from on the next line.
    sides_[1].path = ScriptPathOf(aiPath);
    sides_[0].path = std::move(aiPath);
    workspace_.SetPairPath(sides_[0].path);
    for (File& file : sides_) {
        file.uri = UriOfPath(file.path);
        SetText(file, ReadFromDisk(file));
    }
}

std::string ServedPair::ReadFromDisk(File& file) {
    file.disk = TakeFingerprint(file.path);
    file.failure.clear();
    if (!file.disk.exists)
        return {};
    try {
        return ReadFileBytes(file.path);
    } catch (const OpenFailure& failure) {
        // A file that vanished after the fingerprint was taken counts as missing and empty, not as
        // a failure.
        if (!failure.absent())
            file.failure = failure.what();
    } catch (const std::exception& failure) {
        file.failure = failure.what();
    }
    return {};
}

void ServedPair::SetText(File& file, std::string_view bytes) {
    workspace_.SetText(file.kind, bytes);
    file.lines = LineIndex(bytes);
    stale_ = true;
}

void ServedPair::Open(ScriptKind kind, std::string uri, std::int64_t version,
                      std::string_view bytes) {
    File& file = Side(kind);
    file.open = true;
    file.uri = std::move(uri);
    file.version = version;
    file.failure.clear();
    SetText(file, bytes);
}

void ServedPair::Close(ScriptKind kind) {
    File& file = Side(kind);
    file.open = false;
    const std::string bytes = ReadFromDisk(file);
    if (bytes != workspace_.Text(kind))
        SetText(file, bytes);
    // Stale even when the text is the same: the file has no version any more, and its diagnostics
    // go out again without one.
    stale_ = true;
}

std::optional<std::int64_t> ServedPair::Version(ScriptKind kind) const {
    const File& file = Side(kind);
    return file.open ? std::optional(file.version) : std::nullopt;
}

void ServedPair::Change(ScriptKind kind, const Edit& edit) {
    File& file = Side(kind);
    const std::size_t size = workspace_.Text(kind).size();
    // Checked before anything is touched, so a refused change leaves text and line index in step.
    // From 10 bytes, removing 4 and inserting 3 gives 9.
    if (size - edit.removed + edit.inserted.size() > kMaxTextBytes)
        throw RpcError(error::kInvalidParams, "a change that makes " + file.uri + " longer than " +
                                                  std::to_string(kMaxTextBytes) +
                                                  " bytes, more than a script may hold");
    workspace_.Edit(kind, edit.offset, edit.removed, edit.inserted);
    // Apply takes the text as it is after the edit, so it must follow the workspace's Edit.
    file.lines.Apply(edit, workspace_.Text(kind));
    stale_ = true;
}

bool ServedPair::RefreshFromDisk(ScriptKind kind) {
    File& file = Side(kind);
    if (file.open || TakeFingerprint(file.path) == file.disk)
        return false;
    const std::string bytes = ReadFromDisk(file);
    // A file written again with the same bytes needs no check. With a failure it goes on, so that
    // the caller gets true and reports it.
    if (bytes == workspace_.Text(kind) && file.failure.empty())
        return false;
    SetText(file, bytes);
    return true;
}

void ServedPair::UseMap(std::shared_ptr<const LoadedMap> map, bool chosen) {
    const PairMap* given = map ? map->map.get() : nullptr;
    // Comparing map alone would miss a new PairMap inside the same LoadedMap.
    if (map == map_ && given == given_ && chosen == chosen_)
        return;
    const std::shared_ptr<const PairMap> read = map ? map->map : nullptr;
    // The other slot is emptied first, so a chosen map and a beside map are not set together.
    if (chosen) {
        workspace_.SetBesideMap(nullptr);
        workspace_.ChooseMap(read);
    } else {
        workspace_.ChooseMap(nullptr);
        workspace_.SetBesideMap(read);
    }
    map_ = std::move(map);
    given_ = given;
    chosen_ = chosen;
    stale_ = true;
}

void ServedPair::SetDialect(DialectSetting dialect) {
    if (dialect == dialect_)
        return;
    dialect_ = dialect;
    workspace_.SetDialectChoice(dialect == DialectSetting::Original   ? DialectChoice::Original
                                : dialect == DialectSetting::Extended ? DialectChoice::Extended
                                                                      : DialectChoice::Auto);
    stale_ = true;
}

void ServedPair::Check() {
    // When this throws, the pair stays stale until MarkChecked is called.
    workspace_.Check();
    stale_ = false;
}

} // namespace velmo::lsp
