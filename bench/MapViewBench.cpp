// The map view in the real main window, on a generated stand-in for the
// largest real map (4.1 MB, 6,500 brushes, 970 entities, 121 patches) and on
// a generated level of 100 MB: Open Map, then from the end of the map's
// reading (its entity index there) to the first frame with the outlines,
// with the longest the window leaves its event loop meanwhile; frame times
// while dragging and wheeling through the window, zoomed out and zoomed in
// to the labels, each input at once after the last frame, with how many
// frames showed a stand-in for tiles still being painted; the geometry's
// memory against the map's size, and the tiles' memory. Then keys in the
// 10 MB AI script of the typing benchmark with a map of its characters and
// markers, the view hidden and shown: the CPU per typed letter and per
// caret move, key to painted editor, and after the pause, the longest gap
// of the event loop and the time until the side lists are back. Run it
// under xvfb-run (or a desktop) for frames as the window system shows them.
//
//   bench_map_view           the figures
//   bench_map_view MAP       the frames on another map (only)

#include "app/Globals.h"
#include "app/MapViewLinks.h"
#include "app/ProblemsView.h"
#include "app/Unit1.h"
#include "bench/EditorBench.h"
#include "bench/Figures.h"
#include "bench/LoopGaps.h"
#include "bench/MapGenerator.h"
#include "bench/Reference.h"
#include "bench/ScriptGenerator.h"
#include "editing/ScriptEditor.h"
#include "mapview/MapView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace velmo::bench;

struct Frames {
    double median = 0, p95 = 0, longest = 0;
    std::size_t count = 0;
    std::uint64_t standIns = 0;
};

Frames Of(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    Frames frames;
    frames.median = Median(times);
    frames.p95 = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    frames.longest = times.back();
    frames.count = times.size();
    return frames;
}

void Print(const char* what, const Frames& frames) {
    std::printf("  %-34s median %5.2f ms, 95%% %5.2f ms, longest %5.2f ms (target <= 16 ms); "
                "%llu of %zu with a stand-in\n",
                what, frames.median, frames.p95, frames.longest,
                static_cast<unsigned long long>(frames.standIns), frames.count);
}

// Each frame: one input event through the window, then the frame painted
// and handed to the window system, timed together.
template <typename Input> Frames Time(velmo::MapView* view, int count, Input input) {
    std::vector<double> times;
    const std::uint64_t standIns = view->standInFrames();
    for (int k = 0; k < count; ++k) {
        QElapsedTimer timer;
        timer.start();
        input(k);
        view->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    Frames frames = Of(times);
    frames.standIns = view->standInFrames() - standIns;
    return frames;
}

Frames Drag(velmo::MapView* view, int count) {
    const QPointF start(view->width() / 2.0, view->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, start, view->mapToGlobal(start), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &press);
    const Frames frames = Time(view, count, [&](int k) {
        // Round and round, 6 pixels a frame.
        const double angle = k * 0.15;
        const QPointF at = start + QPointF(60 * std::cos(angle), 60 * std::sin(angle));
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(view, &move);
    });
    QMouseEvent release(QEvent::MouseButtonRelease, start, view->mapToGlobal(start), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &release);
    return frames;
}

Frames Wheel(velmo::MapView* view, int count) {
    return Time(view, count, [&](int k) {
        // In for eight notches, out for eight, at a place off the centre.
        const QPointF at(view->width() * 0.4, view->height() * 0.6);
        const int delta = (k / 8) % 2 == 0 ? 120 : -120;
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view, &wheel);
    });
}

