// The game's own reading of a script file: what it does with hand-made
// bytes, per character, in both dialects; the directives under chosen
// settings; the limits each dialect sets.
//
// A verdict is written "*: loads; a: '}' found, but not expected @7": each
// character that may load the file ("*" for one without a block) with how
// its reading ends and the line it stops at.

#include "check/GameReading.h"
#include "tests/check/CheckNotation.h"

#include <QtTest>

using velmo::Dialect;
using velmo::GameSettings;
using velmo::GameStopKind;
using velmo::ScriptKind;

// The data tables keep these enums in typed columns, and QTest::addColumn and QFETCH take only
// types that Qt's meta-type system can handle. The macro specializes a Qt template, so it has to
// stand at global scope, before the namespace below opens.
Q_DECLARE_METATYPE(velmo::ScriptKind)
Q_DECLARE_METATYPE(velmo::Dialect)
Q_DECLARE_METATYPE(velmo::GameStopKind)

namespace {

// The message and the line go into one string, so a single comparison checks both. A reading that
// loads is written without a line, which is why a row can say just "a: loads".
QByteArray Written(const velmo::GameStop& stop) {
    if (stop.Loads())
        return "loads";
    return velmo::test::Bytes(stop.message) + " @" + QByteArray::number(stop.line);
}

// The entries keep the order of verdict.characters, so an expected string depends on that order as
// well as on the endings. The entry with the empty name, the reading for a character that has no
// block in the file, is written "*".
QByteArray Written(const velmo::GameVerdict& verdict) {
    QList<QByteArray> parts;
    for (const velmo::GameCharacter& character : verdict.characters)
        parts << (character.name.empty() ? QByteArray("*") : velmo::test::Bytes(character.name)) +
                     ": " + Written(character.stop);
    return parts.join("; ");
}

// "g_x=1 g_y=0" as settings.
GameSettings Settings(const QByteArray& text) {
    GameSettings settings;
    // Splitting an empty text gives one empty piece, which is skipped, so "" means no settings at
    // all. Each other piece needs an '=', since parts[1] is read without a test: "g_skill=3"
    // becomes the pair g_skill and 3.0.
    for (const QByteArray& pair : text.split(' ')) {
        if (pair.isEmpty())
            continue;
        const QList<QByteArray> parts = pair.split('=');
        settings.values.emplace_back(parts[0].toStdString(), parts[1].toDouble());
    }
    return settings;
}

// The size is passed on because a QByteArray made from a bare pointer would end at the first NUL,
// and several rows put a NUL in the middle of their data.
QByteArray Bytes(const char* text, std::size_t size) {
    return QByteArray(text, qsizetype(size));
}

// A C string literal with its NUL bytes.
#define BYTES(literal) Bytes(literal, sizeof(literal) - 1)

// A block `name` with one `spawn` event of `actions` actions and `events`
// events in all.
QByteArray BlockWith(int events, int actions) {
    QByteArray text = "a\n{\n";
    for (int e = 0; e < events; ++e) {
        text += e == 0 ? "spawn\n{\n" : "trigger t" + QByteArray::number(e) + "\n{\n";
        // Only the first event gets the requested number of actions. Each later one, named t1, t2
        // and so on, gets a single action, so a row about events cannot run into the limit on
        // actions.
        for (int a = 0; a < (e == 0 ? actions : 1); ++a)
            text += "wait " + QByteArray::number(a) + "\n";
        text += "}\n";
    }
    return text + "}\n";
}

} // namespace

// Most tests here come in pairs: a slot ending in _data fills a table, and the slot of the same
// name runs once for each row and fetches the columns by name. A column's name and type must
// therefore match its QFETCH. Expected results are mostly written as verdict strings, so a change
// in a message, a line number or the order of characters shows up as a failed comparison.
class GameReadingTest : public QObject {
    Q_OBJECT

private slots:
    // The hand-made files on which the checker and the game disagreed, and
    // the other rules of the game's reading, in the original dialect.
    void reading_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ScriptKind>("kind");
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<QByteArray>("verdict");
        const auto ai = ScriptKind::Ai;
        const auto level = ScriptKind::Level;
        const auto original = Dialect::Original;
        const auto extended = Dialect::Extended;
        // This is one byte more than the longest word that is still read as a name. The rows below
        // use it whole and cut to 1023 bytes to hold both sides of that boundary.
        const QByteArray longWord(1024, 'x');

