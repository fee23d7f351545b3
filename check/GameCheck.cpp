#include "check/GameCheck.h"

#include "check/GameReading.h"
#include "check/Words.h"
#include "language/Limits.h"
#include "language/Vocabulary.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_set>

namespace velmo::game {

namespace {

// What a path reads: the reading of other blocks (wanting a name, a header's
// names, after a name, skipping a block by its braces), a block's own
// character's reading (its names, its events, a header, actions, an action's
// words, attributes, an attribute's value), or nothing more.
enum Mode : std::uint8_t {
    kWantName,
    kNames,
    kAfterName,
    kSkip,
    kOwnNames,
    kOwnEvents,
    kOwnHeader,
    kOwnActions,
    kOwnWords,
    kOwnAttributes,
    kOwnValue,
    kEnded = 255,
};

// A directive being read: an `#if`'s setting, operator and number, or a
// branch skipped to its `#else` or `#endif`.
enum Directive : std::uint8_t { kNone, kIfSetting, kIfOperator, kIfNumber, kToElse, kToEndif };

bool IsOwn(std::uint8_t mode) {
    return mode >= kOwnNames && mode != kEnded;
}

ChoiceBits AllChoices(std::size_t count) {
    ChoiceBits bits{};
    for (std::size_t c = 0; c < count && c < kMaxChoices; ++c)
        bits[c / 64] |= std::uint64_t(1) << (c % 64);
    return bits;
}

bool None(const ChoiceBits& bits) {
    return (bits[0] | bits[1] | bits[2] | bits[3]) == 0;
}

ChoiceBits And(const ChoiceBits& a, const ChoiceBits& b) {
    return {a[0] & b[0], a[1] & b[1], a[2] & b[2], a[3] & b[3]};
}

ChoiceBits AndNot(const ChoiceBits& a, const ChoiceBits& b) {
    return {a[0] & ~b[0], a[1] & ~b[1], a[2] & ~b[2], a[3] & ~b[3]};
}

void Or(ChoiceBits& a, const ChoiceBits& b) {
    for (int i = 0; i < 4; ++i)
        a[i] |= b[i];
}

bool Has(const ChoiceBits& bits, std::size_t c) {
    return (bits[c / 64] >> (c % 64)) & 1;
}

// Paths that stand alike, whatever their choices.
bool SameWay(const GamePath& a, const GamePath& b) {
    return a.mode == b.mode && a.directive == b.directive && a.names == b.names &&
           a.level == b.level && a.depth == b.depth && a.nested == b.nested &&
           a.header == b.header && a.event == b.event && a.word == b.word && a.count == b.count &&
           a.events == b.events && a.setting == b.setting && a.op == b.op &&
           a.directiveWord == b.directiveWord;
}

bool PathBefore(const GamePath& a, const GamePath& b) {
    const auto key = [](const GamePath& p) {
        return std::tuple(p.mode, p.directive, p.names, p.level, p.depth, p.nested, p.header,
                          p.event, p.word, p.count, p.events, p.setting, p.op, p.directiveWord);
    };
    return key(a) < key(b);
}

GamePath Start(std::size_t choices) {
    GamePath path;
    path.mode = kWantName;
    path.choices = AllChoices(choices);
    return path;
}

bool IsText(std::string_view text, std::string_view word) {
    return text.size() == word.size() && text == word;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && NamesEqual(a, b);
}

// The first word of a block (its name, or its "{").
std::uint32_t FirstWordOf(const ScriptBlock& block) {
    return block.name != kNoWord ? block.name : block.open;
}

// The segment that holds word `word` (the last segment for the end).
std::uint32_t SegmentOf(const ScriptModel& model, std::uint32_t word) {
    const auto found = std::upper_bound(
        model.segments.begin() + 1, model.segments.end(), word,
        [](std::uint32_t w, const ScriptSegment& segment) { return w < segment.firstWord; });
    return static_cast<std::uint32_t>(found - model.segments.begin() - 1);
}

// The block whose first name is `word`, or kNoWord.
std::uint32_t BlockNamed(const ScriptModel& model, std::uint32_t word) {
    const auto found = std::lower_bound(
        model.blocks.begin(), model.blocks.end(), word,
        [](const ScriptBlock& block, std::uint32_t w) { return FirstWordOf(block) < w; });
    if (found == model.blocks.end() || found->name != word)
        return kNoWord;
    return static_cast<std::uint32_t>(found - model.blocks.begin());
}

// --------------------------------------------------------------- choices

// The settings the `#if` words test, as the game's data reads them: each
// `#if` with its setting, operator and number on its line (the words of a
// counted one are no `#if` of their own).
std::vector<DirectiveSetting> SettingsOf(const ScriptModel& model) {
    std::vector<DirectiveSetting> settings;
    std::uint32_t next = 0;
    for (const std::uint32_t w : model.ifWords) {
        if (w < next)
            continue;
        bool words = w + 3 < model.words.size() + 0u;
        for (std::uint32_t k = 1; words && k <= 3; ++k) {
            const ScriptWord& word = model.words[w + k];
            words = !(word.flags &
                      (ScriptWord::kLineStart | ScriptWord::kEmpty | ScriptWord::kAfterNul));
        }
        if (!words)
            continue;
        next = w + 4;
        const std::string_view name = model.Text(w + 1);
        const double value = std::strtod(std::string(model.Text(w + 3)).c_str(), nullptr);
        auto found = std::find_if(settings.begin(), settings.end(), [&](const DirectiveSetting& s) {
            return NamesEqual(s.name, name);
        });
        if (found == settings.end()) {
            settings.push_back({std::string(name), {}});
            found = settings.end() - 1;
        }
        if (std::find(found->numbers.begin(), found->numbers.end(), value) == found->numbers.end())
            found->numbers.push_back(value);
    }
    for (DirectiveSetting& setting : settings)
        std::sort(setting.numbers.begin(), setting.numbers.end());
    return settings;
}

// Chooses the settings anew; returns whether the choices changed.
bool Choose(ScriptModel& model) {
    std::vector<std::vector<std::pair<std::string, double>>> choices;
    const std::vector<DirectiveSetting> tested = SettingsOf(model);
    std::vector<std::pair<std::string, std::vector<double>>> settings;
    for (const DirectiveSetting& setting : tested)
        settings.emplace_back(setting.name, setting.numbers);
    const SettingChoices chosen = ChoicesOf(tested, kMaxChoices);
    choices.reserve(chosen.choices.size());
    for (const GameSettings& settings : chosen.choices)
        choices.push_back(settings.values);
    if (choices.empty())
        choices.emplace_back();
    // The settings' numbers tell the choices in words.
    if (choices == model.choices && settings == model.settings)
        return false;
    model.choices = std::move(choices);
    model.settings = std::move(settings);
    return true;
}

double ValueIn(const std::vector<std::pair<std::string, double>>& choice, std::string_view name) {
    for (const auto& [setting, value] : choice)
        if (NamesEqual(setting, name))
            return value;
    return 0.0;
}

// The choices under which `#if SETTING OP NUMBER` holds.
ChoiceBits Holding(const ScriptModel& model, std::string_view setting, std::string_view op,
                   std::string_view number) {
    const double against = std::strtod(std::string(number).c_str(), nullptr);
    ChoiceBits bits{};
    for (std::size_t c = 0; c < model.choices.size() && c < kMaxChoices; ++c) {
        const double value = ValueIn(model.choices[c], setting);
        bool holds = false;
        if (op == "==")
            holds = value == against;
        else if (op == "!=")
            holds = value != against;
        else if (op == "<=")
            holds = value <= against;
        else if (op == ">=")
            holds = value >= against;
        else if (op == "<")
            holds = value < against;
        else
            holds = value > against;
        if (holds)
            bits[c / 64] |= std::uint64_t(1) << (c % 64);
    }
    return bits;
}

bool IsOperator(std::string_view text) {
    for (const std::string_view op : {"==", "!=", "<=", ">=", "<", ">"})
        if (text == op)
            return true;
    return false;
}

std::string Number(double value) {
    std::string number = std::to_string(value);
    number.erase(number.find_last_not_of('0') + 1);
    if (!number.empty() && number.back() == '.')
        number.pop_back();
    return number;
}

// One setting's values among the choices, `taken` of them, in words: "g_x
// >= 2", "g_x > 1 and g_x < 4", "g_x != 3", "g_x == 0 or g_x == 2". `all` are
// the values the choices give it, in order; `numbers` those its directives
// compare with.
std::string DescribeValues(const std::string& name, const std::vector<double>& all,
                           const std::vector<double>& taken, const std::vector<double>& numbers) {
    const auto isNumber = [&](double v) {
        return std::find(numbers.begin(), numbers.end(), v) != numbers.end();
    };
    std::vector<bool> in(all.size(), false);
    for (const double v : taken)
        in[std::size_t(std::find(all.begin(), all.end(), v) - all.begin())] = true;
    // All but one number: "!=".
    std::size_t out = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (!in[i]) {
            ++out;
            at = i;
        }
    if (out == 1 && isNumber(all[at]))
        return name + " != " + Number(all[at]);
    std::vector<std::string> runs;
    for (std::size_t i = 0; i < all.size();) {
        if (!in[i]) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < all.size() && in[j + 1])
            ++j;
        std::string run;
        if (i == j && isNumber(all[i])) {
            run = name + " == " + Number(all[i]);
        } else {
            std::vector<std::string> bounds;
            if (i > 0)
                bounds.push_back(isNumber(all[i]) ? name + " >= " + Number(all[i])
                                                  : name + " > " + Number(all[i - 1]));
            if (j + 1 < all.size())
                bounds.push_back(isNumber(all[j]) ? name + " <= " + Number(all[j])
                                                  : name + " < " + Number(all[j + 1]));
            for (std::size_t b = 0; b < bounds.size(); ++b)
                run += (b > 0 ? " and " : "") + bounds[b];
        }
        runs.push_back(std::move(run));
        i = j + 1;
    }
    std::string text;
    for (std::size_t r = 0; r < runs.size(); ++r)
        text += (r > 0 ? " or " : "") + runs[r];
    return text;
}

// The choices in words: "g_gameskill >= 2", "g_x == 1 and g_y < 3", or
// some of them one by one.
std::string DescribeChoices(const ScriptModel& model, const ChoiceBits& bits) {
    const std::size_t count = std::min(model.choices.size(), kMaxChoices);
    if (count == 0 || model.choices.front().empty())
        return {};
    const std::size_t settings = model.choices.front().size();
    // Each setting's values in the choices, in order, and those the chosen
    // ones take.
    std::vector<std::vector<double>> values(settings), taken(settings);
    for (std::size_t c = 0; c < count; ++c)
        for (std::size_t s = 0; s < settings; ++s) {
            const double value = model.choices[c][s].second;
            if (std::find(values[s].begin(), values[s].end(), value) == values[s].end())
                values[s].push_back(value);
            if (Has(bits, c) &&
                std::find(taken[s].begin(), taken[s].end(), value) == taken[s].end())
                taken[s].push_back(value);
        }
    std::size_t product = 1;
    for (std::size_t s = 0; s < settings; ++s) {
        std::sort(values[s].begin(), values[s].end());
        std::sort(taken[s].begin(), taken[s].end());
        product *= taken[s].size();
    }
    std::size_t chosen = 0;
    for (std::size_t c = 0; c < count; ++c)
        chosen += Has(bits, c) ? 1 : 0;
    const auto numbersOf = [&](const std::string& name) {
        for (const auto& [setting, numbers] : model.settings)
            if (NamesEqual(setting, name))
                return numbers;
        return std::vector<double>{};
    };
    std::string text;
    if (product == chosen) {
        // A product of each setting's values: told setting by setting.
        for (std::size_t s = 0; s < settings; ++s) {
            if (taken[s].size() == values[s].size())
                continue;
            const std::string& name = model.choices.front()[s].first;
            text += (text.empty() ? "" : " and ") +
                    DescribeValues(name, values[s], taken[s], numbersOf(name));
        }
        return text;
    }
    std::size_t shown = 0;
    for (std::size_t c = 0; c < count && shown < 3; ++c) {
        if (!Has(bits, c))
            continue;
        std::string one;
        for (const auto& [name, value] : model.choices[c])
            one += (one.empty() ? "" : " ") + name + "=" + Number(value);
        text += (shown > 0 ? "; " : "") + one;
        ++shown;
    }
    if (chosen > shown)
        text += "; ...";
    return text;
}

// --------------------------------------------------------------- reading

// Reads words as the game reads them, for every character and choice at
// once, from the start of a segment.
class Reading {
public:
    explicit Reading(ScriptModel& model)
        : model_(model), all_(AllChoices(model.choices.size())),
          limits_(LimitsOf(model.kind, model.dialect)),
          extended_(model.dialect == Dialect::Extended),
          severalNames_(model.kind == ScriptKind::Ai && model.dialect == Dialect::Extended),
          states_(FindKeywordList("ai_state")) {}

