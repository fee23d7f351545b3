/*
 * Answers a language client's requests about a served pair of scripts: hover, signature help,
 * completion, definition, references, highlights, rename and symbols. A request typically takes
 * the models from the pair's workspace, hands them with a byte offset to a lookup, and turns the
 * offsets or words found into JSON in the client's coordinates. Script text is bytes, so it goes
 * through BytesToClient on the way out, and names and queries from the client through
 * BytesFromClient on the way in. What ClientAbilities::Read finds decides between markdown and
 * plain text and sets the shape of symbols and signature parameters.
 */
#include "lsp/Features.h"

#include "check/Words.h"
#include "help/LanguageHover.h"
#include "help/Signature.h"
#include "language/Names.h"
#include "language/Vocabulary.h"
#include "lsp/Text.h"
#include "lsp/Uri.h"
#include "navigate/ContextEntries.h"
#include "navigate/Outline.h"
#include "navigate/PairLookup.h"
#include "navigate/Position.h"

#include <algorithm>
#include <cstdio>

namespace velmo::lsp {

namespace {

// The protocol's kinds.
namespace completion_kind {
constexpr int kFunction = 3, kProperty = 10, kValue = 12, kKeyword = 14, kReference = 18,
              kClass = 7, kEvent = 23;
}
namespace symbol_kind {
constexpr int kClass = 5, kEvent = 24;
}
namespace highlight_kind {
constexpr int kRead = 2, kWrite = 3;
}

// The most items one completion answer lists: past them the list is told
// incomplete, and the client asks again as the word grows, for those that
// begin with what has been typed, then those that hold it.
constexpr std::size_t kMostItems = 200;

// The most symbols one workspace/symbol answer lists: a query of a letter or
// two over a pair of many thousand blocks asks for a start, not the lot.
constexpr std::size_t kMostSymbols = 5000;

// Yields a shared null for a missing name or a value that is no object, so calls can be nested
// down a path of which any step may be absent. The result refers into `object`, which must outlive
// it.
const Json& Field(const Json& object, const char* name) {
    static const Json kNull;
    if (!object.is_object())
        return kNull;
    const auto found = object.find(name);
    return found == object.end() ? kNull : *found;
}

// Whether the client's list of formats puts markdown before plain text.
bool PrefersMarkdown(const Json& formats) {
    if (!formats.is_array())
        return false;
    // The first format known here decides, and others are passed over: ["plaintext", "markdown"]
    // gives plain text.
    for (const Json& format : formats) {
        if (format == "markdown")
            return true;
        if (format == "plaintext")
            return false;
    }
    return false;
}

// The bytes as markdown that shows them as they are: the characters
// markdown reads escaped, and each line break a line break.
std::string Markdown(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    bool lineStart = true;
    for (const char c : text) {
        if (c == '\n') {
            // Two blanks before the line break make it a hard one; without them markdown would run
            // the lines together into one paragraph.
            out += "  \n";
            lineStart = true;
            continue;
        }
        // The first set is escaped wherever it stands. Dashes, pluses and equals signs form lists
        // or headings only at a line's start, so `a-b` stays as it is while a line `-b` becomes
        // `\-b`.
        const bool special = std::string_view("\\`*_[]<>#|~").find(c) != std::string_view::npos ||
                             (lineStart && (c == '-' || c == '+' || c == '='));
        if (special)
            out += '\\';
        out += c;
        lineStart = false;
    }
    return out;
}

// Escaping comes before the conversion to the client's text; it looks for ASCII characters only,
// so it can work on the raw bytes.
Json Markup(std::string_view bytes, bool markdown) {
    return {{"kind", markdown ? "markdown" : "plaintext"},
            {"value", BytesToClient(markdown ? Markdown(bytes) : std::string(bytes))}};
}

// `from` and `to` are byte offsets into the file `kind`, `to` being the first byte past the range.
// Offsets of the other file would be read against the wrong lines.
Json RangeOf(const ServedPair& pair, ScriptKind kind, std::size_t from, std::size_t to) {
    const LineIndex& lines = pair.Lines(kind);
    return {{"start", WritePosition(lines.PositionOf(from))},
            {"end", WritePosition(lines.PositionOf(to))}};
}

Json LocationOf(const ServedPair& pair, ScriptKind kind, std::size_t from, std::size_t to) {
    return {{"uri", pair.Uri(kind)}, {"range", RangeOf(pair, kind, from, to)}};
}

// The word that stands for a reference: an event's header stands for its
// name (the word after "trigger"), every other reference for its own word.
struct NameWord {
    ScriptKind file = ScriptKind::Ai;
    // An index into the words of `file`'s model. kNoWord means that no word was found, and must be
    // ruled out before the index is used.
    std::uint32_t word = kNoWord;
};

NameWord NameWordOf(PairModels models, const Reference& reference) {
    const ScriptModel& model = models.Of(reference.place.file);
    std::uint32_t word = WordAtCaret(model, reference.place.offset);
    // A header's place starts at "trigger", so for `trigger door` the next word, `door`, is the
    // name.
    if (reference.kind == Reference::Kind::EventHeader && word != kNoWord)
        ++word;
    // The step above can pass the last word when the script ends right after "trigger"; that
    // counts as no word.
    if (word >= model.words.size())
        word = kNoWord;
    return {reference.place.file, word};
}

// `name.word` must not be kNoWord: it is used as an index without a check.
Json WordLocation(const ServedPair& pair, PairModels models, NameWord name) {
    const ScriptWord& word = models.Of(name.file).words[name.word];
    return LocationOf(pair, name.file, word.offset, std::size_t(word.offset) + word.length);
}

// The byte offset where a word's range ends.
std::size_t EndOf(const ScriptModel& model, std::uint32_t word) {
    return std::size_t(model.words[word].offset) + model.words[word].length;
}

// Joins the words with one blank each, whatever stood between them in the script. Control
// characters inside a word become blanks, so the result stays on one line.
std::string ShownWords(const ScriptModel& model, std::uint32_t first, std::uint32_t count) {
    std::string shown;
    for (std::uint32_t w = first; w < first + count; ++w) {
        if (!shown.empty())
            shown += ' ';
        for (const char c : model.Source(model.words[w]))
            shown += static_cast<unsigned char>(c) < 32 ? ' ' : c;
    }
    return shown;
}

// Tries the farthest end first: the closing brace, then the last action, then the opening brace,
// then the header. The later steps serve events that are still being typed and lack their braces.
// The last step needs at least one header word, or its index would fall before the header; callers
// check that.
std::size_t EventEnd(const ScriptModel& model, const ScriptEvent& event) {
    if (event.close != kNoWord)
        return EndOf(model, event.close);
    if (event.actionCount > 0) {
        const ScriptAction& last = model.actions[event.firstAction + event.actionCount - 1];
        return EndOf(model, last.firstWord + last.wordCount - 1);
    }
    if (event.open != kNoWord)
        return EndOf(model, event.open);
    return EndOf(model, event.firstHeaderWord + event.headerWordCount - 1);
}

// The block must have a name. Each candidate is compared with the end of the name, so the result
// never lies before it, which the protocol needs where a symbol's selection must lie inside its
// range.
std::size_t BlockEnd(const ScriptModel& model, const ScriptBlock& block) {
    std::size_t end = EndOf(model, block.name + block.nameCount - 1);
    if (block.close != kNoWord)
        return std::max(end, EndOf(model, block.close));
    if (block.eventCount > 0) {
        const ScriptEvent& last = model.events[block.firstEvent + block.eventCount - 1];
        // EventEnd cannot take an event without header words, so such a last event does not count
        // and the opening brace or the name sets the end.
        if (last.headerWordCount > 0)
            end = std::max(end, EventEnd(model, last));
    }
    if (block.open != kNoWord)
        end = std::max(end, EndOf(model, block.open));
    return end;
}

// The name of `trigger NAME` events: one word the game reads as written,
// with none of the bytes that end a word, quote it or start a comment.
std::string CheckedEventName(std::string_view newName) {
    std::size_t replaced = 0;
    // `replaced` counts the characters that have no 8-bit form. The result is in the files' bytes,
    // while the messages below quote `newName`, which is the client's own text already.
    std::string bytes = BytesFromClient(newName, &replaced);
    if (bytes.empty())
        throw RpcError(kRequestFailed, "an event's name cannot be empty");
    if (replaced > 0)
        throw RpcError(kRequestFailed, "an event's name is 8-bit text: \"" + std::string(newName) +
                                           "\" holds characters above U+00FF");
    // Values up to 32 take in the blank, the tab, line breaks and the other control characters.
    // The cast matters: where char is signed, letters above 127 would be negative and be refused
    // as well.
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) <= 32 || c == '"' || c == '{' || c == '}')
            throw RpcError(kRequestFailed, "an event's name is one word without blanks, quotes "
                                           "or braces: \"" +
                                               std::string(newName) + "\" is none");
    if (bytes.find("//") != std::string::npos || bytes.find("/*") != std::string::npos)
        throw RpcError(kRequestFailed,
                       "\"" + std::string(newName) + "\" holds the start of a comment");
    return bytes;
}

