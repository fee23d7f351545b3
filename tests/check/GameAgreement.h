#pragma once

// The checker held to the game's own reading: realistic script files with
// one mistake each made at random (a brace, a word, a line end, a quote, a
// NUL byte deleted, inserted or doubled, a CR for a LF, ...), and for each
// the checker's verdict (an error that stops the level from loading, or
// not) beside the game's (its reading stops for some character that may
// load the file, under some choice of the settings its directives test).
// Disagreements are grouped by what each side says and shrunk to the
// smallest file that still disagrees the same way.
//
// Shared by the agreement test (a few thousand files from a fixed seed)
// and the agreement benchmark (as many as asked). Plain C++.

#include "check/GameReading.h"
#include "check/ScriptCheck.h"
#include "core/FileBytes.h"
#include "scan/EntityIndex.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::test {

// A small fast generator whose numbers are the same everywhere (splitmix64).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (n > 0).
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

private:
    std::uint64_t state_;
};

struct Mutation {
    std::string bytes;
    std::string what; // "delete '}' on line 12"
};

namespace agreement_detail {

inline bool IsBlank(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b <= 32 || b >= 128;
}

inline std::size_t LineOf(std::string_view text, std::size_t offset) {
    return 1 + static_cast<std::size_t>(
                   std::count(text.begin(), text.begin() + std::min(offset, text.size()), '\n'));
}

// The places of each kind of byte or run in a text.
struct Places {
    std::vector<std::size_t> braces, quotes, lineEnds, blanks, lineStarts;
    std::vector<std::pair<std::size_t, std::size_t>> words; // offset, length

    explicit Places(std::string_view text) {
        lineStarts.push_back(0);
        for (std::size_t at = 0; at < text.size(); ++at) {
            const char c = text[at];
            if (c == '{' || c == '}')
                braces.push_back(at);
            else if (c == '"')
                quotes.push_back(at);
            if (c == '\n') {
                lineEnds.push_back(at);
                if (at + 1 < text.size())
                    lineStarts.push_back(at + 1);
            } else if (c == ' ' || c == '\t') {
                blanks.push_back(at);
            }
            if (!IsBlank(c) && (at == 0 || IsBlank(text[at - 1]))) {
                std::size_t end = at;
                while (end < text.size() && !IsBlank(text[end]))
                    ++end;
                words.emplace_back(at, end - at);
            }
        }
    }
};

template <typename T> const T& Pick(const std::vector<T>& list, Random& random) {
    return list[random.Below(list.size())];
}

inline std::string Shown(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, 24)) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\0')
            out += "\\0";
        else
            out += c;
    }
    return out + (text.size() > 24 ? "..." : "");
}

} // namespace agreement_detail

