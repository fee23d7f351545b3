// velmo-check as a user runs it: files in a folder, the lines it prints and
// its exit status.

#include "tests/support/Files.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Runs velmo-check as a child process on small files written to a temporary folder, then compares
// its exit status, standard output and standard error with what a user should see. A test writes
// its inputs, passes the arguments to Check and inspects the Result, often through Heads, which
// cuts the lines down to position and severity. The tests share one folder, so init empties it of
// files before each run. The status starts at -1, which no test expects, so a program that fails
// to start, crashes or hangs fails the comparison.
struct Result {
    int status = -1;
    QByteArray out;
    QByteArray err;

    QList<QByteArray> Lines() const {
        // Output ending in a newline splits into one empty piece too many. Empty output splits
        // into a single empty piece, so dropping the last one gives an empty list for a silent
        // run.
        QList<QByteArray> lines = out.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
};

// Each line up to its severity ("a.ai:1:1: error:").
QList<QByteArray> Heads(const Result& result) {
    QList<QByteArray> heads;
    for (const QByteArray& line : result.Lines()) {
        // Stays -1 when a line has no known severity; left(-1) then gives an empty head, so the
        // line still counts in the comparison.
        qsizetype severity = -1;
        // The -1 drops the space after the severity's colon. In "a.ai:1:1: error: x" the match is
        // at 8 and ": error: " is 9 long, so 8 + 9 - 1 = 16 bytes are kept: "a.ai:1:1: error:".
        for (const char* kind : {": error: ", ": warning: ", ": note: "})
            if (severity < 0 && line.indexOf(kind) >= 0)
                severity = line.indexOf(kind) + qsizetype(std::strlen(kind)) - 1;
        heads << line.left(severity);
    }
    return heads;
}

// Gives no findings as long as no map is read. Against kMap, whose one entity has no name,
// 'nowhere' is reported at 5:15: two tabs, the 11 letters of alertentity and a space come before
// it.
const QByteArray kClean = "player\n{\n\tspawn\n\t{\n\t\talertentity nowhere\n\t}\n}\n";
const QByteArray kMap = "{\n\"classname\" \"worldspawn\"\n}\n";

} // namespace

class CheckCommandTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // QVERIFY returns from this helper, not from the test that called it: a failed write marks the
    // test as failed, but its remaining lines still run.
    void Write(const QString& name, const QByteArray& bytes) {
        QVERIFY(velmo::test::WriteAll(Path(name), bytes));
    }

    Result Check(const QStringList& arguments) {
        QProcess process;
        // Lets tests pass bare names such as "lvl.ai" and expect the same bare names in the
        // output, with no temporary path in them.
        process.setWorkingDirectory(dir_.path());
        process.start(QStringLiteral(VELMO_CHECK_PROGRAM), arguments);
        Result result;
        // False after 30 seconds or if the program could not start; a crash is caught by
        // exitStatus. Either way the caller gets the default Result, status -1 and no output.
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return result;
        result.status = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        // QtTest calls this before each test function and each data row. Leftovers would matter,
        // because naming one file also brings in the .ai, .script or .map beside it with the same
        // base name. QDir::Files skips subfolders, so a test that makes one removes it itself.
        QDir folder(dir_.path());
        for (const QString& name : folder.entryList(QDir::Files))
            folder.remove(name);
    }

    void aCleanPair() {
        Write("village.ai", velmo::test::ReadAll(VELMO_FIXTURES "/scripts/village.ai"));
        Write("village.script", velmo::test::ReadAll(VELMO_FIXTURES "/scripts/village.script"));
        Write("village.map", velmo::test::ReadAll(VELMO_FIXTURES "/scripts/village.map"));
        // Naming the .ai file is enough for its script and map to be read too.
        const Result result = Check({"village.ai"});
        QCOMPARE(result.status, 0);
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.err, QByteArray());
    }

    // One line per problem, the AI script's first, each in line order,
    // whichever file was named.
    void errorsAndWarnings() {
        Write("lvl.ai", "player\n{\n\tspawn\n\t{\n\t}\n\nsoldier\n{\n}\nsoldier\n{\n}\n");
        Write("lvl.script", "lift\n{\n\tspawn\n\t{\n\t\ttrigger lift\n\t}\n}\n");
        const Result result = Check({"lvl.script"});
        QCOMPARE(result.status, 1);
        QCOMPARE(Heads(result), (QList<QByteArray>{"lvl.ai:1:1: error:", "lvl.ai:7:1: note:",
                                                   "lvl.ai:7:1: note:", "lvl.ai:10:1: warning:",
                                                   "lvl.ai:7:1: note:", "lvl.script:5:3: error:"}));
        QCOMPARE(result.Lines().mid(0, 2),
                 (QList<QByteArray>{"lvl.ai:1:1: error: Block 'player' is never closed: the game "
                                    "reads 'soldier' as one of its events, and the file ends "
                                    "inside it [unclosed-block]",
                                    "lvl.ai:7:1: note: 'soldier', read as an event"}));
        QCOMPARE(result.Lines().at(2),
                 QByteArray("lvl.ai:7:1: note: where the game stops for 'player' (unknown event: "
                            "'soldier')"));
        QCOMPARE(result.Lines().at(4), QByteArray("lvl.ai:7:1: note: the first block 'soldier'"));
        QVERIFY(result.Lines().last().endsWith(" [missing-argument]"));
        // Errors and warnings must end in a bracketed identifier of lowercase letters and hyphens;
        // a note needs none.
        const QRegularExpression format(
            R"(^lvl\.(ai|script):\d+:\d+: ((error|warning): \S.* \[[a-z-]+\]|note: \S.*)$)");
        for (const QByteArray& line : result.Lines())
            QVERIFY2(format.match(QString::fromLatin1(line)).hasMatch(), line);
        QCOMPARE(result.err, QByteArray());
    }

    void warningsOnly() {
        // 'soldier' has no opening brace. That earns a warning, and warnings alone leave the
        // status at 0.
        Write("w.ai", "soldier\n\tspawn\n\t{\n\t}\n}\n");
        const Result result = Check({"w.ai"});
        QCOMPARE(result.status, 0);
        QCOMPARE(Heads(result), QList<QByteArray>{"w.ai:1:1: warning:"});
    }

    void aMissingFile() {
        const Result result = Check({"missing.ai"});
        QCOMPARE(result.status, 2);
        QCOMPARE(result.out, QByteArray());
        QVERIFY2(result.err.contains("missing.ai") &&
                     result.err.contains("No such file or directory"),
                 result.err);
    }

    void aNamedPartnerMissing() {
        Write("half.ai", kClean);
        // A partner that is merely looked for may be absent; once named on the command line, its
        // absence gives status 2.
        QCOMPARE(Check({"half.ai"}).status, 0);
        const Result result = Check({"half.ai", "half.script"});
        QCOMPARE(result.status, 2);
        QVERIFY2(result.err.contains("half.script"), result.err);
    }

    void anUnreadableFile() {
        Write("folder.ai", kClean);
        // A folder under the partner's name exists but can't be read as a file, so it counts as a
        // failure even though the partner was not named.
        QVERIFY(QDir(dir_.path()).mkdir("folder.script"));
        const Result result = Check({"folder.ai"});
        QCOMPARE(result.status, 2);
        QVERIFY2(result.err.contains("folder.script") && result.err.contains("Is a directory"),
                 result.err);
        QDir(dir_.path()).rmdir("folder.script");
    }

    // A missing file among others: the others are still checked, and the
    // status says the worst.
    void aMissingFileAmongOthers() {
        Write("bad.ai", "player\n");
        const Result result = Check({"bad.ai", "missing.script"});
        QCOMPARE(result.status, 2);
        QCOMPARE(Heads(result), (QList<QByteArray>{"bad.ai:1:1: error:", "bad.ai:1:1: note:"}));
    }

    void aPairNamedTwice() {
        Write("twice.ai", "player\n");
        Write("twice.script", "lift\n{\n}\n");
        // All three arguments lead to one pair, through its partner and through a "./" spelling,
        // so its error is printed once, under the plain name.
        const Result result = Check({"twice.ai", "twice.script", "./twice.ai"});
        QCOMPARE(result.status, 1);
        QCOMPARE(Heads(result), (QList<QByteArray>{"twice.ai:1:1: error:", "twice.ai:1:1: note:"}));
    }

    void twoPairsInTheirOrder() {
        Write("b.ai", "player\n");
        Write("a.script", "lift\n");
        // The order is that of the arguments, not the alphabet, and a script without an AI file is
        // checked on its own.
        const Result result = Check({"b.ai", "a.script"});
        QCOMPARE(Heads(result), (QList<QByteArray>{"b.ai:1:1: error:", "b.ai:1:1: note:",
                                                   "a.script:1:1: error:", "a.script:1:1: note:"}));
    }

    void theMap() {
        Write("m.ai", kClean);
        // Must run before m.map is written, since a map with the script's base name is picked up
        // without --map. other.map shares no base name, so it takes part only when the option
        // names it.
        QCOMPARE(Check({"m.ai"}).Lines(), QList<QByteArray>{});
        Write("other.map", kMap);
        // The original game stops at an alertentity of a name the map lacks.
        const QList<QByteArray> warned{"m.ai:5:15: error:"};
        QCOMPARE(Heads(Check({"--map", "other.map", "m.ai"})), warned);
        QCOMPARE(Heads(Check({"m.ai", "--map=other.map"})), warned);
        Write("m.map", kMap);
        QCOMPARE(Heads(Check({"m.ai"})), warned);
    }

    // --game reads every pair as that game reads it; by default each pair
    // in the dialect its texts call for.
    void theGame_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("line");
        const QStringList pair{"--map", "g.map", "g.ai"};
        // giveperk makes auto choose the extended game, where the unknown name is a warning and
        // the status 0. theMap gets an error for the same name, as its script has nothing that
        // calls for the extended game.
        QTest::newRow("auto: an action only the extended game has")
            << pair << 0
            << QByteArray("g.ai:6:15: warning: 'alertentity nowhere': no entity of the map has "
                          "'nowhere' as its ainame (any case) or targetname: the action never "
                          "completes, so the rest of its event never runs [unknown-name]");
        QTest::newRow("--game original")
            << (QStringList{"--game", "original"} + pair) << 1
            << QByteArray("g.ai:5:3: error: Only the extended game has the action 'giveperk': "
                          "the original game stops loading the level here [other-dialect]");
        QTest::newRow("--game=extended")
            << (QStringList{"--game=extended"} + pair) << 0 << QByteArray("g.ai:6:15: warning:");
        QTest::newRow("--game auto")
            << (QStringList{"--game", "auto"} + pair) << 0 << QByteArray("g.ai:6:15: warning:");
    }
    void theGame() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, line);
        Write("g.ai", "player\n{\n\tspawn\n\t{\n\t\tgiveperk perk_scavenger\n\t\talertentity "
                      "nowhere\n\t}\n}\n");
        Write("g.map", kMap);
        const Result result = Check(arguments);
        QCOMPARE(result.status, status);
        // The expected text is a prefix of the first line, so a row may give the whole message or
        // just its head. The isEmpty test keeps first() from running on an empty list.
        QVERIFY2(!result.Lines().isEmpty() && result.Lines().first().startsWith(line), result.out);
        QCOMPARE(result.err, QByteArray());
    }

    void aMissingMap() {
        Write("m.ai", kClean);
        const Result result = Check({"--map", "nowhere.map", "m.ai"});
        QCOMPARE(result.status, 2);
        QCOMPARE(result.out, QByteArray());
        QVERIFY2(result.err.contains("nowhere.map") && result.err.contains("No such file"),
                 result.err);
    }

    // The expected out is a prefix and err a substring, so an empty value leaves that stream
    // unchecked. The files named in these rows are never written; as a missing file also gives
    // status 2, it is the err text that tells the cases apart.
    void commandLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << QByteArray("Usage: velmo-check")
                                << QByteArray();
        QTest::newRow("--help names the games")
            << QStringList{"--help"} << 0
            << QByteArray("Usage: velmo-check [--map FILE.map] [--game original|extended|auto]")
            << QByteArray();
        QTest::newRow("--game without a game")
            << QStringList{"a.ai", "--game"} << 2 << QByteArray()
            << QByteArray("--game needs original, extended or auto");
        QTest::newRow("an unknown game")
            << QStringList{"--game", "newest", "a.ai"} << 2 << QByteArray()
            << QByteArray("unknown game newest (original, extended or auto)");
        QTest::newRow("no file") << QStringList{} << 2 << QByteArray() << QByteArray("no file");
        QTest::newRow("an unknown option")
            << QStringList{"-x", "a.ai"} << 2 << QByteArray() << QByteArray("unknown option -x");
        QTest::newRow("--map without a file")
            << QStringList{"--map"} << 2 << QByteArray() << QByteArray("--map needs a file");
        QTest::newRow("not a script") << QStringList{"level.map"} << 2 << QByteArray()
                                      << QByteArray("level.map: not an AI script");
    }

    void commandLine() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        const Result result = Check(arguments);
        QCOMPARE(result.status, status);
        QVERIFY2(result.out.startsWith(out), result.out);
        QVERIFY2(result.err.contains(err), result.err);
    }
};

// Runs the tests without a GUI application, so no display is needed. The .moc file is included
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(CheckCommandTest)
#include "CheckCommandTest.moc"
