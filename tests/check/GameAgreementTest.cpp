// The checker held to the game's own reading on realistic files of the
// extended game, each with one mistake made at random from a fixed seed:
// the verdicts (an error that stops the level from loading, or not) are
// compared file by file. The checker does not read every file as the game
// does yet: the comparison of every mutant is an expected failure, which
// prints the agreement and the smallest file of each kind of disagreement.
// The game's reading for every character at once is held to each
// character's own reading on every fourth mutant.

#include "tests/check/GameAgreement.h"

#include <QtTest>

#include <cstdio>

namespace {

std::vector<velmo::test::AgreementFixture> Fixtures() {
    using velmo::test::LoadFixture;
    return {LoadFixture(VELMO_FIXTURES, "extended_dialect.ai", "extended_dialect.script",
                        "extended_dialect.map"),
            LoadFixture(VELMO_FIXTURES, "extended_dialect.script", "extended_dialect.ai",
                        "extended_dialect.map"),
            LoadFixture(VELMO_FIXTURES, "skill_actions.ai", "", "")};
}

} // namespace

class GameAgreementTest : public QObject {
    Q_OBJECT

private slots:
    // The fixtures load for every character they name and every character
    // of the map, under every choice of their settings.
    void fixturesLoad() {
        for (const velmo::test::AgreementFixture& fixture : Fixtures()) {
            const velmo::GameFile file = velmo::MakeGameFile(fixture.which, fixture.dialect);
            const velmo::GameVerdicts read = velmo::ReadUnderEverySetting(fixture.bytes, file);
            QVERIFY2(read.choices.size() > 1, fixture.name.c_str());
            QVERIFY2(read.LoadsUnderEvery(), fixture.name.c_str());
            QVERIFY2(read.verdicts.front().characters.size() > 3, fixture.name.c_str());
        }
    }

    void agreement() {
        const velmo::test::Agreement agreement =
            velmo::test::MeasureAgreement(Fixtures(), 3000, 20240601, false, 4);
        QVERIFY2(agreement.selfDisagreements == 0, agreement.selfExample.c_str());

        std::printf("Agreement of the checker with the game: %zu of %zu mutants (%.1f %%)\n",
                    agreement.agreeing, agreement.mutants, agreement.Rate());
        for (const auto& fixture : agreement.fixtures)
            std::printf("  %s: %zu of %zu; unmutated: checker %s, game %s\n", fixture.name.c_str(),
                        fixture.agreeing, fixture.mutants,
                        fixture.unmutated.checkerStops ? "error" : "clean",
                        fixture.unmutated.gameStops ? "stops" : "loads");
        for (const auto& [name, group] : agreement.classes)
            std::printf("  %zu x %s (%s)\n", group.count, name.c_str(), group.what.c_str());

        // Once the checker reads every file as the game does, this mark goes
        // and every mutant agrees.
        QEXPECT_FAIL("", "the checker does not read every file as the game does yet", Continue);
        QCOMPARE(agreement.agreeing, agreement.mutants);
    }
};

QTEST_APPLESS_MAIN(GameAgreementTest)
#include "GameAgreementTest.moc"
