/*
 * Takes the bytes of a script apart into lines, detects their line end style and puts them
 * together again. Each row's lines and style serve twice: as the expected results and as the input
 * of JoinScriptLines, whose text must equal what NormaliseLineEnds makes of the original bytes.
 */
#include "core/ScriptFile.h"

#include <QtTest>

using velmo::LineEndStyle;
using Lines = std::vector<std::string>;

Q_DECLARE_METATYPE(LineEndStyle)
Q_DECLARE_METATYPE(Lines)

class ScriptFileTest : public QObject {
    Q_OBJECT

private slots:
    void reading_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Lines>("lines");
        QTest::addColumn<LineEndStyle>("style");
        // clang-format off
        QTest::newRow("empty file")        << QByteArray()              << Lines{}                << LineEndStyle::CRLF;
        // Without any line end to go by, the style is CR LF.
        QTest::newRow("no line end")       << QByteArray("abc")         << Lines{"abc"}           << LineEndStyle::CRLF;
        // What follows the final line end counts as a line, even when empty: two line ends give
        // three lines.
        QTest::newRow("CR LF, final")      << QByteArray("a\r\nb\r\n")  << Lines{"a", "b", ""}    << LineEndStyle::CRLF;
        QTest::newRow("LF")                << QByteArray("a\nb")        << Lines{"a", "b"}        << LineEndStyle::LF;
        QTest::newRow("CR")                << QByteArray("a\r\rb\r")    << Lines{"a", "", "b", ""} << LineEndStyle::CR;
        // Differing line ends also give CR LF, whichever comes first.
        QTest::newRow("mixture")           << QByteArray("a\nb\rc")     << Lines{"a", "b", "c"}   << LineEndStyle::CRLF;
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb")      << Lines{"a", "", "b"}    << LineEndStyle::CRLF;
        QTest::newRow("only a line end")   << QByteArray("\n")          << Lines{"", ""}          << LineEndStyle::LF;
        // clang-format on
    }
    void reading() {
        QFETCH(QByteArray, bytes);
        QFETCH(Lines, lines);
        QFETCH(LineEndStyle, style);
        // The view only points into bytes, which must outlive it.
        const std::string_view view(bytes.constData(), bytes.size());
        QCOMPARE(velmo::SplitScriptLines(view), lines);
        QCOMPARE(velmo::DetectLineEndStyle(view), style);
        const std::string joined = velmo::JoinScriptLines(lines, style);
        QCOMPARE(velmo::NormaliseLineEnds(view, style), joined);
    }
};

QTEST_GUILESS_MAIN(ScriptFileTest)
#include "ScriptFileTest.moc"
