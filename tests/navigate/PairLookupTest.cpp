// The navigation lookups over a small pair whose triggers cross between the
// files: go to definition and references as one table, the filter of the
// list of blocks and the entries of context completion.

#include "navigate/PairLookup.h"
#include "core/FileBytes.h"
#include "language/Vocabulary.h"
#include "navigate/ContextEntries.h"
#include "navigate/Outline.h"
#include "scan/EntityIndex.h"

#include <QtTest>

using velmo::ScriptKind;

namespace {

// `VELMO_FIXTURES` has to be a string literal, supplied from outside this code, because it is
// joined to "/scripts/" by literal concatenation.
std::string Fixture(const char* name) {
    return velmo::ReadFileBytes(std::string(VELMO_FIXTURES "/scripts/") + name);
}

// "ai 6" or "level 14".
QString Brief(const velmo::ScriptPlace& place) {
    // Expected places are written in this short form, so a failing comparison shows file and line
    // as text. Any kind other than `Ai` prints as "level".
    return QStringLiteral("%1 %2")
        .arg(place.file == ScriptKind::Ai ? "ai" : "level")
        .arg(place.line);
}

// Latin-1 turns each byte into exactly one character, so a name with bytes that are not valid
// UTF-8 still compares byte for byte.
QString FromBytes(std::string_view bytes) {
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

// Runs the lookups over one fixture pair that is read once as members and shared by the slots. Qt
// Test finds the private slots through the meta object; a slot `x` with a partner `x_data` runs
// once for each row of that table. Line numbers in the tables refer to the fixture scripts, so
// adding or removing a line there shifts the expected places.
class PairLookupTest : public QObject {
    Q_OBJECT

    std::string aiText_ = Fixture("navigate.ai");
    std::string levelText_ = Fixture("navigate.script");
    // Members are initialised in the order of declaration, so both texts must stay declared above
    // the models read from them.
    velmo::ScriptModel ai_ = velmo::ReadScript(aiText_, ScriptKind::Ai);
    velmo::ScriptModel level_ = velmo::ReadScript(levelText_, ScriptKind::Level);

    // The AI script comes first and the level script second, which is also the order in which the
    // expected lists name their places.
    velmo::PairModels pair() const { return {ai_, level_}; }

    // The offset of `word` on line `line` of a file ("ai" or "level"), plus
    // `into` bytes; -1 when the word is not there.
    std::size_t offsetOf(const QString& file, int line, const QByteArray& word, int into = 0) {
        // Anything but "ai" selects the level script, so a misspelled file name in a table row
        // searches the wrong text.
        const std::string& text = file == "ai" ? aiText_ : levelText_;
        std::size_t start = 0;
        for (int l = 1; l < line; ++l)
            start = text.find('\n', start) + 1;
        // On a last line without a break `end` is npos; `substr` then cuts the oversized length
        // down to what is left.
        const std::size_t end = text.find('\n', start);
        const std::size_t at = text.substr(start, end - start).find(word.toStdString());
        return at == std::string::npos ? std::size_t(-1) : start + at + std::size_t(into);
    }

private slots:
    // The columns must match the QFETCH names and types in `definition`. A plain literal becomes a
    // QString in Qt Test, which is why the `word` values are wrapped in QByteArray and the others
    // are not.
    void definition_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QString>("target"); // "ai 22", "none", "missing"
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("forward, on the name")        << "ai" << 6 << QByteArray("officer1") << "ai 22" << "";
        QTest::newRow("forward, on the event")       << "ai" << 6 << QByteArray("marchloop1") << "ai 22" << "";
        QTest::newRow("on the word trigger")         << "ai" << 6 << QByteArray("trigger") << "ai 22" << "";
        QTest::newRow("backward")                    << "ai" << 30 << QByteArray("marchloop1") << "ai 22" << "";
        QTest::newRow("header case differs")         << "ai" << 24 << QByteArray("marchloop2") << "ai 28" << "";
        QTest::newRow("name case differs")           << "ai" << 25 << QByteArray("PLAYER") << "ai 9" << "";
        // Both the case and the file differ here: "Gate_Guard" is looked up from the AI script and
        // found in the level script, whose block is spelled "gate_guard".
        QTest::newRow("into the level script")       << "ai" << 11 << QByteArray("Gate_Guard") << "level 4" << "";
        QTest::newRow("into the AI script")          << "level" << 8 << QByteArray("gate_open") << "ai 9" << "";
        QTest::newRow("missing event: the block")    << "level" << 6 << QByteArray("halt") << "ai 15"
            << "Block 'officer1' has no event 'trigger halt'";
        // This trigger line ends after the block's name, so there is no event to look for and the
        // block itself is the target.
        QTest::newRow("no event named: the block")   << "level" << 14 << QByteArray("gate_guard") << "level 2" << "";
        QTest::newRow("missing block")               << "level" << 7 << QByteArray("nobody") << "missing"
            << "No block 'nobody' in the AI script or in the level script";
        // The blank at the end is a signal to `definition`, not part of the word searched for: it
        // asks for the caret behind the last letter.
        QTest::newRow("caret right after the word")  << "ai" << 25 << QByteArray("PLAYER ") << "ai 9" << "";
        // A caret on a header is already at the definition, so there is nowhere to go.
        // `references` gives a full list for this same word.
        QTest::newRow("block name: nothing")         << "ai" << 15 << QByteArray("officer1") << "none" << "";
        QTest::newRow("event header: nothing")       << "ai" << 22 << QByteArray("marchloop1") << "none" << "";
        QTest::newRow("alertentity of a block")      << "ai" << 31 << QByteArray("officer1") << "ai 15" << "";
        QTest::newRow("attribute: nothing")          << "ai" << 19 << QByteArray("aim_skill") << "none" << "";
        QTest::newRow("comment: nothing")            << "ai" << 1 << QByteArray("Triggers") << "none" << "";
        QTest::newRow("blank: nothing")              << "ai" << 8 << QByteArray("") << "none" << "";
        // clang-format on
    }
    void definition() {
        QFETCH(QString, file);
        QFETCH(int, line);
        QFETCH(QByteArray, word);
        QFETCH(QString, target);
        QFETCH(QString, message);
        // A caret inside the word, or right after it when the word ends in a blank.
        const bool after = word.endsWith(' ');
        // Without the marker blank, "PLAYER " is searched as "PLAYER" and the caret goes 6 bytes
        // in, just behind the R. Other words get the caret 1 byte in, between their first two
        // letters.
        const QByteArray found = after ? word.chopped(1) : word;
        std::size_t offset = offsetOf(file, line, found, after ? int(found.size()) : 1);
        // An empty word matches at the start of the line. The 1 byte added above would carry the
        // caret over the break of an empty line into the next one, so the offset is taken again
        // without it.
        if (word.isEmpty())
            offset = offsetOf(file, line, "");
        // Stops a row whose word is not on its line, so that a mistake in the table is not
        // mistaken for a wrong lookup.
        QVERIFY(offset != std::size_t(-1));
        // No map is passed, so these results rest on the two scripts alone.
        const velmo::Definition definition =
            velmo::FindDefinition(pair(), nullptr, velmo::Dialect::Extended,
                                  file == "ai" ? ScriptKind::Ai : ScriptKind::Level, offset);
        using Outcome = velmo::Definition::Outcome;
        // The outcome is folded into the vocabulary of the `target` column, so one string
        // comparison checks outcome, file and line together.
        QString brief;
        if (definition.outcome == Outcome::None)
            brief = "none";
        else if (definition.outcome == Outcome::MissingBlock)
            brief = "missing";
        else
            brief = Brief(definition.place);
        QCOMPARE(brief, target);
        QCOMPARE(FromBytes(definition.message), message);
        // The other outcomes lead to no word in a script, so there is no range to check for them.
        if (definition.outcome == Outcome::Event || definition.outcome == Outcome::Block) {
            // The place is a word of the file it names.
            const std::string& text =
                definition.place.file == ScriptKind::Ai ? aiText_ : levelText_;
            QVERIFY(definition.place.offset + definition.place.length <= text.size());
            QVERIFY(definition.place.length > 0);
        }
    }

    // The lists are compared with their order: places in the AI script by rising line, then those
    // in the level script. A header stands at its own position among the uses, not in front of
    // them.
    void references_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("references");
        // clang-format off
        QTest::newRow("a block: its header and what names it, both files")
            << "ai" << 15 << QByteArray("officer1") << "officer1"
            << QStringList{"ai 6", "ai 15", "ai 24", "ai 30", "ai 31", "level 6"};
        QTest::newRow("a block of the level script, named in another case")
            << "level" << 2 << QByteArray("gate_guard") << "gate_guard"
            << QStringList{"ai 11", "level 2", "level 14"};
        QTest::newRow("the name of a trigger")
            << "ai" << 25 << QByteArray("PLAYER") << "PLAYER" << QStringList{"ai 2", "ai 25", "level 8"};
        // No block in the pair has this name, so the word under the caret is the only reference. A
        // name needs no definition to have references.
        QTest::newRow("the name of an alertentity")
            << "level" << 9 << QByteArray("gate_door") << "gate_door" << QStringList{"level 9"};
        QTest::newRow("a name without a block")
            << "level" << 7 << QByteArray("nobody") << "nobody" << QStringList{"level 7"};
        QTest::newRow("an event: its header and the triggers that fire it")
            << "ai" << 22 << QByteArray("marchloop1") << "marchloop1" << QStringList{"ai 6", "ai 22", "ai 30"};
        QTest::newRow("the event of a trigger")
            << "ai" << 6 << QByteArray("marchloop1") << "marchloop1" << QStringList{"ai 6", "ai 22", "ai 30"};
        QTest::newRow("an event named in another case")
            << "ai" << 24 << QByteArray("marchloop2") << "marchloop2" << QStringList{"ai 24", "ai 28"};
        // The two lookups differ here: from the word `trigger`, go to definition reaches the
        // event, while references finds no name to search for.
        QTest::newRow("the word trigger: no name")
            << "ai" << 6 << QByteArray("trigger") << "" << QStringList{};
        // clang-format on
    }
    void references() {
        QFETCH(QString, file);
        QFETCH(int, line);
        QFETCH(QByteArray, word);
        QFETCH(QString, name);
        QFETCH(QStringList, references);
        // Two bytes in puts the caret inside the word, so each word in the table that is expected
        // to give a name must be longer than that.
        const std::size_t offset = offsetOf(file, line, word, 2);
        QVERIFY(offset != std::size_t(-1));
        const velmo::References found =
            velmo::FindReferences(pair(), velmo::Dialect::Extended,
                                  file == "ai" ? ScriptKind::Ai : ScriptKind::Level, offset);
        QCOMPARE(FromBytes(found.name), name);
        QStringList briefs;
        for (const velmo::Reference& reference : found.references)
            briefs << Brief(reference.place);
        QCOMPARE(briefs, references);
    }

