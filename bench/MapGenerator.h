/*
 * Builds the text of a synthetic level from a seeded random sequence, sized by a scale factor.
 * Entities are written first, one at a time into a shared buffer, and their lines are counted. The
 * world is then filled with brushes until the line total is met, and its text is put in front.
 * Every line passes through one formatting helper that keeps buffer and line count in step, so the
 * two must be cleared together. The random state runs on between calls, so generating twice from
 * one object gives different levels.
 */
#pragma once

// A generated level for the benchmarks: the world's brushes first, then
// point and brush entities, as a map editor writes them.

#include <cstdint>
#include <cstdio>
#include <string>

namespace velmo::bench {

// A level as an editor writes it: the world's brushes first, then point and
// brush entities, each "// entity n" and "// brush n" marked, keys quoted.
class MapGenerator {
public:
    explicit MapGenerator(std::uint64_t seed) : state_(seed) {}

    // `scale` 1 gives 20,000 triggers, 20,000 AI characters and about
    // 2 million lines in total.
    std::string Generate(double scale) {
        // The casts drop fractions: scale 0.25 gives 5,000 triggers, 5,000 characters, 2,500
        // others and 500,000 lines, while a tiny scale can give no entities at all.
        const long triggers = static_cast<long>(20000 * scale);
        const long characters = static_cast<long>(20000 * scale);
        const long others = static_cast<long>(10000 * scale);
        const long totalLines = static_cast<long>(2000000 * scale);

        std::string entities;
        long entityLines = 0;
        // Number 0 is kept for the world, which is written last but placed first.
        long entity = 1;
        long triggersLeft = triggers, charactersLeft = characters, othersLeft = others;
        while (triggersLeft + charactersLeft + othersLeft > 0) {
            // The draw is weighted by what is left of each kind, which mixes the kinds yet uses up
            // each count exactly. With 20,000, 20,000 and 10,000 left, a pick of 30,000 is a
            // character. The loop condition keeps the divisor above zero.
            const std::uint64_t pick =
                Next() % static_cast<std::uint64_t>(triggersLeft + charactersLeft + othersLeft);
            out_.clear();
            lines_ = 0;
            Line("// entity %ld", entity++);
            Line("{");
            if (pick < static_cast<std::uint64_t>(triggersLeft)) {
                // Total minus remaining numbers each kind 0, 1, 2 and so on, independently of the
                // entity number.
                Trigger(triggers - triggersLeft);
                --triggersLeft;
            } else if (pick < static_cast<std::uint64_t>(triggersLeft + charactersLeft)) {
                Character(characters - charactersLeft);
                --charactersLeft;
            } else {
                Other(others - othersLeft);
                --othersLeft;
            }
            Line("}");
            entities += out_;
            entityLines += lines_;
        }

        out_.clear();
        lines_ = 0;
        Line("// entity 0");
        Line("{");
        Line("\"classname\" \"worldspawn\"");
        Line("\"message\" \"Generated level\"");
        Line("\"_color\" \"0.8 0.9 1\"");
        // The 1 stands for the closing brace still to come. A brush is nine lines, so the total
        // can overshoot by up to eight.
        for (long brush = 0; lines_ + entityLines + 1 < totalLines; ++brush)
            Brush(brush);
        Line("}");
        return out_ + entities;
    }

private:
    std::uint64_t Next() {
        // SplitMix64: the state moves by a fixed odd step and wraps as unsigned arithmetic does,
        // so any seed works, zero included.
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Ranges from -1024 to 3071; the cast comes before the subtraction so that the result can be
    // negative.
    long Coordinate() { return static_cast<long>(Next() % 4096) - 1024; }

    template <typename... Args> void Line(const char* format, Args... args) {
        char buffer[256];
        // The text must fit in 255 characters, because snprintf returns the full length even when
        // it cuts the output. Formats hold no newline of their own, or the line count would be
        // off.
        const int length = std::snprintf(buffer, sizeof buffer, format, args...);
        out_.append(buffer, static_cast<std::size_t>(length));
        out_ += '\n';
        ++lines_;
    }

    void Brush(long number) {
        static const char* const textures[] = {"common/caulk",    "village2/wall04",
                                               "egypt/floor_c08", "common/clip",
                                               "chat/rock02",     "temperate/wood_m02"};
        Line("// brush %ld", number);
        Line("{");
        const long x = Coordinate(), y = Coordinate(), z = Coordinate() / 4;
        const long size = 8 + static_cast<long>(Next() % 512);
        for (int plane = 0; plane < 6; ++plane) {
            // Even planes lie at x and odd ones at x + size: with x 100 and size 40, at 100 and
            // 140.
            const long d = plane % 2 ? size : 0;
            Line("( %ld %ld %ld ) ( %ld %ld %ld ) ( %ld %ld %ld ) %s %ld %ld 0 0.5 0.5 0 0 0",
                 x + d, y, z, x + d, y + 64, z, x + d, y, z + 64, textures[Next() % 6],
                 Coordinate() % 64, Coordinate() % 64);
        }
        Line("}");
    }

    // Trigger 25, when chosen to repeat, takes target 18. The prefixes differ by branch, so the
    // full name recurs only if an earlier trigger with that target took the same branch.
    void Trigger(long number) {
        // Now and then a trigger fires the same target as an earlier one.
        const long target = number > 10 && Next() % 20 == 0 ? number - 7 : number;
        if (Next() % 2 == 0) {
            Line("\"target\" \"trigger_%ld\"", target);
            Line("\"spawnflags\" \"%d\"", static_cast<int>(Next() % 4));
            Line("\"classname\" \"ai_trigger\"");
            Brush(0);
        } else {
            Line("\"target\" \"script_%ld\"", target);
            Line("\"scriptname\" \"relay_%ld\"", number);
            Line("\"origin\" \"%ld %ld %ld\"", Coordinate(), Coordinate(), Coordinate());
            Line("\"classname\" \"target_script_trigger\"");
        }
    }

    void Character(long number) {
        static const char* const classes[] = {
            "ai_american",  "ai_blackguard", "ai_eliteguard", "ai_soldier",      "ai_zombie",
            "ai_warzombie", "ai_femzombie",  "ai_venom",      "ai_loper",        "ai_boss_helga",
            "ai_heinrich",  "ai_partisan",   "ai_civilian",   "ai_supersoldier", "ai_protosoldier"};
        // The divisor must match the length of the class table.
        const char* const type = classes[number % 15];
        if (number == 0) {
            Line("\"ainame\" \"player\"");
        } else {
            // Skipping three characters drops "ai_": character 16 has class ai_blackguard and the
            // name blackguard_16, unique through its number.
            Line("\"ainame\" \"%s_%ld\"", type + 3, number);
        }
        Line("\"origin\" \"%ld %ld %ld\"", Coordinate(), Coordinate(), Coordinate());
        Line("\"angle\" \"%d\"", static_cast<int>(Next() % 360));
        Line("\"classname\" \"%s\"", type);
        Line("\"spawnflags\" \"%d\"", static_cast<int>(Next() % 8));
        if (Next() % 3 == 0)
            Line("\"skin\" \"infantryss/default\"");
    }

    void Other(long number) {
        // The kinds take turns by number, so doors are door_1, door_4, door_7 and so on.
        switch (number % 3) {
        case 0:
            Line("\"light\" \"%d\"", 100 + static_cast<int>(Next() % 400));
            Line("\"origin\" \"%ld %ld %ld\"", Coordinate(), Coordinate(), Coordinate());
            Line("\"classname\" \"light\"");
            break;
        case 1:
            Line("\"targetname\" \"door_%ld\"", number);
            Line("\"speed\" \"100\"");
            Line("\"classname\" \"func_door\"");
            Brush(0);
            Brush(1);
            break;
        default:
            Line("\"model\" \"models/mapobjects/furniture/chair_office.md3\"");
            Line("\"origin\" \"%ld %ld %ld\"", Coordinate(), Coordinate(), Coordinate());
            Line("\"angle\" \"%d\"", static_cast<int>(Next() % 360));
            Line("\"classname\" \"misc_gamemodel\"");
            break;
        }
    }

    std::uint64_t state_;
    std::string out_;
    long lines_ = 0;
};

} // namespace velmo::bench
