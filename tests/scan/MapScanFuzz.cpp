// libFuzzer target: any bytes as a map. The lines and the lines that start
// with a double quote must be those of the byte-by-byte split, and the linear
// scanner must give the lists of the step-by-step passes.

#include "scan/MapLines.h"
#include "scan/MapScanner.h"
#include "tests/scan/ReferenceScanner.h"

#include <cstdint>
#include <cstdlib>

namespace {

class ListsOnly : public velmo::ScanFrontEnd {
public:
    velmo::MapLines lines;
    std::vector<std::string> triggers, ais;
    velmo::MapLines& LineList() override { return lines; }
    std::vector<std::string>& TriggerList() override { return triggers; }
    std::vector<std::string>& AiList() override { return ais; }
    void PumpMessages() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ListsOnly linear;
    linear.lines = velmo::SplitMapLines(bytes);
    const std::vector<std::string> lines = velmo::reference::SplitLines(bytes);
    if (linear.lines.ToStrings() != lines)
        std::abort();
    std::size_t quoted = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with('"') &&
            (quoted >= linear.lines.QuotedCount() || linear.lines.Quoted(quoted).index != i ||
             linear.lines.Quoted(quoted++).text != lines[i]))
            std::abort();
    }
    if (quoted != linear.lines.QuotedCount())
        std::abort();

    ListsOnly stepwise = linear;
    velmo::MapScanner(linear).ScanMap();
    velmo::reference::ReferenceScanner(stepwise).ScanMap();
    if (linear.triggers != stepwise.triggers || linear.ais != stepwise.ais)
        std::abort();
    return 0;
}