    // An empty quoted word names nothing: no references, no definition, even
    // where other lines give it and an entity of the map has it.
    void emptyName_data() {
        QTest::addColumn<QByteArray>("ai"); // "@" marks the caret
        // A block whose name is a pair of quotes, with one event `go`. Rows that put it in front
        // give a lookup of the empty name something it could wrongly match.
        const QByteArray block = "\"\"\n{\n\ttrigger go\n\t{\n\t}\n}\n";
        // clang-format off
        QTest::newRow("an empty facetarget")
            << QByteArray("player\n{\n\tspawn\n\t{\n\t\twait 1 0 @\"\"\n\t}\n}\n");
        // The first quoted word runs over the line break, and the empty one starts right at its
        // closing quote. The caret therefore touches the end of one word and the start of the
        // other.
        QTest::newRow("an empty facetarget after a quoted word across a line break")
            << QByteArray("m n\nwait \"x\ny\"@\"\"}");
        QTest::newRow("an empty word for a block's name")
            << "@" + block + "player\n{\n\tspawn\n\t{\n\t\ttrigger \"\" go\n\t}\n}\n";
        QTest::newRow("a trigger of the empty name")
            << block + "player\n{\n\tspawn\n\t{\n\t\ttrigger @\"\" go\n\t}\n}\n";
        // The caret is on `go`, which is not empty itself, but the block it would belong to is
        // named by the empty word, so nothing may be found here either.
        QTest::newRow("an event of the empty name")
            << block + "player\n{\n\tspawn\n\t{\n\t\ttrigger \"\" @go\n\t}\n}\n";
        // Two lines give the same empty word, so a search that accepted it would list them as
        // references to each other.
        QTest::newRow("an empty alertentity")
            << QByteArray("player\n{\n\tspawn\n\t{\n\t\talertentity @\"\"\n"
                          "\t\talertentity \"\"\n\t}\n}\n");
        // clang-format on
    }
    void emptyName() {
        QFETCH(QByteArray, ai);
        // The position must be taken before the marker is removed. Everything in front of it stays
        // put, so the same offset then points at the byte that followed the marker.
        const std::size_t offset = std::size_t(ai.indexOf('@'));
        const std::string text = ai.remove(qsizetype(offset), 1).toStdString();
        const velmo::ScriptModel model = velmo::ReadScript(text, ScriptKind::Ai);
        const velmo::ScriptModel level = velmo::ReadScript("", ScriptKind::Level);
        const velmo::PairModels pair{model, level};
        // The door carries empty names on purpose: a map lookup that did not refuse the empty name
        // would find it and turn the outcome below into a map entity.
        const velmo::EntityIndex map = velmo::EntityIndex::Build(
            "{\n\"classname\" \"worldspawn\"\n}\n"
            "{\n\"classname\" \"func_door\"\n\"targetname\" \"\"\n\"scriptname\" \"\"\n}\n");

        const velmo::References found =
            velmo::FindReferences(pair, velmo::Dialect::Extended, ScriptKind::Ai, offset);
        QCOMPARE(found.what, velmo::References::What::Nothing);
        QVERIFY(found.name.empty());
        QCOMPARE(int(found.references.size()), 0);
        const velmo::Definition definition =
            velmo::FindDefinition(pair, &map, velmo::Dialect::Extended, ScriptKind::Ai, offset);
        QCOMPARE(definition.outcome, velmo::Definition::Outcome::None);
        // These calls take the name directly, without a caret, so the empty name has to be refused
        // here as well and not only where the word is read.
        QCOMPARE(int(velmo::ReferencesTo(pair, velmo::Dialect::Extended, "").size()), 0);
        QCOMPARE(int(velmo::ReferencesToMapName(pair, velmo::Dialect::Extended, "", 0xff).size()),
                 0);
        // Holds even for the rows whose text has a block with an empty quoted header.
        QCOMPARE(velmo::FirstBlockNamed(model, ""), velmo::kNoWord);
    }

