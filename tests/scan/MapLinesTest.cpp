#include "scan/MapLines.h"
#include "core/Failure.h"
#include "tests/scan/RecordingFrontEnd.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

using Lines = QList<QByteArray>;

class MapLinesTest : public QObject {
    Q_OBJECT

private slots:
    void split_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Lines>("lines");

        const QByteArray longLine(100000, 'x');
        // clang-format off
        QTest::newRow("LF") << QByteArray("a\nb\n") << Lines{"a", "b"};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
        QTest::newRow("lone CR") << QByteArray("a\rb\r") << Lines{"a", "b"};
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << Lines{"a", "b", "c", "d"};
        QTest::newRow("LF CR is two line ends") << QByteArray("a\n\rb") << Lines{"a", "", "b"};
        QTest::newRow("CR CR LF is two line ends") << QByteArray("a\r\r\nb") << Lines{"a", "", "b"};
        QTest::newRow("no final line end") << QByteArray("a\nb") << Lines{"a", "b"};
        QTest::newRow("final line end adds no line") << QByteArray("a\n") << Lines{"a"};
        QTest::newRow("empty lines are kept") << QByteArray("\n\r\n\ra\n\n") << Lines{"", "", "", "a", ""};
        QTest::newRow("a line end alone") << QByteArray("\r\n") << Lines{""};
        QTest::newRow("empty bytes") << QByteArray() << Lines{};
        QTest::newRow("blanks and tabs are kept") << QByteArray(" \"a\" \t\n") << Lines{" \"a\" \t"};
        QTest::newRow("NUL bytes are kept") << QByteArray("a\0b\n\0\n", 6) << Lines{QByteArray("a\0b", 3), QByteArray("\0", 1)};
        QTest::newRow("8-bit bytes are kept") << QByteArray("\xe9\xff\x80\n") << Lines{"\xe9\xff\x80"};
        QTest::newRow("a very long line") << longLine + "\r\nb" << Lines{longLine, "b"};
        // clang-format on
    }

    void split() {
        QFETCH(QByteArray, bytes);
        QFETCH(Lines, lines);
        const std::string text = ToString(bytes);
        QCOMPARE(ToByteArrays(velmo::SplitMapLines(text)), lines);
        // A file is read in pieces, cut anywhere: between CR and LF too.
        for (const std::size_t pieceSize : {1, 2, 3, 7}) {
            std::vector<std::string> pieceLines;
            velmo::MapLineSplitter splitter(pieceLines);
            for (std::size_t at = 0; at < text.size(); at += pieceSize)
                splitter.Add(std::string_view(text).substr(at, pieceSize));
            splitter.Finish();
            QCOMPARE(ToByteArrays(pieceLines), lines);
        }
    }

    void readsAFileAsItIs() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("level1.map").toStdString();
        const char raw[] = "{\r\n\"classname\" \"ai_soldier\"\r\n\0\xe9\r}";
        const std::string bytes(raw, sizeof raw - 1);
        std::ofstream(path, std::ios::binary) << bytes;
        QCOMPARE(ToByteArrays(velmo::ReadMapLines(path)),
                 (Lines{"{", "\"classname\" \"ai_soldier\"", QByteArray("\0\xe9", 2), "}"}));
    }

    void unreadableFilesFail_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "gone.map"
                                      << "No such file or directory";
        QTest::newRow("a folder") << "folder.map"
                                  << "Is a directory";
    }

    void unreadableFilesFail() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("folder.map");
        const std::string path = dir.filePath(name).toStdString();
        try {
            velmo::ReadMapLines(path);
            QFAIL("no failure");
        } catch (const velmo::Failure& failure) {
            QCOMPARE(QString::fromStdString(failure.what()),
                     "Cannot open file \"" + QString::fromStdString(path) + "\". " + reason);
        }
    }

    // Lines that straddle the reader's pieces come out whole.
    void readsALargeFileAsItIs() {
        QTemporaryDir dir;
        const std::string path = dir.filePath("large.map").toStdString();
        std::string bytes;
        std::vector<std::string> expected;
        for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i) {
            expected.push_back(std::string(static_cast<std::size_t>(i % 997 + 1), 'a' + i % 26));
            bytes += expected.back() + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
        }
        std::ofstream(path, std::ios::binary) << bytes;
        QVERIFY(velmo::ReadMapLines(path) == expected);
    }
};

QTEST_GUILESS_MAIN(MapLinesTest)
#include "MapLinesTest.moc"
