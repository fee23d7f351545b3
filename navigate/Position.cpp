/*
 * Works out what stands at a caret offset in a parsed script: a block name, an event header, an
 * action's name, an argument or an attribute. PositionAt looks up the word at the caret by walking
 * its segment's blocks, events and actions; with no word there, or with a brace, it takes the word
 * before and derives what a word typed next would be. For arguments it also binds the action's
 * line to one of the action's forms and finds the slot concerned. TypedPart then cuts the text
 * before the caret out of that result. A Position holds indexes into the model, so it must be used
 * with the model it was made from.
 */
#include "navigate/Position.h"

#include "language/Limits.h"
#include "navigate/PairLookup.h"

#include <algorithm>
#include <string>
#include <vector>

namespace velmo {

namespace {

using Role = Position::Role;

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// Only bytes 33 to 127 belong to words; control characters, the space and every byte from 128 up
// separate them.
bool IsBlank(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 32 || byte >= 128;
}

// The segment whose words hold word `word`.
std::uint32_t SegmentOfWord(const ScriptModel& model, std::uint32_t word) {
    // Needs the segments sorted by `firstWord`. The search stops at the first segment that starts
    // after `word`, and the one before it holds the word: with starts 0, 10 and 25, word 10 stops
    // at the third and gives index 1.
    const auto after = std::upper_bound(
        model.segments.begin(), model.segments.end(), word,
        [](std::uint32_t w, const ScriptSegment& segment) { return w < segment.firstWord; });
    return after == model.segments.begin() ? 0 : std::uint32_t(after - model.segments.begin() - 1);
}

// The blocks a segment holds, [first, end).
struct Span {
    std::uint32_t firstBlock, endBlock;
};

// A segment stores only its first block, so its end is the next segment's first block, or the end
// of all blocks for the last segment. `segment` must be a valid index; Find returns early when the
// model has no segments.
Span BlocksOf(const ScriptModel& model, std::uint32_t segment) {
    const std::uint32_t first = model.segments[segment].firstBlock;
    const std::uint32_t end = segment + 1 < model.segments.size()
                                  ? model.segments[segment + 1].firstBlock
                                  : std::uint32_t(model.blocks.size());
    return {first, end};
}

// What word `word` is, found among its segment's blocks.
struct Found {
    Role role = Role::None;
    std::uint32_t block = kNoWord;
    std::uint32_t event = kNoWord;
    std::uint32_t action = kNoWord;
    std::uint32_t index = 0;
    // A brace the model holds: which one.
    enum class Brace : std::uint8_t {
        None,
        BlockOpen,
        BlockClose,
        EventOpen,
        EventClose
    } brace = Brace::None;
};

// Goes from the outside in and records each block and event before testing its words, so a match
// deeper down already carries what encloses it. `word` is a real index, so a brace that is absent
// (kNoWord) matches nothing.
Found Find(const ScriptModel& model, std::uint32_t word) {
    Found found;
    if (model.segments.empty())
        return found;
    const Span span = BlocksOf(model, SegmentOfWord(model, word));
    for (std::uint32_t b = span.firstBlock; b < span.endBlock; ++b) {
        const ScriptBlock& block = model.blocks[b];
        found.block = b;
        if (block.name != kNoWord && word >= block.name && word < block.name + block.nameCount) {
            found.role = Role::BlockName;
            found.index = word - block.name;
            return found;
        }
        if (block.open == word) {
            found.brace = Found::Brace::BlockOpen;
            return found;
        }
        if (block.close == word) {
            found.brace = Found::Brace::BlockClose;
            return found;
        }
        for (std::uint32_t e = block.firstEvent; e < block.firstEvent + block.eventCount; ++e) {
            const ScriptEvent& event = model.events[e];
            found.event = e;
            if (word >= event.firstHeaderWord &&
                word < event.firstHeaderWord + event.headerWordCount) {
                found.role = Role::EventHeader;
                found.index = word - event.firstHeaderWord;
                return found;
            }
            if (event.open == word) {
                found.brace = Found::Brace::EventOpen;
                return found;
            }
            if (event.close == word) {
                found.brace = Found::Brace::EventClose;
                return found;
            }
            for (std::uint32_t a = event.firstAction; a < event.firstAction + event.actionCount;
                 ++a) {
                const ScriptAction& action = model.actions[a];
                if (word >= action.firstWord && word < action.firstWord + action.wordCount) {
                    found.action = a;
                    found.index = word - action.firstWord;
                    // In an event of attributes the first word of a line is an attribute like the
                    // rest; elsewhere word 0 names the action and the later ones are its
                    // arguments.
                    found.role = event.attributes   ? Role::Attribute
                                 : found.index == 0 ? Role::ActionName
                                                    : Role::Argument;
                    return found;
                }
            }
        }
    }
    // `found` still holds the last block and event walked through, so a word that matched nothing
    // gets a fresh result instead.
    return Found{};
}

// Whether a line break stands in the bytes [from, to).
bool LineBreakIn(std::string_view bytes, std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to && at < bytes.size(); ++at)
        if (IsLineEnd(bytes[at]))
            return true;
    return false;
}

// Whether `offset`, in the blanks after a word ending at `from`, stands
// inside a comment, as the game's tokens read them.
bool InComment(std::string_view bytes, std::size_t from, std::size_t offset) {
    std::size_t at = from;
    while (at < offset) {
        if (IsBlank(bytes[at])) {
            ++at;
            continue;
        }
        if (bytes.substr(at, 2) == "//") {
            while (at < offset && !IsLineEnd(bytes[at]))
                ++at;
            return at == offset;
        }
        if (bytes.substr(at, 2) == "/*") {
            const std::size_t close = bytes.find("*/", at + 2);
            if (close == std::string_view::npos || close + 2 > offset)
                return true;
            at = close + 2;
            continue;
        }
        // A word the model does not hold (one the reading passed over).
        ++at;
    }
    return false;
}

// The action's arguments as its function reads them, and the slots they
// fill.
struct Arguments {
    // The steps of Bind in order, each filled from the one before. `args` is split from `text`, so
    // `text` must not change while `args` is in use.
    std::vector<std::string_view> words;
    std::string text;
    std::vector<std::string_view> args;
    Binding binding;
};

// The words are joined into one text under the byte limit of this file kind and dialect and then
// split again as the action reads it, so the arguments need not match the written words one for
// one. `out` must be fresh, since words are appended. `form` becomes null when no form fits, and
// the binding then stays empty.
void Bind(const ScriptModel& model, const ScriptAction& action, const ActionInfo& info,
          Dialect dialect, Arguments& out, const ActionForm*& form) {
    for (std::uint32_t w = action.firstWord + 1; w < action.firstWord + action.wordCount; ++w)
        out.words.push_back(model.Text(w));
    JoinArguments(out.words, LimitsOf(model.kind, dialect).argumentBytes, out.text);
    SplitArguments(out.text, info.ReadingIn(dialect), out.args);
    form = PickForm(info, dialect, out.args);
    if (form != nullptr)
        BindArguments(*form, out.args, dialect, out.binding);
}

// The slot argument `argument` (from 0) fills, or the one a next argument
// would fill when it is the first past the last.
int SlotOf(const ActionForm& form, const Binding& binding, std::uint32_t argument) {
    for (std::size_t s = 0; s < form.arguments.size(); ++s) {
        const Binding::Taken& taken = binding.taken[s];
        // A slot can take several arguments in a row: with `first` 1 and `count` 2 it owns
        // arguments 1 and 2.
        if (taken.count > 0 && argument >= taken.first && argument < taken.first + taken.count)
            return int(s);
    }
    // A word not yet written: the first slot still empty whose flag, if it
    // follows one, is there; else a repeating slot that took the last word.
    for (std::size_t s = 0; s < form.arguments.size(); ++s) {
        const ArgSlot& slot = form.arguments[s];
        if (binding.taken[s].count > 0 || slot.presence == Presence::Flag)
            continue;
        if (slot.after >= 0 && !binding.Has(slot.after))
            continue;
        return int(s);
    }
    for (std::size_t s = 0; s < form.arguments.size(); ++s)
        if (form.arguments[s].Repeats() && binding.taken[s].count > 0)
            return int(s);
    return -1;
}

// `position.action` must be set. `info` is filled for any known action, but the form and slot only
// when the caret is on or at an argument; an unknown action or a line that fits no form leaves the
// rest untouched.
void DescribeAction(const ScriptModel& model, Dialect dialect, Position& position) {
    const ScriptAction& action = model.actions[position.action];
    position.info = FindAction(model.kind, dialect, model.Text(action.firstWord));
    if (position.info == nullptr || position.role != Role::Argument)
        return;
    Arguments arguments;
    Bind(model, action, *position.info, dialect, arguments, position.form);
    if (position.form == nullptr)
        return;
    // A whole-text function reads every word as its one argument.
    const bool whole = position.info->ReadingIn(dialect) == Reading::Whole;
    // Word 0 of the line is the action's name, so index 3 is argument 2. The role Argument implies
    // an index of at least 1, so the subtraction cannot wrap.
    const std::uint32_t argument = whole ? 0 : position.index - 1;
    position.slotIndex = SlotOf(*position.form, arguments.binding, argument);
    if (position.slotIndex >= 0)
        position.slot = &position.form->arguments[std::size_t(position.slotIndex)];
}

} // namespace

