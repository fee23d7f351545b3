// The script editor as the user meets it, side by side with a bare
// QScintilla editor (setUtf8(false), the same font, no lexer) given the same
// bytes, both shown at the same size:
//  - opening a 100,000-line script (or as many lines as the argument says)
//    and Ctrl+End, until painted;
//  - the CPU per typed key at the top and at the end of that script.
// "Until painted" is the end of the last paint of the editor's view before
// it stays unpainted for a while; work done after the action that paints
// again counts. Runs on whatever platform Qt is given: offscreen through the
// bench target, `xvfb-run -a` for a window system.

#include "bench/EditorBench.h"
#include "bench/ScriptGenerator.h"

#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace velmo::bench;

constexpr int Rounds = 7;
constexpr int Keys = 41;

void SendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

struct OpenFigures {
    std::vector<double> open, end, total, cpu;
};

void OpenAndJumpToTheEnd(const QString& path, int lines, double megabytes) {
    const Contender contenders[] = {Ours(), Bare()};
    OpenFigures figures[2];
    for (int round = 0; round < Rounds; ++round) {
        for (int c = 0; c < 2; ++c) {
            std::unique_ptr<QsciScintilla> editor = Shown(contenders[c]);
            QWidget* const view = editor->viewport();
            const Timing open = UntilPainted(view, [&] { contenders[c].open(*editor, path); });
            const Timing end = UntilPainted(
                view, [&] { SendKey(editor.get(), Qt::Key_End, Qt::ControlModifier); });
            figures[c].open.push_back(open.wallMs);
            figures[c].end.push_back(end.wallMs);
            figures[c].total.push_back(open.wallMs + end.wallMs);
            figures[c].cpu.push_back(open.cpuMs + end.cpuMs);
        }
    }
    std::printf("Open a %d-line script (%.1f MB), then Ctrl+End, until painted (%s, median of "
                "%d):\n",
                lines, megabytes, qPrintable(QGuiApplication::platformName()), Rounds);
    for (int c = 0; c < 2; ++c)
        std::printf("  %-16s open %6.1f ms  Ctrl+End %6.1f ms  together %6.1f ms  (CPU %6.1f ms)\n",
                    contenders[c].name, Median(figures[c].open), Median(figures[c].end),
                    Median(figures[c].total), Median(figures[c].cpu));
    std::printf("  ratio            open %6.2f     Ctrl+End %6.2f     together %6.2f\n",
                Median(figures[0].open) / Median(figures[1].open),
                Median(figures[0].end) / Median(figures[1].end),
                Median(figures[0].total) / Median(figures[1].total));
}

void TypingCost(const QString& path, int lines) {
    const Contender contenders[] = {Ours(), Bare()};
    double figures[2][2]{};
    for (int c = 0; c < 2; ++c) {
        std::unique_ptr<QsciScintilla> editor = Shown(contenders[c]);
        QWidget* const view = editor->viewport();
        UntilPainted(view, [&] { contenders[c].open(*editor, path); });
        editor->setFocus();
        for (int place = 0; place < 2; ++place) {
            UntilPainted(view, [&] {
                SendKey(editor.get(), place == 0 ? Qt::Key_Home : Qt::Key_End, Qt::ControlModifier);
            });
            std::vector<double> costs;
            for (int key = 0; key < Keys; ++key) {
                const QChar letter(QLatin1Char(char('a' + key % 26)));
                costs.push_back(CpuUntilNextPaint(view, [&] {
                    SendKey(editor.get(), Qt::Key_A + key % 26, Qt::NoModifier, QString(letter));
                }));
            }
            figures[c][place] = Median(costs);
        }
    }
    std::printf("CPU per typed letter, key to painted view, %d-line script (median of %d keys):\n",
                lines, Keys);
    const char* const places[] = {"at the top", "at the end"};
    for (int place = 0; place < 2; ++place)
        std::printf("  %-11s ours %6.3f ms  bare QScintilla %6.3f ms  ratio %5.2f\n", places[place],
                    figures[0][place], figures[1][place], figures[0][place] / figures[1][place]);
}

} // namespace

int main(int argc, char** argv) {
    PaintClockApplication app(argc, argv);
    QTemporaryDir folder;
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string script =
        velmo::bench::FirstLines(velmo::bench::GenerateScript(std::size_t(lines) * 200), lines);
    const QString path = QDir(folder.path()).filePath(QStringLiteral("long.ai"));
    if (!WriteFile(path, script))
        return 1;
    OpenAndJumpToTheEnd(path, lines, script.size() / 1e6);
    TypingCost(path, lines);
    return 0;
}
