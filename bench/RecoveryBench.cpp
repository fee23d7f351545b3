// What keeping the unsaved text for recovery costs the user: for pairs of
// growing size held in the real main window (offscreen), the longest time the
// GUI thread goes without processing messages while a recovery file is kept
// (the copy of both editors' bytes: typing waits for nothing else), beside
// the time until the writer thread has the file on disk, and the same
// longest gap while the window idles, for reference. Medians of five rounds.
#include "app/Globals.h"
#include "app/OpenPair.h"
#include "app/Recovery.h"
#include "app/Unit1.h"
#include "editing/ScriptEditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The longest time between two turns of the event loop until `done`.
double LongestGap(const std::function<bool()>& done, double& total) {
    QElapsedTimer clock;
    clock.start();
    double last = 0;
    double longest = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        longest = std::max(longest, now - last);
        last = now;
    });
    turn.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    total = clock.nsecsElapsed() / 1e6;
    return longest;
}

std::string Lines(std::size_t bytes) {
    std::string text;
    text.reserve(bytes + 64);
    for (int i = 0; text.size() < bytes; ++i)
        text +=
            "    wait " + std::to_string(i) + " ; trigger alarm_" + std::to_string(i % 97) + "\r\n";
    return text;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    using namespace std::chrono_literals;
    velmo::Recovery::SetDelays(1ms, 1ms);
    velmo::CreateForms();
    velmo::Recovery& recovery = Form1->pair().recovery();
    std::printf("%-24s %18s %18s %18s\n", "pair (both editors)", "idle: longest gap",
                "keeping: longest", "file on disk after");
    for (const std::size_t megabytes : {1, 10, 50}) {
        const std::string text = Lines(megabytes * 1'000'000 / 2);
        Form1->SynEdit1->loadFileBytes(text);
        Form1->SynEdit2->loadFileBytes(text);
        // The window settles (painting, styling) before anything is timed.
        double ignored = 0;
        const auto waitMs = [](int ms) {
            QElapsedTimer clock;
            clock.start();
            return [clock, ms] { return clock.elapsed() > ms; };
        };
        LongestGap(waitMs(300), ignored);
        const double idleGap = LongestGap(waitMs(300), ignored);

        // The median of several rounds: one file kept, then removed.
        std::vector<double> gaps;
        std::vector<double> totals;
        for (int round = 0; round < 5; ++round) {
            bool written = false;
            const QMetaObject::Connection connection =
                QObject::connect(&recovery, &velmo::Recovery::written, [&] { written = true; });
            Form1->setScriptModified(true);
            double total = 0;
            gaps.push_back(LongestGap([&] { return written; }, total));
            totals.push_back(total);
            QObject::disconnect(connection);
            Form1->setScriptModified(false);
            recovery.waitUntilWritten();
            LongestGap(waitMs(50), ignored);
        }
        std::sort(gaps.begin(), gaps.end());
        std::sort(totals.begin(), totals.end());
        std::printf("%-24s %15.1f ms %15.1f ms %15.1f ms\n",
                    (std::to_string(megabytes) + " MB").c_str(), idleGap, gaps[2], totals[2]);
    }
    velmo::DestroyForms();
    return 0;
}