    // Every action that names a block is a reference to it, whatever the
    // action; a name of the map leads to where the map has it.
    void namesOfEveryAction() {
        const std::string ai = "guard\n{\n\tspawn\n\t{\n\t}\n}\n"
                               "player\n{\n\tspawn\n\t{\n\t\tfireattarget guard\n"
                               "\t\tgotocast guard\n\t\tgotomarker post_1\n\t}\n}\n";
        const velmo::ScriptModel model = velmo::ReadScript(ai, ScriptKind::Ai);
        const velmo::ScriptModel level = velmo::ReadScript("", ScriptKind::Level);
        const velmo::References found = velmo::FindReferences(
            {model, level}, velmo::Dialect::Extended, ScriptKind::Ai, ai.find("guard") + 1);
        QStringList briefs;
        for (const velmo::Reference& reference : found.references)
            briefs << Brief(reference.place);
        // The extra parentheses are needed because the preprocessor would take the commas between
        // the braces as separators of macro arguments.
        QCOMPARE(briefs, (QStringList{"ai 1", "ai 11", "ai 12"}));

        const velmo::EntityIndex map =
            velmo::EntityIndex::Build("{\n\"classname\" \"worldspawn\"\n}\n"
                                      "{\n\"classname\" \"ai_marker\"\n\"targetname\" \"post_1\"\n"
                                      "\"origin\" \"16 -32 8\"\n}\n");
        const velmo::Definition marker = velmo::FindDefinition(
            {model, level}, &map, velmo::Dialect::Extended, ScriptKind::Ai, ai.find("post_1") + 2);
        QCOMPARE(marker.outcome, velmo::Definition::Outcome::MapEntity);
        QCOMPARE(marker.entity, std::size_t(1));
        QCOMPARE(FromBytes(marker.message),
                 QString("The map has 'post_1': ai_marker at (16 -32 8), line 4 of the map"));
    }

