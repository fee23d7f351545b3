// The script model: blocks, events and actions as the game reads them, and
// the place of every word.

#include "check/ScriptModel.h"
#include "tests/check/CheckNotation.h"

#include <QtTest>

using velmo::ScriptKind;
using velmo::ScriptModel;
using velmo::test::Lines;

// Feeds short script texts to ReadScript and compares the result with values written by hand. One
// table-driven test flattens the whole model into a string, so a row shows which words became
// names, headers, actions and braces, even in broken scripts. Two more tests look at the flat word
// list itself: positions, line starts and braces. Blocks, events and actions refer to that list by
// index, which is why the helpers take the model too. Declaring the metatype lets ScriptKind be a
// column of the table.
Q_DECLARE_METATYPE(velmo::ScriptKind)

namespace {

// Joins the words with single spaces, whatever spacing, line breaks or comments stood between them
// in the file. A count of 0 gives an empty text; first is not checked against kNoWord.
QByteArray Words(const ScriptModel& model, std::uint32_t first, std::uint32_t count) {
    QByteArray text;
    for (std::uint32_t w = first; w < first + count; ++w)
        text += (w > first ? " " : "") + velmo::test::Bytes(model.Source(model.words[w]));
    return text;
}

// Prints the whole word the index points at, not a fixed brace, so a word with more than the brace
// in it would show up in the outline.
QByteArray Brace(const ScriptModel& model, std::uint32_t word, const char* missing) {
    return word == velmo::kNoWord ? QByteArray(missing)
                                  : velmo::test::Bytes(model.Source(model.words[word]));
}

// "NAME{ HEADER{ACTION ARGS; ...} ... }", a missing brace as <no {> or
// <no }>, an AI's attributes event marked with "*", words as the file
// writes them.
QByteArray Outline(const ScriptModel& model) {
    QByteArray outline;
    for (const velmo::ScriptBlock& block : model.blocks) {
        if (!outline.isEmpty())
            outline += ' ';
        // A block can lack its name, and Words would then index the list with kNoWord, so that
        // case is caught before the call.
        outline +=
            block.name == velmo::kNoWord ? QByteArray("<no name>") : Words(model, block.name, 1);
        outline += Brace(model, block.open, "<no {>");
        for (const velmo::ScriptEvent& event : model.Events(block)) {
            // Spaces go before each event and before the block's close, so an empty block reads b{
            // } while an event without actions reads spawn{}.
            outline += ' ' + Words(model, event.firstHeaderWord, event.headerWordCount);
            outline += event.attributes ? "*" : "";
            outline += Brace(model, event.open, "<no {>");
            bool first = true;
            for (const velmo::ScriptAction& action : model.Actions(event)) {
                outline += (first ? "" : "; ") + Words(model, action.firstWord, action.wordCount);
                first = false;
            }
            outline += Brace(model, event.close, "<no }>");
        }
        outline += ' ' + Brace(model, block.close, "<no }>");
    }
    return outline;
}

} // namespace

class ScriptModelTest : public QObject {
    Q_OBJECT

private slots:
    void outline_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<ScriptKind>("kind");
        QTest::addColumn<QByteArray>("outline");
        const ScriptKind ai = ScriptKind::Ai;

