// Agreement of the checker with the game's own reading, on many mutants of
// the realistic fixtures: the extended game's (read in the extended
// dialect) and the original game's village and castle pairs (read in the
// original). Prints the share of files on which both verdicts agree, per
// fixture, the files the vocabulary's checks tell (the game stops only at
// a word it does not know as an event or a state), and each kind of
// disagreement with its count and its smallest file, shrunk, as a C
// string.
//
// Arguments: the number of mutants (40000) and the seed (20240601).

#include "tests/check/GameAgreement.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    using velmo::test::LoadFixture;
    const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 40000;
    const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20240601;
    std::vector<velmo::test::AgreementFixture> fixtures = {
        LoadFixture(VELMO_FIXTURES, "extended_dialect.ai", "extended_dialect.script",
                    "extended_dialect.map"),
        LoadFixture(VELMO_FIXTURES, "extended_dialect.script", "extended_dialect.ai",
                    "extended_dialect.map"),
        LoadFixture(VELMO_FIXTURES, "skill_actions.ai", "", ""),
    };
    for (const char* pair : {"village", "castle"})
        for (const char* kind : {".ai", ".script"}) {
            const std::string name = std::string(pair) + kind;
            const std::string partner = std::string(pair) + (kind[1] == 'a' ? ".script" : ".ai");
            fixtures.push_back(
                LoadFixture(VELMO_FIXTURES, name, partner, std::string(pair) + ".map"));
            fixtures.back().dialect = velmo::Dialect::Original;
        }

    const auto start = std::chrono::steady_clock::now();
    const velmo::test::Agreement agreement =
        velmo::test::MeasureAgreement(fixtures, count, seed, true, 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("Checker against the game's reading: %zu of %zu mutants agree (%.2f %%), %zu "
                "the vocabulary's checks tell, %zu disagree; seed %llu, %.1f s\n",
                agreement.agreeing, agreement.mutants, agreement.Rate(), agreement.excused,
                agreement.Disagreeing(), static_cast<unsigned long long>(seed), seconds);
    std::size_t cleanMutants = 0, cleanAgreeing = 0;
    for (const auto& fixture : agreement.fixtures) {
        std::printf("  %-26s %6zu of %6zu (%.2f %%); unmutated: checker %s, game %s\n",
                    fixture.name.c_str(), fixture.agreeing, fixture.mutants,
                    fixture.mutants ? 100.0 * double(fixture.agreeing) / double(fixture.mutants)
                                    : 100.0,
                    fixture.unmutated.checkerStops ? "error" : "clean",
                    fixture.unmutated.gameStops ? "stops" : "loads");
        if (fixture.unmutated.Agree()) {
            cleanMutants += fixture.mutants;
            cleanAgreeing += fixture.agreeing;
        }
    }
    std::printf("  on the fixtures whose unmutated verdicts agree: %zu of %zu (%.2f %%)\n",
                cleanAgreeing, cleanMutants,
                cleanMutants ? 100.0 * double(cleanAgreeing) / double(cleanMutants) : 100.0);
    // The same mutants with a reading that takes any word for an event: what
    // the structure alone gives.
    const velmo::test::Agreement structure =
        velmo::test::MeasureAgreement(fixtures, count, seed, false, 0, false);
    std::size_t structureMutants = 0, structureAgreeing = 0;
    for (std::size_t f = 0; f < fixtures.size(); ++f)
        if (structure.fixtures[f].unmutated.Agree()) {
            structureMutants += structure.fixtures[f].mutants;
            structureAgreeing += structure.fixtures[f].agreeing;
        }
    std::printf("  with any word taken for an event: %zu of %zu (%.2f %%); on the fixtures "
                "whose unmutated verdicts agree: %zu of %zu (%.2f %%)\n",
                structure.agreeing, structure.mutants, structure.Rate(), structureAgreeing,
                structureMutants,
                structureMutants ? 100.0 * double(structureAgreeing) / double(structureMutants)
                                 : 100.0);
    std::printf("Disagreements by kind:\n");
    for (const auto& [name, group] : agreement.classes) {
        std::printf("  %zu x %s\n      from %s\n", group.count, name.c_str(), group.what.c_str());
        if (!name.starts_with("as its unmutated file") && !name.starts_with("excused"))
            std::printf("      smallest: %s\n", velmo::test::Literal(group.smallest).c_str());
    }
    return 0;
}
