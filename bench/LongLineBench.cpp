// A script that is one line of 10 MB, in our editor and in a bare QScintilla
// editor given the same bytes, both shown at 800 x 600: opening it until
// painted, then End, a letter typed at the line's end, Home and a letter
// typed at its start, each until painted (wall time; keys as the window
// system hands them to the program). Median over rounds, a fresh editor each
// round.
//
//   bench_long_line [KIND ...] [size=BYTES] [rounds=N]
//
// Kinds of line: `words` (script words and names over and over), `script`
// (a generated AI script with its line ends made blanks), `x` (one letter),
// `random` (words of random letters: nothing repeats). Without kinds: words
// and script.

#include "bench/EditorBench.h"
#include "bench/ScriptGenerator.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace velmo::bench;

std::string Line(const std::string& kind, std::size_t size) {
    std::string line;
    line.reserve(size + 64);
    if (kind == "words") {
        static const char* const words[] = {"alertentity ", "soldier_12 ", "{ ",       "wait 5 ",
                                            "} ",           "// comment ", "trigger ", "player "};
        for (int i = 0; line.size() < size; ++i)
            line += words[i % 8];
    } else if (kind == "script") {
        line = GenerateScript(size);
        for (char& c : line)
            if (c == '\n' || c == '\r')
                c = ' ';
    } else if (kind == "random") {
        std::mt19937 random(12345);
        while (line.size() < size) {
            for (int i = int(random() % 12); i >= 0; --i)
                line += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
            line += ' ';
        }
    } else {
        line.assign(size, 'x');
    }
    line.resize(size);
    return line;
}

struct Round {
    double open = 0, openCpu = 0, end = 0, keyAtEnd = 0, home = 0, keyAtStart = 0;
};

Round Measure(const Contender& contender, const QString& path) {
    std::unique_ptr<QsciScintilla> editor = Shown(contender);
    QWidget* const view = editor->viewport();
    Round round;
    const Timing open = UntilPainted(view, [&] { contender.open(*editor, path); });
    round.open = open.wallMs;
    round.openCpu = open.cpuMs;
    editor->activateWindow();
    editor->setFocus();
    QWindow* const window = editor->window()->windowHandle();
    auto key = [&](Qt::Key k) {
        return UntilPainted(view, [&] { QTest::keyClick(window, k); }).wallMs;
    };
    round.end = key(Qt::Key_End);
    round.keyAtEnd = key(Qt::Key_Y);
    round.home = key(Qt::Key_Home);
    round.keyAtStart = key(Qt::Key_Y);
    return round;
}

Round Medians(const std::vector<Round>& rounds) {
    auto median = [&](double Round::*figure) {
        std::vector<double> values;
        for (const Round& round : rounds)
            values.push_back(round.*figure);
        return Median(values);
    };
    return {median(&Round::open),     median(&Round::openCpu), median(&Round::end),
            median(&Round::keyAtEnd), median(&Round::home),    median(&Round::keyAtStart)};
}

} // namespace

int main(int argc, char** argv) {
    PaintClockApplication app(argc, argv);
    std::vector<std::string> kinds;
    std::size_t size = 10 * 1024 * 1024;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "size=", 5) == 0)
            size = std::size_t(std::atol(argv[i] + 5));
        else if (std::strncmp(argv[i], "rounds=", 7) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 7));
        else
            kinds.push_back(argv[i]);
    }
    if (kinds.empty())
        kinds = {"words", "script"};

    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("line.ai"));
    const Contender contenders[] = {Ours(), Bare()};
    std::printf("A script of one line of %.1f MB: wall ms until painted (%s; median of %d "
                "rounds)\n",
                size / 1048576.0, qPrintable(QGuiApplication::platformName()), rounds);
    std::printf("  %-7s %-16s %8s %8s %8s %8s %8s %8s\n", "line", "", "open", "(CPU)", "End", "key",
                "Home", "key");
    std::printf("  %-7s %-16s %8s %8s %8s %8s %8s %8s\n", "", "", "", "", "", "at end", "",
                "at start");
    for (const std::string& kind : kinds) {
        if (!WriteFile(path, Line(kind, size)))
            return 1;
        Round figures[2];
        for (int c = 0; c < 2; ++c) {
            std::vector<Round> measured;
            for (int r = 0; r < rounds; ++r)
                measured.push_back(Measure(contenders[c], path));
            figures[c] = Medians(measured);
            const Round& f = figures[c];
            std::printf("  %-7s %-16s %8.0f %8.0f %8.0f %8.0f %8.0f %8.0f\n",
                        c == 0 ? kind.c_str() : "", contenders[c].name, f.open, f.openCpu, f.end,
                        f.keyAtEnd, f.home, f.keyAtStart);
            std::fflush(stdout);
        }
        const Round& a = figures[0];
        const Round& b = figures[1];
        std::printf("  %-7s %-16s %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f\n", "", "ratio",
                    a.open / b.open, a.openCpu / b.openCpu, a.end / b.end, a.keyAtEnd / b.keyAtEnd,
                    a.home / b.home, a.keyAtStart / b.keyAtStart);
        std::fflush(stdout);
    }
    return 0;
}
