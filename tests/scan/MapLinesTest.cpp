/*
 * Checks how map text is split into lines, how the lines that start with a double quote are
 * listed, and how files are read for this. Expected values come from lists written by hand, from
 * text built in the test, or from the same text split in memory, so a file read from disk has a
 * second source to agree with. Tests that need a file write it into a QTemporaryDir, which is
 * removed when the test returns. The later tests go through ReadMap, which also yields an entity
 * index, and through a seam that lets the test cut the file while it is being read.
 */
#include "scan/MapLines.h"
#include "bench/MapGenerator.h"
#include "core/Failure.h"
#include "core/FileBytes.h"
#include "scan/MapReading.h"
#include "scan/MapScanner.h"
#include "tests/scan/RecordingFrontEnd.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <fstream>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// addColumn and QFETCH pass column values through Qt's meta-type system, and this registers the
// enum there. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(velmo::IndexReading)

using Lines = QList<QByteArray>;

namespace {

// Every line by index, built by the first access.
Lines ByIndex(const velmo::MapLines& lines) {
    Lines list;
    // The size is passed along with the pointer, so a NUL byte inside a line does not end the
    // copy.
    for (std::size_t i = 0; i < lines.size(); ++i)
        list.append(QByteArray(lines[i].data(), static_cast<qsizetype>(lines[i].size())));
    return list;
}

// The quoted lines as "index:text".
Lines Quoted(const velmo::MapLines& lines) {
    Lines list;
    for (std::size_t k = 0; k < lines.QuotedCount(); ++k) {
        // A quoted line carries its index among all lines, not among the quoted ones: for the
        // lines {, "x" the single entry reads 1:"x".
        const velmo::MapLines::QuotedLine line = lines.Quoted(k);
        list.append(QByteArray::number(qulonglong(line.index)) + ':' +
                    QByteArray(line.text.data(), static_cast<qsizetype>(line.text.size())));
    }
    return list;
}

// Works out the expected quoted lines from the expected lines by their first byte alone, in the
// format of Quoted. A line with a blank or tab before its quote does not count.
Lines QuotedOf(const Lines& lines) {
    Lines list;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith('"'))
            list.append(QByteArray::number(i) + ':' + lines[i]);
    return list;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot named before that ending, which then runs once per row.
class MapLinesTest : public QObject {
    Q_OBJECT

private slots:
    void split_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Lines>("lines");

        const QByteArray longLine(100000, 'x');
        // clang-format off
        QTest::newRow("LF") << QByteArray("a\nb\n") << Lines{"a", "b"};
        // CR followed by LF is one line end; counted as two, it would put an empty line after each
        // line.
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
        QTest::newRow("lone CR") << QByteArray("a\rb\r") << Lines{"a", "b"};
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << Lines{"a", "b", "c", "d"};
        // Only the order CR LF pairs up. Here LF ends "a" and the CR then ends an empty line of
        // its own.
        QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << Lines{"a", "", "b"};
        // The first CR is not followed by LF, so it ends "a" alone; the second pairs with the LF
        // and ends the empty line.
        QTest::newRow("CR CR LF is two line ends") << QByteArray("a\r\r\nb") << Lines{"a", "", "b"};
        QTest::newRow("no final line end") << QByteArray("a\nb") << Lines{"a", "b"};
        QTest::newRow("final line end adds no line") << QByteArray("a\n") << Lines{"a"};
        // Traced through: LF, CR LF and CR each end an empty line, the next LF ends "a", and the
        // last LF ends one more empty line, which makes five.
        QTest::newRow("empty lines are kept") << QByteArray("\n\r\n\ra\n\n") << Lines{"", "", "", "a", ""};
        QTest::newRow("a line end alone") << QByteArray("\r\n") << Lines{""};
        QTest::newRow("empty bytes") << QByteArray() << Lines{};
        QTest::newRow("blanks and tabs are kept") << QByteArray(" \"a\" \t\n") << Lines{" \"a\" \t"};
        // The lengths 6, 3 and 1 are given because a QByteArray made from a plain C string would
        // stop at the first NUL.
        QTest::newRow("NUL bytes are kept") << QByteArray("a\0b\n\0\n", 6) << Lines{QByteArray("a\0b", 3), QByteArray("\0", 1)};
        QTest::newRow("8-bit bytes are kept") << QByteArray("\xe9\xff\x80\n") << Lines{"\xe9\xff\x80"};
        QTest::newRow("a very long line") << longLine + "\r\nb" << Lines{longLine, "b"};
        QTest::newRow("quoted lines after every line end")
            << QByteArray("\"a\" \"1\"\r\n\"b\"\r\"\"\n{\n \"c\"\n\t\"d\"\n\"\r\n\"e\"")
            << Lines{"\"a\" \"1\"", "\"b\"", "\"\"", "{", " \"c\"", "\t\"d\"", "\"", "\"e\""};
        // clang-format on
    }