// One mistake in `text`, chosen with `random`. A text too small for the
// chosen mistake gets another.
inline Mutation Mutate(std::string_view original, Random& random) {
    using namespace agreement_detail;
    const Places places(original);
    std::string text(original);
    const auto at = [&](std::size_t offset) {
        return " on line " + std::to_string(LineOf(original, offset));
    };
    for (;;) {
        switch (random.Below(20)) {
        case 0:
            if (places.braces.empty())
                break;
            {
                const std::size_t b = Pick(places.braces, random);
                text.erase(b, 1);
                return {text, "delete '" + std::string(1, original[b]) + "'" + at(b)};
            }
        case 1:
        case 2: {
            const char brace = random.Below(2) ? '{' : '}';
            const auto& word = Pick(places.words, random);
            switch (random.Below(3)) {
            case 0:
                text.insert(word.first, std::string(1, brace) + " ");
                return {text,
                        "insert '" + std::string(1, brace) + "' before a word" + at(word.first)};
            case 1:
                text.insert(word.first + word.second, std::string(" ") + brace);
                return {text,
                        "insert '" + std::string(1, brace) + "' after a word" + at(word.first)};
            default: {
                const std::size_t line = Pick(places.lineStarts, random);
                text.insert(line, std::string(1, brace) + "\n");
                return {text, "insert a line '" + std::string(1, brace) + "'" + at(line)};
            }
            }
        }
        case 3:
            if (places.braces.empty())
                break;
            {
                const std::size_t b = Pick(places.braces, random);
                text.insert(b, 1, original[b]);
                return {text, "double '" + std::string(1, original[b]) + "'" + at(b)};
            }
        case 4:
        case 5: {
            const auto& word = Pick(places.words, random);
            text.erase(word.first, word.second);
            return {text, "delete the word '" + Shown(original.substr(word.first, word.second)) +
                              "'" + at(word.first)};
        }
        case 6: {
            const auto& word = Pick(places.words, random);
            text.insert(word.first + word.second,
                        " " + std::string(original.substr(word.first, word.second)));
            return {text, "double the word '" + Shown(original.substr(word.first, word.second)) +
                              "'" + at(word.first)};
        }
        case 7: {
            const auto& word = Pick(places.words, random);
            const auto& where = Pick(places.words, random);
            text.insert(where.first, std::string(original.substr(word.first, word.second)) + " ");
            return {text, "insert the word '" + Shown(original.substr(word.first, word.second)) +
                              "'" + at(where.first)};
        }
        case 8:
        case 9:
            if (places.lineEnds.empty())
                break;
            {
                const std::size_t end = Pick(places.lineEnds, random);
                if (random.Below(2)) {
                    text.erase(end, 1);
                    return {text, "delete the line end" + at(end)};
                }
                text[end] = ' ';
                return {text, "a blank for the line end" + at(end)};
            }
        case 10:
            if (places.blanks.empty())
                break;
            {
                const std::size_t blank = Pick(places.blanks, random);
                text[blank] = '\n';
                return {text, "a line end for a blank" + at(blank)};
            }
        case 11:
            if (places.lineEnds.empty())
                break;
            if (random.Below(8) == 0) {
                std::replace(text.begin(), text.end(), '\n', '\r');
                return {text, "CR for every LF"};
            } else {
                const std::size_t end = Pick(places.lineEnds, random);
                text[end] = '\r';
                return {text, "CR for the LF" + at(end)};
            }
        case 12:
            if (places.quotes.empty())
                break;
            {
                const std::size_t quote = Pick(places.quotes, random);
                text.erase(quote, 1);
                return {text, "delete a quote" + at(quote)};
            }
        case 13: {
            const auto& word = Pick(places.words, random);
            const std::size_t where = random.Below(2) ? word.first : word.first + word.second;
            text.insert(where, 1, '"');
            return {text, "insert a quote" + at(where)};
        }
        case 14: {
            const std::size_t where = random.Below(original.size() + 1);
            text.insert(where, 1, '\0');
            return {text, "insert a NUL" + at(where)};
        }
        case 15: {
            const auto& word = Pick(places.words, random);
            text.insert(word.first, "\"\" ");
            return {text, "insert '\"\"'" + at(word.first)};
        }
        case 16: {
            const std::size_t line = random.Below(places.lineStarts.size());
            const std::size_t start = places.lineStarts[line];
            const std::size_t end =
                line + 1 < places.lineStarts.size() ? places.lineStarts[line + 1] : original.size();
            if (random.Below(2)) {
                text.erase(start, end - start);
                return {text, "delete a line" + at(start)};
            }
            text.insert(end, original.substr(start, end - start));
            return {text, "double a line" + at(start)};
        }
        case 17: {
            const auto& word = Pick(places.words, random);
            const char* comment = random.Below(2) ? "// " : "/* ";
            text.insert(word.first, comment);
            return {text, std::string("insert '") + comment + "'" + at(word.first)};
        }
        case 18: {
            const auto& word = Pick(places.words, random);
            text.insert(word.first, std::string(1024 + random.Below(8), 'x') + " ");
            return {text, "insert a word of 1024 bytes or more" + at(word.first)};
        }
        default:
            if (places.braces.empty())
                break;
            {
                const std::size_t b = Pick(places.braces, random);
                text.insert(b + 1, "x");
                return {text, "a letter after '" + std::string(1, original[b]) + "'" + at(b)};
            }
        }
    }
}

