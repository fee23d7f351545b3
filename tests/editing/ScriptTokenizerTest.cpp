/*
 * Checks how single lines of script text are split into styled tokens, and how the range state
 * passes from one line to the next. Token lists are rendered as strings such as "[spawn]events
 * [.]default" and compared with literals, so a failure shows both splits in readable form. A table
 * feeds isolated lines, each with its own start state, to one test. A second test runs a list of
 * lines in order and hands the state returned for one line to the next call.
 */
#include "editing/ScriptTokenizer.h"
#include "tests/editing/TokenNotation.h"

#include <QtTest>

using velmo::RangeState;
using velmo::ScriptTokenizer;
using velmo::Token;

// QtTest keeps the table's cells as meta-type values, so the enum must be declared to Qt before
// addColumn and QFETCH can use it. The macro specialises a Qt template and therefore has to stand
// outside any namespace.
Q_DECLARE_METATYPE(velmo::RangeState)

class ScriptTokenizerTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs this slot with line() by the "_data" suffix and runs line() once per row. The
    // column names must equal the variable names in the QFETCH calls, and each row must stream its
    // four values in column order with matching types.
    void line_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<RangeState>("start");
        QTest::addColumn<QString>("tokens");
        QTest::addColumn<RangeState>("end");
        const RangeState M = RangeState::Main;
        const RangeState N = RangeState::New;

        // clang-format off
        // Letter case and whole words.
        QTest::newRow("lower case") << QByteArray("spawn") << M << "[spawn]events" << M;
        QTest::newRow("mixed case") << QByteArray("Spawn") << M << "[Spawn]events" << M;
        QTest::newRow("upper case") << QByteArray("SPAWN") << M << "[SPAWN]events" << M;
        // Keywords match whole words only, so one extra letter on either side leaves the entire
        // word in the default style.
        QTest::newRow("letter after") << QByteArray("spawnx") << M << "[spawnx]default" << M;
        QTest::newRow("letter before") << QByteArray("xspawn") << M << "[xspawn]default" << M;
        QTest::newRow("full stop after") << QByteArray("spawn.") << M << "[spawn]events [.]default" << M;
        // The notation does not escape brackets: "[[]default" is a token holding "[", and
        // "[]]default" is one holding "]".
        QTest::newRow("in brackets") << QByteArray("[spawn]") << M << "[[]default [spawn]events []]default" << M;
        QTest::newRow("after a tab") << QByteArray("\tspawn") << M << "[\\t]default [spawn]events" << M;
        // A left brace or a parenthesis does not end a word. "spawn{" stays one default token,
        // while the full stop and square brackets above do separate the keyword.
        QTest::newRow("brace after") << QByteArray("spawn{") << M << "[spawn{]default" << M;
        QTest::newRow("parenthesis after") << QByteArray("wait(5)") << M << "[wait(5)]default" << M;
        // The doubled backslash in the expected text is deliberate: the notation spells this byte
        // as the four characters \xe9, just as a tab appears as \t.
        QTest::newRow("byte above 127 after") << QByteArray("spawn\xe9") << M << "[spawn\\xe9]default" << M;
        QTest::newRow("first block name") << QByteArray("player") << M << "[player]commands" << M;
        QTest::newRow("word after a keyword") << QByteArray("trigger alarm_on") << M
            << "[trigger]commands [ ]default [alarm_on]default" << M;

        // Entries in several lists take the later list's style.
        QTest::newRow("trigger: commands after events") << QByteArray("trigger") << M << "[trigger]commands" << M;
        QTest::newRow("wait: brush after commands") << QByteArray("wait") << M << "[wait]brush" << M;
        QTest::newRow("fov: notrules after attributes") << QByteArray("fov") << M << "[fov]notrules" << M;
        QTest::newRow("attributes only") << QByteArray("hearing_scale") << M << "[hearing_scale]attributes" << M;
        QTest::newRow("longest attribute") << QByteArray("hearing_scale_not_pvs") << M
            << "[hearing_scale_not_pvs]attributes" << M;
        QTest::newRow("event named attributes") << QByteArray("attributes") << M << "[attributes]events" << M;
        QTest::newRow("repeated weapon") << QByteArray("weapon_flamethrower") << M
            << "[weapon_flamethrower]weapons" << M;
        QTest::newRow("accum") << QByteArray("abort_if_not_bitset") << M << "[abort_if_not_bitset]accum" << M;
        QTest::newRow("anim with minus") << QByteArray("cs_4-01") << M << "[cs_4-01]anim" << M;

        // Multi-word entries and the longest match.
        QTest::newRow("leader value") << QByteArray("leader 0.5") << M << "[leader 0.5]leader" << M;
        QTest::newRow("leader two digits") << QByteArray("leader 0.99") << M << "[leader 0.99]leader" << M;
        QTest::newRow("leader 1.00") << QByteArray("leader 1.00") << M << "[leader 1.00]leader" << M;
        // The two-word entry fails, so the match falls back to "leader" alone and scanning resumes
        // right after it. The blank, "0", "." and "05" then become tokens of their own.
        QTest::newRow("leader 0.05: shorter entry wins") << QByteArray("leader 0.05") << M
            << "[leader]notrules [ ]default [0]numbers [.]default [05]numbers" << M;
        QTest::newRow("leader 1.0 is no entry") << QByteArray("leader 1.0") << M
            << "[leader]notrules [ ]default [1]numbers [.]default [0]numbers" << M;
        // The blank inside an entry stands for exactly one space. Two spaces, or a tab as in a
        // later row, break the entry into separate words.
        QTest::newRow("leader, two blanks") << QByteArray("leader  0.5") << M
            << "[leader]notrules [ ]default [ ]default [0]numbers [.]default [5]numbers" << M;
        // The word rule also applies at the end of a multi-word entry: the "x" after "0.5" rejects
        // the long match, and "5x" is then no number either.
        QTest::newRow("leader value then letter") << QByteArray("leader 0.5x") << M
            << "[leader]notrules [ ]default [0]numbers [.]default [5x]default" << M;
        QTest::newRow("two words") << QByteArray("godmode on") << M << "[godmode on]commands" << M;
        QTest::newRow("two words, upper case") << QByteArray("GODMODE ON") << M << "[GODMODE ON]commands" << M;
        QTest::newRow("first word alone") << QByteArray("godmode") << M << "[godmode]default" << M;
        QTest::newRow("two words, two blanks") << QByteArray("godmode  on") << M
            << "[godmode]default [ ]default [ ]default [on]default" << M;
        QTest::newRow("two words, a tab") << QByteArray("godmode\ton") << M
            << "[godmode]default [\\t]default [on]default" << M;
        QTest::newRow("three words") << QByteArray("statechange relaxed alert") << M
            << "[statechange relaxed alert]events" << M;

        // Entries holding a delimiter or digits.
        QTest::newRow("7.92mm") << QByteArray("7.92mm") << M << "[7.92mm]weapons" << M;
        QTest::newRow("mp40") << QByteArray("mp40") << M << "[mp40]weapons" << M;
        QTest::newRow("weapon_mp40") << QByteArray("weapon_mp40") << M << "[weapon_mp40]weapons" << M;
        // A mere prefix of an entry, here "weapon_mp40" without its last digit, does not match.
        QTest::newRow("weapon_mp4") << QByteArray("weapon_mp4") << M << "[weapon_mp4]default" << M;
        QTest::newRow("7.92 alone") << QByteArray("7.92") << M << "[7]numbers [.]default [92]numbers" << M;
        // An entry can only start where a word starts. Here the word is "x7", which ends at the
        // full stop, so the weapon entry is never found and "92mm" is left as a plain word.
        QTest::newRow("7.92mm inside a word") << QByteArray("x7.92mm") << M
            << "[x7]default [.]default [92mm]default" << M;

        // Numbers.
        QTest::newRow("100") << QByteArray("100") << M << "[100]numbers" << M;
        QTest::newRow("-5") << QByteArray("-5") << M << "[-5]numbers" << M;
        // A number is a word made up of digits and minus signs, without regard to where the minus
        // stands. That is why "1-2" is a single token and a lone "-" counts as well.
        QTest::newRow("1-2") << QByteArray("1-2") << M << "[1-2]numbers" << M;
        QTest::newRow("0") << QByteArray("0") << M << "[0]numbers" << M;
        QTest::newRow("lone minus") << QByteArray("-") << M << "[-]numbers" << M;
        QTest::newRow("3rd") << QByteArray("3rd") << M << "[3rd]default" << M;
        QTest::newRow("soldier1") << QByteArray("soldier1") << M << "[soldier1]default" << M;
        QTest::newRow("0.75") << QByteArray("0.75") << M << "[0]numbers [.]default [75]numbers" << M;
        QTest::newRow("minus and letter") << QByteArray("-x") << M << "[-x]default" << M;
        // A word cut off by a right brace or a slash gets the default style even if it would
        // otherwise be a number or keyword. In "1/2" below, "1" is cut by the slash and stays
        // default, while "2" runs to the end of the line and is a number.
        QTest::newRow("number and brace") << QByteArray("5}") << M << "[5]default [}]braces" << M;
        QTest::newRow("number and slash") << QByteArray("1/2") << M
            << "[1]default [/]default [2]numbers" << M;

        // Directives, by the tokenizer's own rule, in either state.
        QTest::newRow("#if line") << QByteArray("#if g_gameskill >= 2") << M << "[#if g_gameskill >= 2]directive" << M;
        QTest::newRow("#else after a tab") << QByteArray("\t#else") << M << "[\\t]default [#else]directive" << M;
        // The directive stops before the blank that precedes the comment, so that blank is a
        // default token between the two.
        QTest::newRow("#endif and a comment") << QByteArray("#endif // skills") << M
            << "[#endif]directive [ ]default [// skills]comment" << M;
        // A directive is recognised inside the range too, but it leaves the state alone: the line
        // starts and ends in New.
        QTest::newRow("#if between blocks") << QByteArray("#if g_x == 1") << N << "[#if g_x == 1]directive" << N;
        QTest::newRow("#endif between blocks after blanks") << QByteArray("  #endif") << N
            << "[  ]New [#endif]directive" << N;
        QTest::newRow("#if alone") << QByteArray("#if") << M << "[#if]directive" << M;
        QTest::newRow("no directive: #ifx") << QByteArray("#ifx") << M << "[#ifx]default" << M;
        // Directive names are case-sensitive, unlike the keywords. "#IF" is a plain word, and the
        // rest of the line is split by the main rules.
        QTest::newRow("no directive: upper case") << QByteArray("#IF g_x == 1") << M
            << "[#IF]default [ ]default [g_x]default [ ]default [==]default [ ]default [1]numbers" << M;
        // Only blanks and tabs may come before a directive on its line.
        QTest::newRow("no directive: after an action") << QByteArray("wait 1 #if") << M
            << "[wait]brush [ ]default [1]numbers [ ]default [#if]default" << M;

        // Braces.
        QTest::newRow("lone left brace") << QByteArray(" {") << M << "[ ]default [{]braces" << M;
        // The leading blank matters: a right brace in column 1 would open the range instead of
        // getting the braces style.
        QTest::newRow("lone right brace") << QByteArray(" }") << M << "[ ]default [}]braces" << M;
        QTest::newRow("left brace in column 1") << QByteArray("{ x") << M
            << "[{]braces [ ]default [x]default" << M;
        // A right brace always begins a new word, whereas a left brace does not. So "{}" splits
        // into a cut-off "{" in default and a final "}" in braces, but "{{" stays together as one
        // default word.
        QTest::newRow("brace pair") << QByteArray("{}") << M << "[{]default [}]braces" << M;
        QTest::newRow("two left braces") << QByteArray("{{") << M << "[{{]default" << M;
        QTest::newRow("two right braces") << QByteArray(" }}") << M
            << "[ ]default [}]default [}]braces" << M;
        QTest::newRow("brace and letter") << QByteArray(" }x") << M << "[ ]default [}x]default" << M;
        QTest::newRow("right brace inside a word") << QByteArray("a}b") << M << "[a]default [}b]default" << M;

        // Comments and slashes.
        QTest::newRow("comment after a word") << QByteArray("abc//note") << M
            << "[abc]default [//note]comment" << M;
        QTest::newRow("comment after a keyword") << QByteArray("wait//x") << M
            << "[wait]default [//x]comment" << M;
        QTest::newRow("comment holding words") << QByteArray("\t// spawn {") << M
            << "[\\t]default [// spawn {]comment" << M;
        QTest::newRow("slash before a keyword") << QByteArray("x/spawn") << M
            << "[x]default [/]default [spawn]events" << M;
        QTest::newRow("slash after a keyword") << QByteArray("spawn/x") << M
            << "[spawn]default [/]default [x]default" << M;

        // The range "New".
        QTest::newRow("right brace in column 1 opens") << QByteArray("}") << M << "[}]New" << N;
        // The left brace ending this line does not close the range, because a name stands before
        // it. The whole rest of the line is one New token.
        QTest::newRow("rest of the opening line") << QByteArray("} soldier1 {") << M
            << "[}]New [ soldier1 {]New" << N;
        QTest::newRow("name inside") << QByteArray("soldier1") << N << "[soldier1]New" << N;
        QTest::newRow("empty line inside") << QByteArray("") << N << "" << N;
        QTest::newRow("brace after a name does not close") << QByteArray("soldier1 {") << N
            << "[soldier1 {]New" << N;
        QTest::newRow("comment and keyword inside") << QByteArray("// spawn") << N << "[// spawn]New" << N;
        // The closing brace still belongs to the range and is styled New, although the returned
        // state is already Main.
        QTest::newRow("left brace in column 1 closes") << QByteArray("{") << N << "[{]New" << M;
        QTest::newRow("left brace after blanks closes") << QByteArray(" \t {") << N
            << "[ \\t ]New [{]New" << M;
        QTest::newRow("main rules after the close") << QByteArray("{ spawn") << N
            << "[{]New [ ]default [spawn]events" << M;
        QTest::newRow("keyword right after the close") << QByteArray("{spawn") << N
            << "[{]New [spawn]events" << M;
        // Main rules apply after the close, yet this "}" does not reopen the range because it is
        // not in column 1. The line therefore ends in Main.
        QTest::newRow("brace after the close is no column 1") << QByteArray("{}") << N
            << "[{]New [}]braces" << M;
        QTest::newRow("comment after the close") << QByteArray("{ // x") << N
            << "[{]New [ ]default [// x]comment" << M;

        QTest::newRow("empty line") << QByteArray("") << M << "" << M;
        // clang-format on
    }

    // A failing QCOMPARE or QVERIFY returns from the slot, so the later checks of a row run only
    // when the earlier ones pass. The tokens must be compared before the loop at the end, which
    // reuses the same vector.
    void line() {
        QFETCH(QByteArray, line);
        QFETCH(RangeState, start);
        QFETCH(QString, tokens);
        QFETCH(RangeState, end);
        std::vector<Token> result;
        const std::string_view text(line.constData(), line.size());
        const RangeState state = ScriptTokenizer::builtIn().tokenizeLine(text, start, result);
        QCOMPARE(TokenNotation(text, result), tokens);
        QVERIFY(CoversLine(text, result));
        QCOMPARE(state, end);
        // From either start state the line ends in its fixed end state, or
        // else in the state it starts in.
        const std::optional<RangeState> fixed = ScriptTokenizer::builtIn().fixedEndState(text);
        // For "{" both start states must end in Main, so the fixed state has to be Main. For
        // "spawn" there must be no fixed state, since Main stays Main and New stays New.
        for (const RangeState from : {RangeState::Main, RangeState::New})
            QCOMPARE(ScriptTokenizer::builtIn().tokenizeLine(text, from, result),
                     fixed.value_or(from));
    }

    // The range runs over line ends until a "{" that has only blanks and
    // tabs before it on its line; the next line then follows the main rules.
    void newRangeSpansLines() {
        // The three arrays run in parallel and the loop is bounded by this one alone, so a line
        // added here needs an entry at the same index in both others.
        const char* const lines[] = {
            "spawn // before any block",
            "}",
            "",
            "soldier1",
            "// note spawn",
            "soldier2 {",
            "  {",
            "  spawn",
            "}",
        };
        const char* const expected[] = {
            "[spawn]events [ ]default [// before any block]comment",
            "[}]New",
            "",
            "[soldier1]New",
            "[// note spawn]New",
            "[soldier2 {]New",
            "[  ]New [{]New",
            "[ ]default [ ]default [spawn]events",
            "[}]New",
        };
        // The seventh line, "  {", is the one that returns to Main. The eighth is then split by
        // the main rules, with one token per blank, and the last "}" opens the range again.
        const RangeState ends[] = {
            RangeState::Main, RangeState::New,  RangeState::New,  RangeState::New, RangeState::New,
            RangeState::New,  RangeState::Main, RangeState::Main, RangeState::New,
        };
        RangeState state = RangeState::Main;
        std::vector<Token> tokens;
        for (std::size_t i = 0; i < std::size(lines); ++i) {
            // The vector is reused across lines, so each call has to replace the previous line's
            // tokens; leftovers would show up in the comparison below.
            state = ScriptTokenizer::builtIn().tokenizeLine(lines[i], state, tokens);
            QCOMPARE(TokenNotation(lines[i], tokens), QString(expected[i]));
            QCOMPARE(state, ends[i]);
        }
    }
};

// Runs the tests with a core application only, so no display is needed. The generated moc source
// is included after the class because Q_OBJECT is used in a .cpp file.
QTEST_GUILESS_MAIN(ScriptTokenizerTest)
#include "ScriptTokenizerTest.moc"