    // Reads from segment `first` on, recording the paths at each later
    // segment's start, and stops at the first segment from `notBefore` on
    // whose paths are those recorded before (`resync`). Returns where it
    // stopped: a segment, or the segments' count. The stops and wanted names
    // found are in stops() and wanted(), in word order.
    std::uint32_t Run(std::uint32_t first, std::uint32_t notBefore, bool resync) {
        const ScriptSegment& start = model_.segments[first];
        paths_.clear();
        if (start.game.empty())
            paths_.push_back(Start(model_.choices.size()));
        else if (!(start.game.size() == 1 && start.game[0].mode == kEnded))
            paths_ = start.game;
        const auto words = static_cast<std::uint32_t>(model_.words.size());
        const auto segments = static_cast<std::uint32_t>(model_.segments.size());
        std::uint32_t segment = first + 1;
        std::uint32_t w = start.firstWord;
        while (!paths_.empty()) {
            const std::uint32_t end =
                segment < segments ? model_.segments[segment].firstWord : words;
            for (; w < end && !paths_.empty(); ++w) {
                if (model_.words[w].flags & ScriptWord::kAfterNul)
                    break;
                if (!Skim(w))
                    Feed(w);
            }
            if (paths_.empty())
                break;
            if (w < end || w == words) {
                // The end of the game's data.
                Feed(kNoWord);
                break;
            }
            if (Record(segment, segment >= notBefore && resync && !Refers(start.firstWord)))
                return segment;
            ++segment;
        }
        // The game reads no further.
        paths_.clear();
        for (; segment < segments; ++segment)
            if (Record(segment, segment >= notBefore && resync))
                return segment;
        return segments;
    }

    std::vector<ReadingStop>& stops() { return stops_; }
    std::vector<WantedName>& wanted() { return wanted_; }

private:
    enum class Kind : std::uint8_t { Word, Empty, End, LineEnd };
    enum class Outcome : std::uint8_t { Consumed, Again, Done };

    // Whether a path refers to a word from `from` on: read again, such a
    // word may be another under the same index, so paths alike are not the
    // same.
    bool Refers(std::uint32_t from) const {
        for (const GamePath& path : paths_) {
            for (const std::uint32_t index :
                 {path.header, path.event, path.word, path.setting, path.op, path.directiveWord})
                if (index != kNoWord && index >= from)
                    return true;
        }
        return false;
    }

    // Paths at segment `segment`'s start: kept, or compared with those kept.
    bool Record(std::uint32_t segment, bool compare) {
        std::vector<GamePath> state;
        if (paths_.empty()) {
            GamePath ended;
            ended.mode = kEnded;
            state.push_back(ended);
        } else if (!(paths_.size() == 1 && paths_[0].mode == kWantName &&
                     SameWay(paths_[0], Start(0)) && paths_[0].choices == all_)) {
            // Alike paths as one, in one order: the same state however read.
            for (const GamePath& path : paths_) {
                const auto alike =
                    std::find_if(state.begin(), state.end(),
                                 [&](const GamePath& kept) { return SameWay(kept, path); });
                if (alike != state.end())
                    Or(alike->choices, path.choices);
                else
                    state.push_back(path);
            }
            std::sort(state.begin(), state.end(), PathBefore);
        }
        ScriptSegment& at = model_.segments[segment];
        if (compare && at.game == state)
            return true;
        at.game = std::move(state);
        return false;
    }

    // Most words change a path little: the braces of a block another
    // character skips, an action's words, a header's words. Reads such a
    // word in place; returns false for the others.
    static bool SkimPath(GamePath& path, std::uint16_t flags) {
        if (path.directive != kNone || (flags & (ScriptWord::kEmpty | ScriptWord::kHash)))
            return false;
        const bool open = flags & ScriptWord::kOpenBrace;
        const bool close = flags & ScriptWord::kCloseBrace;
        switch (path.mode) {
        case kSkip:
            if (open)
                ++path.level;
            else if (close && --path.level == 0)
                path.mode = kAfterName;
            return true;
        case kAfterName:
            if (close) {
                path.mode = kWantName;
                path.names = 0;
                path.level = 0;
            } else if (!open) {
                path.mode = kSkip;
                path.level = 0;
            }
            return true;
        case kOwnWords:
            // A word of the action's line: the next line reads on.
            return !(flags & ScriptWord::kLineStart);
        case kOwnActions:
            // An action's name is looked up in the full step.
            return false;
        case kOwnHeader:
            if (open) {
                path.mode = kOwnActions;
                path.count = 0;
                path.names = 0;
                return true;
            }
            return path.names == 0; // a `statechange` word is checked
        default:
            return false;
        }
    }

    // Reads a word on one path's own, as most words are read.
    bool Skim(std::uint32_t w) {
        return paths_.size() == 1 && SkimPath(paths_[0], model_.words[w].flags);
    }

    void Feed(std::uint32_t w) {
        reading_ = w;
        // Paths that read the word in place stay as they are (SkimPath
        // changes a path only when it reads the word).
        // Past the first 64 paths, every one is stepped.
        std::uint64_t stepped = 0;
        if (w != kNoWord) {
            const std::uint16_t flags = model_.words[w].flags;
            for (std::size_t p = 0; p < paths_.size() && p < 64; ++p)
                if (!SkimPath(paths_[p], flags))
                    stepped |= std::uint64_t(1) << p;
            if (stepped == 0 && paths_.size() <= 64)
                return;
        } else {
            stepped = ~std::uint64_t(0);
        }
        next_.clear();
        for (std::size_t p = 0; p < paths_.size(); ++p) {
            if (p < 64 && !((stepped >> p) & 1))
                Keep(paths_[p]);
            else
                Step(paths_[p], w);
        }
        if (next_.size() <= 1) {
            paths_.swap(next_);
            return;
        }
        // Paths that stand alike become one.
        paths_.clear();
        for (GamePath& path : next_) {
            bool merged = false;
            for (GamePath& kept : paths_)
                if (SameWay(kept, path)) {
                    Or(kept.choices, path.choices);
                    merged = true;
                    break;
                }
            if (!merged)
                paths_.push_back(path);
        }
    }