// What a rename at the place renames: the words of the event's name, or
// nothing where the place stands on no event's name.
struct Renamed {
    References found;
    // Starts with `at`, the other places after it. Empty when the place stands on no event's name.
    std::vector<NameWord> words;
    NameWord at; // the word at the place
};

Renamed FindRenamed(ServedPair& pair, ScriptKind kind, std::size_t offset) {
    Workspace& workspace = pair.Work();
    const PairModels models = workspace.Models();
    Renamed renamed;
    renamed.found = FindReferences(models, workspace.dialect(), kind, offset);
    if (renamed.found.what != References::What::Event)
        return renamed;
    const Position position = PositionAt(models.Of(kind), workspace.dialect(), offset);
    // PositionAt may give no word here. The entry is still added, so callers test `at.word` as
    // well as whether `words` is empty.
    renamed.at = {kind, position.word};
    renamed.words.push_back(renamed.at);
    for (const Reference& reference : renamed.found.references) {
        const NameWord name = NameWordOf(models, reference);
        if (name.word == kNoWord)
            continue;
        // The word at the place can be among the references too. Listing it twice would give a
        // rename two edits of the same range, which the protocol forbids.
        if (name.file != renamed.at.file || name.word != renamed.at.word)
            renamed.words.push_back(name);
    }
    return renamed;
}

