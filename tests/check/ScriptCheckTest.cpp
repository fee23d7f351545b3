// The checker's rules, one row each: a small pair (and a map for the rows
// that need one) and the problems expected, by file, line and severity.

#include "check/ScriptCheck.h"
#include "scan/EntityIndex.h"
#include "tests/check/CheckNotation.h"

#include <QtTest>

using velmo::test::Lines;

namespace {

// A map naming one AI, one scripted entity and one target.
const QByteArray kMap = Lines({
    "{",                              //
    "\"classname\" \"worldspawn\"",   //
    "}",                              //
    "{",                              //
    "\"ainame\" \"Guard\"",           //
    "\"classname\" \"ai_soldier\"",   //
    "}",                              //
    "{",                              //
    "\"scriptname\" \"lift\"",        //
    "\"classname\" \"script_mover\"", //
    "}",                              //
    "{",                              //
    "\"targetname\" \"gate\"",        //
    "\"classname\" \"func_door\"",    //
    "}",                              //
});

// A literal's bytes, NUL bytes included.
template <std::size_t N> QByteArray Raw(const char (&text)[N]) {
    // The array's size counts the literal's own closing NUL, so one is taken off. Giving the
    // length keeps the NUL bytes inside the text, where a plain conversion from a C string would
    // stop at the first.
    return QByteArray(text, N - 1);
}

// A block of one event holding `actions` actions.
QByteArray EventWithActions(int actions) {
    QByteArray text = "soldier\n{\n\tspawn\n\t{\n";
    for (int i = 0; i < actions; ++i)
        text += "\t\twait " + QByteArray::number(i) + "\n";
    return text + "\t}\n}\n";
}

// A block holding `events` events, after an AI's attributes when asked.
QByteArray BlockWithEvents(int events, bool attributes = false) {
    QByteArray text = "soldier\n{\n";
    if (attributes)
        text += "\tattributes\n\t{\n\t\taim_skill 0.5\n\t}\n";
    // The number in each name keeps the headers apart, so no row built this way also gets a
    // warning for a repeated event.
    for (int i = 0; i < events; ++i)
        text += "\ttrigger t" + QByteArray::number(i) + "\n\t{\n\t}\n";
    return text + "}\n";
}

// An event of 40 actions and, for each test of `branches` ("g_x == 0|g_y ==
// 1"), an `#if` of 20 more.
QByteArray ActionsUnder(const QByteArray& branches) {
    QByteArray text = "a\n{\n\tspawn\n\t{\n" + QByteArray("\t\twait 1\n").repeated(40);
    for (const QByteArray& test : branches.split('|'))
        text += "#if " + test + "\n" + QByteArray("\t\twait 2\n").repeated(20) + "#endif\n";
    return text + "\t}\n}\n";
}

} // namespace

class ScriptCheckTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives both files of a pair, the map and the complete list of reports, so an extra
    // report fails a row as much as a missing one. An empty "mentions" leaves the message
    // unchecked.
    void rules_data() {
        QTest::addColumn<QByteArray>("ai");
        QTest::addColumn<QByteArray>("level");
        QTest::addColumn<QByteArray>("map");      // empty: no map loaded
        QTest::addColumn<QStringList>("reports"); // "ai 3 error"
        QTest::addColumn<QByteArray>("mentions"); // in the first report's message

        const QByteArray none;
        const QByteArray player = Lines(
            {"player", "{", "\tspawn", "\t{", "\t}", "", "\ttrigger alarm", "\t{", "\t}", "}"});

        // clang-format off
        // Files that read clean.
        QTest::newRow("an empty file") << none << none << none << QStringList{} << none;
        // The braces in the two comments do not pair up inside either one, so counting them would
        // bring a report.
        QTest::newRow("comments and blanks only")
            << Lines({"// a comment { with a brace", "", "/* a } comment", "over lines */", "\t "}) << none << none
            << QStringList{} << none;
        QTest::newRow("the smallest block") << Lines({"player", "{", "}"}) << none << none << QStringList{} << none;
        // Each line but the last few carries a brace that must not count, one of them in the
        // middle of a quoted word. Compare the later row whose quoted word begins with '{', which
        // does count.
        QTest::newRow("comments and quoted words that hold braces")
            << Lines({"player // {", "{", "\tspawn // }", "\t{", "\t\tprint \"a { and a }\"", "\t\t/* } { */",
                      "\t\twait 5 // }", "\t}", "}"})
            << none << none << QStringList{} << none;
        QTest::newRow("a quoted word that spans lines inside an action's line")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\tprint \"two", "lines\" }", "}"}) << none << none
            << QStringList{"ai 6 error"} << QByteArray("argument");
        QTest::newRow("a quoted word that spans lines, the brace on the next line")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\tprint \"two", "lines\"", "\t}", "}"}) << none << none
            << QStringList{} << none;
        QTest::newRow("a comment that spans lines inside an action's line")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\twait 5 /* a comment", "\t\tover two lines */ }", "}"})
            << none << none << QStringList{"ai 6 error"} << QByteArray("argument");
        // With the break hidden in the comment, 'trigger' has its two arguments, 'player' and
        // 'alarm', and the event it names exists in the block above.
        QTest::newRow("words after a comment that spans lines are still arguments")
            << Lines({"player", "{", "\ttrigger alarm", "\t{", "\t}", "\tspawn", "\t{", "\t\ttrigger /* the",
                      "\t\talarm */ player alarm", "\t}", "}"})
            << none << none << QStringList{} << none;
        QTest::newRow("a line break ends an action's arguments")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\ttrigger", "\t\tplayer alarm", "\t}", "}"}) << none << none
            << QStringList{"ai 5 error", "ai 6 error"} << QByteArray("'trigger'");
        // The same bare 'trigger' that is an error among actions, as in the row above, brings no
        // report here.
        QTest::newRow("an AI's attributes hold no actions")
            << Lines({"soldier", "{", "\tattributes", "\t{", "\t\taim_skill 0.5", "\t\ttrigger", "\t}", "}"})
            << none << none << QStringList{} << none;
        // The '}' after 0.5 closes the attributes though it shares their line. After an action's
        // words it would be an argument, so line ends matter to actions but not to attributes.
        QTest::newRow("attributes on one line")
            << Lines({"soldier", "{", "\tattributes { aim_skill 0.5 }", "\tspawn", "\t{", "\t}", "}"})
            << none << none << QStringList{} << none;
        QTest::newRow("attributes in the level script are an event")
            << none << Lines({"lift", "{", "\tattributes", "\t{", "\t\ttrigger", "\t}", "}"}) << none
            << QStringList{"level 3 error", "level 5 error"} << QByteArray("Unknown event 'attributes' in the level script");
        // A word that merely starts with '{' opens the block, so the reading goes on and the extra
        // character earns a warning, not an error.
        QTest::newRow("'{7' opens a block")
            << Lines({"soldier", "{7", "\tspawn", "\t{", "\t}", "}"}) << none << none
            << QStringList{"ai 2 warning"} << QByteArray("'{7'");
        // As with '{7', the first character decides for an event's end. Attributes are stricter,
        // as a row in the second table shows.
        QTest::newRow("'}x' closes an event")
            << Lines({"soldier", "{", "\tspawn", "\t{", "\t}x", "}"}) << none << none
            << QStringList{"ai 5 warning"} << QByteArray("'}x'");
        QTest::newRow("quoted braces are braces")
            << Lines({"soldier", "\"{\"", "\tspawn", "\t\"{\"", "\t\"}\"", "\"}\""}) << none << none
            << QStringList{} << none;
        // The brace counts at the start of a word only, so 'spawn{' opens nothing and the event is
        // left without its '{'.
        QTest::newRow("a brace inside a word is no brace")
            << Lines({"soldier", "{", "\tspawn{", "\t\twait 5", "\t}", "}"}) << none << none
            << QStringList{"ai 3 error"} << QByteArray("'spawn{' is one word");
        // Outside quotes these bytes part words like blanks, so the text reads as player { spawn {
        // and so on. Inside the quoted word the byte is kept as text.
        QTest::newRow("bytes above 127 between words")
            << QByteArray("\xbd// a comment after a stray byte\nplayer\xa0{\xff" "spawn\xe9{\n\t\tprint \"caf\xe9 ok\"\n}\xa0}\n")
            << none << none << QStringList{} << none;
        // A warning is enough: the events after the name are still read, and the report goes to
        // the name's line rather than to the first event.
        QTest::newRow("a block without its '{'")
            << Lines({"soldier", "\tspawn", "\t{", "\t}", "}"}) << none << none
            << QStringList{"ai 1 warning"} << QByteArray("'soldier'");
        // Four '{' stand against two '}', and yet nothing is reported, because a '{' in the place
        // of an event's header is skipped by the block's own reading.
        QTest::newRow("extra '{' where an event starts are passed over")
            << Lines({"soldier", "{", "{", "\tspawn", "\t{", "\t}", "\t{", "}"}) << none << none
            << QStringList{} << none;
        // No action stands between the braces, so there is no action line to take the '}' as an
        // argument and it closes the event.
        QTest::newRow("an event on one line")
            << Lines({"soldier", "{", "\tspawn { }", "\tdeath", "\t{", "\t}", "}"}) << none << none
            << QStringList{} << none;
        QTest::newRow("CR LF line ends")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\ttrigger player", "\t}", "}", "soldier", "{"}, "\r\n")
            << none << none << QStringList{"ai 5 error", "ai 8 error"} << none;
        QTest::newRow("CR-only line ends: the first action's line runs to the end")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\ttrigger alarm", "\t}", "}", "soldier", "{"}, "\r")
            << none << none << QStringList{"ai 5 error"} << QByteArray("A CR alone ends the line of 'trigger'");
        // Nothing else is wrong in this text: with LF line ends it would read clean, so the report
        // must come from the line ends alone.
        QTest::newRow("a CR alone does not end an action's line")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\twait 5", "\t}", "}"}, "\r")
            << none << none << QStringList{"ai 5 error"} << QByteArray("only a LF is): it reads the '}' after it as one more word of the action");
        QTest::newRow("mixed line ends")
            << QByteArray("player\r\n{\n\tspawn\r\t{\r\n\t\ttrigger player\n\t}\r}\n") << none << none
            << QStringList{"ai 5 error"} << none;

        // The mistakes that stop the game.
        QTest::newRow("a block name on the file's last line")
            << Lines({"player", "{", "}", "soldier"}) << none << none
            << QStringList{"ai 4 error"} << QByteArray("'soldier' has no body");
        // With no line end after the name, the result must be the same as when one follows it.
        QTest::newRow("a block name at the very end")
            << QByteArray("player\n{\n}\nsoldier") << none << none << QStringList{"ai 4 error"} << none;
        QTest::newRow("the last block not closed")
            << Lines({"player", "{", "\tspawn", "\t{", "\t}", "}", "", "soldier", "{", "\tspawn", "\t{", "\t}"})
            << none << none << QStringList{"ai 8 error"} << QByteArray("'soldier' is never closed");
        QTest::newRow("a block not closed before the next block")
            << Lines({"player", "{", "\tspawn", "\t{", "\t}", "", "soldier", "{", "\tspawn", "\t{", "\t}", "}"})
            << none << none << QStringList{"ai 1 error"} << QByteArray("'player' is never closed: the game reads 'soldier' as one of its events (an event it does not know)\n  line 7: 'soldier', read as an event\n  line 7: where the game stops for 'player' (unknown event: 'soldier')");
        QTest::newRow("a block not closed before a block on one line")
            << Lines({"player {", "\tspawn {", "\t}", "soldier {", "\tspawn {", "\t}", "}"})
            << none << none << QStringList{"ai 1 error"} << QByteArray("line 4: 'soldier', read as an event\n  line 4: where the game stops for 'player' (unknown event: 'soldier')");
        // With no indentation to go by, the open block must be found from the words and braces
        // alone: four '{' against three '}'.
        QTest::newRow("a block not closed, nothing indented")
            << Lines({"player", "{", "spawn", "{", "}", "soldier", "{", "spawn", "{", "}", "}"})
            << none << none << QStringList{"ai 1 error"} << QByteArray("'player'");
        // An empty block has the shape of an empty event, so both 'a' and 'b' fit inside 'player',
        // and the trouble appears only when the file ends.
        QTest::newRow("the last block not closed before empty blocks")
            << Lines({"player", "{", "\tspawn", "\t{", "\t}", "", "a", "{", "}", "b", "{", "}"})
            << none << none << QStringList{"ai 1 error"} << QByteArray("reads 'a' as one of its events, and the file ends inside it\n  line 7: 'a', read as an event");
        QTest::newRow("a block not closed before empty blocks and a block")
            << Lines({"player", "{", "\tspawn", "\t{", "\t}", "a", "{", "}", "a", "{", "}", "b", "{", "\tspawn", "\t{", "\t}", "}"})
            << none << none << QStringList{"ai 1 error", "ai 9 warning"} << QByteArray("reads 'a' as one of its events (an event it does not know)\n  line 6: 'a', read as an event\n  line 6: where the game stops for 'player' (unknown event: 'a')");
        QTest::newRow("an event without its '{'")
            << Lines({"player", "{", "\tspawn", "\t\twait 5", "\t}", "\tdeath", "\t{", "\t}", "}"})
            << none << none << QStringList{"ai 3 error"} << QByteArray("'spawn wait 5' as its header");
        QTest::newRow("an empty event without its '{'")
            << Lines({"player", "{", "\tspawn", "\t}", "}"}) << none << none << QStringList{"ai 3 error"} << none;
        // Without the missing '}', 'death' stands among the actions of 'spawn'. The event left
        // open is named, not the word that was misread.
        QTest::newRow("an event not closed before the next event")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\twait 5", "\tdeath", "\t{", "\t}", "}"})
            << none << none << QStringList{"ai 3 error"} << QByteArray("'spawn' of block 'player' is never closed");
        // An action's words run to the end of its line, so this '}' becomes an argument of 'wait'.
        // The correct block after it must not be reported too.
        QTest::newRow("a '}' after an action's words closes nothing")
            << Lines({"player", "{", "\tspawn { wait 5 }", "}", "soldier", "{", "\tspawn", "\t{", "\t}", "}"})
            << none << none << QStringList{"ai 3 error"} << QByteArray("one more argument to the game, not an end, so block");
        // '5}' does not start with a brace, so it is neither a close for the event nor a separate
        // word.
        QTest::newRow("a '}' glued to a word closes nothing")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\twait 5}", "}"})
            << none << none << QStringList{"ai 5 error"} << QByteArray("'5}'");
        QTest::newRow("a '}' where a block name is expected")
            << Lines({"player", "{", "}", "}", "soldier", "{", "}"}) << none << none
            << QStringList{"ai 4 error"} << QByteArray("no block is open");
        QTest::newRow("a '{' where a block name is expected")
            << Lines({"player", "{", "}", "{", "\tspawn", "\t{", "\t}", "}"}) << none << none
            << QStringList{"ai 4 error"} << QByteArray("where a block name is expected");
        QTest::newRow("a '}' meant as the '{' after a name")
            << Lines({"player", "}", "{", "\tspawn", "\t{", "\t}", "}"}) << none << none
            << QStringList{"ai 2 error"} << QByteArray("meant as '{'");
        // The position decides the message: first on its line, the '{' stands where an action's
        // name belongs. The next row has it after an action's words.
        QTest::newRow("a '{' first on its line among actions")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\twait 5", "\t\t{", "\t\twait 6", "\t}", "}"})
            << none << none << QStringList{"ai 6 error"} << QByteArray("among the actions of event 'spawn'");
        // To the block's own character the '{' is an argument, but a reader that skips the block
        // counts it as a brace that nothing closes.
        QTest::newRow("a '{' after an action's words")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\twait 5 {", "\t}", "}"})
            << none << none << QStringList{"ai 5 error"} << QByteArray("after the words of 'wait'");
        // Quotes do not hide a brace that begins the word, so this counts as an opening one. The
        // quoted "a { and a }" in an earlier row begins with a letter and does not.
        QTest::newRow("a quoted '{' after an action's words")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\tprint \"{ hello\"", "\t}", "}"})
            << none << none << QStringList{"ai 5 error"} << QByteArray("'\"{ hello\"'");
        QTest::newRow("the file ends inside an event")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\twait 5"}) << none << none
            << QStringList{"ai 1 error"} << QByteArray("inside its event 'spawn', which is not closed either\n  line 3: the event");
        QTest::newRow("the file ends in an event header")
            << Lines({"player", "{", "\tspawn"}) << none << none << QStringList{"ai 1 error"} << QByteArray("header");
        QTest::newRow("a quoted word without its closing quote")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\tprint \"hello", "\t}", "}"}) << none << none
            << QStringList{"ai 5 error"} << QByteArray("closing quote");
        // Handled like the open quote: the report names the place where the comment starts, since
        // the missing braces are its result.
        QTest::newRow("a comment without its end")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\t/* wait 5", "\t}", "}"}) << none << none
            << QStringList{"ai 5 error"} << QByteArray("'/*'");
        // Between blocks the open comment hides nothing that is still needed, so it brings no
        // report.
        QTest::newRow("an unclosed comment between blocks")
            << Lines({"player", "{", "}", "/* the end"}) << none << none << QStringList{} << none;
        // 'trigger' needs a block's name and an event's name. One argument is as much an error as
        // none.
        QTest::newRow("'trigger' with one argument")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\ttrigger player", "\t}", "}"}) << none << none
            << QStringList{"ai 5 error"} << QByteArray("'trigger player'");
        // Action names match in any letter case, so the upper-case word is held to the same rule,
        // here in the level script.
        QTest::newRow("'TRIGGER' without arguments")
            << none << Lines({"lift", "{", "\tspawn", "\t{", "\t\tTRIGGER", "\t}", "}"}) << none
            << QStringList{"level 5 error"} << none;
        // No block is called 'nobody', but without a map the checker cannot tell whether an entity
        // of that name exists, so it says nothing.
        QTest::newRow("'trigger' with two arguments and no map") << none
            << Lines({"lift", "{", "\tspawn", "\t{", "\t\ttrigger nobody anything", "\t}", "}"}) << none
            << QStringList{} << none;

        // The limits of the original game.
        QTest::newRow("63 actions in an event") << EventWithActions(63) << none << none << QStringList{} << none;
        QTest::newRow("64 actions in an event")
            << EventWithActions(64) << none << none << QStringList{"ai 68 error"} << QByteArray("64 actions");
        QTest::newRow("64 events in a block") << BlockWithEvents(64) << none << none << QStringList{} << none;
        QTest::newRow("65 events in a block")
            << BlockWithEvents(65) << none << none << QStringList{"ai 195 error"} << QByteArray("64 events");

        // The game passes over these in silence.
        QTest::newRow("attributes hold more than 64 lines") << QByteArray("soldier\n{\n\tattributes\n\t{\n" +
            QByteArray("\t\tfov 90\n").repeated(70) + "\t}\n}\n") << none << none << QStringList{} << none;
        // The text has to come through Raw, or it would end at the NUL. Between blocks the byte
        // only ends the reading early, so this is a warning although 'soldier' is lost.
        QTest::newRow("a NUL byte between blocks")
            << Raw("player\n{\n}\n\0\nsoldier\n{\n}\n") << none << none
            << QStringList{"ai 4 warning"} << QByteArray("NUL");
        // The same byte inside an event leaves the event and its block open, so here it is an
        // error.
        QTest::newRow("a NUL byte inside a block")
            << Raw("player\n{\n\tspawn\n\t{\n\t\twait\0 5\n\t}\n}\n") << none << none
            << QStringList{"ai 5 error"} << QByteArray("ends inside event 'spawn' of block 'player'");
        // Nothing but further NUL bytes follows, so no script text is lost and there is nothing to
        // report.
        QTest::newRow("NUL bytes at the end")
            << Raw("player\n{\n}\n\0\0\0") << none << none << QStringList{} << none;
        // An empty word reads as the end of the script. Inside an event that leaves the block
        // open, which makes it an error.
        QTest::newRow("an empty quoted word inside an event")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\tprint \"\"", "\t}", "}"}) << none << none
            << QStringList{"ai 5 error"} << QByteArray("empty quoted word");
        // Between blocks an early end is a proper end, so this is only a warning, even though
        // 'soldier' after it is not read.
        QTest::newRow("an empty quoted word between blocks")
            << Lines({"player", "{", "}", "\"\"", "soldier", "{", "}"}) << none << none
            << QStringList{"ai 4 warning"} << QByteArray("reads no further");
        // Two reports fall on one line, the error before the warning. The message checked is the
        // first report's, so that order matters here.
        QTest::newRow("a word of 1024 bytes")
            << QByteArray("player\n{\n\tspawn\n\t{\n\t\tprint " + QByteArray(1024, 'x') + "\n\t}\n}\n") << none << none
            << QStringList{"ai 5 error", "ai 5 warning"} << QByteArray("1024 bytes");
        // One byte shorter and the error is gone; what stays is the warning that the original game
        // keeps 63 bytes of the word.
        QTest::newRow("a word of 1023 bytes")
            << QByteArray("player\n{\n\tspawn\n\t{\n\t\tprint " + QByteArray(1023, 'x') + "\n\t}\n}\n") << none << none
            << QStringList{"ai 5 warning"} << QByteArray("the original game keeps only the first 63 bytes");
        // The limit met at 1024 bytes does not apply to a quoted word, so 2000 bytes bring just
        // the warning.
        QTest::newRow("a quoted word of 2000 bytes")
            << QByteArray("player\n{\n\tspawn\n\t{\n\t\tprint \"" + QByteArray(2000, 'x') + "\"\n\t}\n}\n") << none
            << none << QStringList{"ai 5 warning"} << none;
        QTest::newRow("a '{' inside attributes")
            << Lines({"soldier", "{", "\tattributes", "\t{", "\t{", "\t\tfov 90", "\t}", "}"}) << none << none
            << QStringList{"ai 5 error"} << QByteArray("inside the attributes of block 'soldier': its own character passes over it, but it opens a brace for every other character");
        // One more '}' evens the count at three each for those who skip the block, so the error
        // becomes a warning.
        QTest::newRow("a '{' inside attributes closed again")
            << Lines({"soldier", "{", "\tattributes", "\t{", "\t{", "\t\tfov 90", "\t}", "}", "}"}) << none << none
            << QStringList{"ai 5 warning"} << QByteArray("inside the attributes");
        // The message points back to the first block with the name as it is spelled there, so both
        // spellings appear.
        QTest::newRow("a second block of a name, case ignored")
            << Lines({"soldier", "{", "}", "SOLDIER", "{", "}"}) << none << none
            << QStringList{"ai 4 warning"} << QByteArray("'SOLDIER': only the first block of a name runs\n  line 1: the first block 'soldier'");
        QTest::newRow("blocks of one name in both files") << Lines({"lift", "{", "}"}) << Lines({"lift", "{", "}"})
            << none << QStringList{} << none;
        // Headers are compared by their words, without regard to case or quotes, so Pain "30"
        // repeats pain 30.
        QTest::newRow("a repeated event header, case ignored")
            << Lines({"soldier", "{", "\tpain 30", "\t{", "\t}", "\tPain \"30\"", "\t{", "\t}", "}"}) << none << none
            << QStringList{"ai 6 warning"} << QByteArray("'Pain \"30\"'");
        QTest::newRow("events that differ in a parameter")
            << Lines({"soldier", "{", "\tpain 30", "\t{", "\t}", "\tpain 60", "\t{", "\t}", "}"}) << none << none
            << QStringList{} << none;
        QTest::newRow("a trigger of an event its block lacks")
            << player + Lines({"soldier", "{", "\tspawn", "\t{", "\t\ttrigger player alarm", "\t\ttrigger Player Nothing",
                               "\t}", "}"})
            << none << none << QStringList{"ai 16 warning"} << QByteArray("no event 'trigger Nothing'");
        QTest::newRow("a trigger across the files")
            << player + Lines({"soldier", "{", "\tspawn", "\t{", "\t\ttrigger lift up", "\t\ttrigger lift down", "\t}", "}"})
            << Lines({"lift", "{", "\ttrigger up", "\t{", "\t\ttrigger player alarm", "\t\ttrigger player spawn", "\t}", "}"})
            << none << QStringList{"ai 16 warning", "level 6 warning"} << QByteArray("block 'lift' has no event 'trigger down', so the line does nothing\n  line 1 of the level script: block 'lift'");
        // Only the first 'lift' runs, and it is empty, so the trigger finds no event though the
        // second 'lift' has it. Both the repeat and the lost trigger are reported.
        QTest::newRow("a trigger of an event only a second block has")
            << Lines({"lift", "{", "}", "lift", "{", "\ttrigger up", "\t{", "\t}", "}"})
            << Lines({"door", "{", "\tspawn", "\t{", "\t\ttrigger lift up", "\t}", "}"}) << none
            << QStringList{"ai 4 warning", "level 5 warning"} << none;

        // With a map.
        QTest::newRow("a trigger of a map's AI without a block")
            << Lines({"player", "{", "\tspawn", "\t{", "\t\ttrigger Guard alarm", "\t}", "}"}) << none << kMap
            << QStringList{"ai 5 warning"} << QByteArray("no block 'Guard' in the pair");
        // The map's scriptname is "lift" and the trigger says 'LIFT': scriptnames match in any
        // case, so what is missing is the block and not the entity.
        QTest::newRow("a trigger of a map's scripted entity without a block")
            << player + Lines({"Guard", "{", "\tspawn", "\t{", "\t\ttrigger LIFT up", "\t}", "}"}) << none << kMap
            << QStringList{"ai 15 warning"} << QByteArray("no block 'LIFT' in the pair, so the line does nothing");
        // 'gate' is in the map as a targetname only, and a trigger does not look there. The
        // alertentity row further on accepts the same name.
        QTest::newRow("a trigger of a name neither the pair nor the map has")
            << player + Lines({"Guard", "{", "\tspawn", "\t{", "\t\ttrigger gate open", "\t}", "}"}) << none << kMap
            << QStringList{"ai 15 warning"} << QByteArray("no entity of the map has 'gate' as its ainame or scriptname, so the line does nothing");
        // An ainame must match exactly, unlike a scriptname, and a miss is an error here where the
        // rows above give warnings.
        QTest::newRow("a trigger of an AI in another letter case")
            << none << Lines({"lift", "{", "\tspawn", "\t{", "\t\ttrigger guard alarm", "\t}", "}"}) << kMap
            << QStringList{"level 5 error"} << QByteArray("(the map has 'Guard', and an ainame must match in exact case)");
        // The map names no 'player', but the pair has a block of that name with the event wanted,
        // which is enough.
        QTest::newRow("a trigger of a block the map lacks")
            << player + Lines({"Guard", "{", "\tspawn", "\t{", "\t\ttrigger player alarm", "\t}", "}"}) << none << kMap
            << QStringList{} << none;
        // 'alertentity' looks at targetnames and ainames, both without regard to case, so 'GATE'
        // and 'guard' are both found.
        QTest::newRow("alertentity of a target and of an AI, case ignored")
            << Lines({"Guard", "{", "\tspawn", "\t{", "\t\talertentity GATE", "\t\talertentity guard", "\t}", "}"})
            << none << kMap << QStringList{} << none;
        // 'lift' is in the map as a scriptname, which 'alertentity' does not look at.
        QTest::newRow("alertentity of a name the map lacks")
            << Lines({"Guard", "{", "\tspawn", "\t{", "\t\talertentity lift", "\t}", "}"}) << none << kMap
            << QStringList{"ai 5 error"} << QByteArray("'lift'");
        // The same script as in the row above: without a map there are no names to check against,
        // so the error goes away.
        QTest::newRow("alertentity of an unknown name without a map")
            << Lines({"Guard", "{", "\tspawn", "\t{", "\t\talertentity lift", "\t}", "}"}) << none << none
            << QStringList{} << none;
        // The block belongs to an AI of the map, so its words are checked. The misspelt event does
        // not stop the check of the action inside it.
        QTest::newRow("unknown events and actions")
            << Lines({"Guard", "{", "\tenemysigth", "\t{", "\t\tdance_wildly 3", "\t}", "}"}) << none
            << kMap << QStringList{"ai 3 error", "ai 5 error"} << QByteArray("Unknown event 'enemysigth' in the AI script (did you mean 'enemysight'?)");
        // The map has no 'soldier' by ainame or scriptname, as "ai_soldier" is a classname, so the
        // unknown words here can do no harm and are left alone.
        QTest::newRow("a block no entity of the map reads is not checked")
            << Lines({"soldier", "{", "\tinspectfriendlycombatend", "\t{", "\t\tdance_wildly 3", "\t}", "}"}) << none
            << kMap << QStringList{} << none;
        // clang-format on
    }

    void rules() {
        QFETCH(QByteArray, ai);
        QFETCH(QByteArray, level);
        QFETCH(QByteArray, map);
        QFETCH(QStringList, reports);
        QFETCH(QByteArray, mentions);

        // The index is built even from empty text, but an empty map is then passed on as a null
        // pointer. That keeps "no map loaded" apart from "a map without the name".
        const velmo::EntityIndex index = velmo::EntityIndex::Build(velmo::test::View(map));
        const std::vector<velmo::ScriptProblem> problems = velmo::CheckPair(
            velmo::test::View(ai), velmo::test::View(level), map.isEmpty() ? nullptr : &index);
        const QByteArray described = velmo::test::Described(problems);
        // QCOMPARE leaves the function when it fails, so the full messages have to be printed
        // before it.
        if (velmo::test::Briefs(problems) != reports)
            qInfo().noquote() << described;
        QCOMPARE(velmo::test::Briefs(problems), reports);
        // Taking the first problem is sound only because the lists were compared above: a row that
        // gives "mentions" must also expect at least one report.
        if (!mentions.isEmpty())
            QVERIFY2(
                velmo::test::Bytes(velmo::DescribeProblem(problems.front())).contains(mentions),
                described);
    }

    // Files as the game reads them for every character, in a dialect: a
    // mistake is an error where some character's reading stops because of
    // it; the game's directives, block headers of several names and limits.
    void asTheGameReads_data() {
        // These rows have a dialect in place of the map, so names that only a map could settle
        // stay unchecked.
        QTest::addColumn<QByteArray>("ai");
        QTest::addColumn<QByteArray>("level");
        QTest::addColumn<int>("dialect");
        QTest::addColumn<QStringList>("reports"); // "ai 3 error"
        QTest::addColumn<QByteArray>("mentions"); // in the first report's message
        const QByteArray none;
        const int original = int(velmo::Dialect::Original);
        const int extended = int(velmo::Dialect::Extended);

        // clang-format off
        // Where the game stops for some characters only.
        QTest::newRow("a '}' after words: its block's own reading takes it as an argument, every other reader as a close")
            << Raw("a\n{\nspawn\n{\nwait 1 }\n}\n}\n") << none << original << QStringList{"ai 5 error"}
            << QByteArray("'}' after the words of 'wait' is one more of them to block 'a''s own character, but closes a brace for every other character, so for every character but 'a' the game stops: '}' found, but not expected\n  line 7: where the game stops");
        QTest::newRow("a '}' after words makes the others read an event's word as a block name")
            << Raw("a\n{\nspawn\n{\nwait 1 }\n}\ntrigger go\n{\n}\n}\n") << none << original
            << QStringList{"ai 5 error"}
            << QByteArray("so every other character reads 'trigger' as a block's name, and for 'trigger' the game stops: unknown event: 'go'");
        QTest::newRow("extended: an event's name after a block name on the next line is one more name")
            << Raw("a\nspawn\n{\nwait 1\n}\n}\n") << none << extended << QStringList{"ai 1 error", "ai 4 error"}
            << QByteArray("the extended game reads 'spawn' on the next line as one more name of the block");
        // The form that is a mistake in the row above is proper when each word is a name: names
        // may run over line ends up to the '{'.
        QTest::newRow("extended: a header's names on two lines")
            << Raw("guard_1 guard_2\nguard_3\n{\nspawn\n{\n}\n}\n") << none << extended << QStringList{} << none;
        QTest::newRow("an attribute name takes the next word as its value, even '}'")
            << Raw("a\n{\nattributes\n{\naim_skill\n}\n}\n") << none << original << QStringList{"ai 6 error"}
            << QByteArray("'}' is the value of the attribute 'aim_skill'");
        // Compare '}x' after an event's actions, which does close the event and gives only a
        // warning.
        QTest::newRow("only a '}' alone ends attributes")
            << Raw("a\n{\nattributes\n{\naim_skill 1\n}x\n}\n") << none << original << QStringList{"ai 6 error"}
            << QByteArray("'}x' does not end the attributes");
        // No LF follows 'wait', so every word after it, braces included, becomes its argument.
        QTest::newRow("a CR alone does not end an action's arguments")
            << Raw("a\r{\rspawn\r{\rwait 1\r}\r}\r") << none << original << QStringList{"ai 5 error"}
            << QByteArray("A CR alone ends the line of 'wait'");
        // The text holds no LF at all, so the comment covers the whole 'player' block. Nothing is
        // left open by that, hence a warning.
        QTest::newRow("a '//' comment runs past a CR alone to the next LF")
            << Raw("// one comment\rplayer\r{\r}\r") << none << original << QStringList{"ai 1 warning"}
            << QByteArray("Comment '//' runs on past the CR alone that ends its line");
        // Three separate mistakes in one text, each on its own line: the header of several names
        // on 1, the name without '{' on 8 and the '{' inside attributes on 11. The message checked
        // is the first one's.
        QTest::newRow("a block name without '{': its own character reads the block, every other the skip of it")
            << Raw("trigger talk1\n{\n}\nstatechange relaxed alert\n{\n}\n}\ncourse_sarge\nattributes\n{\n{\n}\n}\n")
            << none << original << QStringList{"ai 1 error", "ai 8 error", "ai 11 warning"}
            << QByteArray("Block header 'trigger talk1' has several names");
        // The braces are even, two of each, and the block's own character reads to the end without
        // trouble. The error is for the others, who have to skip the block.
        QTest::newRow("a block name without '{', the block's last")
            << Raw("course_sarge\nattributes\n{\n{\n}\n}\n") << none << original
            << QStringList{"ai 1 error", "ai 4 warning"}
            << QByteArray("for every character but 'course_sarge' the game stops: '}' expected, end of script found");
        // Files the game loads, read no further where it stops reading.
        QTest::newRow("an empty quoted word between blocks, then a '}'")
            << Raw("\"\"\n}\n") << none << original << QStringList{"ai 1 warning"} << QByteArray("reads no further");
        // The '}' after the NUL would be an error where a block name is expected, but the reading
        // has ended by then, so only the NUL is reported.
        QTest::newRow("a NUL byte between blocks, then a '}'")
            << Raw("a\n{\n}\n\0}\n") << none << original << QStringList{"ai 4 warning"} << QByteArray("NUL");
        // Inside an event a word this long is an error. Between blocks it just ends the reading,
        // and the two stray '}' after it go unreported.
        QTest::newRow("a word of 1024 bytes between blocks, then '}'")
            << QByteArray("a\n{\n}\n" + QByteArray(1024, 'x') + "\n}\n}\n") << none << original
            << QStringList{"ai 4 warning"} << QByteArray("1024 bytes");
        // Inside quotes a NUL ends the word and not the script, unlike the one between an action's
        // words in the first table.
        QTest::newRow("a NUL byte ends a quoted word, the reading goes on")
            << Raw("a\n{\nspawn\n{\nplaysound \"x\0y\"\n}\n}\n") << none << original << QStringList{} << none;
        QTest::newRow("a '}' after an action's words: its own character reads the next event's name as an action")
            << Raw("a\n{\nspawn\n{\nwait 5 }\ndeath\n{\n}\n}\n") << none << original
            << QStringList{"ai 5 error"} << QByteArray("where the game stops for 'a' (unknown action: 'death')");
        // Since the '}' is an argument of 'bogus', the event runs on for 'a'. The unknown action
        // comes first, though, so that is the stop the message has to name.
        QTest::newRow("an unknown action where the model reads the braces the others' way")
            << Raw("a\n{\n\tspawn { bogus }\n\ttrigger help {\n\t\twait 5\n\t}\n}\n") << none << original
            << QStringList{"ai 3 error"} << QByteArray("where the game stops for 'a' (unknown action: 'bogus')");
        // One '{' and one '}' cancel out for those who count braces, and for the block's own
        // character both are plain arguments, so the two readings agree.
        QTest::newRow("a balanced '{ }' among arguments")
            << Raw("a\n{\nspawn\n{\nprint { hello }\n}\n}\n") << none << original << QStringList{} << none;
        QTest::newRow("a '}' among header words, a '{' among arguments")
            << Raw("a\n{\nspawn }\n{\nwait 1 {\n}\n}\n") << none << original << QStringList{} << none;
        QTest::newRow("the second block of a name is never read as events")
            << Raw("a\n{\nspawn\n{\nwait 1\n}\n}\na\n{\nspawn\n{\n{x }\n}\n}\n") << none << original
            << QStringList{"ai 8 warning"} << QByteArray("Second block 'a'");
        QTest::newRow("a '{' inside attributes is passed over, a '}' closes the count again")
            << Raw("a\n{\nattributes\n{\n{\n}\n}\n}\n") << none << original << QStringList{"ai 5 warning"}
            << QByteArray("inside the attributes");

        // Block headers of several names.
        QTest::newRow("extended: every name before '{' is the block's")
            << Raw("a b\n{\nspawn\n{\n}\n}\nc\n{\n}\n") << none << extended << QStringList{} << none;
        // The text of the row above in the other dialect: the original takes 'a' as the whole
        // name, so 'b' falls where an event belongs.
        QTest::newRow("original: a second name is read as an event")
            << Raw("a b\n{\nspawn\n{\n}\n}\nc\n{\n}\n") << none << original << QStringList{"ai 1 error"}
            << QByteArray("only the extended game reads them; the original game reads 'b' as an event of 'a'");
        // Several names in a header depend on the file as well as the dialect: the level script
        // keeps to one name even in the extended game.
        QTest::newRow("extended: the level script reads one name per block")
            << none << Raw("a b\n{\nspawn\n{\n}\n}\n") << extended << QStringList{"level 1 error"}
            << QByteArray("the level script has one name per block");
        QTest::newRow("extended: a trigger of a header's second name finds its block")
            << Raw("guard_1 guard_2\n{\ntrigger alarm\n{\n}\n}\nplayer\n{\nspawn\n{\ntrigger guard_2 alarm\ntrigger guard_2 calm\n}\n}\n")
            << none << extended << QStringList{"ai 12 warning"} << QByteArray("block 'guard_2' has no event 'trigger calm'");
        QTest::newRow("extended: a second block of a header's second name")
            << Raw("a b\n{\n}\nb\n{\n}\n") << none << extended << QStringList{"ai 4 warning"}
            << QByteArray("Second block 'b': only the first block of a name runs\n  line 1: the first block 'b'");

        // Directives.
        QTest::newRow("every branch read: exclusive events repeat nothing")
            << Raw("a\n{\n#if g_x == 1\nspawn\n{\n}\n#else\nspawn\n{\n}\n#endif\n}\n") << none << extended
            << QStringList{} << none;
        // Both events stand in the same branch, so they can be present together, unlike the pair
        // split by '#else' in the row above.
        QTest::newRow("every branch read: an event repeated in one branch")
            << Raw("a\n{\n#if g_x == 1\nspawn\n{\n}\nspawn\n{\n}\n#endif\n}\n") << none << extended
            << QStringList{"ai 7 warning"} << QByteArray("Second event 'spawn'");
        // Just one of the two blocks exists under any value of g_x, so neither is a second one.
        QTest::newRow("every branch read: blocks of one name in exclusive branches")
            << Raw("#if g_x == 1\na\n{\n}\n#else\na\n{\n}\n#endif\n") << none << extended << QStringList{}
            << none;
        QTest::newRow("a '}' in one branch stops the game under its settings")
            << Raw("a\n{\nspawn\n{\n#if g_x == 1\n}\n#endif\n}\n}\n") << none << extended
            << QStringList{"ai 9 error"} << QByteArray("when g_x == 1");
        QTest::newRow("an unknown operator")
            << Raw("#if g_x = 1\na\n{\n}\n#endif\n") << none << extended << QStringList{"ai 1 error"}
            << QByteArray("Unknown operator '='");
        QTest::newRow("an '#if' without its operator")
            << Raw("a\n{\n#if g_x\nspawn\n{\n}\n#endif\n}\n") << none << extended << QStringList{"ai 3 error"}
            << QByteArray("'#if' without its setting, operator and number");
        // The inner '#if' matters only when g_x is 1, but every branch is read, so its bad
        // operator is still found.
        QTest::newRow("an '#if' in a skipped branch is not read")
            << Raw("#if g_x == 1\n#if g_y = 1\n#endif\n#endif\na\n{\n}\n") << none << extended
            << QStringList{"ai 2 error"} << QByteArray("Unknown operator '='");
        // A stray '#endif' changes no branch, so the events around it are read as usual and a
        // warning is enough.
        QTest::newRow("an '#endif' without '#if'")
            << Raw("a\n{\n#endif\nspawn\n{\n}\n}\n") << none << extended << QStringList{"ai 3 warning"}
            << QByteArray("'#endif' without an '#if' before it");
        QTest::newRow("an '#if' without '#endif'")
            << Raw("a\n{\n}\n#if g_x == 1\nb\n{\n}\n") << none << extended << QStringList{"ai 4 warning"}
            << QByteArray("'#if' without '#endif'");
        // In the original dialect '#if' and '#endif' are words like any others, so each becomes an
        // unknown action on its line.
        QTest::newRow("original: directives are words")
            << Raw("a\n{\nspawn\n{\n#if g_x == 1\nwait 1\n#endif\n}\n}\n") << none << original
            << QStringList{"ai 5 error", "ai 7 error"} << QByteArray("Unknown action '#if'");
        QTest::newRow("original: a directive between blocks is a block name")
            << Raw("#if g_x == 1\na\n{\n}\n#endif\n") << none << original << QStringList{"ai 1 error", "ai 1 error", "ai 5 error"}
            << QByteArray("The original game reads the directive '#if g_x == 1' as a block header");

        // The limits of each dialect.
        QTest::newRow("original: 64 events in a block") << BlockWithEvents(64) << none << original << QStringList{} << none;
        QTest::newRow("original: 65 events in a block") << BlockWithEvents(65) << none << original
            << QStringList{"ai 195 error"} << QByteArray("the original game holds 64 events in one block");
        QTest::newRow("original: 65 events in a second block of a name, which no character reads")
            << "soldier\n{\n}\n" + BlockWithEvents(65) << none << original
            << QStringList{"ai 4 warning"} << QByteArray("Second block 'soldier'");
        // The attributes are not counted as an event, or these 64 events would make 65 and go over
        // the limit.
        QTest::newRow("original: attributes count for no event") << BlockWithEvents(64, true) << none << original
            << QStringList{} << none;
        QTest::newRow("extended: 128 events in a block") << BlockWithEvents(128) << none << extended << QStringList{} << none;
        QTest::newRow("extended: 129 events in a block") << BlockWithEvents(129) << none << extended
            << QStringList{"ai 387 error"} << QByteArray("the extended game holds 128 events in one block");
        // The larger limit of the extended game is for events alone: the 64th action is an error
        // in both dialects.
        QTest::newRow("extended: 64 actions in an event") << EventWithActions(64) << none << extended
            << QStringList{"ai 68 error"} << QByteArray("64 actions");
        // One branch at a time can hold, so the event has at most 40 + 20 = 60 actions.
        QTest::newRow("extended: exclusive branches never add up to 64 actions")
            << ActionsUnder("g_x == 0|g_x == 1") << none << extended << QStringList{} << none;
        QTest::newRow("extended: independent branches may: a warning naming the settings")
            << ActionsUnder("g_x == 0|g_y == 1") << none << extended << QStringList{"ai 71 warning"}
            << QByteArray("Action 64 in event 'spawn' of block 'a' when g_x == 0 and g_y == 1");
        // Values of g_x from 1 to 3 pass both tests, so the two branches can add up although they
        // test the same setting.
        QTest::newRow("extended: one setting's overlapping tests")
            << ActionsUnder("g_x >= 1|g_x <= 3") << none << extended << QStringList{"ai 71 warning"}
            << QByteArray("when g_x >= 1 and g_x <= 3");
        QTest::newRow("extended: every choice of the settings reaches 64")
            << ActionsUnder("g_x >= 1|g_x < 1|g_y != 7|g_y == 7") << none << extended << QStringList{"ai 93 error"}
            << QByteArray("under each choice of the settings its directives test");
        // clang-format on
    }

    void asTheGameReads() {
        QFETCH(QByteArray, ai);
        QFETCH(QByteArray, level);
        QFETCH(int, dialect);
        QFETCH(QStringList, reports);
        QFETCH(QByteArray, mentions);
        // The null pointer stands for no map, so the result depends on the two texts and the
        // dialect alone.
        const std::vector<velmo::ScriptProblem> problems = velmo::CheckPair(
            velmo::test::View(ai), velmo::test::View(level), nullptr, velmo::Dialect(dialect));
        const QByteArray described = velmo::test::Described(problems);
        if (velmo::test::Briefs(problems) != reports)
            qInfo().noquote() << described;
        QCOMPARE(velmo::test::Briefs(problems), reports);
        if (!mentions.isEmpty())
            QVERIFY2(
                velmo::test::Bytes(velmo::DescribeProblem(problems.front())).contains(mentions),
                described);
    }

    // The place of a problem is its word's, in the file's own lines.
    void places() {
        const QByteArray ai = "player\r\n{\r\n\tspawn\r\t{\n\t\tprint \"quoted\nword\" "
                              "trigger\n\t\ttrigger player\n\t}\n}\n";
        const std::vector<velmo::ScriptProblem> problems =
            velmo::CheckPair(velmo::test::View(ai), {}, nullptr);
        QCOMPARE(problems.size(), std::size_t(1));
        const velmo::ScriptProblem& problem = problems.front();
        QCOMPARE(problem.line, 7u);
        // Columns count from 1 and a tab counts as one, so the word after two tabs is in column 3.
        QCOMPARE(problem.column, 3u);
        // Offset and length count bytes of the text as given, CR bytes included, so they must cut
        // out exactly the word.
        QCOMPARE(ai.mid(qsizetype(problem.offset), qsizetype(problem.length)),
                 QByteArray("trigger"));
        QCOMPARE(problem.Code(), std::string_view("missing-argument"));
    }

    // Problems come in file order, then line order, whichever check found
    // them.
    void order() {
        const QByteArray ai =
            Lines({"b", "{", "\tspawn", "\t{", "\t\ttrigger", "\t}", "}", "b", "{", "}", "{7"});
        const QByteArray level = Lines({"c", "\tspawn", "\t{", "\t\ttrigger player", "\t}", "}"});
        const std::vector<velmo::ScriptProblem> problems =
            velmo::CheckPair(velmo::test::View(ai), velmo::test::View(level), nullptr);
        QCOMPARE(velmo::test::Briefs(problems),
                 (QStringList{"ai 5 error", "ai 8 warning", "ai 11 error", "level 1 warning",
                              "level 4 error"}));
    }
};

QTEST_GUILESS_MAIN(ScriptCheckTest)
#include "ScriptCheckTest.moc"
