// Walks arbitrary bytes as lines in every way the walk can run on this
// machine and holds each against the walk written byte by byte: every line
// with either final line end, the lines that start with a given byte, and
// those in two parts cut anywhere. The input's first two bytes choose that
// byte and the cut.

#include "tests/core/LineWalks.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmo::test;
    if (size < 2)
        return 0;
    const char first = static_cast<char>(data[0]);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t cut = bytes.empty() ? 0 : data[1] * 7 % (bytes.size() + 1);
    ForEachWalker([&](const char*, auto every, auto startingWith) {
        for (const velmo::FinalLineEnd final :
             {velmo::FinalLineEnd::AddsNoLine, velmo::FinalLineEnd::AddsEmptyLine})
            FUZZ_CHECK(every(bytes, final) == EveryLineByBytes(bytes, final));
        FUZZ_CHECK(startingWith(bytes, 0, bytes.size(), first) ==
                   StartingWithByBytes(bytes, 0, bytes.size(), first));
        FUZZ_CHECK(startingWith(bytes, 0, cut, first) == StartingWithByBytes(bytes, 0, cut, first));
        FUZZ_CHECK(startingWith(bytes, cut, bytes.size(), first) ==
                   StartingWithByBytes(bytes, cut, bytes.size(), first));
    });
    return 0;
}
