// Reads the embedded tables of language/data into the vocabulary. Every
// name and text is a view into the embedded bytes (only cells with escapes
// are copied), so reading is one pass over each table and a few vectors.
// The tables are checked as they are read: an unknown kind, list or slot
// name is a fault of the data, reported with its file and line.

#include "language/Store.h"

#include "language/EmbeddedData.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace velmo::language_store {

// Fills an open-addressing table: keys_ and hashes_ keep the caller's order, and slots_ holds
// indices into them. Only views are stored, so the bytes of the names must outlive the table.
// Building again replaces the former content.
void NameTable::Build(std::span<const std::string_view> keys) {
    keys_.assign(keys.begin(), keys.end());
    hashes_.clear();
    for (const std::string_view key : keys_)
        hashes_.push_back(NameHash(key));
    // The size is a power of two, so that masking can stand in for a remainder, and at least twice
    // the number of keys. 100 keys need 200 slots and get 256. At least half the slots thus stay
    // empty, and Find relies on meeting an empty one to stop.
    std::size_t size = 16;
    while (size < keys.size() * 2)
        size *= 2;
    // -1 marks an empty slot. The slots and the mask must be ready before the loop below, which
    // already calls Find on the half-filled table.
    slots_.assign(size, -1);
    mask_ = size - 1;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        // The comparison ignores case, so "Wait" after "wait" counts as repeated. The later key
        // gets no slot but keeps its place in keys_, so the indices still match the positions in
        // the caller's list.
        if (Find(keys_[i]) >= 0)
            continue; // a repeated key keeps its first index
        std::uint64_t at = hashes_[i] & mask_;
        // Linear probing: step to the next slot, wrapping at the end through the mask, until a
        // free one turns up.
        while (slots_[at] >= 0)
            at = (at + 1) & mask_;
        slots_[at] = static_cast<std::int32_t>(i);
    }
}

// Returns the position the name had in the list given to Build, or -1. The probe starts at the
// slot Build would have chosen first and stops at the first empty slot. A table that was not built
// yet has no slots and finds nothing.
int NameTable::Find(std::string_view name) const {
    if (slots_.empty())
        return -1;
    const std::uint64_t hash = NameHash(name);
    for (std::uint64_t at = hash & mask_;; at = (at + 1) & mask_) {
        const std::int32_t index = slots_[at];
        if (index < 0)
            return -1;
        // The stored hash is compared first, so the text comparison runs only for names whose full
        // 64-bit hashes agree.
        if (hashes_[index] == hash && NamesEqual(keys_[index], name))
            return index;
    }
}

namespace {

using Cells = std::vector<std::string_view>;

// One table: its rows, cut into cells, with their line numbers.
class Table {
public:
    // Takes the first row that is neither blank nor a '#' line as the header and compares it cell
    // by cell. The column check is off for this row, so a header of the wrong length is reported
    // as a wrong header. The expected header also sets how many cells the later rows must have.
    Table(std::string_view file, std::string_view text,
          std::initializer_list<std::string_view> header)
        : file_(file), text_(text), columns_(header.size()) {
        Cells names;
        if (!Next(names, false))
            Fail("no header line");
        if (!std::equal(names.begin(), names.end(), header.begin(), header.end()))
            Fail("the header line is not the expected one");
    }

    // The next row's cells; false at the end of the table.
    bool Next(Cells& cells, bool check = true) {
        // Skips blank and '#' lines and cuts the next one at its tabs. The cells are views into
        // the table's text, and the caller's vector is reused from row to row.
        while (at_ < text_.size()) {
            std::size_t end = text_.find('\n', at_);
            if (end == std::string_view::npos)
                end = text_.size();
            std::string_view line = text_.substr(at_, end - at_);
            // For a last line without a line feed this lies one past the end of the text; the loop
            // condition then ends the table.
            at_ = end + 1;
            // Skipped lines are counted too, so that Fail names the line as an editor shows it.
            ++line_;
            // Lets a table with CRLF line ends read the same; otherwise the last cell of a row
            // would keep the carriage return and match no known word.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            if (line.empty() || line.front() == '#')
                continue;
            cells.clear();
            // Empty cells are kept: two tabs in a row, or a tab at the end of the line, give an
            // empty cell, which counts towards the columns.
            for (std::size_t from = 0;;) {
                const std::size_t tab = line.find('\t', from);
                // Without a further tab the length is npos less the start, which is more than what
                // is left, so substr gives the rest of the line.
                cells.push_back(line.substr(from, tab - from));
                if (tab == std::string_view::npos)
                    break;
                from = tab + 1;
            }
            if (check && cells.size() != columns_)
                Fail("expected " + std::to_string(columns_) + " cells, found " +
                     std::to_string(cells.size()));
            return true;
        }
        return false;
    }

    // Reports the row read last. Being noreturn, it can end functions such as Dialects and Choice
    // that have no value to return for an unknown word.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("language/data/" + std::string(file_) + ":" +
                                 std::to_string(line_) + ": " + what);
    }

private:
    std::string_view file_;
    std::string_view text_;
    std::size_t columns_;
    std::size_t at_ = 0;
    int line_ = 0;
};

// Calls 'each' with the parts between the separators, empty ones included: "a||b" cut at '|' gives
// "a", "" and "b". An empty text still gives one call with an empty part, so callers that want
// none must test for it first.
template <typename Each> void ForEachPart(std::string_view text, char separator, Each each) {
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(separator, from);
        each(text.substr(from, at - from));
        if (at == std::string_view::npos)
            return;
        from = at + 1;
    }
}

// Accepts a text only if all of it is a decimal number that fits 32 bits; a leading minus is
// allowed, a leading plus is not. On false the value may still have been written: "12x" stores 12
// and is then refused because the 'x' is left over.
bool ToInt(std::string_view text, std::int32_t& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && !text.empty();
}

