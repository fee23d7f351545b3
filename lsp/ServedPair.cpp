#include "lsp/ServedPair.h"

#include "check/ScriptCheck.h"
#include "core/FileBytes.h"
#include "core/ScriptPair.h"
#include "lsp/Uri.h"

namespace velmo::lsp {

ServedPair::ServedPair(std::string aiPath) {
    sides_[1].path = ScriptPathOf(aiPath);
    sides_[0].path = std::move(aiPath);
    for (File& file : sides_) {
        file.uri = UriOfPath(file.path);
        ReadFromDisk(file);
    }
}

void ServedPair::ReadFromDisk(File& file) {
    file.disk = TakeFingerprint(file.path);
    file.failure.clear();
    file.bytes.clear();
    if (file.disk.exists) {
        try {
            file.bytes = ReadFileBytes(file.path);
        } catch (const OpenFailure& failure) {
            if (!failure.absent())
                file.failure = failure.what();
        } catch (const std::exception& failure) {
            file.failure = failure.what();
        }
    }
    file.lines = LineIndex(file.bytes);
}

void ServedPair::Open(ScriptKind kind, std::string uri, std::int64_t version, std::string bytes) {
    File& file = Side(kind);
    file.open = true;
    file.uri = std::move(uri);
    file.version = version;
    file.bytes = std::move(bytes);
    file.lines = LineIndex(file.bytes);
    file.failure.clear();
    stale_ = true;
}

void ServedPair::Close(ScriptKind kind) {
    File& file = Side(kind);
    file.open = false;
    ReadFromDisk(file);
    stale_ = true;
}

std::optional<std::int64_t> ServedPair::Version(ScriptKind kind) const {
    const File& file = Side(kind);
    return file.open ? std::optional(file.version) : std::nullopt;
}

void ServedPair::Change(ScriptKind kind, const Edit& edit) {
    File& file = Side(kind);
    if (file.bytes.size() - edit.removed + edit.inserted.size() > kMaxTextBytes)
        throw RpcError(error::kInvalidParams, "a change that makes " + file.uri + " longer than " +
                                                  std::to_string(kMaxTextBytes) +
                                                  " bytes, more than a script may hold");
    file.bytes.replace(edit.offset, edit.removed, edit.inserted);
    file.lines.Apply(edit, file.bytes);
    stale_ = true;
}

bool ServedPair::RefreshFromDisk(ScriptKind kind) {
    File& file = Side(kind);
    if (file.open || TakeFingerprint(file.path) == file.disk)
        return false;
    const std::string before = std::move(file.bytes);
    ReadFromDisk(file);
    if (file.bytes == before && file.failure.empty())
        return false;
    stale_ = true;
    return true;
}

void ServedPair::UseMap(std::shared_ptr<const LoadedMap> map) {
    if (map != map_)
        stale_ = true;
    map_ = std::move(map);
}

void ServedPair::SetDialect(DialectSetting dialect) {
    if (dialect != dialect_)
        stale_ = true;
    dialect_ = dialect;
}

void ServedPair::Check() {
    const EntityIndex* map = map_ && map_->index ? &*map_->index : nullptr;
    problems_ = CheckPair(sides_[0].bytes, sides_[1].bytes, map);
    stale_ = false;
}

} // namespace velmo::lsp
