#pragma once

// Helpers of the reader and the checks: words in messages, and where a word
// stands on its line.

#include "check/ScriptModel.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace velmo {

// A word or words as the file writes them, in single quotes, for a message:
// control bytes show as \xNN (so a message stays on one line) and a long
// text is cut after 60 bytes with "...". Other bytes are kept as they are.
std::string Quote(std::string_view text);

// The `count` words from `first` joined by blanks, quoted as one text.
std::string QuoteWords(const ScriptModel& model, std::uint32_t first, std::uint32_t count);

// Whether only blanks and tabs stand before `offset` on its line (looked
// for up to 512 bytes back).
bool FirstOnLine(std::string_view bytes, std::size_t offset);

// The column `offset` is shown at, counting from 0 with tabs to every 4th
// column: to compare how deep words are indented. A word more than 512
// bytes into its line counts as deeper than any other.
std::size_t IndentOf(std::string_view bytes, std::size_t offset);

} // namespace velmo
