/*
 * Builds the text of a game level from a seed, for programs that need large, repeatable map input.
 * There are two ways in: Generate fills a file up to a wanted number of lines, and GenerateLevel
 * lays out rooms with closed brushes and puts the other entities inside them. Both write through
 * Line into one shared buffer, which they empty before each part and join at the end. The random
 * choices come from one running state, so adding, dropping or moving a draw changes what follows
 * it, and a second call on the same object continues the sequence instead of repeating it.
 */
#pragma once

// A generated level for the benchmarks: the world's brushes first, then
// point and brush entities, as a map editor writes them.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velmo::bench {

// A level as an editor writes it: the world's brushes first, then point and
// brush entities, each "// entity n" and "// brush n" marked, keys quoted.
class MapGenerator {
public:
    explicit MapGenerator(std::uint64_t seed) : state_(seed) {}

    // `scale` 1 gives 20,000 triggers, 20,000 AI characters and about
    // 2 million lines in total.
    std::string Generate(double scale) {
        // The casts drop the fraction. A scale of 0.01 gives 200 triggers, 200 characters, 100
        // others and a goal of 20,000 lines.
        const long triggers = static_cast<long>(20000 * scale);
        const long characters = static_cast<long>(20000 * scale);
        const long others = static_cast<long>(10000 * scale);
        const long totalLines = static_cast<long>(2000000 * scale);

        std::string entities;
        long entityLines = 0;
        long entity = 1;
        long triggersLeft = triggers, charactersLeft = characters, othersLeft = others;
        // Mixes the three kinds by drawing from what is still to be written, so each kind ends at
        // its exact count. At scale 1 the first pick lies in 0 to 49,999: below 20,000 is a
        // trigger, below 40,000 a character, the rest something else. The loop condition also
        // keeps the divisor of the remainder above zero.
        while (triggersLeft + charactersLeft + othersLeft > 0) {
            const std::uint64_t pick =
                Next() % static_cast<std::uint64_t>(triggersLeft + charactersLeft + othersLeft);
            out_.clear();
            lines_ = 0;
            Line("// entity %ld", entity++);
            Line("{");
            if (pick < static_cast<std::uint64_t>(triggersLeft)) {
                // The argument is the number of triggers already written, so numbering runs 0, 1,
                // 2 and so on whatever the mix. The other two kinds are numbered the same way.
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

        // The world comes first in the file but is written last, because the number of its brushes
        // depends on how many lines the entities took.
        out_.clear();
        lines_ = 0;
        Line("// entity 0");
        Line("{");
        Line("\"classname\" \"worldspawn\"");
        Line("\"message\" \"Generated level\"");
        Line("\"_color\" \"0.8 0.9 1\"");
        // The 1 stands for the closing brace still to come. A brush takes 9 lines, so the result
        // can pass the goal by up to 8 lines. If the entities alone reach the goal, the world gets
        // no brushes.
        for (long brush = 0; lines_ + entityLines + 1 < totalLines; ++brush)
            Brush(brush);
        Line("}");
        return out_ + entities;
    }

    // A level of real brushes, as a level tool writes it: rooms on floors
    // above each other (a floor slab, walls with doorways, crates and
    // wedges), `patches` arched patches, and `entities` entities: the
    // characters, markers, path corners and lights inside the rooms, and
    // triggers and scripted movers of brushes. The world gets `brushes`
    // brushes in all.
    std::string GenerateLevel(long brushes, long entities, long patches) {
        out_.clear();
        lines_ = 0;
        long brush = 0;
        Line("// entity 0");
        Line("{");
        Line("\"classname\" \"worldspawn\"");
        Line("\"message\" \"Generated level of rooms\"");
        // Rooms of 512 units on a square, three floors of 256 above each
        // other; about 12 brushes a room.
        const long rooms = std::max(1L, brushes / 12);
        // The smallest square grid that holds the rooms on three floors. 1,200 brushes make 100
        // rooms, 33.3 a floor, so the side is 6 and x0 runs from -1536 to 1024, which centres the
        // grid on the origin.
        const long side = static_cast<long>(std::ceil(std::sqrt(rooms / 3.0)));
        // The list outlives a call, so rooms of an earlier level must go before new ones are
        // added. The random picks further down take a remainder by its size and need at least one
        // room, which a single brush is enough to give.
        rooms_.clear();
        for (long room = 0; room < rooms && brush < brushes; ++room) {
            const long floor = room % 3;
            const long x0 = (room / 3 % side) * 512 - side * 256;
            const long y0 = (room / 3 / side) * 512 - side * 256;
            const long z0 = floor * 256;
            rooms_.push_back({x0, y0, z0});
            brush = RoomBrushes(brush, brushes, x0, y0, z0);
        }
        // Crates until the count is reached.
        while (brush < brushes) {
            // Up to 11 brushes are left over from the division by 12: 100 brushes give 8 rooms
            // with 96 brushes, then 4 crates here. With fewer than 12, the one room is cut short
            // and nothing is left to add.
            const Room& room = rooms_[Next() % rooms_.size()];
            // The offset is 32 to 431, so a crate 32 wide ends at 463 at most and stays within the
            // room's 512 units.
            const long x = room.x + 32 + static_cast<long>(Next() % 400);
            const long y = room.y + 32 + static_cast<long>(Next() % 400);
            Box(brush++, x, y, room.z + 16, x + 32, y + 32, room.z + 48);
        }
        for (long patch = 0; patch < patches; ++patch) {
            const Room& room = rooms_[Next() % rooms_.size()];
            Patch(patch, room.x + 64, room.y + 64, room.z + 16);
        }
        Line("}");
        // Copied out because the loop below empties the shared buffer for each entity.
        std::string world = out_;
        std::string rest;
        // Entity 0 is the world and counts towards `entities`: a value of 100 writes 99 more, and
        // 1 or less writes none.
        for (long entity = 1; entity < entities; ++entity) {
            out_.clear();
            Line("// entity %ld", entity);
            Line("{");
            LevelEntity(entity);
            Line("}");
            rest += out_;
        }
        return world + rest;
    }

private:
    // The low x and y corner of a room, with z at the top of its floor slab, which reaches 16
    // units below.
    struct Room {
        long x, y, z;
    };
    std::vector<Room> rooms_;

    // An axis-aligned box, its planes' normals out.
    void Box(long number, long x0, long y0, long z0, long x1, long y1, long z1,
             const char* texture = nullptr) {
        static const char* const textures[] = {"village2/wall04_a01", "egypt/floor_c08_a01",
                                               "chat/rock02_a01", "temperate/wood_m02_a01"};
        // Naming a texture skips a random draw, so switching a caller between the two forms also
        // changes what is generated after it.
        const char* t = texture ? texture : textures[Next() % 4];
        Line("// brush %ld", number);
        Line("{");
        // Each plane is given by three points on it, and 64 is merely a distance to get from one
        // to the next. The order of the points sets the side the normal faces: swapping the second
        // and third would turn it inwards.
        Face(x0, y0, z0, x0, y0 + 64, z0, x0, y0, z0 + 64, t);
        Face(x1, y0, z0, x1, y0, z0 + 64, x1, y0 + 64, z0, t);
        Face(x0, y0, z0, x0, y0, z0 + 64, x0 + 64, y0, z0, t);
        Face(x0, y1, z0, x0 + 64, y1, z0, x0, y1, z0 + 64, t);
        Face(x0, y0, z0, x0 + 64, y0, z0, x0, y0 + 64, z0, t);
        Face(x0, y0, z1, x0, y0 + 64, z1, x0 + 64, y0, z1, t);
        Line("}");
    }
    // A box with its +x+y edge cut off by a sloped plane.
    void Wedge(long number, long x0, long y0, long z0, long x1, long y1, long z1) {
        const char* t = "common/caulk";
        // Half the shorter side, so the cut leaves part of both sides standing. The wedge in a
        // room is 112 by 112, which makes d 56: the cut runs from (x1 - 56, y1) to (x1, y1 - 56),
        // straight up through the height.
        const long d = std::min(x1 - x0, y1 - y0) / 2;
        Line("// brush %ld", number);
        Line("{");
        Face(x0, y0, z0, x0, y0 + 64, z0, x0, y0, z0 + 64, t);
        Face(x1, y0, z0, x1, y0, z0 + 64, x1, y0 + 64, z0, t);
        Face(x0, y0, z0, x0, y0, z0 + 64, x0 + 64, y0, z0, t);
        Face(x0, y1, z0, x0 + 64, y1, z0, x0, y1, z0 + 64, t);
        Face(x0, y0, z0, x0 + 64, y0, z0, x0, y0 + 64, z0, t);
        Face(x0, y0, z1, x0, y0 + 64, z1, x0 + 64, y0, z1, t);
        Face(x1 - d, y1, z0, x1, y1 - d, z0, x1 - d, y1, z0 + 64, t);
        Line("}");
    }
    void Face(long ax, long ay, long az, long bx, long by, long bz, long cx, long cy, long cz,
              const char* texture) {
        // The two texture shifts lie between -63 and 63, since the remainder keeps the sign of a
        // negative coordinate: -1000 gives -40.
        Line("( %ld %ld %ld ) ( %ld %ld %ld ) ( %ld %ld %ld ) %s %ld %ld 0 0.50 0.50 0 0 0", ax, ay,
             az, bx, by, bz, cx, cy, cz, texture, Coordinate() % 64, Coordinate() % 64);
    }
    long RoomBrushes(long brush, long brushes, long x0, long y0, long z0) {
        // Draws a piece only while the budget lasts and moves the running number on, so a room may
        // stop part way. The caller must go on from the returned number. The room has 12 pieces:
        // floor, four wall parts, a lintel, a wedge and five crates.
        const auto add = [&](auto&& draw) {
            if (brush < brushes)
                draw(brush++);
        };
        add([&](long b) { Box(b, x0, y0, z0 - 16, x0 + 512, y0 + 512, z0); });
        // Walls on two sides, each with a doorway: four brushes.
        add([&](long b) { Box(b, x0, y0, z0, x0 + 16, y0 + 200, z0 + 240); });
        // The gap from 200 to 312 is the doorway. Walls end at 240, where the slab of the floor
        // above begins (256 - 16).
        add([&](long b) { Box(b, x0, y0 + 312, z0, x0 + 16, y0 + 512, z0 + 240); });
        add([&](long b) { Box(b, x0 + 16, y0, z0, x0 + 200, y0 + 16, z0 + 240); });
        add([&](long b) { Box(b, x0 + 312, y0, z0, x0 + 512, y0 + 16, z0 + 240); });
        // The lintel over the doorway in the x0 wall, leaving an opening 128 high. The doorway in
        // the y0 wall stays open to the top.
        add([&](long b) { Box(b, x0, y0 + 200, z0 + 128, x0 + 16, y0 + 312, z0 + 240); });
        add([&](long b) { Wedge(b, x0 + 384, y0 + 384, z0, x0 + 496, y0 + 496, z0 + 96); });
        for (int crate = 0; crate < 5; ++crate) {
            // Drawn even when the budget is used up and the crate is dropped. Offsets of 48 to 427
            // keep a crate clear of the walls and end it at 475 at most, but crates may overlap
            // each other and the wedge.
            const long x = x0 + 48 + static_cast<long>(Next() % 380);
            const long y = y0 + 48 + static_cast<long>(Next() % 380);
            add([&](long b) { Box(b, x, y, z0, x + 48, y + 48, z0 + 48); });
        }
        return brush;
    }
    // An arch: 3 rows of 5 points over a doorway.
    void Patch(long number, long x, long y, long z) {
        Line("// brush %ld", number);
        Line("{");
        Line("patchDef2");
        Line("{");
        Line("village2/arch_stone_trim");
        // The 3 and 5 are the row and column counts and must change together with the loops below.
        Line("( 3 5 0 0 0 )");
        Line("(");
        for (long row = 0; row < 3; ++row) {
            std::string points = "( ";
            for (long column = 0; column < 5; ++column) {
                char point[96];
                // The heights across a row are 0, 64, 96, 64, 0, over a width of 128 units.
                const long height = column == 0 || column == 4 ? 0 : column == 2 ? 96 : 64;
                std::snprintf(point, sizeof point, "( %ld %ld %ld %ld %ld ) ", x + column * 32,
                              y + row * 16, z + height, column, row);
                points += point;
            }
            points += ")";
            Line("%s", points.c_str());
        }
        Line(")");
        Line("}");
        Line("}");
    }
    void LevelEntity(long number) {
        const Room& room = rooms_[Next() % rooms_.size()];
        const long x = room.x + 40 + static_cast<long>(Next() % 432);
        const long y = room.y + 40 + static_cast<long>(Next() % 432);
        const long z = room.z + 24;
        // The last digit of the number picks the kind, so in every ten there are three characters,
        // two markers and one of each other kind.
        switch (number % 10) {
        case 0:
        case 1:
        case 2:
            // The class below repeats this test on the number, so name and class agree: 12 divides
            // by 3 and is a zombie in both, 10 is a soldier named nazi_10.
            Line("\"ainame\" \"%s_%ld\"", number % 3 ? "nazi" : "zombie", number);
            Line("\"origin\" \"%ld %ld %ld\"", x, y, z);
            Line("\"angle\" \"%d\"", static_cast<int>(Next() % 360));
            Line("\"classname\" \"%s\"", number % 3 ? "ai_soldier" : "ai_zombie");
            break;
        case 3:
        case 4:
            Line("\"targetname\" \"n%ld_spot\"", number);
            Line("\"origin\" \"%ld %ld %ld\"", x, y, z);
            Line("\"classname\" \"ai_marker\"");
            break;
        case 5:
            Line("\"light\" \"300\"");
            Line("\"origin\" \"%ld %ld %ld\"", x, y, room.z + 200);
            Line("\"classname\" \"light\"");
            break;
        case 6:
            Line("\"targetname\" \"pc_%ld\"", number);
            Line("\"origin\" \"%ld %ld %ld\"", x, y, z);
            Line("\"classname\" \"path_corner\"");
            break;
        case 7:
            Line("\"target\" \"alarm_%ld\"", number);
            Line("\"classname\" \"trigger_multiple\"");
            // Brush numbers start again at 0 in each entity, and these have a single brush.
            Box(0, x - 32, y - 32, room.z, x + 32, y + 32, room.z + 96, "common/trigger");
            break;
        case 8:
            Line("\"scriptname\" \"door_%ld\"", number);
            Line("\"classname\" \"script_mover\"");
            Box(0, x - 48, y - 8, room.z, x + 48, y + 8, room.z + 128);
            break;
        default:
            Line("\"scriptname\" \"relay_%ld\"", number);
            Line("\"origin\" \"%ld %ld %ld\"", x, y, z + 8);
            Line("\"classname\" \"target_script_trigger\"");
            break;
        }
    }

    // The SplitMix64 generator: the state moves on by a fixed odd step and the result is a
    // scrambled copy of it. Unsigned overflow is meant to wrap, and any seed works, 0 included.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Gives -1024 to 3071.
    long Coordinate() { return static_cast<long>(Next() % 4096) - 1024; }

    template <typename... Args> void Line(const char* format, Args... args) {
        char buffer[256];
        // snprintf returns the length the whole text would need, even when it had to cut it, so a
        // formatted line must stay within 255 characters for the append to match the buffer. Text
        // passed in must hold no line break, or the line count would be wrong.
        const int length = std::snprintf(buffer, sizeof buffer, format, args...);
        out_.append(buffer, static_cast<std::size_t>(length));
        out_ += '\n';
        ++lines_;
    }

    // A brush in its text form only: all six planes stand across the x axis, at x or x + size in
    // turn, so they enclose no space. Box and Wedge make closed shapes.
    void Brush(long number) {
        static const char* const textures[] = {"common/caulk",    "village2/wall04",
                                               "egypt/floor_c08", "common/clip",
                                               "chat/rock02",     "temperate/wood_m02"};
        Line("// brush %ld", number);
        Line("{");
        const long x = Coordinate(), y = Coordinate(), z = Coordinate() / 4;
        const long size = 8 + static_cast<long>(Next() % 512);
        for (int plane = 0; plane < 6; ++plane) {
            const long d = plane % 2 ? size : 0;
            Line("( %ld %ld %ld ) ( %ld %ld %ld ) ( %ld %ld %ld ) %s %ld %ld 0 0.50 0.50 0 0 0",
                 x + d, y, z, x + d, y + 64, z, x + d, y, z + 64, textures[Next() % 6],
                 Coordinate() % 64, Coordinate() % 64);
        }
        Line("}");
    }

    // One in twenty triggers past number 10 takes the target number of seven before: 11 takes 4.
    // The names match only if both triggers fall into the same branch below, as the prefixes
    // differ.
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
            // Uses the trigger's own number, so this name stays unique even when the target is
            // shared.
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
        // The divisor must equal the number of classes in the table.
        const char* const type = classes[number % 15];
        if (number == 0) {
            Line("\"ainame\" \"player\"");
        } else {
            // Skips the leading "ai_", so character 1 is named blackguard_1. Every class in the
            // table must begin with those three characters.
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
    // Lines since the last reset, read by Generate alone to meet its goal. There it must be set to
    // 0 whenever the buffer is emptied, or lines would be counted twice.
    long lines_ = 0;
};

} // namespace velmo::bench
