/*
 * Checks the line walk in two ways: small texts with their expected lines written out, and each
 * walker that ForEachWalker runs against a plain byte-by-byte walk. Split() turns the places that
 * ForEachLine reports into lines for the first; CompareWalks() does the second and returns an
 * empty string when all agree, or else describes a difference. Its texts are laid out around the
 * borders of 64-byte blocks or made at random. StripLineEnd, which works on a single line, has its
 * own table.
 */
#include "core/Lines.h"
#include "tests/core/LineWalks.h"

#include <QtTest>

#include <random>

using Lines = QList<QByteArray>;

namespace {

Lines Split(const QByteArray& bytes, velmo::FinalLineEnd finalLineEnd) {
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    Lines lines;
    const std::size_t count =
        velmo::ForEachLine(text, finalLineEnd, [&](std::size_t start, std::size_t end) {
            lines.append(QByteArray(text.data() + start, qsizetype(end - start)));
        });
    // The returned count must match the lines reported. If it does not, the extra entry makes the
    // comparison with the expected lines fail.
    if (count != std::size_t(lines.size()))
        lines.append("<wrong count>");
    return lines;
}

std::string Text(const QByteArray& bytes) {
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// Every way the walk runs gives the lines of the byte-by-byte walk: every
// line with either final line end, and the lines that start with each of
// `firsts` in the whole text and in two parts cut at every place (their line
// numbers and line-end counts adding up).
QString CompareWalks(const std::string& text, std::string_view firsts, std::size_t cutStep = 1) {
    using namespace velmo::test;
    QString failure;
    // Once a walker has failed, the later ones return at once, so the message keeps that walker's
    // name.
    ForEachWalker([&](const char* walker, auto every, auto startingWith) {
        if (!failure.isEmpty())
            return;
        for (const velmo::FinalLineEnd final :
             {velmo::FinalLineEnd::AddsNoLine, velmo::FinalLineEnd::AddsEmptyLine})
            if (!(every(text, final) == EveryLineByBytes(text, final)))
                failure = QString("%1: every line differs").arg(walker);
        for (const char first : firsts) {
            if (!(startingWith(text, 0, text.size(), first) ==
                  StartingWithByBytes(text, 0, text.size(), first)))
                failure = QString("%1: lines starting with %2 differ").arg(walker).arg(int(first));
            // The cuts include 0, which leaves the first part empty, and may split a CR LF. In
            // "x\r\ny" cut at 2, the pair's end belongs to its LF, so the first part counts 0 line
            // ends and the second 1. With a cutStep above 1 only its multiples are tried.
            for (std::size_t cut = 0; cut <= text.size() && failure.isEmpty(); cut += cutStep) {
                if (!(startingWith(text, 0, cut, first) ==
                      StartingWithByBytes(text, 0, cut, first)) ||
                    !(startingWith(text, cut, text.size(), first) ==
                      StartingWithByBytes(text, cut, text.size(), first)))
                    failure = QString("%1: lines starting with %2 differ in parts cut at %3")
                                  .arg(walker)
                                  .arg(int(first))
                                  .arg(cut);
            }
        }
    });
    return failure;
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
        // The first CR has no LF after it and ends a line alone; the second forms one end with the
        // LF, which leaves an empty line between.
        QTest::newRow("CR CR LF")           << QByteArray("a\r\r\nb")    << Lines{"a", "", "b"}  << Lines{"a", "", "b"};
        // The size is given because a QByteArray made from a plain literal would end at the first
        // NUL.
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

    // Line ends and first bytes where the 64-byte blocks of the walk meet.
    void walkers_data() {
        QTest::addColumn<QByteArray>("bytes");
        // Fills bytes 0 to 62, so what follows begins at byte 63, the last of the first block.
        const QByteArray x63(63, 'x');
        // clang-format off
        QTest::newRow("CR LF across two blocks")        << x63 + "\r\ny";
        QTest::newRow("lone CR closing a block")        << x63 + "\r\"q";
        QTest::newRow("quote opening a block after LF") << x63 + "\n\"a\"\n";
        QTest::newRow("64 bytes ending in CR")          << x63 + "\r";
        QTest::newRow("64 bytes ending in LF")          << x63 + "\n";
        QTest::newRow("128 bytes of CR LF")             << QByteArray("\r\n").repeated(64);
        // The CR at byte 62 ends a line alone, while the one at 63 pairs with the LF at 64 in the
        // next block.
        QTest::newRow("CR CR LF across blocks")         << QByteArray(62, 'x') + "\r\r\n\"b";
        // The first line's LF is at byte 301, in the fifth block, so its start has to be carried
        // over four borders.
        QTest::newRow("a quoted line over blocks")      << "\"" + QByteArray(300, 'x') + "\n\"b";
        QTest::newRow("a quoted line to the end")       << "a\n\"" + QByteArray(200, 'x');
        QTest::newRow("NUL bytes and quotes")           << QByteArray("\0\n\"\0\r\0\"\r\n", 10) + QByteArray(70, '\0');
        QTest::newRow("line ends only")                 << QByteArray("\n\r\r\n\n\r").repeated(30);
        // clang-format on
    }
    void walkers() {
        QFETCH(QByteArray, bytes);
        // No line may be found for CR or LF: they can stand where an empty line starts, but are
        // not part of it. The size of 5 keeps the NUL.
        QCOMPARE(CompareWalks(Text(bytes), std::string_view("\"x\r\n\0", 5)), QString());
    }

    // Texts of the bytes that matter to the walk, in any order and length.
    void walkersOnRandomTexts() {
        // A fixed seed gives the same texts on each run, so a round that fails can be repeated.
        std::mt19937 random(20240701);
        const char alphabet[] = {'\n', '\r', '"', 'x', '\0', ' ', '{'};
        for (int round = 0; round < 3000; ++round) {
            std::string text(random() % 400, ' ');
            for (char& c : text)
                c = alphabet[random() % sizeof alphabet];
            // With step 29 a text of 399 bytes is cut at 14 places, 0 to 377, instead of 400.
            const QString failure = CompareWalks(text, std::string_view("\"\0", 2), 29);
            if (!failure.isEmpty())
                qWarning() << "round" << round
                           << QByteArray::fromStdString(text).toPercentEncoding();
            QCOMPARE(failure, QString());
        }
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
        // Only the CR goes: LF CR is two line ends, not one.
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