// The first kMostItems of `entries` by what has been typed: those that
// begin with it (ignoring case), then those that hold it, each in the
// entries' order.
std::vector<ContextEntry> Shortlist(std::vector<ContextEntry> entries, std::string_view typed) {
    // Typed text and names are folded byte by byte in the same way before they are compared, while
    // the entries handed back keep their own spelling.
    std::string folded(typed);
    for (char& c : folded)
        c = FoldNameByte(c);
    std::vector<ContextEntry> starting;
    std::vector<ContextEntry> holding;
    std::string name;
    for (ContextEntry& entry : entries) {
        // Once the names that begin with the typed text fill the list, nothing that comes later
        // could get in, so the rest need no folding.
        if (starting.size() >= kMostItems)
            break;
        name = entry.text;
        for (char& c : name)
            c = FoldNameByte(c);
        // With `do` typed, `Door` is found at 0 and `trapdoor` at 4, so the first goes before the
        // second. Empty typed text is found at 0 in every name, which leaves simply the first
        // kMostItems entries.
        const std::size_t at = name.find(folded);
        if (at == 0)
            starting.push_back(std::move(entry));
        else if (at != std::string::npos && holding.size() < kMostItems)
            holding.push_back(std::move(entry));
    }
    // The names that merely hold the text take the room left over: after 150 that begin with it,
    // at most 50 of these follow.
    for (std::size_t i = 0; i < holding.size() && starting.size() < kMostItems; ++i)
        starting.push_back(std::move(holding[i]));
    return starting;
}

} // namespace