        // clang-format off
        QTest::newRow("an empty file") << QByteArray() << ai << QByteArray();
        QTest::newRow("blocks, events, actions")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\twait 5", "\t\tprint \"hello there\"", "\t}",
                      "\ttrigger alarm", "\t{", "\t}", "}", "soldier", "{", "}"})
            << ai << QByteArray("player{ spawn{wait 5; print \"hello there\"} trigger alarm{} } soldier{ }");
        // The '{' after 90 is the last word of its action and the '}' after it closes the event;
        // the two are not a pair.
        QTest::newRow("attributes lines")
            << Lines({"soldier", "{", "\tattributes", "\t{", "\t\taim_skill 0.5", "\t\tfov 90 {", "\t}", "}"})
            << ai << QByteArray("soldier{ attributes*{aim_skill 0.5; fov 90 {} }");
        QTest::newRow("attributes of the level script hold actions")
            << Lines({"lift", "{", "\tattributes", "\t{", "\t\tfov 90", "\t}", "}"})
            << ScriptKind::Level << QByteArray("lift{ attributes{fov 90} }");
        QTest::newRow("arguments over a comment that spans lines")
            << Lines({"a", "{", "\tspawn", "\t{", "\t\twait /* so", "\t\tlong */ 5", "\t}", "}"})
            << ai << QByteArray("a{ spawn{wait 5} }");
        // The '}' after 5 does not start a line, so it stays a word of the action; the one on the
        // next line closes the event. Hence the two in a row.
        QTest::newRow("a '}' among an action's words")
            << Lines({"a", "{", "\tspawn { wait 5 }", "\t}", "}"}) << ai << QByteArray("a{ spawn{wait 5 }} }");
        QTest::newRow("a block without its '{'")
            << Lines({"a", "\tspawn", "\t{", "\t}", "}"}) << ai << QByteArray("a<no {> spawn{} }");
        // Here b stands where a further event of a could stand, yet it must open a new block, and
        // a is left without its close.
        QTest::newRow("a block not closed before the next")
            << Lines({"a", "{", "\tspawn", "\t{", "\t}", "b", "{", "\tspawn", "\t{", "\t\twait 1", "\t}", "}"})
            << ai << QByteArray("a{ spawn{} <no }> b{ spawn{wait 1} }");
        QTest::newRow("a block not closed before empty blocks")
            << Lines({"a", "{", "\tspawn", "\t{", "\t}", "b", "{", "}", "c", "{", "}"})
            << ai << QByteArray("a{ spawn{} <no }> b{ } c{ }");
        QTest::newRow("an event without its '{'")
            << Lines({"a", "{", "\tpain 30", "\t\twait 5", "\t\tprint x", "\t}", "}"})
            << ai << QByteArray("a{ pain 30<no {>wait 5; print x} }");
        QTest::newRow("an event not closed before the next")
            << Lines({"a", "{", "\tspawn", "\t{", "\t\twait 5", "\tdeath", "\t{", "\t}", "}"})
            << ai << QByteArray("a{ spawn{wait 5<no }> death{} }");
        QTest::newRow("a '{' where a name should be")
            << Lines({"{", "\tspawn", "\t{", "\t}", "}"}) << ai << QByteArray("<no name>{ spawn{} }");
        // The stray '}' leaves no trace in the outline; the '{' after it counts as the block's
        // opening.
        QTest::newRow("a '}' meant as '{'")
            << Lines({"a", "}", "{", "\tspawn", "\t{", "\t}", "}"}) << ai << QByteArray("a{ spawn{} }");
        QTest::newRow("the file ends inside an event")
            << Lines({"a", "{", "\tspawn", "\t{", "\t\twait 5"}) << ai << QByteArray("a{ spawn{wait 5<no }> <no }>");
        // clang-format on
    }

    void outline() {
        // QFETCH finds each column by its name in outline_data, so the names and types must match
        // there. The local outline hides this slot's own name.
        QFETCH(QByteArray, text);
        QFETCH(ScriptKind, kind);
        QFETCH(QByteArray, outline);
        QCOMPARE(Outline(velmo::ReadScript(velmo::test::View(text), kind)), outline);
    }

    // Lines count LF, CR LF and CR; a quoted word's and a comment's line
    // breaks count for the places but do not start an action's line, nor
    // does a CR alone.
    void places() {
        const QByteArray text = "a\r\n\t\"b\nc\" /* x\r y */ d\re\n";
        const ScriptModel model = velmo::ReadScript(velmo::test::View(text), ScriptKind::Ai);
        QStringList places;
        QList<QByteArray> texts;
        for (const velmo::ScriptWord& word : model.words) {
            places << QStringLiteral("%1:%2 @%3+%4%5")
                          .arg(word.line)
                          .arg(word.column)
                          .arg(word.offset)
                          .arg(word.length)
                          .arg(word.StartsLine() ? " line start" : "");
            // Text drops the quotes, while the length of 5 checked below for the second word
            // includes them.
            texts << velmo::test::Bytes(model.Text(word));
        }
        QCOMPARE(places, (QStringList{"1:1 @0+1 line start", "2:2 @4+5 line start", "4:7 @21+1",
                                      "5:1 @23+1"}));
        QCOMPARE(texts, (QList<QByteArray>{"a", "b\nc", "d", "e"}));
        QVERIFY(model.words[1].Quoted());
    }

    // The first character decides, and quotes do not protect it: "{x" and {7 both count as
    // opening, and "}" as closing.
    void braceWords() {
        const QByteArray text = "a \"{x\" b {7 c \"}\" d }";
        const ScriptModel model = velmo::ReadScript(velmo::test::View(text), ScriptKind::Level);
        QList<QByteArray> braces;
        for (const velmo::ScriptWord& word : model.words)
            braces << QByteArray(word.IsOpen() ? "{" : word.IsClose() ? "}" : "-");
        QCOMPARE(braces, (QList<QByteArray>{"-", "{", "-", "{", "-", "}", "-", "}"}));
    }
};

QTEST_GUILESS_MAIN(ScriptModelTest)
#include "ScriptModelTest.moc"
