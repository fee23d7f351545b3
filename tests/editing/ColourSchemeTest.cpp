/*
 * Compares the parsed built-in colour scheme with values written out here, and checks that altered
 * copies of its document are refused with a fitting message. The value tests read the scheme
 * through BuiltInColourScheme(), while the faulty-document test reads the raw bytes, swaps one
 * fragment and calls the parser itself. Tables are filled by a slot ending in _data; Qt Test then
 * runs the slot of the same name once per row. The last test leaves the scheme and checks the
 * character sets that decide what a word is.
 */
#include "editing/ColourScheme.h"
#include "editing/WordChars.h"

#include <QFile>
#include <QtTest>

using velmo::BuiltInColourScheme;
using velmo::ColourScheme;
using velmo::SchemeColour;
using velmo::SchemeRange;
using velmo::SchemeStyle;
using velmo::StyleId;

// Lets a StyleId travel in a QVariant, which the table column in styles_data() and the QFETCH in
// styles() need. The macro has to stand outside any namespace and before those uses.
Q_DECLARE_METATYPE(velmo::StyleId)

namespace {

// Gives an empty array when the document cannot be opened. The caller notices this because its
// search for a fragment then fails.
QByteArray BuiltInDocument() {
    QFile file(velmo::BuiltInColourSchemePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ColourSchemeTest : public QObject {
    Q_OBJECT

private slots:
    // The test links the libraries statically, as the program does; the
    // document must be reachable all the same.
    void builtInDocumentLoads() {
        const ColourScheme& scheme = BuiltInColourScheme();
        QVERIFY(QFile::exists(velmo::BuiltInColourSchemePath));
        QCOMPARE(scheme.name, "Velmo Script");
        QCOMPARE(scheme.fileTypes, "Velmo AI (*.ai)|*.ai; Velmo Script (*.script)|*.script");
        QCOMPARE(scheme.version, 0);
        QCOMPARE(scheme.revision, 1);
        QCOMPARE(scheme.history, "");
        QVERIFY(!scheme.sample.empty());
        QCOMPARE(scheme.rulesName, "SyntaxColoring");
        // The delimiters exist twice, in the document and as a constant beside the word
        // characters. This comparison fails when one is changed without the other.
        QCOMPARE(scheme.delimiters, std::string(velmo::MainDelimiters));
    }

    void ranges() {
        const ColourScheme& scheme = BuiltInColourScheme();
        const SchemeRange& range = scheme.newRange;
        QCOMPARE(range.name, "New");
        // The range opens at a closing brace in the first column and closes at an opening brace
        // after blanks, so it covers the text between blocks and not the text inside them.
        QCOMPARE(range.open, "}");
        QCOMPARE(range.openAt, SchemeRange::OpenAt::Column1);
        QCOMPARE(range.close, "{");
        QCOMPARE(range.closeAt, SchemeRange::CloseAt::AfterBlanks);
        QVERIFY(range.multiLine);
        QCOMPARE(range.delimiters, "");
        const SchemeRange& comment = scheme.comment;
        QCOMPARE(comment.name, "comment");
        QCOMPARE(comment.open, "//");
        QCOMPARE(comment.openAt, SchemeRange::OpenAt::Anywhere);
        QCOMPARE(comment.closeAt, SchemeRange::CloseAt::LineEnd);
        QVERIFY(!comment.multiLine);
        QCOMPARE(comment.delimiters, "/");
        QCOMPARE(scheme.numbers.chars, "-0123456789");
        QCOMPARE(scheme.numbers.quantity, 0);
        QCOMPARE(scheme.braces.name, "{}");
        QCOMPARE(scheme.braces.chars, "{}");
        QCOMPARE(scheme.braces.quantity, 1);
    }

    void lists_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // clang-format off
        QTest::newRow("attributes") << "attributes" << 21 << 20 << "running_speed" << "hearing_scale";
        QTest::newRow("notrules") << "notrules" << 17 << 17 << "running_speed" << "attack_crouch";
        QTest::newRow("leader") << "leader" << 101 << 101 << "leader 0.0" << "leader 1.00";
        QTest::newRow("events") << "events" << 31 << 31 << "attributes" << "inspectfriendlycombatstart";
        QTest::newRow("commands") << "commands" << 99 << 99 << "accum" << "catchfire";
        QTest::newRow("accum") << "accum" << 11 << 11 << "inc" << "random";
        QTest::newRow("brush") << "brush" << 10 << 10 << "accel" << "g_episode";
        QTest::newRow("weapons") << "weapons" << 31 << 30 << "all" << "weapon_flamethrower";
        QTest::newRow("anim") << "anim" << 16 << 16 << "jump_still" << "para";
        // clang-format on
    }

    void lists() {
        QFETCH(QString, name);
        QFETCH(int, lines);
        QFETCH(int, entries);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const ColourScheme& scheme = BuiltInColourScheme();
        const auto list = std::find_if(scheme.keywordLists.begin(), scheme.keywordLists.end(),
                                       [&](const auto& l) { return l.name == name.toStdString(); });
        // A failed QVERIFY returns from the slot, so the iterator is not dereferenced below when
        // the list is missing.
        QVERIFY(list != scheme.keywordLists.end());
        QVERIFY(list->enabled);
        QCOMPARE(int(list->lines.size()), lines);
        QCOMPARE(int(list->entries().size()), entries);
        QCOMPARE(list->lines.front(), first.toStdString());
        QCOMPARE(list->lines.back(), last.toStdString());
    }

    void listOrderAndSpecialLines() {
        const ColourScheme& scheme = BuiltInColourScheme();
        QStringList names;
        for (const auto& list : scheme.keywordLists)
            names << QString::fromStdString(list.name);
        // The order is checked first because the lines below pick lists by index: 0 is
        // "attributes", 2 is "leader" and 7 is "weapons".
        QCOMPARE(names, QStringList({"attributes", "notrules", "leader", "events", "commands",
                                     "accum", "brush", "weapons", "anim"}));
        QCOMPARE(scheme.keywordLists[0].lines[11], "");
        QCOMPARE(scheme.keywordLists[0].lines[17], "AGGRESSION");
        QCOMPARE(scheme.keywordLists[7].lines[16], "weapon_flamethrower");
        // "leader 0.0" to "leader 0.9", "leader 0.10" to "leader 0.99", "leader 1.00".
        std::vector<std::string> leader;
        // The numbers are not padded: 5 gives "leader 0.5" and 50 gives "leader 0.50". The loop
        // makes 100 lines and the last push makes 101, the count in lists_data().
        for (int value = 0; value < 100; ++value)
            leader.push_back("leader 0." + std::to_string(value));
        leader.push_back("leader 1.00");
        QCOMPARE(scheme.keywordLists[2].lines, leader);
    }

    void styles_data() {
        QTest::addColumn<StyleId>("style");
        QTest::addColumn<QString>("colour");
        // The font words must stand in the order bold, italic, underline, because styles() builds
        // its text in that order. An empty text means that none of the three is set.
        QTest::addColumn<QString>("font");
        // clang-format off
        QTest::newRow("default") << StyleId::Default << "clWindowText" << "";
        QTest::newRow("New") << StyleId::New << "clBlue" << "bold";
        QTest::newRow("comment") << StyleId::Comment << "clTeal" << "italic underline";
        QTest::newRow("attributes") << StyleId::Attributes << "clPurple" << "bold";
        QTest::newRow("notrules") << StyleId::NotRules << "clPurple" << "bold";
        QTest::newRow("leader") << StyleId::Leader << "clPurple" << "bold";
        QTest::newRow("events") << StyleId::Events << "clFuchsia" << "bold";
        QTest::newRow("commands") << StyleId::Commands << "clRed" << "bold";
        QTest::newRow("accum") << StyleId::Accum << "clTeal" << "bold italic underline";
        QTest::newRow("brush") << StyleId::Brush << "clTeal" << "bold italic";
        QTest::newRow("weapons") << StyleId::Weapons << "clMaroon" << "";
        QTest::newRow("anim") << StyleId::Anim << "clBlue" << "bold";
        QTest::newRow("numbers") << StyleId::Numbers << "clTeal" << "bold";
        QTest::newRow("{}") << StyleId::Braces << "clBlue" << "bold";
        // clang-format on
    }

    void styles() {
        QFETCH(StyleId, style);
        QFETCH(QString, colour);
        QFETCH(QString, font);
        const SchemeStyle& s = BuiltInColourScheme().style(style);
        QCOMPARE(QString::fromStdString(s.foreground.name), colour);
        QCOMPARE(s.background.name, "clWindow");
        // The window background is kept as a source of its own and not as a fixed colour value,
        // unlike the named colours in colourValues().
        QCOMPARE(s.background.source, SchemeColour::Source::Window);
        QStringList words;
        if (s.bold)
            words << "bold";
        if (s.italic)
            words << "italic";
        if (s.underline)
            words << "underline";
        QCOMPARE(words.join(' '), font);
    }

    void colourValues_data() {
        QTest::addColumn<QString>("name");
        // Values are written as 0xRRGGBB, so red is 0xff0000. The "u" suffix matters: Qt Test
        // checks that a value's type is that of its column, here uint.
        QTest::addColumn<uint>("rgb");
        QTest::newRow("clBlue") << "clBlue" << 0x0000ffu;
        QTest::newRow("clTeal") << "clTeal" << 0x008080u;
        QTest::newRow("clPurple") << "clPurple" << 0x800080u;
        QTest::newRow("clFuchsia") << "clFuchsia" << 0xff00ffu;
        QTest::newRow("clRed") << "clRed" << 0xff0000u;
        QTest::newRow("clMaroon") << "clMaroon" << 0x800000u;
    }

    void colourValues() {
        QFETCH(QString, name);
        QFETCH(uint, rgb);
        for (const SchemeColour& colour : BuiltInColourScheme().colours)
            if (colour.name == name.toStdString()) {
                QCOMPARE(colour.source, SchemeColour::Source::Rgb);
                QCOMPARE(colour.rgb, rgb);
                // Leaving at the first match means that the failure after the loop is reached only
                // when no colour has the name.
                return;
            }
        QFAIL("colour missing");
    }

    void faultyDocuments_data() {
        // "from" must match the document byte for byte, blanks and line breaks included. "message"
        // needs to be only a part of the error text.
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("broken XML") << QByteArray("</Header>") << QByteArray("</Head>")
            << "Opening and ending tag mismatch";
        QTest::newRow("unknown colour") << QByteArray("fore=\"clMaroon\"") << QByteArray("fore=\"clNavy\"")
            << "unknown colour \"clNavy\"";
        QTest::newRow("unknown font style") << QByteArray("font=\"bold italic\"") << QByteArray("font=\"bold strikeout\"")
            << "unknown font style \"strikeout\"";
        QTest::newRow("list given twice") << QByteArray("<Keywords name=\"anim\"") << QByteArray("<Keywords name=\"brush\"")
            << "the rule \"brush\" is given twice";
        QTest::newRow("set given twice") << QByteArray("<Set name=\"{}\"") << QByteArray("<Set name=\"numbers\"")
            << "the rule \"numbers\" is given twice";
        // Only the start tag is replaced and its </Set> stays, so the tags no longer match either.
        // The row expects the unknown element to be reported before that mismatch.
        QTest::newRow("unknown element") << QByteArray("<Set name=\"{}\" chars=\"{}\" quantity=\"1\">")
            << QByteArray("<Unknown>") << "unexpected element <Unknown>";
        QTest::newRow("set missing")
            << QByteArray("    <Set name=\"{}\" chars=\"{}\" quantity=\"1\">\n"
                          "      <Style fore=\"clBlue\" back=\"clWindow\" font=\"bold\"/>\n"
                          "    </Set>\n")
            << QByteArray() << "the rules need the ranges";
        // clang-format on
    }

    void faultyDocuments() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, message);
        QByteArray document = BuiltInDocument();
        // Without this check a fragment that has gone from the document would leave it unchanged,
        // and the test would wrongly report that a faulty document was accepted.
        QVERIFY(document.contains(from));
        document.replace(from, to);
        try {
            velmo::ParseColourScheme(std::string_view(document.constData(), document.size()));
            // Reached when the parser throws nothing. An exception of another type is not caught
            // here and does not count as a refusal.
            QFAIL("the document was accepted");
        } catch (const velmo::SchemeError& error) {
            QVERIFY2(QString(error.what()).contains(message), error.what());
        }
    }

    // Word characters are the codes 33 to 255 without the main rules'
    // delimiters and the word-break characters.
    void wordCharacters() {
        // The characters stand in code order, as the whole string is compared. Codes 33 to 126 are
        // 94 characters; without the 22 word-break characters checked below, these 72 remain.
        std::string expected =
            "#$%&0123456789<>@ABCDEFGHIJKLMNOPQRSTUVWXYZ_`abcdefghijklmnopqrstuvwxyz~";
        // The counter is an int because an 8-bit one could not pass 255 and end the loop. The cast
        // stores each code as a single byte.
        for (int c = 127; c <= 255; ++c)
            expected += static_cast<char>(c);
        QCOMPARE(velmo::WordChars(), expected);
        QCOMPARE(std::string(velmo::WordBreakChars), "!\"'()*+,-./:;=?[\\]^{|}");
    }
};

// Runs the tests without a GUI application, which is enough as no widget is made. The .moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ColourSchemeTest)
#include "ColourSchemeTest.moc"
