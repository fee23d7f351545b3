// Realistic script pairs with their maps check clean with LF and CR LF line
// ends; with any one brace deleted (a block's closing one, an event's
// opening one) they give exactly one error, at the line where the file has
// to be mended: the block's name, the event header's first word. With CR
// line ends alone the game reads each file, which starts with a "//"
// comment, as that one comment: only a LF ends it.

#include "check/ScriptCheck.h"
#include "core/FileBytes.h"
#include "scan/EntityIndex.h"
#include "tests/check/CheckNotation.h"

#include <QtTest>

using velmo::ScriptKind;
using velmo::ScriptModel;

// Runs the checker, velmo::CheckPair, over fixture pairs as data-driven Qt tests. Each "_data"
// slot builds rows of whole file texts, with line ends rewritten in memory, and the slot of the
// same name fetches them by column name, indexes the map and compares the problems found. For the
// deletions, velmo::ReadScript first reads the intact text, and its model gives both the braces to
// cut and the expected line, kind and name. The two declarations let those kinds be stored in test
// rows.
Q_DECLARE_METATYPE(velmo::ScriptKind)
Q_DECLARE_METATYPE(velmo::ProblemKind)

namespace {

// Each name stands for three files in the fixtures' scripts folder: .ai, .script and .map.
const char* const kPairs[] = {"village", "castle"};

struct LineEnd {
    const char* name;
    const char* bytes;
};
const LineEnd kLineEnds[] = {{"LF", "\n"}, {"CR LF", "\r\n"}};

// The stored file must have LF line ends: a CR already before a LF would stay, so "\r\n" asked for
// would come out as "\r\r\n".
QByteArray Fixture(const QByteArray& name, const char* lineEnd) {
    const std::string bytes =
        velmo::ReadFileBytes(std::string(VELMO_FIXTURES "/scripts/") + name.constData());
    QByteArray text = velmo::test::Bytes(bytes);
    text.replace("\n", lineEnd);
    return text;
}

// Cuts one byte from a copy. The caller's text stays whole, because many rows are cut from it at
// offsets that hold only for the intact text.
QByteArray Without(const QByteArray& text, std::size_t offset) {
    QByteArray cut = text;
    cut.remove(qsizetype(offset), 1);
    return cut;
}

} // namespace

class DeletedBraceTest : public QObject {
    Q_OBJECT

private:
    // Kept out of the slots, or Qt Test would run it as a test. Rows must stream their values in
    // this column order and with these exact types.
    void addPairColumns() {
        QTest::addColumn<QByteArray>("ai");
        QTest::addColumn<QByteArray>("level");
        QTest::addColumn<QByteArray>("map");
    }

private slots:
    void clean_data() {
        addPairColumns();
        for (const char* pair : kPairs)
            for (const LineEnd& end : kLineEnds)
                QTest::addRow("%s, %s", pair, end.name)
                    << Fixture(QByteArray(pair) + ".ai", end.bytes)
                    << Fixture(QByteArray(pair) + ".script", end.bytes)
                    << Fixture(QByteArray(pair) + ".map", end.bytes);
    }

    void clean() {
        QFETCH(QByteArray, ai);
        QFETCH(QByteArray, level);
        QFETCH(QByteArray, map);
        const velmo::EntityIndex index = velmo::EntityIndex::Build(velmo::test::View(map));
        // Checks the pair once with its map and once with none. The cast gives both list elements
        // one type, without which the list's type could not be deduced.
        for (const velmo::EntityIndex* withMap : {&index, (const velmo::EntityIndex*)nullptr}) {
            const auto problems =
                velmo::CheckPair(velmo::test::View(ai), velmo::test::View(level), withMap);
            QVERIFY2(problems.empty(), velmo::test::Described(problems));
        }
    }

    void crLineEnds_data() {
        addPairColumns();
        for (const char* pair : kPairs)
            QTest::addRow("%s", pair) << Fixture(QByteArray(pair) + ".ai", "\r")
                                      << Fixture(QByteArray(pair) + ".script", "\r")
                                      << Fixture(QByteArray(pair) + ".map", "\r");
    }

