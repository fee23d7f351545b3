// The map view in the real main window, on a generated stand-in for the
// largest real map (4.1 MB, 6,500 brushes, 970 entities, 121 patches) and on
// a generated level of 100 MB: Open Map, then from the end of the map's
// reading (its entity index there) to the first frame with the outlines,
// with the longest the window leaves its event loop meanwhile; frame times
// while dragging and wheeling through the window, zoomed out and zoomed in
// to the labels; the geometry's memory against the map's size. Run it under
// xvfb-run (or a desktop) for frames as the window system shows them.
//
//   bench_map_view           the figures
//   bench_map_view MAP       the same on another map (only)

#include "app/Globals.h"
#include "app/Unit1.h"
#include "bench/Figures.h"
#include "bench/LoopGaps.h"
#include "bench/MapGenerator.h"
#include "bench/Reference.h"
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
};

Frames Of(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    Frames frames;
    frames.median = Median(times);
    frames.p95 = times[std::min(times.size() - 1, times.size() * 95 / 100)];
    frames.longest = times.back();
    return frames;
}

void Print(const char* what, const Frames& frames) {
    std::printf("  %-34s median %5.2f ms, 95%% %5.2f ms, longest %5.2f ms (target <= 16 ms)\n",
                what, frames.median, frames.p95, frames.longest);
}

// Each frame: one input event through the window, then the frame painted
// and handed to the window system, timed together.
template <typename Input> Frames Time(velmo::MapView* view, int count, Input input) {
    std::vector<double> times;
    for (int k = 0; k < count; ++k) {
        QElapsedTimer timer;
        timer.start();
        input(k);
        view->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return Of(times);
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
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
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
    velmo::DestroyForms();
    return 0;
}
