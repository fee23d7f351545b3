/*
 * Encodes recovery records and expects them back equal, while shortened or altered copies have to
 * be refused. The fingerprint and writer tests work on real files in one temporary folder, which
 * is not cleared between tests. That makes leftovers matter: the fingerprint test removes its file
 * again, and the writer test later expects exactly one file in the folder.
 */
#include "core/RecoveryFile.h"
#include "core/BackgroundWriter.h"
#include "core/Fingerprint.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

using velmo::RecoveryRecord;
// Lets a QVariant hold the record, which addColumn and QFETCH need. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(RecoveryRecord)

namespace {

// Encodes a path as Qt does for the file system, so that the velmo functions and the QFile calls
// mean the same file.
std::string Local(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// A file that cannot be opened reads as "<missing>", which a comparison tells apart from an empty
// file.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll();
}

// The two sides get different line ends, so a mix-up of left and right shows. The right
// fingerprint keeps its default and is encoded as "right-known 0 0 0 0 0", a text that
// damagedFilesAreRefused looks for.
RecoveryRecord Record(std::string path, std::string left, std::string right) {
    RecoveryRecord record;
    record.pairPath = std::move(path);
    record.left = {std::move(left), velmo::LineEndStyle::CRLF};
    record.right = {std::move(right), velmo::LineEndStyle::LF};
    // The last number is beyond what a double holds exactly, so it comes back equal only if it is
    // handled as a whole number throughout.
    record.leftKnown = {true, 2049, 123456, 42, 1'700'000'000'123'456'789};
    return record;
}

} // namespace

// The recovery file's format, the thread that writes it, and the
// fingerprints of the pair's files that it keeps.
class RecoveryFileTest : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;

