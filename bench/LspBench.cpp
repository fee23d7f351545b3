// The language server's answer to typing: a generated pair of 100,000 lines
// (60,000 in the AI script, 40,000 in the level script) with its map, opened
// in velmo-lsp through pipes as an editor opens it; then lines typed into and
// removed from the middle of the AI script, each edit one didChange, timed
// from the change sent to the diagnostics of both files received; then
// hover, completion and signature help asked in the middle of the AI script,
// timed from the request sent to its answer. Also the server's memory beside
// what it holds: the open texts and the map's entity index, and what a
// workspace of the same pair holds in this process (its texts, models and
// problems).

#include "bench/Figures.h"
#include "bench/PairGenerator.h"
#include "check/ScriptCheck.h"
#include "lsp/Framing.h"
#include "lsp/Message.h"
#include "lsp/Text.h"
#include "lsp/Uri.h"
#include "scan/EntityIndex.h"
#include "workspace/Workspace.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using velmo::lsp::Json;

double Ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// velmo-lsp on two pipes.
class Server {
public:
    Server() {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            std::perror("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl(VELMO_LSP_PROGRAM, VELMO_LSP_PROGRAM, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
        fcntl(to_, F_SETFL, fcntl(to_, F_GETFL) | O_NONBLOCK);
    }
    ~Server() {
        close(to_);
        close(from_);
        waitpid(pid_, nullptr, 0);
    }

    // Writes a message, reading what the server writes meanwhile (kept for
    // WaitFor): a server that answers a large text's first part while the
    // rest is still being written would otherwise wait on a full pipe, as
    // this side would.
    void Send(const Json& message) {
        const std::string bytes = velmo::lsp::FrameMessage(message.dump());
        for (std::size_t done = 0; done < bytes.size();) {
            pollfd fds[2] = {{to_, POLLOUT, 0}, {from_, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0)
                return;
            if (fds[1].revents & POLLIN) {
                char chunk[1 << 16];
                const ssize_t got = read(from_, chunk, sizeof chunk);
                if (got > 0)
                    reader_.Feed(std::string_view(chunk, static_cast<std::size_t>(got)));
            }
            if (!(fds[0].revents & (POLLOUT | POLLERR | POLLHUP)))
                continue;
            const ssize_t wrote = write(to_, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EAGAIN)
                continue;
            if (wrote <= 0)
                return;
            done += static_cast<std::size_t>(wrote);
        }
    }
    // Reads until a message `wanted` accepts has come.
    Json WaitFor(const std::function<bool(const Json&)>& wanted) {
        for (;;) {
            while (std::optional<velmo::lsp::Frame> frame = reader_.Next()) {
                if (frame->kind != velmo::lsp::Frame::Kind::Message)
                    continue;
                Json message = Json::parse(frame->body);
                if (wanted(message))
                    return message;
            }
            char chunk[1 << 16];
            const ssize_t got = read(from_, chunk, sizeof chunk);
            if (got <= 0)
                return Json();
            reader_.Feed(std::string_view(chunk, static_cast<std::size_t>(got)));
        }
    }
    // Waits for the diagnostics of `uri`.
    Json Diagnostics(const std::string& uri) {
        return WaitFor([&](const Json& m) {
            return m.value("method", "") == "textDocument/publishDiagnostics" &&
                   m["params"]["uri"] == uri;
        });
    }
    // The server's resident memory now and at its peak, in MB.
    std::pair<double, double> Memory() const {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        double now = 0, peak = 0;
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0)
                now = std::stod(line.substr(6)) / 1024;
            if (line.rfind("VmHWM:", 0) == 0)
                peak = std::stod(line.substr(6)) / 1024;
            if (line.rfind("RssAnon:", 0) == 0)
                anonymous_ = std::stod(line.substr(8)) / 1024;
        }
        return {now, peak};
    }

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;

public:
    // The resident memory of the heap and stacks at the last Memory(), in MB.
    mutable double anonymous_ = 0;

private:
    velmo::lsp::MessageReader reader_;
};