// Whatever the client does not mention ends as null in Field, and that reads as plain text or as
// not supported. The comparisons with `true` accept only a JSON true, so no key has to be checked
// for its type first.
ClientAbilities ClientAbilities::Read(const Json& capabilities) {
    const Json& text = Field(capabilities, "textDocument");
    ClientAbilities abilities;
    abilities.hoverMarkdown = PrefersMarkdown(Field(Field(text, "hover"), "contentFormat"));
    abilities.completionMarkdown = PrefersMarkdown(
        Field(Field(Field(text, "completion"), "completionItem"), "documentationFormat"));
    const Json& signature = Field(Field(text, "signatureHelp"), "signatureInformation");
    abilities.signatureMarkdown = PrefersMarkdown(Field(signature, "documentationFormat"));
    abilities.parameterOffsets =
        Field(Field(signature, "parameterInformation"), "labelOffsetSupport") == true;
    abilities.hierarchicalSymbols =
        Field(Field(text, "documentSymbol"), "hierarchicalDocumentSymbolSupport") == true;
    return abilities;
}

Features::Features() {
    hovers_.Add(std::make_shared<ProblemHover>());
    // The client wraps the lines of its hover window itself.
    hovers_.Add(std::make_shared<LanguageHover>(0));
}

Json Features::Hover(const DocumentPlace& place) const {
    const std::vector<HoverPart> parts = hovers_.At(place.pair.Work(), place.kind, place.offset);
    const std::string text = HoverSources::Joined(parts);
    // Null is the protocol's answer for no hover.
    if (text.empty())
        return nullptr;
    // An answer has one range, so the first part's is given though the text joins all the parts.
    // An empty range is left out.
    const HoverPart& first = parts.front();
    Json hover = {{"contents", Markup(text, abilities_.hoverMarkdown)}};
    if (first.to > first.from)
        hover["range"] = RangeOf(place.pair, place.kind, first.from, first.to);
    return hover;
}

Json Features::SignatureHelp(const DocumentPlace& place) const {
    Workspace& workspace = place.pair.Work();
    const velmo::Signature found =
        SignatureAt(workspace.Model(place.kind), workspace.dialect(), place.offset);
    if (found.text.empty())
        return nullptr;
    Json parameters = Json::array();
    for (const TextRange part : found.parameters) {
        // The protocol counts label offsets in UTF-16 units. BytesToClient makes each byte one
        // Latin-1 character, which is one unit, so the byte offsets in `found.text` can be sent
        // unchanged. Clients without offset support get the parameter's text instead and look for
        // it in the label.
        if (abilities_.parameterOffsets)
            parameters.push_back({{"label", Json::array({part.from, part.to})}});
        else
            parameters.push_back(
                {{"label",
                  BytesToClient(
                      std::string_view(found.text).substr(part.from, part.to - part.from))}});
    }
    Json signature = {{"label", BytesToClient(found.text)}, {"parameters", std::move(parameters)}};
    std::string documentation = found.summary;
    // The blank line goes only between a summary and a note; a note alone starts the text.
    if (!found.note.empty())
        documentation += (documentation.empty() ? "" : "\n\n") + found.note;
    if (!documentation.empty())
        signature["documentation"] = Markup(documentation, abilities_.signatureMarkdown);
    Json help = {{"signatures", Json::array({std::move(signature)})}, {"activeSignature", 0}};
    // A negative index means that no parameter is active, and the key is then left out. It is
    // written both for the whole answer and for the signature, because clients differ in which of
    // the two they read.
    if (found.active >= 0) {
        help["activeParameter"] = found.active;
        help["signatures"][0]["activeParameter"] = found.active;
    }
    return help;
}