    std::string_view Text(std::uint32_t w) const { return model_.Text(w); }

    void Stop(const GamePath& path, ReadingStop::Kind kind, std::uint32_t word) {
        if (word == kNoWord)
            word = EndWord();
        const std::uint32_t header = IsOwn(path.mode) ? path.header : kNoWord;
        const std::uint32_t event =
            kind == ReadingStop::Kind::TooManyActions ? path.event : kNoWord;
        ReadingStop stop;
        stop.kind = kind;
        stop.word = word;
        stop.header = header;
        stop.event = event;
        stop.found = reading_ == kNoWord ? EndWord() : reading_;
        stop.choices = path.choices;
        // In word order, then by whose and why: the same for any order of
        // the paths.
        const auto key = [](const ReadingStop& s) {
            return std::tuple(s.word, s.header, s.kind, s.event);
        };
        const auto at = std::lower_bound(
            stops_.begin(), stops_.end(), stop,
            [&](const ReadingStop& a, const ReadingStop& b) { return key(a) < key(b); });
        if (at != stops_.end() && key(*at) == key(stop))
            Or(at->choices, stop.choices);
        else
            stops_.insert(at, stop);
    }

    // The word where the game's data ends: the first after a NUL byte, or
    // the words' count. Segments after the first NUL byte say so.
    std::uint32_t EndWord() {
        if (end_ != kNoWord)
            return end_;
        const auto& segments = model_.segments;
        const auto reported = std::partition_point(
            segments.begin(), segments.end(), [](const ScriptSegment& segment) {
                return !(segment.state & ScriptSegment::kNulReported);
            });
        const std::uint32_t from = reported == segments.begin() ? 0 : (reported - 1)->firstWord;
        const std::uint32_t to = reported == segments.end() ? std::uint32_t(model_.words.size())
                                                            : reported->firstWord + 1;
        end_ = static_cast<std::uint32_t>(model_.words.size());
        for (std::uint32_t w = from; w < to && w < model_.words.size(); ++w)
            if (model_.words[w].flags & ScriptWord::kAfterNul) {
                end_ = w;
                break;
            }
        return end_;
    }

    void Step(GamePath path, std::uint32_t w) {
        for (;;) {
            Kind kind = Kind::Word;
            const ScriptWord* word = w == kNoWord ? nullptr : &model_.words[w];
            const bool readingIf = path.directive >= kIfSetting && path.directive <= kIfNumber;
            if (word == nullptr) {
                kind = Kind::End;
            } else if (readingIf) {
                // The words of an `#if` stand on its line.
                if (word->flags & (ScriptWord::kLineStart | ScriptWord::kEmpty)) {
                    BadDirective(path);
                    return;
                }
            } else if (path.mode == kOwnWords && word->StartsLine()) {
                kind = Kind::LineEnd;
            } else if (word->flags & ScriptWord::kEmpty) {
                kind = Kind::Empty;
            }
            if (path.directive != kNone) {
                if (kind == Kind::Word) {
                    if (DirectiveWord(path, w))
                        Keep(path);
                    return;
                }
                if (readingIf) {
                    BadDirective(path);
                    return;
                }
                // A skip ends at the end of the data, an empty word or the
                // end of an action's line, and is forgotten.
                path.directive = kNone;
                path.nested = 0;
            } else if (kind == Kind::Word && extended_ && (word->flags & ScriptWord::kHash)) {
                const std::string_view text = Text(w);
                if (IsText(text, "#if")) {
                    path.directive = kIfSetting;
                    path.directiveWord = w;
                    return Keep(path);
                }
                if (IsText(text, "#else")) {
                    if (path.depth > 0) {
                        --path.depth;
                        path.directive = kToEndif;
                        path.nested = 0;
                    }
                    return Keep(path);
                }
                if (IsText(text, "#endif")) {
                    if (path.depth > 0)
                        --path.depth;
                    return Keep(path);
                }
            }
            const Outcome outcome = Read(path, kind, w);
            if (outcome == Outcome::Done)
                return;
            if (outcome == Outcome::Consumed)
                return Keep(path);
        }
    }

    void Keep(const GamePath& path) {
        if (!None(path.choices))
            next_.push_back(path);
    }

    // An `#if` the game cannot read: it stops at the operator, or at the
    // `#if` when there is none.
    void BadDirective(const GamePath& path) {
        Stop(path, ReadingStop::Kind::BadDirective,
             path.op != kNoWord ? path.op : path.directiveWord);
    }

    // A word read while a directive is read or skipped. Returns false when
    // the path is done with (it stopped, or it split into paths kept).
    bool DirectiveWord(GamePath& path, std::uint32_t w) {
        const std::string_view text = Text(w);
        const bool hash = model_.words[w].flags & ScriptWord::kHash;
        switch (path.directive) {
        case kIfSetting:
            path.setting = w;
            path.directive = kIfOperator;
            return true;
        case kIfOperator:
            path.op = w;
            path.directive = kIfNumber;
            return true;
        case kIfNumber: {
            if (!IsOperator(Text(path.op))) {
                BadDirective(path);
                return false;
            }
            const ChoiceBits holds = Holding(model_, Text(path.setting), Text(path.op), text);
            GamePath taken = path;
            taken.choices = And(path.choices, holds);
            taken.directive = kNone;
            taken.setting = kNoWord;
            taken.op = kNoWord;
            taken.directiveWord = kNoWord;
            ++taken.depth;
            Keep(taken);
            GamePath skipped = taken;
            --skipped.depth;
            skipped.choices = AndNot(path.choices, holds);
            skipped.directive = kToElse;
            Keep(skipped);
            return false;
        }
        default:
            break;
        }
        if (hash && IsText(text, "#if")) {
            ++path.nested;
        } else if (hash && IsText(text, "#endif")) {
            if (path.nested == 0)
                path.directive = kNone;
            else
                --path.nested;
        } else if (hash && path.directive == kToElse && path.nested == 0 && IsText(text, "#else")) {
            ++path.depth;
            path.directive = kNone;
        }
        return true;
    }

    // A name the reading of other blocks wants: a block's own character
    // reads from here.
    void Want(const GamePath& path, std::uint32_t w) {
        if (!wanted_.empty() && wanted_.back().word == w)
            Or(wanted_.back().choices, path.choices);
        else
            wanted_.push_back({w, path.choices});
        if (model_.words[w].flags & ScriptWord::kPlainBlock) {
            const std::uint32_t b = BlockNamed(model_, w);
            if (b != kNoWord) {
                PlainLimits(path, b);
                return;
            }
        }
        GamePath own = path;
        own.mode = severalNames_ ? kOwnNames : kOwnEvents;
        own.names = severalNames_ ? 1 : 0;
        own.header = w;
        own.event = kNoWord;
        own.word = kNoWord;
        own.count = 0;
        own.events = 0;
        own.level = 0;
        Keep(own);
    }

    // The choices under which a branch (a directive of the model) and the
    // branches around it hold.
    ChoiceBits Branch(std::uint32_t condition) {
        ChoiceBits bits = all_;
        for (; condition != kNoWord; condition = model_.directives[condition].parent) {
            const ScriptDirective& directive = model_.directives[condition];
            const bool otherwise = directive.kind == ScriptDirective::Kind::Else;
            const std::uint32_t opening = otherwise ? directive.opening : condition;
            if (opening == kNoWord)
                continue;
            const std::uint32_t w = model_.directives[opening].word;
            const ChoiceBits holds = Holding(model_, Text(w + 1), Text(w + 2), Text(w + 3));
            bits = otherwise ? AndNot(bits, holds) : And(bits, holds);
        }
        return bits;
    }

    // A block the model reads as its own character does: its counts are
    // the model's, under each choice the branches of its events and
    // actions hold in. A choice's reading stops at its first limit.
    void PlainLimits(const GamePath& path, std::uint32_t b) {
        const ScriptBlock& block = model_.blocks[b];
        GamePath own = path;
        own.mode = kOwnEvents;
        own.header = block.name;
        const std::uint32_t maxEvents = std::uint32_t(limits_.eventsPerBlock);
        const std::uint32_t maxActions = std::uint32_t(limits_.actionsPerEvent);
        // Whatever the choices, fewer events and actions than the limits
        // hold: nothing to count.
        std::uint32_t allEvents = 0;
        bool many = false;
        for (const ScriptEvent& event : model_.Events(block))
            if (!event.attributes) {
                ++allEvents;
                many = many || event.actionCount > maxActions;
            }
        if (allEvents <= maxEvents && !many)
            return;
        std::vector<std::uint32_t> events(kMaxChoices, 0);
        std::vector<std::uint32_t> actions(kMaxChoices, 0);
        ChoiceBits going = path.choices;
        const auto stop = [&](ReadingStop::Kind kind, std::uint32_t word, const ChoiceBits& at) {
            GamePath stopped = own;
            stopped.choices = at;
            Stop(stopped, kind, word);
            going = AndNot(going, at);
        };
        for (const ScriptEvent& event : model_.Events(block)) {
            if (event.attributes || None(going))
                continue;
            const ChoiceBits read = And(going, Branch(event.condition));
            ChoiceBits full{};
            for (std::size_t c = 0; c < kMaxChoices; ++c)
                if (Has(read, c) && events[c] >= maxEvents)
                    full[c / 64] |= std::uint64_t(1) << (c % 64);
            if (!None(full))
                stop(ReadingStop::Kind::TooManyEvents, event.firstHeaderWord, full);
            const ChoiceBits counted = AndNot(read, full);
            if (event.actionCount > maxActions) {
                own.event = event.firstHeaderWord;
                std::fill(actions.begin(), actions.end(), 0);
                for (const ScriptAction& action : model_.Actions(event)) {
                    const ChoiceBits runs = And(And(counted, going), Branch(action.condition));
                    ChoiceBits reached{};
                    for (std::size_t c = 0; c < kMaxChoices; ++c)
                        if (Has(runs, c) && ++actions[c] > maxActions)
                            reached[c / 64] |= std::uint64_t(1) << (c % 64);
                    if (!None(reached))
                        stop(ReadingStop::Kind::TooManyActions, action.firstWord, reached);
                }
                own.event = kNoWord;
            }
            for (std::size_t c = 0; c < kMaxChoices; ++c)
                if (Has(And(counted, going), c))
                    ++events[c];
        }
    }

