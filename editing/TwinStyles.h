#pragma once

#include "editing/ColourScheme.h"

#include <cstddef>
#include <string_view>

namespace velmo {

// Styles for very long lines.
//
// The editor lays a line out whole whenever it changes, measuring it in
// segments that end where the style changes (and otherwise about every 100
// bytes), and it keeps the widths of segments shorter than 30 bytes in a
// cache of a fixed number of entries, found by style and bytes. A line of
// megabytes with long runs of one style is measured afresh at every change,
// which takes seconds. On such a line the runs are cut into short pieces
// that alternate between the style and its twin, a style of the same look
// under another number: each piece is a segment of its own, and where pieces
// repeat, as they do in text made of the same words, their widths come from
// the cache. Where they do not, cutting only adds segments to measure, so
// the line stays as it is.
//
// The cache's entries are found by a hash of the style and bytes taken
// modulo the number of entries, a hash whose low bits mix poorly: with a
// power of two (the editor's default of 1024) many pieces share an entry
// and push each other out. A line of megabytes of script text holds tens of
// thousands of different pieces, so an editor showing one gets a cache of a
// prime number of entries, large enough for them.

// The position cache of an editor that shows a long line: a prime.
inline constexpr std::size_t LongLineCacheEntries = 262139;

// A twin's number is its style's plus this.
inline constexpr int TwinOffset = 64;
// Lines up to this long are never cut.
inline constexpr std::size_t TwinLineLength = 4096;
// A line at least this long that is not cut takes about a second or more to
// lay out again after each change.
inline constexpr std::size_t SlowLineLength = 1024 * 1024;

// The style a style number stands for: a twin's style, any other itself.
constexpr int BaseStyle(int style) {
    return style >= TwinOffset && style < TwinOffset + StyleCount ? style - TwinOffset : style;
}

// Whether the pieces that CutIntoTwinPieces would make of the line `text`,
// styled `styles` (one per byte, no twins), repeat: whether few new pieces
// keep coming along the line, and all different pieces of it fit in half a
// cache of `cacheEntries` widths. Looks at a few samples of the line, not at
// all of it.
bool TwinPiecesRepeat(std::string_view text, std::string_view styles, std::size_t cacheEntries);

// Cuts every run of one style of `styles` (one per byte of `text`, no twins)
// too long for the cache into pieces that alternate between the style and
// its twin: a word with the blanks after it, or 24 bytes of a longer word. A
// piece ends where the text says, not at a fixed distance from the run's
// start, so the same words make the same pieces wherever they stand, and an
// edit changes the pieces only near it.
void CutIntoTwinPieces(std::string_view text, char* styles);

} // namespace velmo
