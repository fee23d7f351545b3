// velmo-check [--map FILE.map] [--game original|extended|auto] FILE...
//
// Checks the script pairs that the files given belong to and prints the
// problems of both files of each pair, one line each, as editors and build
// tools read them, the problem's code after its message, and each place it
// relates to on a note line of its own:
//   PATH:LINE:COLUMN: error: MESSAGE [CODE]
//   PATH:LINE:COLUMN: warning: MESSAGE [CODE]
//   PATH:LINE:COLUMN: note: WHAT
// A file's partner is the file beside it with the other extension (".ai",
// ".script"); a partner that does not exist counts as empty. The map is the
// one --map names, chosen for every pair, else the ".map" beside the pair's
// ".ai" file when there is one: the rule the editor follows (the
// workspace's). Each pair is read in the dialect --game names, or by
// default in the one its texts call for (the workspace's rule). A pair named
// twice is checked once.
//
// Exit status: 0 without errors, 1 with errors, 2 when a file or the map
// cannot be read (the message, with the path and the system's reason, goes
// to standard error) or the command line is wrong.

#include "core/Failure.h"
#include "core/FileBytes.h"
#include "core/ScriptPair.h"
#include "workspace/Workspace.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Usage: velmo-check [--map FILE.map] [--game original|extended|auto] FILE...\n"
    "Checks the script pairs (.ai and .script) that the files belong to, as the game\n"
    "reads them, and prints each problem as PATH:LINE:COLUMN: error|warning: MESSAGE.\n"
    "\n"
    "A file's partner is the file beside it with the other extension. The map, whose\n"
    "names the checks of the actions look up, is the .map file beside the pair, or\n"
    "FILE.map for every pair with --map; the extended game also reads the .ents\n"
    "files beside the map and in its skill folders.\n"
    "\n"
    "  --map FILE.map   check every pair against this map\n"
    "  --game DIALECT   read every pair as this game reads it: original (the game as\n"
    "                   first released), extended (the extended game, with #if\n"
    "                   directives and more actions, events and items), or auto (the\n"
    "                   default: extended when a pair uses anything only it has)\n"
    "  --help           show this help\n"
    "\n"
    "Exit status: 0 without errors, 1 when there are errors, 2 when a file cannot be\n"
    "read or the command line is wrong.\n";

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return velmo::NamesEqual(a, b);
}

struct Pair {
    std::string aiPath;
    std::string levelPath;
    bool aiNamed = false;
    bool levelNamed = false;
};

// The paths a pair's problems are told at.
struct PairPaths {
    const std::string& ai;
    const std::string& level;
    const std::string& map;
    const std::string& Of(velmo::PlaceFile file) const {
        return file == velmo::PlaceFile::Ai ? ai : file == velmo::PlaceFile::Level ? level : map;
    }
};

void Complain(const std::string& message) {
    std::fprintf(stderr, "velmo-check: %s\n", message.c_str());
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 || errno != ENOENT;
}

// The file's bytes; a partner that does not exist is empty. Nothing when it
// cannot be read (said on standard error).
std::optional<std::string> ReadScriptFile(const std::string& path, bool named) {
    if (!named && !Exists(path))
        return std::string();
    try {
        return velmo::ReadFileBytes(path);
    } catch (const velmo::Failure& failure) {
        Complain(failure.what());
        return std::nullopt;
    }
}

std::shared_ptr<const velmo::PairMap> ReadMap(const std::string& path) {
    try {
        return velmo::ReadPairMap(path);
    } catch (const velmo::Failure& failure) {
        Complain(failure.what());
        return nullptr;
    }
}

void PrintPlace(std::string& out, const std::string& path, std::uint32_t line,
                std::uint32_t column) {
    out += path;
    out += ':';
    out += std::to_string(line);
    out += ':';
    out += std::to_string(column);
}

// The problem, its code after it in brackets; then each place it relates to
// as a note of its own.
void Print(std::string& out, const PairPaths& paths, const velmo::ScriptProblem& problem) {
    PrintPlace(out, paths.Of(velmo::PlaceFileOf(problem.file)), problem.line, problem.column);
    out += problem.severity == velmo::Severity::Error ? ": error: " : ": warning: ";
    out += problem.message;
    out += " [";
    out += problem.Code();
    out += "]\n";
    for (const velmo::RelatedPlace& place : problem.related) {
        PrintPlace(out, paths.Of(place.file), place.line, place.column);
        out += ": note: ";
        out += place.what;
        out += '\n';
    }
}

