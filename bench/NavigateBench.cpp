// The checker and the navigation commands in the main window, on a pair of
// 100,000 lines (60,000 in the AI script, 40,000 in the level script) with
// its map and a few hundred problems:
//  - CPU per typed key, key to painted view, with checking on and with it
//    off, side by side: keys in a burst (the check waits for the pause
//    after the last one), and keys each followed by the pause and the
//    check (the key alone is counted; the check is measured apart);
//  - the check as the timer runs it after an edit: both texts read,
//    checked, the marks brought up to date;
//  - Go to Definition (F12), Find References (Shift+F12) and opening Go to
//    Block (Ctrl+Shift+O), each sent as its key to the window: until the
//    command has returned, and until the view it leaves has painted; with
//    the models of the texts current, and right after an edit, when the
//    command reads the texts again first.
// Runs on whatever platform Qt is given: offscreen through the bench
// target, `xvfb-run -a` for a window system.

#include "app/Globals.h"
#include "app/GoToBlock.h"
#include "app/Navigation.h"
#include "app/ProblemsView.h"
#include "app/ReferenceList.h"
#include "app/Unit1.h"
#include "bench/Figures.h"
#include "bench/PairGenerator.h"
#include "editing/ScriptEditor.h"
#include "scan/EntityIndex.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using Sci = QsciScintillaBase;
using velmo::bench::CpuMs;
using velmo::bench::Median;

constexpr int kKeys = 81;
// Keys each followed by the pause: fewer, the pauses take their time.
constexpr int kPausedKeys = 15;
constexpr int kRounds = 15;

// Notes when each paint of the watched widget ends.
class PaintClockApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool watchedPaint =
            watched != nullptr && event->type() == QEvent::Paint &&
            (receiver == watched ||
             (receiver->isWidgetType() &&
              static_cast<QWidget*>(watched)->isAncestorOf(static_cast<QWidget*>(receiver))));
        const bool result = QApplication::notify(receiver, event);
        if (watchedPaint)
            ++paints;
        return result;
    }

    QObject* watched = nullptr;
    long paints = 0;
};

PaintClockApplication* App() {
    return static_cast<PaintClockApplication*>(QCoreApplication::instance());
}

struct Timing {
    double command = 0; // wall time until the command returned
    double painted = 0; // wall time until the watched view painted
};

// Runs `action`, then the event loop until `view` has painted.
Timing UntilPainted(QWidget* view, const std::function<void()>& action) {
    PaintClockApplication* const app = App();
    app->watched = view;
    app->paints = 0;
    QElapsedTimer clock;
    clock.start();
    action();
    Timing timing;
    timing.command = clock.nsecsElapsed() / 1e6;
    while (app->paints == 0 && clock.elapsed() < 2000)
        QApplication::processEvents();
    timing.painted = clock.nsecsElapsed() / 1e6;
    app->watched = nullptr;
    return timing;
}

// CPU of the process from a key to the end of the next paint of `view`.
double KeyCpu(QWidget* editor, QWidget* view, int key, const QString& text) {
    PaintClockApplication* const app = App();
    app->watched = view;
    app->paints = 0;
    const double cpu = CpuMs();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(editor, &release);
    QElapsedTimer clock;
    clock.start();
    while (app->paints == 0 && clock.elapsed() < 2000)
        QApplication::processEvents();
    QApplication::processEvents();
    const double used = CpuMs() - cpu;
    app->watched = nullptr;
    return used;
}

void Settle() {
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// Lets the pause after the last key pass and the check run; with checking
// off, the same pause passes.
void LetTheCheckRun() {
    velmo::ProblemsView& problems = Form1->problemsView();
    QElapsedTimer clock;
    clock.start();
    const auto waiting = [&] {
        return problems.checking() ? problems.checkDue() && clock.elapsed() < 5000
                                   : clock.elapsed() < velmo::ProblemsView::kPauseMs + 50;
    };
    while (waiting())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    Settle();
}

void PutCaret(ScriptEditor* editor, long position) {
    editor->setFocus();
    editor->SendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(position));
    Settle();
}

// A pair of 100,000 lines with warnings spread through the level script
// (every 20th `trigger soldierN alarm` names an event its block lacks) and
// one error in the middle of the AI script.
velmo::bench::GeneratedPair Pair() {
    velmo::bench::GeneratedPair pair = velmo::bench::GeneratePair(2000 * 1000, 1000 * 1000);
    pair.ai = velmo::bench::FirstLinesOf(pair.ai, 60000);
    pair.level = velmo::bench::FirstLinesOf(pair.level, 40000);
    int seen = 0;
    for (std::size_t at = pair.level.find(" alarm\n"); at != std::string::npos;
         at = pair.level.find(" alarm\n", at + 1))
        if (++seen % 20 == 0)
            pair.level.insert(at + 6, "x");
    const std::size_t middle = pair.ai.find("\t\twalktomarker", pair.ai.size() / 2);
    pair.ai.insert(middle, "\t\ttrigger\n");
    return pair;
}