Json Features::Completion(const DocumentPlace& place, const Json& context) const {
    Workspace& workspace = place.pair.Work();
    const Dialect dialect = workspace.dialect();
    const ScriptModel& model = workspace.Model(place.kind);
    const Position position = PositionAt(model, dialect, place.offset);
    // Trigger kind 2 means that a typed character asked for the list. A blank is typed all the
    // time, so it brings up a list only where a new argument can start, not inside a word or
    // elsewhere in the script.
    const bool bySpace =
        Field(context, "triggerKind") == 2 && Field(context, "triggerCharacter") == " ";
    if (bySpace && (position.OnWord() || position.role != Position::Role::Argument))
        return Json::array();
    // On a word the edit replaces it from its start to its end, also the part behind the cursor.
    // Elsewhere the range is empty and the edit inserts.
    const std::size_t start = position.OnWord() ? position.wordStart : place.offset;
    const std::size_t end = position.OnWord() ? position.wordEnd : place.offset;
    // Asked for at the word's start, not at the cursor, so the entries do not depend on how far
    // into the word the cursor stands.
    std::vector<ContextEntry> entries =
        ContextEntries(workspace.Models(), workspace.Entities(), dialect, place.kind, start);
    if (entries.empty())
        return Json::array();
    // Taken before the list is cut, since afterwards its length tells nothing: of 5000 entries
    // Shortlist may keep only 30, and the client must still ask again as the word changes. Exactly
    // kMostItems entries count as complete.
    const bool incomplete = entries.size() > kMostItems;
    if (incomplete)
        entries = Shortlist(std::move(entries),
                            position.OnWord() ? TypedPart(model, position) : std::string_view());

    // One kind serves the whole list, as all its items would fill the same position. Positions and
    // argument kinds not named below keep the plain value.
    int kind = completion_kind::kValue;
    switch (position.role) {
    case Position::Role::ActionName:
        kind = completion_kind::kFunction;
        break;
    case Position::Role::EventHeader:
        kind = completion_kind::kEvent;
        break;
    case Position::Role::BlockName:
        kind = completion_kind::kClass;
        break;
    case Position::Role::Attribute:
        kind = completion_kind::kProperty;
        break;
    case Position::Role::Argument:
        // An argument may have no slot to tell what belongs there; the kind then stays the plain
        // value.
        if (position.slot != nullptr) {
            switch (position.slot->kind) {
            case ArgKind::Name:
                kind = completion_kind::kReference;
                break;
            case ArgKind::Block:
                kind = completion_kind::kClass;
                break;
            case ArgKind::TriggerEvent:
                kind = completion_kind::kEvent;
                break;
            case ArgKind::Keyword:
                kind = completion_kind::kKeyword;
                break;
            default:
                break;
            }
        }
        break;
    case Position::Role::None:
        break;
    }
    // Clients match the filter text against what stands in the edit's range. In a quoted word that
    // includes the quotes, so the filter text carries them there. In an unquoted word it is the
    // bare name, even if quotes are added on insertion.
    const bool quotedWord = position.OnWord() && model.words[position.word].Quoted();
    const Json range = RangeOf(place.pair, place.kind, start, end);
    Json items = Json::array();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ContextEntry& entry = entries[i];
        // A name of several words goes in quotes, as does any name typed
        // into a quoted word.
        const bool quote = quotedWord || entry.text.find_first_of(" \t") != std::string::npos;
        const std::string label = BytesToClient(entry.text);
        const std::string inserted = quote ? "\"" + label + "\"" : label;
        char order[24];
        // Clients sort by this text, so the number is padded to keep the entries' own order: 2 and
        // 10 become 000002 and 000010, where bare digits would put 10 first.
        std::snprintf(order, sizeof order, "%06zu", i);
        Json item = {{"label", label},
                     {"kind", kind},
                     {"sortText", order},
                     {"filterText", quotedWord ? inserted : label},
                     {"textEdit", {{"range", range}, {"newText", inserted}}}};
        // An action's or event's syntax line as the detail, its summary as
        // the documentation; for the rest the entry's one line.
        std::string detail = entry.detail;
        std::string documentation;
        if (position.role == Position::Role::ActionName) {
            // A name the vocabulary does not know keeps the entry's own detail and gets no
            // documentation.
            if (const ActionInfo* action = FindAction(place.kind, dialect, entry.text)) {
                const ActionForm* form = action->MainForm(dialect);
                detail = std::string(action->name);
                // An action without a form, or whose syntax is empty or "(none)", shows just its
                // name.
                if (form != nullptr && !form->syntax.empty() && form->syntax != "(none)")
                    detail += " " + std::string(form->syntax);
                documentation = action->summary;
            }
        } else if (position.role == Position::Role::EventHeader) {
            // Looked up by the entry's text as for actions, with the event's parameters in place
            // of a syntax line.
            if (const EventInfo* event = FindEvent(place.kind, dialect, entry.text)) {
                detail = std::string(event->name);
                if (!event->params.empty() && event->params != "(none)")
                    detail += " " + std::string(event->params);
                documentation = event->summary;
            }
        }
        if (!detail.empty())
            item["detail"] = BytesToClient(detail);
        if (!documentation.empty())
            item["documentation"] = Markup(documentation, abilities_.completionMarkdown);
        items.push_back(std::move(item));
    }
    return Json{{"isIncomplete", incomplete}, {"items", std::move(items)}};
}

