#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// One pass of the map object scanner: the class line it looks for, matched
// whole, and how many lines above it the search for the entity's key line
// starts.
struct ScanPass {
    std::string_view classLine;
    std::size_t linesAbove;
};

// The two trigger passes and the fifteen AI passes, each in its order.
const std::vector<ScanPass>& TriggerPasses();
const std::vector<ScanPass>& AiPasses();

// The keys whose lines give the names: field 1 of a key line is exactly one
// of these.
inline constexpr std::string_view kTargetKey = "\"target\"";
inline constexpr std::string_view kAiNameKey = "\"ainame\"";

// The n-th field of `line` cut at every `separator` (fields count from 1).
// A line with n - 1 separators yields everything after the last of them, a
// line with fewer yields the empty text, and n = 0 yields the empty text.
std::string_view FieldOf(std::string_view line, char separator, std::size_t n);

// What the scanner reads of a map, found in one walk over its bytes: the
// line of every class line of every pass, and every key line of the two keys
// with its name (field 2, every double quote removed). Only a line that
// starts with a double quote can be either, so the walk reads no other line
// past its first byte. Lines are numbered as the map file's lines are.
struct MapObjects {
    struct KeyLine {
        std::size_t line;
        std::size_t nameOffset; // in `names`
        std::size_t nameLength;
    };

    std::size_t lineCount = 0;
    // Per pass, in line order.
    std::vector<std::vector<std::size_t>> triggerClassLines;
    std::vector<std::vector<std::size_t>> aiClassLines;
    // In line order.
    std::vector<KeyLine> targetLines;
    std::vector<KeyLine> aiNameLines;
    std::string names;

    std::string_view NameOf(const KeyLine& key) const {
        return std::string_view(names).substr(key.nameOffset, key.nameLength);
    }
};

// The walk in parts of a map's bytes that threads can walk at the same time.
class MapObjectsWalk {
public:
    static constexpr std::size_t kPartBytes = std::size_t(1) << 20;

    explicit MapObjectsWalk(std::string_view bytes, std::size_t partBytes = kPartBytes);

    std::size_t PartCount() const { return parts_.size(); }
    // Walks part `k`; different parts may be walked at the same time.
    void WalkPart(std::size_t k);
    // What the walk found, once every part has been walked.
    MapObjects Result() const;

private:
    struct Part {
        MapObjects found; // line numbers counted from the part's start
        std::size_t lineEnds = 0;
    };

    std::string_view bytes_;
    std::size_t partBytes_;
    std::vector<Part> parts_;
};

// The whole walk on up to `threads` threads (0: DefaultThreads()).
MapObjects FindMapObjects(std::string_view bytes, int threads = 0,
                          std::size_t partBytes = MapObjectsWalk::kPartBytes);

} // namespace velmo
