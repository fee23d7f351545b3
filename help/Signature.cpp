/*
 * Produces signature help for the action at an offset: its syntax line, the ranges of its
 * parameters and a note on the current argument. SignatureAt finds the position, settles the
 * action and its form, then has SyntaxParts cut the form's syntax into one range per slot. Those
 * ranges are relative to the syntax alone and are shifted past the action's name before they are
 * stored.
 */
#include "help/Signature.h"

#include "help/Describe.h"
#include "language/Arguments.h"
#include "language/Limits.h"
#include "navigate/Position.h"

namespace velmo {

namespace {

// Brackets count as blanks, so `[x]` yields the part `x` without them.
bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '[' || c == ']';
}

// The form the words of the action's line pick.
const ActionForm* FormOfLine(const ScriptModel& model, const ScriptAction& action,
                             const ActionInfo& info, Dialect dialect) {
    // Fallback for a position that carries no form: the line's words are joined and split as the
    // action reads them, and the arguments decide.
    std::vector<std::string_view> words;
    for (std::uint32_t w = action.firstWord + 1; w < action.firstWord + action.wordCount; ++w)
        words.push_back(model.Text(w));
    std::string text;
    JoinArguments(words, LimitsOf(model.kind, dialect).argumentBytes, text);
    std::vector<std::string_view> args;
    SplitArguments(text, info.ReadingIn(dialect), args);
    return PickForm(info, dialect, args);
}

} // namespace

// For `<name> [on | off]` the parts are {0, 6} and {8, 16}: the `|` makes `off` extend the part
// that `on` began.
std::vector<TextRange> SyntaxParts(std::string_view syntax, std::size_t slotCount) {
    std::vector<TextRange> parts;
    if (syntax == "(none)")
        return parts;
    bool join = false; // a "|" stood before: the next word belongs to the part before
    std::size_t at = 0;
    while (at < syntax.size()) {
        if (IsSeparator(syntax[at])) {
            ++at;
            continue;
        }
        const std::size_t from = at;
        // Jumps to the closing `>` so that blanks inside the angle brackets do not split the part;
        // without one, the part takes the rest of the line.
        if (syntax[at] == '<') {
            const std::size_t close = syntax.find('>', at);
            at = close == std::string_view::npos ? syntax.size() : close + 1;
        }
        while (at < syntax.size() && !IsSeparator(syntax[at]))
            ++at;
        const std::string_view word = syntax.substr(from, at - from);
        if (word == "|") {
            join = !parts.empty();
            continue;
        }
        if ((join || word == "...") && !parts.empty())
            parts.back().to = at;
        else
            parts.push_back({from, at});
        join = false;
    }
    // For `<a> [<b> [<c>]]` with two slots, the last part grows from {5, 8} to {5, 13}, then takes
    // in one `]` to end at 14. The final `]` stays out, as its bracket opened before the part. The
    // test for zero slots keeps `slotCount - 1` from wrapping.
    if (slotCount > 0 && parts.size() > slotCount) {
        TextRange& last = parts[slotCount - 1];
        last.to = parts.back().to;
        // This only shrinks the vector, so the reference `last` stays valid below.
        parts.resize(slotCount);
        // The brackets opened inside the part close inside it.
        int open = 0;
        for (std::size_t i = last.from; i < last.to; ++i)
            open += syntax[i] == '[' ? 1 : syntax[i] == ']' ? -1 : 0;
        while (open > 0 && last.to < syntax.size() && syntax[last.to] == ']') {
            ++last.to;
            --open;
        }
    }
    return parts;
}

Signature SignatureAt(const ScriptModel& model, Dialect dialect, std::size_t offset,
                      bool pastWord) {
    Signature signature;
    const Position position = PositionAt(model, dialect, offset, pastWord);
    if (position.inComment || position.action == kNoWord ||
        (position.role != Position::Role::ActionName && position.role != Position::Role::Argument))
        return signature;
    const ScriptAction& action = model.actions[position.action];
    const ActionInfo* info = position.info;
    // This lookup covers the given dialect only, so an action it lacks gives an empty signature.
    if (info == nullptr)
        info = FindAction(model.kind, dialect, model.Text(action.firstWord));
    if (info == nullptr)
        return signature;
    const ActionForm* form = position.form;
    if (form == nullptr)
        form = FormOfLine(model, action, *info, dialect);
    if (form == nullptr)
        return signature;

    const ScriptWord& word = model.words[action.firstWord];
    signature.action = position.action;
    signature.line = word.line;
    signature.start = word.offset;
    signature.text = info->name;
    signature.summary = info->summary;
    // The name plus one blank: for a name of 7 bytes the shift is 8, and the part {0, 6} becomes
    // {8, 14}.
    const std::size_t shift = signature.text.size() + 1;
    if (form->syntax != "(none)") {
        signature.text += ' ';
        signature.text += form->syntax;
    }
    for (const TextRange part : SyntaxParts(form->syntax, form->arguments.size()))
        signature.parameters.push_back({part.from + shift, part.to + shift});
    if (position.role != Position::Role::Argument)
        return signature;
    // An argument word without a slot gets a note only; `active` stays -1.
    if (position.slot == nullptr) {
        signature.note = form->arguments.empty()
                             ? std::string(info->name) + " takes no arguments"
                             : "More words than " + std::string(info->name) + " reads";
        return signature;
    }
    // A syntax line can have fewer parts than the form has slots; then nothing is marked active,
    // but the note is still written.
    if (std::size_t(position.slotIndex) < signature.parameters.size()) {
        signature.active = position.slotIndex;
        signature.argument = signature.parameters[std::size_t(position.slotIndex)];
    }
    signature.note = SlotLabel(*form, std::size_t(position.slotIndex)) + ": " +
                     SlotText(*position.slot, dialect);
    return signature;
}

} // namespace velmo