// What the heap holds now, the large blocks it maps one by one included.
std::size_t HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The 0-based line of `offset` of `text`.
int LineOf(const std::string& text, std::size_t offset) {
    return int(std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n'));
}

// What a workspace of the pair holds on the heap once checked, besides the
// map: texts, models, problems and the names the checks look up.
struct WorkspaceHeld {
    std::size_t total = 0;
    std::size_t models = 0;     // the models' words, actions, events, blocks and segments
    std::size_t modelsUsed = 0; // of which their entries take (the rest: room to grow)
    std::size_t words = 0;
};

WorkspaceHeld WorkspaceBytes(const std::string& ai, const std::string& level,
                             const std::shared_ptr<const velmo::PairMap>& map) {
    malloc_trim(0);
    const std::size_t before = HeapBytes();
    WorkspaceHeld held;
    {
        velmo::Workspace workspace;
        workspace.SetText(velmo::ScriptKind::Ai, ai);
        workspace.SetText(velmo::ScriptKind::Level, level);
        workspace.ChooseMap(map);
        workspace.Check();
        held.total = HeapBytes() - before;
        for (const velmo::ScriptKind kind : {velmo::ScriptKind::Ai, velmo::ScriptKind::Level}) {
            const velmo::ScriptModel& model = workspace.Model(kind);
            held.words += model.words.size();
            held.modelsUsed += model.words.size() * sizeof(velmo::ScriptWord) +
                               model.actions.size() * sizeof(velmo::ScriptAction) +
                               model.events.size() * sizeof(velmo::ScriptEvent) +
                               model.blocks.size() * sizeof(velmo::ScriptBlock) +
                               model.segments.size() * sizeof(velmo::ScriptSegment);
            held.models += model.words.capacity() * sizeof(velmo::ScriptWord) +
                           model.actions.capacity() * sizeof(velmo::ScriptAction) +
                           model.events.capacity() * sizeof(velmo::ScriptEvent) +
                           model.blocks.capacity() * sizeof(velmo::ScriptBlock) +
                           model.segments.capacity() * sizeof(velmo::ScriptSegment);
        }
    }
    return held;
}

std::size_t IndexBytes(const std::string& map) {
    const std::size_t before = HeapBytes();
    const velmo::EntityIndex index = velmo::EntityIndex::Build(map);
    return HeapBytes() - before;
}

} // namespace

