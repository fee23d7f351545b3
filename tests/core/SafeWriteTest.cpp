/*
 * Checks on a real file system that saving one file or a pair replaces the bytes whole, keeps
 * permissions and links, and leaves no temporary file behind. Most tests set up a scratch folder,
 * save, then compare file contents and the folder's full listing; failing saves are compared by
 * their exact message. The tests share one temporary folder, emptied after each run, so none may
 * count on what another left. The leftover tests also start real processes, because whether a
 * temporary file may go depends on its writer being alive.
 */
#include "core/SafeWrite.h"
#include "core/Failure.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives a marker text instead of empty bytes, so a comparison tells a
// missing file from an empty one.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    // Files under /proc report a size of 0; readAll reads on to the end regardless, which
    // StartTime needs.
    return file.readAll();
}

// Returns void because the Qt Test macros leave the function with a plain return; a failed check
// ends this helper, not the test calling it.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

std::string Local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QStringList Entries(const QString& folder) {
    // System adds named pipes and dangling links, and Hidden adds dot files, so a stray temporary
    // file shows under any name. The list comes sorted by name, so two listings can be compared
    // directly.
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

// Where the link at `path` points, as it is written in the link.
std::string LinkTarget(const QString& path) {
    char target[4096];
    // readlink writes no terminating zero, so the string is built from the returned length; a path
    // that is no link gives an empty string.
    const ssize_t length = ::readlink(Local(path).c_str(), target, sizeof target);
    return length < 0 ? std::string() : std::string(target, std::size_t(length));
}

// The failure text of `write`, or "no failure".
QString FailureOf(const std::function<void()>& write) {
    try {
        write();
    } catch (const velmo::Failure& failure) {
        return QString::fromStdString(failure.what());
    }
    return "no failure";
}

// The start time of process `pid` (clock ticks since boot), as its
// /proc/PID/stat has it.
QByteArray StartTime(qint64 pid) {
    const QByteArray stat = ReadAll(QString("/proc/%1/stat").arg(pid));
    // The program name stands in parentheses and may itself hold spaces or parentheses, so
    // counting starts after the last one. Skipping ") " makes item 0 the third field, the state,
    // and item 19 the 22nd, the start time. A process that is gone gives an empty result.
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(19);
}

} // namespace

class SafeWriteTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

    QString path(const QString& name) const { return folder_.filePath(name); }