    void crLineEnds() {
        QFETCH(QByteArray, ai);
        QFETCH(QByteArray, level);
        QFETCH(QByteArray, map);
        const velmo::EntityIndex index = velmo::EntityIndex::Build(velmo::test::View(map));
        const auto problems =
            velmo::CheckPair(velmo::test::View(ai), velmo::test::View(level), &index);
        QCOMPARE(velmo::test::Briefs(problems), (QStringList{"ai 1 warning", "level 1 warning"}));
        for (const velmo::ScriptProblem& problem : problems)
            QCOMPARE(problem.kind, velmo::ProblemKind::CommentPastCr);
    }

    void deletedBrace_data() {
        addPairColumns();
        QTest::addColumn<ScriptKind>("file");
        // QFETCH wants the exact column type, so rows convert the model's line to uint.
        QTest::addColumn<uint>("line");
        QTest::addColumn<velmo::ProblemKind>("kind");
        QTest::addColumn<QByteArray>("named");
        for (const char* pair : kPairs) {
            for (const LineEnd& end : kLineEnds) {
                const QByteArray ai = Fixture(QByteArray(pair) + ".ai", end.bytes);
                const QByteArray level = Fixture(QByteArray(pair) + ".script", end.bytes);
                const QByteArray map = Fixture(QByteArray(pair) + ".map", end.bytes);
                for (const ScriptKind kind : {ScriptKind::Ai, ScriptKind::Level}) {
                    const QByteArray& text = kind == ScriptKind::Ai ? ai : level;
                    const ScriptModel model = velmo::ReadScript(velmo::test::View(text), kind);
                    const char* fileName = kind == ScriptKind::Ai ? "ai" : "script";
                    auto add = [&](const char* what, std::uint32_t brace,
                                   const velmo::ScriptWord& at, velmo::ProblemKind problem) {
                        const QByteArray cut = Without(text, model.words[brace].offset);
                        const QByteArray named = velmo::test::Bytes(model.Source(at));
                        QTest::addRow("%s.%s, %s: %s %s (line %u)", pair, fileName, end.name, what,
                                      named.constData(), at.line)
                            << (kind == ScriptKind::Ai ? cut : ai)
                            << (kind == ScriptKind::Level ? cut : level) << map << kind
                            << uint(at.line) << problem << named;
                    };
                    // The error is expected at the block's name, which may stand many lines above
                    // the missing '}'.
                    for (const velmo::ScriptBlock& block : model.blocks)
                        add("the '}' of block", block.close, model.words[block.name],
                            velmo::ProblemKind::UnclosedBlock);
                    for (const velmo::ScriptEvent& event : model.events)
                        add("the '{' of event", event.open, model.words[event.firstHeaderWord],
                            velmo::ProblemKind::EventWithoutOpen);
                }
            }
        }
    }

    void deletedBrace() {
        QFETCH(QByteArray, ai);
        QFETCH(QByteArray, level);
        QFETCH(QByteArray, map);
        QFETCH(ScriptKind, file);
        QFETCH(uint, line);
        QFETCH(velmo::ProblemKind, kind);
        QFETCH(QByteArray, named);
        const velmo::EntityIndex index = velmo::EntityIndex::Build(velmo::test::View(map));
        const auto problems =
            velmo::CheckPair(velmo::test::View(ai), velmo::test::View(level), &index);
        const QByteArray described = velmo::test::Described(problems);
        // A failure here leaves the function, so front() below is never reached with an empty
        // list.
        QVERIFY2(problems.size() == 1, described);
        const velmo::ScriptProblem& problem = problems.front();
        QCOMPARE(problem.severity, velmo::Severity::Error);
        QCOMPARE(problem.file, file);
        QCOMPARE(problem.line, line);
        QCOMPARE(problem.kind, kind);
        // Only the opening quote is matched, so the message may quote more than the first word:
        // for "spawn", both 'spawn' and 'spawn now' pass.
        QVERIFY2(velmo::test::Bytes(problem.message).contains("'" + named), described);
    }
};

// The tests need no GUI. As the Q_OBJECT class is defined in this .cpp, its moc output has to be
// included after it.
QTEST_GUILESS_MAIN(DeletedBraceTest)
#include "DeletedBraceTest.moc"