// Turns a dialects cell into the bit set that the rest of the reader combines with | and &. Only
// these three spellings are known, and case counts.
std::uint8_t Dialects(const Table& table, std::string_view cell) {
    if (cell == "both")
        return kBothDialects;
    if (cell == "original")
        return kOriginalBit;
    if (cell == "extended")
        return kExtendedBit;
    table.Fail("unknown dialects '" + std::string(cell) + "'");
}

// The cells say "script" where the code says ScriptKind::Level.
ScriptKind Kind(const Table& table, std::string_view cell) {
    if (cell == "ai")
        return ScriptKind::Ai;
    if (cell == "script")
        return ScriptKind::Level;
    table.Fail("unknown file kind '" + std::string(cell) + "'");
}

// Looks a cell up in one of the word tables below, with exact case. An unknown word stops the
// reading with a message that uses 'what' to say which sort of word was expected.
template <typename T, std::size_t N>
T Choice(const Table& table, std::string_view cell,
         const std::pair<std::string_view, T> (&choices)[N], const char* what) {
    for (const auto& [name, value] : choices)
        if (cell == name)
            return value;
    table.Fail("unknown " + std::string(what) + " '" + std::string(cell) + "'");
}

// The values are bits: the "type" option of a slot joins several of them, while an item has one.
constexpr std::pair<std::string_view, std::uint16_t> kItemTypes[] = {
    {"weapon", ItemType::Weapon},     {"ammo", ItemType::Ammo},
    {"armor", ItemType::Armor},       {"health", ItemType::Health},
    {"powerup", ItemType::Powerup},   {"holdable", ItemType::Holdable},
    {"key", ItemType::Key},           {"perk", ItemType::Perk},
    {"treasure", ItemType::Treasure}, {"clipboard", ItemType::Clipboard},
    {"team", ItemType::Team},
};

// Also bits: a slot's kind such as "ainame|scriptname" sets two of them, see ParseSlot.
constexpr std::pair<std::string_view, std::uint8_t> kNameSpaces[] = {
    {"ainame", NameSpace::AiName},         {"ainame_any", NameSpace::AiNameAnyCase},
    {"targetname", NameSpace::TargetName}, {"ai_marker", NameSpace::AiMarker},
    {"scriptname", NameSpace::ScriptName}, {"spline", NameSpace::Spline},
};

// Kinds that must be written alone. A kind that is not in this list is taken as one or more words
// of kNameSpaces and becomes ArgKind::Name, which is why that one has no row here.
constexpr std::pair<std::string_view, ArgKind> kArgKinds[] = {
    {"trigger_event", ArgKind::TriggerEvent},
    {"block", ArgKind::Block},
    {"pickup", ArgKind::Pickup},
    {"weapon", ArgKind::Weapon},
    {"number", ArgKind::Number},
    {"index", ArgKind::Index},
    {"duration", ArgKind::Duration},
    {"keyword", ArgKind::Keyword},
    {"text", ArgKind::Text},
    {"word", ArgKind::Word},
    {"sound", ArgKind::Sound},
    {"music", ArgKind::Music},
    {"camera", ArgKind::Camera},
    {"video", ArgKind::Video},
    {"map", ArgKind::Map},
    {"script_file", ArgKind::ScriptFile},
    {"folder", ArgKind::Folder},
    {"cvar", ArgKind::Cvar},
    {"animation", ArgKind::Animation},
    {"skin", ArgKind::Skin},
    {"head", ArgKind::Head},
    {"loadout", ArgKind::Loadout},
    {"bonus", ArgKind::Bonus},
    {"shader", ArgKind::Shader},
    {"tag", ArgKind::Tag},
    {"condition_value", ArgKind::ConditionValue},
    {"ignored", ArgKind::Ignored},
};

constexpr std::pair<std::string_view, Reading> kReadings[] = {
    {"words", Reading::Words},   {"whole", Reading::Whole}, {"spaces", Reading::Spaces},
    {"custom", Reading::Custom}, {"none", Reading::None},
};

constexpr std::pair<std::string_view, LoadEffect> kLoadEffects[] = {
    {"-", LoadEffect::None},
    {"sound", LoadEffect::Sound},
    {"build-list", LoadEffect::BuildList},
    {"item", LoadEffect::Item},
    {"secret", LoadEffect::Secret},
};

constexpr std::pair<std::string_view, StopTime> kTimes[] = {
    {"load", StopTime::Load},
    {"run", StopTime::Run},
};

constexpr std::pair<std::string_view, Outcome> kOutcomes[] = {
    {"fatal", Outcome::Fatal},     {"crash", Outcome::Crash},         {"hang", Outcome::Hang},
    {"nothing", Outcome::Nothing}, {"undefined", Outcome::Undefined},
};

constexpr std::pair<std::string_view, Certainty> kCertainties[] = {
    {"high", Certainty::High},
    {"medium", Certainty::Medium},
};

constexpr std::pair<std::string_view, Needs> kNeeds[] = {
    {"text", Needs::Text},          {"map", Needs::Map},         {"pair", Needs::Pair},
    {"game-data", Needs::GameData}, {"runtime", Needs::Runtime},
};

constexpr std::pair<std::string_view, EventMatch> kMatches[] = {
    {"none", EventMatch::None},
    {"text", EventMatch::Text},
    {"health", EventMatch::Health},
};

constexpr std::pair<std::string_view, HeaderWords> kHeaderWords[] = {
    {"-", HeaderWords::None},
    {"ainame", HeaderWords::AiName},
    {"classname", HeaderWords::ClassName},
    {"name", HeaderWords::TriggerName},
    {"health", HeaderWords::Health},
    {"states", HeaderWords::States},
};

constexpr std::pair<std::string_view, FiredOn> kFired[] = {
    {"any", FiredOn::Any},
    {"player", FiredOn::Player},
    {"never", FiredOn::Never},
};

// Where the parts of one action, form or condition lie in the store's
// vectors while they still grow; the views are made once all is read.
struct Range {
    // Positions rather than pointers, because a growing vector may move its elements.
    std::size_t first = 0;
    std::size_t count = 0;
};