std::string PairKey(const std::string& aiPath) {
    std::error_code ignored;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(aiPath, ignored);
    return canonical.empty() ? std::filesystem::path(aiPath).lexically_normal().string()
                             : canonical.string();
}

} // namespace

int main(int argc, char** argv) {
    std::optional<std::string> mapPath;
    velmo::DialectChoice game = velmo::DialectChoice::Auto;
    std::vector<std::string> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (options && (argument == "--help" || argument == "-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--map") {
            if (i + 1 == argc) {
                Complain("--map needs a file");
                std::fputs(kUsage, stderr);
                return 2;
            }
            mapPath = argv[++i];
        } else if (options && argument.starts_with("--map=")) {
            mapPath = argument.substr(6);
        } else if (options && (argument == "--game" || argument.starts_with("--game="))) {
            std::string name;
            if (argument == "--game") {
                if (i + 1 == argc) {
                    Complain("--game needs original, extended or auto");
                    std::fputs(kUsage, stderr);
                    return 2;
                }
                name = argv[++i];
            } else {
                name = argument.substr(7);
            }
            if (!velmo::DialectChoiceFromName(name, game)) {
                Complain("unknown game " + name + " (original, extended or auto)");
                std::fputs(kUsage, stderr);
                return 2;
            }
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            Complain("unknown option " + argument);
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            files.push_back(argument);
        }
    }
    if (files.empty()) {
        Complain("no file to check");
        std::fputs(kUsage, stderr);
        return 2;
    }

    int status = 0;
    std::vector<Pair> pairs;
    std::vector<std::string> keys;
    for (const std::string& file : files) {
        const std::string_view extension = velmo::ExtensionOf(file);
        Pair pair;
        if (EqualIgnoringCase(extension, ".ai")) {
            pair = {file, velmo::ScriptPathOf(file), true, false};
        } else if (EqualIgnoringCase(extension, ".script")) {
            pair = {velmo::ReplaceExtension(file, ".ai"), file, false, true};
        } else {
            Complain(file + ": not an AI script (.ai) or a level script (.script)");
            status = 2;
            continue;
        }
        const std::string key = PairKey(pair.aiPath);
        std::size_t known = 0;
        while (known < keys.size() && keys[known] != key)
            ++known;
        if (known < keys.size()) {
            pairs[known].aiNamed = pairs[known].aiNamed || pair.aiNamed;
            pairs[known].levelNamed = pairs[known].levelNamed || pair.levelNamed;
            continue;
        }
        keys.push_back(key);
        pairs.push_back(pair);
    }

    std::shared_ptr<const velmo::PairMap> chosenMap;
    if (mapPath) {
        chosenMap = ReadMap(*mapPath);
        if (!chosenMap)
            return 2;
    }

    std::string out;
    for (const Pair& pair : pairs) {
        const std::optional<std::string> ai = ReadScriptFile(pair.aiPath, pair.aiNamed);
        const std::optional<std::string> level = ReadScriptFile(pair.levelPath, pair.levelNamed);
        if (!ai || !level) {
            status = 2;
            continue;
        }
        velmo::Workspace workspace;
        workspace.SetDialectChoice(game);
        workspace.SetPairPath(pair.aiPath);
        workspace.SetText(velmo::ScriptKind::Ai, *ai);
        workspace.SetText(velmo::ScriptKind::Level, *level);
        workspace.ChooseMap(chosenMap);
        const std::string wanted = workspace.WantedMapPath();
        if (!chosenMap && Exists(wanted)) {
            const std::shared_ptr<const velmo::PairMap> beside = ReadMap(wanted);
            if (!beside) {
                status = 2;
                continue;
            }
            workspace.SetBesideMap(beside);
        }
        const std::string usedMap = workspace.Map() != nullptr ? workspace.Map()->path : wanted;
        for (const velmo::ScriptProblem& problem : workspace.AllProblems()) {
            Print(out, PairPaths{pair.aiPath, pair.levelPath, usedMap}, problem);
            if (problem.severity == velmo::Severity::Error && status == 0)
                status = 1;
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    }
    std::fflush(stdout);
    return status;
}
