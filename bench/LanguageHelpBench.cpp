// The language's help in the main window, on a pair of 100,000 lines (60,000
// in the AI script, 40,000 in the level script) with a generated map of
// 20,000 AI characters, 20,000 markers and 20,000 triggers beside the pair's
// own names:
//  - hover: the tip's text over an action, a name argument, an event's
//    header and a block's name deep in the AI script, and the whole tooltip
//    event from the mouse's rest to the tip on screen;
//  - signature help: from the typed blank after an action to its tip shown;
//  - argument completion: from the typed blank after an action to the list
//    open with the map's names of the argument's kind, and Ctrl+Space on a
//    begun name.
// Each is the median of several rounds; the figures print beside the 5 ms
// they should stay under. Runs on whatever platform Qt is given: offscreen
// through the bench target, `xvfb-run -a` for a window system.

#include "app/Globals.h"
#include "app/HoverTips.h"
#include "app/Navigation.h"
#include "app/ProblemsView.h"
#include "app/SignatureHelp.h"
#include "app/Unit1.h"
#include "bench/Figures.h"
#include "bench/MapGenerator.h"
#include "bench/PairGenerator.h"
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"
#include "editing/SignatureTip.h"
#include "help/Signature.h"
#include "scan/EntityIndex.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QListView>
#include <QTest>
#include <QToolTip>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Sci = QsciScintillaBase;
using velmo::ScriptKind;
using velmo::bench::Median;

constexpr int kRounds = 15;
constexpr double kTargetMs = 5.0;

void Settle() {
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
}

// Lets the pause after the last key pass and the check run.
void LetTheCheckRun() {
    velmo::ProblemsView& problems = Form1->problemsView();
    QElapsedTimer clock;
    clock.start();
    while (problems.checkDue() && clock.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    Settle();
}

double Ms(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

void Key(QWidget* target, int key, const QString& text = {},
         Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Runs the event loop until `done` holds (at most 2 s); the wall time from
// `start` on.
double Until(const QElapsedTimer& start, const std::function<bool()>& done) {
    while (!done() && start.elapsed() < 2000)
        QApplication::processEvents();
    return Ms(start);
}

void Print(const char* what, double ms, const std::string& more = {}) {
    std::printf("  %-52s %7.3f ms  (target %.0f ms)%s\n", what, ms, kTargetMs, more.c_str());
}

// The pair of the navigation benchmark, and a map of its names with 20,000
// names of each kind more.
velmo::bench::GeneratedPair Pair() {
    velmo::bench::GeneratedPair pair = velmo::bench::GeneratePair(2000 * 1000, 1000 * 1000);
    pair.ai = velmo::bench::FirstLinesOf(pair.ai, 60000);
    pair.level = velmo::bench::FirstLinesOf(pair.level, 40000);
    pair.map += velmo::bench::MapGenerator(5).Generate(1.0);
    for (int marker = 0; marker < 20000; ++marker)
        pair.map += "{\n\"classname\" \"ai_marker\"\n\"targetname\" \"spot_" +
                    std::to_string(marker) + "\"\n\"origin\" \"" + std::to_string(marker % 900) +
                    " " + std::to_string(marker / 900) + " 24\"\n}\n";
    return pair;
}

// A new, empty action line after the last `trigger player` of the AI
// script, the caret on it.
void NewActionLine(ScriptEditor* editor) {
    const QByteArray text = editor->bytes();
    const qsizetype at = text.lastIndexOf("\t\ttrigger player objective");
    const long line =
        editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
    editor->setFocus();
    editor->SendScintilla(Sci::SCI_GOTOPOS,
                          static_cast<unsigned long>(editor->SendScintilla(
                              Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line))));
    Key(editor, Qt::Key_Return);
    Settle();
}

// Removes what a round typed on the line: back to the line's indentation.
void ClearLine(ScriptEditor* editor) {
    for (int i = 0;
         i < 40 && !QByteArray::fromStdString(std::string(editor->lineText(editor->caretLine())))
                        .trimmed()
                        .isEmpty();
         ++i)
        Key(editor, Qt::Key_Backspace);
    Settle();
}

void Hover() {
    ScriptEditor* editor = Form1->SynEdit1;
    velmo::HoverTips& tips = Form1->hoverTips();
    const QByteArray text = editor->bytes();
    const qsizetype action = text.lastIndexOf("\t\twalktomarker ") + 2;
    const qsizetype name = action + 14;
    const qsizetype header = text.lastIndexOf("\ttrigger alarm") + 3;
    const qsizetype block = text.lastIndexOf("\nsoldier") + 3;
    const qsizetype named = text.lastIndexOf("\t\ttrigger mover") + 12;
    struct Place {
        const char* what;
        qsizetype offset;
    };
    const Place places[] = {{"over an action's name", action},
                            {"over a marker it names (20,000 markers)", name},
                            {"over a block a trigger names (the pair's blocks)", named},
                            {"over an event's header", header},
                            {"over a block's name", block}};
    std::printf("Hover deep in the AI script (median of %d):\n", kRounds);
    for (const Place& place : places) {
        std::vector<double> times;
        QString said;
        for (int round = 0; round < kRounds; ++round) {
            QElapsedTimer clock;
            clock.start();
            said = tips.textAt(ScriptKind::Ai, long(place.offset));
            times.push_back(Ms(clock));
        }
        const QString first = said.section('\n', 0, 0);
        Print(place.what, Median(times), "  " + first.left(40).toStdString());
    }
    // The whole event: the mouse rests on the marker, the tip shows.
    const long at = long(name);
    editor->SendScintilla(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(at), at);
    Settle();
    const QPoint point(int(editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, at)) + 2,
                       int(editor->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, at)) + 4);
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        QToolTip::hideText();
        QElapsedTimer hiding;
        hiding.start();
        Until(hiding, [] { return !QToolTip::isVisible(); });
        QHelpEvent help(QEvent::ToolTip, point, editor->viewport()->mapToGlobal(point));
        QElapsedTimer clock;
        clock.start();
        QApplication::sendEvent(editor->viewport(), &help);
        times.push_back(Until(clock, [] { return QToolTip::isVisible(); }));
    }
    QToolTip::hideText();
    Print("the tooltip event to the tip on screen", Median(times));
}

