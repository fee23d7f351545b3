// The checks of actions and events in both dialects, one family of checks
// per table: the vocabulary, the names of the map, items and keywords, the
// player's block, the limits; and the dialect a pair is read in.

#include "check/ActionArguments.h"
#include "check/Dialect.h"
#include "check/ScriptCheck.h"
#include "scan/EntityIndex.h"
#include "tests/check/CheckNotation.h"

#include <QtTest>

using velmo::test::Lines;

namespace {

// A map of two AI characters (one named in capitals), markers, a door, a
// scripted lift, a bell, and entities the game does not find by name.
const QByteArray kMap = Lines({
    "{",                                        //
    "\"classname\" \"worldspawn\"",             //
    "}",                                        //
    "{",                                        //
    "\"classname\" \"ai_soldier\"",             //
    "\"ainame\" \"Nazi1\"",                     //
    "}",                                        //
    "{",                                        //
    "\"classname\" \"ai_soldier\"",             //
    "\"ainame\" \"guard\"",                     //
    "}",                                        //
    "{",                                        //
    "\"classname\" \"ai_marker\"",              //
    "\"targetname\" \"post1\"",                 //
    "}",                                        //
    "{",                                        //
    "\"classname\" \"ai_marker\"",              //
    "\"targetname\" \"road_a\"",                //
    "}",                                        //
    "{",                                        //
    "\"classname\" \"func_door\"",              //
    "\"targetname\" \"gate\"",                  //
    "}",                                        //
    "{",                                        //
    "\"classname\" \"script_mover\"",           //
    "\"scriptname\" \"lift\"",                  //
    "\"targetname\" \"lift_t\"",                //
    "}",                                        //
    "{",                                        //
    "\"classname\" \"target_speaker\"",         //
    "\"targetname\" \"bell\"",                  //
    "}",                                        //
    "{",                                        //
    "\"classname\" \"info_null\"",              //
    "\"targetname\" \"nullspot\"",              //
    "}",                                        //
    "{",                                        //
    "\"classname\" \"path_corner_2\"",          //
    "\"targetname\" \"corner2\"",               //
    "}",                                        //
    "{",                                        //
    "\"classname\" \"info_train_spline_main\"", //
    "\"targetname\" \"spline1\"",               //
    "}",                                        //
    "{",                                        //
    "\"classname\" \"func_door\"",              //
    "\"targetname\" \"mp_door\"",               //
    "\"notsingle\" \"1\"",                      //
    "}",                                        //
    "{",                                        //
    "\"classname\" \"func_door\"",              //
    "\"targetname\" \"sp_door\"",               //
    "\"notsingle\" \"0\"",                      //
    "}",                                        //
});

// A block of one `spawn` event holding `actions`, the first on line 5.
QByteArray Spawn(const char* block, std::initializer_list<const char*> actions) {
    QByteArray text = QByteArray(block) + "\n{\n\tspawn\n\t{\n";
    for (const char* action : actions)
        text += QByteArray("\t\t") + action + "\n";
    return text + "\t}\n}\n";
}

// "ai 5 error unknown-marker".
QStringList Reports(const std::vector<velmo::ScriptProblem>& problems) {
    // The order of the problems is kept, and string lists compare in order, so a row states which
    // problem comes first as well as which ones there are.
    QStringList reports;
    for (const velmo::ScriptProblem& problem : problems)
        reports << velmo::test::Brief(problem) + ' ' +
                       QString::fromLatin1(problem.Code().data(), qsizetype(problem.Code().size()));
    return reports;
}

// Turns the tables' word for the game into a choice. It starts as Auto, so the result is defined
// whatever the lookup does with a word it does not know.
velmo::DialectChoice ChoiceOf(const QString& name) {
    velmo::DialectChoice choice = velmo::DialectChoice::Auto;
    velmo::DialectChoiceFromName(name.toStdString(), choice);
    return choice;
}

// The columns every table has.
void Columns() {
    // Rows must stream their values in this order and with these types. Qt Test stores a plain
    // literal as a QString, which suits the game column; scripts and mentions have to be wrapped
    // as QByteArray to match theirs.
    QTest::addColumn<QString>("game"); // auto, original or extended
    QTest::addColumn<QByteArray>("ai");
    QTest::addColumn<QByteArray>("level");
    QTest::addColumn<bool>("withMap");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QByteArray>("mentions"); // in the first report's message
}

} // namespace

