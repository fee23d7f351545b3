/*
 * Builds the hover text for one script word, choosing by the role that its position carries. Hover
 * is the entry: it sets a part's range and text and appends the part to `parts` if there is any
 * text. Actions, events and block names get their text straight from help/Describe.h. Arguments go
 * through ArgumentPart, which has Bind read the action's line again when the hovered word alone
 * does not settle what is named.
 */
#include "help/LanguageHover.h"

#include "help/Describe.h"
#include "language/Arguments.h"
#include "language/Limits.h"
#include "workspace/Workspace.h"

namespace velmo {

namespace {

// The words of an action line read into the slots of its form.
struct Bound {
    std::vector<std::string_view> words;
    std::string text;
    // Views made from `text`, so a Bound must stay in place for as long as a name or block taken
    // from it is in use.
    std::vector<std::string_view> args;
    Binding binding;
};

// Appends to `bound.words`, so it needs a fresh Bound. Slots are matched to arguments, not to
// script words, which is why the words are joined and split the way the action reads them before
// binding.
void Bind(const ScriptModel& model, const ScriptAction& action, const ActionInfo& info,
          const ActionForm& form, Dialect dialect, Bound& bound) {
    for (std::uint32_t w = action.firstWord + 1; w < action.firstWord + action.wordCount; ++w)
        bound.words.push_back(model.Text(w));
    JoinArguments(bound.words, LimitsOf(model.kind, dialect).argumentBytes, bound.text);
    SplitArguments(bound.text, info.ReadingIn(dialect), bound.args);
    BindArguments(form, bound.args, dialect, bound.binding);
}

bool NamesSomething(ArgKind kind) {
    return kind == ArgKind::Name || kind == ArgKind::TriggerEvent || kind == ArgKind::Block ||
           kind == ArgKind::Pickup || kind == ArgKind::Weapon;
}

// Dereferences the position's slot, form and info unchecked; Hover calls it only when all three
// are set.
HoverPart ArgumentPart(const HoverQuery& query, const ScriptModel& model, Dialect dialect) {
    const Position& position = query.position;
    const ArgSlot& slot = *position.slot;
    const ScriptAction& action = model.actions[position.action];
    HoverPart part;
    part.order = LanguageHover::kOrder;
    part.from = position.wordStart;
    part.to = position.wordEnd;
    part.text =
        SlotLabel(*position.form, std::size_t(position.slotIndex)) + ": " + SlotText(slot, dialect);
    if (!NamesSomething(slot.kind))
        return part;
    std::string_view name = model.Text(position.word);
    std::string_view block;
    const bool whole = position.info->ReadingIn(dialect) == Reading::Whole;
    // The name may be a view of the text the words join into.
    Bound bound;
    if (whole || slot.kind == ArgKind::TriggerEvent) {
        Bind(model, action, *position.info, *position.form, dialect, bound);
        if (whole && !bound.args.empty()) {
            // The function reads every word as one name.
            name = bound.args.front();
            // The range grows to cover the whole name: with firstWord 10 and wordCount 4 it runs
            // from the start of word 11 to the end of word 13.
            part.from = model.words[action.firstWord + 1].offset;
            const ScriptWord& last = model.words[action.firstWord + action.wordCount - 1];
            part.to = std::size_t(last.offset) + last.length;
        }
        // Walks back to the nearest Name slot before the event. For an event in slot 1 after a
        // Name in slot 0, `block` is the argument bound to slot 0; with no such slot it stays
        // empty.
        for (int s = position.slotIndex - 1; s >= 0 && slot.kind == ArgKind::TriggerEvent; --s)
            if (position.form->arguments[std::size_t(s)].kind == ArgKind::Name) {
                block = bound.binding.Word(bound.args, s);
                break;
            }
    }
    const std::string names = NameDoc(query.workspace.Models(), query.workspace.Entities(), dialect,
                                      query.file, slot, name, block);
    if (!names.empty())
        part.text += '\n' + names;
    return part;
}

} // namespace

void LanguageHover::Hover(const HoverQuery& query, std::vector<HoverPart>& parts) const {
    const Position& position = query.position;
    if (!position.OnWord() || position.inComment)
        return;
    Workspace& workspace = query.workspace;
    const ScriptModel& model = workspace.Model(query.file);
    const Dialect dialect = workspace.dialect();
    HoverPart part;
    part.order = kOrder;
    part.from = position.wordStart;
    part.to = position.wordEnd;
    switch (position.role) {
    case Position::Role::ActionName:
        if (const ActionInfo* action =
                FindActionInAnyDialect(query.file, model.Text(position.word)))
            part.text = ActionDoc(*action, dialect);
        break;
    case Position::Role::Argument:
        // If one of these is null the text stays empty, and the check after the switch drops the
        // part.
        if (position.slot != nullptr && position.info != nullptr && position.form != nullptr)
            part = ArgumentPart(query, model, dialect);
        break;
    case Position::Role::EventHeader: {
        // The first header word picks the event, whichever word of the header is hovered.
        const ScriptEvent& event = model.events[position.event];
        if (const EventInfo* info =
                FindEventInAnyDialect(query.file, model.Text(event.firstHeaderWord)))
            part.text = EventDoc(*info, dialect);
        break;
    }
    case Position::Role::BlockName: {
        part.text = BlockHeaderDoc(model, dialect, position.block);
        const std::string entity =
            BlockNameDoc(workspace.Entities(), dialect, query.file, model.Text(position.word));
        if (!entity.empty())
            part.text += (part.text.empty() ? "" : "\n") + entity;
        break;
    }
    case Position::Role::Attribute:
    case Position::Role::None:
        break;
    }
    if (part.text.empty())
        return;
    // Wrapping comes last, when the text is complete; the part's range counts script bytes, so it
    // does not change.
    if (width_ > 0)
        part.text = WrapLines(part.text, width_);
    parts.push_back(std::move(part));
}

} // namespace velmo
