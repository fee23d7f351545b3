// Times loading and scanning a large generated map against the time grep
// needs to read the same file, and the linear scanner against the
// step-by-step passes on smaller maps.

#include "bench/MapGenerator.h"
#include "scan/MapLines.h"
#include "scan/MapScanner.h"
#include "tests/scan/ReferenceScanner.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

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

// Runs a program with `arguments`, its output going to `outputFile`.
bool Run(std::vector<std::string> arguments, const std::string& outputFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    // grep -c ends with 1 when it counts nothing.
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Best(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

// Removes the folder and everything in it on every way out.
struct TemporaryFolder {
    std::filesystem::path path;
    TemporaryFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "velmo-scan-XXXXXX").string();
        if (!::mkdtemp(name.data()))
            throw std::runtime_error("cannot create a temporary folder");
        path = name;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

constexpr int kRuns = 7;
constexpr const char* kChildOption = "--load-and-scan";

// The child's part: in a new process, as grep runs, load the map and scan it
// with a front end that does nothing, then copy the lines once into a list of
// strings, which is what a list of these lines costs to build in new memory.
// Prints the three times in milliseconds, the list sizes and the number of
// quoted lines.
int LoadAndScanOnce(const std::string& path) {
    NullFrontEnd frontEnd;
    const Clock::time_point start = Clock::now();
    frontEnd.lines = velmo::ReadMapLines(path);
    const Clock::time_point loaded = Clock::now();
    velmo::MapScanner(frontEnd).ScanMap();
    const Clock::time_point scanned = Clock::now();
    const std::vector<std::string> copy = frontEnd.lines.ToStrings();
    const Clock::time_point copied = Clock::now();
    std::printf("%f %f %f %zu %zu %ld %zu %zu\n", Milliseconds(loaded - start),
                Milliseconds(scanned - loaded), Milliseconds(copied - scanned),
                frontEnd.triggers.size(), frontEnd.ais.size(), frontEnd.pumps, copy.size(),
                frontEnd.lines.QuotedCount());
    std::fflush(stdout);
    // The process ends without freeing: that time belongs to no figure.
    std::_Exit(0);
}

int LoadAndScanAgainstGrep(const std::string& self) {
    TemporaryFolder folder;
    const std::string path = (folder.path / "generated.map").string();
    const std::string output = (folder.path / "output.txt").string();
    {
        const std::string map = velmo::bench::MapGenerator(1).Generate(1.0);
        std::ofstream(path, std::ios::binary).write(map.data(), static_cast<long>(map.size()));
    }

    // Warm the page cache, and see the map once.
    std::size_t lineCount = 0, quotedCount = 0, bytes = 0;
    {
        const velmo::MapLines lines = velmo::ReadMapLines(path);
        lineCount = lines.size();
        quotedCount = lines.QuotedCount();
        bytes = std::filesystem::file_size(path);
    }
    std::printf("map: %.1f MB, %zu lines, %zu of them start with a double quote\n",
                static_cast<double>(bytes) / 1e6, lineCount, quotedCount);
    const std::vector<std::string> grep = {"grep", "-c", "\"classname\"", path};
    if (!Run(grep, output)) {
        std::printf("grep could not be run\n");
        return 1;
    }

    std::vector<double> grepTimes, loadTimes, scanTimes, totalTimes, copyTimes;
    std::string grepCount;
    std::size_t triggers = 0, ais = 0, copied = 0, quoted = 0;
    long pumps = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Clock::time_point start = Clock::now();
        Run(grep, output);
        grepTimes.push_back(Milliseconds(Clock::now() - start));
        std::getline(std::ifstream(output), grepCount);

        if (!Run({self, kChildOption, path}, output)) {
            std::printf("the loading process failed\n");
            return 1;
        }
        double load = 0, scan = 0, copy = 0;
        std::ifstream(output) >> load >> scan >> copy >> triggers >> ais >> pumps >> copied >>
            quoted;
        if (copied != lineCount || quoted != quotedCount) {
            std::printf("the loading process saw other lines\n");
            return 1;
        }
        loadTimes.push_back(load);
        scanTimes.push_back(scan);
        copyTimes.push_back(copy);
        totalTimes.push_back(load + scan);
    }

    const double grepTime = Median(grepTimes), total = Median(totalTimes);
    std::printf("each figure: median (best) of %d runs, every run in a new process\n", kRuns);
    std::printf("grep -c '\"classname\"' (process start to end): %.1f ms (%.1f); it counts %s "
                "lines\n",
                grepTime, Best(grepTimes), grepCount.c_str());
    std::printf("ReadMapLines (mapped, line ends and quoted lines found): %.1f ms (%.1f)\n",
                Median(loadTimes), Best(loadTimes));
    std::printf("ScanMap: %.1f ms (%.1f); %zu trigger names, %zu AI names, %ld pumps\n",
                Median(scanTimes), Best(scanTimes), triggers, ais, pumps);
    std::printf("ReadMapLines + ScanMap: %.1f ms (%.1f)\n", total, Best(totalTimes));
    std::printf("ratio to grep: %.2f (best runs: %.2f; target: at most 3)\n", total / grepTime,
                Best(totalTimes) / Best(grepTimes));
    std::printf("for comparison, copying the lines into a list of strings in new memory: %.1f ms "
                "(%.1f)\n",
                Median(copyTimes), Best(copyTimes));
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
        if (argc == 3 && std::string(argv[1]) == kChildOption)
            return LoadAndScanOnce(argv[2]);
        if (const int failed = LoadAndScanAgainstGrep("/proc/self/exe"))
            return failed;
        return LinearAgainstStepByStep();
    } catch (const std::exception& failure) {
        std::printf("failed: %s\n", failure.what());
        return 1;
    }
}