// Feeds script texts written in the rows to the checker and compares the problems it returns with
// short forms such as "ai 5 error unknown-action". Five of the table tests share check(). The
// others have bodies of their own because they look at something else: the problems left after the
// structure's, the arguments one action gets, and the dialect chosen with its reason.
class ActionCheckTest : public QObject {
    Q_OBJECT

    void check() {
        // check() stands outside the slots, so Qt Test does not run it as a test, while QFETCH
        // still finds the row of the slot that called it. A failed comparison returns from here
        // only, so a slot should do nothing after the call.
        QFETCH(QString, game);
        QFETCH(QByteArray, ai);
        QFETCH(QByteArray, level);
        QFETCH(bool, withMap);
        QFETCH(QStringList, reports);
        QFETCH(QByteArray, mentions);
        const velmo::EntityIndex index = velmo::EntityIndex::Build(velmo::test::View(kMap));
        // A row without a map passes a null index. The tables then expect no reports on names
        // missing from the map, and expect blocks to be checked whether or not an entity reads
        // them.
        const std::vector<velmo::ScriptProblem> problems =
            velmo::CheckPair(velmo::test::View(ai), velmo::test::View(level),
                             withMap ? &index : nullptr, ChoiceOf(game));
        const QByteArray described = velmo::test::Described(problems);
        // Only a mismatch prints the full descriptions, since the short forms do not say why a
        // problem was found.
        if (Reports(problems) != reports)
            qInfo().noquote() << described;
        // This must come before front() below: a row that sets mentions has to expect at least one
        // report, so that a list which passes here is not empty.
        QCOMPARE(Reports(problems), reports);
        // A message has to stay on one line even when a script has a line break inside a name. The
        // full description may run over several lines, as the row on the missing event expects.
        for (const velmo::ScriptProblem& problem : problems)
            QVERIFY2(problem.message.find_first_of("\r\n") == std::string::npos,
                     problem.message.c_str());
        if (!mentions.isEmpty())
            QVERIFY2(
                velmo::test::Bytes(velmo::DescribeProblem(problems.front())).contains(mentions),
                described);
    }

private slots:
    // Names of actions and events: unknown ones stop the level from loading,
    // in the blocks the game reads.
    void vocabulary_data() {
        Columns();
        const QByteArray none;
        // clang-format off
        QTest::newRow("a misspelt action, with the nearest names")
            << "auto" << Spawn("guard", {"gotocats Nazi1"}) << none << true
            << QStringList{"ai 5 error unknown-action"}
            << QByteArray("Unknown action 'gotocats' in the AI script (did you mean 'gotocast'?): the game stops loading the level here");
        // The choice overrides what the pair itself shows. Under auto, giveperk makes the pair
        // extended and the problem is gone, as the row after next expects.
        QTest::newRow("an action only the extended game has, read as the original game")
            << "original" << Spawn("guard", {"giveperk perk_scavenger"}) << none << true
            << QStringList{"ai 5 error other-dialect"}
            << QByteArray("Only the extended game has the action 'giveperk': the original game stops loading the level here");
        QTest::newRow("the same read as the extended game")
            << "extended" << Spawn("guard", {"giveperk perk_scavenger"}) << none << true << QStringList{} << none;
        QTest::newRow("the automatic dialect follows the pair")
            << "auto" << Spawn("guard", {"giveperk perk_scavenger"}) << none << true << QStringList{} << none;
        QTest::newRow("actions compare in any case")
            << "auto" << Spawn("guard", {"GotoCast Nazi1", "WAIT 5"}) << none << true << QStringList{} << none;
        QTest::newRow("a block no entity of the map reads is not checked")
            << "auto" << Spawn("zombie", {"dance 1"}) << none << true << QStringList{} << none;
        QTest::newRow("without a map every block counts")
            << "auto" << Spawn("zombie", {"dance 1"}) << none << false
            << QStringList{"ai 5 error unknown-action"} << QByteArray("'dance'");
        QTest::newRow("a misspelt event")
            << "auto" << Lines({"guard", "{", "\tenemysigth", "\t{", "\t}", "}"}) << none << true
            << QStringList{"ai 3 error unknown-event"} << QByteArray("(did you mean 'enemysight'?)");
        QTest::newRow("the original game reads a second name of a header as an event")
            << "original" << Lines({"guard Nazi1", "{", "\tspawn", "\t{", "\t}", "}"}) << none << true
            << QStringList{"ai 1 error several-names"}
            << QByteArray("the original game reads 'Nazi1' as an event of 'guard'");
        QTest::newRow("an event only the extended game has, read as the original game")
            << "original" << Lines({"guard", "{", "\trespawn", "\t{", "\t}", "}"}) << none << true
            << QStringList{"ai 3 error other-dialect"} << QByteArray("Only the extended game has the event 'respawn'");
        // The two kinds of script have separate events: the name suggested for the AI script in
        // the row on 'enemysigth' is unknown in a level script.
        QTest::newRow("a level script's event the AI script has")
            << "auto" << none << Lines({"lift", "{", "\tenemysight", "\t{", "\t}", "}"}) << true
            << QStringList{"level 3 error unknown-event"} << QByteArray("in the level script");
        // The first word is a state, so the report comes from the second one.
        QTest::newRow("a statechange word that is no state")
            << "auto" << Lines({"guard", "{", "\tstatechange relaxed sleepy", "\t{", "\t}", "}"}) << none << true
            << QStringList{"ai 3 error unknown-state"}
            << QByteArray("'sleepy' is no state (relaxed, query, alert or combat): the game stops loading the level (\"AICast_ScriptParse(), Error: unknown state type 'sleepy'.\")");
        // Combat with a capital passes too, so states compare in any letter case.
        QTest::newRow("statechange words of one letter pass")
            << "auto" << Lines({"guard", "{", "\tstatechange a Combat", "\t{", "\t}", "}"}) << none << true
            << QStringList{} << none;
        // The message speaks of the level not loading, so the line need not run for the error to
        // strike.
        QTest::newRow("giveweapon of no item stops the level from loading")
            << "auto" << Spawn("guard", {"giveweapon weapon_lugr"}) << none << true
            << QStringList{"ai 5 error unknown-item-at-load"}
            << QByteArray("no item has the pickup name or classname 'weapon_lugr' (did you mean 'weapon_luger'?): the game stops loading the level (\"RegisterItem: NULL\")");
        QTest::newRow("giveweapon of an ammo's name gives its weapon")
            << "auto" << Spawn("guard", {"giveweapon 9mm"}) << none << true << QStringList{} << none;
        // item_health is a known item, so its name passes; the lack of a weapon number is reported
        // under a code of its own.
        QTest::newRow("giveweapon of an item without a weapon number")
            << "auto" << Spawn("guard", {"giveweapon item_health"}) << none << true
            << QStringList{"ai 5 error not-a-weapon"} << QByteArray("unknown weapon");
        QTest::newRow("directives are the extended game's, not actions")
            << "auto" << Spawn("guard", {"#if g_gameskill == 1", "wait 5", "#else", "wait 6", "#endif"}) << none << true
            << QStringList{} << none;
        QTest::newRow("the original game reads a directive as an action")
            << "original" << Spawn("guard", {"#if g_gameskill == 1", "wait 5", "#endif"}) << none << true
            << QStringList{"ai 5 error unknown-action", "ai 7 error unknown-action"} << QByteArray("'#if'");
        // clang-format on
    }
    void vocabulary() { check(); }