void Measure(const std::string& path, const char* name, bool frames) {
    const double megabytes = double(std::filesystem::file_size(path)) / 1e6;
    velmo::MapView* view = Form1->mapPane()->view();
    std::vector<double> firsts, gapsMs;
    std::size_t memory = 0;
    const int runs = megabytes > 20 ? 3 : 7;
    for (int run = 0; run < runs; ++run) {
        Form1->openMapNamed(QString::fromStdString(path));
        while (!Form1->mapEntities())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        // The map's reading has ended: the view has it and reads its shapes.
        QElapsedTimer clock;
        clock.start();
        LoopGaps gaps;
        gaps.start();
        const std::uint64_t before = view->geometryFrames();
        while (view->geometryFrames() == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
        firsts.push_back(double(clock.nsecsElapsed()) / 1e6);
        gapsMs.push_back(gaps.stop());
        memory = view->scene()->Geometry()->MemoryBytes();
    }
    const velmo::MapGeometry& geometry = *view->scene()->Geometry();
    std::printf("%s: %.1f MB, %zu brushes, %zu patches, %zu entities, %zu marks; %s\n", name,
                megabytes, geometry.Brushes().size(), geometry.Patches().size(),
                geometry.EntityCount(), view->scene()->Marks().size(),
                qPrintable(view->skippedText().isEmpty() ? QStringLiteral("all drawn")
                                                         : view->skippedText()));
    std::printf("  first picture after the read ends  median %6.1f ms (best %6.1f) (target <= "
                "%s)\n",
                Median(firsts), *std::min_element(firsts.begin(), firsts.end()),
                megabytes > 20 ? "2000 ms" : "200 ms");
    std::printf("  longest gap of the event loop      %6.1f ms (worst of %d runs %6.1f) (target "
                "<= 50 ms)\n",
                Median(gapsMs), runs, *std::max_element(gapsMs.begin(), gapsMs.end()));
    std::printf("  geometry memory                    %6.2f MB = %.2f x the map's size (target "
                "<= 1)\n",
                double(memory) / 1e6, double(memory) / (megabytes * 1e6));
    if (!frames)
        return;
    view->fit();
    QCoreApplication::processEvents();
    Print("drag, the whole map in view", Drag(view, 240));
    Print("wheel, the whole map in view", Wheel(view, 240));
    view->fit();
    for (int k = 0; k < 12; ++k)
        QTest::keyClick(view, Qt::Key_Plus);
    QCoreApplication::processEvents();
    std::printf("  zoomed in: %.3f px per unit, %zu labels\n", view->transform().scale,
                view->drawing().labels.size());
    Print("drag, zoomed in to the labels", Drag(view, 240));
    Print("wheel, zoomed in to the labels", Wheel(view, 240));
    std::printf("  tiles kept                         %zu, %.1f MB\n", view->cachedTiles(),
                double(view->cacheBytes()) / 1e6);
}

// The benchmark script's characters and their markers, on a square: a
// character for every other block, four markers of its spots.
std::string MapOfScript(const std::string& script) {
    std::string map = "{\n\"classname\" \"worldspawn\"\n{\n"
                      "( 0 0 0 ) ( 0 64 0 ) ( 0 0 64 ) a 0 0 0 0.5 0.5 0 0 0\n"
                      "( 8192 0 0 ) ( 8192 0 64 ) ( 8192 64 0 ) a 0 0 0 0.5 0.5 0 0 0\n"
                      "( 0 0 0 ) ( 0 0 64 ) ( 64 0 0 ) a 0 0 0 0.5 0.5 0 0 0\n"
                      "( 0 8192 0 ) ( 64 8192 0 ) ( 0 8192 64 ) a 0 0 0 0.5 0.5 0 0 0\n"
                      "( 0 0 -16 ) ( 64 0 -16 ) ( 0 64 -16 ) a 0 0 0 0.5 0.5 0 0 0\n"
                      "( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) a 0 0 0 0.5 0.5 0 0 0\n}\n}\n";
    const auto entity = [&](const char* classname, const char* key, const std::string& name, long x,
                            long y) {
        map += std::string("{\n\"classname\" \"") + classname + "\"\n\"" + key + "\" \"" + name +
               "\"\n\"origin\" \"" + std::to_string(x) + " " + std::to_string(y) + " 24\"\n}\n";
    };
    long blocks = 0;
    for (std::size_t at = script.find("\nsoldier"); at != std::string::npos;
         at = script.find("\nsoldier", at + 1))
        if (script.compare(at + 8, 1, "_") != 0)
            ++blocks;
    for (long block = 0; block < blocks; block += 2) {
        const std::string name = "soldier" + std::to_string(block);
        const long x = block % 128 * 64, y = block / 128 * 48;
        entity("ai_soldier", "ainame", name, x, y);
        for (int spot = 0; spot < 4; ++spot)
            entity("ai_marker", "targetname", name + "_spot" + std::to_string(spot * 100),
                   x + 16 * spot, y + 24);
    }
    return map;
}

// Lets the pause after the last key pass, the check run and the side lists
// come back.
void LetThePausePass() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 &&
           (Form1->problemsView().checkDue() || Form1->mapLinks().sideListsPending() ||
            clock.elapsed() < velmo::ProblemsView::kPauseMs + 150))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    for (int k = 0; k < 20; ++k)
        QCoreApplication::processEvents();
}

struct KeyFigures {
    double letter = 0, move = 0, gap = 0, sideLists = 0;
};