private slots:
    // Qt Test runs this after every test and every data row. The folder is made again at the same
    // path, since folder_ lives as long as the test object.
    void cleanup() {
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    void writingReplacesTheFile() {
        const std::string file = Local(path("a.ai"));
        velmo::WriteFileSafely(file, "old");
        velmo::WriteFileSafely(file, "new\r\n");
        QCOMPARE(ReadAll(path("a.ai")), QByteArray("new\r\n"));
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files), QStringList{"a.ai"});
    }

    void writingIntoAMissingFolder() {
        const QString file = path("missing/a.ai");
        QCOMPARE(FailureOf([&] { velmo::WriteFileSafely(Local(file), "x"); }),
                 "Cannot create file \"" + file + "\". No such file or directory");
    }

    // The new file takes the old one's permissions; a new file gets the
    // usual ones.
    void permissionsAreKept() {
        WriteAll(path("kept.ai"), "old");
        // chmod ignores the umask, so the old file has exactly 0640, which differs from the 0644 a
        // new file gets under the common umask 022.
        QVERIFY(::chmod(Local(path("kept.ai")).c_str(), 0640) == 0);
        velmo::WriteFileSafely(Local(path("kept.ai")), "new");
        velmo::WriteFileSafely(Local(path("fresh.ai")), "new");
        struct stat kept {};
        struct stat fresh {};
        QVERIFY(::stat(Local(path("kept.ai")).c_str(), &kept) == 0);
        QVERIFY(::stat(Local(path("fresh.ai")).c_str(), &fresh) == 0);
        QCOMPARE(kept.st_mode & 07777, mode_t(0640));
        // The umask can only be read by setting it, so it is set to 0 and put back at once. With
        // 022 the fresh file should have 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(fresh.st_mode & 07777, mode_t(0666 & ~mask));
    }

    // A link keeps pointing where it pointed; the file at its end gets the
    // bytes, also one that does not exist yet, through relative links and
    // chains of them.
    void linksAreFollowed_data() {
        QTest::addColumn<QString>("target"); // what the first link points to
        QTest::addColumn<bool>("exists");
        // clang-format off
        QTest::newRow("relative link to a file")           << "../real/pair.ai" << true;
        QTest::newRow("absolute link to a file")           << "%1/real/pair.ai" << true;
        QTest::newRow("link to a link to a file")          << "second.ai"       << true;
        QTest::newRow("link to a file not there yet")      << "../real/pair.ai" << false;
        QTest::newRow("link to a link to a file not there") << "second.ai"      << false;
        // clang-format on
    }
    void linksAreFollowed() {
        QFETCH(QString, target);
        QFETCH(bool, exists);
        QVERIFY(QDir().mkpath(path("real")));
        QVERIFY(QDir().mkpath(path("links")));
        if (exists)
            WriteAll(path("real/pair.ai"), "old");
        // Made in every row, though only the "second.ai" rows pass through it. A relative target
        // counts from the link's own folder, so ../real leads from links to real.
        QVERIFY(::symlink("../real/pair.ai", Local(path("links/second.ai")).c_str()) == 0);
        // Only the absolute row has a %1 to fill; the other targets come through unchanged.
        const std::string first = Local(target.arg(folder_.path()));
        QVERIFY(::symlink(first.c_str(), Local(path("links/pair.ai")).c_str()) == 0);

        velmo::WriteFileSafely(Local(path("links/pair.ai")), "new");
        QCOMPARE(ReadAll(path("real/pair.ai")), QByteArray("new"));
        QVERIFY(QFileInfo(path("links/pair.ai")).isSymLink());
        // Compares the text stored in the link, so a relative link rewritten as an absolute one
        // would fail even though it leads to the same file.
        QCOMPARE(LinkTarget(path("links/pair.ai")), first);
        // Neither the folder of the file nor that of the links may keep a temporary file.
        QCOMPARE(Entries(path("real")), QStringList{"pair.ai"});
        QCOMPARE(Entries(path("links")), (QStringList{"pair.ai", "second.ai"}));
    }

    // What stands in the target's place and cannot be replaced by a file
    // fails before anything is written.
    void targetsThatAreNoFile_data() {
        // The reason is both the end of the expected message and the choice of what the test puts
        // in the target's place.
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "Is a directory";
        // Opening a pipe for writing waits until a reader comes, so a save that simply opened it
        // would hang here rather than fail.
        QTest::newRow("a named pipe") << "not a regular file";
    }
    void targetsThatAreNoFile() {
        QFETCH(QString, reason);
        const QString target = path("pair.script");
        if (reason == "Is a directory")
            QVERIFY(QDir().mkdir(target));
        else
            QVERIFY(::mkfifo(Local(target).c_str(), 0600) == 0);
        const QStringList before = Entries(folder_.path());
        QCOMPARE(FailureOf([&] { velmo::WriteFileSafely(Local(target), "x"); }),
                 "Cannot create file \"" + target + "\". " + reason);
        QCOMPARE(Entries(folder_.path()), before);
    }

    // A save removes the temporary files that dead writers of the pair left
    // beside it, and only those.
    void leftoversOfDeadWriters_data() {
        QTest::addColumn<QString>(
            "name"); // %1 dead pid, %2 live other pid, %3 its start, %4 ours, %5 our start
        QTest::addColumn<bool>("removed");
        // clang-format off
        QTest::newRow("a dead writer's")                 << "pair.ai.velmo-save-%1-5-Ab12Cd"       << true;
        QTest::newRow("of the .script")                  << "pair.script.velmo-save-%1-5-Ab12Cd"   << true;
        // The pid is this live process, but the start time 1 is not its own: pid and start time
        // together name a writer, so this one counts as dead.
        QTest::newRow("its pid now another process's")   << "pair.ai.velmo-save-%4-1-Ab12Cd"       << true;
        QTest::newRow("another live instance's")         << "pair.ai.velmo-save-%2-%3-Ab12Cd"      << false;
        QTest::newRow("this process's own")              << "pair.ai.velmo-save-%4-%5-Ab12Cd"      << false;
        QTest::newRow("of another file")                 << "other.ai.velmo-save-%1-5-Ab12Cd"      << false;
        // A match on the beginning "pair.ai" alone would wrongly take this file, which belongs to
        // pair.aix.
        QTest::newRow("of a name the pair's begins")     << "pair.aix.velmo-save-%1-5-Ab12Cd"      << false;
        QTest::newRow("a suffix too short")              << "pair.ai.velmo-save-%1-5-Ab12"         << false;
        QTest::newRow("no start time")                   << "pair.ai.velmo-save-%1-Ab12Cd"         << false;
        QTest::newRow("something after the suffix")      << "pair.ai.velmo-save-%1-5-Ab12Cd.bak"   << false;
        QTest::newRow("a name of another program")       << "pair.ai.Ab12Cd"                       << false;
        // clang-format on
    }
    void leftoversOfDeadWriters() {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        // A program that ends at once supplies a pid with no process behind it.
        QProcess ended;
        ended.start("true");
        QVERIFY(ended.waitForFinished());
        // QProcess gives 0 once its program has ended; the name then gets 999999999, above the
        // largest pid Linux hands out.
        const qint64 dead = ended.processId() > 0 ? ended.processId() : 0;
        QProcess live;
        live.start("sleep", {"30"});
        QVERIFY(live.waitForStarted());
        const qint64 self = QCoreApplication::applicationPid();
        // Replaced marker by marker because arg() fills the lowest marker present: in a row with
        // only %2 and %3, the first value would land in %2.
        const QString file = QString(name)
                                 .replace("%1", QString::number(dead == 0 ? 999999999 : dead))
                                 .replace("%2", QString::number(live.processId()))
                                 .replace("%3", StartTime(live.processId()))
                                 .replace("%4", QString::number(self))
                                 .replace("%5", StartTime(self));
        WriteAll(path(file), "left");
        WriteAll(path("pair.ai"), "old ai");
        velmo::WritePairSafely({Local(path("pair.ai")), "new ai"},
                               {Local(path("pair.script")), "new script"});
        // Ended before the checks, since a failing one returns at once and would skip this.
        live.kill();
        live.waitForFinished();
        QCOMPARE(QFileInfo::exists(path(file)), !removed);
        QCOMPARE(ReadAll(path("pair.ai")), QByteArray("new ai"));
    }

    // A folder or a link of a dead writer's name is not the writer's file.
    void leftoverNamesOfNoFile() {
        // Both names have the full form of a dead writer's file, so only the kind of entry can
        // spare them. The last letter differs so that both fit in one folder.
        const QString folder = "pair.ai.velmo-save-999999999-5-Ab12Cd";
        const QString link = "pair.ai.velmo-save-999999999-5-Ab12Ce";
        QVERIFY(QDir().mkdir(path(folder)));
        QVERIFY(::symlink("pair.ai", Local(path(link)).c_str()) == 0);
        velmo::RemoveSaveLeftovers(Local(path("pair.ai")));
        QVERIFY(QFileInfo(path(folder)).isDir());
        QVERIFY(QFileInfo(path(link)).isSymLink());
    }

    void pairIsWrittenWhole() {
        WriteAll(path("pair.ai"), "old ai");
        velmo::WritePairSafely({Local(path("pair.ai")), "new ai"},
                               {Local(path("pair.script")), "new script"});
        QCOMPARE(ReadAll(path("pair.ai")), QByteArray("new ai"));
        QCOMPARE(ReadAll(path("pair.script")), QByteArray("new script"));
        // Just the two files remain: pair.ai replaced, pair.script newly made.
        QCOMPARE(Entries(folder_.path()), (QStringList{"pair.ai", "pair.script"}));
    }

    // The second file cannot be written: the first keeps its old bytes.
    void pairFailureLeavesBothOldFiles_data() {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("error");
        // clang-format off
        QTest::newRow("second is a folder")      << "pair.script"         << "Cannot create file \"%1/pair.script\". Is a directory";
        QTest::newRow("second folder is missing") << "missing/pair.script" << "Cannot create file \"%1/missing/pair.script\". No such file or directory";
        // clang-format on
    }
    void pairFailureLeavesBothOldFiles() {
        QFETCH(QString, second);
        QFETCH(QString, error);
        WriteAll(path("pair.ai"), "old ai");
        // In the first row this folder blocks the second file; in the other it merely stands by,
        // and the folder "missing" is never made.
        QVERIFY(QDir().mkdir(path("pair.script")));
        const QStringList before = Entries(folder_.path());
        QCOMPARE(FailureOf([&] {
                     velmo::WritePairSafely({Local(path("pair.ai")), "new ai"},
                                            {Local(path(second)), "new script"});
                 }),
                 error.arg(folder_.path()));
        // The first file could be written, so its old bytes show that it is not replaced until the
        // second is known to be writable.
        QCOMPARE(ReadAll(path("pair.ai")), QByteArray("old ai"));
        // The unchanged listing shows that whatever was prepared for the first file is gone too.
        QCOMPARE(Entries(folder_.path()), before);
    }
};

QTEST_GUILESS_MAIN(SafeWriteTest)
#include "SafeWriteTest.moc"
