// The language tables on a 100,000-line pair: how long the first use takes
// (the tables read from the program's bytes), then per action what a
// checker asks: the action found by name, its words joined, split and bound
// to its form's slots, and every condition of its dialect evaluated. The
// name lookup is printed beside a plain scan of the action names with
// NamesEqual, the reference it replaces; and the item lookups beside a scan
// of the item list.
#include "bench/Figures.h"
#include "bench/PairGenerator.h"
#include "check/ScriptModel.h"
#include "language/Arguments.h"
#include "language/Items.h"
#include "language/Limits.h"
#include "language/Names.h"
#include "language/Vocabulary.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A map that knows every name: the conditions on names are decided.
class EveryName : public velmo::NameOracle {
public:
    bool Knows(const velmo::ArgSlot&, std::string_view, std::string_view) const override {
        return true;
    }
};

// The actions of a model: each one's name and the words after it.
struct Line {
    std::string_view name;
    std::vector<std::string_view> words;
};

// Flattens the model into plain lists before any clock starts, so the timed loops pay for the
// language tables and not for walking events and actions.
std::vector<Line> LinesOf(const velmo::ScriptModel& model) {
    std::vector<Line> lines;
    for (const velmo::ScriptEvent& event : model.events) {
        // An event marked as attributes is left out, so its entries count neither as actions nor
        // in the per-action average.
        if (event.attributes)
            continue;
        for (const velmo::ScriptAction& action : model.Actions(event)) {
            Line line;
            line.name = model.Text(action.firstWord);
            // Counts from 1 because the first word is the action's name. With firstWord 10 and
            // wordCount 3, the name is word 10 and the arguments are words 11 and 12; a wordCount
            // of 1 leaves the list empty.
            for (std::uint32_t w = 1; w < action.wordCount; ++w)
                line.words.push_back(model.Text(action.firstWord + w));
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

struct Totals {
    double ms = 0;
    std::size_t holding = 0;
};

// Runs each line through the steps a checker takes, each feeding the next: the joined text is
// split into arguments, these pick the form, and form and arguments together give the binding that
// the conditions read.
Totals CheckLines(const std::vector<Line>& lines, velmo::ScriptKind kind, velmo::Dialect dialect) {
    const EveryName names;
    velmo::ConditionContext context;
    context.dialect = dialect;
    // The context holds only a pointer, so the oracle has to live as long as the loop below.
    context.names = &names;
    const std::size_t limit = velmo::LimitsOf(kind, dialect).argumentBytes;
    // Declared outside the loop so that their storage can be reused from line to line instead of
    // being allocated for each action.
    std::string text;
    std::vector<std::string_view> args;
    velmo::Binding binding;
    Totals totals;
    const Clock::time_point start = Clock::now();
    for (const Line& line : lines) {
        const velmo::ActionInfo* action = velmo::FindAction(kind, dialect, line.name);
        // A name the dialect doesn't have ends here. Its failed lookup is still timed, and the
        // line still counts in the divisor of the printed average.
        if (!action)
            continue;
        velmo::JoinArguments(line.words, limit, text);
        // The arguments are views, so the text must not be joined anew until this line's
        // conditions have been evaluated.
        velmo::SplitArguments(text, action->ReadingIn(dialect), args);
        const velmo::ActionForm* form = velmo::PickForm(*action, dialect, args);
        velmo::BindArguments(*form, args, dialect, binding);
        // The comparison adds 1 for a condition that holds and 0 for any other verdict.
        for (const velmo::StopCondition& condition : action->conditions)
            totals.holding +=
                velmo::Evaluate(condition, *form, binding, args, context) == velmo::Verdict::Holds;
    }
    totals.ms = MillisecondsSince(start);
    return totals;
}

} // namespace

int main() {
    const Clock::time_point first = Clock::now();
    // This has to stay the first call into the language tables: after an earlier one, the figure
    // would show a plain lookup without the reading of the tables.
    const bool found = velmo::FindAction(velmo::ScriptKind::Ai, velmo::Dialect::Extended, "wait");
    std::printf("first use (tables read): %.2f ms%s\n", MillisecondsSince(first),
                found ? "" : " (wait not found!)");

    const velmo::bench::GeneratedPair pair = velmo::bench::GeneratePair(900 * 1000, 450 * 1000);
    const velmo::ScriptModel ai = velmo::ReadScript(pair.ai, velmo::ScriptKind::Ai);
    const velmo::ScriptModel level = velmo::ReadScript(pair.level, velmo::ScriptKind::Level);
    const std::vector<Line> aiLines = LinesOf(ai);
    const std::vector<Line> levelLines = LinesOf(level);
    const std::size_t lineCount =
        static_cast<std::size_t>(std::count(pair.ai.begin(), pair.ai.end(), '\n') +
                                 std::count(pair.level.begin(), pair.level.end(), '\n'));
    std::printf("pair: %zu lines, %zu + %zu actions\n", lineCount, aiLines.size(),
                levelLines.size());

    constexpr int kRuns = 5;
    for (const velmo::Dialect dialect : {velmo::Dialect::Original, velmo::Dialect::Extended}) {
        std::vector<double> runs;
        std::size_t holding = 0;
        for (int run = 0; run < kRuns; ++run) {
            const Totals a = CheckLines(aiLines, velmo::ScriptKind::Ai, dialect);
            const Totals l = CheckLines(levelLines, velmo::ScriptKind::Level, dialect);
            runs.push_back(a.ms + l.ms);
            // Assigned, not added: each run evaluates the same lines, so the count printed is that
            // of one run.
            holding = a.holding + l.holding;
        }
        // The middle of the five sorted times, so a single slow run doesn't move the figure.
        const double ms = velmo::bench::Median(runs);
        std::printf("%s: every action found, read, bound and its conditions evaluated: %.2f ms "
                    "(%.0f ns an action, %zu conditions hold)\n",
                    dialect == velmo::Dialect::Original ? "original" : "extended", ms,
                    ms * 1e6 / double(aiLines.size() + levelLines.size()), holding);
    }

    // Name lookups alone, beside a scan of the names.
    const std::span<const std::string_view> names =
        velmo::ActionNames(velmo::ScriptKind::Ai, velmo::Dialect::Extended);
    std::vector<double> table;
    std::vector<double> scan;
    // Collects the results of all lookups below and ends in the exit code, so the compiler can't
    // drop the loops as unused work.
    std::size_t hits = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Table and scan take turns within each run, so a slow spell of the machine tends to touch
        // both.
        Clock::time_point start = Clock::now();
        for (const Line& line : aiLines)
            hits += velmo::FindAction(velmo::ScriptKind::Ai, velmo::Dialect::Extended, line.name) !=
                    nullptr;
        table.push_back(MillisecondsSince(start));
        start = Clock::now();
        for (const Line& line : aiLines)
            for (const std::string_view name : names)
                if (velmo::NamesEqual(name, line.name)) {
                    ++hits;
                    // Stops at the first match, so a name near the front is cheap and an unknown
                    // one costs the whole list.
                    break;
                }
        scan.push_back(MillisecondsSince(start));
    }
    const double tableMs = velmo::bench::Median(table);
    const double scanMs = velmo::bench::Median(scan);
    std::printf("action lookup: %.0f ns, a scan of the %zu names %.0f ns (%.1fx)\n",
                tableMs * 1e6 / double(aiLines.size()), names.size(),
                scanMs * 1e6 / double(aiLines.size()), scanMs / tableMs);

    // Item lookups: every classname and pickup name of the extended list, by
    // the table and by a scan of the list.
    std::vector<std::string_view> itemNames;
    for (const velmo::Item* item : velmo::Items(velmo::Dialect::Extended)) {
        itemNames.push_back(item->classname);
        // An item without a pickup name adds only its classname; otherwise an empty name would be
        // looked up.
        if (!item->pickup.empty())
            itemNames.push_back(item->pickup);
    }
    constexpr int kRounds = 2000;
    // Without the clearing, the medians would mix the action times with the item times.
    table.clear();
    scan.clear();
    for (int run = 0; run < kRuns; ++run) {
        Clock::time_point start = Clock::now();
        for (int round = 0; round < kRounds; ++round)
            for (const std::string_view name : itemNames)
                hits += velmo::FindItem(velmo::Dialect::Extended, name,
                                        velmo::ItemRule::LastMatch) != nullptr;
        table.push_back(MillisecondsSince(start));
        start = Clock::now();
        for (int round = 0; round < kRounds; ++round)
            for (const std::string_view name : itemNames) {
                // No break here: under the last-match rule a later item wins. If items 3 and 7
                // both match, the result is item 7, so each scan walks the full list.
                const velmo::Item* last = nullptr;
                for (const velmo::Item* item : velmo::Items(velmo::Dialect::Extended))
                    if (velmo::NamesEqual(item->classname, name) ||
                        velmo::NamesEqual(item->pickup, name))
                        last = item;
                hits += last != nullptr;
            }
        scan.push_back(MillisecondsSince(start));
    }
    // Lookups in one run, which turns its milliseconds into nanoseconds each: 100 names give
    // 200,000 lookups, and 10 ms over them is 50 ns.
    const double lookups = double(kRounds) * double(itemNames.size());
    std::printf("item lookup: %.0f ns, a scan of the list %.0f ns (%.1fx)\n",
                velmo::bench::Median(table) * 1e6 / lookups,
                velmo::bench::Median(scan) * 1e6 / lookups,
                velmo::bench::Median(scan) / velmo::bench::Median(table));
    // Exits with 0 if any lookup found something and with 1 if none did.
    return hits == 0;
}
