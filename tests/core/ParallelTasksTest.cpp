#include "core/ParallelTasks.h"

#include <QtTest>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

class ParallelTasksTest : public QObject {
    Q_OBJECT

private slots:
    void everyTaskRunsOnce_data() {
        QTest::addColumn<int>("tasks");
        QTest::addColumn<int>("threads");
        QTest::newRow("none") << 0 << 4;
        QTest::newRow("one thread") << 50 << 1;
        QTest::newRow("the default") << 50 << 0;
        QTest::newRow("more threads than tasks") << 3 << 8;
    }
    void everyTaskRunsOnce() {
        QFETCH(int, tasks);
        QFETCH(int, threads);
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(tasks));
        velmo::RunTasks(runs.size(), threads, [&](std::size_t k) { ++runs[k]; });
        for (const std::atomic<int>& count : runs)
            QCOMPARE(count.load(), 1);
    }

    // A failing task ends nothing early: the others run, then the first
    // failure comes out.
    void aFailureComesOutOnceAllHaveRun() {
        std::atomic<int> runs{0};
        try {
            velmo::RunTasks(40, 4, [&](std::size_t k) {
                ++runs;
                if (k % 10 == 3)
                    throw std::runtime_error("part " + std::to_string(k));
            });
            QFAIL("no failure");
        } catch (const std::runtime_error& failure) {
            QVERIFY(QByteArray(failure.what()).startsWith("part "));
        }
        QCOMPARE(runs.load(), 40);
    }

    // Part k of every work runs on one thread, the works in their order; the
    // finishes run after every part.
    void partsOfTheWorksTogether() {
        std::mutex lock;
        std::vector<std::pair<std::thread::id, int>> first(5), second(3);
        std::atomic<int> partsRun{0};
        std::atomic<bool> finishedEarly{false};
        const auto part = [&](std::vector<std::pair<std::thread::id, int>>& seen, std::size_t k) {
            const std::lock_guard<std::mutex> guard(lock);
            seen[k] = {std::this_thread::get_id(), ++partsRun};
        };
        const auto finish = [&] { finishedEarly = finishedEarly || partsRun != 8; };
        velmo::RunPartedWorks({{5, [&](std::size_t k) { part(first, k); }, finish},
                               {3, [&](std::size_t k) { part(second, k); }, finish}},
                              4);
        QVERIFY(!finishedEarly);
        for (std::size_t k = 0; k < 3; ++k) {
            QCOMPARE(second[k].first, first[k].first);
            QVERIFY(second[k].second > first[k].second);
        }
    }

    // A work whose part fails leaves the parts of the works after it to run
    // (another thread may wait for all of them); the failure comes out.
    void aFailedPartLeavesTheOtherWorksParts() {
        std::atomic<int> secondParts{0};
        try {
            velmo::RunPartedWorks({{6,
                                    [](std::size_t k) {
                                        if (k == 2)
                                            throw std::runtime_error("walk");
                                    },
                                    {}},
                                   {6, [&](std::size_t) { ++secondParts; }, {}}},
                                  3);
            QFAIL("no failure");
        } catch (const std::runtime_error& failure) {
            QCOMPARE(QByteArray(failure.what()), QByteArray("walk"));
        }
        QCOMPARE(secondParts.load(), 6);
    }
};

QTEST_GUILESS_MAIN(ParallelTasksTest)
#include "ParallelTasksTest.moc"