// Reads the tables into the store in a fixed order: keywords before actions, whose slots look up
// lists by name; actions before conditions, which refer to actions and their slots; Finish last.
// Until then, links between the vectors are kept as indices and ranges in side vectors that grow
// in step with the store's: listRanges_ with lists, slotLists_ with argSlots, formSlots_ with
// forms, actionForms_ with actions.
class Reader {
public:
    explicit Reader(Store& store) : store_(store) {}

    // Neighbouring rows with the same list name add to one list. Dialects and case are given per
    // row, so one list can hold words of different dialects.
    void Keywords(std::string_view text) {
        Table table("keywords.tsv", text, {"list", "words", "dialects", "case"});
        Cells cells;
        while (table.Next(cells)) {
            const std::string_view name = cells[0];
            // The emptiness test comes first because back() needs an element. A name that differs
            // from the last list's starts a new list.
            if (listRanges_.empty() || store_.lists.back().name != name) {
                // A list is one unbroken run in store_.keywords, so a list that was left for
                // another cannot be taken up again.
                if (FindList(name) >= 0)
                    table.Fail("the rows of list '" + std::string(name) + "' are not together");
                store_.lists.push_back(WordList{name, {}});
                listRanges_.push_back(Range{store_.keywords.size(), 0});
            }
            const std::uint8_t dialects = Dialects(table, cells[2]);
            if (cells[3] != "any" && cells[3] != "lower")
                table.Fail("unknown case '" + std::string(cells[3]) + "'");
            ForEachPart(cells[1], '|', [&](std::string_view word) {
                if (word.empty())
                    table.Fail("an empty word");
                store_.keywords.push_back(Keyword{word, dialects, cells[3] == "lower"});
                ++listRanges_.back().count;
            });
        }
        // Taken before the actions are read, since their slots append nameless lists behind the
        // named ones. Index puts only the lists before this mark into the name table.
        store_.namedLists = store_.lists.size();
    }

    // One row is one item. The pickup name may be empty, and Index then enters the item under its
    // classname alone.
    void Items(std::string_view text) {
        Table table("items.tsv", text, {"classname", "pickup", "type", "dialects", "tag"});
        Cells cells;
        while (table.Next(cells)) {
            Item item;
            item.classname = cells[0];
            item.pickup = cells[1];
            item.type = Choice(table, cells[2], kItemTypes, "item type");
            item.typeName = cells[2];
            item.dialects = Dialects(table, cells[3]);
            item.tag = cells[4];
            if (item.classname.empty() || item.tag.empty())
                table.Fail("an item without classname or tag");
            store_.items.push_back(item);
        }
    }

    // One row is one form; neighbouring rows of the same kind and name make up one action. The
    // action's dialects are the union of those of its forms.
    void Actions(std::string_view text) {
        Table table("actions.tsv", text,
                    {"kind", "action", "dialects", "form", "reading", "load", "syntax", "arguments",
                     "summary"});
        Cells cells;
        while (table.Next(cells)) {
            const ScriptKind kind = Kind(table, cells[0]);
            const std::string_view name = cells[1];
            // Exact case on purpose of the check below: a row spelled "Wait" after "wait" is not
            // joined to it but refused, because NamesEqual finds the two equal.
            const bool sameAction = !store_.actions.empty() && store_.actions.back().kind == kind &&
                                    store_.actions.back().name == name;
            if (!sameAction) {
                for (const ActionInfo& action : store_.actions)
                    if (action.kind == kind && NamesEqual(action.name, name))
                        table.Fail("the rows of action '" + std::string(name) +
                                   "' are not together");
                ActionInfo action;
                action.kind = kind;
                action.name = name;
                // Starts with no dialect, as each row of the action adds its own bits further
                // down.
                action.dialects = 0;
                store_.actions.push_back(action);
                actionForms_.push_back(Range{store_.forms.size(), 0});
            }
            // Valid for this row only: the next new action may move the vector's elements.
            ActionInfo& action = store_.actions.back();
            ActionForm form;
            form.dialects = Dialects(table, cells[2]);
            if (cells[3] != "-" && cells[3] != "old-model")
                table.Fail("unknown form '" + std::string(cells[3]) + "'");
            form.oldModel = cells[3] == "old-model";
            form.reading = Choice(table, cells[4], kReadings, "reading");
            // The load effect belongs to the whole action. A row with "-" leaves an effect set by
            // an earlier row in place, and a later row with another effect replaces it.
            const LoadEffect load = Choice(table, cells[5], kLoadEffects, "load effect");
            if (load != LoadEffect::None)
                action.load = load;
            form.syntax = cells[6];
            // The summary stands on the action's first row and nowhere else: a first row without
            // one and a later row with one are both refused.
            if (!cells[8].empty()) {
                if (!action.summary.empty())
                    table.Fail("a second summary");
                action.summary = cells[8];
            } else if (!sameAction) {
                table.Fail("the action's first row has no summary");
            }
            // Compares the new form with the action's earlier ones. Forms that share a dialect
            // must have the same reading, unless one of the two is marked "old-model". Forms for
            // separate dialects may differ.
            for (std::size_t f = actionForms_.back().first; f < store_.forms.size(); ++f)
                if ((store_.forms[f].dialects & form.dialects) && !form.oldModel &&
                    store_.forms[f].reading != form.reading)
                    table.Fail("forms of one dialect that read their arguments differently");
            action.dialects |= form.dialects;
            // Needs form.dialects, set above, because words written inside a slot take the form's
            // dialects. The range goes to formSlots_ at the same index the form gets in
            // store_.forms.
            formSlots_.push_back(Slots(table, cells[7], form));
            store_.forms.push_back(form);
            ++actionForms_.back().count;
        }
        // Runs after the whole table, when the forms of an action are all known. An action listed
        // for a dialect needs at least one form there that is not "old-model". With one "original"
        // row and one "extended" row marked old-model, the extended dialect fails the check.
        for (std::size_t a = 0; a < store_.actions.size(); ++a)
            for (const Dialect dialect : {Dialect::Original, Dialect::Extended}) {
                if (!store_.actions[a].In(dialect))
                    continue;
                bool main = false;
                for (std::size_t f = 0; f < actionForms_[a].count; ++f) {
                    const ActionForm& form = store_.forms[actionForms_[a].first + f];
                    main = main || (form.In(dialect) && !form.oldModel);
                }
                if (!main)
                    throw std::runtime_error("language/data/actions.tsv: action '" +
                                             std::string(store_.actions[a].name) +
                                             "' has no form of its own in a dialect");
            }
    }