KeyFigures Keys(ScriptEditor* editor, long caret) {
    QWindow* window = Form1->windowHandle();
    editor->setFocus();
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(caret));
    LetThePausePass();
    KeyFigures figures;
    std::vector<double> letters, moves;
    constexpr int kKeys = 41;
    for (int key = 0; key < kKeys; ++key)
        letters.push_back(CpuUntilNextPaint(
            editor->viewport(), [&] { QTest::keyClick(window, Qt::Key(Qt::Key_A + key % 26)); }));
    // The pause after the last key: the window's longest absence, and when
    // the side lists are back.
    {
        LoopGaps gaps;
        QElapsedTimer clock;
        clock.start();
        gaps.start();
        LetThePausePass();
        figures.gap = gaps.stop();
        figures.sideLists = double(clock.nsecsElapsed()) / 1e6;
    }
    for (int key = 0; key < kKeys; ++key)
        QTest::keyClick(window, Qt::Key_Backspace);
    LetThePausePass();
    for (int key = 0; key < kKeys; ++key)
        moves.push_back(CpuUntilNextPaint(editor->viewport(), [&] {
            QTest::keyClick(window, key % 2 ? Qt::Key_Right : Qt::Key_Left);
        }));
    figures.letter = Median(letters);
    figures.move = Median(moves);
    return figures;
}

void Typing(const TemporaryFolder& folder) {
    const std::string script = velmo::bench::GenerateScript(std::size_t(10) << 20);
    const std::string map = MapOfScript(script);
    const auto write = [&](const char* name, const std::string& bytes) {
        const std::string path = (folder.path / name).string();
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
        return path;
    };
    const std::string ai = write("typed.ai", script);
    write("typed.script", "");
    write("typed.map", map);
    Form1->MapView1->setChecked(false);
    Form1->openScriptNamed(QString::fromStdString(ai));
    while (Form1->mapEntitiesComing() || !Form1->mapEntities())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    ScriptEditor* editor = Form1->SynEdit1;
    // In the last character's event, at the end of a marker's name.
    const long caret = long(script.find('\n', script.rfind("walktomarker ")));
    std::printf("Keys in a generated AI script of %.1f MB with its map (%.1f MB, %zu entities), "
                "at a marker's name in its last block, median of 41:\n",
                script.size() / 1048576.0, map.size() / 1e6, Form1->mapEntities()->size());
    const KeyFigures hidden = Keys(editor, caret);
    Form1->MapView1->setChecked(true);
    velmo::MapView* view = Form1->mapPane()->view();
    while (!view->geometryReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const KeyFigures shown = Keys(editor, caret);
    std::printf("  CPU per typed letter, key to painted editor  hidden %6.3f ms, shown %6.3f ms, "
                "ratio %5.2f\n",
                hidden.letter, shown.letter, shown.letter / hidden.letter);
    std::printf("  CPU per caret move (Left, Right)             hidden %6.3f ms, shown %6.3f ms, "
                "ratio %5.2f\n",
                hidden.move, shown.move, shown.move / hidden.move);
    std::printf("  after the last key: longest gap of the loop  hidden %6.1f ms, shown %6.1f ms "
                "(target <= 50 ms)\n",
                hidden.gap, shown.gap);
    std::printf("  the side lists back after the last key       shown %6.0f ms (%zu names the map "
                "lacks, %zu entities no script names)\n",
                shown.sideLists, Form1->mapLinks().sideLists().missing.size(),
                Form1->mapLinks().sideLists().unnamed.size());
}

} // namespace

int main(int argc, char** argv) {
    velmo::bench::PaintClockApplication application(argc, argv);
    velmo::CreateForms();
    Form1->resize(1500, 950);
    Form1->MapView1->setChecked(true);
    (void)QTest::qWaitForWindowExposed(Form1);
    std::printf("platform %s, map view %d x %d pixels\n",
                qPrintable(QGuiApplication::platformName()), Form1->mapPane()->view()->width(),
                Form1->mapPane()->view()->height());
    if (argc > 1) {
        Measure(argv[1], argv[1], true);
        velmo::DestroyForms();
        return 0;
    }
    const TemporaryFolder folder;
    const auto write = [&](const char* name, const std::string& map) {
        const std::string path = (folder.path / name).string();
        std::ofstream(path, std::ios::binary).write(map.data(), static_cast<long>(map.size()));
        return path;
    };
    // 6,306 world brushes and those of the triggers and movers: 6,500.
    const std::string largest = write("largest.map", MapGenerator(7).GenerateLevel(6306, 970, 121));
    Measure(largest, "the largest real map's stand-in", true);
    const std::string huge = write("huge.map", MapGenerator(8).GenerateLevel(158000, 23600, 2900));
    Measure(huge, "the 100 MB generated level", false);
    Typing(folder);
    velmo::DestroyForms();
    return 0;
}