    // Directives where the game honours them are not read as blocks, events
    // or actions by these checks (the structure's reading of directives is
    // not theirs: only their own problems count here).
    void directives_data() {
        QTest::addColumn<QByteArray>("ai");
        QTest::addColumn<QStringList>("reports");
        // clang-format off
        QTest::newRow("a directive around blocks is no block")
            << Lines({"#if g_gameskill == 1", "guard", "{", "\tspawn", "\t{", "\t}", "}", "#endif"})
            << QStringList{};
        QTest::newRow("a directive around events is no event")
            << Lines({"guard", "{", "#if g_gameskill == 1", "\tspawn", "\t{", "\t\twait 5", "\t}", "#else",
                      "\tspawn", "\t{", "\t\twiat 5", "\t}", "#endif", "}"})
            << QStringList{"ai 11 error unknown-action"};
        // clang-format on
    }
    void directives() {
        QFETCH(QByteArray, ai);
        QFETCH(QStringList, reports);
        // The result may hold problems of the scripts' structure beside those of the checks, so it
        // cannot be compared with the row yet.
        std::vector<velmo::ScriptProblem> problems =
            velmo::CheckPair(velmo::test::View(ai), {}, nullptr, velmo::DialectChoice::Auto);
        const velmo::ScriptModel model =
            velmo::ReadScript(velmo::test::View(ai), velmo::ScriptKind::Ai);
        // The same text was read on its own above, and whatever equals a problem of that reading
        // is taken out. This relies on CheckPair handing such problems on unchanged; an altered
        // one might no longer compare equal and would stay in the list.
        std::erase_if(problems, [&](const velmo::ScriptProblem& problem) {
            return std::find(model.problems.begin(), model.problems.end(), problem) !=
                   model.problems.end();
        });
        QCOMPARE(Reports(problems), reports);
    }