    // Checks each condition against the actions read before and keeps it in pending_. It enters
    // the store only in Finish, since the events are not read yet and the predicates may still
    // move.
    void Conditions(std::string_view text) {
        Table table("conditions.tsv", text,
                    {"of", "kind", "name", "dialects", "code", "argument", "if", "when", "outcome",
                     "certainty", "needs", "message"});
        Cells cells;
        while (table.Next(cells)) {
            const bool ofEvent = cells[0] == "event";
            if (!ofEvent && cells[0] != "action")
                table.Fail("unknown owner '" + std::string(cells[0]) + "'");
            const ScriptKind kind = Kind(table, cells[1]);
            StopCondition condition;
            condition.dialects = Dialects(table, cells[3]);
            if (!StopCodeFromName(cells[4], condition.code))
                table.Fail("unknown code '" + std::string(cells[4]) + "'");
            // "-" stands for no argument and becomes an empty view, which CheckSlotName lets pass.
            condition.argument = cells[5] == "-" ? std::string_view() : cells[5];
            condition.time = Choice(table, cells[7], kTimes, "time");
            condition.outcome = Choice(table, cells[8], kOutcomes, "outcome");
            condition.certainty = Choice(table, cells[9], kCertainties, "certainty");
            condition.needs = Choice(table, cells[10], kNeeds, "needs");
            condition.message = Decoded(cells[11]);
            if (!condition.message.empty() && condition.outcome != Outcome::Fatal)
                table.Fail("a message for a condition that is not fatal");
            // What the number means depends on ofEvent: an index into store_.actions, or one into
            // eventOwners_.
            std::size_t owner = 0;
            if (ofEvent) {
                owner = PendingEvent(kind, cells[2]);
            } else {
                const int action = FindActionIndex(kind, cells[2]);
                if (action < 0)
                    table.Fail("unknown action '" + std::string(cells[2]) + "'");
                // The condition's dialects must all be among the action's. For an action of the
                // original alone, a condition for "both" fails: the common bits are only the
                // original's, not the two asked for.
                if ((store_.actions[action].dialects & condition.dialects) != condition.dialects)
                    table.Fail("a condition of a dialect the action is not in");
                owner = static_cast<std::size_t>(action);
            }
            // Appends the parsed tests to store_.predicates and returns where they lie.
            const Range when = Predicates(table, cells[6]);
            // Slot names are looked up in the forms of an action, so this check is for action
            // conditions alone. It covers the condition's argument and the slot of each of its
            // tests.
            if (!ofEvent) {
                CheckSlotName(table, owner, condition.dialects, condition.argument);
                for (std::size_t p = 0; p < when.count; ++p)
                    CheckSlotName(table, owner, condition.dialects,
                                  store_.predicates[when.first + p].slot);
            }
            pending_.push_back(PendingCondition{ofEvent, owner, condition, when});
        }
    }

    // One row is one event. A name may occur once per kind, whatever the case of its letters and
    // even if the dialects differ, so an event of both dialects needs a single row.
    void Events(std::string_view text) {
        Table table("events.tsv", text,
                    {"kind", "event", "dialects", "params", "match", "words", "fired", "summary"});
        Cells cells;
        while (table.Next(cells)) {
            EventInfo event;
            event.kind = Kind(table, cells[0]);
            event.name = cells[1];
            event.dialects = Dialects(table, cells[2]);
            event.params = cells[3];
            event.match = Choice(table, cells[4], kMatches, "match");
            event.words = Choice(table, cells[5], kHeaderWords, "header words");
            event.fired = Choice(table, cells[6], kFired, "fired");
            event.summary = cells[7];
            for (const EventInfo& other : store_.events)
                if (other.kind == event.kind && NamesEqual(other.name, event.name))
                    table.Fail("a second event '" + std::string(event.name) + "'");
            store_.events.push_back(event);
        }
    }

    // Makes the views, once every vector has its final size.
    void Finish() {
        // From here on lists, keywords, argument slots, forms, actions and predicates must not
        // grow or shrink: the spans and pointers set below would be left pointing at the old
        // memory.
        for (std::size_t l = 0; l < store_.lists.size(); ++l)
            store_.lists[l].words =
                std::span(store_.keywords).subspan(listRanges_[l].first, listRanges_[l].count);
        // -1 in slotLists_ means that the slot has no word list.
        for (std::size_t s = 0; s < store_.argSlots.size(); ++s)
            store_.argSlots[s].words = slotLists_[s] < 0 ? nullptr : &store_.lists[slotLists_[s]];
        for (std::size_t f = 0; f < store_.forms.size(); ++f)
            store_.forms[f].arguments =
                std::span(store_.argSlots).subspan(formSlots_[f].first, formSlots_[f].count);
        for (std::size_t a = 0; a < store_.actions.size(); ++a)
            store_.actions[a].forms =
                std::span(store_.forms).subspan(actionForms_[a].first, actionForms_[a].count);

        // Conditions grouped by owner, each group in file order.
        std::stable_sort(pending_.begin(), pending_.end(),
                         [](const PendingCondition& a, const PendingCondition& b) {
                             // Actions come before events, as false sorts before true, and then by
                             // owner number. The sort must be stable to keep the file's order
                             // within a group.
                             return std::pair(a.ofEvent, a.owner) < std::pair(b.ofEvent, b.owner);
                         });
        store_.conditions.reserve(pending_.size());
        for (PendingCondition& pending : pending_) {
            // Set on the pending copy first, so that the copy pushed into the store already has
            // its view.
            pending.condition.when =
                std::span(store_.predicates).subspan(pending.when.first, pending.when.count);
            store_.conditions.push_back(pending.condition);
        }
        // Walks the sorted conditions one owner at a time and hands each run over as a single
        // span. It is a second loop because the spans need the finished vector. store_.conditions
        // and pending_ have the same order here, so one index serves both.
        for (std::size_t c = 0; c < pending_.size();) {
            std::size_t end = c;
            while (end < pending_.size() && pending_[end].ofEvent == pending_[c].ofEvent &&
                   pending_[end].owner == pending_[c].owner)
                ++end;
            const auto span = std::span<const StopCondition>(store_.conditions).subspan(c, end - c);
            if (pending_[c].ofEvent)
                AttachToEvent(pending_[c].owner, span);
            else
                store_.actions[pending_[c].owner].conditions = span;
            c = end;
        }
        // Comes last because it keeps pointers to the actions, events, items and lists, and reads
        // the words of lists through the views made above.
        Index();
    }

private:
    struct PendingCondition {
        bool ofEvent = false;
        std::size_t owner = 0; // an action's index, or one of eventOwners_
        StopCondition condition;
        Range when;
    };

