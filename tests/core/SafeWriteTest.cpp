/*
 * Writes single files and pairs into a temporary folder and looks at what is left there: the
 * bytes, the permissions, the links and, through folder listings, any temporary file that stayed
 * behind. All tests share the folder, and cleanup empties it after each of them, so a test finds
 * only what it made itself. Expected failures are turned into text by FailureOf and compared as
 * strings.
 */
#include "core/SafeWrite.h"
#include "core/Failure.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// Sets up old files without the code under test. A failed check here leaves only this helper: the
// test is marked as failed, but its remaining lines still run.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

std::string Local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// System brings in pipes and links that lead nowhere, Hidden the names that begin with a dot. The
// list comes sorted by name, so two listings can be compared directly.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

// Where the link at `path` points, as it is written in the link.
std::string LinkTarget(const QString& path) {
    char target[4096];
    const ssize_t length = ::readlink(Local(path).c_str(), target, sizeof target);
    // readlink adds no terminating zero, so the text must be built from the returned length.
    return length < 0 ? std::string() : std::string(target, std::size_t(length));
}

// The failure text of `write`, or "no failure".
QString FailureOf(const std::function<void()>& write) {
    // Only velmo::Failure is turned into text; any other exception passes through and fails the
    // test.
    try {
        write();
    } catch (const velmo::Failure& failure) {
        return QString::fromStdString(failure.what());
    }
    return "no failure";
}

} // namespace

class SafeWriteTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

    QString path(const QString& name) const { return folder_.filePath(name); }

private slots:
    // QtTest calls this after every test function and after each row of its data. The folder
    // itself is removed too, so it has to be made again under the same path, which folder_ keeps
    // handing out.
    void cleanup() {
        QDir(folder_.path()).removeRecursively();
        QDir().mkpath(folder_.path());
    }

    void writingReplacesTheFile() {
        const std::string file = Local(path("a.ai"));
        velmo::WriteFileSafely(file, "old");
        // The first call had to create the file, this one replaces it. The CR LF must arrive
        // unchanged.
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
        // With the common mask 022 a new file would get 0644, so 0640 shows that the mode was
        // taken from the old file.
        QVERIFY(::chmod(Local(path("kept.ai")).c_str(), 0640) == 0);
        velmo::WriteFileSafely(Local(path("kept.ai")), "new");
        velmo::WriteFileSafely(Local(path("fresh.ai")), "new");
        struct stat kept {};
        struct stat fresh {};
        QVERIFY(::stat(Local(path("kept.ai")).c_str(), &kept) == 0);
        QVERIFY(::stat(Local(path("fresh.ai")).c_str(), &fresh) == 0);
        // The mask 07777 drops the file type, which st_mode holds as well, and keeps the
        // permission bits.
        QCOMPARE(kept.st_mode & 07777, mode_t(0640));
        // The process's mask can only be read by setting another, so it is put back at once. A
        // mask of 022 makes the expected mode 0666 & ~022 = 0644.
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
        // A relative target counts from the link's own folder, not from the working directory.
        // Where the file does not exist yet, this link leads nowhere at first.
        QVERIFY(::symlink("../real/pair.ai", Local(path("links/second.ai")).c_str()) == 0);
        // Only the absolute row contains %1; the other targets come out as they are.
        const std::string first = Local(target.arg(folder_.path()));
        QVERIFY(::symlink(first.c_str(), Local(path("links/pair.ai")).c_str()) == 0);

        velmo::WriteFileSafely(Local(path("links/pair.ai")), "new");
        QCOMPARE(ReadAll(path("real/pair.ai")), QByteArray("new"));
        QVERIFY(QFileInfo(path("links/pair.ai")).isSymLink());
        // Compares the text stored in the link, so a link rewritten to another path for the same
        // file fails too.
        QCOMPARE(LinkTarget(path("links/pair.ai")), first);
        // Neither folder may keep a temporary file, wherever the new bytes were first put.
        QCOMPARE(Entries(path("real")), QStringList{"pair.ai"});
        QCOMPARE(Entries(path("links")), (QStringList{"pair.ai", "second.ai"}));
    }

    // What stands in the target's place and cannot be replaced by a file
    // fails before anything is written.
    void targetsThatAreNoFile_data() {
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "Is a directory";
        QTest::newRow("a named pipe") << "not a regular file";
    }
    void targetsThatAreNoFile() {
        QFETCH(QString, reason);
        const QString target = path("pair.script");
        // The expected reason also decides what is put in the target's place.
        if (reason == "Is a directory")
            QVERIFY(QDir().mkdir(target));
        else
            QVERIFY(::mkfifo(Local(target).c_str(), 0600) == 0);
        const QStringList before = Entries(folder_.path());
        // Opening a pipe for writing normally waits for a reader, and there is none here: a write
        // that simply opened the target would hang the test.
        QCOMPARE(FailureOf([&] { velmo::WriteFileSafely(Local(target), "x"); }),
                 "Cannot create file \"" + target + "\". " + reason);
        QCOMPARE(Entries(folder_.path()), before);
    }

    void pairIsWrittenWhole() {
        WriteAll(path("pair.ai"), "old ai");
        // One call covers both cases: pair.ai replaces an old file, while pair.script is new.
        velmo::WritePairSafely({Local(path("pair.ai")), "new ai"},
                               {Local(path("pair.script")), "new script"});
        QCOMPARE(ReadAll(path("pair.ai")), QByteArray("new ai"));
        QCOMPARE(ReadAll(path("pair.script")), QByteArray("new script"));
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
        // Made for both rows, although only the first aims at it; the second names a folder that
        // does not exist.
        QVERIFY(QDir().mkdir(path("pair.script")));
        const QStringList before = Entries(folder_.path());
        QCOMPARE(FailureOf([&] {
                     velmo::WritePairSafely({Local(path("pair.ai")), "new ai"},
                                            {Local(path(second)), "new script"});
                 }),
                 error.arg(folder_.path()));
        QCOMPARE(ReadAll(path("pair.ai")), QByteArray("old ai"));
        // The same listing as before also means that nothing prepared for the first file was left
        // behind.
        QCOMPARE(Entries(folder_.path()), before);
    }
};

QTEST_GUILESS_MAIN(SafeWriteTest)
#include "SafeWriteTest.moc"