// The checker's and the game's verdicts on one file.
struct Verdicts {
    bool checkerStops = false;    // an error that stops the level from loading
    std::string checkerWhy;       // the first such error's kind
    bool gameStops = false;       // for some character, under some settings
    bool gameStopsAlways = false; // under every choice of the settings
    std::string gameWhy;          // the first stop's kind and whose reading it ends
    // Why a disagreement is none of the structure's: empty for a file whose
    // verdicts agree or disagree. The only reason: every stop of the game is
    // at a word it does not know as an event or a state, which the checks
    // of the vocabulary tell (the structure reads them as events as the game
    // does).
    std::string excused;
    bool Agree() const { return checkerStops == gameStops; }
    bool Excused() const { return !Agree() && !excused.empty(); }
};

inline const char* ProblemKindName(ProblemKind kind) {
    switch (kind) {
    case ProblemKind::UnclosedBlock:
        return "UnclosedBlock";
    case ProblemKind::UnclosedEvent:
        return "UnclosedEvent";
    case ProblemKind::BlockWithoutBody:
        return "BlockWithoutBody";
    case ProblemKind::EventWithoutOpen:
        return "EventWithoutOpen";
    case ProblemKind::OpenAmongActions:
        return "OpenAmongActions";
    case ProblemKind::CloseWithoutBlock:
        return "CloseWithoutBlock";
    case ProblemKind::OpenWithoutName:
        return "OpenWithoutName";
    case ProblemKind::EndInsideBlock:
        return "EndInsideBlock";
    case ProblemKind::SeveralNames:
        return "SeveralNames";
    case ProblemKind::TooManyNames:
        return "TooManyNames";
    case ProblemKind::BadDirective:
        return "BadDirective";
    case ProblemKind::ReadOtherwise:
        return "ReadOtherwise";
    case ProblemKind::NameWithoutOpen:
        return "NameWithoutOpen";
    case ProblemKind::TooManyActions:
        return "TooManyActions";
    case ProblemKind::TooManyEvents:
        return "TooManyEvents";
    case ProblemKind::UnknownAction:
        return "UnknownAction";
    case ProblemKind::UnknownEvent:
        return "UnknownEvent";
    case ProblemKind::OtherDialect:
        return "OtherDialect";
    case ProblemKind::Condition:
        return "a condition at load";
    default:
        return "a warning";
    }
}

inline const char* GameStopName(GameStopKind kind) {
    switch (kind) {
    case GameStopKind::None:
        return "loads";
    case GameStopKind::EndOfScript:
        return "end of script";
    case GameStopKind::UnexpectedClose:
        return "'}' not expected";
    case GameStopKind::UnexpectedOpen:
        return "'{' where a name is wanted";
    case GameStopKind::UnknownEvent:
        return "unknown event";
    case GameStopKind::UnknownState:
        return "unknown state";
    case GameStopKind::UnknownAction:
        return "unknown action";
    case GameStopKind::TooManyEvents:
        return "too many events";
    case GameStopKind::TooManyActions:
        return "64 actions";
    case GameStopKind::TooManyNames:
        return "too many names";
    case GameStopKind::BadDirective:
        return "bad directive";
    }
    return "?";
}

// The errors that stop the level from loading: every error of the
// structure and of the names of actions and events, and the conditions the
// game tests when it loads the level (the others stop it only when their
// line runs).
inline bool StopsLoading(const ScriptProblem& problem) {
    if (problem.severity != Severity::Error)
        return false;
    return problem.kind != ProblemKind::Condition || problem.stop == StopCode::UnknownItemAtLoad ||
           problem.stop == StopCode::UnknownState;
}

inline bool IsLimit(GameStopKind kind) {
    return kind == GameStopKind::TooManyActions || kind == GameStopKind::TooManyEvents;
}