    // Names an action looks up in the map, each by its kind and letter
    // case; only with a map.
    void mapNames_data() {
        Columns();
        const QByteArray none;
        // clang-format off
        QTest::newRow("gotocast of an AI the map lacks")
            << "auto" << Spawn("guard", {"gotocast nobody"}) << none << true
            << QStringList{"ai 5 error unknown-ainame"}
            << QByteArray("'gotocast nobody': no AI character of the map has the ainame 'nobody': the game stops when it runs this line (\"AI Scripting: can't find AI cast with \"ainame\" = \"nobody\"\")");
        // An ainame given as an argument must match exactly, unlike action names and marker names.
        // The message quotes the map's spelling, so the difference in case can be seen.
        QTest::newRow("gotocast of an AI in another letter case")
            << "auto" << Spawn("guard", {"gotocast nazi1"}) << none << true
            << QStringList{"ai 5 error unknown-ainame"} << QByteArray("(the map has 'Nazi1', and an ainame must match in exact case)");
        QTest::newRow("a block header in another case is read")
            << "auto" << Spawn("NAZI1", {"gotocast guard"}) << none << true << QStringList{} << none;
        // kMap has no entity for the player, yet the name is accepted.
        QTest::newRow("gotocast of the player")
            << "auto" << Spawn("guard", {"gotocast player"}) << none << true << QStringList{} << none;
        QTest::newRow("nothing is unknown without a map")
            << "auto" << Spawn("guard", {"gotocast nobody", "gotomarker nowhere", "alertentity nothing"}) << none << false
            << QStringList{} << none;
        QTest::newRow("a marker the map lacks stops the original game")
            << "original" << Spawn("guard", {"gotomarker nowhere"}) << none << true
            << QStringList{"ai 5 error unknown-marker"} << QByteArray("no ai_marker of the map has the targetname 'nowhere'");
        // The script is the one of the row above. Only the outcome differs: where the game stops
        // the problem is an error, where the line merely does nothing it is a warning, so the
        // severity depends on the dialect.
        QTest::newRow("the extended game passes over it")
            << "extended" << Spawn("guard", {"gotomarker nowhere"}) << none << true
            << QStringList{"ai 5 warning unknown-marker"} << QByteArray(", so the line does nothing");
        QTest::newRow("a marker in any case; a door is no marker")
            << "original" << Spawn("guard", {"runtomarker POST1", "walktomarker gate"}) << none << true
            << QStringList{"ai 6 error unknown-marker"} << QByteArray("'gate'");
        QTest::newRow("the extended game's trailing '*' makes a prefix")
            << "extended" << Spawn("guard", {"gotomarker road_*", "gotomarker lane_*"}) << none << true
            << QStringList{"ai 6 warning unknown-marker"} << QByteArray("a targetname that starts with 'lane_'");
        // The classname decides: nullspot is an info_null and is not found, while corner2, a
        // path_corner_2, still counts in the original game. The row on the extended game below
        // expects corner2 to be gone as well.
        QTest::newRow("entities removed at spawn are not found")
            << "original" << Spawn("guard", {"alertentity nullspot", "alertentity corner2"}) << none << true
            << QStringList{"ai 5 error unknown-name"} << QByteArray("'nullspot'");
        // The value counts and not just the presence of the key: mp_door has notsingle 1 and is
        // reported, sp_door has notsingle 0 and passes.
        QTest::newRow("entities single player never spawns are not found")
            << "original" << Spawn("guard", {"alertentity mp_door", "alertentity sp_door"}) << none << true
            << QStringList{"ai 5 error unknown-name"} << QByteArray("'mp_door'");
        QTest::newRow("the extended game removes more of them")
            << "extended" << none << Spawn("lift", {"alertentity corner2", "followspline 0 spline1 100"}) << true
            << QStringList{"level 5 warning unknown-targetname"} << QByteArray("'corner2'");
        QTest::newRow("a spline the map lacks")
            << "extended" << none << Spawn("lift", {"followspline 0 spline9 100"}) << true
            << QStringList{"level 5 error unknown-spline"} << QByteArray("no info_train_spline_main of the map has the targetname 'spline9'");
        // In a level script an unknown name after trigger is an error. The AI script's trigger,
        // two rows down, gets only a warning for the same action line.
        QTest::newRow("a level script's trigger of no entity")
            << "auto" << none << Spawn("lift", {"trigger nobody go"}) << true
            << QStringList{"level 5 error unknown-name"} << QByteArray("G_Scripting: trigger has unknown name: nobody");
        // The trigger reaches from one script into the other: guard is a block of the AI script,
        // and it holds spawn but no 'trigger go'. The text after the line break points to that
        // block, so the description covers both places.
        QTest::newRow("a level script's trigger of an event its block lacks")
            << "auto" << Spawn("guard", {"wait 5"}) << Spawn("lift", {"trigger guard go"}) << true
            << QStringList{"level 5 warning missing-event"} << QByteArray("block 'guard' has no event 'trigger go', so the line does nothing\n  line 1 of the AI script: block 'guard'");
        QTest::newRow("an AI script's trigger of an unknown name does nothing")
            << "auto" << Spawn("guard", {"trigger nobody go"}) << none << true
            << QStringList{"ai 5 warning unknown-name"} << QByteArray(", so the line does nothing");
        QTest::newRow("a name over two lines, in the game's message on one")
            << "original" << Spawn("guard", {"alertentity \"big\ngate\""}) << none << true
            << QStringList{"ai 5 error unknown-name"} << QByteArray("cannot find targetname \"big\\x0agate\"");
        QTest::newRow("mount: the whole argument text is the name")
            << "auto" << Spawn("guard", {"mount gate", "mount gate now"}) << none << true
            << QStringList{"ai 6 error unknown-targetname"} << QByteArray("'gate now'");
        QTest::newRow("changeainame of a block the file lacks")
            << "auto" << Spawn("guard", {"changeainame Nazi2"}) << none << true
            << QStringList{"ai 5 warning unknown-block"} << QByteArray("no block 'Nazi2' in this file");
        // clang-format on
    }
    void mapNames() { check(); }

