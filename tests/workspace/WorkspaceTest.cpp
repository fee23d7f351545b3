// The workspace's problems after any edits equal a fresh check of the same
// texts with the same map.

#include "workspace/Workspace.h"
#include "check/ScriptCheck.h"
#include "tests/check/CheckNotation.h"

#include <QFile>
#include <QTest>

#include <random>
#include <string>

using namespace velmo;

namespace {

// Gives an empty string when the file cannot be opened, which the caller has to check. The length
// is passed on, so a null byte would not cut the text short.
std::string Fixture(const QString& name) {
    QFile file(QStringLiteral(VELMO_FIXTURES "/scripts/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// One line per problem for the failure message: the brief form, the column, the offset and the
// full description. A problem at column 3 and offset 41 has ":3 @41: " between its two texts.
QByteArray Describe(const std::vector<ScriptProblem>& problems) {
    QByteArray text;
    for (const ScriptProblem& problem : problems)
        text += test::Brief(problem).toLatin1() + ':' + QByteArray::number(problem.column) + " @" +
                QByteArray::number(qulonglong(problem.offset)) + ": " +
                test::Bytes(DescribeProblem(problem)) + '\n';
    return text;
}

// Pieces that change the structure, the names and the triggers.
constexpr std::string_view kPieces[] = {
    "{", "}", "\n", "\r\n", "\"", " ", "//", "x", "spawn", "trigger soldier alarm", "}\n",
    "\nsoldier\n{\n", "\ttrigger alarm\n\t{\n\t}\n", "trigger player go", "player", "\"\"",
    "alertentity gate", "\nlift\n{\n}\n", "Soldier",
    // Action lines, whose checks look names up in
    // the map and the pair.
    "\n\t\tgotocast kessler\n", "\n\t\tgotocast Kessler\n", "\n\t\tgiveweapon weapon_luger\n",
    "\n\t\tgiveweapon nothing\n", "\n\t\tgotomarker spot_1\n", "\n\t\tchangeainame lift\n",
    "\n\t\ttrigger truck up\n", "\ntruck\n{\n\ttrigger up\n\t{\n\t}\n}\n",
    "\ttrigger up\n\t{\n\t}\n", "\n\t\tgiveperk x\n", "\n\t\twaitx 5\n", "statechange alert bad",
    // Directives and a header of several names.
    "#if g_gameskill >= 2\n", "\n#if g_gameskill == 1\n", "#else\n", "#endif\n", "guard_2 "};

// Counts the calls, not the problems or bytes they report, so a test can tell when the workspace
// speaks up and when it stays quiet.
struct Listener : Workspace::Listener {
    int textChanges = 0;
    int problemChanges = 0;
    void TextChanged(ScriptKind) override { ++textChanges; }
    void ProblemsChanged(ScriptKind, std::size_t, std::size_t, std::size_t) override {
        ++problemChanges;
    }
};

} // namespace

// The first test compares the workspace with a full check over a long random run; the others pin
// down single rules with short texts.
class WorkspaceTest : public QObject {
    Q_OBJECT

private slots:
    void editsCheckAsAFreshCheck_data() {
        QTest::addColumn<QStringList>("ai");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("map");
        QTest::addColumn<int>("dialect");
        QTest::newRow("original") << QStringList{"village.ai", "castle.ai"} << "village.script"
                                  << "village.map" << int(Dialect::Original);
        QTest::newRow("extended, with directives")
            << QStringList{"extended_dialect.ai", "skill_actions.ai"} << "extended_dialect.script"
            << "extended_dialect.map" << int(Dialect::Extended);
    }

    // Each edit is made twice, on a plain copy of the text and through the workspace. After each
    // round the copies are read and checked from scratch, and the workspace must give the same
    // dialect, the same reason and the same problems in the same order.
    void editsCheckAsAFreshCheck() {
        QFETCH(QStringList, ai);
        QFETCH(QString, level);
        QFETCH(QString, map);
        QFETCH(int, dialect);
        std::string aiStart;
        // The AI files become one script, with a newline between them so that the last line of one
        // cannot run into the first line of the next.
        for (const QString& name : ai)
            aiStart += (aiStart.empty() ? "" : "\n") + Fixture(name);
        const std::string levelStart = Fixture(level);
        const std::string mapBytes = Fixture(map);
        // A fixture that failed to load would leave little to compare, and the rounds could then
        // pass without testing much.
        QVERIFY(!aiStart.empty() && !levelStart.empty() && !mapBytes.empty());
        auto pairMap = std::make_shared<PairMap>();
        pairMap->path = map.toStdString();
        pairMap->entities = EntityIndex::Build(mapBytes);

        // The row's game chosen at first, then found from the texts or
        // chosen now and then.
        const DialectChoice first = Dialect(dialect) == Dialect::Original ? DialectChoice::Original
                                                                          : DialectChoice::Extended;
        Workspace workspace;
        workspace.SetDialectChoice(first);
        // The reference copies: index 0 is the AI script, index 1 the level script. They must go
        // through exactly the same changes as the workspace.
        std::string texts[2] = {aiStart, levelStart};
        workspace.SetText(ScriptKind::Ai, texts[0]);
        workspace.SetText(ScriptKind::Level, texts[1]);
        // VELMO_ROUNDS and VELMO_SEED run longer or other sequences by hand.
        std::mt19937 random(qEnvironmentVariableIntValue("VELMO_SEED") + 5);
        // With the seed variable unset the generator starts from 5 in each row, so a failing round
        // comes back at the same place on the next run.
        const int rounds = qEnvironmentVariableIsSet("VELMO_ROUNDS")
                               ? qEnvironmentVariableIntValue("VELMO_ROUNDS")
                               : 2500;
        // The problems of the last round that matched, so that a failure shows the state before
        // the edits as well as after them.
        QByteArray before;
        for (int round = 0; round < rounds; ++round) {
            // Counted from one, because an unset variable reads as 0 and must dump nothing. The
            // files are written before the round's edits: a failure in round 7 is reproduced with
            // the value 8, which saves the texts those edits start from.
            if (qEnvironmentVariableIntValue("VELMO_DUMP") == round + 1) {
                QFile ai("/tmp/dump.ai"), level("/tmp/dump.script");
                ai.open(QIODevice::WriteOnly);
                ai.write(texts[0].data(), qint64(texts[0].size()));
                level.open(QIODevice::WriteOnly);
                level.write(texts[1].data(), qint64(texts[1].size()));
            }
            // One to three edits before a check, in either file.
            const int edits = 1 + int(random() % 3);
            for (int e = 0; e < edits; ++e) {
                // About one edit in three goes to the level script, the others to the AI script.
                const int f = random() % 3 == 0 ? 1 : 0;
                std::string& text = texts[f];
                // The extra one lets an edit land at the very end and keeps the divisor from being
                // zero on an empty text. In a text of 10 bytes the offsets run from 0 to 10. An
                // offset may also fall inside a word or between the two bytes of a line end.
                const std::size_t offset = random() % (text.size() + 1);
                // A third of the edits remove nothing; the others ask for 0 to 9 bytes, cut to
                // what is left. At offset 96 of 100 bytes, a draw of 7 removes 4.
                const std::size_t removed =
                    random() % 3 == 0 ? 0
                                      : std::min<std::size_t>(random() % 10, text.size() - offset);
                // A quarter of the edits insert nothing. Together with a removal of zero this can
                // make an edit that changes nothing, which the workspace has to take as well.
                const std::string inserted =
                    random() % 4 == 0 ? std::string()
                                      : std::string(kPieces[random() % std::size(kPieces)]);
                text.replace(offset, removed, inserted);
                if (qEnvironmentVariableIsSet("VELMO_TRACE"))
                    qInfo() << round << f << offset << removed << test::Bytes(inserted);
                // The workspace is told only the change. The offset and the removed length count
                // in the text as it was before this edit, so several edits in a round must arrive
                // in order.
                workspace.Edit(f == 0 ? ScriptKind::Ai : ScriptKind::Level, offset, removed,
                               inserted);
            }
            // The map comes in at rounds 100, 400, 700 and so on and goes again at 250, 550, 850,
            // so the names appear and vanish while the texts are in use.
            if (round % 300 == 100)
                workspace.ChooseMap(pairMap);
            if (round % 300 == 250)
                workspace.ChooseMap(nullptr);
            // At rounds 499, 999 and so on the AI script starts afresh, which also tries a whole
            // new text in the middle of a run. The level script keeps its edits.
            if (round % 500 == 499) {
                texts[0] = aiStart;
                workspace.SetText(ScriptKind::Ai, texts[0]);
            }
            // From round 300 on, the choice repeats every 700 rounds. Round 350 is Auto, round 620
            // Original, round 660 Extended, and round 700 is Auto again.
            const DialectChoice choice = round < 300         ? first
                                         : round % 700 < 600 ? DialectChoice::Auto
                                         : round % 700 < 650 ? DialectChoice::Original
                                                             : DialectChoice::Extended;
            workspace.SetDialectChoice(choice);
            // The dialect is found from the models, yet the models depend on the dialect. So both
            // scripts are read once to decide, and again if the answer is the extended game.
            ScriptModel ai = ReadScript(texts[0], ScriptKind::Ai);
            ScriptModel level = ReadScript(texts[1], ScriptKind::Level);
            const PairDialect dialect = DialectOf(ai, level, choice);
            if (dialect.dialect == Dialect::Extended) {
                ai = ReadScript(texts[0], ScriptKind::Ai, Dialect::Extended);
                level = ReadScript(texts[1], ScriptKind::Level, Dialect::Extended);
            }
            // The names are taken from the workspace, so both checks rest on the same map; how
            // those names are gathered is not tested here.
            const std::vector<ScriptProblem> fresh =
                CheckPair(ai, level, workspace.NamesOfMap(), dialect.dialect);
            QCOMPARE(workspace.dialect(), dialect.dialect);
            QCOMPARE(workspace.DialectReason(), dialect.reason);
            const std::vector<ScriptProblem> kept = workspace.AllProblems();
            if (kept != fresh) {
                // Only the first differing pair is printed in detail. When one list is merely
                // longer, nothing is printed here and the full lists in the failure message show
                // the extra problems.
                for (std::size_t i = 0; i < std::min(kept.size(), fresh.size()); ++i)
                    if (!(kept[i] == fresh[i])) {
                        const ScriptProblem& a = kept[i];
                        const ScriptProblem& b = fresh[i];
                        qInfo() << "first difference" << i << a.line << b.line << a.column
                                << b.column << a.offset << b.offset << a.length << b.length
                                << (a.message == b.message) << (a.names == b.names)
                                << a.related.size() << b.related.size();
                        for (std::size_t r = 0; r < std::min(a.related.size(), b.related.size());
                             ++r)
                            qInfo() << "related" << a.related[r].line << b.related[r].line
                                    << a.related[r].offset << b.related[r].offset
                                    << a.related[r].column << b.related[r].column
                                    << a.related[r].length << b.related[r].length;
                        break;
                    }
            }
            if (kept != fresh)
                QFAIL(("round " + QByteArray::number(round) + "\nbefore:\n" + before + "\nkept:\n" +
                       Describe(kept) + "fresh:\n" + Describe(fresh))
                          .constData());
            before = Describe(kept);
            QCOMPARE(workspace.Text(ScriptKind::Ai), std::string_view(texts[0]));
        }
    }

    void listenersHearEachChange() {
        Workspace workspace;
        Listener listener;
        workspace.AddListener(&listener);
        workspace.SetText(ScriptKind::Ai, "soldier\n{\n\tspawn\n\t{\n\t}\n}\n");
        workspace.Edit(ScriptKind::Ai, 0, 0, "}\n");
        QCOMPARE(listener.textChanges, 2);
        // This has to come before ErrorCount(): the edits alone report no problems, and asking for
        // the count is what brings the report. Swapped, the zero would no longer hold.
        QCOMPARE(listener.problemChanges, 0);
        // The one error comes from the closing brace put in front of a sound script.
        QCOMPARE(workspace.ErrorCount(), std::size_t(1));
        QVERIFY(listener.problemChanges > 0);
        workspace.RemoveListener(&listener);
        // Takes the two bytes of that brace line out again. The text does change, but the removed
        // listener must not hear of it, so its count stays at 2.
        workspace.Edit(ScriptKind::Ai, 0, 2, "");
        QCOMPARE(listener.textChanges, 2);
    }

    // The dialect follows the texts edit by edit, unless one is chosen.
    void theDialectFollowsTheTexts() {
        Workspace workspace;
        const std::string plain = "guard\n{\n\tspawn\n\t{\n\t\twait 5\n\t}\n}\n";
        workspace.SetText(ScriptKind::Ai, plain);
        QCOMPARE(workspace.dialect(), Dialect::Original);
        QCOMPARE(workspace.DialectReason(),
                 std::string("nothing in the pair needs the extended game"));
        const std::size_t at = plain.find("\t\twait");
        const std::string line = "\t\tgiveperk perk_scavenger\n";
        workspace.Edit(ScriptKind::Ai, at, 0, line);
        QCOMPARE(workspace.dialect(), Dialect::Extended);
        QCOMPARE(workspace.DialectReason(),
                 std::string("the extended game's action 'giveperk' (line 5 of the AI script)"));
        QCOMPARE(workspace.ErrorCount(), std::size_t(0));
        // The text stays the same here. The action that was fine in the extended game turns into
        // an error once the original game is chosen.
        workspace.SetDialectChoice(DialectChoice::Original);
        QCOMPARE(workspace.dialect(), Dialect::Original);
        QCOMPARE(workspace.DialectReason(), std::string("chosen for this pair"));
        QCOMPARE(workspace.ErrorCount(), std::size_t(1));
        QCOMPARE(workspace.Problems(ScriptKind::Ai).front().Code(),
                 std::string_view("other-dialect"));
        workspace.SetDialectChoice(DialectChoice::Auto);
        // The line went in at this offset, so removing its length there restores the plain script.
        // With nothing left to ask for the extended game, Auto falls back to the original.
        workspace.Edit(ScriptKind::Ai, at, line.size(), "");
        QCOMPARE(workspace.dialect(), Dialect::Original);
        // The AI script is plain again, so this change and its reason can come only from the level
        // script.
        workspace.Edit(ScriptKind::Level, 0, 0, "lift\n{\n#if g_gameskill == 1\n#endif\n}\n");
        QCOMPARE(workspace.dialect(), Dialect::Extended);
        QCOMPARE(workspace.DialectReason(),
                 std::string("the directive '#if' (line 3 of the level script)"));
    }

    // The extended game also finds the names of the map's companion entity
    // files, beside it and in its skill folders; the original game does not.
    void companionEntityFiles() {
        const std::shared_ptr<const PairMap> map =
            ReadPairMap(VELMO_FIXTURES "/scripts/outpost.map");
        // The order counts in this comparison: the file in the skill folder comes before the one
        // beside the map.
        QCOMPARE(map->companionPaths,
                 (std::vector<std::string>{VELMO_FIXTURES "/scripts/hard/outpost.ents",
                                           VELMO_FIXTURES "/scripts/outpost.ents"}));
        using namespace NameSpace;
        for (const auto& [space, name] :
             {std::pair{AiMarker, "convoy_stop_a"}, std::pair{TargetName, "hard_gate"}}) {
            QVERIFY(map->Names().Knows(Dialect::Extended, space, name));
            QVERIFY(!map->Names().Knows(Dialect::Original, space, name));
        }
        QVERIFY(map->Names().Knows(Dialect::Extended, AiMarker, "convoy_stop", true));
        QVERIFY(map->Names().Knows(Dialect::Original, AiName, "officer_k"));
        // Names of this kind are matched by exact case, so the other spelling is unknown, while
        // the lookup below still finds the name as the map writes it.
        QVERIFY(!map->Names().Knows(Dialect::Original, AiName, "Officer_K"));
        QCOMPARE(map->Names().AiNameInOtherCase(Dialect::Original, "Officer_K"), "officer_k");
        // An info_null removes itself at spawn.
        QVERIFY(!map->Names().Knows(Dialect::Original, TargetName, "convoy_path3"));
        // The neighbouring name is still known, so the check above does not pass merely because
        // these targets are missing altogether.
        QVERIFY(map->Names().Knows(Dialect::Original, TargetName, "convoy_path2"));
    }

    // The paths are made up and no file is read: the workspace says which map it wants, and the
    // test hands over the objects. Comparing pointers shows that the very map handed in is the one
    // in use.
    void theMapTheRuleGives() {
        Workspace workspace;
        QCOMPARE(workspace.WantedMapPath(), std::string());
        workspace.SetPairPath("/levels/village.ai");
        QCOMPARE(workspace.WantedMapPath(), std::string("/levels/village.map"));
        auto beside = std::make_shared<PairMap>();
        beside->path = "/levels/village.map";
        workspace.SetBesideMap(beside);
        QCOMPARE(workspace.Map(), beside.get());
        auto chosen = std::make_shared<PairMap>();
        chosen->path = "/maps/other.map";
        // A chosen map wins over the one beside the pair, both as the wanted path and as the map
        // in use.
        workspace.ChooseMap(chosen);
        QCOMPARE(workspace.WantedMapPath(), std::string("/maps/other.map"));
        QCOMPARE(workspace.Map(), chosen.get());
        // Null takes back the choice, not the map beside the pair, which was kept all along and
        // comes into use again.
        workspace.ChooseMap(nullptr);
        QCOMPARE(workspace.Map(), beside.get());
    }
};

// These tests use no windows and no event loop, so they run without an application object.
QTEST_APPLESS_MAIN(WorkspaceTest)
#include "WorkspaceTest.moc"