Position PositionAt(const ScriptModel& model, Dialect dialect, std::size_t offset, bool pastWord) {
    Position position;
    position.file = model.kind;
    // An offset past the end is taken as the end, which keeps the byte reads in InComment within
    // the text.
    position.offset = std::min(offset, model.bytes.size());
    offset = position.offset;
    position.wordStart = position.wordEnd = offset;
    const std::string_view bytes = model.bytes;

    std::uint32_t word = WordAtCaret(model, offset);
    // Past the word that ends here, blanks follow it: what comes is the next.
    if (pastWord && word != kNoWord &&
        std::size_t(model.words[word].offset) + model.words[word].length == offset)
        word = kNoWord;
    if (word != kNoWord) {
        const ScriptWord& w = model.words[word];
        position.word = word;
        position.wordStart = w.offset;
        position.wordEnd = std::size_t(w.offset) + w.length;
        // The caret is inside once past the opening quote and before the word's end. For `"ab"` at
        // 10 that is 11 to 13; at the end itself it counts only if the quote was never closed, as
        // text typed there would still join the string.
        position.inQuote = w.Quoted() && offset > w.offset &&
                           (offset < position.wordEnd || (w.flags & ScriptWord::kUnclosed));
        const Found found = Find(model, word);
        position.role = found.role;
        position.block = found.block;
        position.event = found.event;
        position.action = found.action;
        position.index = found.index;
        if (found.brace != Found::Brace::None) {
            // A brace is no word of a name or action: what follows it is.
            position.word = kNoWord;
            // Falls through to the lookup by the word before, which fills in the role for the
            // place beside the brace.
            position.wordStart = position.wordEnd = offset;
        } else {
            if (position.action != kNoWord)
                DescribeAction(model, dialect, position);
            return position;
        }
    }

    // Between words: what the word before says a word typed here would be.
    const auto after =
        std::upper_bound(model.words.begin(), model.words.end(), offset,
                         [](std::size_t at, const ScriptWord& w) { return at <= w.offset; });
    if (after == model.words.begin()) {
        position.inComment = InComment(bytes, 0, offset);
        position.role = position.inComment ? Role::None : Role::BlockName;
        return position;
    }
    const std::uint32_t before = std::uint32_t(after - model.words.begin() - 1);
    const ScriptWord& previous = model.words[before];
    const std::size_t previousEnd = std::size_t(previous.offset) + previous.length;
    position.inComment = InComment(bytes, previousEnd, offset);
    if (position.inComment)
        return position;
    // Matters only after an action or attribute word, where a line break ends the line's action.
    const bool newLine = LineBreakIn(bytes, previousEnd, offset);
    const Found found = Find(model, before);
    // `action` is left out here on purpose of the line rule below: it is carried over only when
    // the caret is still on the action's line.
    position.block = found.block;
    position.event = found.event;
    // After a brace the brace alone decides. An opened block or a closed event expects an event
    // header in the same block, so the event is cleared; a closed block expects a new block, so
    // both are cleared.
    switch (found.brace) {
    case Found::Brace::BlockOpen:
    case Found::Brace::EventClose:
        position.role = Role::EventHeader;
        position.event = kNoWord;
        return position;
    case Found::Brace::BlockClose:
        position.role = Role::BlockName;
        position.block = kNoWord;
        position.event = kNoWord;
        return position;
    case Found::Brace::EventOpen:
        position.role = model.events[found.event].attributes ? Role::Attribute : Role::ActionName;
        return position;
    case Found::Brace::None:
        break;
    }
    switch (found.role) {
    // The word before belongs to no block the model holds, so a new block is assumed to start
    // here.
    case Role::None:
        position.role = Role::BlockName;
        return position;
    case Role::BlockName: {
        const ScriptBlock& block = model.blocks[found.block];
        if (block.open != kNoWord && model.words[block.open].offset < offset) {
            position.role = Role::EventHeader;
        } else if (model.dialect == Dialect::Extended && model.kind == ScriptKind::Ai) {
            // Every word before the "{" is one more name of the block.
            position.role = Role::BlockName;
            position.index = found.index + 1;
        } else {
            // In the other dialect and in level scripts no further name is offered once the block
            // has one.
            position.role = Role::None;
        }
        return position;
    }
    case Role::EventHeader: {
        const ScriptEvent& event = model.events[found.event];
        // The header goes on until its "{" lies before the caret; a caret right at the brace still
        // counts as header. After `trigger foo` the next word has index 2.
        if (event.open == kNoWord || model.words[event.open].offset >= offset) {
            position.role = Role::EventHeader;
            position.index = found.index + 1;
        } else {
            position.role = event.attributes ? Role::Attribute : Role::ActionName;
        }
        return position;
    }
    case Role::ActionName:
    case Role::Argument:
    case Role::Attribute:
        if (newLine) {
            position.role = found.role == Role::Attribute ? Role::Attribute : Role::ActionName;
            return position;
        }
        // On the same line the caret continues the action. After `name a` the index is 2, so
        // argument 1 is looked up; if more words follow the caret, that is the next written one
        // and its slot is reported, otherwise SlotOf picks the slot a new word would fill.
        position.action = found.action;
        position.index = found.index + 1;
        position.role = found.role == Role::Attribute ? Role::Attribute : Role::Argument;
        if (position.role == Role::Argument)
            DescribeAction(model, dialect, position);
        return position;
    }
    return position;
}

// The part of the word left of the caret, without its opening quote: for `"guard"` at 20 and a
// caret at 23 it is `gu`.
std::string_view TypedPart(const ScriptModel& model, const Position& position) {
    if (!position.OnWord())
        return {};
    const ScriptWord& word = model.words[position.word];
    std::size_t start = word.offset;
    if (word.Quoted())
        ++start;
    // A caret before or right after the opening quote has nothing typed yet; without this test the
    // length below would wrap around.
    if (position.offset <= start)
        return {};
    return model.bytes.substr(start, position.offset - start);
}

} // namespace velmo