// The verdicts on file `which` of the pair `ai` + `level`, both read in
// `dialect`. With `events` false the game's reading takes every word for an
// event (the structure alone).
//
// The game stops when some character's reading stops under some choice of
// the settings the directives test; the counts of 64 actions and of the
// dialect's events per block depend on settings the checker cannot know, so
// a reading stopped only by them counts when every choice stops.
inline Verdicts Compare(std::string_view ai, std::string_view level, const EntityIndex* map,
                        ScriptKind which, Dialect dialect, bool events = true) {
    Verdicts verdicts;
    bool itemAtLoad = false;
    for (const ScriptProblem& problem : CheckPair(ai, level, map, dialect))
        if (problem.file == which && StopsLoading(problem)) {
            verdicts.checkerStops = true;
            verdicts.checkerWhy = ProblemKindName(problem.kind);
            itemAtLoad = problem.kind == ProblemKind::Condition &&
                         problem.stop == StopCode::UnknownItemAtLoad;
            break;
        }
    GameFile file = MakeGameFile(which, dialect);
    // The game stops at an action name its table lacks, as the checker says.
    file.vocabulary.isAction = [which, dialect](std::string_view name) {
        return FindAction(which, dialect, name) != nullptr;
    };
    if (!events)
        file.vocabulary = {};
    const std::string_view bytes = which == ScriptKind::Ai ? ai : level;
    const GameVerdicts game = ReadUnderEverySetting(bytes, file);
    const GameVerdict* stop = nullptr;
    const GameCharacter* why = nullptr;
    for (const GameVerdict& verdict : game.verdicts)
        for (const GameCharacter& character : verdict.characters)
            if (stop == nullptr && !character.stop.Loads() && !IsLimit(character.stop.kind)) {
                stop = &verdict;
                why = &character;
            }
    verdicts.gameStopsAlways = game.StopsUnderEvery();
    if (stop == nullptr && verdicts.gameStopsAlways) {
        stop = game.FirstStop();
        why = stop->FirstStop();
    }
    verdicts.gameStops = stop != nullptr;
    if (stop) {
        bool blockless = false, named = false;
        for (const GameCharacter& character : stop->characters)
            if (!character.stop.Loads())
                (character.name.empty() ? blockless : named) = true;
        verdicts.gameWhy = std::string(GameStopName(why->stop.kind)) +
                           (blockless && named ? ", for every character"
                            : blockless        ? ", for a character without a block"
                                               : ", for a block's own character");
        if (!verdicts.gameStopsAlways)
            verdicts.gameWhy += ", under some settings";
        // Read with any word taken for an event, the file loads: only the
        // words it does not know as events or states stop the game.
        if (!verdicts.checkerStops && events) {
            const Verdicts structure = Compare(ai, level, map, which, dialect, false);
            if (!structure.gameStops)
                verdicts.excused =
                    "the game stops only at words it does not know as events or states";
        }
    }
    // The game's reading registers no items: where the checker stops only
    // at an item the game's table lacks, the reading cannot tell.
    if (verdicts.checkerStops && !verdicts.gameStops && itemAtLoad)
        verdicts.excused = "the game's reading registers no items";
    return verdicts;
}

// The class of a disagreement, for grouping.
inline std::string ClassOf(const Verdicts& verdicts) {
    if (verdicts.gameStops)
        return "checker clean, game stops: " + verdicts.gameWhy;
    return "checker error " + verdicts.checkerWhy + ", game loads";
}

// A file as a C string literal.
inline std::string Literal(std::string_view bytes) {
    static const char kOctal[] = "01234567";
    std::string out = "\"";
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (b < 32 || b >= 127) {
            out += '\\';
            out += kOctal[b >> 6];
            out += kOctal[(b >> 3) & 7];
            out += kOctal[b & 7];
        } else
            out += c;
    }
    return out + "\"";
}

// The verdicts on `bytes` alone as file `which` (the other file empty, no
// map: neither changes whether the checker finds an error in this one).
inline Verdicts CompareAlone(std::string_view bytes, ScriptKind which, Dialect dialect) {
    return which == ScriptKind::Ai ? Compare(bytes, {}, nullptr, which, dialect)
                                   : Compare({}, bytes, nullptr, which, dialect);
}

