// The language server's answer to typing: a generated pair of 100,000 lines
// (60,000 in the AI script, 40,000 in the level script) with its map, opened
// in velmo-lsp through pipes as an editor opens it; then lines typed into and
// removed from the middle of the AI script, each edit one didChange, timed
// from the change sent to the diagnostics of both files received. Also the
// server's memory beside what it holds: the open texts and the map's entity
// index. The checker reads whole texts after every edit today, so the
// figures are printed, not asserted.

#include "bench/Figures.h"
#include "bench/PairGenerator.h"
#include "check/ScriptCheck.h"
#include "lsp/Framing.h"
#include "lsp/Message.h"
#include "lsp/Text.h"
#include "lsp/Uri.h"
#include "scan/EntityIndex.h"

#include <chrono>
#include <cstdio>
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
    }
    ~Server() {
        close(to_);
        close(from_);
        waitpid(pid_, nullptr, 0);
    }

    void Send(const Json& message) {
        const std::string bytes = velmo::lsp::FrameMessage(message.dump());
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t wrote = write(to_, bytes.data() + done, bytes.size() - done);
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
        }
        return {now, peak};
    }

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    velmo::lsp::MessageReader reader_;
};

std::size_t IndexBytes(const std::string& map) {
    const std::size_t before = mallinfo2().uordblks;
    const velmo::EntityIndex index = velmo::EntityIndex::Build(map);
    return mallinfo2().uordblks - before;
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

    constexpr int kEdits = 40;
    const int line = 30000;
    std::vector<double> times;
    std::size_t problems = 0;
    for (int edit = 0; edit < kEdits; ++edit) {
        const bool insert = edit % 2 == 0;
        const Json range = {{"start", {{"line", line}, {"character", 0}}},
                            {"end", {{"line", insert ? line : line + 1}, {"character", 0}}}};
        const Clock::time_point sent = Clock::now();
        server.Send(
            {{"jsonrpc", "2.0"},
             {"method", "textDocument/didChange"},
             {"params",
              {{"textDocument", {{"uri", aiUri}, {"version", edit + 2}}},
               {"contentChanges",
                Json::array({{{"range", range}, {"text", insert ? "\t\twait 5\n" : ""}}})}}}});
        problems = server.Diagnostics(aiUri)["params"]["diagnostics"].size();
        problems += server.Diagnostics(levelUri)["params"]["diagnostics"].size();
        times.push_back(Ms(Clock::now() - sent));
    }
    const auto [rss, peak] = server.Memory();
    server.Send({{"jsonrpc", "2.0"}, {"id", 3}, {"method", "shutdown"}});
    server.WaitFor([](const Json& m) { return m.contains("id") && m["id"] == 3; });
    server.Send({{"jsonrpc", "2.0"}, {"method", "exit"}});
    std::filesystem::remove_all(folder);

    // What the check alone takes in this process, for the share of it.
    const velmo::EntityIndex index = velmo::EntityIndex::Build(generated.map);
    std::vector<double> checks;
    for (int run = 0; run < 10; ++run) {
        const Clock::time_point start = Clock::now();
        velmo::CheckPair(ai, level, &index);
        checks.push_back(Ms(Clock::now() - start));
    }

    const double textMb = static_cast<double>(ai.size() + level.size()) / (1 << 20);
    const double indexMb = static_cast<double>(indexBytes) / (1 << 20);
    std::printf("velmo-lsp on a pair of 60,000 + 40,000 lines (%.2f MB) with its map "
                "(%zu bytes, %.2f MB of entity index), %zu problems\n",
                textMb, generated.map.size(), indexMb, problems);
    std::printf("  both files opened to both published: %.1f ms (first level publish: %zu)\n",
                openMs, firstLevel["params"]["diagnostics"].size());
    std::sort(times.begin(), times.end());
    std::printf("  didChange to both files' diagnostics, %d edits: median %.2f ms, slowest "
                "%.2f ms (target: 20 ms)\n",
                kEdits, velmo::bench::Median(times), times.back());
    std::printf("  CheckPair alone on the same texts, in this process: %.2f ms\n",
                velmo::bench::Median(checks));
    std::printf("  server memory: %.1f MB resident after start, %.1f MB after the edits "
                "(peak %.1f MB)\n",
                startRss, rss, peak);
    std::printf("  against the open texts and the index (%.2f MB): %.2f x resident, %.2f x "
                "what opening the pair added (target: at most 3 x)\n",
                textMb + indexMb, rss / (textMb + indexMb), (rss - startRss) / (textMb + indexMb));
    (void)startPeak;
    return 0;
}
