// libFuzzer target: any bytes as a map. The lines must not depend on how the
// bytes are cut into pieces, and the linear scanner must give the lists of
// the step-by-step passes.

#include "scan/MapLines.h"
#include "scan/MapScanner.h"
#include "tests/scan/ReferenceScanner.h"

#include <cstdint>
#include <cstdlib>

namespace {

class ListsOnly : public velmo::ScanFrontEnd {
public:
    std::vector<std::string> lines, triggers, ais;
    std::vector<std::string>& LineList() override { return lines; }
    std::vector<std::string>& TriggerList() override { return triggers; }
    std::vector<std::string>& AiList() override { return ais; }
    void PumpMessages() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    ListsOnly linear;
    linear.lines = velmo::SplitMapLines(bytes);

    std::vector<std::string> pieceLines;
    velmo::MapLineSplitter splitter(pieceLines);
    const std::size_t pieceSize = size > 0 ? data[0] % 16 + 1 : 1;
    for (std::size_t at = 0; at < size; at += pieceSize)
        splitter.Add(bytes.substr(at, pieceSize));
    splitter.Finish();
    if (pieceLines != linear.lines)
        std::abort();

    ListsOnly stepwise = linear;
    velmo::MapScanner(linear).ScanMap();
    velmo::reference::ReferenceScanner(stepwise).ScanMap();
    if (linear.triggers != stepwise.triggers || linear.ais != stepwise.ais)
        std::abort();
    return 0;
}
