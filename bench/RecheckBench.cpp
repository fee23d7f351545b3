// What checking again costs after one key in the 10 MB AI script of the
// typing benchmark: the reading and checking of both files, as the
// workspace does it (only what the key can change) and as the window did it
// before (both texts read and checked whole), side by side in one run. Keys
// at the script's end (where the typing benchmark types), in its middle and
// at its top; a letter, a line end and a Backspace each.
//
//   bench_recheck [MB]

#include "bench/Figures.h"
#include "bench/ScriptGenerator.h"
#include "check/ScriptCheck.h"
#include "workspace/Workspace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace velmo;
using Clock = std::chrono::steady_clock;

constexpr int kKeys = 41;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double workspace = 0;
    double whole = 0;
};

// The median cost of `kKeys` keys at `at`: the letter, line end or
// Backspace `piece` typed (or, for an empty piece, the byte before deleted).
Figures Keys(const std::string& start, std::size_t at, const std::string& piece) {
    Workspace workspace;
    std::string text = start;
    workspace.SetText(ScriptKind::Ai, text);
    workspace.SetText(ScriptKind::Level, "");
    workspace.Check();
    // The keys one after another, as typed, then the whole reading of the
    // text they made: the whole reading between two keys would push the
    // workspace's data out of the caches, which typing does not.
    std::vector<double> incremental;
    for (int key = 0; key < kKeys; ++key) {
        const std::size_t offset =
            piece.empty() ? at - std::size_t(key) - 1 : at + key * piece.size();
        const std::size_t removed = piece.empty() ? 1 : 0;
        text.replace(offset, removed, piece);
        const Clock::time_point begin = Clock::now();
        workspace.Edit(ScriptKind::Ai, offset, removed, piece);
        workspace.Check();
        incremental.push_back(MsSince(begin));
    }
    std::vector<double> whole;
    ScriptModel ai;
    ScriptModel level;
    for (int run = 0; run < 5; ++run) {
        const Clock::time_point begin = Clock::now();
        ReadScript(text, ScriptKind::Ai, ai);
        ReadScript("", ScriptKind::Level, level);
        const std::vector<ScriptProblem> problems = CheckPair(ai, level, nullptr);
        whole.push_back(MsSince(begin));
        if (run == 0 && problems != workspace.AllProblems()) {
            std::fprintf(stderr, "the workspace's problems differ from a fresh check\n");
            std::exit(1);
        }
    }
    return {bench::Median(incremental), bench::Median(whole)};
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t megabytes = argc > 1 ? std::size_t(std::atoi(argv[1])) : 10;
    const std::string script = bench::GenerateScript(megabytes << 20);
    Workspace probe;
    probe.SetText(ScriptKind::Ai, script);
    std::printf("Checking again after a key in a generated AI script of %.1f MB (%zu problems), "
                "median of %d keys:\n",
                script.size() / 1048576.0, probe.AllProblems().size(), kKeys);
    std::printf("  %-32s %12s %14s %8s\n", "key", "workspace ms", "whole read ms", "ratio");
    const std::size_t middle = script.find("\t\twait ", script.size() / 2) + 7;
    const std::size_t top = script.find("\t\twait ") + 7;
    const struct {
        const char* what;
        std::size_t at;
        std::string piece;
    } keys[] = {
        {"a letter at the end", script.size(), "x"},
        {"a line end at the end", script.size(), "\n"},
        {"a Backspace at the end", script.size(), ""},
        {"a letter in the middle", middle, "1"},
        {"a line end in the middle", middle, "\n"},
        {"a letter at the top", top, "1"},
        {"a line end at the top", top, "\n"},
    };
    for (const auto& key : keys) {
        const Figures figures = Keys(script, key.at, key.piece);
        std::printf("  %-32s %12.3f %14.2f %8.1f\n", key.what, figures.workspace, figures.whole,
                    figures.whole / figures.workspace);
    }
    return 0;
}