int main() {
    const velmo::bench::GeneratedPair generated =
        velmo::bench::GeneratePair(2000 * 1000, 1000 * 1000);
    const std::string ai = velmo::bench::FirstLinesOf(generated.ai, 60000);
    const std::string level = velmo::bench::FirstLinesOf(generated.level, 40000);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velmo-lsp-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "level.ai", std::ios::binary) << ai;
    std::ofstream(folder / "level.script", std::ios::binary) << level;
    std::ofstream(folder / "level.map", std::ios::binary) << generated.map;
    const std::string aiUri = velmo::lsp::UriOfPath((folder / "level.ai").string());
    const std::string levelUri = velmo::lsp::UriOfPath((folder / "level.script").string());
    const std::size_t indexBytes = IndexBytes(generated.map);

    Server server;
    server.Send({{"jsonrpc", "2.0"},
                 {"id", 1},
                 {"method", "initialize"},
                 {"params", {{"capabilities", Json::object()}}}});
    server.WaitFor([](const Json& m) { return m.contains("id") && m["id"] == 1; });
    server.Send({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}});
    const auto [startRss, startPeak] = server.Memory();
    const double startAnonymousMb = server.anonymous_;

    const auto open = [&](const std::string& uri, const std::string& text) {
        server.Send({{"jsonrpc", "2.0"},
                     {"method", "textDocument/didOpen"},
                     {"params",
                      {{"textDocument",
                        {{"uri", uri},
                         {"languageId", "velmo"},
                         {"version", 1},
                         {"text", velmo::lsp::BytesToClient(text)}}}}}});
    };
    const Clock::time_point opening = Clock::now();
    open(aiUri, ai);
    open(levelUri, level);
    server.Diagnostics(aiUri);
    const Json firstLevel = server.Diagnostics(levelUri);
    const double openMs = Ms(Clock::now() - opening);
    // Both opens may be checked apart: the last publish is the second open's.
    server.Send({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "velmo/sync"}});
    server.WaitFor([](const Json& m) { return m.contains("id") && m["id"] == 2; });

    // Lines typed into and removed from the middle of the AI script of `uri`,
    // each edit one didChange, timed to both files' diagnostics.
    constexpr int kEdits = 40;
    const int line = 30000;
    int version = 2;
    const auto editTimes = [&](const std::string& uri, const std::string& otherUri,
                               std::size_t& problems) {
        std::vector<double> times;
        for (int edit = 0; edit < kEdits; ++edit) {
            const bool insert = edit % 2 == 0;
            const Json range = {{"start", {{"line", line}, {"character", 0}}},
                                {"end", {{"line", insert ? line : line + 1}, {"character", 0}}}};
            const Clock::time_point sent = Clock::now();
            server.Send(
                {{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params",
                  {{"textDocument", {{"uri", uri}, {"version", version++}}},
                   {"contentChanges",
                    Json::array({{{"range", range}, {"text", insert ? "\t\twait 5\n" : ""}}})}}}});
            problems = server.Diagnostics(uri)["params"]["diagnostics"].size();
            problems += server.Diagnostics(otherUri)["params"]["diagnostics"].size();
            times.push_back(Ms(Clock::now() - sent));
        }
        std::sort(times.begin(), times.end());
        return times;
    };
    std::size_t problems = 0;
    const std::vector<double> times = editTimes(aiUri, levelUri, problems);
    const auto [rss, peak] = server.Memory();
    const double anonymousMb = server.anonymous_;

    // Requests at places of the middle of the AI script, each answered
    // before the next is sent: on an action's word (hover: nothing there
    // but the sources' look), at the start of a trigger's NAME (completion:
    // every block and the map's names of the slot; signature help).
    const std::size_t trigger = ai.find("\t\ttrigger mover", ai.size() / 2);
    const int requestLine = LineOf(ai, trigger);
    int nextId = 10;
    const auto timed = [&](const char* method, int character, std::size_t* items) {
        std::vector<double> answers;
        for (int run = 0; run < 30; ++run) {
            const int id = nextId++;
            const Clock::time_point sent = Clock::now();
            server.Send({{"jsonrpc", "2.0"},
                         {"id", id},
                         {"method", method},
                         {"params",
                          {{"textDocument", {{"uri", aiUri}}},
                           {"position", {{"line", requestLine}, {"character", character}}}}}});
            const Json answer =
                server.WaitFor([&](const Json& m) { return m.contains("id") && m["id"] == id; });
            answers.push_back(Ms(Clock::now() - sent));
            if (items != nullptr && answer["result"].is_object())
                *items = answer["result"]["items"].size();
        }
        std::sort(answers.begin(), answers.end());
        return answers;
    };
    std::size_t completionItems = 0;
    const std::vector<double> hovers = timed("textDocument/hover", 3, nullptr);
    const std::vector<double> completions = timed("textDocument/completion", 10, &completionItems);
    const std::vector<double> actionCompletions = timed("textDocument/completion", 2, nullptr);
    const std::vector<double> signatures = timed("textDocument/signatureHelp", 10, nullptr);

    // The same pair where every alertentity names a door the map lacks: a
    // warning on each, all published after every edit.
    std::string faulty = ai;
    for (std::size_t at = faulty.find("alertentity door"); at != std::string::npos;
         at = faulty.find("alertentity door", at + 1))
        faulty.replace(at + 12, 4, "gone");
    std::ofstream(folder / "faulty.ai", std::ios::binary) << faulty;
    std::ofstream(folder / "faulty.script", std::ios::binary) << level;
    const std::string faultyUri = velmo::lsp::UriOfPath((folder / "faulty.ai").string());
    const std::string faultyLevelUri = velmo::lsp::UriOfPath((folder / "faulty.script").string());
    server.Send({{"jsonrpc", "2.0"},
                 {"method", "workspace/didChangeConfiguration"},
                 {"params", {{"settings", {{"map", (folder / "level.map").string()}}}}}});
    open(faultyUri, faulty);
    server.Diagnostics(faultyUri);
    server.Send({{"jsonrpc", "2.0"}, {"id", 4}, {"method", "velmo/sync"}});
    server.WaitFor([](const Json& m) { return m.contains("id") && m["id"] == 4; });
    std::size_t faultyProblems = 0;
    const std::vector<double> faultyTimes = editTimes(faultyUri, faultyLevelUri, faultyProblems);

    server.Send({{"jsonrpc", "2.0"}, {"id", 3}, {"method", "shutdown"}});
    server.WaitFor([](const Json& m) { return m.contains("id") && m["id"] == 3; });
    server.Send({{"jsonrpc", "2.0"}, {"method", "exit"}});
    const std::string generatedMapPath = (folder / "level.map").string();

    // What the check alone takes in this process, for the share of it.
    const velmo::EntityIndex index = velmo::EntityIndex::Build(generated.map);
    std::vector<double> checks;
    for (int run = 0; run < 10; ++run) {
        const Clock::time_point start = Clock::now();
        velmo::CheckPair(ai, level, &index);
        checks.push_back(Ms(Clock::now() - start));
    }

    const WorkspaceHeld held = WorkspaceBytes(ai, level, velmo::ReadPairMap(generatedMapPath));
    const double workspaceMb = static_cast<double>(held.total) / (1 << 20);
    std::filesystem::remove_all(folder);

    const double textMb = static_cast<double>(ai.size() + level.size()) / (1 << 20);
    const double indexMb = static_cast<double>(indexBytes) / (1 << 20);
    std::printf("velmo-lsp on a pair of 60,000 + 40,000 lines (%.2f MB) with its map "
                "(%zu bytes, %.2f MB of entity index), %zu problems\n",
                textMb, generated.map.size(), indexMb, problems);
    std::printf("  both files opened to both published: %.1f ms (first level publish: %zu)\n",
                openMs, firstLevel["params"]["diagnostics"].size());
    std::printf("  didChange to both files' diagnostics, %d edits: median %.2f ms, slowest "
                "%.2f ms (target: 20 ms)\n",
                kEdits, velmo::bench::Median(times), times.back());
    std::printf("  the same with %zu problems published each time: median %.2f ms, slowest "
                "%.2f ms (target: 20 ms)\n",
                faultyProblems, velmo::bench::Median(faultyTimes), faultyTimes.back());
    std::printf("  CheckPair alone on the same texts, in this process: %.2f ms\n",
                velmo::bench::Median(checks));
    std::printf("  server memory: %.1f MB resident after start, %.1f MB after the edits "
                "(peak %.1f MB)\n",
                startRss, rss, peak);
    std::printf("  against the open texts and the index (%.2f MB): %.2f x resident, %.2f x "
                "what opening the pair added (target: at most 3 x)\n",
                textMb + indexMb, rss / (textMb + indexMb), (rss - startRss) / (textMb + indexMb));
    std::printf("  of it the heap and stacks: %.1f MB after start, %.1f MB after the edits\n",
                startAnonymousMb, anonymousMb);
    std::printf("  of which a workspace of the pair holds, in this process: %.2f MB (texts, "
                "models, problems and names; %.2f x the texts)\n",
                workspaceMb, workspaceMb / textMb);
    std::printf("    its models: %.2f MB for %zu words (%zu bytes a word), of which their "
                "entries take %.2f MB\n",
                static_cast<double>(held.models) / (1 << 20), held.words, sizeof(velmo::ScriptWord),
                static_cast<double>(held.modelsUsed) / (1 << 20));
    std::printf("  hover on an action's word: median %.2f ms, slowest %.2f ms (target: 5 ms)\n",
                velmo::bench::Median(hovers), hovers.back());
    std::printf("  completion of a trigger's NAME (%zu items): median %.2f ms, slowest %.2f ms "
                "(target: 5 ms)\n",
                completionItems, velmo::bench::Median(completions), completions.back());
    std::printf("  completion of an action's name: median %.2f ms, slowest %.2f ms "
                "(target: 5 ms)\n",
                velmo::bench::Median(actionCompletions), actionCompletions.back());
    std::printf("  signature help: median %.2f ms, slowest %.2f ms\n",
                velmo::bench::Median(signatures), signatures.back());
    (void)startPeak;
    return 0;
}