    // The same lines whether the bytes are given or mapped from a file (read
    // when it is empty): by index, whole, and as the quoted lines with their
    // numbers.
    void split() {
        QFETCH(QByteArray, bytes);
        QFETCH(Lines, lines);
        const std::string text = ToString(bytes);
        QTemporaryDir dir;
        const std::string path = dir.filePath("level.map").toStdString();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read below. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << text;

        const velmo::MapLines given = velmo::SplitMapLines(text);
        const velmo::MapLines mapped = velmo::ReadMapLines(path);
        for (const velmo::MapLines* read : {&given, &mapped}) {
            QCOMPARE(read->size(), static_cast<std::size_t>(lines.size()));
            QCOMPARE(read->empty(), lines.isEmpty());
            // The quoted lines are there before any access by index.
            QCOMPARE(Quoted(*read), QuotedOf(lines));
            QCOMPARE(ByIndex(*read), lines);
            QCOMPARE(ToByteArrays(read->ToStrings()), lines);
            // Bytes() gives the whole text with its line ends, which the lines themselves leave
            // out.
            QCOMPARE(read->Bytes(), std::string_view(text));
        }
    }

    void fromLines() {
        const velmo::MapLines listed{"{", "\"classname\" \"ai_venom\"", "", "}"};
        // The extra parentheses keep the commas inside the braces from being taken as separators
        // of macro arguments.
        QCOMPARE(ByIndex(listed), (Lines{"{", "\"classname\" \"ai_venom\"", "", "}"}));
        QCOMPARE(Quoted(listed), Lines{"1:\"classname\" \"ai_venom\""});
        const velmo::MapLines fromVector(std::vector<std::string>{"", "\"x\""});
        QCOMPARE(ByIndex(fromVector), (Lines{"", "\"x\""}));
        QCOMPARE(Quoted(fromVector), Lines{"1:\"x\""});
        // No strings give no lines, whereas an empty string is a line of its own, as index 0 of
        // fromVector shows.
        QVERIFY(velmo::MapLines(std::vector<std::string>{}).empty());
    }

    void firstQuotedFrom() {
        const velmo::MapLines lines{"\"a\"", "{", "}", "\"b\"", "\"c\""};
        QCOMPARE(lines.FirstQuotedFrom(0), std::size_t(0));
        QCOMPARE(lines.FirstQuotedFrom(1), std::size_t(1));
        QCOMPARE(lines.FirstQuotedFrom(3), std::size_t(1));
        QCOMPARE(lines.FirstQuotedFrom(4), std::size_t(2));
        // Past the last quoted line the result equals the number of quoted lines, 3, however far
        // the start lies beyond the end.
        QCOMPARE(lines.FirstQuotedFrom(5), std::size_t(3));
        QCOMPARE(lines.FirstQuotedFrom(99), std::size_t(3));
    }

