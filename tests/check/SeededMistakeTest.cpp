// A level of the extended game as its makers write one (the outpost: an AI
// script of several characters with directives, a level script, its map and
// the companion entity files beside it), checked through the workspace with
// the map the rule gives: clean as it is, and each mistake seeded into it
// reported at its line, and nothing else.

#include "tests/check/CheckNotation.h"
#include "tests/support/Files.h"
#include "workspace/Workspace.h"

#include <QtTest>

using namespace velmo;

namespace {

// Runs a complete pair of scripts through a Workspace, first untouched and then with one small
// edit per table row. Check does the work for both tests: it loads the fixture files, applies the
// edit in memory, hands over path, texts and map, and returns the problems found. The untouched
// pair must give none, which is what lets each row demand exactly one problem and blame it on its
// edit. Expected line numbers belong to the fixtures, so a line added or removed there shifts
// them.
const QString kFolder = QStringLiteral(VELMO_FIXTURES "/scripts/");

// The outpost with `find` replaced by `replace` in one of its files.
std::vector<ScriptProblem> Check(const QString& file, const QByteArray& find,
                                 const QByteArray& replace) {
    QByteArray texts[2] = {test::ReadAll(kFolder + "outpost.ai"),
                           test::ReadAll(kFolder + "outpost.script")};
    // A reference, so that the edit lands in the array that is handed to the workspace below. Any
    // name other than "ai" picks the level script.
    QByteArray& text = texts[file == "ai" ? 0 : 1];
    if (!find.isEmpty()) {
        const qsizetype at = text.indexOf(find);
        // The second search starts one past the first hit, so a repeated text is noticed too. The
        // empty result then fails the row, which wants exactly one problem, instead of passing
        // unseen.
        if (at < 0 || text.indexOf(find, at + 1) >= 0)
            return {}; // the row's text must stand once
        text.replace(at, find.size(), replace);
    }
    Workspace workspace;
    workspace.SetPairPath((kFolder + "outpost.ai").toStdString());
    workspace.SetText(ScriptKind::Ai, test::View(texts[0]));
    workspace.SetText(ScriptKind::Level, test::View(texts[1]));
    // Comes after the path and both texts, because the workspace itself is asked which map it
    // wants.
    workspace.SetBesideMap(ReadPairMap(workspace.WantedMapPath()));
    return workspace.AllProblems();
}

} // namespace

class SeededMistakeTest : public QObject {
    Q_OBJECT

private slots:
    void theLevelIsClean() {
        const std::vector<ScriptProblem> problems = Check("ai", {}, {});
        QVERIFY2(problems.empty(), test::Described(problems).constData());
        // A second workspace gets the AI script alone, with no path, level script or map, so the
        // dialect must follow from that text.
        Workspace workspace;
        workspace.SetText(ScriptKind::Ai, test::View(test::ReadAll(kFolder + "outpost.ai")));
        QCOMPARE(workspace.dialect(), Dialect::Extended);
        QCOMPARE(workspace.DialectReason(),
                 std::string("the directive '#if' (line 16 of the AI script)"));
    }

    // Each find text must occur once in its file, and neither it nor its replacement holds a line
    // break, so the reported line is the one in the unedited fixture.
    void aSeededMistake_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("find");
        QTest::addColumn<QByteArray>("replace");
        QTest::addColumn<QString>("report"); // "ai 85 error unknown-action"
        // clang-format off
        QTest::newRow("a misspelt action")
            << "ai" << QByteArray("\t\tgotocast sentry1") << QByteArray("\t\tgotocats sentry1")
            << "ai 85 error unknown-action";
        QTest::newRow("a misspelt action in a directive's branch")
            << "ai" << QByteArray("\t\tgiveperk perk_scavenger") << QByteArray("\t\tgiveprek perk_scavenger")
            << "ai 18 error unknown-action";
        QTest::newRow("a marker the map lacks: the extended game goes on")
            << "ai" << QByteArray("gotomarker yard_1") << QByteArray("gotomarker yard_9")
            << "ai 106 warning unknown-marker";
        QTest::newRow("an AI the map lacks")
            << "ai" << QByteArray("gotocast sentry1") << QByteArray("gotocast sentry9")
            << "ai 85 error unknown-ainame";
        // Only the letter case differs from the name in the fixture, and that is enough for an
        // error.
        QTest::newRow("an AI in another letter case")
            << "ai" << QByteArray("followcast officer_k") << QByteArray("followcast Officer_K")
            << "ai 139 error unknown-ainame";
        QTest::newRow("a missing required word")
            << "ai" << QByteArray("\t\tobjectivemet 1") << QByteArray("\t\tobjectivemet")
            << "ai 34 error missing-argument";
        QTest::newRow("missing required words of the level script")
            << "level" << QByteArray("gotomarker convoy_path1 200") << QByteArray("gotomarker convoy_path1")
            << "level 37 error missing-argument";
        QTest::newRow("an item that does not exist")
            << "ai" << QByteArray("giveweapon weapon_luger") << QByteArray("giveweapon weapon_lugger")
            << "ai 12 error unknown-item-at-load";
        QTest::newRow("a level script's trigger of no entity")
            << "level" << QByteArray("trigger truck1 drive") << QByteArray("trigger truck9 drive")
            << "level 18 error unknown-name";
        // The entity is left as it was and only the event name changes, so a warning is expected
        // here, against the error for truck9 in the row above.
        QTest::newRow("a level script's trigger of an event its block lacks")
            << "level" << QByteArray("trigger officer_k briefing") << QByteArray("trigger officer_k briefed")
            << "level 50 warning missing-event";
        // clang-format on
    }
    void aSeededMistake() {
        QFETCH(QString, file);
        QFETCH(QByteArray, find);
        QFETCH(QByteArray, replace);
        QFETCH(QString, report);
        const std::vector<ScriptProblem> problems = Check(file, find, replace);
        const QByteArray described = test::Described(problems);
        // A failed check leaves the function, so front() below is not reached with an empty list.
        // The message lists all that was found.
        QVERIFY2(problems.size() == 1, described.constData());
        const ScriptProblem& problem = problems.front();
        const std::string_view code = problem.Code();
        // The code is a string_view, which need not end in a null character, so its size is passed
        // along.
        QCOMPARE(test::Brief(problem) + ' ' +
                     QString::fromLatin1(code.data(), qsizetype(code.size())),
                 report);
    }
};

QTEST_GUILESS_MAIN(SeededMistakeTest)
#include "SeededMistakeTest.moc"
