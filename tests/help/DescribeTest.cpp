// The texts of the hover tips: an action's and an event's documentation in
// each dialect, and what the word under the mouse names in a pair with its
// map, through the hover sources the windows ask. Each row names the lines
// the text must hold, in order, and the ones it must not.

#include "help/Describe.h"
#include "help/LanguageHover.h"
#include "scan/EntityIndex.h"
#include "workspace/Assist.h"
#include "workspace/Workspace.h"

#include <QtTest>

using velmo::Dialect;
using velmo::ScriptKind;

namespace {

// Latin-1 turns each byte into one character, so no byte of the text can be lost or merged in
// decoding. Empty lines are kept, which the hover row that looks for one relies on.
QStringList Lines(const std::string& text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size())).split('\n');
}

// Whether `text` holds each of `wanted` as a whole line, in that order, and
// none of `unwanted` anywhere.
void CheckLines(const std::string& text, const QStringList& wanted, const QStringList& unwanted) {
    const QStringList lines = Lines(text);
    // The search resumes after the last line found, so the order counts and a line wanted twice
    // must stand there twice. Other lines may lie between: for "a" then "b", the text "a x b" on
    // three lines passes and "b a" fails.
    qsizetype at = 0;
    for (const QString& line : wanted) {
        const qsizetype found = lines.indexOf(line, at);
        // A failing QVERIFY2 returns from this function only, not from the test that called it.
        // The tests therefore call CheckLines as their last step; anything after it would still
        // run.
        QVERIFY2(found >= 0, qPrintable("no line \"" + line + "\" in:\n" + lines.join('\n')));
        at = found + 1;
    }
    // Matched as a piece of the whole text, more strictly than the wanted lines: a fragment inside
    // a longer line is enough to fail.
    for (const QString& part : unwanted)
        QVERIFY2(!lines.join('\n').contains(part),
                 qPrintable("\"" + part + "\" in:\n" + lines.join('\n')));
}

// The map of the hover rows: each entity on lines of its own.
const char* const kMap = "{\n\"classname\" \"worldspawn\"\n}\n"
                         "{\n\"classname\" \"ai_soldier\"\n\"ainame\" \"nazi1\"\n"
                         "\"origin\" \"10 20 30\"\n}\n"
                         "{\n\"classname\" \"ai_marker\"\n\"targetname\" \"pier_1\"\n"
                         "\"origin\" \"128 -64 24\"\n}\n"
                         "{\n\"classname\" \"info_null\"\n\"targetname\" \"spot_null\"\n}\n"
                         "{\n\"classname\" \"script_mover\"\n\"scriptname\" \"crane\"\n}\n";

const char* const kAi = "player\n{\n\tspawn\n\t{\n\t\tgiveweapon weapon_luger\n\t}\n}\n"
                        "nazi1\n{\n\tspawn\n\t{\n\t\t@\n\t}\n\ttrigger alarm\n\t{\n\t}\n}\n";
const char* const kLevel = "crane\n{\n\ttrigger go\n\t{\n\t\t@\n\t}\n}\n";

// The language's tip over `offset` of the AI script `ai`, with the map
// above, read in the dialect of `choice`.
std::string LanguageTip(const QByteArray& ai, std::size_t offset,
                        velmo::DialectChoice choice = velmo::DialectChoice::Auto) {
    // The whole path of a real tip: the pair's texts and map go into a workspace, and the source
    // asks that workspace about an offset.
    velmo::Workspace workspace;
    workspace.SetDialectChoice(choice);
    workspace.SetText(ScriptKind::Ai, ai.toStdString());
    auto map = std::make_shared<velmo::PairMap>();
    map->entities = velmo::EntityIndex::Build(kMap);
    workspace.SetBesideMap(map);
    velmo::HoverSources sources;
    // The only source here, so the tip holds no problem messages; the hover test further down puts
    // the problems in front.
    sources.Add(std::make_shared<velmo::LanguageHover>(0));
    return velmo::HoverSources::Joined(sources.At(workspace, ScriptKind::Ai, offset));
}

} // namespace

