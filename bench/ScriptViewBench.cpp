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

#include "bench/ScriptGenerator.h"
#include "core/FileBytes.h"
#include "editing/ScriptEditor.h"
#include "editing/ScriptLexer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Sci = QsciScintillaBase;

constexpr int Rounds = 7;
constexpr int Keys = 41;
// A view that has not painted for this long after an action is done.
constexpr qint64 SettledMs = 150;

double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Notes when each paint of the watched widget ends.
class PaintClockApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool watchedPaint = receiver == watched && event->type() == QEvent::Paint;
        const bool result = QApplication::notify(receiver, event);
        if (watchedPaint) {
            lastPaintEnd = clock.nsecsElapsed();
            lastPaintCpu = CpuMs();
            ++paints;
        }
        return result;
    }

    QObject* watched = nullptr;
    QElapsedTimer clock;
    qint64 lastPaintEnd = 0;
    double lastPaintCpu = 0;
    long paints = 0;
};

PaintClockApplication* App() {
    return static_cast<PaintClockApplication*>(QCoreApplication::instance());
}

struct Timing {
    double wallMs = 0; // from the action to the end of the last paint
    double cpuMs = 0;  // CPU of the process from the action to the same point
};

// Runs `action` and the event loop until the view has painted and then
// stayed unpainted for a while.
Timing UntilPainted(QWidget* view, const std::function<void()>& action) {
    PaintClockApplication* const app = App();
    app->watched = view;
    app->clock.start();
    app->paints = 0;
    const double cpu = CpuMs();
    action();
    while (true) {
        QApplication::processEvents();
        const qint64 now = app->clock.nsecsElapsed();
        if (app->paints > 0 && now - app->lastPaintEnd > SettledMs * 1000000)
            break;
        if (now > 20000LL * 1000000)
            break; // never painted: the figure shows it
        QThread::usleep(200);
    }
    Timing timing;
    timing.wallMs = app->lastPaintEnd / 1e6;
    timing.cpuMs = app->lastPaintCpu - cpu;
    app->watched = nullptr;
    return timing;
}

// Until the first paint after `action` has ended and the loop is empty.
double CpuUntilNextPaint(QWidget* view, const std::function<void()>& action) {
    PaintClockApplication* const app = App();
    app->watched = view;
    app->clock.start();
    app->paints = 0;
    const double cpu = CpuMs();
    action();
    while (app->paints == 0 && app->clock.elapsed() < 5000)
        QApplication::processEvents();
    QApplication::processEvents();
    const double used = CpuMs() - cpu;
    app->watched = nullptr;
    return used;
}

void SendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One of the two editors compared: how it is made and how it opens a file.
struct Contender {
    const char* name;
    std::function<std::unique_ptr<QsciScintilla>()> make;
    std::function<void(QsciScintilla&, const QString& path)> open;
};

std::unique_ptr<QsciScintilla> Shown(std::unique_ptr<QsciScintilla> editor) {
    editor->resize(800, 600);
    editor->show();
    // Until the empty editor is exposed and painted.
    UntilPainted(editor->viewport(), [] {});
    return editor;
}

Contender Ours() {
    return {"ours",
            [] {
                return std::unique_ptr<QsciScintilla>(
                    new ScriptEditor(ScriptEditor::AiScriptSettings()));
            },
            [](QsciScintilla& editor, const QString& path) {
                static_cast<ScriptEditor&>(editor).loadFileBytes(
                    velmo::ReadFileBytes(QFile::encodeName(path).toStdString()));
            }};
}

// A plain editor as a program of a few lines would set it up: bytes in,
// the text font, nothing else.
Contender Bare() {
    return {"bare QScintilla",
            [] {
                auto editor = std::make_unique<QsciScintilla>();
                editor->setUtf8(false);
                editor->setFont(velmo::ScriptTextFont());
                return editor;
            },
            [](QsciScintilla& editor, const QString& path) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    std::abort();
                const QByteArray bytes = file.readAll();
                editor.SendScintilla(Sci::SCI_SETTEXT, static_cast<uintptr_t>(0),
                                     bytes.constData());
                editor.SendScintilla(Sci::SCI_EMPTYUNDOBUFFER);
            }};
}

struct OpenFigures {
    std::vector<double> open, end, total, cpu;
};

void OpenAndJumpToTheEnd(const QString& path, int lines, double megabytes) {
    const Contender contenders[] = {Ours(), Bare()};
    OpenFigures figures[2];
    for (int round = 0; round < Rounds; ++round) {
        for (int c = 0; c < 2; ++c) {
            std::unique_ptr<QsciScintilla> editor = Shown(contenders[c].make());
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
        std::unique_ptr<QsciScintilla> editor = Shown(contenders[c].make());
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
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(script.data(), qint64(script.size())) != qint64(script.size()))
            return 1;
    }
    OpenAndJumpToTheEnd(path, lines, script.size() / 1e6);
    TypingCost(path, lines);
    return 0;
}