    // A plain search with exact case, for use while the name table of the lists is not built yet.
    // An empty name finds nothing; without that test it would match the nameless lists that hold
    // words written inside slots.
    int FindList(std::string_view name) const {
        for (std::size_t l = 0; l < store_.lists.size(); ++l)
            if (store_.lists[l].name == name && !name.empty())
                return static_cast<int>(l);
        return -1;
    }

    // Conditions come grouped by action: the last one found is tried first.
    int FindActionIndex(ScriptKind kind, std::string_view name) {
        const auto is = [&](std::size_t a) {
            return store_.actions[a].kind == kind && store_.actions[a].name == name;
        };
        // The size test also covers a store without actions, where lastAction_ is 0 and there is
        // nothing to compare.
        if (lastAction_ < store_.actions.size() && is(lastAction_))
            return static_cast<int>(lastAction_);
        // Remembers the hit for the next call. Case must match exactly, unlike in the finished
        // lookup tables.
        for (std::size_t a = 0; a < store_.actions.size(); ++a)
            if (is(a))
                return static_cast<int>(lastAction_ = a);
        return -1;
    }

    // Events are read after the conditions; an event condition waits for
    // its event by kind and name.
    std::size_t PendingEvent(ScriptKind kind, std::string_view name) {
        // Gives all conditions of one event the same number, even if their rows are apart, so that
        // the sort in Finish brings them together. The number is a position in eventOwners_, not
        // in store_.events.
        for (std::size_t e = 0; e < eventOwners_.size(); ++e)
            if (eventOwners_[e].first == kind && eventOwners_[e].second == name)
                return e;
        eventOwners_.emplace_back(kind, name);
        return eventOwners_.size() - 1;
    }

    // Resolves an owner number from PendingEvent now that the events are known. The name must
    // match in exact case. The error carries no line number, since the conditions table is long
    // read by then.
    void AttachToEvent(std::size_t owner, std::span<const StopCondition> conditions) {
        const auto& [kind, name] = eventOwners_[owner];
        for (EventInfo& event : store_.events)
            if (event.kind == kind && event.name == name) {
                event.conditions = conditions;
                return;
            }
        throw std::runtime_error("language/data/conditions.tsv: unknown event '" +
                                 std::string(name) + "'");
    }

    // Turns a backslash and 'n' into a line feed and two backslashes into one; a backslash before
    // anything else, or at the end, stays as it is. Both characters are consumed together, so two
    // backslashes followed by 'n' give a backslash and an 'n', not a line feed.
    std::string_view Decoded(std::string_view cell) {
        if (cell.find('\\') == std::string_view::npos)
            return cell;
        std::string text;
        for (std::size_t i = 0; i < cell.size(); ++i) {
            if (cell[i] == '\\' && i + 1 < cell.size() &&
                (cell[i + 1] == 'n' || cell[i + 1] == '\\')) {
                text += cell[i + 1] == 'n' ? '\n' : '\\';
                ++i;
            } else {
                text += cell[i];
            }
        }
        // The view points into the string kept in store_.texts, so that string must stay where it
        // is when more are added. For a short text the bytes can lie inside the string object
        // itself.
        return store_.texts.emplace_back(std::move(text));
    }

    // A slot name of a condition must name a slot of a form of the action in
    // one of the condition's dialects.
    void CheckSlotName(const Table& table, std::size_t action, std::uint8_t dialects,
                       std::string_view name) {
        // Empty for a condition without an argument and for tests such as "ai-block" that name no
        // slot.
        if (name.empty())
            return;
        const Range forms = actionForms_[action];
        for (std::size_t f = forms.first; f < forms.first + forms.count; ++f) {
            // One dialect in common is enough: a condition for both dialects passes if the slot
            // exists in a form of only one of them.
            if (!(store_.forms[f].dialects & dialects))
                continue;
            // Goes through formSlots_ because the forms' own argument views are not set until
            // Finish.
            for (std::size_t s = 0; s < formSlots_[f].count; ++s)
                if (store_.argSlots[formSlots_[f].first + s].name == name)
                    return;
        }
        table.Fail("no slot '" + std::string(name) + "' in the action's forms");
    }

    // Reads an "if" cell: "-" gives an empty range, otherwise the tests are separated by '&'. They
    // are appended without anything between them, so a first index and a count describe them.
    Range Predicates(const Table& table, std::string_view cell) {
        Range range{store_.predicates.size(), 0};
        if (cell == "-")
            return range;
        ForEachPart(cell, '&', [&](std::string_view test) {
            store_.predicates.push_back(ParsePredicate(table, test));
            ++range.count;
        });
        return range;
    }

