#pragma once

// A generated script pair for the benchmarks, with the map that names its
// characters, movers and doors.

#include <random>
#include <string>

namespace velmo::bench {

// A level's pair as authors write them: an AI block per character with
// attributes and events, the player's trigger events, a level script with
// a block per scripted entity; triggers and alertentity name each other
// and the map, comments and quoted words here and there. Also the map that
// names them. With `directives`, as the extended game's shipped levels
// write them: every fourth character's spawn walks by `#if g_gameskill`
// and `#else`, every tenth character stands only on the hard skills, and
// every third mover waits longer when `g_harbour_alarm` is set.
struct GeneratedPair {
    std::string ai;
    std::string level;
    std::string map;
};

inline GeneratedPair GeneratePair(std::size_t aiBytes, std::size_t levelBytes,
                                  bool directives = false) {
    std::mt19937 random(11);
    auto number = [&](int below) { return std::to_string(random() % below); };
    GeneratedPair pair;
    pair.ai = "//\n// Ai Script Level\n// generated.map\n//\n\nplayer\n{\n\tspawn\n\t{\n\t\t"
              "giveweapon weapon_luger\n\t}\n";
    for (int t = 0; t < 60; ++t)
        pair.ai += "\n\ttrigger objective" + std::to_string(t) + "\n\t{\n\t\tobjectivemet " +
                   std::to_string(t) + "\n\t\tprint \"Objective " + std::to_string(t) +
                   " reached\"\n\t}\n";
    pair.ai += "}\n";
    int characters = 0;
    while (pair.ai.size() < aiBytes) {
        const std::string name = "soldier" + std::to_string(characters++);
        pair.map += "{\n\"ainame\" \"" + name + "\"\n\"classname\" \"ai_soldier\"\n}\n";
        const bool hard = directives && characters % 10 == 0;
        if (hard)
            pair.ai += "\n#if g_gameskill >= 3";
        pair.ai += "\n// " + name + " guards the gate\n" + name + "\n{\n\tattributes\n\t{\n";
        pair.ai += "\t\taim_skill 0." + number(10) + "\n\t\tstarting_health " + number(200) +
                   "\n\t\ttactical 0." + number(10) + "\n\t}\n\n\tspawn\n\t{\n";
        const bool skills = directives && characters % 4 == 1;
        if (skills)
            pair.ai += "#if g_gameskill >= 2\n";
        for (int a = random() % 6 + 2; a > 0; --a)
            pair.ai += "\t\twalktomarker " + name + "_spot" + number(20) + "\n";
        if (skills)
            pair.ai += "#else\n\t\twalktomarker " + name + "_spot0\n#endif\n";
        pair.ai += "\t}\n\n\ttrigger alarm\n\t{\n\t\truntomarker " + name +
                   "_alarm\n\t\talertentity door" + number(50) + "\n\t\ttrigger mover" +
                   number(40) + " go\n\t}\n";
        pair.ai += "\n\tpain 30\n\t{\n\t\tplayanim clipboard both 500 /* a short one */\n\t}\n";
        pair.ai += "\n\tdeath\n\t{\n\t\ttrigger player objective" + number(60) + "\n\t}\n}\n";
        if (hard)
            pair.ai += "#endif\n";
    }
    for (int d = 0; d < 50; ++d)
        pair.map +=
            "{\n\"targetname\" \"door" + std::to_string(d) + "\"\n\"classname\" \"func_door\"\n}\n";
    int movers = 0;
    while (pair.level.size() < levelBytes) {
        const std::string name = "mover" + std::to_string(movers++);
        pair.map += "{\n\"scriptname\" \"" + name + "\"\n\"classname\" \"script_mover\"\n}\n";
        pair.level += "\n" + name + "\n{\n\tspawn\n\t{\n\t\twait " + number(500) + "\n";
        if (directives && movers % 3 == 1)
            pair.level += "#if g_harbour_alarm == 1\n\t\twait 2000\n#endif\n";
        pair.level += "\t}\n\n\ttrigger go\n\t{\n";
        for (int a = random() % 5 + 2; a > 0; --a)
            pair.level +=
                "\t\tgotomarker " + name + "_path" + number(9) + " " + number(400) + " wait\n";
        pair.level += "\t\ttrigger soldier" + std::to_string(random() % characters) +
                      " alarm\n\t\talertentity door" + number(50) + "\n\t}\n}\n";
    }
    return pair;
}

// The first `count` lines of `text`.
inline std::string FirstLinesOf(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t line = 0; line < count && end < text.size(); ++line) {
        const std::size_t next = text.find('\n', end);
        end = next == std::string::npos ? text.size() : next + 1;
    }
    return text.substr(0, end);
}

} // namespace velmo::bench