Json Features::Definition(const DocumentPlace& place) const {
    Workspace& workspace = place.pair.Work();
    const velmo::Definition found = FindDefinition(workspace.Models(), workspace.Entities(),
                                                   workspace.dialect(), place.kind, place.offset);
    const PairModels models = workspace.Models();
    switch (found.outcome) {
    case velmo::Definition::Outcome::Event: {
        // The event's header, its words from "trigger" to its name.
        const ScriptModel& model = models.Of(found.place.file);
        const std::uint32_t first = WordAtCaret(model, found.place.offset);
        std::size_t end = std::size_t(found.place.offset) + found.place.length;
        // If no word follows "trigger", the end stays that of the place itself.
        if (first != kNoWord && first + 1 < model.words.size())
            end = EndOf(model, first + 1);
        return LocationOf(place.pair, found.place.file, found.place.offset, end);
    }
    case velmo::Definition::Outcome::Block:
        return LocationOf(place.pair, found.place.file, found.place.offset,
                          std::size_t(found.place.offset) + found.place.length);
    case velmo::Definition::Outcome::MapEntity: {
        const PairMap* map = workspace.Map();
        // Without a map, or with an index beyond its entities, there is nowhere to go, and the
        // answer is null.
        if (map == nullptr || found.entity >= map->entities.size())
            return nullptr;
        // The entity's opening brace, on its line of the map.
        const Json at = {{"line", map->entities.Line(found.entity) - 1}, {"character", 0}};
        const Json after = {{"line", map->entities.Line(found.entity) - 1}, {"character", 1}};
        return Json{{"uri", UriOfPath(map->path)}, {"range", {{"start", at}, {"end", after}}}};
    }
    // A block that is missing has no place to show, so it is answered like no definition at all.
    case velmo::Definition::Outcome::None:
    case velmo::Definition::Outcome::MissingBlock:
        break;
    }
    return nullptr;
}

Json Features::References(const DocumentPlace& place, bool includeDeclaration) const {
    Workspace& workspace = place.pair.Work();
    const PairModels models = workspace.Models();
    const velmo::References found =
        FindReferences(models, workspace.dialect(), place.kind, place.offset);
    // Null says that the place has no references to look for. If it has some but the filters below
    // drop them all, the answer is an empty list.
    if (found.what == velmo::References::What::Nothing)
        return nullptr;
    Json locations = Json::array();
    for (const Reference& reference : found.references) {
        // Only references of kind Argument are uses; every other kind counts as a declaration.
        if (!includeDeclaration && reference.kind != Reference::Kind::Argument)
            continue;
        const NameWord name = NameWordOf(models, reference);
        // A reference whose name word cannot be found is dropped, as WordLocation needs a valid
        // index.
        if (name.word != kNoWord)
            locations.push_back(WordLocation(place.pair, models, name));
    }
    return locations;
}

Json Features::DocumentHighlight(const DocumentPlace& place) const {
    Workspace& workspace = place.pair.Work();
    const PairModels models = workspace.Models();
    const velmo::References found =
        FindReferences(models, workspace.dialect(), place.kind, place.offset);
    if (found.what == velmo::References::What::Nothing)
        return nullptr;
    Json highlights = Json::array();
    for (const Reference& reference : found.references) {
        // The answer carries ranges without a URI, so places in the pair's other file cannot be
        // told apart and must be left out.
        if (reference.place.file != place.kind)
            continue;
        const NameWord name = NameWordOf(models, reference);
        if (name.word == kNoWord)
            continue;
        const ScriptWord& word = models.Of(name.file).words[name.word];
        // Arguments, which use the name, are shown as reads, and the places that declare it as
        // writes.
        highlights.push_back(
            {{"range",
              RangeOf(place.pair, place.kind, word.offset, std::size_t(word.offset) + word.length)},
             {"kind", reference.kind == Reference::Kind::Argument ? highlight_kind::kRead
                                                                  : highlight_kind::kWrite}});
    }
    return highlights;
}