    // Checks the byte ranges and kinds that the tables of `references` leave out, since those
    // compare only file and line.
    void referencePlaces() {
        // Arguments are found at their word, the block at its name.
        const std::vector<velmo::Reference> found =
            velmo::ReferencesTo(pair(), velmo::Dialect::Extended, "GATE_GUARD");
        QCOMPARE(int(found.size()), 3);
        QCOMPARE(found[0].kind, velmo::Reference::Kind::Argument);
        // Cutting the range out of the source gives "Gate_Guard" although "GATE_GUARD" was asked
        // for: a place covers the word as the file spells it.
        QCOMPARE(
            QByteArray::fromStdString(aiText_.substr(found[0].place.offset, found[0].place.length)),
            QByteArray("Gate_Guard"));
        QCOMPARE(found[1].kind, velmo::Reference::Kind::BlockName);
        QCOMPARE(QByteArray::fromStdString(
                     levelText_.substr(found[1].place.offset, found[1].place.length)),
                 QByteArray("gate_guard"));
        // Columns count from 1, so a name at the very start of its line has column 1.
        QCOMPARE(found[1].place.column, 1u);
        QCOMPARE(found[2].kind, velmo::Reference::Kind::Argument);
        QCOMPARE(FromBytes(velmo::LineAround(levelText_, found[2].place.offset)),
                 QString("\t\ttrigger gate_guard"));
    }