private slots:
    void roundTrip_data() {
        QTest::addColumn<RecoveryRecord>("record");
        // clang-format off
        QTest::newRow("named pair") << Record("/levels/one.ai", "ai\r\ntext\r\n", "script\n");
        QTest::newRow("untitled, empty right") << Record("", "x", "");
        QTest::newRow("every byte") << [] {
            std::string all;
            // The counter is an int because an 8-bit char never reaches 256 and the loop would not
            // end.
            for (int c = 0; c < 256; ++c)
                all += char(c);
            // The path holds line ends and bytes that are not valid UTF-8, so it must pass through
            // as plain bytes.
            RecoveryRecord r = Record("/l\xe9vel\n\r/\xff.ai", all + "\n" + all, all);
            r.right.lineEnds = velmo::LineEndStyle::CR;
            return r;
        }();
        // The texts contain the format's own keywords. A decoder that searched for "end" or a line
        // end, instead of counting the bytes announced by the length, would stop too early.
        QTest::newRow("texts that look like the format")
            << Record("end\n", "path 3\nabc\nend\n", "velmo recovery 1\nleft crlf 0\n\n");
        // clang-format on
    }
    void roundTrip() {
        QFETCH(RecoveryRecord, record);
        const std::string bytes = velmo::EncodeRecovery(record);
        const std::optional<RecoveryRecord> back = velmo::DecodeRecovery(bytes);
        QVERIFY(back);
        QVERIFY(*back == record);
    }

    // A cut or damaged file is never taken for a whole one.
    void everyCutIsRefused() {
        const std::string bytes =
            velmo::EncodeRecovery(Record("/levels/one.ai", "ai text\r\n", "level\n"));
        // Starts with the empty file and goes up to the one that lacks just its last byte, the
        // line end after "end".
        for (std::size_t size = 0; size < bytes.size(); ++size)
            QVERIFY2(!velmo::DecodeRecovery(bytes.substr(0, size)),
                     qPrintable(QString("cut at %1").arg(size)));
    }

    void damagedFilesAreRefused_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        // clang-format off
        QTest::newRow("another format")      << QByteArray("velmo recovery 1") << QByteArray("velmo recovery 2");
        QTest::newRow("unknown line ends")   << QByteArray("left crlf")   << QByteArray("left crcr");
        // The right text "level\n" has 6 bytes; a length of 7 takes in one byte of what follows
        // it.
        QTest::newRow("length too long")     << QByteArray("right lf 6")  << QByteArray("right lf 7");
        // The path "/levels/one.ai" has 14 bytes, hence "path 14" in this row and the next.
        QTest::newRow("length not a number") << QByteArray("path 14")     << QByteArray("path 1x");
        QTest::newRow("negative length")     << QByteArray("path 14")     << QByteArray("path -14");
        QTest::newRow("fingerprint word missing") << QByteArray("right-known 0 0 0 0 0") << QByteArray("right-known 0 0 0 0");
        QTest::newRow("more after the end")  << QByteArray("end\n")       << QByteArray("end\nx");
        // clang-format on
    }
    void damagedFilesAreRefused() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QByteArray bytes = QByteArray::fromStdString(
            velmo::EncodeRecovery(Record("/levels/one.ai", "ai text\r\n", "level\n")));
        // A row whose text no longer occurs in the format would damage nothing; this reports it as
        // such, not as damage that was accepted.
        QVERIFY(bytes.contains(from));
        bytes.replace(from, to);
        QVERIFY(!velmo::DecodeRecovery(bytes.toStdString()));
    }

    // What counts as a change of a file: its content rewritten in place, a
    // new file renamed over it, its removal. Reading it is none.
    void fingerprints() {
        const QString path = folder_.filePath("print.ai");
        QVERIFY(!velmo::TakeFingerprint(Local(path)).exists);
        {
            // The block closes the file, and so flushes it, before the fingerprint is taken.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("one");
        }
        const velmo::FileFingerprint first = velmo::TakeFingerprint(Local(path));
        QVERIFY(first.exists);
        QCOMPARE(first.size, 3u);
        QCOMPARE(ReadAll(path), QByteArray("one"));
        QVERIFY(velmo::TakeFingerprint(Local(path)) == first);

        // The same size, rewritten in place.
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("two");
        }
        const velmo::FileFingerprint second = velmo::TakeFingerprint(Local(path));
        QVERIFY(second.inode == first.inode);
        // Inode and size are as before, so the difference has to come from the time.
        QVERIFY(!(second == first));

        // Another file renamed over it, with the same size and time.
        const QString other = folder_.filePath("other");
        {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("two");
            QVERIFY(file.setFileTime(QFileInfo(path).lastModified(),
                                     QFileDevice::FileModificationTime));
        }
        // Both files exist up to the rename, so they cannot share an inode. The rename brings the
        // new file's inode to the old name.
        QCOMPARE(std::rename(Local(other).c_str(), Local(path).c_str()), 0);
        QVERIFY(!(velmo::TakeFingerprint(Local(path)) == second));

        QVERIFY(QFile::remove(path));
        QVERIFY(!velmo::TakeFingerprint(Local(path)).exists);
        // A folder is there, but does not count as an existing file.
        QVERIFY(!velmo::TakeFingerprint(Local(folder_.path())).exists);
    }

    // Requests overtaken while the writer is busy are dropped; the file ends
    // as the last request says, also when that is a removal.
    void theLastRequestWins() {
        const QString path = folder_.filePath("run.recovery");
        std::atomic<int> writes{0};
        std::mutex failuresLock;
        QStringList failures;
        {
            velmo::BackgroundWriter writer(Local(path), [&](const std::string& failure) {
                // The list is guarded because the callback may run on the writer's thread. An
                // empty text counts as no failure.
                const std::lock_guard lock(failuresLock);
                if (!failure.empty())
                    failures << QString::fromStdString(failure);
            });
            // The first write holds the thread until it is let go.
            std::atomic<bool> go{false};
            writer.write([&] {
                while (!go)
                    std::this_thread::yield();
                ++writes;
                return std::string("first");
            });
            // These requests pile up behind the held one. Each captures its i by value, since the
            // loop variable is gone by the time the request runs.
            for (int i = 0; i < 100; ++i)
                writer.write([&, i] {
                    ++writes;
                    return "round " + std::to_string(i);
                });
            go = true;
            // Needed for the file check, and also because go is destroyed before the writer: no
            // request that refers to it may still be waiting then.
            writer.waitUntilIdle();
            QCOMPARE(ReadAll(path), QByteArray("round 99"));
            // Two when the thread had already begun the held write, which is then followed by
            // round 99; one when that write was itself overtaken before it began.
            QVERIFY(writes <= 2);

            writer.write([] { return std::string("again"); });
            // Whether the write before it was carried out or dropped, the file must be gone
            // afterwards.
            writer.remove();
            writer.waitUntilIdle();
            QCOMPARE(ReadAll(path), QByteArray("<missing>"));

            // What is still waiting when the writer goes is carried out.
            writer.write([] { return std::string("last"); });
        }
        QCOMPARE(ReadAll(path), QByteArray("last"));
        QVERIFY(failures.isEmpty());
        // Hidden files count too, so a temporary file left beside run.recovery would show.
        QCOMPARE(QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void failuresAreReported() {
        const QString path = folder_.filePath("missing/run.recovery");
        // Declared before the writer, whose callback refers to it, so that it outlives the writer.
        // It is read only after waitUntilIdle, when the callback must have run.
        std::string failure;
        velmo::BackgroundWriter writer(Local(path),
                                       [&](const std::string& text) { failure = text; });
        writer.write([] { return std::string("text"); });
        writer.waitUntilIdle();
        QCOMPARE(QString::fromStdString(failure),
                 QString("Cannot create file \"%1\". No such file or directory").arg(path));
    }
};

QTEST_GUILESS_MAIN(RecoveryFileTest)
#include "RecoveryFileTest.moc"