Json Features::PrepareRename(const DocumentPlace& place) const {
    const Renamed renamed = FindRenamed(place.pair, place.kind, place.offset);
    // The same test that Rename makes, so the client is not led to ask for a new name where Rename
    // would refuse the place. Rename can still refuse the name itself.
    if (renamed.words.empty() || renamed.at.word == kNoWord)
        return nullptr;
    const ScriptModel& model = place.pair.Work().Model(place.kind);
    const ScriptWord& word = model.words[renamed.at.word];
    return {{"range",
             RangeOf(place.pair, place.kind, word.offset, std::size_t(word.offset) + word.length)},
            {"placeholder", BytesToClient(model.Text(word))}};
}

Json Features::Rename(const DocumentPlace& place, std::string_view newName) const {
    const Renamed renamed = FindRenamed(place.pair, place.kind, place.offset);
    if (renamed.words.empty() || renamed.at.word == kNoWord)
        throw RpcError(kRequestFailed,
                       "only the name of an event `trigger NAME` is renamed, with the trigger "
                       "lines that fire it: here stands none");
    // Checked before any edit is made, so a bad name changes nothing. From here on `name` is in
    // the files' bytes and needs BytesToClient wherever it goes into an answer or a message.
    const std::string name = CheckedEventName(newName);
    Workspace& workspace = place.pair.Work();
    const PairModels models = workspace.Models();
    // The event's block must not have an event of the new name already.
    if (!NamesEqual(name, renamed.found.name))
        for (const ScriptModel* model : {&models.ai, &models.level})
            for (std::uint32_t b = 0; b < model->blocks.size(); ++b) {
                // Blocks of both files are searched, since the name can be taken in either. The
                // search is skipped when the new name equals the old one by NamesEqual, because
                // the event being renamed would itself be found and refuse the rename.
                const ScriptBlock& block = model->blocks[b];
                if (BlockNameWord(*model, block, renamed.found.block) != kNoWord &&
                    TriggerEventOf(*model, b, name) != kNoWord)
                    throw RpcError(kRequestFailed,
                                   "block " + BytesToClient(Quote(renamed.found.block)) +
                                       " has an event " + BytesToClient(Quote("trigger " + name)) +
                                       " already");
            }
    Json changes = Json::object();
    for (const NameWord& renamedWord : renamed.words) {
        const ScriptModel& model = models.Of(renamedWord.file);
        const ScriptWord& word = model.words[renamedWord.word];
        // The edit replaces the whole word, its quotes included, so a quoted name gets its quotes
        // back.
        const std::string text = word.Quoted() ? "\"" + name + "\"" : name;
        // Indexing adds a null for a file not seen before, which the next step makes a list. Only
        // files with something to change therefore appear in the answer.
        Json& edits = changes[place.pair.Uri(renamedWord.file)];
        if (edits.is_null())
            edits = Json::array();
        edits.push_back({{"range", RangeOf(place.pair, renamedWord.file, word.offset,
                                           std::size_t(word.offset) + word.length)},
                         {"newText", BytesToClient(text)}});
    }
    return Json{{"changes", std::move(changes)}};
}

