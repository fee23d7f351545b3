// Loading and scanning the benchmark map in process as Open Map does it,
// against grep -c '"classname"' on the same file in the same run, each run
// in a new process: open the file, map it and walk its lines (ReadMap), then
// the scanner's passes (ScanMap), after which the entity index is read on
// threads of its own; and until that index is there too. With the
// peak memory, the same on one thread, the index read beside the lines and
// without it, and the linear scanner against the step-by-step passes on
// smaller maps.
//
//   bench_map_scan           the figures
//   bench_map_scan MAP       the same on another map

#include "bench/Reference.h"
#include "core/FileBytes.h"
#include "scan/MapLines.h"
#include "scan/MapReading.h"
#include "scan/MapScanner.h"
#include "tests/scan/ReferenceScanner.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace velmo::bench;

class NullFrontEnd : public velmo::ScanFrontEnd {
public:
    velmo::MapLines lines;
    std::vector<std::string> triggers;
    std::vector<std::string> ais;
    long pumps = 0;

    velmo::MapLines& LineList() override { return lines; }
    std::vector<std::string>& TriggerList() override { return triggers; }
    std::vector<std::string>& AiList() override { return ais; }
    void PumpMessages() override { ++pumps; }
};

constexpr int kRuns = 9;
constexpr const char* kChildOption = "--load-and-scan";

// What one run in a new process prints.
struct Run {
    double read = 0, scan = 0, index = 0; // index: from the scan's end until it is there
    std::size_t triggers = 0, ais = 0, entities = 0, lines = 0;
    long peakKb = 0; // above the process's size before the reading
};

// How the entity index is read.
enum Index { kNoIndex = 0, kIndexBeside = 1, kIndexAfter = 2 };

// The child's part: read the map (its entity index as `index` says), scan
// it, print the figures.
int LoadAndScanOnce(const std::string& path, int threads, int index) {
    const long before = StatusKilobytes("VmRSS:");
    NullFrontEnd frontEnd;
    std::size_t entities = 0;
    const Clock::time_point start = Clock::now();
    const velmo::OpenedFile file = velmo::OpenFileForReading(path);
    velmo::MapReading reading;
    if (index != kNoIndex) {
        reading = velmo::ReadMap(file, path, threads,
                                 index == kIndexAfter ? velmo::IndexReading::AfterTheLines
                                                      : velmo::IndexReading::BesideTheLines);
        frontEnd.lines = reading.lines;
    } else {
        frontEnd.lines = velmo::ReadMapLines(file, path, threads);
    }
    const Clock::time_point read = Clock::now();
    // The scan while the index is finished (or read), which then comes.
    velmo::MapScanner(frontEnd).ScanMap();
    const Clock::time_point scanned = Clock::now();
    // The index read after the lines starts once they are scanned.
    if (index != kNoIndex)
        entities = reading.TakeEntities().size();
    const Clock::time_point indexed = Clock::now();
    std::printf("%f %f %f %zu %zu %zu %zu %ld\n", Milliseconds(read - start),
                Milliseconds(scanned - read), Milliseconds(indexed - scanned),
                frontEnd.triggers.size(), frontEnd.ais.size(), entities, frontEnd.lines.size(),
                StatusKilobytes("VmHWM:") - before);
    std::fflush(stdout);
    // The process ends without freeing: that time belongs to no figure.
    std::_Exit(0);
}

struct Variant {
    const char* name;
    int threads;
    int index;
    std::vector<Run> runs;
};

