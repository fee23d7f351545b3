// The checker held to the game's own reading on realistic files of both
// dialects, each with one mistake made at random from a fixed seed: the
// verdicts (an error that stops the level from loading, or not) are
// compared file by file, and every one agrees but for the files the
// vocabulary's checks tell (the game stops only at a word it does not know
// as an event or a state). The game's reading for every character at once
// is held to each character's own reading on every fourth mutant.

#include "tests/check/GameAgreement.h"

#include <QtTest>

#include <cstdio>

namespace {

velmo::test::AgreementFixture Original(velmo::test::AgreementFixture fixture) {
    fixture.dialect = velmo::Dialect::Original;
    return fixture;
}

// The fixture read in the other dialect.
velmo::test::AgreementFixture Other(velmo::test::AgreementFixture fixture) {
    const bool original = fixture.dialect == velmo::Dialect::Original;
    fixture.dialect = original ? velmo::Dialect::Extended : velmo::Dialect::Original;
    fixture.name += original ? " read as the extended game" : " read as the original game";
    return fixture;
}

std::vector<velmo::test::AgreementFixture> Fixtures() {
    using velmo::test::LoadFixture;
    return {LoadFixture(VELMO_FIXTURES, "extended_dialect.ai", "extended_dialect.script",
                        "extended_dialect.map"),
            LoadFixture(VELMO_FIXTURES, "extended_dialect.script", "extended_dialect.ai",
                        "extended_dialect.map"),
            LoadFixture(VELMO_FIXTURES, "skill_actions.ai", "", ""),
            Original(LoadFixture(VELMO_FIXTURES, "village.ai", "village.script", "village.map")),
            Original(LoadFixture(VELMO_FIXTURES, "castle.script", "castle.ai", "castle.map")),
            // Each dialect's files read as the other game reads them.
            Other(LoadFixture(VELMO_FIXTURES, "skill_actions.ai", "", "")),
            Other(Original(
                LoadFixture(VELMO_FIXTURES, "village.script", "village.ai", "village.map")))};
}

} // namespace

class GameAgreementTest : public QObject {
    Q_OBJECT

private slots:
    // The fixtures load for every character they name and every character
    // of the map, under every choice of their settings.
    void fixturesLoad() {
        for (const velmo::test::AgreementFixture& fixture : Fixtures()) {
            if (fixture.dialect == velmo::Dialect::Original ||
                fixture.name.find(" read as ") != std::string::npos)
                continue;
            const velmo::GameFile file = velmo::MakeGameFile(fixture.which, fixture.dialect);
            const velmo::GameVerdicts read = velmo::ReadUnderEverySetting(fixture.bytes, file);
            QVERIFY2(read.choices.size() > 1, fixture.name.c_str());
            QVERIFY2(read.LoadsUnderEvery(), fixture.name.c_str());
            QVERIFY2(read.verdicts.front().characters.size() > 3, fixture.name.c_str());
        }
    }

    // The one kind of file the structure leaves to the vocabulary's checks:
    // the game stops only at a word it does not know as an event or a
    // state, and with any word taken for an event the file loads. A word
    // read as an event because of a mistake of the structure is the
    // structure's.
    void vocabularyExceptions_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("structureStops"); // with any word taken for an event
        QTest::newRow("an unknown event") << QByteArray("a\n{\nspwan\n{\n}\n}\n") << false;
        QTest::newRow("a state that is none")
            << QByteArray("a\n{\nstatechange relaxed panic\n{\n}\n}\n") << false;
        QTest::newRow("the next block's name read as an event of an unclosed block")
            << QByteArray("a\n{\nspawn\n{\n}\nb\n{\nspawn\n{\n}\n}\n") << true;
    }

    void vocabularyExceptions() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, structureStops);
        const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
        const velmo::test::Verdicts verdicts =
            velmo::test::CompareAlone(text, velmo::ScriptKind::Ai, velmo::Dialect::Original);
        QVERIFY(verdicts.gameStops);
        const velmo::test::Verdicts structure = velmo::test::Compare(
            text, {}, nullptr, velmo::ScriptKind::Ai, velmo::Dialect::Original, false);
        QCOMPARE(structure.gameStops, structureStops);
        QVERIFY2(verdicts.Agree() || verdicts.Excused(), verdicts.gameWhy.c_str());
        if (structureStops)
            QVERIFY(verdicts.Agree());
    }

    void agreement() {
        const velmo::test::Agreement agreement =
            velmo::test::MeasureAgreement(Fixtures(), 4000, 20240601, false, 4);
        QVERIFY2(agreement.selfDisagreements == 0, agreement.selfExample.c_str());

        std::printf("Agreement of the checker with the game: %zu of %zu mutants (%.1f %%), %zu "
                    "the vocabulary's\n",
                    agreement.agreeing, agreement.mutants, agreement.Rate(), agreement.excused);
        for (const auto& fixture : agreement.fixtures)
            std::printf("  %s: %zu of %zu, %zu the vocabulary's; unmutated: checker %s, game %s\n",
                        fixture.name.c_str(), fixture.agreeing, fixture.mutants, fixture.excused,
                        fixture.unmutated.checkerStops ? "error" : "clean",
                        fixture.unmutated.gameStops ? "stops" : "loads");
        for (const auto& [name, group] : agreement.classes)
            std::printf("  %zu x %s (%s)\n", group.count, name.c_str(), group.what.c_str());

        for (const auto& fixture : agreement.fixtures)
            QVERIFY2(fixture.unmutated.Agree(), fixture.name.c_str());
        QCOMPARE(agreement.Disagreeing(), std::size_t(0));
    }
};

QTEST_APPLESS_MAIN(GameAgreementTest)
#include "GameAgreementTest.moc"
