// The CPU a typed key costs with the caret at the end of a script of 10 KB,
// 1 MB and 10 MB (or the sizes in KB given as arguments), in our editor and
// in a bare QScintilla editor given the same bytes, both shown at 800 x 600.
// Keys go in as the window system hands them to the program (QTest on the
// window, through the platform's event delivery), a letter or a Backspace at
// a time, each followed by the event loop until the view has painted; the
// figure is the process's CPU from the key to the end of that paint. Median
// over rounds of keys.
//
//   bench_typing [KB ...]           offscreen through `run_bench_typing`,
//   xvfb-run -a bench_typing        through an X server

#include "bench/EditorBench.h"
#include "bench/ScriptGenerator.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace velmo::bench;

constexpr int Rounds = 7;
constexpr int KeysPerRound = 20;
constexpr int WarmUpKeys = 5;
constexpr qint64 KeyGiveUpMs = 10000;

struct KeyCosts {
    double letter = 0;
    double backspace = 0;
};

double CostOfKey(QsciScintilla& editor, Qt::Key key) {
    QWindow* const window = editor.window()->windowHandle();
    return CpuUntilNextPaint(
        editor.viewport(), [&] { QTest::keyClick(window, key); }, KeyGiveUpMs);
}

KeyCosts Measure(const Contender& contender, const QString& path) {
    std::unique_ptr<QsciScintilla> editor = Shown(contender);
    QWidget* const view = editor->viewport();
    UntilPainted(view, [&] { contender.open(*editor, path); });
    editor->activateWindow();
    editor->setFocus();
    QWindow* const window = editor->window()->windowHandle();
    UntilPainted(view, [&] { QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier); });
    // The last lines' layout and styles, and the caches, settle first.
    for (int key = 0; key < WarmUpKeys; ++key)
        CostOfKey(*editor, Qt::Key_X);
    std::vector<double> letters, backspaces;
    for (int round = 0; round < Rounds; ++round) {
        double sum = 0;
        for (int key = 0; key < KeysPerRound; ++key)
            sum += CostOfKey(*editor, Qt::Key(Qt::Key_A + key % 26));
        letters.push_back(sum / KeysPerRound);
        sum = 0;
        for (int key = 0; key < KeysPerRound; ++key)
            sum += CostOfKey(*editor, Qt::Key_Backspace);
        backspaces.push_back(sum / KeysPerRound);
    }
    return {Median(letters), Median(backspaces)};
}

std::string SizeName(long kilobytes) {
    return kilobytes >= 1024 && kilobytes % 1024 == 0 ? std::to_string(kilobytes / 1024) + " MB"
                                                      : std::to_string(kilobytes) + " KB";
}

} // namespace

int main(int argc, char** argv) {
    PaintClockApplication app(argc, argv);
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atol(argv[i]));
    if (sizes.empty())
        sizes = {10, 1024, 10 * 1024};

    QTemporaryDir folder;
    const Contender contenders[] = {Ours(), Bare()};
    std::printf("CPU per typed key at the end of a generated AI script, key to painted view, ms "
                "(%s; median of %d rounds of %d keys)\n",
                qPrintable(QGuiApplication::platformName()), Rounds, KeysPerRound);
    std::printf("  %-8s | %8s %8s %6s | %8s %8s %6s\n", "script", "ours", "bare", "ratio", "ours",
                "bare", "ratio");
    std::printf("  %-8s | %24s | %24s\n", "", "letter", "Backspace");
    std::vector<KeyCosts> ours;
    for (const long kilobytes : sizes) {
        const std::string script = GenerateScript(std::size_t(kilobytes) * 1024);
        const QString path = QDir(folder.path()).filePath(QStringLiteral("typing.ai"));
        if (!WriteFile(path, script))
            return 1;
        const KeyCosts mine = Measure(contenders[0], path);
        const KeyCosts bare = Measure(contenders[1], path);
        ours.push_back(mine);
        std::printf("  %-8s | %8.3f %8.3f %6.2f | %8.3f %8.3f %6.2f\n", SizeName(kilobytes).c_str(),
                    mine.letter, bare.letter, mine.letter / bare.letter, mine.backspace,
                    bare.backspace, mine.backspace / bare.backspace);
        std::fflush(stdout);
    }
    if (ours.size() > 1)
        std::printf("  ours at %s against ours at %s: letter %.2f, Backspace %.2f\n",
                    SizeName(sizes.back()).c_str(), SizeName(sizes.front()).c_str(),
                    ours.back().letter / ours.front().letter,
                    ours.back().backspace / ours.front().backspace);
    return 0;
}