int LoadAndScanAgainstGrep(const std::string& self, const std::string& given) {
    const BenchmarkMap map(given);
    const std::string output = (map.folder.path / "output.txt").string();
    const double megabytes = map.megabytes;
    const std::string& count = map.grepCount;
    std::vector<Variant> variants = {
        {"ReadMap + ScanMap, as Open Map", 0, kIndexAfter, {}},
        {"  the same on 1 thread", 1, kIndexAfter, {}},
        {"  the index read beside the lines", 0, kIndexBeside, {}},
        {"  without the entity index", 0, kNoIndex, {}},
    };
    std::vector<double> grepTimes;
    // Interleaved, so that the machine's load falls on all alike.
    for (int run = 0; run < kRuns; ++run) {
        grepTimes.push_back(map.Grep());
        for (Variant& variant : variants) {
            if (!RunProgram({self, kChildOption, map.path, std::to_string(variant.threads),
                             std::to_string(variant.index)},
                            output)) {
                std::printf("the loading process failed\n");
                return 1;
            }
            Run r;
            std::ifstream(output) >> r.read >> r.scan >> r.index >> r.triggers >> r.ais >>
                r.entities >> r.lines >> r.peakKb;
            variant.runs.push_back(r);
        }
    }

    const double grep = Median(grepTimes);
    const Run& seen = variants[0].runs[0];
    std::printf("map: %.1f MB, %zu lines, %zu trigger names, %zu AI names, %zu entities\n",
                megabytes, seen.lines, seen.triggers, seen.ais, seen.entities);
    std::printf("each figure: median (best) of %d runs, every run in a new process, file open to "
                "lists\n",
                kRuns);
    std::printf("grep -c '\"classname\"' (process start to end): %.1f ms (%.1f); it counts %s "
                "lines\n",
                grep, Best(grepTimes), count.c_str());
    for (const Variant& variant : variants) {
        std::vector<double> reads, scans, totals, indexed, peaks;
        for (const Run& r : variant.runs) {
            reads.push_back(r.read);
            scans.push_back(r.scan);
            totals.push_back(r.read + r.scan);
            indexed.push_back(r.read + r.scan + r.index);
            peaks.push_back(static_cast<double>(r.peakKb) / 1024);
        }
        const double total = Median(totals);
        std::printf("%-36s %6.1f ms (%5.1f) = read %5.1f + scan %4.1f; %.2f x grep; with the index "
                    "%5.1f ms = %.2f x grep; peak memory +%.0f MB\n",
                    variant.name, total, Best(totals), Median(reads), Median(scans), total / grep,
                    Median(indexed), Median(indexed) / grep, Median(peaks));
    }
    std::printf("targets: the lists at most 1.5 x grep; peak memory at most the map's %.0f MB + "
                "50 MB\n",
                megabytes);
    return 0;
}

double TimeScan(const velmo::MapLines& lines, const std::function<void(NullFrontEnd&)>& scan,
                NullFrontEnd& result) {
    std::vector<double> times;
    for (int run = 0; run < 3; ++run) {
        NullFrontEnd frontEnd;
        frontEnd.lines = lines;
        const Clock::time_point start = Clock::now();
        scan(frontEnd);
        times.push_back(Milliseconds(Clock::now() - start));
        result = std::move(frontEnd);
    }
    return Median(times);
}

int LinearAgainstStepByStep() {
    std::printf("\nScanMap on lines in memory, linear against the step-by-step passes:\n");
    for (const double scale : {0.01, 0.1, 1.0}) {
        const velmo::MapLines lines =
            velmo::SplitMapLines(velmo::bench::MapGenerator(2).Generate(scale));
        // The step-by-step passes read lines by index: the table of line
        // starts is built here, outside the timed runs, and copied with them.
        (void)lines[0];
        NullFrontEnd linear, stepwise;
        const double linearTime = TimeScan(
            lines, [](NullFrontEnd& frontEnd) { velmo::MapScanner(frontEnd).ScanMap(); }, linear);
        const double stepwiseTime = TimeScan(
            lines,
            [](NullFrontEnd& frontEnd) { velmo::reference::ReferenceScanner(frontEnd).ScanMap(); },
            stepwise);
        const bool same = linear.triggers == stepwise.triggers && linear.ais == stepwise.ais;
        std::printf("  %zu lines, %zu + %zu names: linear %.2f ms (%ld pumps), step by step "
                    "%.1f ms (%ld pumps), %.0f times slower; lists %s\n",
                    lines.size(), linear.triggers.size(), linear.ais.size(), linearTime,
                    linear.pumps, stepwiseTime, stepwise.pumps, stepwiseTime / linearTime,
                    same ? "equal" : "DIFFER");
        if (!same)
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 5 && std::string(argv[1]) == kChildOption)
            return LoadAndScanOnce(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
        if (const int failed = LoadAndScanAgainstGrep("/proc/self/exe", argc > 1 ? argv[1] : ""))
            return failed;
        return LinearAgainstStepByStep();
    } catch (const std::exception& failure) {
        std::printf("failed: %s\n", failure.what());
        return 1;
    }
}