    bool IsEvent(std::string_view text) const {
        return FindEvent(model_.kind, model_.dialect, text) != nullptr;
    }

    bool IsStateChange(std::string_view text) const {
        if (model_.kind != ScriptKind::Ai)
            return false;
        const EventInfo* event = FindEvent(model_.kind, model_.dialect, text);
        return event != nullptr && event->words == HeaderWords::States;
    }

    Outcome Read(GamePath& path, Kind kind, std::uint32_t w) {
        const bool ends = kind == Kind::Empty || kind == Kind::End;
        const ScriptWord* word = kind == Kind::Word ? &model_.words[w] : nullptr;
        const bool open = word != nullptr && word->IsOpen();
        const bool close = word != nullptr && word->IsClose();
        const std::uint32_t at = kind == Kind::End ? kNoWord : w;
        switch (path.mode) {
        case kWantName:
            if (ends)
                return Outcome::Done;
            if (close) {
                Stop(path, ReadingStop::Kind::UnexpectedClose, w);
                return Outcome::Done;
            }
            if (open) {
                Stop(path, ReadingStop::Kind::UnexpectedOpen, w);
                return Outcome::Done;
            }
            Want(path, w);
            path.mode = severalNames_ ? kNames : kAfterName;
            path.names = severalNames_ ? 1 : 0;
            return Outcome::Consumed;
        case kNames:
        case kOwnNames:
            if (ends) {
                Stop(path, ReadingStop::Kind::EndOfScript, at);
                return Outcome::Done;
            }
            if (close) {
                if (path.mode == kOwnNames)
                    return Outcome::Done;
                path.mode = kWantName;
                path.names = 0;
                return Outcome::Consumed;
            }
            if (open) {
                path.mode = path.mode == kOwnNames ? kOwnEvents : kAfterName;
                path.names = 0;
                return Outcome::Consumed;
            }
            if (++path.names > std::uint32_t(limits_.namesPerHeader)) {
                Stop(path, ReadingStop::Kind::TooManyNames, w);
                return Outcome::Done;
            }
            return Outcome::Consumed;
        case kAfterName:
            if (ends) {
                Stop(path, ReadingStop::Kind::EndOfScript, at);
                return Outcome::Done;
            }
            if (close) {
                path.mode = kWantName;
                path.names = 0;
                path.level = 0;
            } else if (!open) {
                path.mode = kSkip;
                path.level = 0;
            }
            return Outcome::Consumed;
        case kSkip:
            if (ends) {
                Stop(path, ReadingStop::Kind::EndOfScript, at);
                return Outcome::Done;
            }
            if (open)
                ++path.level;
            else if (close && --path.level == 0)
                path.mode = kAfterName;
            return Outcome::Consumed;
        case kOwnEvents: {
            if (ends) {
                Stop(path, ReadingStop::Kind::EndOfScript, at);
                return Outcome::Done;
            }
            if (close)
                return Outcome::Done;
            if (open)
                return Outcome::Consumed;
            const std::string_view text = Text(w);
            if (model_.kind == ScriptKind::Ai && SameName(text, kAttributesBlock)) {
                path.mode = kOwnAttributes;
                return Outcome::Consumed;
            }
            // The game stops at a word it does not know as an event; the
            // reading goes on as if it knew it, for the mistakes after it.
            if (!IsEvent(text))
                Stop(path, ReadingStop::Kind::UnknownEvent, w);
            if (path.events >= std::uint32_t(limits_.eventsPerBlock)) {
                Stop(path, ReadingStop::Kind::TooManyEvents, w);
                return Outcome::Done;
            }
            path.event = w;
            path.names = IsStateChange(text) ? 1 : 0;
            path.mode = kOwnHeader;
            return Outcome::Consumed;
        }
        case kOwnHeader:
            if (ends) {
                Stop(path, ReadingStop::Kind::EndOfScript, at);
                return Outcome::Done;
            }
            if (open) {
                path.mode = kOwnActions;
                path.count = 0;
                path.names = 0;
                return Outcome::Consumed;
            }
            if (path.names != 0 && Text(w).size() > 1 &&
                !(states_ != nullptr && states_->Contains(Text(w), model_.dialect)))
                Stop(path, ReadingStop::Kind::UnknownState, w);
            return Outcome::Consumed;
        case kOwnActions:
            if (ends) {
                Stop(path, ReadingStop::Kind::EndOfScript, at);
                return Outcome::Done;
            }
            if (close) {
                ++path.events;
                path.mode = kOwnEvents;
                return Outcome::Consumed;
            }
            if (open || FindAction(model_.kind, model_.dialect, Text(w)) == nullptr) {
                Stop(path, ReadingStop::Kind::UnknownAction, w);
                return Outcome::Done;
            }
            path.word = w;
            path.mode = kOwnWords;
            return Outcome::Consumed;
        case kOwnWords:
            if (kind == Kind::Word)
                return Outcome::Consumed;
            if (++path.count > std::uint32_t(limits_.actionsPerEvent)) {
                Stop(path, ReadingStop::Kind::TooManyActions, path.word);
                return Outcome::Done;
            }
            path.mode = kOwnActions;
            path.word = kNoWord;
            return kind == Kind::Empty ? Outcome::Consumed : Outcome::Again;
        case kOwnAttributes:
            if (kind == Kind::Empty) {
                path.mode = kOwnEvents;
                return Outcome::Consumed;
            }
            if (kind == Kind::End) {
                path.mode = kOwnEvents;
                return Outcome::Again;
            }
            if (IsText(Text(w), "}"))
                path.mode = kOwnEvents;
            else if (AttributeNames().Contains(Text(w), model_.dialect))
                path.mode = kOwnValue;
            return Outcome::Consumed;
        case kOwnValue:
            path.mode = kOwnAttributes;
            return kind == Kind::End ? Outcome::Again : Outcome::Consumed;
        default:
            return Outcome::Done;
        }
    }