        // clang-format off
        QTest::newRow("a } after words is an argument to the block's own reading, a close to every other")
            << BYTES("a\n{\nspawn\n{\nwait 1 }\n}\n}\n") << ai << original
            << QByteArray("*: '}' found, but not expected @7; a: loads");
        QTest::newRow("an attribute name takes the next word as its value, even }")
            << BYTES("a\n{\nattributes\n{\naim_skill\n}\n}\n") << ai << original
            << QByteArray("*: loads; a: '}' expected, end of script found @8");
        QTest::newRow("only an exact } ends attributes")
            << BYTES("a\n{\nattributes\n{\naim_skill 1\n}x\n}\n") << ai << original
            << QByteArray("*: loads; a: '}' expected, end of script found @8");
        QTest::newRow("a lone CR does not end an action's arguments")
            << BYTES("a\r{\rspawn\r{\rwait 1\r}\r}\r") << ai << original
            << QByteArray("*: loads; a: '}' expected, end of script found @1");
        QTest::newRow("CR LF ends them")
            << BYTES("a\r\n{\r\nspawn\r\n{\r\nwait 1\r\n}\r\n}\r\n") << ai << original
            << QByteArray("*: loads; a: loads");
        QTest::newRow("an empty quoted word between blocks: no further reading")
            << BYTES("\"\"\n}\n") << ai << original << QByteArray("*: loads");
        QTest::newRow("a NUL between blocks: no further reading")
            << BYTES("a\n{\n}\n\0}\n") << ai << original << QByteArray("*: loads; a: loads");
        QTest::newRow("a word of 1024 bytes between blocks: no further reading")
            << "a\n{\n}\n" + longWord + "\n}\n}\n" << ai << original
            << QByteArray("*: loads; a: loads");
        QTest::newRow("a word of 1023 bytes is a block name")
            << "a\n{\n}\n" + longWord.left(1023) + "\n}\n}\n" << ai << original
            << "*: '}' found, but not expected @6; a: loads; " + longWord.left(1023) +
                   ": loads";
        // After the NUL the text y" is one plain word, since its quote is not the first byte and
        // so opens nothing. If it did open a quoted word, that word would swallow the closing
        // braces.
        QTest::newRow("a NUL ends a quoted word and the reading goes on")
            << BYTES("a\n{\nspawn\n{\nplaysound \"x\0y\"\n}\n}\n") << ai << original
            << QByteArray("*: loads; a: loads");
        QTest::newRow("a balanced { } among arguments")
            << BYTES("a\n{\nspawn\n{\nprint { hello }\n}\n}\n") << ai << original
            << QByteArray("*: loads; a: loads");
        QTest::newRow("a } among header words, a { among arguments")
            << BYTES("a\n{\nspawn }\n{\nwait 1 {\n}\n}\n") << ai << original
            << QByteArray("*: loads; a: loads");
        // The reading for a ends at the close of its first block, so the odd "{x }" in the second
        // is seen only by the reading that skips blocks, where it counts as one open and one
        // close.
        QTest::newRow("the second block of a repeated name is never read as events")
            << BYTES("a\n{\nspawn\n{\nwait 1\n}\n}\na\n{\nspawn\n{\n{x }\n}\n}\n") << ai
            << original << QByteArray("*: loads; a: loads");
        QTest::newRow("{ inside attributes is passed over")
            << BYTES("a\n{\nattributes\n{\n{\n}\n}\n}\n") << ai << original
            << QByteArray("*: loads; a: loads");
        QTest::newRow("a block name without { eats the next block's } for every other character")
            << BYTES("trigger talk1\n{\n}\nstatechange relaxed alert\n{\n}\n}\ncourse_sarge\n"
                     "attributes\n{\n{\n}\n}\n")
            << ai << original
            << QByteArray("*: '}' expected, end of script found @14; trigger: unknown event: "
                          "talk1 @1; course_sarge: loads");