    // Words of the action itself: missing ones, keywords, numbers, items.
    void words_data() {
        // All rows here run without a map, so the problems depend on the text and the dialect
        // alone.
        Columns();
        const QByteArray none;
        // clang-format off
        QTest::newRow("a missing duration")
            << "auto" << Spawn("guard", {"wait"}) << none << false
            << QStringList{"ai 5 error missing-argument"} << QByteArray("'wait': the duration_ms is missing (wait <duration_ms|forever>");
        // trigger takes the word of an event after the name, yet with both missing only the first
        // gap is reported.
        QTest::newRow("one missing argument per line")
            << "auto" << none << Spawn("lift", {"trigger"}) << false
            << QStringList{"level 5 error missing-argument"} << QByteArray("the name is missing");
        QTest::newRow("a word outside its keyword list")
            << "auto" << Spawn("guard", {"godmode maybe", "godmode ON"}) << none << false
            << QStringList{"ai 5 error keyword"} << QByteArray("'maybe' is not one of 'on' or 'off'");
        // 8 is the first index above the range and 7 the last inside it, so a limit off by one in
        // either direction fails this row.
        QTest::newRow("an accum index outside 0-7")
            << "auto" << Spawn("guard", {"accum 8 set 1", "accum 7 set 1"}) << none << false
            << QStringList{"ai 5 error index-range"} << QByteArray("accum buffer is outside range (0 - 7)");
        QTest::newRow("an item the list lacks")
            << "auto" << Spawn("player", {"selectweapon weapon_lugr"}) << none << false
            << QStringList{"ai 5 error unknown-item"} << QByteArray("(did you mean 'weapon_luger'?)");
        QTest::newRow("a quoted pickup name keeps its quotes for giveweapon")
            << "auto" << Spawn("player", {"giveweapon \"Dynamite Weapon\"", "giveweapon weapon_dynamite"}) << none << false
            << QStringList{"ai 5 error unknown-item"}
            << QByteArray("(the action reads the quotes as part of the name: write it without them, or better the item's classname)");
        QTest::newRow("an item of the extended game's list only")
            << "original" << Spawn("player", {"selectweapon weapon_snooper"}) << none << false
            << QStringList{"ai 5 error unknown-item"} << none;
        // The action itself is the error: the report depends neither on a map nor on whether
        // soldier1 exists.
        QTest::newRow("an action that always stops the game")
            << "auto" << Spawn("guard", {"spawncast soldier1"}) << none << false
            << QStringList{"ai 5 error always-fatal"} << QByteArray("spawncast is no longer functional");
        // The arguments are 69 bytes long. The first 63 end inside the word 'ever', after 'eve',
        // and the last 6 bytes, 'r keep', are lost. The message quotes the text on both sides of
        // the cut.
        QTest::newRow("the original game cuts an AI action's arguments to 63 bytes")
            << "original" << Spawn("guard", {"print this line of the script says rather more than the game will ever keep"}) << none << false
            << QStringList{"ai 5 warning arguments-cut"} << QByteArray("keeps only the first 63 bytes of an action's arguments, so it reads them up to 'an the game will eve' and drops 'r keep'");
        QTest::newRow("the extended game keeps them")
            << "extended" << Spawn("guard", {"print this line of the script says rather more than the game will ever keep"}) << none << false
            << QStringList{} << none;
        // The cut applies to AI actions in the original game: the same 69 bytes pass under the
        // extended game in the row above and in a level script here.
        QTest::newRow("the level script keeps them")
            << "original" << none << Spawn("lift", {"print this line of the script says rather more than the game will ever keep"}) << false
            << QStringList{} << none;
        // clang-format on
    }
    void words() { check(); }