void Typing() {
    ScriptEditor* editor = Form1->SynEdit1;
    velmo::ProblemsView& problems = Form1->problemsView();
    const char* const places[] = {"at the top", "at the end"};
    const char* const ways[] = {"in a burst", "each after the pause and its check"};
    double figures[2][2][2]{}; // [way][place][checking]
    for (int way = 0; way < 2; ++way) {
        for (int checking = 1; checking >= 0; --checking) {
            problems.setChecking(checking == 1);
            LetTheCheckRun();
            for (int place = 0; place < 2; ++place) {
                PutCaret(editor, place == 0 ? 0 : editor->SendScintilla(Sci::SCI_GETLENGTH));
                UntilPainted(editor->viewport(), [] {});
                std::vector<double> costs;
                const int keys = way == 0 ? kKeys : kPausedKeys;
                for (int key = 0; key < keys; ++key) {
                    const char letter = char('a' + key % 26);
                    costs.push_back(KeyCpu(editor, editor->viewport(), Qt::Key_A + key % 26,
                                           QString(QLatin1Char(letter))));
                    if (way == 1)
                        LetTheCheckRun();
                }
                figures[way][place][checking] = Median(costs);
                // The letters go again, so every round starts from the same text.
                for (int key = 0; key < keys; ++key) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
                    QApplication::sendEvent(editor, &press);
                }
                LetTheCheckRun();
            }
        }
    }
    problems.setChecking(true);
    LetTheCheckRun();
    std::printf("CPU per typed letter in the AI script, key to painted view (median of %d "
                "keys, %d each after the pause):\n",
                kKeys, kPausedKeys);
    for (int way = 0; way < 2; ++way)
        for (int place = 0; place < 2; ++place)
            std::printf("  %-34s %-10s checking on %6.3f ms  off %6.3f ms  ratio %5.2f\n",
                        ways[way], places[place], figures[way][place][1], figures[way][place][0],
                        figures[way][place][1] / figures[way][place][0]);
}

void CheckCost() {
    ScriptEditor* editor = Form1->SynEdit2;
    velmo::ProblemsView& problems = Form1->problemsView();
    const long middle = editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, 20000UL);
    PutCaret(editor, middle);
    std::vector<double> same, changed, cpu;
    for (int round = 0; round < kRounds; ++round) {
        // An edit that changes nothing of the problems: a blank line.
        QTest::keyClick(editor, Qt::Key_Return);
        QElapsedTimer clock;
        clock.start();
        double before = CpuMs();
        problems.checkNow();
        same.push_back(clock.nsecsElapsed() / 1e6);
        cpu.push_back(CpuMs() - before);
        QTest::keyClick(editor, Qt::Key_Backspace);
        problems.checkNow();
        // An edit that adds a problem: a word that is no block name's.
        QTest::keyClicks(editor, "trigger nobody go");
        QTest::keyClick(editor, Qt::Key_Return);
        clock.start();
        problems.checkNow();
        changed.push_back(clock.nsecsElapsed() / 1e6);
        for (int key = 0; key < 18; ++key)
            QTest::keyClick(editor, Qt::Key_Backspace);
        problems.checkNow();
        Settle();
    }
    std::size_t errors = 0;
    for (const velmo::ScriptProblem& problem : problems.problems())
        errors += problem.severity == velmo::Severity::Error;
    std::printf("The check after an edit, as the timer runs it (read both texts, check, mark; "
                "median of %d; %zu errors, %zu warnings):\n",
                kRounds, errors, problems.problems().size() - errors);
    std::printf("  problems unchanged     %6.2f ms (CPU %6.2f ms)\n", Median(same), Median(cpu));
    std::printf("  one problem more       %6.2f ms\n", Median(changed));
}

