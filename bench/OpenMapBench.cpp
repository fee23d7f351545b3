// Open Map of the benchmark map (about 107 MB) through the real main window,
// against grep -c '"classname"' on the same file in the same run:
//  - end to end, from the file dialog's answer (the user's Return) to the
//    status "Idle";
//  - the longest the window leaves its event loop meanwhile (a
//    zero-interval timer's turns), and on an X display the longest round
//    trip of a window-system ping (_NET_WM_PING, as a window manager sends
//    it) sent every 2 ms from a connection of its own;
//  - how long after "Idle" the submenus have all their entries, with the
//    longest gap then;
//  - the peak memory above what the process held before.
// The figures of a window system need one: xvfb-run -a build/bench/bench_open_map
// (the bench target runs it offscreen, without pings).
//
//   bench_open_map [MAP]

#include "app/FileDialog.h"
#include "app/Globals.h"
#include "app/Unit1.h"
#include "bench/LoopGaps.h"
#include "bench/Reference.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#if defined(VELMO_BENCH_XCB)
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace {

using namespace velmo::bench;

#if defined(VELMO_BENCH_XCB)
// Pings a window as a window manager does, from a connection of its own,
// every 2 ms, and keeps the longest round trip while measuring.
class Pinger {
public:
    explicit Pinger(xcb_window_t window) : window_(window) {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        protocols_ = Atom("WM_PROTOCOLS");
        ping_ = Atom("_NET_WM_PING");
        // The answer goes to the root window, to those that watch it.
        const std::uint32_t mask = std::uint32_t(XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        working_ = true;
        thread_ = std::thread([this] { Run(); });
    }
    ~Pinger() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        xcb_disconnect(connection_);
    }
    bool working() const { return working_; }
    // Pings sent from now on count.
    void start() {
        longest_ = 0;
        answers_ = 0;
        from_ = Clock::now().time_since_epoch().count();
        measuring_ = true;
    }
    // The longest round trip of a ping sent since start(), in milliseconds,
    // once its answer is there: the window answers it meanwhile.
    double stop() {
        measuring_ = false;
        const std::uint32_t last = serial_;
        while (answered_ < last && !stop_)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return static_cast<double>(longest_) / 1e3;
    }
    long answers() const { return answers_; }

private:
    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    void Run() {
        std::uint32_t serial = 0;
        while (!stop_) {
            const bool counts = measuring_;
            serial_ = ++serial;
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window_;
            event.type = protocols_;
            event.data.data32[0] = ping_;
            event.data.data32[1] = serial;
            event.data.data32[2] = window_;
            const Clock::time_point sent = Clock::now();
            xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&event));
            xcb_flush(connection_);
            // Waits for this ping's answer (a second at the most).
            bool answered = false;
            while (!stop_ && !answered && Clock::now() - sent < std::chrono::seconds(1)) {
                xcb_generic_event_t* reply = xcb_poll_for_event(connection_);
                if (!reply) {
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                    continue;
                }
                if ((reply->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(reply);
                    answered =
                        message->data.data32[0] == ping_ && message->data.data32[1] == serial;
                }
                std::free(reply);
            }
            const auto trip =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count();
            if (counts && sent.time_since_epoch().count() >= from_) {
                longest_ = std::max<long>(longest_, static_cast<long>(trip));
                answers_ += answered ? 1 : 0;
            }
            answered_ = serial;
            std::this_thread::sleep_until(sent + std::chrono::milliseconds(2));
        }
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t window_;
    xcb_window_t root_ = 0;
    xcb_atom_t protocols_ = 0;
    xcb_atom_t ping_ = 0;
    bool working_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> measuring_{false};
    std::atomic<long> longest_{0}; // microseconds
    std::atomic<long> answers_{0};
    std::atomic<Clock::rep> from_{0};
    std::atomic<std::uint32_t> serial_{0};   // the last ping sent
    std::atomic<std::uint32_t> answered_{0}; // the last ping done with
    std::thread thread_;
};
#endif

constexpr int kRuns = 7;
constexpr std::chrono::milliseconds kAfterIdle(1500);

struct Run {
    double command = 0;   // dialog's answer to "Idle"
    double gap = 0;       // longest between turns of the event loop, during it
    double ping = -1;     // longest ping round trip, during it
    double pings = 0;     // answered during it
    double filled = 0;    // "Idle" to every entry in the submenus
    double indexed = -1;  // "Idle" to the map's entity index (0: before "Idle")
    double fillGap = 0;   // longest between turns of the event loop after "Idle"
    double fillPing = -1; // longest ping round trip, then
    double peakMb = 0;    // above the process's size before
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const BenchmarkMap benchmarkMap(argc > 1 ? argv[1] : "");
    const std::string& map = benchmarkMap.path;
    const double megabytes = benchmarkMap.megabytes;
    const std::string& count = benchmarkMap.grepCount;

    Clock::time_point answered;
    velmo::SetFileDialogSeam([&](const velmo::FileDialog&) {
        answered = Clock::now();
        return std::optional<QString>(QString::fromStdString(map));
    });
    velmo::CreateForms();
    (void)QTest::qWaitForWindowExposed(Form1);
#if defined(VELMO_BENCH_XCB)
    std::unique_ptr<Pinger> pinger;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        pinger = std::make_unique<Pinger>(static_cast<xcb_window_t>(Form1->winId()));
#endif
    LoopGaps gaps;
    std::vector<double> grepTimes;
    std::vector<Run> runs;
    for (int round = 0; round < kRuns + 1; ++round) {
        // Each round starts from the window as the one before leaves it.
        grepTimes.push_back(benchmarkMap.Grep());
        QCoreApplication::processEvents();
        ResetPeakMemory();
        const long before = StatusKilobytes("VmRSS:");
        Run run;
#if defined(VELMO_BENCH_XCB)
        if (pinger)
            pinger->start();
#endif
        gaps.start();
        Form1->Button1Click();
        const Clock::time_point idle = Clock::now();
        run.command = Milliseconds(idle - answered);
        run.gap = gaps.stop();
        if (Form1->mapEntities())
            run.indexed = 0;
#if defined(VELMO_BENCH_XCB)
        if (pinger) {
            run.ping = pinger->stop();
            run.pings = static_cast<double>(pinger->answers());
        }
#endif
        if (Form1->RzStatusPane3->text() != QLatin1String("Idle")) {
            std::printf("Open Map did not end on \"Idle\"\n");
            return 1;
        }
#if defined(VELMO_BENCH_XCB)
        if (pinger)
            pinger->start();
#endif
        gaps.start();
        // The event loop runs on for a while after "Idle", as it would until
        // the user's next command: the entries are made and the earlier
        // submenus deleted meanwhile.
        while (Clock::now() - idle < kAfterIdle) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            // As the program's event loop does, the deletions asked for run.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (run.filled == 0 && Form1->contextMenuFilled())
                run.filled = Milliseconds(Clock::now() - idle);
            if (run.indexed < 0 && Form1->mapEntities())
                run.indexed = Milliseconds(Clock::now() - idle);
        }
        run.fillGap = gaps.stop();
#if defined(VELMO_BENCH_XCB)
        if (pinger)
            run.fillPing = pinger->stop();
#endif
        run.peakMb = static_cast<double>(StatusKilobytes("VmHWM:") - before) / 1024;
        runs.push_back(run);
    }
    // The first Open Map in the window stands apart: it finds nothing to
    // let go of, and every page it uses is new to the process.
    const Run first = runs.front();
    runs.erase(runs.begin());

    const auto median = [&](double Run::*figure) {
        std::vector<double> values;
        for (const Run& run : runs)
            values.push_back(run.*figure);
        return Median(values);
    };
    const auto worst = [&](double Run::*figure) {
        double most = first.*figure;
        for (const Run& run : runs)
            most = std::max(most, run.*figure);
        return most;
    };
    const double grep = Median(grepTimes);
    std::size_t entries = 0;
    for (QAction* head : Form1->PopupMenu1->actions())
        entries += static_cast<std::size_t>(head->menu()->actions().size());
    std::printf("map: %.1f MB; %zu trigger names, %zu AI names, %zu submenu entries, %zu entities; "
                "platform %s\n",
                megabytes, Form1->ListBox1.size(), Form1->ListBox2.size(), entries,
                Form1->mapEntities() ? Form1->mapEntities()->size() : 0,
                qPrintable(QGuiApplication::platformName()));
    std::printf("grep -c '\"classname\"' (process start to end): %.1f ms, median of %zu runs; it "
                "counts %s lines\n",
                grep, grepTimes.size(), count.c_str());
    std::printf("Open Map, the dialog's answer to \"Idle\" (target: at most 2 x grep):\n");
    std::printf("  the first in the window: %.1f ms = %.2f x grep\n", first.command,
                first.command / grep);
    std::printf("  again, median of %d: %.1f ms = %.2f x grep\n", kRuns, median(&Run::command),
                median(&Run::command) / grep);
    std::printf("the window meanwhile (target: it answers within 50 ms throughout), median "
                "(worst):\n");
    std::printf("  each Open Map, the first one first: longest between turns (ping) in ms:");
    std::printf(" %.1f (%.1f)", first.gap, first.ping);
    for (const Run& run : runs)
        std::printf(" %.1f (%.1f)", run.gap, run.ping);
    std::printf("\n");
    std::printf("  longest between turns of the event loop: %.1f ms (%.1f)\n", median(&Run::gap),
                worst(&Run::gap));
    if (first.ping >= 0)
        std::printf("  longest round trip of a window-system ping: %.1f ms (%.1f), %.0f pings "
                    "answered\n",
                    median(&Run::ping), worst(&Run::ping), median(&Run::pings));
    std::printf("the entity index is there %.1f ms after \"Idle\" (0: before it)\n",
                median(&Run::indexed));
    std::printf("the submenus complete %.0f ms after \"Idle\"; in the %.1f s after \"Idle\" "
                "(the entries made, the earlier submenus deleted) the longest between turns %.1f "
                "ms (%.1f)",
                median(&Run::filled), std::chrono::duration<double>(kAfterIdle).count(),
                median(&Run::fillGap), worst(&Run::fillGap));
    if (first.fillPing >= 0)
        std::printf(", the longest ping %.1f ms (%.1f)", median(&Run::fillPing),
                    worst(&Run::fillPing));
    std::printf("\n");
    std::printf("peak memory above the process before (target: at most the map's %.0f MB + 50 "
                "MB):\n  the first Open Map %.0f MB; again, the earlier map let go of, %.0f MB\n",
                megabytes, first.peakMb, median(&Run::peakMb));
#if defined(VELMO_BENCH_XCB)
    pinger.reset();
#endif
    velmo::DestroyForms();
    velmo::SetFileDialogSeam({});
    return 0;
}