// `bytes` made as small as it goes while it disagrees in the same class:
// lines left out, then words, then single bytes, while any of them goes.
inline std::string Shrink(std::string bytes, ScriptKind which, Dialect dialect,
                          std::size_t tries = 20000) {
    const std::string wanted = ClassOf(CompareAlone(bytes, which, dialect));
    const auto same = [&](const std::string& candidate) {
        if (tries == 0)
            return false;
        --tries;
        const Verdicts verdicts = CompareAlone(candidate, which, dialect);
        return !verdicts.Agree() && ClassOf(verdicts) == wanted;
    };
    // Pieces of the text by a rule: lines, words (and single blanks), bytes.
    const auto pieces = [](const std::string& text, int rule) {
        std::vector<std::pair<std::size_t, std::size_t>> list;
        for (std::size_t at = 0; at < text.size();) {
            std::size_t end = at + 1;
            if (rule == 0) {
                while (end < text.size() && text[end - 1] != '\n')
                    ++end;
            } else if (rule == 1 && !agreement_detail::IsBlank(text[at])) {
                while (end < text.size() && !agreement_detail::IsBlank(text[end]))
                    ++end;
            }
            list.emplace_back(at, end - at);
            at = end;
        }
        return list;
    };
    // Runs of up to 8 pieces go at once, so that a balanced "x { }" may.
    for (bool changed = true; changed;) {
        changed = false;
        for (int rule = 0; rule < 3; ++rule) {
            for (std::size_t run = 8; run >= 1; run /= 2) {
                for (std::size_t i = 0;; ++i) {
                    const auto list = pieces(bytes, rule);
                    if (i + run > list.size())
                        break;
                    std::string candidate = bytes;
                    const std::size_t end = list[i + run - 1].first + list[i + run - 1].second;
                    candidate.erase(list[i].first, end - list[i].first);
                    if (same(candidate)) {
                        bytes = std::move(candidate);
                        changed = true;
                        --i;
                    }
                }
            }
        }
    }
    return bytes;
}

// A realistic file to mutate, with the other file of its pair and the map.
struct AgreementFixture {
    std::string name; // "extended_dialect.ai"
    ScriptKind which = ScriptKind::Ai;
    Dialect dialect = Dialect::Extended;
    std::string bytes, partner;
    EntityIndex map;
    bool hasMap = false; // without one, every block is read

    const EntityIndex* Map() const { return hasMap ? &map : nullptr; }
};

// The fixture `name` of tests/fixtures/scripts (folder `fixtures`),
// paired with `partner` there ("" for an empty one) and `map`.
inline AgreementFixture LoadFixture(const std::string& fixtures, const std::string& name,
                                    const std::string& partner, const std::string& map) {
    AgreementFixture fixture;
    fixture.name = name;
    fixture.which = name.ends_with(".ai") ? ScriptKind::Ai : ScriptKind::Level;
    fixture.bytes = ReadFileBytes(fixtures + "/scripts/" + name);
    if (!partner.empty())
        fixture.partner = ReadFileBytes(fixtures + "/scripts/" + partner);
    if (!map.empty()) {
        fixture.map = EntityIndex::Build(ReadFileBytes(fixtures + "/scripts/" + map));
        fixture.hasMap = true;
    }
    return fixture;
}

inline Verdicts CompareFixture(const AgreementFixture& fixture, std::string_view bytes,
                               bool events) {
    return fixture.which == ScriptKind::Ai ? Compare(bytes, fixture.partner, fixture.Map(),
                                                     fixture.which, fixture.dialect, events)
                                           : Compare(fixture.partner, bytes, fixture.Map(),
                                                     fixture.which, fixture.dialect, events);
}

// Disagreements of one class.
struct DisagreementClass {
    std::size_t count = 0;
    std::string smallest; // the smallest disagreeing file found (shrunk when asked)
    std::string what;     // the mutation it came from, and its fixture
};

struct FixtureAgreement {
    std::string name;
    Verdicts unmutated;
    std::size_t mutants = 0;
    std::size_t agreeing = 0;
    std::size_t excused = 0;
};

struct Agreement {
    std::vector<FixtureAgreement> fixtures;
    std::map<std::string, DisagreementClass> classes;
    std::size_t mutants = 0;
    std::size_t agreeing = 0;
    std::size_t excused = 0; // disagreeing for a reason none of the structure's
    // Mutants on which the reading for every character at once differs from
    // each character's own reading (the oracle against itself), with the
    // first such file.
    std::size_t selfDisagreements = 0;
    std::string selfExample;

