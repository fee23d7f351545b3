// Sorts 20,000 trigger names and 20,000 AI names and writes their skeleton,
// as the loading dialog does for a large map; prints the time of each run.
#include "generate/Collation.h"
#include "generate/Skeleton.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Names in scan order: mixed case, shared prefixes, a few repeats.
std::vector<std::string> MakeNames(const char* const* stems, std::size_t stemCount,
                                   std::size_t count, std::mt19937& random) {
    std::vector<std::string> names;
    names.reserve(count);
    // Both ends of the distribution are inclusive, hence stemCount - 1. stemCount must be at least
    // 1, since 0 would wrap round to the largest size_t.
    std::uniform_int_distribution<std::size_t> stem(0, stemCount - 1);
    std::uniform_int_distribution<int> number(0, 99999);
    for (std::size_t i = 0; i < count; ++i)
        names.push_back(std::string(stems[stem(random)]) + "_" + std::to_string(number(random)));
    return names;
}

} // namespace

int main() {
    constexpr std::size_t kNames = 20000;
    constexpr int kRuns = 5;
    const char* const triggerStems[] = {"door", "Door",   "alarm", "ALARM_room",
                                        "lift", "Lift_b", "gate",  "trap"};
    const char* const aiStems[] = {"soldier", "Soldier", "guard", "GUARD",
                                   "sniper",  "officer", "dog"};

    // The fixed seed gives every run of the program the same names with a given standard library.
    // Both calls below draw from this one engine, so swapping them changes both lists. The counts
    // 8 and 7 must match the lengths of the stem arrays.
    std::mt19937 random(20240601);
    const std::vector<std::string> triggers = MakeNames(triggerStems, 8, kNames, random);
    const std::vector<std::string> ais = MakeNames(aiStems, 7, kNames, random);

    std::vector<double> totals;
    for (int run = 1; run <= kRuns; ++run) {
        // SortNames works on the vector it is given, so each run takes fresh copies. Without them,
        // later runs would time input that is already sorted. The copying is done before the clock
        // starts and stays out of the figures.
        std::vector<std::string> sortedTriggers = triggers;
        std::vector<std::string> sortedAis = ais;

        const Clock::time_point start = Clock::now();
        velmo::SortNames(sortedTriggers);
        velmo::SortNames(sortedAis);
        const double sortMs = MillisecondsSince(start);
        const Clock::time_point generateStart = Clock::now();
        const std::vector<std::string> lines =
            velmo::SkeletonLines(sortedTriggers, sortedAis, "D:\\work\\level1.map", "Ann Smith");
        const double generateMs = MillisecondsSince(generateStart);
        const double totalMs = MillisecondsSince(start);

        // The extra byte for each line stands for its line break. The clock has been read by now,
        // so this loop costs the figures nothing.
        std::size_t bytes = 0;
        for (const std::string& line : lines)
            bytes += line.size() + 1;
        std::printf("run %d: %zu triggers + %zu AIs -> %zu lines, %zu bytes: sort %.2f ms, "
                    "generate %.2f ms, total %.2f ms\n",
                    run, triggers.size(), ais.size(), lines.size(), bytes, sortMs, generateMs,
                    totalMs);
        totals.push_back(totalMs);
    }
    // Sorting puts the best time at the front and the median in the middle: with 5 runs, index 5 /
    // 2 = 2 is the third fastest.
    std::sort(totals.begin(), totals.end());
    std::printf("skeleton of %zu + %zu names: best %.2f ms, median %.2f ms (target well under "
                "1000 ms)\n",
                kNames, kNames, totals.front(), totals[totals.size() / 2]);
    return 0;
}