    // Parses one test. Besides the two special spellings below, it is either a slot, an operator
    // and a value, or a slot name alone.
    static Predicate ParsePredicate(const Table& table, std::string_view test) {
        Predicate p;
        if (test == "ai-block") {
            p.op = Predicate::Op::AiBlock;
            return p;
        }
        // The slot is what follows the six characters of the prefix.
        if (test.starts_with("known:")) {
            p.op = Predicate::Op::Known;
            p.slot = test.substr(6);
            return p;
        }
        struct Operator {
            std::string_view text;
            Predicate::Op op;
            bool number;
        };
        // The order matters, because the first operator of this list that occurs anywhere in the
        // test is taken. The two-character ones must come first: with "<" ahead of "<=", the test
        // "count<=3" would split into "count" and "=3", and the number would be refused.
        static constexpr Operator kOperators[] = {
            {"==", Predicate::Op::WordIsExact, false}, {"!=", Predicate::Op::WordIsNot, false},
            {"<=", Predicate::Op::LessEqual, true},    {">=", Predicate::Op::GreaterEqual, true},
            {"<", Predicate::Op::Less, true},          {">", Predicate::Op::Greater, true},
            {"=", Predicate::Op::WordIs, false},
        };
        for (const Operator& o : kOperators) {
            const std::size_t at = test.find(o.text);
            if (at == std::string_view::npos)
                continue;
            p.op = o.op;
            p.slot = test.substr(0, at);
            const std::string_view right = test.substr(at + o.text.size());
            // The four order comparisons need a whole number on the right.
            if (o.number) {
                if (!ToInt(right, p.number))
                    table.Fail("not a number in test '" + std::string(test) + "'");
            } else if (o.op == Predicate::Op::WordIs && right.starts_with('@')) {
                // "a=@b" compares two slots: slot is "a" and other is "b", without the '@'.
                p.op = Predicate::Op::SameNumber;
                p.other = right.substr(1);
            } else if (o.op == Predicate::Op::WordIs && ToInt(right, p.number)) {
                // A single "=" with a number on the right becomes a test of the number: "count=3"
                // gives NumberIs with 3. "count=3x" stays a word test for "3x", and so does
                // "count==3", since only the single "=" is tried as a number.
                p.op = Predicate::Op::NumberIs;
            } else {
                p.word = right;
            }
            // Refuses tests such as "=3" or "count=", which have an operator but lack one side.
            if (p.slot.empty() || right.empty())
                table.Fail("a test without its slot or value: '" + std::string(test) + "'");
            return p;
        }
        // No operator was found, so the whole text is a slot name and the test is for its
        // presence.
        p.op = Predicate::Op::Present;
        p.slot = test;
        return p;
    }

    // The slots of a form's `arguments` cell.
    Range Slots(const Table& table, std::string_view cell, const ActionForm& form) {
        // Starts at the current end of argSlots; the slots of this form are added right there, one
        // after the other.
        Range range{store_.argSlots.size(), 0};
        if (cell == "-")
            return range;
        // Slots are separated by exactly one space. A second space gives an empty part, which
        // ParseSlot refuses for lack of a name and kind.
        ForEachPart(cell, ' ', [&](std::string_view written) {
            if (range.count == kMaxSlots)
                table.Fail("more slots than a form may have");
            ArgSlot slot;
            int list = -1;
            // The range still counts only the slots before this one, which is how ParseSlot finds
            // doubled names and earlier flags. It changes 'slot' and 'list' and may append a
            // nameless list to the store.
            ParseSlot(table, written, form, range, slot, list);
            // Both vectors must grow together: slotLists_ holds the list of the slot at the same
            // index.
            store_.argSlots.push_back(slot);
            slotLists_.push_back(list);
            ++range.count;
        });
        return range;
    }

