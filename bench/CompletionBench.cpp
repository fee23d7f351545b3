// Opening a completion list with 20,000 entries and narrowing it by typing:
// each step must stay well within one frame (16 ms).
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The prefix rotates with i % 10 and the number is padded to five digits, so 11 gives "gate_00011"
// and no name repeats. Of 20,000 names, 1,000 begin with "soldier_1": 10003 to 19993 in steps of
// ten.
std::vector<std::string> ManyNames(int count) {
    const char* const prefixes[] = {"alarm_", "gate_",    "door_",  "soldier_", "sniper_",
                                    "tank_",  "trigger_", "spawn_", "sound_",   "script_"};
    std::vector<std::string> names;
    names.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%05d", i);
        names.push_back(std::string(prefixes[i % 10]) + number);
    }
    return names;
}

struct Figures {
    std::vector<double> ms;
    void print(const char* what) {
        // Sorting comes first because both figures are read by position, the middle index and the
        // last element. There must be at least one run; with 30 the median is the element at index
        // 15, the upper of the two middle ones.
        std::sort(ms.begin(), ms.end());
        std::printf("%-44s median %7.3f ms   max %7.3f ms   (%zu runs)\n", what, ms[ms.size() / 2],
                    ms.back(), ms.size());
    }
};

// Runs `step` and lets the popup repaint; returns the milliseconds taken.
double Timed(const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    // Repaints that the step only queued are handled here, before the clock is read, so they count
    // too.
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    // Static because the handler must be a plain function pointer, and a lambda that captured a
    // local could not become one.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message != QLatin1String("This plugin does not support raise()"))
                previous(type, context, message);
        });
    QApplication app(argc, argv);
    constexpr int kEntries = 20000;
    constexpr int kRuns = 30;

    QWidget window;
    auto* editor = new ScriptEditor(ScriptEditor::AiScriptSettings(), &window);
    editor->setGeometry(0, 0, 400, 300);
    // Declared after the window, so it is destroyed first. The key sequence is the one sent below
    // to open the list.
    velmo::CompletionList list(editor, QKeySequence("Ctrl+Shift+T"));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;

    QElapsedTimer copying;
    copying.start();
    list.setItems(ManyNames(kEntries));
    std::printf("building %d names and copying them into the list: %.3f ms\n", kEntries,
                double(copying.nsecsElapsed()) / 1e6);

    Figures open, typed, back, page;
    const std::string word = "soldier_1";
    for (int run = 0; run < kRuns; ++run) {
        // Each run starts from an empty editor, so no typed text narrows the list as it opens; the
        // check after opening insists on all entries.
        editor->clearAll();
        editor->setFocus();
        open.ms.push_back(Timed(
            [&] { QTest::keyClick(editor, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier); }));
        if (!list.isOpen() || list.shownItems().size() != std::size_t(kEntries))
            return 1;
        for (char c : word)
            typed.ms.push_back(Timed([&] { QTest::keyClick(list.popup(), c); }));
        for (int i = 0; i < 3; ++i)
            page.ms.push_back(Timed([&] { QTest::keyClick(list.popup(), Qt::Key_PageDown); }));
        // One Backspace for each typed character takes the word back to nothing: nine a run, 270
        // samples in all.
        for (std::size_t i = 0; i < word.size(); ++i)
            back.ms.push_back(Timed([&] { QTest::keyClick(list.popup(), Qt::Key_Backspace); }));
        QTest::keyClick(list.popup(), Qt::Key_Escape);
    }
    std::printf("with %d entries:\n", kEntries);
    open.print("open by the shortcut (all entries shown)");
    typed.print("typed character (matching again)");
    back.print("Backspace (matching again, widening)");
    page.print("Page Down");
    return 0;
}
