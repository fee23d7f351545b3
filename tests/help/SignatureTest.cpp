// Signature help's logic: which parts of a syntax line stand for a form's
// slots, and for an action line with the caret written as '|', the syntax
// shown, its part in bold and the line under it.

#include "help/Signature.h"

#include <QtTest>

using velmo::Dialect;
using velmo::ScriptKind;

// Checks two functions against tables of expected results: the splitting of a syntax line into
// parts, and the signature found at a caret inside a small script. Qt Test runs each slot once per
// row that its partner ending in _data adds, and QFETCH takes the row's values by column name and
// type, so both halves of a pair must agree on these. The signature test builds a whole script
// around the row's one action line, reads it into a model and queries that model at a byte offset.
// Rows share no state, so their order does not matter.
class SignatureTest : public QObject {
    Q_OBJECT

private slots:
    void syntaxParts_data() {
        QTest::addColumn<QByteArray>("syntax");
        // How many parts the syntax is to be split into; it is an input to SyntaxParts as well as
        // the size of the expected list.
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<QStringList>("parts");
        // clang-format off
        QTest::newRow("required, nested optional, optional")
            << QByteArray("<markername> [firetarget [noattack]] [nostop]") << 4
            << QStringList{"<markername>", "firetarget", "noattack", "nostop"};
        // Here the square brackets stay inside the part, because the repeat shares one slot with
        // the required word before it.
        QTest::newRow("a repeating slot takes its repeats")
            << QByteArray("<weapon> [weapon ...]") << 1 << QStringList{"<weapon> [weapon ...]"};
        QTest::newRow("a choice of words is one part")
            << QByteArray("on | off") << 1 << QStringList{"on | off"};
        QTest::newRow("a word and a list")
            << QByteArray("format <timer|pulse|string|accum|inline>...") << 2
            << QStringList{"format", "<timer|pulse|string|accum|inline>..."};
        // A flag and each of its values count separately: three required words, wait, length with
        // one value and roll with two make 9.
        QTest::newRow("flags with their values")
            << QByteArray("<direction> <splinename> <speed> [wait] [length <n>] [roll <start> <end>]") << 9
            << QStringList{"<direction>", "<splinename>", "<speed>", "wait", "length", "<n>", "roll", "<start>", "<end>"};
        QTest::newRow("no arguments") << QByteArray("(none)") << 0 << QStringList{};
        // clang-format on
    }
    void syntaxParts() {
        QFETCH(QByteArray, syntax);
        QFETCH(int, slotCount);
        QFETCH(QStringList, parts);
        const std::string line = syntax.toStdString();
        QStringList found;
        // Each range is half open, from its first byte up to but not including `to`, so the length
        // is the difference.
        for (const velmo::TextRange& part : velmo::SyntaxParts(line, std::size_t(slotCount)))
            found << QString::fromStdString(line.substr(part.from, part.to - part.from));
        QCOMPARE(found, parts);
    }