void Signature() {
    ScriptEditor* editor = Form1->SynEdit1;
    velmo::SignatureTip* tip = Form1->signatureHelp().tip(ScriptKind::Ai);
    std::printf("Signature help at the AI script's end (median of %d):\n", kRounds);
    NewActionLine(editor);
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        QTest::keyClicks(editor, "wait");
        Settle();
        QElapsedTimer clock;
        clock.start();
        Key(editor, Qt::Key_Space, " ");
        times.push_back(Until(clock, [&] { return tip->isShown(); }));
        ClearLine(editor);
        Until(clock, [&] { return !tip->isShown(); });
    }
    Print("typed blank after `wait` to its tip shown", Median(times));
    // The logic alone, on the caret's place as the tip asks it.
    QTest::keyClicks(editor, "gotomarker spot_1 ");
    Settle();
    velmo::Workspace& workspace = Form1->workspace();
    const long caret = editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    times.clear();
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        const velmo::Signature signature = velmo::SignatureAt(
            workspace.Model(ScriptKind::Ai), workspace.dialect(), std::size_t(caret), true);
        times.push_back(Ms(clock));
        if (signature.text.empty())
            std::printf("  (no signature found)\n");
    }
    Print("the signature of the caret's place, alone", Median(times));
    if (Form1->navigation().contextCompletion(ScriptKind::Ai)->isOpen())
        Key(Form1->navigation().contextCompletion(ScriptKind::Ai)->popup(), Qt::Key_Escape);
    Settle();
    ClearLine(editor);
    Key(editor, Qt::Key_Escape);
    Settle();
}

void Completion() {
    ScriptEditor* editor = Form1->SynEdit1;
    velmo::CompletionList* list = Form1->navigation().contextCompletion(ScriptKind::Ai);
    std::printf("Argument completion at the AI script's end (median of %d):\n", kRounds);
    struct Case {
        const char* what;
        const char* action;
    };
    const Case cases[] = {{"after `gotomarker `: the map's markers", "gotomarker"},
                          {"after `gotocast `: the blocks and the map's AIs", "gotocast"},
                          {"after `alertentity `: targetnames and AIs", "alertentity"}};
    for (const Case& c : cases) {
        std::vector<double> times;
        std::size_t rows = 0;
        for (int round = 0; round < kRounds; ++round) {
            QTest::keyClicks(editor, c.action);
            Settle();
            QElapsedTimer clock;
            clock.start();
            Key(editor, Qt::Key_Space, " ");
            times.push_back(Until(clock, [&] { return list->isOpen(); }));
            rows = list->shownItems().size();
            Key(list->popup(), Qt::Key_Escape);
            Settle();
            ClearLine(editor);
        }
        Print(c.what, Median(times), "  " + std::to_string(rows) + " rows");
    }
    // Ctrl+Space on a begun name: the list filtered as it opens.
    std::vector<double> times;
    std::size_t rows = 0;
    for (int round = 0; round < kRounds; ++round) {
        QTest::keyClicks(editor, "gotomarker spot_1");
        Settle();
        if (list->isOpen())
            Key(list->popup(), Qt::Key_Escape);
        Settle();
        QElapsedTimer clock;
        clock.start();
        Key(editor, Qt::Key_Space, {}, Qt::ControlModifier);
        times.push_back(Until(clock, [&] { return list->isOpen(); }));
        rows = list->shownItems().size();
        Key(list->popup(), Qt::Key_Escape);
        Settle();
        ClearLine(editor);
    }
    Print("Ctrl+Space on `gotomarker spot_1`", Median(times),
          "  " + std::to_string(rows) + " rows");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    const velmo::bench::GeneratedPair pair = Pair();
    velmo::CreateForms();
    Form1->resize(1000, 800);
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
    std::printf("A pair of %ld + %ld lines (%.2f MB) with a map of %zu entities, %s:\n",
                Form1->SynEdit1->SendScintilla(Sci::SCI_GETLINECOUNT),
                Form1->SynEdit2->SendScintilla(Sci::SCI_GETLINECOUNT),
                double(pair.ai.size() + pair.level.size()) / 1e6, Form1->mapEntities()->size(),
                qPrintable(QGuiApplication::platformName()));
    Hover();
    Signature();
    Completion();
    velmo::DestroyForms();
    return 0;
}
