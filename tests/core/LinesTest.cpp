#include "core/Lines.h"

#include <QtTest>

using Lines = QList<QByteArray>;

namespace {

Lines Split(const QByteArray& bytes, velmo::FinalLineEnd finalLineEnd) {
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    Lines lines;
    const std::size_t count =
        velmo::ForEachLine(text, finalLineEnd, [&](std::size_t start, std::size_t end) {
            lines.append(QByteArray(text.data() + start, qsizetype(end - start)));
        });
    if (count != std::size_t(lines.size()))
        lines.append("<wrong count>");
    return lines;
}

} // namespace

// The one line walk of the map reader and the script files, with its switch.
class LinesTest : public QObject {
    Q_OBJECT

private slots:
    void split_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Lines>("map");    // a final line end adds no line
        QTest::addColumn<Lines>("script"); // it adds an empty one
        // clang-format off
        QTest::newRow("empty")              << QByteArray()              << Lines{}              << Lines{};
        QTest::newRow("no line end")        << QByteArray("a")           << Lines{"a"}           << Lines{"a"};
        QTest::newRow("final CR LF")        << QByteArray("a\r\nb\r\n")  << Lines{"a", "b"}      << Lines{"a", "b", ""};
        QTest::newRow("final lone CR")      << QByteArray("a\r")         << Lines{"a"}           << Lines{"a", ""};
        QTest::newRow("a line end alone")   << QByteArray("\n")          << Lines{""}            << Lines{"", ""};
        QTest::newRow("LF CR is two ends")  << QByteArray("a\n\rb")      << Lines{"a", "", "b"}  << Lines{"a", "", "b"};
        QTest::newRow("CR CR LF")           << QByteArray("a\r\r\nb")    << Lines{"a", "", "b"}  << Lines{"a", "", "b"};
        QTest::newRow("NUL bytes kept")     << QByteArray("\0\n\0", 3)   << Lines{QByteArray(1, '\0'), QByteArray(1, '\0')} << Lines{QByteArray(1, '\0'), QByteArray(1, '\0')};
        // clang-format on
    }
    void split() {
        QFETCH(QByteArray, bytes);
        QFETCH(Lines, map);
        QFETCH(Lines, script);
        QCOMPARE(Split(bytes, velmo::FinalLineEnd::AddsNoLine), map);
        QCOMPARE(Split(bytes, velmo::FinalLineEnd::AddsEmptyLine), script);
    }

    void stripLineEnd_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("text");
        // clang-format off
        QTest::newRow("LF")         << QByteArray("a\n")   << QByteArray("a");
        QTest::newRow("CR LF")      << QByteArray("a\r\n") << QByteArray("a");
        QTest::newRow("CR")         << QByteArray("a\r")   << QByteArray("a");
        QTest::newRow("none")       << QByteArray("a")     << QByteArray("a");
        QTest::newRow("only one")   << QByteArray("a\n\n") << QByteArray("a\n");
        QTest::newRow("LF CR")      << QByteArray("a\n\r") << QByteArray("a\n");
        QTest::newRow("empty")      << QByteArray()        << QByteArray();
        // clang-format on
    }
    void stripLineEnd() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, text);
        const std::string_view stripped =
            velmo::StripLineEnd(std::string_view(line.constData(), std::size_t(line.size())));
        QCOMPARE(QByteArray(stripped.data(), qsizetype(stripped.size())), text);
    }
};

QTEST_GUILESS_MAIN(LinesTest)
#include "LinesTest.moc"