    // Actions only the player's block may run, and those it may not.
    void playerBlock_data() {
        // The rows cover two opposite rules: savegame works in the player's block only, while
        // fireattarget and gotocast need an AI character.
        Columns();
        const QByteArray none;
        // clang-format off
        QTest::newRow("savegame in an AI's block")
            << "auto" << Spawn("guard", {"savegame"}) << none << true
            << QStringList{"ai 5 error player-block-only"} << QByteArray("savegame attempted on a non-player");
        QTest::newRow("savegame in the player's block")
            << "auto" << Spawn("player", {"savegame"}) << none << true << QStringList{} << none;
        QTest::newRow("fireattarget in the player's block")
            << "auto" << Spawn("player", {"fireattarget gate"}) << none << true
            << QStringList{"ai 5 error not-in-player-block"} << QByteArray("fireattarget called for non-AI character");
        // This is a warning because the crash is held to be likely and not certain. For
        // fireattarget, in the row above, the message names a definite complaint, and the problem
        // is an error.
        QTest::newRow("a less certain crash warns")
            << "auto" << Spawn("player", {"gotocast guard"}) << none << true
            << QStringList{"ai 5 warning not-in-player-block"} << QByteArray("the game likely crashes when it runs this line");
        // clang-format on
    }
    void playerBlock() { check(); }