Json Features::DocumentSymbols(ServedPair& pair, ScriptKind kind) const {
    const ScriptModel& model = pair.Work().Model(kind);
    Json symbols = Json::array();
    for (const ScriptBlock& block : model.blocks) {
        if (block.name == kNoWord)
            continue;
        // A header of several names is one symbol that shows them all.
        const std::uint32_t lastName = block.name + block.nameCount - 1;
        const ScriptWord& name = model.words[block.name];
        const std::string blockName = BytesToClient(ShownWords(model, block.name, block.nameCount));
        // The selection covers the names alone, from the first to the last, while the block's
        // range further down starts at the same offset and runs to BlockEnd.
        const Json selection = RangeOf(pair, kind, name.offset, EndOf(model, lastName));
        Json events = Json::array();
        for (const ScriptEvent& event : model.Events(block)) {
            // Without header words there is nothing to name the symbol by, and both the header's
            // end and EventEnd would count back to a word before it.
            if (event.headerWordCount == 0)
                continue;
            const std::size_t start = model.words[event.firstHeaderWord].offset;
            const std::size_t headerEnd =
                EndOf(model, event.firstHeaderWord + event.headerWordCount - 1);
            const std::string header =
                BytesToClient(ShownWords(model, event.firstHeaderWord, event.headerWordCount));
            const Json headerRange = RangeOf(pair, kind, start, headerEnd);
            // The range must contain the header's range, which is sent as the selection, so it
            // never ends before the header does.
            const Json range =
                RangeOf(pair, kind, start, std::max(headerEnd, EventEnd(model, event)));
            // A client that takes nested symbols gets events as children of their block. Others
            // get a flat list, where the block's name in `containerName` is what ties an event to
            // it.
            if (abilities_.hierarchicalSymbols)
                events.push_back({{"name", header},
                                  {"kind", symbol_kind::kEvent},
                                  {"range", range},
                                  {"selectionRange", headerRange}});
            else
                events.push_back({{"name", header},
                                  {"kind", symbol_kind::kEvent},
                                  {"containerName", blockName},
                                  {"location", {{"uri", pair.Uri(kind)}, {"range", range}}}});
        }
        const Json range = RangeOf(pair, kind, name.offset, BlockEnd(model, block));
        if (abilities_.hierarchicalSymbols) {
            symbols.push_back({{"name", blockName},
                               {"kind", symbol_kind::kClass},
                               {"range", range},
                               {"selectionRange", selection},
                               {"children", std::move(events)}});
        } else {
            symbols.push_back({{"name", blockName},
                               {"kind", symbol_kind::kClass},
                               {"location", {{"uri", pair.Uri(kind)}, {"range", range}}}});
            // In the flat form the events follow directly after their block, in script order.
            for (Json& event : events)
                symbols.push_back(std::move(event));
        }
    }
    return symbols;
}

Json Features::WorkspaceSymbols(std::span<ServedPair* const> pairs, std::string_view query) const {
    Json symbols = Json::array();
    // The outline's names are file bytes, so the query is turned into bytes once for all pairs.
    const std::string bytes = BytesFromClient(query);
    for (ServedPair* pair : pairs) {
        const PairModels models = pair->Work().Models();
        // Built anew from the current models for each pair and request, so no outline has to be
        // kept in step with edits.
        const Outline outline = Outline::Build(models);
        for (const std::uint32_t index : outline.Filter(bytes)) {
            // The limit holds for all pairs together: once it is reached, the pairs that remain
            // are not looked at.
            if (symbols.size() >= kMostSymbols)
                return symbols;
            const Outline::Entry& entry = outline[index];
            const ScriptModel& model = models.Of(entry.place.file);
            // A block's location ends with its own place. For an event the end is moved below to
            // the last word of its header, so the location shows the header and not the actions.
            std::size_t end = std::size_t(entry.place.offset) + entry.place.length;
            Json symbol;
            // An entry without an event index stands for the block itself; otherwise the index
            // picks the event in the model of the entry's file.
            if (entry.event == kNoWord) {
                symbol = {{"name", BytesToClient(outline.Name(entry))},
                          {"kind", symbol_kind::kClass}};
            } else {
                const ScriptEvent& event = model.events[entry.event];
                end = EndOf(model, event.firstHeaderWord + event.headerWordCount - 1);
                symbol = {{"name", BytesToClient(outline.Header(entry))},
                          {"kind", symbol_kind::kEvent},
                          {"containerName", BytesToClient(outline.Name(entry))}};
            }
            symbol["location"] = LocationOf(*pair, entry.place.file, entry.place.offset, end);
            symbols.push_back(std::move(symbol));
        }
    }
    return symbols;
}

} // namespace velmo::lsp