        QTest::newRow("} where a name is wanted")
            << BYTES("}\n") << ai << original << QByteArray("*: '}' found, but not expected @1");
        QTest::newRow("{ where a name is wanted")
            << BYTES("{\n}\n") << ai << original << QByteArray("*: '{' found, NAME expected @1");
        QTest::newRow("the end of the file after a name")
            << BYTES("a\n") << ai << original
            << QByteArray("*: '}' expected, end of script found @2; a: '}' expected, end of "
                          "script found @2");
        QTest::newRow("an empty file loads") << QByteArray() << ai << original << QByteArray("*: loads");
        QTest::newRow("an empty quoted word inside a block is the end of the data")
            << BYTES("a\n{\n\"\"\n}\n") << ai << original
            << QByteArray("*: '}' expected, end of script found @3; a: '}' expected, end of "
                          "script found @3");
        QTest::newRow("a NUL inside a block is the end of the data")
            << BYTES("a\n{\nspawn\n{\nwait 1\0\n}\n}\n") << ai << original
            << QByteArray("*: '}' expected, end of script found @5; a: '}' expected, end of "
                          "script found @5");
        QTest::newRow("an empty quoted word ends the arguments: the rest of the line is read on")
            << BYTES("a\n{\nspawn\n{\nwait \"\" }\n}\n") << ai << original
            << QByteArray("*: '}' expected, end of script found @5; a: loads");
        QTest::newRow("comments hide braces; a line break inside /* */ does not end the line")
            << BYTES("a // {\n{\nspawn /* } */\n{\nwait 1 /* two\nlines */ }\n}\n}\n") << ai
            << original << QByteArray("*: '}' found, but not expected @8; a: loads");
        QTest::newRow("// ends an action's line")
            << BYTES("a\n{\nspawn\n{\nwait 1 // }\n}\n}\n") << ai << original
            << QByteArray("*: loads; a: loads");
        QTest::newRow("a quoted word runs across lines; its first byte is not a brace")
            << BYTES("a\n{\nspawn\n{\nprint \"x\n}\"\n}\n}\n") << ai << original
            << QByteArray("*: loads; a: loads");
        QTest::newRow("a quoted brace is a brace")
            << BYTES("a\n\"{\"\nspawn\n{\n\"}\"\n\"}\"\n") << ai << original
            << QByteArray("*: loads; a: loads");
        QTest::newRow("a word that starts with } closes")
            << BYTES("a\n{\nspawn\n{\n}x\n}y\n") << ai << original
            << QByteArray("*: loads; a: loads");
        QTest::newRow("bytes above 127 are blanks")
            << BYTES("a\xa0{\nspawn\xff{\nwait 1\n}\n}\n") << ai << original
            << QByteArray("*: loads; a: loads");
        // Both spellings name one character, so the verdict has a single entry in the first
        // spelling, and the unknown event in the second block goes unread.
        QTest::newRow("block names compare ignoring case")
            << BYTES("A\n{\nspawn\n{\n}\n}\na\n{\nbogus\n{\n}\n}\n") << ai << original
            << QByteArray("*: loads; A: loads");
        QTest::newRow("an unknown event stops its own character")
            << BYTES("a\n{\nspwan\n{\n}\n}\n") << ai << original
            << QByteArray("*: loads; a: unknown event: spwan @3");
        QTest::newRow("an event only the extended game has, in the original")
            << BYTES("a\n{\nstealthkill\n{\n}\n}\n") << ai << original
            << QByteArray("*: loads; a: unknown event: stealthkill @3");
        QTest::newRow("an event only the extended game has, in the extended")
            << BYTES("a\n{\nstealthkill\n{\n}\n}\n") << ai << extended
            << QByteArray("*: loads; a: loads");
        QTest::newRow("a statechange word that is no state")
            << BYTES("a\n{\nstatechange relaxed panic\n{\n}\n}\n") << ai << original
            << QByteArray("*: loads; a: unknown state type 'panic' @3");
        QTest::newRow("a one-letter statechange word is not checked")
            << BYTES("a\n{\nstatechange r ALERT\n{\n}\n}\n") << ai << original
            << QByteArray("*: loads; a: loads");
        QTest::newRow("the level script reads the same way")
            << BYTES("mover\n{\nspawn\n{\nwait 1 }\n}\n}\n") << level << original
            << QByteArray("*: '}' found, but not expected @7; mover: loads");
        QTest::newRow("attributes is an unknown event in the level script")
            << BYTES("mover\n{\nattributes\n{\n}\n}\n") << level << original
            << QByteArray("*: loads; mover: unknown event: attributes @3");
        QTest::newRow("the level script's own events")
            << BYTES("mover\n{\nstopcam\n{\n}\nenemysight\n{\n}\n}\n") << level << original
            << QByteArray("*: loads; mover: unknown event: enemysight @6");

