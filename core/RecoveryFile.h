#pragma once

#include "core/Fingerprint.h"
#include "core/ScriptFile.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// What a recovery file keeps of a script pair with unsaved changes: the
// pair's name, each editor's bytes exactly as the document holds them with
// the line-end style its saves use, and what each file of the pair looked
// like when the editors last matched it (so a save after restoring can tell
// whether someone changed the file meanwhile).
struct RecoveredText {
    std::string bytes;
    LineEndStyle lineEnds = LineEndStyle::CRLF;

    friend bool operator==(const RecoveredText&, const RecoveredText&) = default;
};

struct RecoveryRecord {
    std::string pairPath; // the ".ai" path; empty for a pair without a name
    RecoveredText left;   // the AI script
    RecoveredText right;  // the level script
    FileFingerprint leftKnown;
    FileFingerprint rightKnown;

    friend bool operator==(const RecoveryRecord&, const RecoveryRecord&) = default;
};

// The file's bytes: a first line naming the format, then one field per
// line head "name length" followed by that many bytes and a line end, so
// that any bytes (NUL, CR, LF) pass unchanged.
std::string EncodeRecovery(const RecoveryRecord& record);

// The record back; nothing when the bytes are not a whole recovery file (a
// foreign file, a cut or damaged one).
std::optional<RecoveryRecord> DecodeRecovery(std::string_view bytes);

} // namespace velmo
