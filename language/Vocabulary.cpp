/*
 * Answers lookups in the vocabulary that TheStore reads on first use. Finding an action or event
 * by name goes through a name table per script kind that covers both dialects, then through an
 * array indexed by the table's result; the dialect-specific calls filter what that yields by its
 * dialect bits. The listing calls return vectors already split by kind and dialect. Pointers and
 * spans handed out refer to the store's own elements. A fault in the tables surfaces as an
 * exception from the lookup that first triggers the reading.
 */
#include "language/Vocabulary.h"

#include "language/Names.h"
#include "language/Store.h"

#include <iterator>
#include <utility>

namespace velmo {

using language_store::KindDialect;
using language_store::TheStore;

namespace {

// Indexed by StopCode's value, so the strings must stay in the enumerators' order. The assert
// below ties the count to the last enumerator; it does not check the order.
constexpr std::string_view kStopCodeNames[kStopCodeCount] = {
    "missing-argument",     "unknown-ainame",   "unknown-targetname",    "unknown-marker",
    "unknown-spline",       "unknown-name",     "unknown-trigger-event", "unknown-block",
    "unknown-item-at-load", "unknown-item",     "not-a-weapon",          "non-weapon-tag",
    "wrong-item-type",      "keyword",          "not-a-number",          "index-range",
    "number-range",         "division-by-zero", "no-value-list",         "player-block-only",
    "not-in-player-block",  "always-fatal",     "sound-table-full",      "unknown-data",
    "no-use-function",      "bad-characters",   "reserved-name",         "runtime-state",
    "unknown-state",
};
static_assert(static_cast<int>(StopCode::UnknownState) == kStopCodeCount - 1);

// Selects among the store's per-kind arrays, which span both dialects; KindDialect selects among
// those split by dialect as well.
int KindIndex(ScriptKind kind) {
    return kind == ScriptKind::Ai ? 0 : 1;
}

} // namespace

std::string KindText(const ArgSlot& slot) {
    static constexpr std::pair<std::uint8_t, std::string_view> kNames[] = {
        {NameSpace::AiName, "ainame"},         {NameSpace::AiNameAnyCase, "ainame (any case)"},
        {NameSpace::TargetName, "targetname"}, {NameSpace::AiMarker, "ai_marker"},
        {NameSpace::ScriptName, "scriptname"}, {NameSpace::Spline, "spline"},
    };
    // In ArgKind's order, since the kind's value is the index. The assert catches a kind added
    // without a word here, but not two words swapped.
    static constexpr std::string_view kKinds[] = {
        "name",    "trigger_event", "block",
        "pickup",  "weapon",        "number",
        "index",   "duration",      "keyword",
        "text",    "word",          "sound",
        "music",   "camera",        "video",
        "map",     "script_file",   "folder",
        "cvar",    "animation",     "skin",
        "head",    "loadout",       "bonus",
        "shader",  "tag",           "condition_value",
        "ignored",
    };
    static_assert(std::size(kKinds) == static_cast<std::size_t>(ArgKind::Ignored) + 1);
    std::string text;
    if (slot.kind != ArgKind::Name)
        return std::string(kKinds[static_cast<int>(slot.kind)]);
    // Names come out in the order of kNames: TargetName with AiName (4 | 1) gives "ainame or
    // targetname". With no bit set the text stays empty.
    for (const auto& [bit, name] : kNames)
        if (slot.names & bit) {
            if (!text.empty())
                text += " or ";
            text += name;
        }
    return text;
}

std::size_t FormCount() {
    return TheStore().forms.size();
}

std::size_t FormIndex(const ActionForm& form) {
    // The position comes from the address, so `form` must be the store's own element; a copy of
    // one has no meaningful index.
    return std::size_t(&form - TheStore().forms.data());
}

std::string_view StopCodeName(StopCode code) {
    return kStopCodeNames[static_cast<int>(code)];
}

bool StopCodeFromName(std::string_view name, StopCode& code) {
    // Compares in exact case, and leaves `code` untouched when no name matches.
    for (int c = 0; c < kStopCodeCount; ++c)
        if (kStopCodeNames[c] == name) {
            code = static_cast<StopCode>(c);
            return true;
        }
    return false;
}

const Keyword* WordList::Find(std::string_view word, Dialect dialect) const {
    for (const Keyword& keyword : words) {
        // Skipping here, before the words are compared, lets a later entry with the same spelling
        // but the right dialect still be found.
        if (!(keyword.dialects & DialectBit(dialect)))
            continue;
        // For a lowerOnly keyword the word must equal the stored spelling byte for byte.
        if (keyword.lowerOnly ? word == keyword.word : NamesEqual(word, keyword.word))
            return &keyword;
    }
    return nullptr;
}

int ActionForm::SlotIndex(std::string_view name) const {
    for (std::size_t s = 0; s < arguments.size(); ++s)
        if (arguments[s].name == name)
            return static_cast<int>(s);
    return -1;
}

const ActionForm* ActionInfo::MainForm(Dialect dialect) const {
    for (const ActionForm& form : forms)
        if (form.In(dialect) && !form.oldModel)
            return &form;
    return nullptr;
}

Reading ActionInfo::ReadingIn(Dialect dialect) const {
    const ActionForm* form = MainForm(dialect);
    // Reading::None also covers a dialect that has no main form.
    return form ? form->reading : Reading::None;
}

const ActionInfo* FindActionInAnyDialect(ScriptKind kind, std::string_view name) {
    const auto& store = TheStore();
    const int index = store.actionTable[KindIndex(kind)].Find(name);
    return index < 0 ? nullptr : store.actionByIndex[KindIndex(kind)][index];
}

const ActionInfo* FindAction(ScriptKind kind, Dialect dialect, std::string_view name) {
    const ActionInfo* action = FindActionInAnyDialect(kind, name);
    // Null both for an unknown name and for one that only the other dialect has;
    // FindActionInAnyDialect tells the two apart.
    return action && action->In(dialect) ? action : nullptr;
}

std::span<const ActionInfo* const> Actions(ScriptKind kind, Dialect dialect) {
    return TheStore().actionsOf[KindDialect(kind, dialect)];
}

std::span<const std::string_view> ActionNames(ScriptKind kind, Dialect dialect) {
    return TheStore().actionNamesOf[KindDialect(kind, dialect)];
}

const EventInfo* FindEventInAnyDialect(ScriptKind kind, std::string_view name) {
    const auto& store = TheStore();
    const int index = store.eventTable[KindIndex(kind)].Find(name);
    return index < 0 ? nullptr : store.eventByIndex[KindIndex(kind)][index];
}

const EventInfo* FindEvent(ScriptKind kind, Dialect dialect, std::string_view name) {
    const EventInfo* event = FindEventInAnyDialect(kind, name);
    return event && event->In(dialect) ? event : nullptr;
}

std::span<const EventInfo* const> Events(ScriptKind kind, Dialect dialect) {
    return TheStore().eventsOf[KindDialect(kind, dialect)];
}

std::span<const std::string_view> EventNames(ScriptKind kind, Dialect dialect) {
    return TheStore().eventNamesOf[KindDialect(kind, dialect)];
}

const WordList* FindKeywordList(std::string_view name) {
    const auto& store = TheStore();
    const int index = store.listTable.Find(name);
    // The store puts named lists first in `lists`, so the table's index applies directly; the
    // lists that slots write themselves have no name to be found by.
    return index < 0 ? nullptr : &store.lists[index];
}

const WordList& AttributeNames() {
    return *TheStore().attributes;
}

AnimConditionValues AnimConditionValuesOf(std::string_view condition) {
    for (const auto& entry : TheStore().animConditions)
        if (NamesEqual(entry.condition, condition))
            return entry.values;
    // The default value has Status::Unknown and null `values`, which keeps an unknown condition
    // distinct from a known one without a list (NoValues).
    return {};
}

} // namespace velmo
