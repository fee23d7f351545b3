#pragma once

// What the map benchmarks share: a folder of their own, the generated map in
// it, medians, and the reference they are held against, grep counting the
// map's class lines in a process of its own.

#include "bench/Figures.h"
#include "bench/MapGenerator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace velmo::bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

inline double Best(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

// Removes the folder and everything in it on every way out.
struct TemporaryFolder {
    std::filesystem::path path;
    TemporaryFolder() {
        std::string name = (std::filesystem::temp_directory_path() / "velmo-bench-XXXXXX").string();
        if (!::mkdtemp(name.data()))
            throw std::runtime_error("cannot create a temporary folder");
        path = name;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Writes the benchmark map (MapGenerator(1) at scale 1: about 107 MB, 2
// million lines, 20,000 triggers and 20,000 AIs) to `path`.
inline void WriteBenchmarkMap(const std::string& path) {
    const std::string map = MapGenerator(1).Generate(1.0);
    std::ofstream(path, std::ios::binary).write(map.data(), static_cast<long>(map.size()));
}

// Runs a program with `arguments` to its end, its output going to
// `outputFile`. False when it cannot run or fails.
inline bool RunProgram(std::vector<std::string> arguments, const std::string& outputFile) {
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

// grep -c '"classname"' on the map, from its start to its end, in
// milliseconds; its count goes to `count`. Its output goes to a file: grep
// stops at the first match when it writes to /dev/null.
inline double TimeGrep(const std::string& map, const std::string& outputFile,
                       std::string* count = nullptr) {
    const Clock::time_point start = Clock::now();
    if (!RunProgram({"grep", "-c", "\"classname\"", map}, outputFile))
        throw std::runtime_error("grep could not be run");
    const double ms = Milliseconds(Clock::now() - start);
    if (count)
        std::getline(std::ifstream(outputFile), *count);
    return ms;
}

// The map a benchmark runs on: the benchmark map written to a folder of its
// own unless another is given, read once by grep so that it is in the page
// cache, and what grep counts in it.
struct BenchmarkMap {
    TemporaryFolder folder;
    std::string path;
    std::string grepOutput = (folder.path / "grep.txt").string();
    std::string grepCount;
    double megabytes = 0;

    explicit BenchmarkMap(std::string given) : path(std::move(given)) {
        if (path.empty()) {
            path = (folder.path / "level.map").string();
            WriteBenchmarkMap(path);
        }
        megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
        TimeGrep(path, grepOutput, &grepCount);
    }
    // grep on the map, as TimeGrep.
    double Grep() const { return TimeGrep(path, grepOutput); }
};

// A line of /proc/self/status in kB ("VmRSS:", "VmHWM:"); -1 when missing.
inline long StatusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

// Starts the peak (VmHWM) anew from the resident size now.
inline void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace velmo::bench