    ScriptModel& model_;
    ChoiceBits all_;
    Limits limits_;
    bool extended_;
    bool severalNames_;
    const WordList* states_;
    std::vector<GamePath> paths_;
    std::vector<GamePath> next_;
    std::vector<ReadingStop> stops_;
    std::vector<WantedName> wanted_;
    std::uint32_t end_ = kNoWord;
    std::uint32_t reading_ = kNoWord; // the word fed, kNoWord for the end
};

// --------------------------------------------------------------- problems

bool IsLimit(ReadingStop::Kind kind) {
    return kind == ReadingStop::Kind::TooManyActions || kind == ReadingStop::Kind::TooManyEvents;
}

bool IsVocabulary(ReadingStop::Kind kind) {
    return kind == ReadingStop::Kind::UnknownEvent || kind == ReadingStop::Kind::UnknownState ||
           kind == ReadingStop::Kind::UnknownAction;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

// The segment a stop tells about: its block's for a block's own character;
// for the others, the segment from whose start on their reading went astray
// (the last one before it that starts plainly).
std::uint32_t SegmentOfStop(const ScriptModel& model, const ReadingStop& stop) {
    if (stop.header != kNoWord)
        return SegmentOf(model, stop.header);
    std::uint32_t s = SegmentOf(model, stop.word);
    while (s > 0 && !model.segments[s].game.empty())
        --s;
    return s;
}

// Problems of segments made from their diagnoses and the stops that go with
// them.
class Problems {
public:
    explicit Problems(const ScriptModel& model)
        : model_(model), all_(AllChoices(model.choices.size())), stops_(FirstBlocksOnly(model)) {
        for (std::uint32_t i = 0; i < stops_.size(); ++i) {
            const ReadingStop& stop = stops_[i];
            told_.emplace_back(SegmentOfStop(model, stop), i);
            at_.emplace_back(SegmentOf(model, stop.word), i);
            if (stop.header != kNoWord)
                stopped_.insert(stop.header);
        }
        std::sort(told_.begin(), told_.end());
        std::sort(at_.begin(), at_.end());
    }

    // The stops, those of a block's own character only under the choices
    // where one of the block's names is first wanted there: a character
    // reads only the first block of its name.
    static std::vector<ReadingStop> FirstBlocksOnly(const ScriptModel& model) {
        std::vector<ReadingStop> stops = model.stops;
        // The headers of the stops of a block's own reading, in order: only
        // their names matter, so the walk over every wanted name compares
        // its texts with a few and keeps nothing else.
        std::vector<std::uint32_t> headers;
        for (const ReadingStop& stop : stops)
            if (stop.header != kNoWord)
                headers.push_back(stop.header);
        if (headers.empty())
            return stops;
        std::sort(headers.begin(), headers.end());
        headers.erase(std::unique(headers.begin(), headers.end()), headers.end());
        // A cursor over the blocks, which stand in word order as the wanted
        // names do: the number of names of the header at `word`.
        std::size_t cursor = 0;
        const auto namesAt = [&](std::uint32_t word) -> std::uint32_t {
            while (cursor < model.blocks.size() &&
                   (model.blocks[cursor].name == kNoWord || model.blocks[cursor].name < word))
                ++cursor;
            return cursor < model.blocks.size() && model.blocks[cursor].name == word
                       ? model.blocks[cursor].nameCount
                       : 1;
        };
        // Each name of those headers, with the choices under which it was
        // wanted so far.
        struct Watched {
            std::string_view name;
            ChoiceBits before{};
        };
        std::vector<Watched> watched;
        const auto find = [&](std::string_view name) -> Watched* {
            for (Watched& w : watched)
                if (w.name.size() == name.size() && NamesEqual(w.name, name))
                    return &w;
            return nullptr;
        };
        // The lengths of the watched names (those of 64 bytes or more as
        // one), to pass over most words without reading them.
        std::uint64_t lengths = 0;
        const auto lengthBit = [](std::size_t length) {
            return std::uint64_t(1) << std::min<std::size_t>(length, 63);
        };
        for (const std::uint32_t header : headers) {
            const std::uint32_t count = namesAt(header);
            for (std::uint32_t n = 0; n < count; ++n)
                if (find(model.Text(header + n)) == nullptr) {
                    watched.push_back({model.Text(header + n)});
                    lengths |= lengthBit(watched.back().name.size());
                }
        }
        cursor = 0;
        // Per header, the choices under which one of its names is first
        // wanted there.
        std::vector<std::pair<std::uint32_t, ChoiceBits>> first;
        std::size_t nextHeader = 0;
        for (const WantedName& entry : model.wanted) {
            if (entry.word > headers.back())
                break;
            while (nextHeader < headers.size() && headers[nextHeader] < entry.word)
                ++nextHeader;
            const bool isHeader = nextHeader < headers.size() && headers[nextHeader] == entry.word;
            const std::uint32_t count = namesAt(entry.word);
            ChoiceBits firstHere{};
            for (std::uint32_t n = 0; n < count; ++n) {
                const ScriptWord& word = model.words[entry.word + n];
                if (!word.Quoted() && !(lengths & lengthBit(word.length)))
                    continue;
                Watched* w = find(model.Text(entry.word + n));
                if (w == nullptr)
                    continue;
                Or(firstHere, AndNot(entry.choices, w->before));
                Or(w->before, entry.choices);
            }
            if (isHeader)
                first.emplace_back(entry.word, firstHere);
        }
        for (ReadingStop& stop : stops) {
            if (stop.header == kNoWord)
                continue;
            const auto at = std::lower_bound(first.begin(), first.end(), stop.header,
                                             [](const std::pair<std::uint32_t, ChoiceBits>& e,
                                                std::uint32_t w) { return e.first < w; });
            stop.choices = at != first.end() && at->first == stop.header
                               ? And(stop.choices, at->second)
                               : ChoiceBits{};
        }
        stops.erase(std::remove_if(stops.begin(), stops.end(),
                                   [](const ReadingStop& stop) { return None(stop.choices); }),
                    stops.end());
        return stops;
    }

    std::vector<ScriptProblem> Of(std::uint32_t s) const {
        const bool last = s + 1 == model_.segments.size();
        const ScriptSegment& segment = model_.segments[s];
        const std::uint32_t firstDiagnosis = segment.firstDiagnosis;
        const std::uint32_t endDiagnosis =
            last ? std::uint32_t(model_.diagnoses.size()) : model_.segments[s + 1].firstDiagnosis;
        if (firstDiagnosis == endDiagnosis && !Any(told_, s) && !Any(at_, s))
            return {};
        const std::vector<const ReadingStop*> told = Stops(told_, s);
        const std::vector<const ReadingStop*> at = Stops(at_, s);
        // The stop a kept diagnosis points at: a block's own before the
        // others', then the first.
        const ReadingStop* covering = nullptr;
        for (const ReadingStop* stop : told)
            if (Sure(*stop) &&
                (covering == nullptr || ((stop->header != kNoWord) && covering->header == kNoWord)))
                covering = stop;

        std::vector<ScriptProblem> problems;
        bool explained = false;
        for (std::uint32_t d = firstDiagnosis; d < endDiagnosis; ++d) {
            const ScriptProblem& diagnosis = model_.diagnoses[d];
            if (diagnosis.severity == Severity::Error) {
                // A mistake only where some character stops because of it:
                // its segment's, or at its very word.
                const ReadingStop* because = covering;
                for (const ReadingStop* stop : at)
                    if (Sure(*stop) && PlaceOf(stop->word).offset == diagnosis.offset &&
                        stop->word < model_.words.size())
                        because = stop;
                if (because == nullptr)
                    continue;
                ScriptProblem& problem = problems.emplace_back(diagnosis);
                problem.related.push_back(StopPlace(*because));
                explained = true;
                continue;
            }
            // A block name the extended game reads the next line's event
            // after as one more name is the mistake where the game stops.
            if (covering != nullptr && diagnosis.kind == ProblemKind::NameWithoutOpen &&
                diagnosis.message.ends_with("up to the '{')")) {
                ScriptProblem& problem = problems.emplace_back(diagnosis);
                problem.severity = Severity::Error;
                problem.related.push_back(StopPlace(*covering));
                explained = true;
                continue;
            }
            problems.push_back(diagnosis);
        }
        // A stop no diagnosis explains. A word the game does not know as an
        // event is the vocabulary's checks', unless the block it stands in
        // is none of the model's.
        for (const ReadingStop* stop : told) {
            if (explained)
                break;
            if (!Sure(*stop) || IsLimit(stop->kind) ||
                (IsVocabulary(stop->kind) && !OddHeader(*stop)) ||
                stop->kind == ReadingStop::Kind::TooManyNames ||
                stop->kind == ReadingStop::Kind::BadDirective)
                continue;
            Explain(s, *stop, problems);
            explained = true;
        }
        // Stops told at their own words.
        for (const ReadingStop* stop : at) {
            if (IsLimit(stop->kind)) {
                if (const std::optional<ScriptProblem> limit = LimitProblem(*stop))
                    problems.push_back(*limit);
            } else if (stop->kind == ReadingStop::Kind::TooManyNames ||
                       stop->kind == ReadingStop::Kind::BadDirective) {
                if (!DiagnosedAt(stop->word, firstDiagnosis, endDiagnosis))
                    problems.push_back(AtWord(*stop));
            } else if (IsVocabulary(stop->kind) && !OddHeader(*stop) && !explained &&
                       !VocabularyTells(*stop) &&
                       !(stop->kind == ReadingStop::Kind::UnknownAction &&
                         stop->header != kNoWord && SegmentOf(model_, stop->header) != s)) {
                // (An unknown action a block's own reading meets past its
                // block's segment is told where that reading went astray.)
                // An unknown event where the model reads none: the
                // vocabulary's checks cannot tell it.
                problems.push_back(AtWord(*stop));
                explained = true;
            }
        }
        if (!explained)
            OthersReadOtherwise(s, problems);
        std::stable_sort(problems.begin(), problems.end(),
                         [](const ScriptProblem& a, const ScriptProblem& b) {
                             return a.line != b.line ? a.line < b.line : a.column < b.column;
                         });
        return problems;
    }

private:
    // Where the others' reading wants a name at a word the model reads as
    // no block's name, though no character stops: a warning at the first
    // word of a block read otherwise.
    void OthersReadOtherwise(std::uint32_t s, std::vector<ScriptProblem>& problems) const {
        const bool last = s + 1 == model_.segments.size();
        const std::uint32_t from = model_.segments[s].firstWord;
        const std::uint32_t to =
            last ? std::uint32_t(model_.words.size()) : model_.segments[s + 1].firstWord;
        const auto first = std::lower_bound(
            model_.wanted.begin(), model_.wanted.end(), from,
            [](const WantedName& wanted, std::uint32_t w) { return wanted.word < w; });
        for (auto wanted = first; wanted != model_.wanted.end() && wanted->word < to; ++wanted) {
            if (BlockNamed(model_, wanted->word) != kNoWord)
                continue;
            const std::string name = Quote(model_.Source(model_.words[wanted->word]));
            const std::string then = ", so every other character reads " + name +
                                     " as a block's name (the game goes on)";
            const std::uint32_t endBlock =
                last ? std::uint32_t(model_.blocks.size()) : model_.segments[s + 1].firstBlock;
            for (std::uint32_t b = model_.segments[s].firstBlock; b < endBlock; ++b) {
                std::uint32_t at = kNoWord;
                const std::string told = OtherwiseRead(b, at);
                if (told.empty() || at > wanted->word)
                    continue;
                ScriptProblem problem = ProblemAt(model_.kind, ProblemKind::ReadOtherwise,
                                                  Severity::Warning, model_.words[at], told + then);
                problem.related.push_back(RelatedAt(model_.kind, model_.words[wanted->word],
                                                    name + ", read as a block's name"));
                problem.names = NamesOf(b);
                problems.push_back(std::move(problem));
                return;
            }
            return;
        }
    }

    static bool Any(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& index,
                    std::uint32_t s) {
        const auto e = std::lower_bound(index.begin(), index.end(), std::pair(s, 0u));
        return e != index.end() && e->first == s;
    }

    std::vector<const ReadingStop*>
    Stops(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& index,
          std::uint32_t s) const {
        std::vector<const ReadingStop*> stops;
        for (auto e = std::lower_bound(index.begin(), index.end(), std::pair(s, 0u));
             e != index.end() && e->first == s; ++e)
            stops.push_back(&stops_[e->second]);
        return stops;
    }

    // Whether a stop stops the game for sure: not only a limit that some
    // choices of the settings reach.
    bool Sure(const ReadingStop& stop) const { return !IsLimit(stop.kind) || stop.choices == all_; }

    bool DiagnosedAt(std::uint32_t word, std::uint32_t first, std::uint32_t end) const {
        const ScriptWord& w = model_.words[word];
        for (std::uint32_t d = first; d < end; ++d)
            if (model_.diagnoses[d].offset == w.offset &&
                model_.diagnoses[d].severity == Severity::Error)
                return true;
        return false;
    }

    // Whether the vocabulary's checks tell a stop: an unknown event at a
    // word the model reads as an event's name, an unknown state at a word
    // of an event's header after its name.
    bool VocabularyTells(const ReadingStop& stop) const {
        const auto after = std::upper_bound(
            model_.events.begin(), model_.events.end(), stop.word,
            [](std::uint32_t w, const ScriptEvent& event) { return w < event.firstHeaderWord; });
        if (after == model_.events.begin())
            return false;
        const ScriptEvent& event = *(after - 1);
        if (stop.kind == ReadingStop::Kind::UnknownAction ||
            stop.kind == ReadingStop::Kind::UnknownEvent) {
            const auto index = std::uint32_t((after - 1) - model_.events.begin());
            const auto holder = std::upper_bound(
                model_.blocks.begin(), model_.blocks.end(), index,
                [](std::uint32_t e, const ScriptBlock& block) { return e < block.firstEvent; });
            if (holder == model_.blocks.begin() ||
                !VocabularyReads(model_, std::uint32_t(holder - 1 - model_.blocks.begin()),
                                 stop.word))
                return false;
        }
        if (stop.kind == ReadingStop::Kind::UnknownAction) {
            // Where the model reads an action of that name.
            const auto action = std::lower_bound(
                model_.actions.begin(), model_.actions.end(), stop.word,
                [](const ScriptAction& a, std::uint32_t w) { return a.firstWord < w; });
            return action != model_.actions.end() && action->firstWord == stop.word;
        }
        if (stop.kind == ReadingStop::Kind::UnknownEvent)
            return stop.word == event.firstHeaderWord;
        return stop.word > event.firstHeaderWord &&
               stop.word < event.firstHeaderWord + event.headerWordCount;
    }

    // Whether a block's own reading starts at a word the model reads as no
    // block's name: the others' reading wants a name there.
    bool OddHeader(const ReadingStop& stop) const {
        return stop.header != kNoWord && BlockNamed(model_, stop.header) == kNoWord;
    }

    // The place of word `w`; for the end of the file, its last word (a
    // place that moves with the text as words do).
    ScriptWord PlaceOf(std::uint32_t w) const {
        if (w < model_.words.size())
            return model_.words[w];
        return model_.words.empty() ? ScriptWord{} : model_.words.back();
    }

    // The names of the block whose first name is `header`, quoted.
    std::string HeaderNames(std::uint32_t header) const {
        const std::uint32_t b = BlockNamed(model_, header);
        const std::uint32_t count = b != kNoWord ? model_.blocks[b].nameCount : 1;
        std::vector<std::string> names;
        for (std::uint32_t n = 0; n < count && n < 3; ++n)
            names.push_back(Quote(model_.Source(model_.words[header + n])));
        if (count > 3)
            names.push_back("the others of its header");
        return Joined(names);
    }

    // Whose reading a stop ends, in words: every character but those whose
    // blocks the reading reached before it and whose own reading ended
    // well, named when they are few.
    std::string Whose(const ReadingStop& stop) const {
        if (stop.header != kNoWord)
            return "for " + HeaderNames(stop.header);
        std::vector<std::string> loaded;
        std::vector<std::string> shown;
        for (const WantedName& wanted : model_.wanted) {
            if (wanted.word >= stop.word || loaded.size() > 3)
                break;
            if (None(And(wanted.choices, stop.choices)) || stopped_.count(wanted.word))
                continue;
            const std::uint32_t b = BlockNamed(model_, wanted.word);
            const std::uint32_t count = b != kNoWord ? model_.blocks[b].nameCount : 1;
            for (std::uint32_t n = 0; n < count && loaded.size() <= 3; ++n) {
                std::string folded(model_.Text(wanted.word + n));
                for (char& c : folded)
                    c = FoldNameByte(c);
                if (std::find(loaded.begin(), loaded.end(), folded) != loaded.end())
                    continue;
                loaded.push_back(std::move(folded));
                shown.push_back(Quote(model_.Source(model_.words[wanted.word + n])));
            }
        }
        if (loaded.empty())
            return "for every character";
        if (loaded.size() <= 3)
            return "for every character but " + Joined(shown);
        return "for every character but those whose blocks come before it";
    }

    std::string GameMessage(const ReadingStop& stop) const {
        const Limits limits = LimitsOf(model_.kind, model_.dialect);
        const bool ai = model_.kind == ScriptKind::Ai;
        const std::string_view text =
            stop.word < model_.words.size() ? model_.Text(stop.word) : std::string_view();
        switch (stop.kind) {
        case ReadingStop::Kind::EndOfScript:
            return "'}' expected, end of script found";
        case ReadingStop::Kind::UnexpectedClose:
            return "'}' found, but not expected";
        case ReadingStop::Kind::UnexpectedOpen:
            return "'{' found, NAME expected";
        case ReadingStop::Kind::UnknownEvent:
            return "unknown event: " + Quote(text);
        case ReadingStop::Kind::UnknownState:
            return "unknown state type " + Quote(text);
        case ReadingStop::Kind::UnknownAction:
            return "unknown action: " + Quote(text);
        case ReadingStop::Kind::TooManyEvents:
            return (ai ? "MAX_SCRIPT_EVENTS reached (" : "G_MAX_SCRIPT_STACK_ITEMS reached (") +
                   std::to_string(limits.eventsPerBlock) + ")";
        case ReadingStop::Kind::TooManyActions:
            return (ai ? "script exceeded MAX_SCRIPT_ITEMS ("
                       : "script exceeded G_MAX_SCRIPT_STACK_ITEMS (") +
                   std::to_string(limits.actionsPerEvent + 1) + ")";
        case ReadingStop::Kind::TooManyNames:
            return "more than " + std::to_string(limits.namesPerHeader) + " names before '{'";
        case ReadingStop::Kind::BadDirective:
            return IsText(text, "#if") && (model_.words[stop.word].flags & ScriptWord::kHash)
                       ? "COM_Eval() Error: no operator"
                       : "COM_Eval() Error: unknown operator " + Quote(text);
        }
        return {};
    }

    std::string When(const ReadingStop& stop) const {
        if (stop.choices == all_)
            return {};
        const std::string choices = DescribeChoices(model_, stop.choices);
        return choices.empty() ? std::string() : " when " + choices;
    }

    // The place where the game stops, with whose reading and why. A stop of
    // the others' reading at the same word as a block's own is told as one.
    RelatedPlace StopPlace(const ReadingStop& stop) const {
        const ReadingStop* told = &stop;
        if (stop.header != kNoWord)
            for (auto at = std::lower_bound(
                     stops_.begin(), stops_.end(), stop.word,
                     [](const ReadingStop&s, std::uint32_t w) { return s.word < w; });
                 at != stops_.end() && at->word == stop.word; ++at)
                if (at->header == kNoWord && at->kind == stop.kind)
                    told = &*at;
        std::string where = "where the game stops";
        if (stop.word >= model_.words.size())
            where = "the file ends after this word, where the game stops";
        else if (model_.words[stop.word].flags & ScriptWord::kAfterNul)
            where = "after a NUL byte, which ends the game's data, the game stops";
        return RelatedAt(model_.kind, PlaceOf(stop.word),
                         where + " " + Whose(*told) + When(*told) + " (" + GameMessage(stop) + ")");
    }

    ScriptProblem Make(ProblemKind kind, Severity severity, const ScriptWord& word,
                       std::string message, const ReadingStop& stop,
                       std::vector<std::string> names = {}) const {
        ScriptProblem problem = ProblemAt(model_.kind, kind, severity, word, std::move(message));
        problem.related.push_back(StopPlace(stop));
        problem.names = std::move(names);
        return problem;
    }

    std::string BlockName(std::uint32_t b) const {
        const ScriptBlock& block = model_.blocks[b];
        if (block.name == kNoWord)
            return "the block without a name";
        return "block " + Quote(model_.Source(model_.words[block.name]));
    }

    std::vector<std::string> NamesOf(std::uint32_t b) const {
        const ScriptBlock& block = model_.blocks[b];
        if (block.name == kNoWord)
            return {};
        return {std::string(model_.Text(block.name))};
    }

    // A stop that no diagnosis of segment `s` explains: for the others'
    // reading, told where a block's own character and the others first read
    // its braces otherwise; for a block's own character, at its name.
    void Explain(std::uint32_t s, const ReadingStop& stop,
                 std::vector<ScriptProblem>& problems) const {
        const std::string then =
            "so " + Whose(stop) + When(stop) + " the game stops: " + GameMessage(stop);
        const bool last = s + 1 == model_.segments.size();
        const std::uint32_t firstBlock = model_.segments[s].firstBlock;
        const std::uint32_t endBlock =
            last ? std::uint32_t(model_.blocks.size()) : model_.segments[s + 1].firstBlock;
        // A block name the extended game reads the next line's words after
        // as more names says why.
        for (ScriptProblem& problem : problems)
            if (problem.kind == ProblemKind::NameWithoutOpen &&
                problem.message.ends_with("up to the '{')")) {
                problem.severity = Severity::Error;
                problem.message += ", " + then;
                problem.related.push_back(StopPlace(stop));
                return;
            }
        if (OddHeader(stop)) {
            // The others read a name where the model reads none: told where
            // they first read the braces otherwise.
            const std::string name = Quote(model_.Source(model_.words[stop.header]));
            for (std::uint32_t b = firstBlock; b < endBlock; ++b) {
                std::uint32_t at = kNoWord;
                const std::string told = OtherwiseRead(b, at);
                if (told.empty() || at > stop.header)
                    continue;
                problems.push_back(Make(
                    ProblemKind::ReadOtherwise, Severity::Error, model_.words[at],
                    told + ", so every other character reads " + name + " as a block's name, and " +
                        Whose(stop) + When(stop) + " the game stops: " + GameMessage(stop),
                    stop, NamesOf(b)));
                return;
            }
            problems.push_back(
                Make(ProblemKind::ReadOtherwise, Severity::Error, model_.words[stop.header],
                     "The game reads " + name + " as a block's name, and " + Whose(stop) +
                         When(stop) + " it stops: " + GameMessage(stop),
                     stop));
            return;
        }
        if (stop.header != kNoWord) {
            const std::uint32_t b = BlockNamed(model_, stop.header);
            problems.push_back(Make(
                stop.kind == ReadingStop::Kind::EndOfScript ? ProblemKind::UnclosedBlock
                                                            : ProblemKind::ReadOtherwise,
                Severity::Error, model_.words[stop.header],
                "The block of " + HeaderNames(stop.header) +
                    " does not end for its own character where it ends for the others, " + then,
                stop, b != kNoWord ? NamesOf(b) : std::vector<std::string>{}));
            return;
        }
        for (std::uint32_t b = firstBlock; b < endBlock; ++b) {
            const ScriptBlock& block = model_.blocks[b];
            if (block.name != kNoWord && block.open == kNoWord) {
                // The warning that the block has no "{" says why.
                const ScriptWord& name = model_.words[block.name];
                for (ScriptProblem& problem : problems)
                    if (problem.kind == ProblemKind::NameWithoutOpen &&
                        problem.offset == name.offset) {
                        problem.severity = Severity::Error;
                        problem.message = "Block name " + Quote(model_.Source(name)) +
                                          " is not followed by '{': its own character reads "
                                          "the block without it, but every other character "
                                          "counts braces from the next word on, " +
                                          then;
                        problem.related.push_back(StopPlace(stop));
                        return;
                    }
            }
            std::uint32_t at = kNoWord;
            const std::string told = OtherwiseRead(b, at);
            if (!told.empty()) {
                // A warning of the same word says less.
                const ScriptWord& word = model_.words[at];
                problems.erase(std::remove_if(problems.begin(), problems.end(),
                                              [&](const ScriptProblem& problem) {
                                                  return problem.severity == Severity::Warning &&
                                                         problem.offset == word.offset;
                                              }),
                               problems.end());
                problems.push_back(Make(ProblemKind::ReadOtherwise, Severity::Error, word,
                                        told + ", " + then, stop, NamesOf(b)));
                return;
            }
        }
        // Nothing read otherwise in the segment's blocks.
        if (stop.kind == ReadingStop::Kind::EndOfScript && firstBlock < endBlock) {
            problems.push_back(Make(ProblemKind::UnclosedBlock, Severity::Error,
                                    model_.words[FirstWordOf(model_.blocks[firstBlock])],
                                    "The braces from " + BlockName(firstBlock) +
                                        " on do not balance for the other characters, " + then,
                                    stop, NamesOf(firstBlock)));
            return;
        }
        const ProblemKind kind =
            stop.kind == ReadingStop::Kind::UnexpectedClose  ? ProblemKind::CloseWithoutBlock
            : stop.kind == ReadingStop::Kind::UnexpectedOpen ? ProblemKind::OpenWithoutName
                                                             : ProblemKind::EndInsideBlock;
        problems.push_back(Make(
            kind, Severity::Error, PlaceOf(stop.word),
            "The game stops here " + Whose(stop) + When(stop) + ": " + GameMessage(stop), stop));
    }

    // The first word of block `b` its own character and the others read
    // otherwise (a brace that only the others count), told in words; empty
    // when there is none. `at` is that word.
    std::string OtherwiseRead(std::uint32_t b, std::uint32_t& at) const {
        const ScriptBlock& block = model_.blocks[b];
        const std::string name = BlockName(b);
        std::vector<std::uint32_t> structure{block.open, block.close};
        for (const ScriptEvent& event : model_.Events(block)) {
            structure.push_back(event.open);
            structure.push_back(event.close);
        }
        for (const ScriptEvent& event : model_.Events(block)) {
            const auto told = [&](std::uint32_t w) {
                const ScriptWord& word = model_.words[w];
                return (word.IsOpen() || word.IsClose()) && !word.IsDirective() &&
                       std::find(structure.begin(), structure.end(), w) == structure.end();
            };
            for (std::uint32_t w = event.firstHeaderWord;
                 w < event.firstHeaderWord + event.headerWordCount; ++w)
                if (told(w)) {
                    at = w;
                    return Quote(model_.Source(model_.words[w])) + " in the header of event " +
                           QuoteWords(model_, event.firstHeaderWord, event.headerWordCount) +
                           " is a word of the header to " + name +
                           "'s own character, but a brace to every other character";
                }
            for (const ScriptAction& action : model_.Actions(event)) {
                for (std::uint32_t w = action.firstWord; w < action.firstWord + action.wordCount;
                     ++w) {
                    if (!told(w))
                        continue;
                    at = w;
                    const ScriptWord& word = model_.words[w];
                    const std::string brace = Quote(model_.Source(word));
                    const char* does = word.IsOpen() ? "opens a brace" : "closes a brace";
                    const std::string verb = Quote(model_.Source(model_.words[action.firstWord]));
                    if (event.attributes) {
                        if (w == action.firstWord + 1 && word.IsClose() &&
                            AttributeNames().Contains(model_.Text(action.firstWord),
                                                      model_.dialect))
                            return brace + " after the attribute " + verb + " is its value to " +
                                   name +
                                   "'s own character, but closes a brace for every "
                                   "other character";
                        if (word.IsClose())
                            return brace + " does not end the attributes of " + name +
                                   " for its own character (only a '}' alone does), but closes "
                                   "a brace for every other character";
                        return brace + " inside the attributes of " + name +
                               ": its own character passes over it, but it opens a brace for "
                               "every other character";
                    }
                    if (w == action.firstWord)
                        return brace + " where an action of " + name +
                               " stands is an action to its own character, but " + does +
                               " for every other character";
                    if (word.flags & ScriptWord::kLoneCr)
                        return brace + " is one more word of " + verb + " to " + name +
                               "'s own character (the CR alone before it does not end the "
                               "action's line, only a LF does), but " +
                               does + " for every other character";
                    return brace + " after the words of " + verb + " is one more of them to " +
                           name + "'s own character, but " + does + " for every other character";
                }
            }
        }
        return {};
    }

    ScriptProblem AtWord(const ReadingStop& stop) const {
        const ScriptWord& word = model_.words[stop.word];
        const std::string whose = Whose(stop) + When(stop);
        switch (stop.kind) {
        case ReadingStop::Kind::TooManyNames:
            return Make(ProblemKind::TooManyNames, Severity::Error, word,
                        "More names before '{' than the game holds: it stops here " + whose, stop);
        case ReadingStop::Kind::BadDirective:
            return Make(ProblemKind::BadDirective, Severity::Error, word,
                        "'#if' the game cannot read: it stops here " + whose + " (" +
                            GameMessage(stop) + ")",
                        stop);
        case ReadingStop::Kind::UnknownAction:
            return Make(ProblemKind::ReadOtherwise, Severity::Error, word,
                        "The game reads " + Quote(model_.Source(word)) +
                            " as an action's name here " + whose +
                            ", and stops: " + GameMessage(stop),
                        stop);
        default:
            return Make(ProblemKind::ReadOtherwise, Severity::Error, word,
                        "The game reads " + Quote(model_.Source(word)) + " as an event here " +
                            whose + ", and stops: " + GameMessage(stop),
                        stop);
        }
    }

    // The choices under which a block's own reading reaches a limit, for
    // the first of the stops of one event or block (the others are told
    // with it); nothing for the others.
    bool FirstOfLimit(const ReadingStop& stop, ChoiceBits& choices,
                      std::vector<const ReadingStop*>& others) const {
        choices = {};
        for (const ReadingStop& other : stops_) {
            if (other.kind != stop.kind || other.header != stop.header ||
                (stop.kind == ReadingStop::Kind::TooManyActions && other.event != stop.event))
                continue;
            if (other.word < stop.word)
                return false;
            Or(choices, other.choices);
            if (&other != &stop)
                others.push_back(&other);
        }
        return true;
    }

    std::optional<ScriptProblem> LimitProblem(const ReadingStop& stop) const {
        ChoiceBits choices;
        std::vector<const ReadingStop*> others;
        if (!FirstOfLimit(stop, choices, others))
            return std::nullopt;
        ReadingStop group = stop;
        group.choices = choices;
        const Limits limits = LimitsOf(model_.kind, model_.dialect);
        const bool sure = choices == all_;
        const Severity severity = sure ? Severity::Error : Severity::Warning;
        const std::string when = When(group);
        const std::string game =
            model_.dialect == Dialect::Original ? "the original game" : "the extended game";
        const ScriptWord& word = model_.words[stop.word];
        const std::string block =
            stop.header != kNoWord ? " of block " + HeaderNames(stop.header) : "";
        std::vector<std::string> names;
        if (stop.header != kNoWord)
            names.emplace_back(model_.Text(stop.header));
        ScriptProblem problem;
        if (stop.kind == ReadingStop::Kind::TooManyActions) {
            std::string event;
            if (stop.event != kNoWord) {
                event = " in event " + Quote(model_.Source(model_.words[stop.event]));
                names.emplace_back(model_.Text(stop.event));
            }
            const std::string limit = std::to_string(limits.actionsPerEvent + 1);
            problem = Make(ProblemKind::TooManyActions, severity, word,
                           "Action " + limit + event + block + when + ": the game stops at " +
                               limit + " actions in one event" +
                               (sure ? (others.empty() ? ""
                                                       : " (under each choice of the settings "
                                                         "its directives test)")
                                     : " (under other settings the event holds fewer)"),
                           stop, names);
        } else {
            problem = Make(ProblemKind::TooManyEvents, severity, word,
                           "Event " + std::to_string(limits.eventsPerBlock + 1) + block + when +
                               ": " + game + " holds " + std::to_string(limits.eventsPerBlock) +
                               " events in one block and stops here",
                           stop, names);
        }
        for (const ReadingStop* other : others)
            problem.related.push_back(RelatedAt(model_.kind, PlaceOf(other->word),
                                                "where the game stops" + When(*other)));
        return problem;
    }

    const ScriptModel& model_;
    ChoiceBits all_;
    std::vector<ReadingStop> stops_;
    // Per stop (by index): the segment it tells about, the segment of its
    // word; the blocks whose own character's reading stops.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> told_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> at_;
    std::unordered_set<std::uint32_t> stopped_;
};

// The problems of segments [first, end) made anew, in place of theirs;
// returns whether they changed.
bool MakeProblems(ScriptModel& model, std::uint32_t first, std::uint32_t end,
                  const Problems& problems) {
    std::vector<ScriptProblem> made;
    std::vector<std::uint32_t> starts;
    for (std::uint32_t s = first; s < end; ++s) {
        starts.push_back(static_cast<std::uint32_t>(made.size()));
        std::vector<ScriptProblem> of = problems.Of(s);
        made.insert(made.end(), std::make_move_iterator(of.begin()),
                    std::make_move_iterator(of.end()));
    }
    const std::uint32_t from = model.segments[first].firstProblem;
    const std::uint32_t to = end < model.segments.size() ? model.segments[end].firstProblem
                                                         : std::uint32_t(model.problems.size());
    bool same = std::equal(made.begin(), made.end(), model.problems.begin() + from,
                           model.problems.begin() + to);
    for (std::uint32_t s = first; same && s < end; ++s)
        same = model.segments[s].firstProblem == from + starts[s - first];
    if (same)
        return false;
    const std::int64_t shift = std::int64_t(made.size()) - std::int64_t(to - from);
    model.problems.erase(model.problems.begin() + from, model.problems.begin() + to);
    model.problems.insert(model.problems.begin() + from, std::make_move_iterator(made.begin()),
                          std::make_move_iterator(made.end()));
    for (std::uint32_t s = first; s < end; ++s)
        model.segments[s].firstProblem = from + starts[s - first];
    if (shift != 0)
        for (std::size_t later = end; later < model.segments.size(); ++later)
            model.segments[later].firstProblem =
                std::uint32_t(std::int64_t(model.segments[later].firstProblem) + shift);
    return true;
}

// Replaces the stops and wanted names of words [from, to) by the reading's.
void Replace(ScriptModel& model, std::uint32_t from, std::uint32_t to, Reading& reading) {
    const auto byWord = [](const auto& e, std::uint32_t w) { return e.word < w; };
    {
        // Those found reading [from, to): a stop stands at most at the `#if`
        // three words before the word read.
        const auto first = std::lower_bound(model.stops.begin(), model.stops.end(),
                                            from > 3 ? from - 3 : 0, byWord);
        const auto last = std::lower_bound(first, model.stops.end(), to, byWord);
        const auto kept = std::remove_if(first, last, [&](const ReadingStop& stop) {
            return stop.found >= from && stop.found < to;
        });
        model.stops.erase(kept, last);
        // Each in order of word, whose and why, as one reading gives them.
        const auto key = [](const ReadingStop& s) {
            return std::tuple(s.word, s.header, s.kind, s.event);
        };
        for (const ReadingStop& stop : reading.stops())
            model.stops.insert(std::lower_bound(model.stops.begin(), model.stops.end(), stop,
                                                [&](const ReadingStop& a, const ReadingStop& b) {
                                                    return key(a) < key(b);
                                                }),
                               stop);
    }
    {
        const auto first = std::lower_bound(model.wanted.begin(), model.wanted.end(), from, byWord);
        const auto last = std::lower_bound(first, model.wanted.end(), to, byWord);
        const auto at = model.wanted.erase(first, last);
        model.wanted.insert(at, reading.wanted().begin(), reading.wanted().end());
    }
}

// The segments whose problems the stops at and after word `from` tell of.
void SegmentsOfStops(const ScriptModel& model, std::uint32_t from,
                     std::vector<std::uint32_t>& segments) {
    const auto first =
        std::lower_bound(model.stops.begin(), model.stops.end(), from,
                         [](const ReadingStop& stop, std::uint32_t w) { return stop.word < w; });
    for (auto stop = first; stop != model.stops.end(); ++stop) {
        segments.push_back(SegmentOfStop(model, *stop));
        segments.push_back(SegmentOf(model, stop->word));
    }
}

} // namespace

Before Remember(const ScriptModel& model, std::uint32_t first, std::size_t editOffset,
                std::size_t editEnd) {
    Before before;
    before.first = first;
    before.editOffset = editOffset;
    before.editEnd = editEnd;
    SegmentsOfStops(model, model.segments[first].firstWord, before.segments);
    std::sort(before.segments.begin(), before.segments.end());
    before.segments.erase(std::unique(before.segments.begin(), before.segments.end()),
                          before.segments.end());
    return before;
}

void ReadAsCharacters(ScriptModel& model) {
    model.choices.clear();
    model.settings.clear();
    Choose(model);
    model.stops.clear();
    model.wanted.clear();
    if (model.segments.empty())
        return;
    model.segments.front().game.clear();
    {
        Reading reading(model);
        reading.Run(0, 0, false);
        model.stops = std::move(reading.stops());
        model.wanted = std::move(reading.wanted());
    }
    model.problems.clear();
    for (ScriptSegment& segment : model.segments)
        segment.firstProblem = 0;
    MakeProblems(model, 0, std::uint32_t(model.segments.size()), Problems(model));
}

void ReadAgainAsCharacters(ScriptModel& model, const Before& before, ReadSplice& splice) {
    const std::uint32_t segmentsBefore =
        std::uint32_t(model.segments.size()) - splice.added + splice.removed;
    if (Choose(model)) {
        // Other choices: the paths' choices mean others now.
        ReadAsCharacters(model);
        const ReadSplice moved = splice;
        splice = ReadSplice{};
        splice.removed = segmentsBefore;
        splice.added = static_cast<std::uint32_t>(model.segments.size());
        splice.offsetShift = moved.offsetShift;
        splice.lineShift = moved.lineShift;
        return;
    }
    const std::uint32_t first = splice.first;
    // Places after the edit in the problems before it move with the text.
    for (std::uint32_t p = 0; p < model.segments[first].firstProblem; ++p)
        for (RelatedPlace& place : model.problems[p].related)
            // As a workspace moves them: a place that ends before the edit or
            // at its start stays.
            if (place.file == PlaceFileOf(model.kind) &&
                place.offset + place.length > before.editOffset && place.offset >= before.editEnd) {
                place.offset = std::size_t(std::int64_t(place.offset) + splice.offsetShift);
                place.line = std::uint32_t(std::int64_t(place.line) + splice.lineShift);
            }

    // Read as the game reads from the first segment read again to where
    // the paths are as before.
    const std::uint32_t readEnd = first + splice.added;
    Reading reading(model);
    const std::uint32_t resynced = reading.Run(first, readEnd, true);
    const std::uint32_t fromWord = model.segments[first].firstWord;
    const std::uint32_t toWord = resynced < model.segments.size()
                                     ? model.segments[resynced].firstWord
                                     : std::uint32_t(model.words.size()) + 1;
    Replace(model, fromWord, toWord, reading);

    // The problems of the segments read again, of those read as the game
    // reads, and of those the stops, before and now, tell of.
    const Problems problems(model);
    std::uint32_t lo = first;
    std::uint32_t hi = std::max(readEnd, resynced);
    MakeProblems(model, first, hi, problems);
    std::vector<std::uint32_t> others;
    for (const std::uint32_t old : before.segments) {
        if (old < first)
            others.push_back(old);
        else if (old >= first + splice.removed)
            others.push_back(old + splice.added - splice.removed);
    }
    SegmentsOfStops(model, fromWord, others);
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    for (const std::uint32_t s : others) {
        if (s >= model.segments.size() || (s >= first && s < hi))
            continue;
        if (MakeProblems(model, s, s + 1, problems)) {
            lo = std::min(lo, s);
            hi = std::max(hi, s + 1);
        }
    }
    // The splice covers every segment whose problems changed.
    const std::uint32_t afterRead = first + splice.added;
    splice.removed = (first - lo) + splice.removed + (hi - afterRead);
    splice.added = hi - lo;
    splice.first = lo;
}

} // namespace velmo::game
