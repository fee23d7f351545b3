/*
 * Maps files, cuts them short while they are mapped and reads past the new end, which raises
 * SIGBUS on a plain mapping. initTestCase() installs a handler before the first mapping, so the
 * guard has an earlier one to pass foreign faults to. That handler counts its runs in
 * earlierHandlerRuns, which tells the tests who dealt with a fault. The shrinking test expects a
 * count of 0 without resetting it, so it must run before the test that raises it.
 */
#include "core/FileMapping.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csetjmp>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

// Neither size is a multiple of the page size, so the cut falls inside a page: the rest of that
// page reads as zeros by itself, and only the pages after it fault.
constexpr std::size_t kFileSize = 4 * 1024 * 1024 + 123;
constexpr std::size_t kShrunkSize = 1024 * 1024 + 77;

// Gives only 'a' to 'w', so a zero read back can only come from the cut. As 23 does not divide the
// page size, neighbouring pages differ: byte 4096 is 'c', since 4096 % 23 is 2.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i % 23);
    return bytes;
}

// A handler installed before any mapping; the guard passes on to it what is
// not its own.
sigjmp_buf escape;
volatile sig_atomic_t earlierHandlerRuns = 0;

// Returning would repeat the read that faulted and fault again, so it jumps out instead; sigsetjmp
// must have filled `escape` before.
void EarlierHandler(int) {
    earlierHandlerRuns = earlierHandlerRuns + 1;
    siglongjmp(escape, 1);
}

class OpenFile {
public:
    explicit OpenFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY)) {}
    ~OpenFile() { ::close(fd_); }
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

class FileMappingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        struct sigaction action {};
        action.sa_handler = EarlierHandler;
        sigemptyset(&action.sa_mask);
        QCOMPARE(::sigaction(SIGBUS, &action, nullptr), 0);
    }

    // Another program cuts the file short while it is mapped: the pages past
    // its new end read as zeros instead of ending the program, also when
    // they are first touched on another thread (the guard repairs them
    // there), as the map's walk reads on several threads.
    void aFileThatShrinksReadsAsZeros_data() {
        QTest::addColumn<bool>("onAnotherThread");
        QTest::newRow("read on this thread") << false;
        QTest::newRow("read on another thread") << true;
    }
    void aFileThatShrinksReadsAsZeros() {
        QFETCH(bool, onAnotherThread);
        QTemporaryDir dir;
        const std::string path = dir.filePath("level.map").toStdString();
        const std::string bytes = Pattern(kFileSize);
        std::ofstream(path, std::ios::binary) << bytes;
        const OpenFile file(path);
        const velmo::FileMapping mapping = velmo::FileMapping::Map(file.get(), kFileSize);
        QVERIFY(mapping.Mapped());
        // Reading here brings the pages in, and the cut takes them away again. The other row skips
        // this so that its thread is the first to touch them.
        if (!onAnotherThread)
            QVERIFY(mapping.Bytes() == bytes);
        QVERIFY(!mapping.Damaged());

        QCOMPARE(::truncate(path.c_str(), kShrunkSize), 0);
        std::size_t zeros = 0;
        bool sameBefore = false;
        // Only collects results; they are checked after join(), back on the test's own thread.
        const auto read = [&] {
            const std::string_view seen = mapping.Bytes();
            for (const char byte : seen.substr(kShrunkSize))
                zeros += byte == '\0';
            sameBefore =
                seen.substr(0, kShrunkSize) == std::string_view(bytes).substr(0, kShrunkSize);
        };
        if (onAnotherThread)
            std::thread(read).join();
        else
            read();
        // That is 4194427 - 1048653 = 3145774 zeros, with the rest of the cut page included.
        QCOMPARE(zeros, kFileSize - kShrunkSize);
        QVERIFY(sameBefore);
        QVERIFY(mapping.Damaged());
        QCOMPARE(int(earlierHandlerRuns), 0);
    }

    // A fault outside every guarded mapping is none of the guard's business.
    void otherFaultsReachTheEarlierHandler() {
        QTemporaryDir dir;
        const std::string guardedPath = dir.filePath("guarded.map").toStdString();
        const std::string otherPath = dir.filePath("other.bin").toStdString();
        std::ofstream(guardedPath, std::ios::binary) << Pattern(kFileSize);
        std::ofstream(otherPath, std::ios::binary) << Pattern(kFileSize);
        const OpenFile guardedFile(guardedPath);
        const velmo::FileMapping guarded = velmo::FileMapping::Map(guardedFile.get(), kFileSize);
        QVERIFY(guarded.Mapped());

        const OpenFile otherFile(otherPath);
        void* const other = ::mmap(nullptr, kFileSize, PROT_READ, MAP_PRIVATE, otherFile.get(), 0);
        QVERIFY(other != MAP_FAILED);
        QCOMPARE(::truncate(otherPath.c_str(), 0), 0);
        earlierHandlerRuns = 0;
        // The 1 saves the signal mask too. SIGBUS is blocked while its handler runs, and the jump
        // restores the mask, so a later SIGBUS can be handled. The second return gives 1 and skips
        // the read.
        if (sigsetjmp(escape, 1) == 0) {
            const volatile char* last = static_cast<const char*>(other) + kFileSize - 1;
            (void)*last;
        }
        ::munmap(other, kFileSize);
        QCOMPARE(int(earlierHandlerRuns), 1);
        QVERIFY(!guarded.Damaged());
    }

    // Moving hands the guard on; a mapping that is gone guards nothing.
    void movesKeepTheGuard() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("level.map").toStdString();
        std::ofstream(path, std::ios::binary) << Pattern(kFileSize);
        const OpenFile file(path);
        velmo::FileMapping first = velmo::FileMapping::Map(file.get(), kFileSize);
        velmo::FileMapping moved = std::move(first);
        QVERIFY(!first.Mapped());
        QVERIFY(first.Bytes().empty());
        QCOMPARE(moved.Bytes().size(), kFileSize);
        QCOMPARE(::truncate(path.c_str(), 0), 0);
        QCOMPARE(moved.Bytes()[kFileSize - 1], '\0');
        QVERIFY(moved.Damaged());
        // Assigning an empty mapping lets go of the old one, and its damage mark goes with it.
        moved = velmo::FileMapping();
        QVERIFY(!moved.Mapped());
        QVERIFY(!moved.Damaged());
    }
};

QTEST_GUILESS_MAIN(FileMappingTest)
#include "FileMappingTest.moc"