    double Rate() const { return mutants ? 100.0 * double(agreeing) / double(mutants) : 100.0; }
    std::size_t Disagreeing() const { return mutants - agreeing - excused; }
};

// The reading for every character at once against each one's own reading
// from the start, under every choice of the settings.
inline bool ReadingsAgree(std::string_view bytes, ScriptKind which, Dialect dialect) {
    const GameFile file = MakeGameFile(which, dialect);
    const GameVerdicts all = ReadUnderEverySetting(bytes, file);
    for (std::size_t c = 0; c < all.choices.size(); ++c)
        for (const GameCharacter& character : all.verdicts[c].characters) {
            const GameStop alone = ReadAsGame(bytes, file, character.name, all.choices[c]);
            if (alone.kind != character.stop.kind || alone.offset != character.stop.offset)
                return false;
        }
    return true;
}

// `count` mutants spread over the fixtures in turn, from `seed`. With
// `shrink`, each class's smallest file is shrunk; with `selfCheck` n, the
// oracle's fast reading is held to its plain one on every n-th mutant; without
// `events`, the game's reading knows no event names.
inline Agreement MeasureAgreement(const std::vector<AgreementFixture>& fixtures, std::size_t count,
                                  std::uint64_t seed, bool shrink, std::size_t selfCheck,
                                  bool events = true) {
    Agreement result;
    Random random(seed);
    for (const AgreementFixture& fixture : fixtures)
        result.fixtures.push_back(
            {fixture.name, CompareFixture(fixture, fixture.bytes, events), 0, 0});
    for (std::size_t m = 0; m < count; ++m) {
        const std::size_t f = m % fixtures.size();
        const AgreementFixture& fixture = fixtures[f];
        const Mutation mutation = Mutate(fixture.bytes, random);
        const Verdicts verdicts = CompareFixture(fixture, mutation.bytes, events);
        ++result.mutants;
        ++result.fixtures[f].mutants;
        if (verdicts.Agree()) {
            ++result.agreeing;
            ++result.fixtures[f].agreeing;
        } else if (verdicts.Excused()) {
            ++result.excused;
            ++result.fixtures[f].excused;
            DisagreementClass& group =
                result.classes["excused (" + verdicts.excused + "): " + ClassOf(verdicts)];
            ++group.count;
            if (group.smallest.empty() || mutation.bytes.size() < group.smallest.size()) {
                group.smallest = mutation.bytes;
                group.what = fixture.name + ": " + mutation.what;
            }
        } else {
            // A mutant that disagrees just as its unmutated file does shows
            // nothing new.
            const Verdicts& unmutated = result.fixtures[f].unmutated;
            const bool asUnmutated = !unmutated.Agree() &&
                                     unmutated.checkerStops == verdicts.checkerStops &&
                                     ClassOf(unmutated) == ClassOf(verdicts);
            DisagreementClass& group =
                result.classes[(asUnmutated ? "as its unmutated file: " : "") + ClassOf(verdicts)];
            ++group.count;
            if (group.smallest.empty() || mutation.bytes.size() < group.smallest.size()) {
                group.smallest = mutation.bytes;
                group.what = fixture.name + ": " + mutation.what;
            }
        }
        if (selfCheck && m % selfCheck == 0 &&
            !ReadingsAgree(mutation.bytes, fixture.which, fixture.dialect)) {
            if (result.selfDisagreements++ == 0)
                result.selfExample = fixture.name + ": " + mutation.what;
        }
    }
    if (shrink) {
        for (auto& [name, group] : result.classes) {
            const bool ai = group.what.find(".ai:") != std::string::npos;
            const AgreementFixture* from = nullptr;
            for (const AgreementFixture& fixture : fixtures)
                if (group.what.starts_with(fixture.name + ":"))
                    from = &fixture;
            if (!name.starts_with("as its unmutated file") && !name.starts_with("excused"))
                group.smallest = Shrink(group.smallest, ai ? ScriptKind::Ai : ScriptKind::Level,
                                        from ? from->dialect : Dialect::Extended);
        }
    }
    return result;
}

} // namespace velmo::test