    // Parses one slot, written as an optional mark, name:kind, and options in parentheses.
    // "~delay:number(range=0..5)" gives the name "delay", presence OptionalIfFits, kind Number,
    // min 0 and max 5. 'slots' holds the earlier slots of the same form.
    void ParseSlot(const Table& table, std::string_view written, const ActionForm& form,
                   Range slots, ArgSlot& slot, int& list) {
        const std::string what = "slot '" + std::string(written) + "': ";
        static constexpr std::pair<char, Presence> kMarks[] = {
            {'?', Presence::Optional}, {'~', Presence::OptionalIfFits},
            {'*', Presence::Repeat},   {'+', Presence::RepeatRequired},
            {'!', Presence::Flag},
        };
        // At most one mark is taken off. Without a mark, presence keeps the value a new ArgSlot
        // has.
        for (const auto& [mark, presence] : kMarks)
            if (!written.empty() && written.front() == mark) {
                slot.presence = presence;
                written.remove_prefix(1);
                break;
            }
        std::string_view options;
        // The options are cut off before the colon is searched for, so a colon inside an option's
        // value cannot be taken for the one between name and kind.
        if (const std::size_t open = written.find('('); open != std::string_view::npos) {
            if (written.back() != ')')
                table.Fail(what + "options without their closing parenthesis");
            // Leaves out both parentheses. In "a:word(star)" there are 12 characters and the
            // parenthesis opens at 6, so 12 - 6 - 2 = 4 characters remain: "star".
            options = written.substr(open + 1, written.size() - open - 2);
            written = written.substr(0, open);
        }
        const std::size_t colon = written.find(':');
        if (colon == std::string_view::npos || colon == 0)
            table.Fail(what + "no name:kind");
        slot.name = written.substr(0, colon);
        // Slot names must differ within a form, because conditions and the "after" option refer to
        // slots by name.
        for (std::size_t s = 0; s < slots.count; ++s)
            if (store_.argSlots[slots.first + s].name == slot.name)
                table.Fail(what + "a second slot of that name");
        const std::string_view kind = written.substr(colon + 1);
        bool found = false;
        for (const auto& [name, value] : kArgKinds)
            if (kind == name) {
                slot.kind = value;
                found = true;
            }
        // Not one of the single kinds, so each part must be a name space; an unknown part fails in
        // Choice. "ainame|scriptname" accepts names of either space.
        if (!found) {
            slot.kind = ArgKind::Name;
            ForEachPart(kind, '|', [&](std::string_view part) {
                slot.names |= Choice(table, part, kNameSpaces, "argument kind");
            });
        }
        // An index gets the range 0 to 7 without being told. It is set before the options are read
        // so that a "range" option can replace it.
        if (slot.kind == ArgKind::Index) {
            slot.hasRange = true;
            slot.min = 0;
            slot.max = 7;
        }
        // Words and "lower" are only collected while the options are read and used afterwards, so
        // they may be written in either order.
        bool lower = false;
        std::string_view inlineWords;
        // The test is needed because ForEachPart passes on one empty part for an empty text, which
        // would be refused as an unknown option.
        if (!options.empty())
            ForEachPart(options, ',', [&](std::string_view option) {
                // An option without '=' is all key: equals is npos, and substr(0, npos) returns
                // the whole text.
                const std::size_t equals = option.find('=');
                const std::string_view key = option.substr(0, equals);
                const std::string_view value = equals == std::string_view::npos
                                                   ? std::string_view()
                                                   : option.substr(equals + 1);
                if (key == "words") {
                    inlineWords = value;
                } else if (key == "list") {
                    // Finds the lists of keywords.tsv, which must therefore be read before the
                    // actions.
                    list = FindList(value);
                    if (list < 0)
                        table.Fail(what + "unknown list '" + std::string(value) + "'");
                } else if (key == "lower") {
                    lower = true;
                } else if (key == "star") {
                    slot.options |= SlotOption::Star;
                } else if (key == "self") {
                    slot.options |= SlotOption::Self;
                } else if (key == "player") {
                    slot.options |= SlotOption::Player;
                } else if (key == "first") {
                    // "first", "last" and "classname" set the same field, so the one written last
                    // counts.
                    slot.itemRule = ItemRule::FirstMatch;
                } else if (key == "last") {
                    slot.itemRule = ItemRule::LastMatch;
                } else if (key == "classname") {
                    slot.itemRule = ItemRule::ClassnameFirst;
                } else if (key == "type") {
                    ForEachPart(value, '|', [&](std::string_view type) {
                        slot.itemTypes |= Choice(table, type, kItemTypes, "item type");
                    });
                } else if (key == "range") {
                    // Cut at the first "..": "-1..3" gives min -1 and max 3. Both ends must be
                    // there and be whole numbers.
                    const std::size_t dots = value.find("..");
                    if (dots == std::string_view::npos || !ToInt(value.substr(0, dots), slot.min) ||
                        !ToInt(value.substr(dots + 2), slot.max))
                        table.Fail(what + "a range is written A..B");
                    slot.hasRange = true;
                } else if (key == "after") {
                    // Looks for the flag among the earlier slots of this form only. What is stored
                    // is its position within the form, not its index in store_.argSlots.
                    for (std::size_t s = 0; s < slots.count; ++s) {
                        const ArgSlot& flag = store_.argSlots[slots.first + s];
                        if (flag.name == value && flag.presence == Presence::Flag)
                            slot.after = static_cast<std::int8_t>(s);
                    }
                    if (slot.after < 0)
                        table.Fail(what + "no flag '" + std::string(value) + "' before it");
                } else if (key == "most") {
                    // The limits keep the number within the single byte it is stored in and rule
                    // out zero.
                    std::int32_t most = 0;
                    if (!ToInt(value, most) || most < 1 || most > 255)
                        table.Fail(what + "most takes a number of 1-255");
                    slot.most = static_cast<std::uint8_t>(most);
                } else {
                    table.Fail(what + "unknown option '" + std::string(key) + "'");
                }
            });
        // Words written in the slot itself become a nameless list of their own. "words=on|off"
        // adds two keywords, which take the form's dialects and the "lower" setting.
        if (!inlineWords.empty()) {
            if (list >= 0)
                table.Fail(what + "both words and a list");
            // The index the new list is about to get. An index is kept, not a pointer, because
            // later slots may add more lists and move them; Finish turns it into a pointer.
            list = static_cast<int>(store_.lists.size());
            store_.lists.push_back(WordList{{}, {}});
            listRanges_.push_back(Range{store_.keywords.size(), 0});
            ForEachPart(inlineWords, '|', [&](std::string_view word) {
                store_.keywords.push_back(Keyword{word, form.dialects, lower});
                ++listRanges_.back().count;
            });
        } else if (lower) {
            table.Fail(what + "lower without words");
        }
        // These checks combine kind, mark and options, so they must wait until the options have
        // been read.
        if ((slot.kind == ArgKind::Keyword || slot.presence == Presence::Flag) && list < 0)
            table.Fail(what + "a keyword without its words");
        if (slot.presence == Presence::Flag && slot.kind != ArgKind::Keyword)
            table.Fail(what + "a flag that is no keyword");
        if (slot.after >= 0 && slot.presence != Presence::Required)
            table.Fail(what + "a slot after a flag is required with it");
    }