void Commands() {
    ScriptEditor* ai = Form1->SynEdit1;
    ScriptEditor* level = Form1->SynEdit2;
    velmo::Navigation& navigation = Form1->navigation();
    const QByteArray levelText = level->bytes();
    const QByteArray aiText = ai->bytes();
    // A trigger deep in the level script whose event is deep in the AI
    // script (the AI script's last character is the last of its blocks).
    const qsizetype lastName = aiText.lastIndexOf("\nsoldier") + 8;
    const int characters = aiText.mid(lastName, aiText.indexOf('\n', lastName) - lastName).toInt();
    qsizetype trigger = levelText.size() * 9 / 10;
    for (;; trigger += 8) {
        trigger = levelText.indexOf("trigger soldier", trigger);
        const qsizetype number = trigger + 15;
        const qsizetype end = levelText.indexOf(' ', number);
        if (trigger < 0 || (levelText.mid(number, end - number).toInt() > characters * 3 / 4 &&
                            levelText.mid(number, end - number).toInt() < characters &&
                            levelText.mid(end, 7) == " alarm\n"))
            break;
    }
    // A block name near the end of the AI script, and `player`, which every
    // character's death triggers.
    const qsizetype block = aiText.lastIndexOf("\nsoldier") + 1;
    const qsizetype player = aiText.indexOf("player");

    struct Command {
        const char* what;
        ScriptEditor* editor;
        long caret;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<QWidget*()> painted; // the view the command leaves on screen
        std::function<void()> close;
    };
    const Command commands[] = {
        {"Go to Definition (F12), into the other file", level, long(trigger) + 10, Qt::Key_F12,
         Qt::NoModifier, [&] { return ai->viewport(); }, [] {}},
        {"Find References (Shift+F12), a character", ai, long(block) + 1, Qt::Key_F12,
         Qt::ShiftModifier, [&] { return navigation.referenceList()->list()->viewport(); },
         [&] { navigation.referenceList()->hide(); }},
        {"Find References (Shift+F12), player", ai, long(player) + 1, Qt::Key_F12,
         Qt::ShiftModifier, [&] { return navigation.referenceList()->list()->viewport(); },
         [&] { navigation.referenceList()->hide(); }},
        {"Go to Block (Ctrl+Shift+O), opening", ai, 0, Qt::Key_O,
         Qt::ControlModifier | Qt::ShiftModifier,
         [&] { return static_cast<QWidget*>(navigation.blockPopup()); },
         [&] { navigation.blockPopup()->hide(); }},
    };
    std::printf("The navigation commands, key to command done and to painted view (median of "
                "%d):\n",
                kRounds);
    for (const Command& command : commands) {
        for (const bool stale : {false, true}) {
            std::vector<double> done, painted;
            std::size_t rows = 0;
            for (int round = 0; round < kRounds; ++round) {
                PutCaret(command.editor, command.caret);
                if (stale) {
                    // A blank typed and taken back: the texts are read again.
                    QTest::keyClick(command.editor, Qt::Key_Space);
                    QTest::keyClick(command.editor, Qt::Key_Backspace);
                } else {
                    Form1->problemsView().models();
                }
                const Timing timing = UntilPainted(command.painted(), [&] {
                    QTest::keyClick(command.editor, command.key, command.modifiers);
                });
                done.push_back(timing.command);
                painted.push_back(timing.painted);
                rows = navigation.referenceList()->rows().size();
                if (command.key == Qt::Key_O)
                    rows = std::size_t(navigation.blockPopup()->shownRows().size());
                if (command.key == Qt::Key_F12 && command.modifiers == Qt::NoModifier)
                    rows =
                        std::size_t(ai->SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                                      static_cast<unsigned long>(ai->SendScintilla(
                                                          Sci::SCI_GETCURRENTPOS)))) +
                        1;
                command.close();
                Form1->activateWindow();
                if (!QTest::qWaitForWindowActive(Form1))
                    std::fprintf(stderr, "The main window does not become active again\n");
                Settle();
            }
            std::printf("  %-46s %-20s %6.2f ms, painted %6.2f ms", command.what,
                        stale ? "after an edit" : "models current", Median(done), Median(painted));
            if (command.key != Qt::Key_F12 || command.modifiers != Qt::NoModifier)
                std::printf(" (%zu rows)", rows);
            else
                std::printf(" (to line %zu)", rows);
            std::printf("\n");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    PaintClockApplication app(argc, argv);
    const velmo::bench::GeneratedPair pair = Pair();
    velmo::CreateForms();
    Form1->resize(1000, 800);
    // The menus' keys reach the commands of the active window only.
    Form1->activateWindow();
    if (!QTest::qWaitForWindowActive(Form1)) {
        std::fprintf(stderr, "The main window does not become active\n");
        return 1;
    }
    Settle();
    Form1->SynEdit1->loadFileBytes(pair.ai);
    Form1->SynEdit2->loadFileBytes(pair.level);
    Form1->setMapEntities(velmo::EntityIndex::Build(pair.map));
    LetTheCheckRun();
    std::printf("A pair of %ld + %ld lines (%.2f MB) with its map (%zu entities), %s:\n",
                Form1->SynEdit1->SendScintilla(Sci::SCI_GETLINECOUNT),
                Form1->SynEdit2->SendScintilla(Sci::SCI_GETLINECOUNT),
                double(pair.ai.size() + pair.level.size()) / 1e6, Form1->mapEntities()->size(),
                qPrintable(QGuiApplication::platformName()));
    CheckCost();
    Commands();
    Typing();
    velmo::DestroyForms();
    return 0;
}