    // Copies share the bytes: clearing one, even a mapped one, leaves the
    // others whole.
    void clearEmptiesOnlyItsOwnList() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("level.map").toStdString();
        std::ofstream(path, std::ios::binary) << "\"a\"\n{\n";
        velmo::MapLines lines = velmo::ReadMapLines(path);
        // Reading by index before the copy is made means that copying and clearing are both tried
        // on a list already in use.
        QCOMPARE(lines[1], std::string_view("{"));
        const velmo::MapLines copy = lines;
        lines.clear();
        QVERIFY(lines.empty());
        QCOMPARE(lines.size(), std::size_t(0));
        QCOMPARE(lines.QuotedCount(), std::size_t(0));
        QVERIFY(lines.ToStrings().empty());
        QCOMPARE(ByIndex(copy), (Lines{"\"a\"", "{"}));
        QCOMPARE(Quoted(copy), Lines{"0:\"a\""});
        // A cleared object can be given new lines by assignment.
        lines = velmo::MapLines{"b"};
        QCOMPARE(ByIndex(lines), Lines{"b"});
    }

    void readsAFileAsItIs() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("level1.map").toStdString();
        const char raw[] = "{\r\n\"classname\" \"ai_soldier\"\r\n\0\xe9\r}";
        // sizeof counts the terminator that the compiler adds, so 1 is taken off; the NUL in the
        // middle of the text stays.
        const std::string bytes(raw, sizeof raw - 1);
        std::ofstream(path, std::ios::binary) << bytes;
        QCOMPARE(ToByteArrays(velmo::ReadMapLines(path).ToStrings()),
                 (Lines{"{", "\"classname\" \"ai_soldier\"", QByteArray("\0\xe9", 2), "}"}));
    }

    // Such files say they are empty; their text is read.
    void readsAFileThatReportsNoSize() {
        const velmo::MapLines lines = velmo::ReadMapLines("/proc/self/cmdline");
        // The arguments in this file are separated by NUL bytes, not by line ends, so they read as
        // one line.
        QCOMPARE(lines.size(), std::size_t(1));
        QCOMPARE(std::string(lines[0]), velmo::ReadFileBytes("/proc/self/cmdline"));
    }

    // Only regular files are read: a named pipe fails at once, without
    // waiting for a writer, and a device is never read until memory runs out.
    void unreadableFilesFail_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "gone.map"
                                      << "No such file or directory";
        QTest::newRow("a folder") << "folder.map"
                                  << "Is a directory";
        QTest::newRow("a named pipe") << "pipe.map"
                                      << "not a regular file";
        // The link is followed, so what counts is the kind of file it points to.
        QTest::newRow("a link to /dev/zero") << "zero.map"
                                             << "not a regular file";
        QTest::newRow("/dev/urandom") << "/dev/urandom"
                                      << "not a regular file";
    }

    void unreadableFilesFail() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("folder.map");
        // Nothing opens this pipe for writing, so a plain blocking open for reading would hang the
        // test.
        QVERIFY(::mkfifo(dir.filePath("pipe.map").toStdString().c_str(), 0600) == 0);
        QVERIFY(QFile::link("/dev/zero", dir.filePath("zero.map")));
        // A name that starts with a slash is used as it is; the others are placed in the temporary
        // folder.
        const std::string path = (name.startsWith('/') ? name : dir.filePath(name)).toStdString();
        try {
            velmo::ReadMapLines(path);
            QFAIL("no failure");
        } catch (const velmo::Failure& failure) {
            QCOMPARE(QString::fromStdString(failure.what()),
                     "Cannot open file \"" + QString::fromStdString(path) + "\". " + reason);
        }
    }

    // A mapped file of several megabytes, every line end kind, lines of many
    // lengths.
    void readsALargeFileAsItIs() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("large.map").toStdString();
        std::string bytes;
        std::vector<std::string> expected;
        for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i) {
            // Lengths run from 1 to 997 and then start over, and the text is letters only, so no
            // line holds a line end of its own.
            expected.push_back(std::string(static_cast<std::size_t>(i % 997 + 1), 'a' + i % 26));
            if (i % 5 == 0)
                expected.back()[0] = '"';
            // A lone CR is followed by the next line, which starts with a letter or a double
            // quote, so it cannot join a following LF into one line end.
            bytes += expected.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
        }
        std::ofstream(path, std::ios::binary) << bytes;
        const velmo::MapLines lines = velmo::ReadMapLines(path);
        QVERIFY(lines.ToStrings() == expected);
        QCOMPARE(lines.QuotedCount(), (expected.size() + 4) / 5);
        for (std::size_t k = 0; k < lines.QuotedCount(); ++k)
            QVERIFY(lines.Quoted(k).index == 5 * k && lines.Quoted(k).text == expected[5 * k]);
    }

    // The map read for Open Map: its lines, walked in parts on several
    // threads, and its entity index, both of the bytes of the file, whether
    // the index is read beside the lines or after them.
    void readMapGivesTheLinesAndTheIndexOfTheFile_data() {
        QTest::addColumn<velmo::IndexReading>("when");
        QTest::newRow("index beside the lines") << velmo::IndexReading::BesideTheLines;
        QTest::newRow("index after the lines") << velmo::IndexReading::AfterTheLines;
    }
    void readMapGivesTheLinesAndTheIndexOfTheFile() {
        QFETCH(velmo::IndexReading, when);
        QTemporaryDir dir;
        const std::string path = dir.filePath("level.map").toStdString();
        const std::string bytes = velmo::bench::MapGenerator(5).Generate(0.05);
        std::ofstream(path, std::ios::binary) << bytes;
        // Atomic because the callback runs on the index's thread. Declared before the reading, it
        // also outlives the reading that holds a reference to it.
        std::atomic<int> told{0};
        std::optional<velmo::MapReading> reading =
            velmo::ReadMap(velmo::OpenFileForReading(path), path, 4, when, [&] { ++told; });
        const velmo::MapLines split = velmo::SplitMapLines(bytes);
        QCOMPARE(reading->lines.Bytes(), std::string_view(bytes));
        QCOMPARE(reading->lines.size(), split.size());
        RecordingFrontEnd fromFile, fromBytes;
        fromFile.lines = reading->lines;
        fromBytes.lines = split;
        velmo::MapScanner(fromFile).ScanMap();
        velmo::MapScanner(fromBytes).ScanMap();
        // Without this check, two empty results would compare equal and prove nothing.
        QVERIFY(!fromBytes.triggers.empty() && !fromBytes.ais.empty());
        QCOMPARE(fromFile.triggers, fromBytes.triggers);
        QCOMPARE(fromFile.ais, fromBytes.ais);
        // The index has to be taken out before the reading is reset below.
        const velmo::EntityIndex index = reading->TakeEntities();
        // The index's thread tells once, and is done with the reading.
        reading.reset();
        QCOMPARE(told.load(), 1);
        const velmo::EntityIndex built = velmo::EntityIndex::Build(bytes);
        QCOMPARE(index.size(), built.size());
        // Samples entities 0, 97, 194 and so on; the number of entities is compared in full above.
        for (std::size_t e = 0; e < built.size(); e += 97)
            QCOMPARE(index.Value(e, velmo::EntityIndex::Key::Ainame),
                     built.Value(e, velmo::EntityIndex::Key::Ainame));
    }

    // Another program cuts the map short after it is mapped: the walk's
    // threads touch pages past the new end, which read as zeros, and the
    // reading fails as a file that cannot be read, whatever thread it runs
    // on.
    void aMapThatShrinksWhileItIsRead_data() {
        QTest::addColumn<bool>("withIndex");
        QTest::addColumn<velmo::IndexReading>("when");
        QTest::addColumn<bool>("onAnotherThread");
        const auto beside = velmo::IndexReading::BesideTheLines;
        QTest::newRow("lines") << false << beside << false;
        QTest::newRow("lines and index") << true << beside << false;
        QTest::newRow("lines and index, read on another thread") << true << beside << true;
        QTest::newRow("lines, then the index")
            << true << velmo::IndexReading::AfterTheLines << false;
    }
    void aMapThatShrinksWhileItIsRead() {
        QFETCH(bool, withIndex);
        QFETCH(velmo::IndexReading, when);
        QFETCH(bool, onAnotherThread);
        QTemporaryDir dir;
        const std::string path = dir.filePath("level.map").toStdString();
        std::string bytes;
        // Each entity takes 42 bytes, so the file holds about 200,000 of them.
        while (bytes.size() < 8 * 1024 * 1024)
            bytes += "{\n\"ainame\" \"a\"\n\"classname\" \"ai_soldier\"\n}\n";
        std::ofstream(path, std::ios::binary) << bytes;
        // Cuts the file from 8 MiB to 1 MiB, which leaves seven eighths of the mapping without a
        // file behind it. On Linux, touching such a page raises SIGBUS.
        velmo::SetMapReadSeam([&](std::string_view) { ::truncate(path.c_str(), 1024 * 1024); });
        const auto read = [&] {
            const velmo::OpenedFile file = velmo::OpenFileForReading(path);
            if (withIndex)
                (void)velmo::ReadMap(file, path, 4, when).TakeEntities();
            else
                (void)velmo::ReadMapLines(file, path, 4);
        };
        QString failure;
        try {
            // get() waits for the thread and throws its exception again here, so one handler
            // serves both ways of running.
            if (onAnotherThread)
                std::async(std::launch::async, read).get();
            else
                read();
        } catch (const velmo::Failure& error) {
            failure = QString::fromStdString(error.what());
        }
        // Removed before the comparison, because a failing QCOMPARE leaves the function at once. A
        // seam left in place would cut files in later reads through a reference to a path that no
        // longer exists.
        velmo::SetMapReadSeam({});
        // If nothing was thrown, the text is still empty and the comparison fails.
        QCOMPARE(failure,
                 "Cannot open file \"" + QString::fromStdString(path) + "\". Input/output error");
    }
};

// Supplies main() with an application object that needs no display. The .moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(MapLinesTest)
#include "MapLinesTest.moc"
