#include "editing/TwinStyles.h"

#include "editing/Indentation.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace velmo {

namespace {

// The editor keeps the widths of segments shorter than this.
constexpr std::size_t CachedLength = 30;
constexpr std::size_t LongestPiece = 24;

// Parts of a long line looked at to tell whether its pieces repeat: the
// first teaches the pieces, the others tell how many are new.
constexpr std::size_t SampleBytes = 64 * 1024;
constexpr int Samples = 4;
// At most this share of the pieces of the later samples may be new.
constexpr double NewPiecesAllowed = 0.1;

// Calls `piece(start, length, twin)` for the segments of [from, to) as the
// cut makes them: runs too long for the cache in pieces, other runs whole.
// `from` counts as the start of a run. A piece is a word with the blanks
// after it, or 24 bytes of a longer word.
template <typename Piece>
void ForEachPiece(std::string_view text, const char* styles, std::size_t from, std::size_t to,
                  Piece&& piece) {
    for (std::size_t i = from; i < to;) {
        std::size_t j = i + 1;
        while (j < to && styles[j] == styles[i])
            ++j;
        if (j - i < CachedLength) {
            piece(i, j - i, false);
        } else {
            bool twin = false;
            for (std::size_t k = i; k < j;) {
                std::size_t end = k + 1;
                while (end < j && end - k < LongestPiece &&
                       !(IsBlank(text[end - 1]) && !IsBlank(text[end])))
                    ++end;
                piece(k, end - k, twin);
                twin = !twin;
                k = end;
            }
        }
        i = j;
    }
}

std::uint64_t PieceKey(std::string_view bytes, int style) {
    std::uint64_t hash = 1469598103934665603ULL ^ static_cast<std::uint64_t>(style);
    for (const char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return hash;
}

} // namespace

bool TwinPiecesRepeat(std::string_view text, std::string_view styles, std::size_t cacheEntries) {
    const std::size_t length = std::min(text.size(), styles.size());
    if (length == 0)
        return false;
    // Evenly spread samples; a shorter line is cut into as many.
    const std::size_t sample = std::min(SampleBytes, length / Samples + 1);
    std::unordered_set<std::uint64_t> seen;
    std::size_t pieces = 0;    // in the samples after the first
    std::size_t newPieces = 0; // among those
    std::size_t sampledPieces = 0;
    for (int s = 0; s < Samples; ++s) {
        const std::size_t start = (length - sample) * static_cast<std::size_t>(s) / (Samples - 1);
        ForEachPiece(text, styles.data(), start, std::min(start + sample, length),
                     [&](std::size_t at, std::size_t bytes, bool twin) {
                         ++sampledPieces;
                         const bool isNew =
                             bytes >= CachedLength ||
                             seen.insert(PieceKey(text.substr(at, bytes),
                                                  styles[at] + (twin ? TwinOffset : 0)))
                                 .second;
                         if (s == 0)
                             return;
                         ++pieces;
                         newPieces += isNew;
                     });
    }
    if (pieces == 0)
        return false;
    // The distinct pieces of the whole line, if new ones keep coming at the
    // rate the samples show: all of them must fit in the cache, with room
    // to spare, as each change lays the whole line out again.
    const double newShare = static_cast<double>(newPieces) / static_cast<double>(pieces);
    const double linePieces = static_cast<double>(sampledPieces) * static_cast<double>(length) /
                              static_cast<double>(Samples * sample);
    const double distinct =
        static_cast<double>(seen.size()) +
        newShare * std::max(0.0, linePieces - static_cast<double>(sampledPieces));
    return newShare <= NewPiecesAllowed && distinct <= static_cast<double>(cacheEntries) / 2;
}

void CutIntoTwinPieces(std::string_view text, char* styles) {
    ForEachPiece(text, styles, 0, text.size(), [&](std::size_t at, std::size_t bytes, bool twin) {
        if (twin)
            std::fill(styles + at, styles + at + bytes, static_cast<char>(styles[at] + TwinOffset));
    });
}

} // namespace velmo