    void lineAround_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("LF") << QByteArray("a\nbc\nd") << 3 << QByteArray("bc");
        // Offset 4 is the "c". The result must stop in front of the CR as well as the LF.
        QTest::newRow("CR LF") << QByteArray("a\r\nbc\r\nd") << 4 << QByteArray("bc");
        QTest::newRow("CR only") << QByteArray("a\rbc\rd") << 2 << QByteArray("bc");
        // Offset 4 is the break behind "bc", and a break counts as part of the line it ends.
        QTest::newRow("at a line end") << QByteArray("a\nbc\nd") << 4 << QByteArray("bc");
        // The text has 4 bytes, so offset 9 lies outside it; the last line is the answer instead
        // of an error.
        QTest::newRow("past the end") << QByteArray("a\nbc") << 9 << QByteArray("bc");
    }
    void lineAround() {
        QFETCH(QByteArray, text);
        QFETCH(int, offset);
        QFETCH(QByteArray, line);
        // The view points into `text`, which lives to the end of the slot, so the line found in it
        // stays readable for the comparison.
        const std::string_view bytes(text.constData(), std::size_t(text.size()));
        const std::string_view found = velmo::LineAround(bytes, std::size_t(offset));
        QCOMPARE(QByteArray(found.data(), qsizetype(found.size())), line);
    }

    void outlineRows() {
        const velmo::Outline outline = velmo::Outline::Build(pair());
        QStringList rows;
        for (std::size_t i = 0; i < outline.size(); ++i) {
            const velmo::Outline::Entry& entry = outline[i];
            // An entry whose `event` is `kNoWord` stands for the block itself. Other entries are
            // events and show their header behind the name of the block.
            rows << Brief(entry.place) + " " + FromBytes(outline.Name(entry)) +
                        (entry.event == velmo::kNoWord ? ""
                                                       : " > " + FromBytes(outline.Header(entry)));
        }
        // Each block is followed directly by its events in the order of the file, AI script first.
        // `attributes` has a row like any event, and headers keep their spelling, as in
        // "MarchLoop2".
        QCOMPARE(rows,
                 (QStringList{"ai 2 player", "ai 4 player > spawn",
                              "ai 9 player > trigger gate_open", "ai 15 officer1",
                              "ai 17 officer1 > attributes", "ai 22 officer1 > trigger marchloop1",
                              "ai 28 officer1 > trigger MarchLoop2", "level 2 gate_guard",
                              "level 4 gate_guard > trigger wake", "level 12 gate_guard > spawn"}));
    }

    void outlineFilter_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QStringList>("shown");
        // clang-format off
        QTest::newRow("nothing typed: all")
            << QByteArray("") << QStringList{"player", "player spawn", "player trigger gate_open", "officer1",
                                             "officer1 attributes", "officer1 trigger marchloop1",
                                             "officer1 trigger MarchLoop2", "gate_guard",
                                             "gate_guard trigger wake", "gate_guard spawn"};
        // Both the query and the header "MarchLoop2" have capitals that the other side lacks, so
        // case must be ignored on both sides.
        QTest::newRow("a word's start, case ignored")
            << QByteArray("MARCH") << QStringList{"officer1 trigger marchloop1", "officer1 trigger MarchLoop2"};
        QTest::newRow("any part")
            << QByteArray("loop") << QStringList{"officer1 trigger marchloop1", "officer1 trigger MarchLoop2"};
        QTest::newRow("after an underscore is a start")
            << QByteArray("open") << QStringList{"player trigger gate_open"};
        // "attributes" begins with "at" and moves to the front, past the rows of `player`. The
        // others only contain it, inside "gate", and keep the order of the outline among
        // themselves.
        QTest::newRow("word starts before other parts")
            << QByteArray("at") << QStringList{"officer1 attributes", "player trigger gate_open", "gate_guard",
                                               "gate_guard trigger wake", "gate_guard spawn"};
        // The two blanks must not count as an empty third word. "officer1" is found in the block's
        // name and "loop2" in the event's header, so the words of one query may match in different
        // parts of a row.
        QTest::newRow("every word typed must occur")
            << QByteArray("officer1  loop2") << QStringList{"officer1 trigger MarchLoop2"};
        QTest::newRow("the block's name matches its events")
            << QByteArray("gate_guard") << QStringList{"gate_guard", "gate_guard trigger wake", "gate_guard spawn"};
        QTest::newRow("no match") << QByteArray("zzz") << QStringList{};
        // clang-format on
    }
    void outlineFilter() {
        QFETCH(QByteArray, query);
        QFETCH(QStringList, shown);
        const velmo::Outline outline = velmo::Outline::Build(pair());
        QStringList rows;
        // The filter gives indexes into the outline in the order to show them, which need not
        // rise; the rows must be collected in that order.
        for (const std::uint32_t index : outline.Filter(query.toStdString())) {
            const velmo::Outline::Entry& entry = outline[index];
            rows << FromBytes(outline.Name(entry)) + (entry.event == velmo::kNoWord
                                                          ? ""
                                                          : " " + FromBytes(outline.Header(entry)));
        }
        QCOMPARE(rows, shown);
    }

    // The line is typed as the first line of the player's spawn event, up
    // to the caret.
    void contextEntries_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("withMap");
        QTest::addColumn<QStringList>("entries");
        // clang-format off
        QTest::newRow("trigger: the blocks")         << QByteArray("\t\ttrigger ") << false
            << QStringList{"player", "officer1", "gate_guard"};
        // The map adds its `ainame` and `scriptname` values behind the blocks of both scripts.
        // `officer1` is in the map too but appears once, and the `targetname` values are not
        // offered.
        QTest::newRow("trigger: and the map's names") << QByteArray("\t\ttrigger ") << true
            << QStringList{"player", "officer1", "gate_guard", "Kessler", "truck"};
        // Only the `trigger` events of the block are offered, by their bare names; its
        // `attributes` section is left out.
        QTest::newRow("trigger NAME: its events")    << QByteArray("\t\tTRIGGER officer1 ") << false
            << QStringList{"marchloop1", "MarchLoop2"};
        QTest::newRow("trigger NAME in another case") << QByteArray("trigger GATE_guard ") << true
            << QStringList{"wake"};
        QTest::newRow("a quoted NAME")               << QByteArray("trigger \"officer1\" ") << false
            << QStringList{"marchloop1", "MarchLoop2"};
        QTest::newRow("trigger NAME without a block") << QByteArray("\ttrigger nobody ") << true << QStringList{};
        QTest::newRow("alertentity without a map")   << QByteArray("\t\talertentity ") << false << QStringList{};
        // The targetnames come first in the order of the map, then the ainames. "truck" is only a
        // `scriptname`, so it is absent.
        QTest::newRow("alertentity: targets and AIs") << QByteArray("\t\talertentity ") << true
            << QStringList{"gate_door", "post_1", "kessler_t", "officer1", "Kessler"};
        // The door also has a `targetname`, yet only that of the `ai_marker` is offered: the class
        // of the entity counts here.
        QTest::newRow("a marker")                    << QByteArray("\t\tgotomarker ") << true
            << QStringList{"post_1"};
        QTest::newRow("a keyword")                   << QByteArray("\t\tgodmode ") << true
            << QStringList{"on", "off"};
        QTest::newRow("a duration's word")           << QByteArray("\t\twait ") << true << QStringList{"forever"};
        QTest::newRow("a number")                    << QByteArray("\twait 5 ") << true << QStringList{};
        QTest::newRow("past the last argument")      << QByteArray("trigger officer1 marchloop1 ") << true << QStringList{};
        QTest::newRow("in a comment")                << QByteArray("\t// trigger ") << true << QStringList{};
        // clang-format on
    }
    void contextEntries() {
        QFETCH(QByteArray, line);
        QFETCH(bool, withMap);
        QFETCH(QStringList, entries);
        // The names are spread over `ainame`, `scriptname` and `targetname`, and the last soldier
        // has two of them, so the rows can tell which key each action draws from.
        const velmo::EntityIndex map = velmo::EntityIndex::Build(
            "{\n\"classname\" \"worldspawn\"\n}\n"
            "{\n\"classname\" \"ai_soldier\"\n\"ainame\" \"officer1\"\n}\n"
            "{\n\"classname\" \"script_mover\"\n\"scriptname\" \"truck\"\n}\n"
            "{\n\"classname\" \"func_door\"\n\"targetname\" \"gate_door\"\n}\n"
            "{\n\"classname\" \"ai_marker\"\n\"targetname\" \"post_1\"\n}\n"
            "{\n\"classname\" \"ai_soldier\"\n\"ainame\" \"Kessler\"\n\"targetname\" "
            "\"kessler_t\"\n}\n");
        std::string ai = aiText_;
        const std::size_t at = ai.find("\t\ttrigger officer1 marchloop1");
        // The added break keeps the typed text on a line of its own, so the trigger that stood
        // here does not become its continuation.
        ai.insert(at, line.toStdString() + "\n");
        // The insertion shifts what follows, so `ai_` no longer fits this text and a new model is
        // read. The level script is unchanged and its model is used again.
        const velmo::ScriptModel model = velmo::ReadScript(ai, ScriptKind::Ai);
        QStringList found;
        // The caret is at the end of the typed text, just in front of the added break.
        for (const velmo::ContextEntry& entry : velmo::ContextEntries(
                 {model, level_}, withMap ? &map : nullptr, velmo::Dialect::Extended,
                 ScriptKind::Ai, at + std::size_t(line.size())))
            found << FromBytes(entry.text);
        QCOMPARE(found, entries);
    }

    // A header of several names (the extended game's AI script) names its
    // block by each: the lookups on its second name, and on the events of
    // its block, which a `trigger` of either name fires.
    void headerOfSeveralNames_data() {
        QTest::addColumn<QString>("lookup"); // definition, references, entries or outline
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("word");   // the caret at its start; the outline's query
        QTest::addColumn<QStringList>("found"); // places ("ai 1:9"), entries or rows
        // clang-format off
        QTest::newRow("definition: the block of the second name")
            << "definition" << 15 << QByteArray("guard_2") << QStringList{"ai 1:9"};
        // The place is the start of the header, the word `trigger` in column 2, and not the
        // event's own word "alarm" further along the line.
        QTest::newRow("definition: an event of the second name")
            << "definition" << 14 << QByteArray("alarm") << QStringList{"ai 6:2"};
        QTest::newRow("references: the second name")
            << "references" << 1 << QByteArray("guard_2") << QStringList{"ai 1:9", "ai 14:11", "ai 15:12"};
        QTest::newRow("references: an event, fired by either name")
            << "references" << 6 << QByteArray("alarm") << QStringList{"ai 6:2", "ai 14:19", "ai 16:19"};
        QTest::newRow("references: the event from the second name's trigger")
            << "references" << 14 << QByteArray("alarm") << QStringList{"ai 6:2", "ai 14:19", "ai 16:19"};
        QTest::newRow("entries: every name of a header")
            << "entries" << 14 << QByteArray("guard_2") << QStringList{"guard_1", "guard_2", "player"};
        QTest::newRow("entries: the events of the block of the second name")
            << "entries" << 14 << QByteArray("alarm") << QStringList{"alarm"};
        // This lookup needs no caret, so the line is 0 and `word` serves as the query.
        QTest::newRow("outline: one entry with every name, found by the second")
            << "outline" << 0 << QByteArray("guard_2")
            << QStringList{"ai 1:1 guard_1 guard_2", "ai 3:2 guard_1 guard_2 > spawn",
                           "ai 6:2 guard_1 guard_2 > trigger alarm"};
        // clang-format on
    }
    void headerOfSeveralNames() {
        QFETCH(QString, lookup);
        QFETCH(int, line);
        QFETCH(QByteArray, word);
        QFETCH(QStringList, found);
        const std::string text =
            "guard_1 guard_2\n{\n\tspawn\n\t{\n\t}\n\ttrigger alarm\n\t{\n\t}\n}\n"
            "player\n{\n\tspawn\n\t{\n\t\ttrigger guard_2 alarm\n"
            "\t\tgotocast guard_2\n\t\ttrigger guard_1 alarm\n\t}\n}\n";
        const velmo::ScriptModel ai =
            velmo::ReadScript(text, ScriptKind::Ai, velmo::Dialect::Extended);
        const velmo::ScriptModel level =
            velmo::ReadScript("", ScriptKind::Level, velmo::Dialect::Extended);
        const velmo::PairModels pair{ai, level};
        std::size_t offset = 0;
        for (int l = 1; l < line; ++l)
            offset = text.find('\n', offset) + 1;
        // The search starts at the chosen line but does not stop at its end, unlike `offsetOf`, so
        // the word must really be on that line.
        offset = text.find(word.toStdString(), offset);
        // Adds the column to the short form, since two names in one header share file and line and
        // could not be told apart without it.
        const auto place = [](const velmo::ScriptPlace& at) {
            return Brief(at) + ':' + QString::number(at.column);
        };
        QStringList shown;
        if (lookup == "definition") {
            shown << place(velmo::FindDefinition(pair, nullptr, velmo::Dialect::Extended,
                                                 ScriptKind::Ai, offset)
                               .place);
        } else if (lookup == "references") {
            for (const velmo::Reference& reference :
                 velmo::FindReferences(pair, velmo::Dialect::Extended, ScriptKind::Ai, offset)
                     .references)
                shown << place(reference.place);
        } else if (lookup == "entries") {
            for (const velmo::ContextEntry& entry : velmo::ContextEntries(
                     pair, nullptr, velmo::Dialect::Extended, ScriptKind::Ai, offset))
                shown << FromBytes(entry.text);
        } else {
            const velmo::Outline outline = velmo::Outline::Build(pair);
            for (const std::uint32_t index : outline.Filter(word.toStdString())) {
                const velmo::Outline::Entry& entry = outline[index];
                shown << place(entry.place) + " " + FromBytes(outline.Name(entry)) +
                             (entry.event == velmo::kNoWord
                                  ? ""
                                  : " > " + FromBytes(outline.Header(entry)));
            }
        }
        QCOMPARE(shown, found);
    }

    // Where an action goes, the dialect's actions with their summaries; where
    // an event goes, its events.
    void contextEntriesOfTheLanguage() {
        // Skipping the two tabs puts the caret at the start of the word `trigger`, where an action
        // is expected rather than an argument.
        const std::size_t action = aiText_.find("\t\ttrigger officer1 marchloop1") + 2;
        const std::vector<velmo::ContextEntry> actions = velmo::ContextEntries(
            pair(), nullptr, velmo::Dialect::Original, ScriptKind::Ai, action);
        // The count equals the whole vocabulary, so the word already standing behind the caret
        // does not narrow the list.
        QCOMPARE(actions.size(), velmo::Actions(ScriptKind::Ai, velmo::Dialect::Original).size());
        QVERIFY(!actions.front().detail.empty());
        // One tab is skipped here, which puts the caret at the start of an event header, one level
        // above the actions.
        const std::size_t event = aiText_.find("\tspawn") + 1;
        const std::vector<velmo::ContextEntry> events =
            velmo::ContextEntries(pair(), nullptr, velmo::Dialect::Extended, ScriptKind::Ai, event);
        QCOMPARE(events.size(), velmo::Events(ScriptKind::Ai, velmo::Dialect::Extended).size());
    }
};

// Supplies a `main` with a QCoreApplication and no GUI, so the test runs without a display. The
// include after it brings in the meta object code that Q_OBJECT needs for a class defined in a
// .cpp file.
QTEST_GUILESS_MAIN(PairLookupTest)
#include "PairLookupTest.moc"