    // The lookups' tables and lists.
    void Index() {
        // Fills the per-kind and per-dialect lists in the order of the files. Entry k is 0 for AI
        // scripts and 1 for level scripts.
        for (const ScriptKind kind : {ScriptKind::Ai, ScriptKind::Level}) {
            const int k = kind == ScriptKind::Ai ? 0 : 1;
            std::vector<std::string_view> names;
            for (const ActionInfo& action : store_.actions)
                if (action.kind == kind) {
                    names.push_back(action.name);
                    // Grows in step with names, so the index that actionTable finds for a name is
                    // also the action's place here.
                    store_.actionByIndex[k].push_back(&action);
                    for (const Dialect dialect : {Dialect::Original, Dialect::Extended})
                        if (action.In(dialect)) {
                            store_.actionsOf[KindDialect(kind, dialect)].push_back(&action);
                            store_.actionNamesOf[KindDialect(kind, dialect)].push_back(action.name);
                        }
                }
            store_.actionTable[k].Build(names);
            // The vector can be reused for the events, because Build made its own copy of the
            // views.
            names.clear();
            for (const EventInfo& event : store_.events)
                if (event.kind == kind) {
                    names.push_back(event.name);
                    store_.eventByIndex[k].push_back(&event);
                    for (const Dialect dialect : {Dialect::Original, Dialect::Extended})
                        if (event.In(dialect)) {
                            store_.eventsOf[KindDialect(kind, dialect)].push_back(&event);
                            store_.eventNamesOf[KindDialect(kind, dialect)].push_back(event.name);
                        }
                }
            store_.eventTable[k].Build(names);
        }
        std::vector<std::string_view> listNames;
        // Stops before the nameless lists, which would otherwise all share the empty name as their
        // key.
        for (std::size_t l = 0; l < store_.namedLists; ++l)
            listNames.push_back(store_.lists[l].name);
        store_.listTable.Build(listNames);

        for (const Dialect dialect : {Dialect::Original, Dialect::Extended}) {
            const int d = dialect == Dialect::Original ? 0 : 1;
            std::vector<std::string_view> keys;
            std::vector<ItemMatches>& matches = store_.itemMatches[d];
            // Every name an item can be found by, with the item and whether the name is its
            // classname. An item gives one entry, or two if it has a pickup name.
            std::vector<std::pair<std::string_view, std::pair<const Item*, bool>>> names;
            for (const Item& item : store_.items)
                if (item.In(dialect)) {
                    store_.itemsOf[d].push_back(&item);
                    names.push_back({item.classname, {&item, true}});
                    if (!item.pickup.empty())
                        names.push_back({item.pickup, {&item, false}});
                }
            for (const auto& [name, _] : names)
                keys.push_back(name);
            store_.itemTable[d].Build(keys);
            // One place per key, repeated ones included. Since the table keeps the first index of
            // a repeated name, the places of its later occurrences stay empty.
            matches.resize(keys.size());
            for (const auto& [name, entry] : names) {
                const auto& [item, classname] = entry;
                // Find cannot fail here, as the table was built from these very names. Names that
                // differ only in case meet in one entry.
                ItemMatches& m = matches[store_.itemTable[d].Find(name)];
                // Gathers the candidates for a name in file order. If two items A and B share the
                // pickup name "Ammo" and nothing has it as its classname, the entry gets first A,
                // last B, lastPickup B and no firstClassname.
                if (!m.first)
                    m.first = item;
                m.last = item;
                if (classname && !m.firstClassname)
                    m.firstClassname = item;
                if (!classname)
                    m.lastPickup = item;
            }
        }

        // List throws when a name is absent, so the lists asked for here must be in keywords.tsv.
        store_.attributes = List("attribute");
        store_.states = List("ai_state");
        const WordList* conditions = List("anim_condition");
        const WordList* none = List("anim_no_values");
        const WordList* unknown = List("anim_values_unknown");
        const WordList* unterminated = List("anim_values_unterminated");
        // Sorts each animation condition into one status. "anim_no_values" is asked first, then
        // "anim_values_unknown"; a condition in neither must have a list of its own values.
        for (const Keyword& condition : conditions->words) {
            AnimCondition entry{condition.word, {}};
            if (none->Contains(condition.word, Dialect::Extended)) {
                entry.values.status = AnimConditionValues::Status::NoValues;
            } else if (unknown->Contains(condition.word, Dialect::Extended)) {
                entry.values.status = AnimConditionValues::Status::NotCopied;
            } else {
                // The values of a condition stand in a list named after it, "anim_value:" followed
                // by the condition's word. The joined string serves only for this search and is
                // not kept.
                const std::string name = "anim_value:" + std::string(condition.word);
                const int list = store_.listTable.Find(name);
                if (list < 0)
                    throw std::runtime_error("language/data/keywords.tsv: no values for " +
                                             std::string(condition.word));
                entry.values.values = &store_.lists[list];
                entry.values.status = unterminated->Contains(condition.word, Dialect::Extended)
                                          ? AnimConditionValues::Status::Unterminated
                                          : AnimConditionValues::Status::Listed;
            }
            store_.animConditions.push_back(entry);
        }
    }

    // For lists the program cannot do without: a missing one is an error, not a null pointer.
    // Usable only once listTable is built.
    const WordList* List(std::string_view name) const {
        const int list = store_.listTable.Find(name);
        if (list < 0)
            throw std::runtime_error("language/data/keywords.tsv: no list " + std::string(name));
        return &store_.lists[list];
    }

    Store& store_;
    std::vector<Range> listRanges_;
    std::vector<int> slotLists_;
    std::vector<Range> formSlots_;
    std::vector<Range> actionForms_;
    std::vector<PendingCondition> pending_;
    std::size_t lastAction_ = 0;
    std::vector<std::pair<ScriptKind, std::string_view>> eventOwners_;
};

} // namespace

// Fills the store from the texts of the five tables. The store must start out empty, because the
// reader counts its side vectors from zero, and the texts must outlive it, because names and
// summaries are views into them. A fault in the data throws and leaves the store half filled.
void ReadStore(Store& store, std::string_view keywords, std::string_view items,
               std::string_view actions, std::string_view conditions, std::string_view events) {
    Reader reader(store);
    reader.Keywords(keywords);
    reader.Items(items);
    reader.Actions(actions);
    reader.Conditions(conditions);
    reader.Events(events);
    reader.Finish();
}

const Store& TheStore() {
    // Built in place: the views point into its vectors.
    struct Built {
        Store store;
        Built() {
            ReadStore(store, language_data::Keywords(), language_data::Items(),
                      language_data::Actions(), language_data::Conditions(),
                      language_data::Events());
        }
    };
    // Built on the first call; the language makes other threads wait until that is done. If
    // reading throws, the object does not count as built and the next call tries again.
    static const Built built;
    return built.store;
}

} // namespace velmo::language_store
