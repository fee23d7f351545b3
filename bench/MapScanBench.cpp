// Loading and scanning the benchmark map in process as Open Map does it,
// against grep -c '"classname"' on the same file in the same run, each run
// in a new process: open the file, map it, walk its lines and build its
// entity index (ReadMap), then the scanner's passes (ScanMap). With the peak
// memory, the same on one thread, and the linear scanner against the
// step-by-step passes on smaller maps.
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
    double read = 0, scan = 0;
    std::size_t triggers = 0, ais = 0, entities = 0, lines = 0;
    long peakKb = 0; // above the process's size before the reading
};

// The child's part: read the map as Open Map does (with the entity index
// unless `withIndex` is 0), scan it, print the figures.
int LoadAndScanOnce(const std::string& path, int threads, bool withIndex) {
    const long before = StatusKilobytes("VmRSS:");
    NullFrontEnd frontEnd;
    std::size_t entities = 0;
    const Clock::time_point start = Clock::now();
    const velmo::OpenedFile file = velmo::OpenFileForReading(path);
    velmo::MapReading reading;
    if (withIndex) {
        reading = velmo::ReadMap(file, path, threads);
        frontEnd.lines = reading.lines;
    } else {
        frontEnd.lines = velmo::ReadMapLines(file, path, threads);
    }
    const Clock::time_point read = Clock::now();
    // As Open Map does: the scan while the index is finished, which it then
    // waits for.
    velmo::MapScanner(frontEnd).ScanMap();
    if (withIndex)
        entities = reading.TakeEntities().size();
    const Clock::time_point scanned = Clock::now();
    std::printf("%f %f %zu %zu %zu %zu %ld\n", Milliseconds(read - start),
                Milliseconds(scanned - read), frontEnd.triggers.size(), frontEnd.ais.size(),
                entities, frontEnd.lines.size(), StatusKilobytes("VmHWM:") - before);
    std::fflush(stdout);
    // The process ends without freeing: that time belongs to no figure.
    std::_Exit(0);
}

struct Variant {
    const char* name;
    int threads;
    bool withIndex;
    std::vector<Run> runs;
};

int LoadAndScanAgainstGrep(const std::string& self, const std::string& given) {
    const BenchmarkMap map(given);
    const std::string output = (map.folder.path / "output.txt").string();
    const double megabytes = map.megabytes;
    const std::string& count = map.grepCount;
    std::vector<Variant> variants = {
        {"ReadMap + ScanMap (lines, entity index)", 0, true, {}},
        {"  the same on 1 thread", 1, true, {}},
        {"  without the entity index", 0, false, {}},
    };
    std::vector<double> grepTimes;
    // Interleaved, so that the machine's load falls on all alike.
    for (int run = 0; run < kRuns; ++run) {
        grepTimes.push_back(map.Grep());
        for (Variant& variant : variants) {
            if (!RunProgram({self, kChildOption, map.path, std::to_string(variant.threads),
                             variant.withIndex ? "1" : "0"},
                            output)) {
                std::printf("the loading process failed\n");
                return 1;
            }
            Run r;
            std::ifstream(output) >> r.read >> r.scan >> r.triggers >> r.ais >> r.entities >>
                r.lines >> r.peakKb;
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
        std::vector<double> reads, scans, totals, peaks;
        for (const Run& r : variant.runs) {
            reads.push_back(r.read);
            scans.push_back(r.scan);
            totals.push_back(r.read + r.scan);
            peaks.push_back(static_cast<double>(r.peakKb) / 1024);
        }
        const double total = Median(totals);
        std::printf("%-44s %6.1f ms (%5.1f) = read %5.1f + scan %4.1f (index waited for); %.2f x "
                    "grep; peak memory "
                    "+%.0f MB\n",
                    variant.name, total, Best(totals), Median(reads), Median(scans), total / grep,
                    Median(peaks));
    }
    std::printf("targets: at most 1.5 x grep with the entity index; peak memory at most the map's "
                "%.0f MB + 50 MB\n",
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
            return LoadAndScanOnce(argv[2], std::atoi(argv[3]), std::string(argv[4]) == "1");
        if (const int failed = LoadAndScanAgainstGrep("/proc/self/exe", argc > 1 ? argv[1] : ""))
            return failed;
        return LinearAgainstStepByStep();
    } catch (const std::exception& failure) {
        std::printf("failed: %s\n", failure.what());
        return 1;
    }
}
