#include "check/ActionArguments.h"

#include "language/Limits.h"

namespace velmo {

std::uint32_t ActionArguments::WordAtByte(std::size_t at) const {
    std::size_t w = 0;
    while (w + 1 < starts.size() && starts[w + 1] <= at)
        ++w;
    return firstWord + std::uint32_t(w);
}

std::uint32_t ActionArguments::WordOf(std::size_t arg) const {
    if (!fromText)
        return firstWord + std::uint32_t(arg);
    return WordAtByte(std::size_t(args[arg].data() - joined.data()));
}

std::uint32_t ActionArguments::SlotWord(int slot) const {
    return binding.Has(slot) ? WordOf(binding.taken[slot].first) : kNoWord;
}

bool ReadActionArguments(const ScriptModel& model, const ScriptAction& action, Dialect dialect,
                         ActionArguments& out) {
    const ActionInfo* info = FindAction(model.kind, dialect, model.Text(action.firstWord));
    if (info == nullptr) {
        out = ActionArguments();
        return false;
    }
    ReadActionArguments(model, action, dialect, *info, out);
    return true;
}

void ReadActionArguments(const ScriptModel& model, const ScriptAction& action, Dialect dialect,
                         const ActionInfo& info, ActionArguments& out) {
    out.action = &info;
    out.form = nullptr;
    out.firstWord = action.firstWord + 1;
    out.words.clear();
    out.starts.clear();
    out.cut = false;
    const std::uint32_t end = action.firstWord + action.wordCount;
    bool quoted = false;
    for (std::uint32_t w = out.firstWord; w < end; ++w)
        quoted = quoted || model.words[w].Quoted();
    // The words after the action, joined as the game joins them: single
    // spaces between them, a word that holds a space put back in quotes.
    std::size_t length = 0;
    for (std::uint32_t w = out.firstWord; w < end; ++w) {
        const std::string_view word = model.Text(w);
        if (!out.words.empty())
            ++length;
        out.starts.push_back(length);
        length += word.size() + (quoted && word.find(' ') != std::string_view::npos ? 2 : 0);
        out.words.push_back(word);
    }
    out.limit = std::size_t(LimitsOf(model.kind, dialect).argumentBytes);
    const Reading reading = info.ReadingIn(dialect);
    // Words the file does not quote hold no blank and start no comment or
    // quote, so a function that splits the joined text again gets them back
    // as they are: they are taken as they are.
    out.fromText =
        quoted || length > out.limit || (reading != Reading::Words && reading != Reading::Custom);
    if (!out.fromText) {
        out.args.assign(out.words.begin(), out.words.end());
    } else {
        JoinArguments(out.words, std::size_t(-1), out.joined);
        out.cut = out.joined.size() > out.limit;
        SplitArguments(std::string_view(out.joined).substr(0, out.limit), reading, out.args);
    }
    out.form = PickForm(info, dialect, out.args);
    if (out.form != nullptr)
        BindArguments(*out.form, out.args, dialect, out.binding);
    else
        out.binding = Binding();
}

} // namespace velmo
