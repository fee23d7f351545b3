// Reading again after an edit gives the model a whole reading gives.

#include "CheckNotation.h"
#include "check/ScriptModel.h"

#include <QFile>
#include <QTest>

#include <random>
#include <string>

using namespace velmo;

namespace {

// An unreadable fixture gives an empty string rather than a failure here, so the caller must check
// for empty text before it relies on the result.
std::string Fixture(const char* name) {
    // VELMO_FIXTURES has to be a string literal: it is joined to "/scripts/" while compiling,
    // before the name is added at run time.
    QFile file(QStringLiteral(VELMO_FIXTURES "/scripts/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The size is passed along with the pointer, so a NUL byte in the file does not cut the text
    // short.
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// Where the two models first differ, or empty when they are the same.
QByteArray Difference(const ScriptModel& read, const ScriptModel& whole) {
    // Gives the index of the first unequal element, or -1 when both lists match. When one list is
    // the start of the other, the shorter length is the answer: 3 elements against 5 with the same
    // first three give 3.
    const auto first = [](const auto& a, const auto& b) -> qsizetype {
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (!(a[i] == b[i]))
                return qsizetype(i);
        return a.size() == b.size() ? -1 : qsizetype(std::min(a.size(), b.size()));
    };
    // Each list is compared before the loop below looks at a result, and the loop then names the
    // first differing list in this table's order, such as "word 12".
    const struct {
        const char* what;
        qsizetype at;
    } lists[] = {{"word", first(read.words, whole.words)},
                 {"action", first(read.actions, whole.actions)},
                 {"event", first(read.events, whole.events)},
                 {"block", first(read.blocks, whole.blocks)},
                 {"directive", first(read.directives, whole.directives)},
                 {"diagnosis", first(read.diagnoses, whole.diagnoses)},
                 {"problem", first(read.problems, whole.problems)},
                 {"stop", first(read.stops, whole.stops)},
                 {"wanted name", first(read.wanted, whole.wanted)},
                 {"#if word", first(read.ifWords, whole.ifWords)},
                 {"segment", first(read.segments, whole.segments)}};
    for (const auto& list : lists)
        if (list.at >= 0)
            return QByteArray(list.what) + ' ' + QByteArray::number(list.at);
    return {};
}

// Bytes that change how the file reads.
constexpr std::string_view kPieces[] = {"{",
                                        "}",
                                        "\n",
                                        "\r",
                                        "\r\n",
                                        "\"",
                                        " ",
                                        "\t",
                                        "//",
                                        "/*",
                                        "*/",
                                        std::string_view("\0", 1),
                                        "x",
                                        "spawn",
                                        "trigger a b",
                                        "}\n",
                                        "{\n",
                                        "\nplayer\n{\n",
                                        "attributes",
                                        "\n}\n",
                                        "\"\"",
                                        "soldier",
                                        "#if g_gameskill >= 2\n",
                                        "#else\n",
                                        "#endif\n",
                                        "#if",
                                        "guard_1 "};

} // namespace

class ReReadTest : public QObject {
    Q_OBJECT

private slots:
    // Script kind and dialect travel through the table as plain ints and are cast back to their
    // enums in the test body.
    void randomEditsReadAsAWholeReading_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("dialect");
        const int original = int(Dialect::Original);
        const int extended = int(Dialect::Extended);
        QTest::newRow("village ai") << "village.ai" << int(ScriptKind::Ai) << original;
        QTest::newRow("village level") << "village.script" << int(ScriptKind::Level) << original;
        QTest::newRow("castle ai") << "castle.ai" << int(ScriptKind::Ai) << original;
        QTest::newRow("navigate ai") << "navigate.ai" << int(ScriptKind::Ai) << original;
        QTest::newRow("extended ai, directives")
            << "extended_dialect.ai" << int(ScriptKind::Ai) << extended;
        QTest::newRow("extended level, directives")
            << "extended_dialect.script" << int(ScriptKind::Level) << extended;
        QTest::newRow("extended ai read as the original")
            << "skill_actions.ai" << int(ScriptKind::Ai) << original;
    }

    void randomEditsReadAsAWholeReading() {
        QFETCH(QString, fixture);
        QFETCH(int, kind);
        QFETCH(int, dialect);
        std::string text = Fixture(fixture.toLatin1().constData());
        QVERIFY(!text.empty());
        // A few copies, so that edits meet many blocks.
        text = text + "\n" + text + "\n" + text;
        const ScriptKind file = ScriptKind(kind);
        // One model is carried from round to round and patched by each edit, so a mistake left
        // behind by one round can still show up in a later one.
        ScriptModel model = ReadScript(text, file, Dialect(dialect));
        // The fixed seed makes each run draw the same edits, so the round number in a failure
        // message leads back to the same edit.
        std::mt19937 random(11);
        for (int round = 0; round < 3000; ++round) {
            TextEdit edit;
            // The modulus is one more than the size, so the offset can also be the very end of the
            // text and the edit an append.
            edit.offset = random() % (text.size() + 1);
            // About a third of the edits remove nothing. The others take 0 to 11 bytes, cut to
            // what is left: at offset 95 of 100 bytes, 5 at most.
            edit.removed = random() % 3 == 0
                               ? 0
                               : std::min<std::size_t>(random() % 12, text.size() - edit.offset);
            const std::string_view piece = kPieces[random() % std::size(kPieces)];
            // One edit in four inserts nothing. With nothing removed either, the edit changes no
            // byte, and the model must come through that unchanged too.
            const std::string inserted = random() % 4 == 0 ? std::string() : std::string(piece);
            edit.inserted = inserted.size();
            const std::string before = text;
            // The text is changed first: the re-reading gets the text as it is after the edit,
            // while the edit counts the bytes taken out of the old text and those put into the new
            // one.
            text.replace(edit.offset, edit.removed, inserted);
            ReReadScript(model, text, edit);
            // A fresh reading of the same bytes is the measure, so no expected values need to be
            // written down for random input.
            const ScriptModel whole = ReadScript(text, file, Dialect(dialect));
            const QByteArray difference = Difference(model, whole);
            if (!difference.isEmpty())
                QFAIL(QByteArray("round " + QByteArray::number(round) + ": " + difference +
                                 " differs after replacing " + QByteArray::number(edit.removed) +
                                 " bytes at " + QByteArray::number(qulonglong(edit.offset)) +
                                 " by '" + test::Bytes(inserted) + "'")
                          .constData());
            // Now and then the file is whole again, so it is not broken for good.
            if (round % 200 == 199) {
                text = Fixture(fixture.toLatin1().constData());
                // The text was swapped without an edit to describe it, so the model has to be read
                // anew; patching the old one would compare it with a text it never followed.
                model = ReadScript(text, file, Dialect(dialect));
            }
        }
    }

    // Checks how much is read again, not just that the result is right: one typed byte in a file
    // of 200 blocks may replace one segment and no more.
    void typingReadsOnlyTheTouchedSegment() {
        std::string text;
        for (int block = 0; block < 200; ++block)
            text += "soldier" + std::to_string(block) + "\n{\n\tspawn\n\t{\n\t\twait 5\n\t}\n}\n";
        ScriptModel model = ReadScript(text, ScriptKind::Ai);
        // Each block must be a segment of its own, or the counts of one below would prove little.
        QCOMPARE(model.segments.size(), std::size_t(200));
        // Searching from the middle picks a block with many others before and after it, so
        // segments on both sides have to survive the edit.
        const std::size_t at = text.find("wait 5", text.size() / 2);
        text.insert(at, "x");
        // One byte goes in at this offset and none comes out, which turns "wait 5" into "xwait 5"
        // inside a single block.
        const ReadSplice splice = ReReadScript(model, text, {at, 0, 1});
        QCOMPARE(splice.removed, 1u);
        QCOMPARE(splice.added, 1u);
        // What follows the edit moves by inserted minus removed bytes, here 1 - 0.
        QCOMPARE(splice.offsetShift, std::int64_t(1));
        QVERIFY(Difference(model, ReadScript(text, ScriptKind::Ai)).isEmpty());
    }
};

QTEST_APPLESS_MAIN(ReReadTest)
#include "ReReadTest.moc"
