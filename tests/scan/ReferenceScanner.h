#pragma once

#include "scan/ScanFrontEnd.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::reference {

// The scanner's passes written out step by step, as slow as they read: one
// forward search per class line, every pass over every line, pairwise
// clean-ups and a pump after each step. It carries the same repairs as the
// product scanner (no stale names, a search past the last line finds
// nothing, fields of any length), so both must give the same lists. Used to
// check and to time the product scanner, never by the program.

std::string ExtractField(std::string_view line, char separator, std::size_t n);

// The lines of a map file's bytes, byte by byte: CR LF, a lone CR and a lone
// LF each end a line; a final line end adds no empty line.
std::vector<std::string> SplitLines(std::string_view bytes);

class ReferenceScanner {
public:
    explicit ReferenceScanner(ScanFrontEnd& frontEnd) : frontEnd_(frontEnd) {}

    // The name of the last search; empty when it found nothing.
    std::string foundName;

    bool FindTargetName(std::ptrdiff_t start);
    bool FindAiName(std::ptrdiff_t start);
    void ScanTriggers();
    void ScanAis();
    void RemoveDuplicateTriggers();
    void RemovePlayerEntries();
    void ScanMap();

private:
    bool FindName(std::ptrdiff_t start, const std::string& key);

    ScanFrontEnd& frontEnd_;
};

} // namespace velmo::reference