    void signatureAt_data() {
        QTest::addColumn<bool>("level");
        QTest::addColumn<bool>("extended");
        // Each row needs one marker. With no '^' in the line the first '|' is taken, so a line
        // cannot hold a literal '|' before its caret.
        QTest::addColumn<QByteArray>(
            "line"); // '|' marks the caret; '^' a caret past the line's end
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bold");
        QTest::addColumn<QString>("note");
        // clang-format off
        QTest::newRow("the first argument")
            << false << false << QByteArray("gotomarker |")
            << "gotomarker <markername> [firetarget [noattack]] [nostop]" << "<markername>"
            << "markername: an ai_marker's targetname";
        QTest::newRow("inside a word")
            << false << false << QByteArray("gotomarker pi|er_1 x")
            << "gotomarker <markername> [firetarget [noattack]] [nostop]" << "<markername>"
            << "markername: an ai_marker's targetname";
        QTest::newRow("an optional argument next")
            << false << false << QByteArray("gotomarker pier_1 |")
            << "gotomarker <markername> [firetarget [noattack]] [nostop]" << "firetarget"
            << "firetarget: an entity's targetname or an AI's ainame (exact case) (optional)";
        // The flag is typed where firetarget could stand, yet the word itself selects the nostop
        // slot.
        QTest::newRow("a flag")
            << false << false << QByteArray("gotomarker pier_1 nos|top")
            << "gotomarker <markername> [firetarget [noattack]] [nostop]" << "nostop"
            << "nostop: the word nostop (optional, anywhere after the required words)";
        // The offset is the same as right after the word's last letter; only the separate flag
        // tells that the caret stands beyond it, which moves the bold part on to the first
        // argument.
        QTest::newRow("past the line's end")
            << false << false << QByteArray("gotomarker^")
            << "gotomarker <markername> [firetarget [noattack]] [nostop]" << "<markername>"
            << "markername: an ai_marker's targetname";
        QTest::newRow("on the action's word")
            << false << false << QByteArray("goto|marker pier_1")
            << "gotomarker <markername> [firetarget [noattack]] [nostop]" << "" << "";
        QTest::newRow("the second of two")
            << false << false << QByteArray("trigger player |")
            << "trigger <name> <eventname>" << "<eventname>"
            << "eventname: the name of a `trigger` event of that block";
        QTest::newRow("a choice of words")
            << false << false << QByteArray("godmode |")
            << "godmode <on|off>" << "<on|off>" << "state: on or off";
        // The name takes both words, so the caret in the second one still belongs to the first
        // slot.
        QTest::newRow("a name read whole, on its second word")
            << false << false << QByteArray("alertentity church do|or")
            << "alertentity <name>" << "<name>"
            << "name: an entity's targetname or an AI's ainame";
        QTest::newRow("repeats")
            << false << true << QByteArray("giveweaponfull weapon_luger weapon_mp40 |")
            << "giveweaponfull <weapon> [weapon ...]" << "<weapon> [weapon ...]"
            << "weapon: a weapon's classname (or pickup name) (one or more)";
        // The word param selects the form and 2 fills the index, which leaves x as the next slot.
        QTest::newRow("the form its first word picks")
            << true << true << QByteArray("printlabel param 2 |")
            << "printlabel param <index> <x> <y>" << "<x>" << "x: a number";
        QTest::newRow("no arguments")
            << false << false << QByteArray("resetscript |")
            << "resetscript" << "" << "resetscript takes no arguments";
        // 5, 100 and guard fill the three slots, so more is already one too many; the syntax
        // stays, without a bold part.
        QTest::newRow("more words than it reads")
            << false << false << QByteArray("wait 5 100 guard more |")
            << "wait <duration_ms|forever> [moverange] [facetarget]" << "" << "More words than wait reads";
        // The extended dialect does give this action a signature in a level script, as the
        // printlabel param row shows.
        QTest::newRow("an action the dialect lacks")
            << true << false << QByteArray("printlabel |") << "" << "" << "";
        QTest::newRow("no action") << false << false << QByteArray("dance |") << "" << "" << "";
        QTest::newRow("a comment") << false << false << QByteArray("wait 5 // |") << "" << "" << "";
        QTest::newRow("before the action") << false << false << QByteArray("|  wait 5") << "" << "" << "";
        // clang-format on
    }
    void signatureAt() {
        QFETCH(bool, level);
        QFETCH(bool, extended);
        QFETCH(QByteArray, line);
        QFETCH(QString, text);
        QFETCH(QString, bold);
        QFETCH(QString, note);
        const bool past = line.contains('^');
        const qsizetype caret = line.indexOf(past ? '^' : '|');
        // The marker goes before the script is built, so the caret's index becomes the offset of
        // the byte that followed it.
        line.remove(caret, 1);
        // The action line has to sit inside an event's block. This head is 16 bytes long and ends
        // on the fifth line, so the caret in "gotomarker |", at index 11, becomes offset 27.
        const QByteArray head = "a\n{\n\tspawn\n\t{\n\t\t";
        const std::string bytes = (head + line + "\n\t}\n}\n").toStdString();
        const velmo::ScriptModel model =
            velmo::ReadScript(bytes, level ? ScriptKind::Level : ScriptKind::Ai);
        const velmo::Signature signature =
            velmo::SignatureAt(model, extended ? Dialect::Extended : Dialect::Original,
                               std::size_t(head.size() + caret), past);
        QCOMPARE(QString::fromStdString(signature.text), text);
        // The argument's range counts bytes in the signature's text, not in the script. Where
        // nothing is bold the range must be empty and start within the text, since substr throws
        // when the start is past the end.
        QCOMPARE(QString::fromStdString(signature.text.substr(
                     signature.argument.from, signature.argument.to - signature.argument.from)),
                 bold);
        QCOMPARE(QString::fromStdString(signature.note), note);
        // Rows that expect no signature leave the line and start unchecked.
        if (!text.isEmpty()) {
            // Lines count from 1: four lines of the head come before the action.
            QCOMPARE(signature.line, std::size_t(5));
            // The start is the script offset of the action's word, found by the first three
            // letters of the expected text; it is searched after the marker is gone, so a caret
            // inside the word cannot split it.
            QCOMPARE(signature.start,
                     std::size_t(head.size() + line.indexOf(text.left(3).toLatin1())));
        }
    }
};

// No application object is created, so code tested here must not depend on one or on an event
// loop.
QTEST_APPLESS_MAIN(SignatureTest)
#include "SignatureTest.moc"