        // Block headers of several names.
        QTest::newRow("original: a second name is read as an event, and the skip eats later blocks")
            << BYTES("a b\n{\nspawn\n{\n}\n}\nc\n{\n}\n") << ai << original
            << QByteArray("*: '}' expected, end of script found @10; a: unknown event: b @1");
        // These are the same bytes as in the row before, and only the dialect differs. Here a and
        // b share the block, so b is not looked up as an event and c is found as a block of its
        // own.
        QTest::newRow("extended: every name before { is the block's")
            << BYTES("a b\n{\nspawn\n{\n}\n}\nc\n{\n}\n") << ai << extended
            << QByteArray("*: loads; a: loads; b: loads; c: loads");
        QTest::newRow("extended: names before } make an empty block")
            << BYTES("a b }\nc\n{\n}\n") << ai << extended
            << QByteArray("*: loads; a: loads; b: loads; c: loads");
        QTest::newRow("extended: the level script has one name per block")
            << BYTES("a b\n{\nspawn\n{\n}\n}\n") << level << extended
            << QByteArray("*: '}' expected, end of script found @7; a: unknown event: b @1");
        QTest::newRow("extended: a block name without { takes the event's name as a second name")
            << BYTES("a\nspawn\n{\nwait 1\n}\n}\n") << ai << extended
            << QByteArray("*: '}' expected, end of script found @7; a: unknown event: wait @4; "
                          "spawn: unknown event: wait @4");
        // clang-format on
    }

    void reading() {
        QFETCH(QByteArray, bytes);
        QFETCH(ScriptKind, kind);
        QFETCH(Dialect, dialect);
        QFETCH(QByteArray, verdict);
        const velmo::GameFile file = velmo::MakeGameFile(kind, dialect);
        // One call gives the verdict for every character of the file, and the loop below then
        // reads the file again for each one by itself. The "*" entry passes its empty name to
        // ReadAsGame, so the reading of a character without a block is compared too.
        const velmo::GameVerdict read =
            velmo::ReadForEveryCharacter(velmo::test::View(bytes), file);
        QCOMPARE(Written(read), verdict);
        // Each character's reading from the start gives the same.
        for (const velmo::GameCharacter& character : read.characters)
            QCOMPARE(Written(velmo::ReadAsGame(velmo::test::View(bytes), file, character.name)),
                     Written(character.stop));
    }

    // Names of the map: only they load the file; the player reads the AI
    // script too.
    void mapCharacters_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ScriptKind>("kind");
        QTest::addColumn<QByteArray>("names");
        QTest::addColumn<QByteArray>("verdict");
        const QByteArray swallowed = BYTES("a\n{\nspawn\n{\nwait 1 }\n}\n}\n");
        // The given name A matches the block a whatever the case and appears in the verdict as the
        // map spells it. The player is added without being in the list, and having no block, it is
        // the one that stops.
        QTest::newRow("AI script: the player has no block")
            << swallowed << ScriptKind::Ai << QByteArray("A")
            << QByteArray("A: loads; player: '}' found, but not expected @7");
        QTest::newRow("level script: every entity has its block")
            << swallowed << ScriptKind::Level << QByteArray("A a")
            << QByteArray("A: loads; a: loads");
        QTest::newRow("level script: an entity without a block")
            << swallowed << ScriptKind::Level << QByteArray("lift")
            << QByteArray("lift: '}' found, but not expected @7");
    }

    void mapCharacters() {
        QFETCH(QByteArray, bytes);
        QFETCH(ScriptKind, kind);
        QFETCH(QByteArray, names);
        QFETCH(QByteArray, verdict);
        std::vector<std::string> characters;
        for (const QByteArray& name : names.split(' '))
            characters.push_back(name.toStdString());
        // The list of names replaces the characters the file itself names, so neither "*" nor an
        // unlisted block name shows up in these verdicts. The empty braces before it stand for no
        // chosen settings.
        QCOMPARE(Written(velmo::ReadForEveryCharacter(velmo::test::View(bytes),
                                                      velmo::MakeGameFile(kind, Dialect::Original),
                                                      {}, &characters)),
                 verdict);
    }

    // Directives of the extended dialect, read under chosen settings.
    void directives_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("verdict");
        const QByteArray aroundBlocks = BYTES("#if g_skill >= 2\na\n{\nspawn\n{\nwait 1\n}\n}\n"
                                              "#else\nb\n{\nspawn\n{\nwait 2\n}\n}\n#endif\n");
        const QByteArray aroundEvents = BYTES("a\n{\n#if g_x == 1\nspawn\n{\nwait 1\n}\n#else\n"
                                              "spawn\n{\nwait 2\n}\n#endif\n}\n");
        const QByteArray inArguments = BYTES("a\n{\nspawn\n{\nwait 1 #if g_x == 1\n}\n}\n#endif\n");
        const QByteArray elseSkips = BYTES("a\n{\nspawn\n{\n#if g_x == 0\nwait 1\n#else\n}\n"
                                           "#endif\n}\n}\n");
        // clang-format off
        QTest::newRow("around whole blocks, taken") << aroundBlocks << QByteArray("g_skill=3")
            << QByteArray("*: loads; a: loads");
        QTest::newRow("around whole blocks, not taken") << aroundBlocks << QByteArray("")
            << QByteArray("*: loads; b: loads");
        QTest::newRow("around events") << aroundEvents << QByteArray("g_x=1")
            << QByteArray("*: loads; a: loads");
        QTest::newRow("setting names ignore case") << aroundBlocks << QByteArray("G_SKILL=2")
            << QByteArray("*: loads; a: loads");
        QTest::newRow("among arguments a skip ends with the line, between blocks it does not")
            << inArguments << QByteArray("") << QByteArray("*: '}' expected, end of script found @9; a: loads");
        QTest::newRow("among arguments a taken #if reads on")
            << inArguments << QByteArray("g_x=1") << QByteArray("*: loads; a: loads");
        QTest::newRow("#else reached while reading skips to #endif")
            << elseSkips << QByteArray("") << QByteArray("*: loads; a: loads");
        QTest::newRow("a false #if reads from #else")
            << elseSkips << QByteArray("g_x=1") << QByteArray("*: '}' found, but not expected @11; a: loads");
        QTest::newRow("nested #if in a skipped branch")
            << BYTES("#if g_x == 1\n#if g_y == 1\n}\n#endif\n}\n#else\na\n{\n}\n#endif\n")
            << QByteArray("") << QByteArray("*: loads; a: loads");
        QTest::newRow("an unknown operator") << BYTES("#if g_x = 1\na\n{\n}\n#endif\n")
            << QByteArray("") << QByteArray("*: COM_Eval() Error: unknown operator '=' @1");
        QTest::newRow("a missing operator") << BYTES("a\n{\n#if g_x\nspawn\n{\n}\n#endif\n}\n")
            << QByteArray("")
            << QByteArray("*: COM_Eval() Error: no operator @3; a: COM_Eval() Error: no operator @3");
        // With g_x at 2 the tests for b and d fail and their blocks do not appear at all. The 2.5
        // checks that numbers keep their fraction: cut to 2, the test for e would be false.
        QTest::newRow("every operator")
            << BYTES("#if g_x == 2\na\n{\n}\n#endif\n#if g_x != 2\nb\n{\n}\n#endif\n#if g_x <= 2\nc\n{\n}\n"
                     "#endif\n#if g_x >= 3\nd\n{\n}\n#endif\n#if g_x < 2.5\ne\n{\n}\n#endif\n#if g_x > 1\nf\n{\n}\n#endif\n")
            << QByteArray("g_x=2") << QByteArray("*: loads; a: loads; c: loads; e: loads; f: loads");
        QTest::newRow("a quoted #if is a word")
            << BYTES("\"#if\"\n{\n}\n") << QByteArray("") << QByteArray("*: loads; #if: loads");
        // clang-format on
    }

    void directives() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, verdict);
        const velmo::GameFile file = velmo::MakeGameFile(ScriptKind::Ai, Dialect::Extended);
        // Both readings below must be given the same settings, because a different choice can take
        // another branch and so change which blocks and braces are there to be read.
        const GameSettings chosen = Settings(settings);
        const velmo::GameVerdict read =
            velmo::ReadForEveryCharacter(velmo::test::View(bytes), file, chosen);
        QCOMPARE(Written(read), verdict);
        for (const velmo::GameCharacter& character : read.characters)
            QCOMPARE(
                Written(velmo::ReadAsGame(velmo::test::View(bytes), file, character.name, chosen)),
                Written(character.stop));
    }

    void directivesAreWordsInTheOriginal() {
        const QByteArray bytes = BYTES("#if g_x == 1\na\n{\n}\n#endif\n");
        QCOMPARE(
            Written(velmo::ReadForEveryCharacter(
                velmo::test::View(bytes), velmo::MakeGameFile(ScriptKind::Ai, Dialect::Original))),
            QByteArray("*: '}' expected, end of script found @6; #if: unknown event: g_x @1"));
        QVERIFY(velmo::DirectiveSettings(velmo::test::View(bytes), Dialect::Original).empty());
    }

    // The settings a file's directives test, and the choices that give
    // every outcome: the count of 64 actions depends on them.
    void settingChoices() {
        const QByteArray bytes = BYTES("#if g_x == 0\n#endif\n#if G_X >= 1\n#endif\n#if g_y < 0.5\n"
                                       "#endif\n#if g_y > 3\n#endif\n");
        const std::vector<velmo::DirectiveSetting> settings =
            velmo::DirectiveSettings(velmo::test::View(bytes), Dialect::Extended);
        // The two spellings g_x and G_X are one setting, kept under the first spelling, and the
        // numbers from both of its tests are gathered in one list.
        QCOMPARE(settings.size(), std::size_t(2));
        QCOMPARE(settings[0].name, std::string("g_x"));
        QCOMPARE(settings[0].numbers, (std::vector<double>{0, 1}));
        QCOMPARE(settings[1].numbers, (std::vector<double>{0.5, 3}));
        const velmo::SettingChoices choices = velmo::ChoicesOf(settings);
        QVERIFY(choices.complete);
        // g_x: -1 0 1 2; g_y: -0.5 0.5 1.75 3 4.
        QCOMPARE(choices.choices.size(), std::size_t(20));
        QCOMPARE(choices.choices[6].Describe(), std::string("g_x=1 g_y=0.5"));

        // With a limit of 6 the list is cut short of its 20 choices and says so through complete.
        // The first choice has g_x=0, not the smaller -1, so a value's place in the list does not
        // follow its size.
        const velmo::SettingChoices cut = velmo::ChoicesOf(settings, 6);
        QVERIFY(!cut.complete);
        QCOMPARE(cut.choices.front().Describe(), std::string("g_x=0 g_y=-0.5"));
        QCOMPARE(cut.choices.size(), std::size_t(6));
    }

    void actionCountUnderSettings_data() {
        QTest::addColumn<QByteArray>("branches");
        QTest::addColumn<bool>("stopsUnderSome");
        QTest::addColumn<bool>("stopsUnderEvery");
        QTest::addColumn<QByteArray>("firstStop");
        // Each branch that holds adds 20 actions to the 40 that stand outside, so one branch makes
        // 60, which loads, and two make 80, which passes the limit. These two tests cannot hold
        // together, so no choice gets beyond 60.
        QTest::newRow("exclusive branches of one setting never add up")
            << QByteArray("g_x == 0|g_x == 1") << false << false << QByteArray();
        QTest::newRow("independent settings may hold at once")
            << QByteArray("g_x == 0|g_y == 1") << true << false << QByteArray("g_x=0 g_y=1");
        // At g_x=1 both tests hold and the count is 80. Below 1 or above 3 just one holds and the
        // count is 60, so the file stops under some choices but not under every one.
        QTest::newRow("one setting's overlapping tests")
            << QByteArray("g_x >= 1|g_x <= 3") << true << false << QByteArray("g_x=1");
        // Each setting has two opposite tests, so exactly one of each pair holds and the count is
        // 80 whatever is chosen. The first stop is therefore simply the first choice tried.
        QTest::newRow("every choice reaches 64") << QByteArray("g_x >= 1|g_x < 1|g_y != 7|g_y == 7")
                                                 << true << true << QByteArray("g_x=0 g_y=6");
    }

    // 40 actions and, for each branch, an `#if` of 20 more.
    void actionCountUnderSettings() {
        QFETCH(QByteArray, branches);
        QFETCH(bool, stopsUnderSome);
        QFETCH(bool, stopsUnderEvery);
        QFETCH(QByteArray, firstStop);
        QByteArray text = "a\n{\nspawn\n{\n";
        for (int a = 0; a < 40; ++a)
            text += "wait 1\n";
        for (const QByteArray& test : branches.split('|')) {
            text += "#if " + test + "\n";
            for (int a = 0; a < 20; ++a)
                text += "wait 2\n";
            text += "#endif\n";
        }
        text += "}\n}\n";
        const velmo::GameVerdicts read = velmo::ReadUnderEverySetting(
            velmo::test::View(text), velmo::MakeGameFile(ScriptKind::Ai, Dialect::Extended));
        QVERIFY(read.complete);
        QCOMPARE(!read.LoadsUnderEvery(), stopsUnderSome);
        QCOMPARE(read.StopsUnderEvery(), stopsUnderEvery);
        if (stopsUnderSome) {
            // Verdicts and choices run in parallel, so the distance of the stopped verdict from
            // the start of its list is the index of the settings that caused it. The subtraction
            // needs FirstStop to point into read.verdicts, and it is done only for rows that
            // expect a stop.
            const auto stop = read.FirstStop() - read.verdicts.data();
            QCOMPARE(velmo::test::Bytes(read.choices[std::size_t(stop)].Describe()), firstStop);
            QCOMPARE(read.FirstStop()->FirstStop()->stop.kind, GameStopKind::TooManyActions);
        }
    }

    // Events per block and actions per event, in each dialect and file kind.
    void limits_data() {
        QTest::addColumn<ScriptKind>("kind");
        QTest::addColumn<Dialect>("dialect");
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("actions");
        QTest::addColumn<bool>("attributes");
        QTest::addColumn<GameStopKind>("stop");
        const auto ai = ScriptKind::Ai;
        const auto level = ScriptKind::Level;
        const auto original = Dialect::Original;
        const auto extended = Dialect::Extended;
        const auto none = GameStopKind::None;
        const auto events = GameStopKind::TooManyEvents;
        const auto actions = GameStopKind::TooManyActions;
        // clang-format off
        QTest::newRow("original AI: 64 events") << ai << original << 64 << 1 << false << none;
        QTest::newRow("original AI: 65 events") << ai << original << 65 << 1 << false << events;
        // The block already holds the 64 events it may have, so it could not load if the
        // attributes were counted as one more.
        QTest::newRow("original AI: attributes is no event") << ai << original << 64 << 1 << true << none;
        QTest::newRow("original level: 65 events") << level << original << 65 << 1 << false << events;
        QTest::newRow("extended AI: 128 events") << ai << extended << 128 << 1 << false << none;
        QTest::newRow("extended AI: 129 events") << ai << extended << 129 << 1 << false << events;
        QTest::newRow("extended level: 128 events") << level << extended << 128 << 1 << false << none;
        QTest::newRow("extended level: 129 events") << level << extended << 129 << 1 << false << events;
        QTest::newRow("original AI: 63 actions") << ai << original << 1 << 63 << false << none;
        // The two limits are not alike: a block of 64 events loads in the original game, but the
        // 64th action already stops the reading, so an event can hold 63.
        QTest::newRow("original AI: 64 actions") << ai << original << 1 << 64 << false << actions;
        QTest::newRow("original level: 64 actions") << level << original << 1 << 64 << false << actions;
        QTest::newRow("extended AI: 63 actions") << ai << extended << 1 << 63 << false << none;
        QTest::newRow("extended AI: 64 actions") << ai << extended << 1 << 64 << false << actions;
        QTest::newRow("extended level: 64 actions") << level << extended << 1 << 64 << false << actions;
        // clang-format on
    }

    void limits() {
        QFETCH(ScriptKind, kind);
        QFETCH(Dialect, dialect);
        QFETCH(int, events);
        QFETCH(int, actions);
        QFETCH(bool, attributes);
        QFETCH(GameStopKind, stop);
        QByteArray text = BlockWith(events, actions);
        // The offset 4 is the length of "a\n{\n", which puts the attributes directly after the
        // block's opening brace. A change to the opening that BlockWith writes has to be matched
        // here.
        if (attributes)
            text.insert(4, "attributes\n{\naim_skill 1\n}\n");
        const velmo::GameStop read =
            velmo::ReadAsGame(velmo::test::View(text), velmo::MakeGameFile(kind, dialect), "a");
        QCOMPARE(read.kind, stop);
        if (stop == GameStopKind::TooManyActions)
            QCOMPARE(read.line, std::uint32_t(4 + actions + (attributes ? 4 : 0)));
    }

    void namesPerHeader_data() {
        QTest::addColumn<int>("names");
        QTest::addColumn<GameStopKind>("stop");
        QTest::newRow("32 names") << 32 << GameStopKind::None;
        QTest::newRow("33 names") << 33 << GameStopKind::TooManyNames;
    }

    void namesPerHeader() {
        QFETCH(int, names);
        QFETCH(GameStopKind, stop);
        QByteArray text;
        for (int n = 0; n < names; ++n)
            text += "guard_" + QByteArray::number(n) + ' ';
        text += "\n{\nspawn\n{\n}\n}\n";
        const velmo::GameVerdict read = velmo::ReadForEveryCharacter(
            velmo::test::View(text), velmo::MakeGameFile(ScriptKind::Ai, Dialect::Extended));
        // The first entry is the reading for a character without a block, so a header with too
        // many names stops even those it does not name.
        QCOMPARE(read.characters.front().stop.kind, stop);
        // The count is 33 in both rows: the entry without a name and the first 32 names. The 33rd
        // name stops the reading before it gets an entry.
        QCOMPARE(read.characters.size(), std::size_t(std::min(names, 32) + 1));
    }

    // With the action names given, an unknown one stops the reading.
    void actionNames() {
        velmo::GameFile file = velmo::MakeGameFile(ScriptKind::Ai, Dialect::Original);
        file.vocabulary.isAction = [](std::string_view name) {
            return velmo::NamesEqual(name, "wait");
        };
        const QByteArray text = BYTES("a\n{\nspawn\n{\nWAIT 1\nwiat 2\n}\n}\n");
        QCOMPARE(Written(velmo::ReadAsGame(velmo::test::View(text), file, "a")),
                 QByteArray("unknown action: wiat @6"));
        // Clearing the vocabulary takes away the action check again, so the same bytes load. This
        // shows that the stop above came from the word and not from the structure.
        file.vocabulary = {};
        QCOMPARE(Written(velmo::ReadAsGame(velmo::test::View(text), file, "a")),
                 QByteArray("loads"));
    }
};

// This main creates no application object, which the tests do not need as they work on bytes in
// memory. The moc file has to be included after the class, because the generated code uses its
// full definition.
QTEST_APPLESS_MAIN(GameReadingTest)
#include "GameReadingTest.moc"
