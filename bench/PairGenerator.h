#pragma once

// A generated script pair for the benchmarks, with the map that names its
// characters, markers, movers, their paths and doors.

#include <random>
#include <string>

namespace velmo::bench {

// A level's pair as authors write them: an AI block per character with
// attributes and events, the player's trigger events, a level script with
// a block per scripted entity; the actions of the vocabulary with their
// arguments (movement to markers and other characters, weapons and items,
// accum buffers, keywords, sounds, animations), triggers and alertentity
// naming each other and the map, comments and quoted words here and there.
// Also the map that names them, so that the pair checks clean against it.
// With `directives`, as the extended game's shipped levels write them:
// every fourth character's spawn walks by `#if g_gameskill` and `#else`,
// every tenth character stands only on the hard skills, and every third
// mover waits longer when `g_harbour_alarm` is set.
struct GeneratedPair {
    std::string ai;
    std::string level;
    std::string map;
};

inline GeneratedPair GeneratePair(std::size_t aiBytes, std::size_t levelBytes,
                                  bool directives = false) {
    std::mt19937 random(11);
    auto number = [&](int below) { return std::to_string(random() % below); };
    const auto entity = [](const char* classname, const char* key, const std::string& name) {
        return "{\n\"classname\" \"" + std::string(classname) + "\"\n\"" + key + "\" \"" + name +
               "\"\n}\n";
    };
    GeneratedPair pair;
    pair.map = entity("ai_soldier", "ainame", "player");
    pair.ai = "//\n// Ai Script Level\n// generated.map\n//\n\nplayer\n{\n\tspawn\n\t{\n\t\t"
              "giveweapon weapon_luger\n\t\tsetammo ammo_9mm 64\n\t\tselectweapon weapon_luger\n"
              "\t\tgiveinventory key_binocs\n\t\tobjectivesneeded 3\n\t}\n";
    for (int t = 0; t < 60; ++t)
        pair.ai += "\n\ttrigger objective" + std::to_string(t) + "\n\t{\n\t\tobjectivemet " +
                   std::to_string(t) + "\n\t\tprint \"Objective " + std::to_string(t) +
                   " reached\"\n\t\taccum 0 inc 1\n\t}\n";
    pair.ai += "}\n";
    int characters = 0;
    while (pair.ai.size() < aiBytes) {
        const std::string name = "soldier" + std::to_string(characters++);
        const std::string other = "soldier" + std::to_string(random() % characters);
        pair.map += entity("ai_soldier", "ainame", name);
        for (int s = 0; s < 5; ++s)
            pair.map += entity("ai_marker", "targetname", name + "_spot" + std::to_string(s));
        pair.map += entity("ai_marker", "targetname", name + "_alarm");
        const bool hard = directives && characters % 10 == 0;
        if (hard)
            pair.ai += "\n#if g_gameskill >= 3";
        pair.ai += "\n// " + name + " guards the gate\n" + name + "\n{\n\tattributes\n\t{\n";
        pair.ai += "\t\taim_skill 0." + number(10) + "\n\t\tstarting_health " + number(200) +
                   "\n\t\ttactical 0." + number(10) + "\n\t}\n\n\tspawn\n\t{\n";
        pair.ai += "\t\tstatetype relaxed\n\t\theadlook on\n\t\tselectweapon weapon_mp40\n";
        const bool skills = directives && characters % 4 == 1;
        if (skills)
            pair.ai += "#if g_gameskill >= 2\n";
        for (int a = random() % 6 + 2; a > 0; --a)
            pair.ai += "\t\twalktomarker " + name + "_spot" + number(5) + "\n";
        if (skills)
            pair.ai += "#else\n\t\twalktomarker " + name + "_spot0\n#endif\n";
        pair.ai += "\t\twait " + number(900) + " 0 " + other + "\n\t}\n";
        pair.ai += "\n\tenemysight player\n\t{\n\t\tmovetype run\n\t\tgotocast " + other +
                   "\n\t\tfireattarget door" + number(50) + " 500\n\t}\n";
        pair.ai += "\n\ttrigger alarm\n\t{\n\t\truntomarker " + name +
                   "_alarm\n\t\talertentity door" + number(50) + "\n\t\ttrigger mover" +
                   number(40) + " go\n\t\taccum 1 set " + number(9) + "\n\t}\n";
        pair.ai += "\n\tpain 30\n\t{\n\t\tplayanim clipboard both 500 /* a short one */\n"
                   "\t\tplaysound sound/voices/pain" +
                   number(4) + ".wav\n\t}\n";
        pair.ai += "\n\tdeath\n\t{\n\t\ttrigger player objective" + number(60) + "\n\t}\n}\n";
        if (hard)
            pair.ai += "#endif\n";
    }
    for (int d = 0; d < 50; ++d)
        pair.map += entity("func_door", "targetname", "door" + std::to_string(d));
    int movers = 0;
    while (pair.level.size() < levelBytes) {
        const std::string name = "mover" + std::to_string(movers++);
        pair.map += entity("script_mover", "scriptname", name);
        for (int p = 0; p < 9; ++p)
            pair.map += entity("path_corner", "targetname", name + "_path" + std::to_string(p));
        pair.level +=
            "\n" + name + "\n{\n\tspawn\n\t{\n\t\twait " + number(500) + "\n\t\taccum 0 set 0\n";
        if (directives && movers % 3 == 1)
            pair.level += "#if g_harbour_alarm == 1\n\t\twait 2000\n#endif\n";
        pair.level += "\t}\n\n\ttrigger go\n\t{\n";
        for (int a = random() % 5 + 2; a > 0; --a)
            pair.level +=
                "\t\tgotomarker " + name + "_path" + number(9) + " " + number(400) + " wait\n";
        pair.level += "\t\tfaceangles 0 " + number(360) + " 0 1000\n\t\tplaysound sound/movers/" +
                      name + ".wav\n\t\ttrigger soldier" + std::to_string(random() % characters) +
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