// The tests go from the single texts to the whole tip. Some call ActionDoc, EventDoc, NameDoc or
// WrapLines directly with a dialect; the hover tests go through a workspace, where the place of
// the mouse decides what is described.
class DescribeTest : public QObject {
    Q_OBJECT

private slots:
    // The level column picks the script whose action is looked up, since the two kinds of script
    // have actions of their own, and the extended column picks the dialect it is described for.
    void actionDoc_data() {
        QTest::addColumn<bool>("level");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("absent");
        // clang-format off
        QTest::newRow("syntax, what it does, kinds and what stops it")
            << false << "gotomarker" << false
            << QStringList{"gotomarker <markername> [firetarget [noattack]] [nostop]",
                           "Runs the character to an ai_marker, optionally firing at a target on the way; done when the marker is reached.",
                           "  markername: an ai_marker's targetname",
                           "  firetarget: an entity's targetname or an AI's ainame (exact case) (optional)",
                           "  nostop: the word nostop (optional, anywhere after the required words)",
                           "Stops the game when it runs:",
                           "  without markername: \"AI scripting: gotomarker must have an targetname\"",
                           "  no ai_marker has the targetname markername: \"AI Scripting: can't find ai_marker with \"targetname\" = \"%s\"\"",
                           "  in the player's block (a crash)"}
            << QStringList{"Only"};
        // The same action as in the row before, described for the extended game: the name may end
        // in a star, and a marker that is not found is no longer among the things that stop the
        // game. The absent text proves that the original's rule does not leak in.
        QTest::newRow("the other dialect's own rules")
            << false << "gotomarker" << true
            << QStringList{"  markername: an ai_marker's targetname; a trailing * takes every name it begins",
                           "Stops the game when it runs:", "  in the player's block (a crash)"}
            << QStringList{"can't find ai_marker"};
        // One action with both kinds of stop. What fails at load is listed before what fails at
        // run time, each under its own heading.
        QTest::newRow("a stop at load")
            << false << "giveweapon" << false
            << QStringList{"giveweapon <weapon>", "Stops the level from loading:",
                           "  the first word of weapon is no item: \"RegisterItem: NULL\"",
                           "Stops the game when it runs:", "  without weapon (a crash)"}
            << QStringList{};
        // The slot is called eventname in the syntax line, and its description must use the same
        // word. The fragment "event:" is not part of "eventname:", so it catches only a
        // description under the other name.
        QTest::newRow("the syntax line's names for the slots")
            << true << "trigger" << false
            << QStringList{"trigger <name> <eventname>",
                           "  name: an AI's ainame (exact case) or an entity's scriptname, or player",
                           "  eventname: the name of a `trigger` event of that block",
                           "  without eventname: \"G_Scripting: trigger must have a name and an identifier\""}
            << QStringList{"event:"};
        // Each form has a syntax line of its own, while the keywords of all forms are gathered in
        // a single argument line.
        QTest::newRow("keywords of several forms")
            << true << "printlabel" << true
            << QStringList{"printlabel txt <text>", "printlabel on | off",
                           "  command: one of txt, param, state, on, off, format",
                           "Only the extended game has this action."}
            << QStringList{};
        // The notice comes first and the documentation still follows, so a reader learns what the
        // action would do. The closing line about the extended game would repeat the notice and
        // must be gone.
        QTest::newRow("an action the dialect lacks")
            << true << "printlabel" << false
            << QStringList{"'printlabel' is an action of the extended game only: the original game does not know it.",
                           "printlabel txt <text>"}
            << QStringList{"Only the extended game has this action."};
        // The syntax line shows the choice itself in place of a slot name, so the argument's line
        // has to bring its own name, state.
        QTest::newRow("a choice of two words")
            << false << "godmode" << false
            << QStringList{"godmode <on|off>", "  state: on or off"} << QStringList{};
        // The message has to stand on one line of the tip, since a line break inside it would look
        // like a new entry and the whole-line match would fail.
        QTest::newRow("a message of several lines, on one")
            << false << "playanim" << false
            << QStringList{"playanim <animation> <pausetime_ms> <legs|torso|both>   (characters of old-style models)",
                           "  without animation: \"AI Scripting: syntax error playanim <animation> <legs/torso/both>\""}
            << QStringList{};
        // An action without arguments must not show a placeholder for them.
        QTest::newRow("no arguments")
            << false << "resetscript" << false
            << QStringList{"resetscript", "Stops the game when it runs:"} << QStringList{"(none)"};
        // clang-format on
    }
    void actionDoc() {
        QFETCH(bool, level);
        QFETCH(QString, action);
        QFETCH(bool, extended);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, absent);
        // Looked up in any dialect, because one row asks the original game about an action that
        // only the extended one has; a lookup bound to that dialect could not supply the text.
        const velmo::ActionInfo* info = velmo::FindActionInAnyDialect(
            level ? ScriptKind::Level : ScriptKind::Ai, action.toStdString());
        // Stops before the pointer is dereferenced below, should the action be unknown.
        QVERIFY(info);
        CheckLines(velmo::ActionDoc(*info, extended ? Dialect::Extended : Dialect::Original), lines,
                   absent);
    }

    // There is no level column: the events are all looked up as those of the AI script.
    void eventDoc_data() {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QStringList>("lines");
        // clang-format off
        QTest::newRow("when it runs and how its words match")
            << "trigger" << false
            << QStringList{"trigger <name>",
                           "By `trigger AINAME NAME` in either script, by ai_trigger entities, and by target_script_trigger and func_invisible_user entities with an ainame key; built in: cameraInterrupt, quake, extended also endmap_bonus.",
                           "Its words, joined by single blanks, must equal the text it is fired with (in any case); an event without words runs for any text. The block's first event that matches runs, a later one never."};
        // In numbers, `pain 50` runs when the health falls from 80 to 40, as 50 is above 40 and at
        // most 80. It does not run on a fall from 80 to 60.
        QTest::newRow("a number against the health")
            << "pain" << false
            << QStringList{"pain <health>",
                           "Runs when its number is above the health now and at most the health before; without a number it runs on any pain. The block's first event that matches runs, a later one never."};
        // Since the words are not compared, a second playerstart in the block could never run, and
        // the text has to say so.
        QTest::newRow("words it does not read, in the player's block only")
            << "playerstart" << false
            << QStringList{"playerstart",
                           "Its words are not read: the block's first such event runs, a later one never.",
                           "The game fires it only in the player's block."};
        // The %d and %s are expected literally: the tip quotes the game's message as a format,
        // with no line or word filled in.
        QTest::newRow("a header that stops the level")
            << "statechange" << false
            << QStringList{"Stops the level from loading:",
                           "  a header word is no state (relaxed, query, alert, combat): \"AICast_ScriptParse(), Error (line %d): unknown state type '%s'.\""};
        // With the next row this shows both sides of one event: the original game gets a notice
        // ahead of the syntax, the extended game a remark that only it has the event.
        QTest::newRow("an event of the other dialect")
            << "stealthkill" << false
            << QStringList{"'stealthkill' is an event of the extended game only: the original game does not know it.",
                           "stealthkill [ainame]"};
        QTest::newRow("an event of one dialect")
            << "stealthkill" << true << QStringList{"Only the extended game has this event."};
        // clang-format on
    }
    void eventDoc() {
        QFETCH(QString, event);
        QFETCH(bool, extended);
        QFETCH(QStringList, lines);
        const velmo::EventInfo* info =
            velmo::FindEventInAnyDialect(ScriptKind::Ai, event.toStdString());
        // As with actions, a missing entry must end the test before it is dereferenced.
        QVERIFY(info);
        CheckLines(velmo::EventDoc(*info, extended ? Dialect::Extended : Dialect::Original), lines,
                   {});
    }

    // The tip over a word of the pair above, with the map above or none:
    // each row puts its line where '@' stands and the mouse on its '|'.
    void hover_data() {
        QTest::addColumn<bool>("level");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("withMap");
        QTest::addColumn<QStringList>("lines");
        // clang-format off
        QTest::newRow("an action's documentation")
            << false << QByteArray("goto|marker pier_1") << true
            << QStringList{"gotomarker <markername> [firetarget [noattack]] [nostop]"};
        // The first line comes from the action's argument, the second from the map. The line given
        // for an entity is that of its opening brace.
        QTest::newRow("a marker of the map")
            << false << QByteArray("gotomarker pi|er_1") << true
            << QStringList{"markername: an ai_marker's targetname",
                           "In the map: ai_marker at (128 -64 24), line 9 of the map"};
        // The mouse stands just behind the last letter, on the line break, and still counts as
        // being on the name.
        QTest::newRow("a marker the map lacks")
            << false << QByteArray("gotomarker pier_9|") << true
            << QStringList{"'pier_9' is not an ai_marker's targetname in the map"};
        // Two rules meet here. The block is found although the letter case differs, but the ainame
        // in the map must match exactly, so the tip names the near match and says why it does not
        // count.
        QTest::newRow("an AI in another letter case")
            << false << QByteArray("gotocast Na|zi1") << true
            << QStringList{"ainame: an AI's ainame (exact case), or player",
                           "Block 'nazi1': the AI script, line 8",
                           "'Nazi1' is not an AI's ainame (exact case) in the map; 'nazi1' (ai_soldier at (10 20 30), line 4 of the map) differs only in letter case, and this name must match exactly"};
        // One name can mean a script block and an entity of the map; both are reported, the block
        // first.
        QTest::newRow("a block and the map's character")
            << false << QByteArray("trigger naz|i1 alarm") << true
            << QStringList{"name: an AI's ainame (exact case) or an entity's scriptname, or player",
                           "Block 'nazi1': the AI script, line 8",
                           "In the map: ai_soldier at (10 20 30), line 4 of the map"};
        // The event is looked up in the block named by the word before it, so its tip depends on
        // two arguments.
        QTest::newRow("a block's trigger event")
            << false << QByteArray("trigger nazi1 ala|rm") << true
            << QStringList{"eventname: the name of a `trigger` event of that block",
                           "Event 'trigger alarm' of block 'nazi1': the AI script, line 14"};
        // The block exists but has no such event, which must be told apart from a block that is
        // missing.
        QTest::newRow("an event the block lacks")
            << false << QByteArray("trigger nazi1 wak|e") << true
            << QStringList{"Block 'nazi1' has no event 'trigger wake'"};
        // The entity is in the map file, yet naming it in a script is useless, so the tip adds
        // that to its place. It has no origin, hence no coordinates in the text.
        QTest::newRow("an entity the game removes at spawn")
            << false << QByteArray("alertentity spot|_null") << true
            << QStringList{"In the map: info_null, line 14 of the map; the game removes it at spawn, so no action finds it"};
        // The name is written without quotes, and the tip must take both words although the mouse
        // is on the second.
        QTest::newRow("a name of several words, read whole")
            << false << QByteArray("alertentity church do|or") << true
            << QStringList{"'church door' is not an entity's targetname or an AI's ainame in the map"};
        QTest::newRow("an item")
            << false << QByteArray("giveweapon weapon_lu|ger") << true
            << QStringList{"weapon: a weapon's classname (or pickup name)",
                           "Item 'weapon_luger': weapon, picked up as 'Luger'"};
        // The item exists and is described, but the action wants a weapon; the text must not pass
        // it off as one.
        QTest::newRow("an item that is no weapon")
            << false << QByteArray("giveweapon item_clip|board") << true
            << QStringList{"Item 'item_clipboard': clipboard; it gives no weapon"};
        QTest::newRow("a number names nothing")
            << false << QByteArray("wait 5|00") << true
            << QStringList{"duration_ms: milliseconds, or forever"};
        // Without a map nothing can be said to be missing, so the tip says that the name is not
        // known instead of calling it wrong.
        QTest::newRow("no map")
            << false << QByteArray("gotomarker pier|_1") << false
            << QStringList{"No map goes with the pair: what 'pier_1' names there is not known"};
        // An action without its arguments is a problem as well. The wanted empty line is the gap
        // between the two sources, and the syntax line has to follow it, which fails if the
        // documentation comes first.
        QTest::newRow("the problem first, then the action")
            << false << QByteArray("trig|ger") << true
            << QStringList{"", "trigger <name> <eventname>"};
        // The mouse is in the level script here, so the row also shows that a tip is made for the
        // script it is asked about.
        QTest::newRow("a scripted entity of the level script")
            << true << QByteArray("trigger cra|ne go") << true
            << QStringList{"Block 'crane': the level script, line 1",
                           "In the map: script_mover, line 18 of the map"};
        // clang-format on
    }
    void hover() {
        QFETCH(bool, level);
        QFETCH(QByteArray, line);
        QFETCH(bool, withMap);
        QFETCH(QStringList, lines);
        QByteArray ai(kAi);
        QByteArray script(kLevel);
        // Only the script under the mouse gets the row's line; the other one keeps its '@' as it
        // is.
        QByteArray& file = level ? script : ai;
        // Worked out while both signs are still there. The row's line will begin where '@' stands,
        // so "goto|marker pier_1" puts the mouse 4 bytes after that place. Taking the bar out
        // afterwards does not move what is before it.
        const qsizetype mouse = file.indexOf('@') + line.indexOf('|');
        line.remove(line.indexOf('|'), 1);
        file.replace("@", line);
        velmo::Workspace workspace;
        workspace.SetText(ScriptKind::Ai, ai.toStdString());
        workspace.SetText(ScriptKind::Level, script.toStdString());
        // With no map the workspace is left as it is, which is a different case from a map without
        // entities.
        if (withMap) {
            auto map = std::make_shared<velmo::PairMap>();
            map->entities = velmo::EntityIndex::Build(kMap);
            workspace.SetBesideMap(map);
        }
        velmo::HoverSources sources;
        // The order of adding is the order in the tip: problems have to come before the
        // documentation.
        sources.Add(std::make_shared<velmo::ProblemHover>());
        sources.Add(std::make_shared<velmo::LanguageHover>(0));
        const std::string text = velmo::HoverSources::Joined(
            sources.At(workspace, level ? ScriptKind::Level : ScriptKind::Ai, std::size_t(mouse)));
        CheckLines(text, lines, {});
    }

    // Over an event's header and a block's name, with the map above.
    void hoverOverHeadersAndBlocks_data() {
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QStringList>("lines");
        // clang-format off
        QTest::newRow("an event's name") << QByteArray("trigger alarm") << QStringList{"trigger <name>"};
        QTest::newRow("an event's word") << QByteArray("alarm") << QStringList{"trigger <name>"};
        // The line break belongs to the search word and ties it to the header line, where the name
        // is followed by nothing else.
        QTest::newRow("a block's character") << QByteArray("nazi1\n")
            << QStringList{"The character of this block: ai_soldier at (10 20 30), line 4 of the map"};
        QTest::newRow("the player's block") << QByteArray("player") << QStringList{"The player's block"};
        // clang-format on
    }
    void hoverOverHeadersAndBlocks() {
        QFETCH(QByteArray, word);
        QFETCH(QStringList, lines);
        QByteArray ai(kAi);
        // Puts an ordinary action where the marker sign was, so that the script around the header
        // reads normally.
        ai.replace("@", "wait 5");
        const qsizetype at = ai.indexOf(word);
        QVERIFY(at >= 0);
        // The mouse goes to the middle of the word. For "trigger alarm" that is 13 / 2 = 6, the
        // last letter of "trigger", so the row tests the event's name and not its word.
        CheckLines(LanguageTip(ai, std::size_t(at + word.size() / 2)), lines, {});
    }

    // A header of several names: the tip over one of them, and a name's
    // block found by any name of its header, in the game the pair is read in.
    void headerOfSeveralNames_data() {
        QTest::addColumn<QByteArray>("word"); // the mouse on its '|'
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QStringList>("lines");
        // clang-format off
        QTest::newRow("the second name")
            << QByteArray("nazi0 na|zi1") << true
            << QStringList{"One of the 2 names 'nazi0 nazi1' of this block: the character of each reads it",
                           "The character of this block: ai_soldier at (10 20 30), line 4 of the map"};
        // The same text read as the original game's: the tip still recognises the two names, but
        // says that this game does not read such a header.
        QTest::newRow("the second name in the original game")
            << QByteArray("nazi0 na|zi1") << false
            << QStringList{"One of the 2 names 'nazi0 nazi1' of this block: only the extended game's AI script reads a header of several names"};
        // The block is found by the second name of its header, and the line given is that of the
        // header, 1.
        QTest::newRow("the block of the second name")
            << QByteArray("gotocast na|zi1") << true
            << QStringList{"Block 'nazi1': the AI script, line 1"};
        QTest::newRow("an event of the block of the second name")
            << QByteArray("trigger nazi1 ala|rm") << true
            << QStringList{"Event 'trigger alarm' of block 'nazi1': the AI script, line 3"};
        // clang-format on
    }
    void headerOfSeveralNames() {
        QFETCH(QByteArray, word);
        QFETCH(bool, extended);
        QFETCH(QStringList, lines);
        QByteArray ai = "nazi0 nazi1\n{\n\ttrigger alarm\n\t{\n\t}\n}\n"
                        "player\n{\n\tspawn\n\t{\n\t\tgotocast nazi1\n"
                        "\t\ttrigger nazi1 alarm\n\t}\n}\n";
        const qsizetype bar = word.indexOf('|');
        // The place of the bar is taken first, because remove changes the word itself. For "nazi0
        // na|zi1" the bar is at 8 and the cleaned word begins at 0, so the mouse lands on offset
        // 8, inside the second name.
        const qsizetype mouse = ai.indexOf(word.remove(bar, 1)) + bar;
        CheckLines(
            LanguageTip(ai, std::size_t(mouse),
                        extended ? velmo::DialectChoice::Extended : velmo::DialectChoice::Original),
            lines, {});
    }

    // Names read only by the extended game: a prefix, self*.
    void namesOfTheExtendedGame_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("text");
        // clang-format off
        QTest::newRow("a prefix") << "gotomarker" << QByteArray("pier*")
            << "Every ai_marker whose targetname begins with 'pier': 1 in the map, the first 'pier_1', ai_marker at (128 -64 24), line 9 of the map";
        QTest::newRow("a prefix of nothing") << "gotomarker" << QByteArray("dock*")
            << "No name in the map begins with 'dock'";
        QTest::newRow("the caller") << "trigger" << QByteArray("self*")
            << "self*: the character whose script runs it";
        // clang-format on
    }
    void namesOfTheExtendedGame() {
        QFETCH(QString, action);
        QFETCH(QByteArray, name);
        QFETCH(QString, text);
        // Bound to the extended dialect, unlike the lookups above, because the names in these rows
        // have a meaning only there.
        const velmo::ActionInfo* info =
            velmo::FindAction(ScriptKind::Ai, Dialect::Extended, action.toStdString());
        QVERIFY(info);
        const velmo::ScriptModel ai = velmo::ReadScript(kAi, ScriptKind::Ai);
        const velmo::ScriptModel level = velmo::ReadScript(kLevel, ScriptKind::Level);
        const velmo::EntityIndex map = velmo::EntityIndex::Build(kMap);
        // Asks for the text of a single name without a workspace. The action's first argument
        // tells NameDoc what kind of name to look for, so a marker prefix is sought among the
        // ai_markers.
        const std::string said =
            velmo::NameDoc({ai, level}, &map, Dialect::Extended, ScriptKind::Ai,
                           info->MainForm(Dialect::Extended)->arguments[0], name.toStdString());
        // The whole text is compared, so an extra line would fail here, where CheckLines would let
        // it pass.
        QCOMPARE(QString::fromStdString(said), text);
    }

    // All rows are wrapped at 10 characters. "one two" takes 7 and " three" would make it 13, so
    // the line breaks there.
    void wrapLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wrapped");
        // clang-format off
        QTest::newRow("short lines stay") << "one two\n  three" << "one two\n  three";
        QTest::newRow("at a blank") << "one two three four" << "one two\n  three\n  four";
        // A continued line is indented two blanks more than the line it continues: two become four
        // here, and none became two in the row above.
        QTest::newRow("an indented line") << "  aaa bbb ccc" << "  aaa bbb\n    ccc";
        // A word is never cut: its 12 characters stay whole on a line that is too long, and the
        // break comes at the next blank.
        QTest::newRow("a word longer than the line") << "abcdefghijkl mn" << "abcdefghijkl\n  mn";
        // clang-format on
    }
    void wrapLines() {
        QFETCH(QString, text);
        QFETCH(QString, wrapped);
        QCOMPARE(QString::fromStdString(velmo::WrapLines(text.toStdString(), 10)), wrapped);
    }
};

// No application object is created, so a test added here must not depend on one, or on an event
// loop.
QTEST_APPLESS_MAIN(DescribeTest)
#include "DescribeTest.moc"
