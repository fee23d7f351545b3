// Times the long commands of the windows on large inputs and the longest
// stretch in which each leaves the window without processing its messages
// (and so without repainting): building a submenu of 20,000 names at once,
// generating the skeleton for 20,000 triggers and 20,000 AIs, and the whole
// New road on the 100 MB map. Open Map has a benchmark of its own
// (OpenMapBench.cpp).

#include "app/FileDialog.h"
#include "app/Globals.h"
#include "app/Question.h"
#include "app/Unit1.h"
#include "bench/LoopGaps.h"
#include "bench/MapGenerator.h"
#include "editing/CompletionList.h"
#include "editing/ScriptEditor.h"
#include "generate/Unit3.h"
#include "generate/Unit4.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <functional>

namespace {

// Runs a command and prints how long it took in all and the longest stretch
// in which the window processed no messages.
class GapMeter {
public:
    void run(const char* what, const std::function<void()>& command,
             const std::function<bool()>& done = {}) {
        QElapsedTimer clock;
        clock.start();
        gaps_.start();
        command();
        while (done && !done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double longest = gaps_.stop();
        std::printf("%-46s %8.1f ms in all, longest without repainting %6.1f ms, %ld turns\n", what,
                    static_cast<double>(clock.nsecsElapsed()) / 1e6, longest, gaps_.turns());
    }

private:
    velmo::bench::LoopGaps gaps_;
};

std::vector<std::string> Names(const char* prefix, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string((i * 7919) % count));
    return names;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QTemporaryDir folder;
    const QString map = folder.filePath("level.map");
    {
        std::ofstream(map.toStdString(), std::ios::binary)
            << velmo::bench::MapGenerator(1).Generate(1.0);
    }
    std::printf("map: %.1f MB\n", QFileInfo(map).size() / 1e6);
    velmo::SetFileDialogSeam([&](const velmo::FileDialog&) { return std::optional<QString>(map); });
    velmo::SetQuestionSeam([](const QString&) { return true; });
    velmo::CreateForms();
    GapMeter meter;

    Form1->emptyContextMenu();
    Form1->ListBox1 = Names("trigger_", 20000);
    meter.run("submenu of 20,000 names", [] { Form1->aitrigger(); });

    Form4->ListBox1 = Names("trigger_", 20000);
    Form4->ListBox2 = Names("soldier_", 20000);
    GenerateRequested = true;
    MapFileName = map;
    meter.run("skeleton of 20,000 triggers and 20,000 AIs", [] { Form4->GenerateScript(); });
    std::printf("  %zu lines\n", Form1->SynEdit1->lineList().size());

    Form1->setScriptModified(false);
    Form3->finishPauseMs = 500;
    meter.run(
        "New road on the map, Finish to OK enabled",
        [] {
            Form1->RzButton3Click();
            Form3->RzButton1->click();
            Form3->Button1->click();
            Form3->Button2->click();
            Form3->CheckBox3->setChecked(true);
            Form3->Button3->click();
        },
        [] { return Form4->isVisible() && Form4->Button1->isEnabled(); });
    meter.run("New road: OK (names, menu, saving the pair)", [] { Form4->Button1->click(); });
    std::printf("  saved %s (%.1f MB)\n", qPrintable(ScriptFileName),
                QFileInfo(ScriptFileName).size() / 1e6);

    velmo::DestroyForms();
    return 0;
}
