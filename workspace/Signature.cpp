/*
 * Builds the signature line for the action at an offset and picks the parameter that the place
 * fills. SignatureAt takes the position from the checked model, joins the action's name with its
 * form's syntax and lets Groups cut that syntax into ranges, which it moves to the label's own
 * bytes. For an argument it then seeks the group that names the slot and falls back to a place by
 * number.
 */
#include "workspace/Signature.h"

#include "language/Vocabulary.h"
#include "navigate/Position.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <string_view>

namespace velmo {

namespace {

// The groups of a syntax line: "<...>" and "[...]" (nesting counted), and
// "(...)" (as in "(any)"); each as [start, end) of `syntax`.
std::vector<std::pair<std::size_t, std::size_t>> Groups(std::string_view syntax) {
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    std::size_t at = 0;
    while (at < syntax.size()) {
        const char open = syntax[at];
        const char close = open == '<' ? '>' : open == '[' ? ']' : open == '(' ? ')' : 0;
        if (close == 0) {
            ++at;
            continue;
        }
        // Just the bracket kind that opened the group is counted, so `[a [b]]` is one group and
        // `[<a>]` does not also give `<a>`. A group left open runs to the end of the syntax.
        int depth = 0;
        std::size_t end = at;
        for (; end < syntax.size(); ++end) {
            if (syntax[end] == open)
                ++depth;
            else if (syntax[end] == close && --depth == 0)
                break;
        }
        end = std::min(end + 1, syntax.size());
        if (syntax.substr(at, end - at) != "(none)")
            groups.emplace_back(at, end);
        at = end;
    }
    return groups;
}

bool IsNameByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether `name` stands in `group` as a word of its own.
bool Names(std::string_view group, std::string_view name) {
    // The search goes on after a failed match, since in `<name_a name>` the name first turns up
    // inside a longer word.
    for (std::size_t at = group.find(name); at != std::string_view::npos;
         at = group.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        if ((at == 0 || !IsNameByte(group[at - 1])) &&
            (end == group.size() || !IsNameByte(group[end])))
            return true;
    }
    return false;
}

} // namespace

std::optional<ActionSignature> SignatureAt(Workspace& workspace, ScriptKind file,
                                           std::size_t offset) {
    const Dialect dialect = workspace.dialect();
    const Position position = PositionAt(workspace.Model(file), dialect, offset);
    if (position.inComment || position.info == nullptr ||
        (position.role != Position::Role::ActionName && position.role != Position::Role::Argument))
        return std::nullopt;
    const ActionForm* form =
        position.form != nullptr ? position.form : position.info->MainForm(dialect);
    if (form == nullptr)
        return std::nullopt;
    ActionSignature signature;
    signature.label = std::string(position.info->name);
    signature.summary = std::string(position.info->summary);
    // For `trigger`, 7 bytes long, the syntax starts at 8, so its group [0, 6) becomes [8, 14) of
    // the label.
    const std::size_t syntaxStart = signature.label.size() + 1;
    if (!form->syntax.empty() && form->syntax != "(none)") {
        signature.label += ' ';
        signature.label += form->syntax;
        for (const auto& [start, end] : Groups(form->syntax))
            signature.parameters.emplace_back(syntaxStart + start, syntaxStart + end);
    }
    if (position.role != Position::Role::Argument || signature.parameters.empty())
        return signature;
    const int count = int(signature.parameters.size());
    // The group that names the slot; else the slot's place, or the
    // argument's, among the groups (the last for words past them).
    // A repeating slot's later words go to the last group that names it
    // ("<music_file> [music_file ...]").
    if (position.slot != nullptr) {
        // In `<music_file> [music_file ...]` with slotIndex 0, index 1 gives 0 > 0 and stops at
        // group 0; index 2 gives 1 > 0, so the loop runs on to group 1.
        const bool later = position.slot->Repeats() && int(position.index) - 1 > position.slotIndex;
        for (int g = 0; g < count; ++g) {
            const auto [start, end] = signature.parameters[std::size_t(g)];
            if (!Names(std::string_view(signature.label).substr(start, end - start),
                       position.slot->name))
                continue;
            signature.active = g;
            if (!later)
                break;
        }
    }
    if (signature.active < 0) {
        // Index 1 is the first argument, place 0. The early return above leaves `count` at least
        // 1, which the clamp's bounds need.
        const int place = position.slotIndex >= 0 ? position.slotIndex : int(position.index) - 1;
        signature.active = std::clamp(place, 0, count - 1);
    }
    return signature;
}

} // namespace velmo