    // The limits of each dialect.
    void limits_data() {
        Columns();
        const QByteArray none;
        const auto events = [](int count) {
            QByteArray text = "guard\n{\n\tattributes\n\t{\n\t\tfov 90\n\t}\n";
            for (int i = 0; i < count; ++i)
                text += "\ttrigger t" + QByteArray::number(i) + "\n\t{\n\t}\n";
            return text + "}\n";
        };
        const auto actions = [](int count, bool directive) {
            QByteArray text = "guard\n{\n\tspawn\n\t{\n";
            if (directive)
                text += "#if g_gameskill == 1\n\t\twait 1\n#endif\n";
            for (int i = 0; i < count; ++i)
                text += "\t\twait 5\n";
            return text + "\t}\n}\n";
        };
        // clang-format off
        QTest::newRow("64 events and attributes in the original game")
            << "original" << events(64) << none << false << QStringList{} << none;
        QTest::newRow("65 events in the original game")
            << "original" << events(65) << none << false << QStringList{"ai 199 error too-many-events"}
            << QByteArray("Event 65 of block 'guard': the original game holds 64 events in one block and stops here");
        QTest::newRow("128 events in the extended game")
            << "extended" << events(128) << none << false << QStringList{} << none;
        QTest::newRow("129 events in the extended game")
            << "extended" << events(129) << none << false << QStringList{"ai 391 error too-many-events"} << none;
        // 63 actions are the most that pass. The game stops on reaching 64 and not on going past
        // it, unlike the limit on events, where 64 still fit in the original game.
        QTest::newRow("63 actions") << "original" << actions(63, false) << none << false << QStringList{} << none;
        QTest::newRow("the 64th action stops both games")
            << "extended" << actions(64, false) << none << false << QStringList{"ai 68 error too-many-actions"}
            << QByteArray("Action 64 in event 'spawn' of block 'guard': the game stops at 64 actions in one event");
        // 62 plain actions and the one inside #if make 63. If the #if and #endif lines counted as
        // well, the sum would be 65 and the row would get a report.
        QTest::newRow("directive lines are no actions")
            << "extended" << actions(62, true) << none << false << QStringList{} << none;
        QTest::newRow("with directives the count depends on the settings")
            << "extended" << actions(63, true) << none << false << QStringList{"ai 70 warning too-many-actions"}
            << QByteArray("when g_gameskill == 1: the game stops at 64 actions in one event (under other settings the event holds fewer)");
        // clang-format on
    }
    void limits() { check(); }

    // An action line read as the game reads it: the arguments its function
    // gets, and the file's word each slot's argument stands in.
    void actionArguments_data() {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("taken"); // "slot=argument@word of the line"
        // clang-format off
        QTest::newRow("words, optional slots and a keyword")
            << "original" << QByteArray("gotocast Nazi1 gate noattack")
            << QStringList{"ainame=Nazi1@1", "firetarget=gate@2", "noattack=noattack@3"};
        // The one slot of alertentity takes the rest of the line, so the quotes come back around
        // 'big gate', and 'now' becomes part of the name. The slot is placed at the word where
        // that text begins.
        QTest::newRow("the whole text, a quoted name put back in quotes")
            << "original" << QByteArray("alertentity \"big gate\" now")
            << QStringList{"name=\"big gate\" now@1"};
        // gotocast takes its arguments word by word, so the quotes are gone from the name, while
        // the positions still match the words of the line.
        QTest::newRow("a quoted word read as words again")
            << "original" << QByteArray("gotocast \"Nazi1\" gate")
            << QStringList{"ainame=Nazi1@1", "firetarget=gate@2"};
        // 70 letters go in and 63 come out, the same limit as in words_data. The slot still points
        // to the whole word in the file.
        QTest::newRow("the original game cuts the text")
            << "original" << QByteArray("print " + QByteArray(70, 'x'))
            << QStringList{"text=" + QString(63, 'x') + "@1"};
        // clang-format on
    }
    void actionArguments() {
        QFETCH(QString, game);
        QFETCH(QByteArray, line);
        QFETCH(QStringList, taken);
        const QByteArray text = Spawn("guard", {line.constData()});
        const velmo::ScriptModel model =
            velmo::ReadScript(velmo::test::View(text), velmo::ScriptKind::Ai);
        // The frame made by Spawn() holds no action of its own, so one line must give exactly one
        // action; front() below relies on that.
        QCOMPARE(model.actions.size(), std::size_t(1));
        const velmo::ScriptAction& action = model.actions.front();
        velmo::ActionArguments read;
        // Any word but original means extended here, so a row has to name a dialect: auto would
        // not be worked out from the text.
        const velmo::Dialect dialect =
            game == "original" ? velmo::Dialect::Original : velmo::Dialect::Extended;
        QVERIFY(velmo::ReadActionArguments(model, action, dialect, read));
        // The loop reads the names of the slots through form, so it must be set before going on.
        QVERIFY(read.form != nullptr);
        QStringList found;
        for (std::size_t s = 0; s < read.form->arguments.size(); ++s) {
            // An optional slot the line leaves out has no argument; skipping it keeps the list to
            // what the action was really given.
            if (!read.binding.Has(int(s)))
                continue;
            const std::string_view argument = read.binding.Word(read.args, int(s));
            // SlotWord and firstWord both count words from the start of the file, so their
            // difference is the place within the line. The action's name is 0, which puts Nazi1 of
            // the first row at 1.
            found << QString::fromLatin1(read.form->arguments[s].name.data(),
                                         qsizetype(read.form->arguments[s].name.size())) +
                         '=' + QString::fromLatin1(argument.data(), qsizetype(argument.size())) +
                         '@' + QString::number(read.SlotWord(int(s)) - action.firstWord);
        }
        QCOMPARE(found, taken);
    }

