// Speed of the script checker and of the map entity index.
//
// The checker: a generated script pair of about 1 MB, read and checked with
// and without its map, against the colouring tokenizer on the same bytes;
// then a pair of 100,000 lines, the size the editor checks after a pause in
// typing. The game's own reading, which the checker is held to, for every
// character of a file of 100,000 lines and 25,000 blocks and of that pair.
// The index: built on the 100 MB benchmark map, side by side with the Open
// Map command's reading and scanning of the same bytes.

#include "bench/MapGenerator.h"
#include "bench/PairGenerator.h"
#include "bench/ScriptGenerator.h"
#include "check/GameReading.h"
#include "check/ScriptCheck.h"
#include "core/ParallelTasks.h"
#include "editing/ScriptTokenizer.h"
#include "scan/EntityIndex.h"
#include "scan/MapLines.h"
#include "scan/MapScanner.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using velmo::bench::SplitLines;

// Runs `work` `runs` times and gives the shortest time in milliseconds, since other load on the
// machine can only lengthen a run. Whatever `work` writes to captured variables stays there from
// the last run, which need not be the fastest one.
double Best(int runs, const std::function<void()>& work) {
    double best = 1e30;
    for (int run = 0; run < runs; ++run) {
        const Clock::time_point start = Clock::now();
        work();
        best =
            std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

// Counts line feeds, so text after the last one is not counted: "a\nb" gives 1.
std::size_t CountLines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void CheckerSpeed() {
    constexpr int kRuns = 20;
    const velmo::bench::GeneratedPair pair = velmo::bench::GeneratePair(600 * 1000, 400 * 1000);
    const velmo::EntityIndex map = velmo::EntityIndex::Build(pair.map);
    const double megabytes = static_cast<double>(pair.ai.size() + pair.level.size()) / 1e6;
    std::size_t problems = 0, mapProblems = 0;
    const double read = Best(kRuns, [&] {
        const velmo::ScriptModel ai = velmo::ReadScript(pair.ai, velmo::ScriptKind::Ai);
        const velmo::ScriptModel level = velmo::ReadScript(pair.level, velmo::ScriptKind::Level);
        problems = ai.words.size() + level.words.size();
    });
    velmo::ScriptModel aiModel, levelModel;
    const double reread = Best(kRuns, [&] {
        velmo::ReadScript(pair.ai, velmo::ScriptKind::Ai, aiModel);
        velmo::ReadScript(pair.level, velmo::ScriptKind::Level, levelModel);
    });
    const std::size_t words = problems;
    const double check =
        Best(kRuns, [&] { problems = velmo::CheckPair(pair.ai, pair.level, nullptr).size(); });
    const double checkMap =
        Best(kRuns, [&] { mapProblems = velmo::CheckPair(pair.ai, pair.level, &map).size(); });

    const velmo::ScriptTokenizer& tokenizer = velmo::ScriptTokenizer::builtIn();
    std::vector<velmo::Token> tokens;
    const std::vector<std::string_view> aiLines = SplitLines(pair.ai);
    const std::vector<std::string_view> levelLines = SplitLines(pair.level);
    const double colour = Best(kRuns, [&] {
        velmo::RangeState state = velmo::RangeState::Main;
        for (const std::string_view line : aiLines)
            state = tokenizer.tokenizeLine(line, state, tokens);
        state = velmo::RangeState::Main;
        for (const std::string_view line : levelLines)
            state = tokenizer.tokenizeLine(line, state, tokens);
    });

    std::printf(
        "Checker on a generated pair of %.2f MB (%zu + %zu lines, %zu words), best of %d:\n",
        megabytes, CountLines(pair.ai), CountLines(pair.level), words, kRuns);
    std::printf("  reading both files into new models: %.2f ms (%.0f MB/s)\n", read,
                megabytes / read * 1e3);
    std::printf("  reading both files into models read before: %.2f ms (%.0f MB/s)\n", reread,
                megabytes / reread * 1e3);
    std::printf("  CheckPair (reading and checks, its models kept between calls) without a map: "
                "%.2f ms (%.0f MB/s), %zu problems\n",
                check, megabytes / check * 1e3, problems);
    std::printf("  CheckPair with the map (%zu entities): %.2f ms (%.0f MB/s), %zu problems\n",
                map.size(), checkMap, megabytes / checkMap * 1e3, mapProblems);
    std::printf("  the colouring tokenizer on the same lines: %.2f ms (%.0f MB/s)\n", colour,
                megabytes / colour * 1e3);
    std::printf("  target: under 10 ms, at least 100 MB/s\n");

    // The editor checks the whole pair after a pause in typing.
    const velmo::bench::GeneratedPair typed = velmo::bench::GeneratePair(860 * 1000, 640 * 1000);
    const std::string ai = velmo::bench::FirstLinesOf(typed.ai, 60000);
    const std::string level = velmo::bench::FirstLinesOf(typed.level, 40000);
    const velmo::EntityIndex typedMap = velmo::EntityIndex::Build(typed.map);
    const double pause = Best(kRuns, [&] { velmo::CheckPair(ai, level, &typedMap); });
    // As the workspace checks a pair it opens: the map's names gathered
    // once, when the map is read; the texts read, the dialect found from
    // them, the pair checked.
    auto pairMap = std::make_shared<velmo::PairMap>();
    pairMap->entities = typedMap;
    std::size_t kept = 0;
    const double keptNames = Best(kRuns * 5, [&] {
        velmo::Workspace workspace;
        workspace.SetText(velmo::ScriptKind::Ai, ai);
        workspace.SetText(velmo::ScriptKind::Level, level);
        workspace.ChooseMap(pairMap);
        kept = workspace.AllProblems().size();
    });
    // The same on one thread.
    const double oneThread = Best(kRuns, [&] {
        velmo::ReadScript(ai, velmo::ScriptKind::Ai, aiModel);
        velmo::ReadScript(level, velmo::ScriptKind::Level, levelModel);
        const velmo::Dialect dialect =
            velmo::DialectOf(aiModel, levelModel, velmo::DialectChoice::Auto).dialect;
        const velmo::PairNames names(aiModel, levelModel);
        std::vector<velmo::ScriptProblem> problems;
        for (const velmo::ScriptModel* model : {&aiModel, &levelModel})
            for (std::uint32_t s = 0; s < model->segments.size(); ++s)
                velmo::CheckSegment(aiModel, levelModel, model->kind, s, &pairMap->Names(), dialect,
                                    names, velmo::SegmentChecks::All, problems);
    });
    const double gather = Best(kRuns, [&] { const velmo::MapNames once(typedMap); });
    std::printf("A pair of %zu + %zu lines (%.2f MB) with its map (%zu entities):\n",
                CountLines(ai), CountLines(level),
                static_cast<double>(ai.size() + level.size()) / 1e6, typedMap.size());
    std::printf("  CheckPair with the map's entity index (its names gathered each time): %.2f ms\n",
                pause);
    std::printf("  the workspace opening the pair with its map's names kept: %.2f ms on up to %d "
                "threads, %zu problems (target: at most 10 ms)\n",
                keptNames, velmo::DefaultThreads(), kept);
    std::printf("  the same reading and checks on one thread: %.2f ms\n", oneThread);
    std::printf("  gathering the map's names once: %.2f ms\n", gather);
    // The same in the extended dialect, with its directives read as every
    // character reads them under every choice of their settings.
    const velmo::bench::GeneratedPair skills =
        velmo::bench::GeneratePair(2000 * 1000, 1000 * 1000, true);
    const std::string skillsAi = velmo::bench::FirstLinesOf(skills.ai, 60000);
    const std::string skillsLevel = velmo::bench::FirstLinesOf(skills.level, 40000);
    const velmo::EntityIndex skillsMap = velmo::EntityIndex::Build(skills.map);
    std::size_t directiveProblems = 0;
    const double extended = Best(kRuns, [&] {
        directiveProblems =
            velmo::CheckPair(skillsAi, skillsLevel, &skillsMap, velmo::Dialect::Extended).size();
    });
    std::printf("  in the extended dialect, with directives (%zu problems): %.2f ms (target: "
                "under 10 ms)\n",
                directiveProblems, extended);
}

// The game's reading for every character: one reading for a character
// without a block, and each block's own.
void GameReadingSpeed() {
    constexpr int kRuns = 20;
    std::string blocks;
    for (int b = 0; b < 25000; ++b)
        blocks += "guard" + std::to_string(b) + "\n{\n\tspawn { }\n}\n";
    const velmo::GameFile ai = velmo::MakeGameFile(velmo::ScriptKind::Ai, velmo::Dialect::Extended);
    std::size_t characters = 0;
    const double many = Best(
        kRuns, [&] { characters = velmo::ReadForEveryCharacter(blocks, ai).characters.size(); });
    const double one = Best(kRuns, [&] { velmo::ReadAsGame(blocks, ai, "guard24999"); });
    std::printf(
        "The game's reading of a file of %zu lines and 25,000 blocks (%.2f MB), best of %d:\n",
        CountLines(blocks), static_cast<double>(blocks.size()) / 1e6, kRuns);
    std::printf("  for every character (%zu): %.2f ms (target: a few ms); for one: %.2f ms\n",
                characters, many, one);

    const velmo::bench::GeneratedPair typed = velmo::bench::GeneratePair(2000 * 1000, 1000 * 1000);
    const std::string aiText = velmo::bench::FirstLinesOf(typed.ai, 60000);
    const std::string levelText = velmo::bench::FirstLinesOf(typed.level, 40000);
    const velmo::GameFile level =
        velmo::MakeGameFile(velmo::ScriptKind::Level, velmo::Dialect::Extended);
    const double pair = Best(kRuns, [&] {
        characters =
            velmo::ReadUnderEverySetting(aiText, ai).verdicts.front().characters.size() +
            velmo::ReadUnderEverySetting(levelText, level).verdicts.front().characters.size();
    });
    std::printf("  on the pair of %zu + %zu lines, every character of both files (%zu): %.2f ms\n",
                CountLines(aiText), CountLines(levelText), characters, pair);

    // With directives each choice of their settings is a reading of its own.
    std::string skills;
    for (int b = 0; skills.size() < 2000 * 1000 && b < 8334; ++b) {
        const std::string spot = "spot" + std::to_string(b);
        skills += "guard" + std::to_string(b) +
                  "\n{\n\tspawn\n\t{\n\t\twait 500\n#if g_gameskill >= 2\n\t\twalktomarker " +
                  spot + "\n#else\n\t\truntomarker " + spot + "\n#endif\n\t}\n}\n";
    }
    std::size_t choices = 0;
    const double directives = Best(kRuns, [&] {
        const velmo::GameVerdicts read = velmo::ReadUnderEverySetting(skills, ai);
        choices = read.choices.size();
        characters = read.verdicts.front().characters.size();
    });
    std::printf("  on a file of %zu lines with an #if in each of its %zu blocks, every character "
                "under each of %zu choices of the setting: %.2f ms\n",
                CountLines(skills), characters - 1, choices, directives);
}

// Gives the scanner its three lists as plain members, with no window behind them. The scanner gets
// references to them, so the object must outlive the scan.
class NullFrontEnd : public velmo::ScanFrontEnd {
public:
    velmo::MapLines lines;
    std::vector<std::string> triggers;
    std::vector<std::string> ais;

    velmo::MapLines& LineList() override { return lines; }
    std::vector<std::string>& TriggerList() override { return triggers; }
    std::vector<std::string>& AiList() override { return ais; }
    // Does nothing, so no event handling enters the scan's time.
    void PumpMessages() override {}
};

void IndexSpeed() {
    constexpr int kRuns = 5;
    // The process id in the name keeps two benchmarks running at once from writing to the same
    // file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("velmo-check-bench-" + std::to_string(::getpid()) + ".map");
    {
        const std::string map = velmo::bench::MapGenerator(1).Generate(1.0);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the file is read below. The block then frees the generated text, so it takes up no
        // memory during the measurements.
        std::ofstream(path, std::ios::binary).write(map.data(), static_cast<long>(map.size()));
    }
    velmo::MapLines lines = velmo::ReadMapLines(path.string()); // warms the page cache
    const double load = Best(kRuns, [&] { lines = velmo::ReadMapLines(path.string()); });
    NullFrontEnd frontEnd;
    const double scan = Best(kRuns, [&] {
        // A new front end for each run keeps names from piling up over the five scans. This reset
        // and the assignment of the lines are inside the measured time.
        frontEnd = NullFrontEnd();
        frontEnd.lines = lines;
        velmo::MapScanner(frontEnd).ScanMap();
    });
    velmo::EntityIndex index;
    const double build = Best(kRuns, [&] { index = velmo::EntityIndex::Build(lines.Bytes()); });
    // What reading every byte once costs at the least: a search for a byte
    // the map does not hold.
    const void* nowhere = nullptr;
    // memchr stops at the first match, so the figure stands for the whole map only when nothing is
    // found. The result is kept, and the last line printed says if a byte was found.
    const double floor = Best(
        kRuns, [&] { nowhere = std::memchr(lines.Bytes().data(), '\x01', lines.Bytes().size()); });
    // From here on only the sizes of `lines` are asked for, no longer its bytes.
    std::filesystem::remove(path);

    std::printf("Entity index of the benchmark map (%.1f MB, %zu lines, mapped), best of %d:\n",
                static_cast<double>(lines.Bytes().size()) / 1e6, lines.size(), kRuns);
    std::printf(
        "  Open Map: ReadMapLines %.1f ms + ScanMap %.1f ms = %.1f ms (%zu triggers, %zu AIs)\n",
        load, scan, load + scan, frontEnd.triggers.size(), frontEnd.ais.size());
    // The ratio sets the build against reading plus scanning: 50 ms against 40 + 80 ms prints
    // 0.42. The two parts of the sum are separate best times and may come from different runs.
    std::printf(
        "  EntityIndex::Build on the same bytes: %.1f ms, %zu entities: %.2f of the Open Map "
        "scan (target: at most 0.5)\n",
        build, index.size(), build / (load + scan));
    std::printf("  for comparison, memchr over the same bytes: %.1f ms%s\n", floor,
                nowhere ? " (found a byte)" : "");
}

} // namespace

// With an argument "checker" (with the game's reading), "game" or "index",
// runs that part alone; "write
// FOLDER" writes the generated pair and its map there (generated.ai,
// generated.script, generated.map) for trying velmo-check on them.
int main(int argc, char** argv) {
    const std::string part = argc > 1 ? argv[1] : "";
    if (part == "write" && argc > 2) {
        const velmo::bench::GeneratedPair pair = velmo::bench::GeneratePair(600 * 1000, 400 * 1000);
        const std::filesystem::path folder = argv[2];
        std::ofstream(folder / "generated.ai", std::ios::binary) << pair.ai;
        std::ofstream(folder / "generated.script", std::ios::binary) << pair.level;
        std::ofstream(folder / "generated.map", std::ios::binary) << pair.map;
        return 0;
    }
    if (part.empty() || part == "checker")
        CheckerSpeed();
    if (part.empty() || part == "checker" || part == "game")
        GameReadingSpeed();
    if (part.empty() || part == "index")
        IndexSpeed();
    return 0;
}
