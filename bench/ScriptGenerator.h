/*
 * Builds script text of at least a wanted size from a seeded random sequence, and cuts text into
 * lines. GenerateScript appends whole character blocks to one string until it is long enough, so a
 * caller that needs a given number of lines asks for plenty of bytes and trims the result with
 * FirstLines, as ScriptViewBench does with 200 bytes per line. FirstLines returns a copy, while
 * SplitLines returns views into its argument.
 */
#pragma once

// A generated AI script for the benchmarks, as a level author writes one.

#include <initializer_list>
#include <random>
#include <string>

namespace velmo::bench {

// A script of character blocks with attribute, event and trigger blocks,
// commands with names and numbers, comments and blank lines.
inline std::string GenerateScript(std::size_t bytes) {
    // The fixed seed repeats the same sequence on each run, so timings are taken on the same text.
    // Adding or removing a draw changes the text generated after it.
    std::mt19937 random(7);
    auto pick = [&](std::initializer_list<const char*> words) {
        return std::string(words.begin()[random() % words.size()]);
    };
    auto number = [&] { return std::to_string(random() % 400); };
    std::string script = "// Generated AI script\n\nplayer\n{\n\tspawn\n\t{\n\t}\n}\n\n";
    // The size is checked only between blocks, so the text ends with a closed block and usually
    // runs past `bytes`; 0 gives just the player block.
    for (int block = 0; script.size() < bytes; ++block) {
        const std::string name = "soldier" + std::to_string(block);
        script += "// " + name + " guards the " + pick({"gate", "bridge", "tower", "cellar"}) +
                  "\n" + name + "\n{\n";
        script += "\tattributes\n\t{\n";
        script += "\t\taim_skill 0." + std::to_string(random() % 10) + "\n";
        script += "\t\tleader 0." + std::to_string(random() % 100) + "\n";
        script += "\t\tstarting_health " + number() + "\n";
        script += "\t\tcamper " + std::to_string(random() % 2) + "\n\t}\n\n";
        for (int event = 0; event < 3; ++event) {
            // Each event is drawn independently, so a character can get the same one twice.
            script += "\t" +
                      pick({"spawn", "enemysight", "pain 30", "death", "trigger alarm_on",
                            "statechange relaxed alert", "bulletimpact"}) +
                      "\n\t{\n";
            // Two to seven commands, as the remainder is 0 to 5.
            for (int command = random() % 6 + 2; command > 0; --command) {
                switch (random() % 9) {
                case 0:
                    script += "\t\tselectweapon " +
                              pick({"weapon_mp40", "weapon_luger", "weapon_sten", "mp40"}) + "\n";
                    break;
                case 1:
                    script += "\t\twalktomarker " + name + "_spot" + number() + "\n";
                    break;
                case 2:
                    script += "\t\twait " + number() + "\n";
                    break;
                case 3:
                    script += "\t\taccum " + std::to_string(random() % 8) + " " +
                              pick({"inc", "set", "abort_if_less_than", "bitset"}) + " " +
                              number() + "\n";
                    break;
                case 4:
                    script += "\t\ttrigger player " + name + "_done // tell the level\n";
                    break;
                case 5:
                    script += "\t\tplayanim " + pick({"jump_still", "tools", "clipboard"}) +
                              " both " + number() + "\n";
                    break;
                case 6:
                    script += "\t\tgodmode " + pick({"on", "off"}) + "\n";
                    break;
                case 7:
                    script += "\t\t// " + pick({"wait for the patrol", "then run", "todo"}) + "\n";
                    break;
                default:
                    script +=
                        "\t\tfacetargetangles " + number() + " " + number() + " " + number() + "\n";
                }
            }
            script += "\t}\n\n";
        }
        script += "}\n\n";
    }
    return script;
}

// The first `count` lines of `text`, each with its line end.
inline std::string FirstLines(const std::string& text, int count) {
    std::size_t end = 0;
    // `end` is the index of the last LF found: for "a\nb\nc" and a count of 2 it becomes 1, then
    // 3, and four characters are returned. The loop must stop at npos, since npos + 1 wraps to 0
    // and the search would start over.
    for (int i = 0; i < count && end != std::string::npos; ++i)
        end = text.find('\n', end + 1);
    return text.substr(0, end == std::string::npos ? text.size() : end + 1);
}

// The lines of `text` split at LF, without their line ends; a text that
// ends with LF ends with an empty line.
inline std::vector<std::string_view> SplitLines(const std::string& text) {
    // The views point into `text`, which must outlive them and stay unchanged.
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // With `<=`, "a\n" gives "a" and then an empty line at start 2, and an empty text gives one
    // empty line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.emplace_back(text.data() + start, end - start);
        start = end + 1;
    }
    return lines;
}

} // namespace velmo::bench