    // The dialect a pair is read in, and why.
    void dialect_data() {
        // The reason is compared as a whole, so these texts pin its exact wording, together with
        // the line and the script it names.
        QTest::addColumn<QString>("game");
        QTest::addColumn<QByteArray>("ai");
        QTest::addColumn<QByteArray>("level");
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("reason");
        const QByteArray none;
        // clang-format off
        QTest::newRow("a pair of the original game")
            << "auto" << Spawn("guard", {"wait 5"}) << Spawn("lift", {"wait 5"}) << "original"
            << "nothing in the pair needs the extended game";
        QTest::newRow("an action only the extended game has")
            << "auto" << Spawn("guard", {"wait 5", "giveperk perk_scavenger"}) << none << "extended"
            << "the extended game's action 'giveperk' (line 6 of the AI script)";
        QTest::newRow("an event only the extended game has")
            << "auto" << Lines({"guard", "{", "\twave_start", "\t{", "\t}", "}"}) << none << "extended"
            << "the extended game's event 'wave_start' (line 3 of the AI script)";
        // A sign in either script decides for both, since a pair is read in a single dialect. Here
        // the AI script alone would have stayed original.
        QTest::newRow("a directive in the level script")
            << "auto" << Spawn("guard", {"wait 5"}) << Spawn("lift", {"#if g_gameskill == 2", "wait 5", "#endif"})
            << "extended" << "the directive '#if' (line 5 of the level script)";
        // The directive stands before the first block, so signs of the extended game count outside
        // blocks too.
        QTest::newRow("a directive between blocks")
            << "auto" << Lines({"#if g_gameskill == 2", "guard", "{", "}", "#endif"}) << none << "extended"
            << "the directive '#if' (line 1 of the AI script)";
        QTest::newRow("a block header of several names")
            << "auto" << Lines({"guard_1 guard_2 guard_3", "{", "\tspawn", "\t{", "\t}", "}"}) << none << "extended"
            << "the block header of several names 'guard_1 guard_2 guard_3' (line 1 of the AI script)";
        // In contrast to the row above, the second word, spawn, is the name of an event. The line
        // is then taken as a header that lacks its brace, not as a header of several names, and
        // the pair stays original.
        QTest::newRow("a block without its brace before an event on its line")
            << "auto" << Lines({"guard spawn", "{", "}", "}"}) << none << "original"
            << "nothing in the pair needs the extended game";
        // A choice wins over the text, in this row and the next: giveperk does not make this pair
        // extended, and the next pair is extended although nothing in it asks for that.
        QTest::newRow("the original game chosen")
            << "original" << Spawn("guard", {"giveperk perk_scavenger"}) << none << "original" << "chosen for this pair";
        QTest::newRow("the extended game chosen")
            << "extended" << Spawn("guard", {"wait 5"}) << none << "extended" << "chosen for this pair";
        // clang-format on
    }
    void dialect() {
        QFETCH(QString, game);
        QFETCH(QByteArray, ai);
        QFETCH(QByteArray, level);
        QFETCH(QString, dialect);
        QFETCH(QString, reason);
        // Each text is read as its own kind of script, and an absent level script as an empty one,
        // because DialectOf works on the two models and not on the raw texts.
        const velmo::ScriptModel aiModel =
            velmo::ReadScript(velmo::test::View(ai), velmo::ScriptKind::Ai);
        const velmo::ScriptModel levelModel =
            velmo::ReadScript(velmo::test::View(level), velmo::ScriptKind::Level);
        const velmo::PairDialect found = velmo::DialectOf(aiModel, levelModel, ChoiceOf(game));
        QCOMPARE(QString::fromLatin1(velmo::DialectName(found.dialect).data()), dialect);
        QCOMPARE(QString::fromStdString(found.reason), reason);
    }
};

// No window is involved, so this main creates only a QCoreApplication and the tests can run
// without a display. The moc file is needed because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(ActionCheckTest)
#include "ActionCheckTest.moc"
