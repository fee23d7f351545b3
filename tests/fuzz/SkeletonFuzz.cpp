// Builds the skeleton of a new AI script from arbitrary names, map path and
// author, sorted as the loading dialog sorts them, and checks its layout:
// the line count, every name verbatim at its place, the fixed lines as they
// are for any names, and the sorted order.

#include "generate/Collation.h"
#include "generate/Skeleton.h"
#include "tests/fuzz/FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Names(FuzzedDataProvider& input) {
    std::vector<std::string> names(input.ConsumeIntegralInRange<std::size_t>(0, 24));
    for (std::string& name : names)
        name = input.ConsumeRandomLengthString(48);
    return names;
}

void CheckSorted(const std::vector<std::string>& unsorted, const std::vector<std::string>& sorted) {
    FUZZ_CHECK(std::is_permutation(unsorted.begin(), unsorted.end(), sorted.begin(), sorted.end()));
    for (std::size_t i = 1; i < sorted.size(); ++i)
        FUZZ_CHECK(velmo::CompareNames(sorted[i - 1], sorted[i]) <= 0);
    for (const std::string& a : unsorted) {
        for (const std::string& b : unsorted) {
            const int ab = velmo::CompareNames(a, b);
            FUZZ_CHECK((ab == 0) == (a == b));
            FUZZ_CHECK((ab < 0) == (velmo::CompareNames(b, a) > 0));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::vector<std::string> triggers = Names(input);
    std::vector<std::string> ais = Names(input);
    const std::string mapPath = input.ConsumeRandomLengthString(96);
    const std::string author = input.ConsumeRemainingBytesAsString();

    const std::vector<std::string> unsortedTriggers = triggers;
    const std::vector<std::string> unsortedAis = ais;
    velmo::SortNames(triggers);
    velmo::SortNames(ais);
    CheckSorted(unsortedTriggers, triggers);
    CheckSorted(unsortedAis, ais);

    const std::vector<std::string> lines = velmo::SkeletonLines(triggers, ais, mapPath, author);
    FUZZ_CHECK(lines.size() == velmo::kSkeletonFixedLineCount +
                                   velmo::kTriggerBlockLineCount * triggers.size() +
                                   velmo::kAiBlockLineCount * ais.size());

    // The title is the end of the path after its last separator.
    const std::string_view title = velmo::MapFileTitle(mapPath);
    FUZZ_CHECK(std::string_view(mapPath).ends_with(title));
    FUZZ_CHECK(title.find_first_of("\\/:") == std::string_view::npos);
    if (title.size() < mapPath.size()) {
        const char before = mapPath[mapPath.size() - title.size() - 1];
        FUZZ_CHECK(before == '\\' || before == '/' || before == ':');
    }
    FUZZ_CHECK(lines[2] == "// " + std::string(title));
    FUZZ_CHECK(lines[3] == "// Last Edited By: " + author);

    // Every other line is the line of a skeleton of the same shape made of
    // plain names: the names change nothing but their own lines.
    const std::vector<std::string> plain =
        velmo::SkeletonLines(std::vector<std::string>(triggers.size(), "t"),
                             std::vector<std::string>(ais.size(), "a"), "level.map", "author");
    FUZZ_CHECK(plain.size() == lines.size());
    std::vector<bool> nameLine(lines.size(), false);
    nameLine[2] = nameLine[3] = true;
    const std::size_t head = velmo::kSkeletonFixedLineCount - 2;
    for (std::size_t i = 0; i < triggers.size(); ++i) {
        const std::size_t at = head + velmo::kTriggerBlockLineCount * i;
        FUZZ_CHECK(lines[at] == "\ttrigger " + triggers[i]);
        nameLine[at] = true;
    }
    const std::size_t firstAi = head + velmo::kTriggerBlockLineCount * triggers.size() + 2;
    for (std::size_t i = 0; i < ais.size(); ++i) {
        const std::size_t at = firstAi + velmo::kAiBlockLineCount * i;
        FUZZ_CHECK(lines[at] == ais[i]);
        nameLine[at] = true;
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!nameLine[i])
            FUZZ_CHECK(lines[i] == plain[i]);

    // Built part by part, as the loading dialog adds it, the text is the same.
    std::vector<std::string> parts;
    velmo::AppendSkeletonHead(parts, mapPath, author);
    for (const std::string& name : triggers)
        velmo::AppendTriggerBlock(parts, name);
    velmo::AppendSkeletonClose(parts);
    for (const std::string& name : ais)
        velmo::AppendAiBlock(parts, name);
    FUZZ_CHECK(parts == lines);
    return 0;
}
