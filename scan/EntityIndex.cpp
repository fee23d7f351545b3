#include "scan/EntityIndex.h"

#include <algorithm>
#include <cstring>

namespace velmo {

char FoldNameByte(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && FoldNameByte(a[i]) != FoldNameByte(b[i]))
            return false;
    return true;
}

std::uint64_t NameHash(std::string_view name) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(FoldNameByte(c));
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

namespace {

constexpr std::string_view kKeyNames[EntityIndex::kKeyCount] = {"classname", "ainame", "targetname",
                                                                "scriptname"};

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

// Whether the byte at `at` is the first on its line but for blanks and tabs.
bool FirstOnLine(const char* data, std::size_t at) {
    for (; at > 0; --at) {
        const char c = data[at - 1];
        if (IsLineEnd(c))
            return true;
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
}

int KeyOf(std::string_view key) {
    for (std::size_t k = 0; k < EntityIndex::kKeyCount; ++k)
        if (NamesEqual(key, kKeyNames[k]))
            return static_cast<int>(k);
    return -1;
}

// The end of a quoted text whose first byte is at `from`: its closing quote,
// or the end of its line when it has none.
std::size_t QuotedEnd(const char* data, std::size_t size, std::size_t from) {
    while (from < size && data[from] != '"' && !IsLineEnd(data[from]))
        ++from;
    return from;
}

// Passes over the body of a brush or patch whose "{" ends just before
// `from`, with the braces nested in it; returns the place after its "}".
// Only braces first on their lines count, so a texture or comment holding
// one changes nothing. The search jumps from brace to brace.
std::size_t SkipNested(const char* data, std::size_t size, std::size_t from) {
    std::size_t level = 1;
    std::size_t nextClose = 0;
    bool closeKnown = false;
    while (level > 0 && from < size) {
        if (!closeKnown || nextClose < from) {
            const void* close = std::memchr(data + from, '}', size - from);
            nextClose =
                close ? static_cast<std::size_t>(static_cast<const char*>(close) - data) : size;
            closeKnown = true;
        }
        const void* open = std::memchr(data + from, '{', nextClose - from);
        if (open != nullptr) {
            const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(open) - data);
            from = at + 1;
            if (FirstOnLine(data, at))
                ++level;
            continue;
        }
        if (nextClose == size)
            return size;
        from = nextClose + 1;
        if (FirstOnLine(data, nextClose))
            --level;
    }
    return from;
}

} // namespace

EntityIndex EntityIndex::Build(std::string_view bytes) {
    EntityIndex index;
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t at = 0;
    bool inEntity = false;
    while (at < size) {
        const char c = data[at];
        if (IsBlank(c)) {
            ++at;
        } else if (c == '/' && at + 1 < size && data[at + 1] == '/') {
            while (at < size && !IsLineEnd(data[at]))
                ++at;
        } else if (c == '{') {
            ++at;
            if (inEntity) {
                at = SkipNested(data, size, at);
            } else {
                inEntity = true;
                index.entities_.push_back({at - 1, {}});
            }
        } else if (c == '}') {
            ++at;
            inEntity = false;
        } else if (c == '"') {
            const std::size_t keyStart = at + 1;
            const std::size_t keyEnd = QuotedEnd(data, size, keyStart);
            at = keyEnd;
            if (keyEnd == size || data[keyEnd] != '"')
                continue;
            ++at;
            if (!inEntity)
                continue;
            // The value follows on the same line.
            while (at < size && (data[at] == ' ' || data[at] == '\t'))
                ++at;
            if (at == size || data[at] != '"')
                continue;
            const std::size_t valueStart = at + 1;
            const std::size_t valueEnd = QuotedEnd(data, size, valueStart);
            at = valueEnd < size && data[valueEnd] == '"' ? valueEnd + 1 : valueEnd;
            const int key = KeyOf(std::string_view(data + keyStart, keyEnd - keyStart));
            if (key >= 0)
                index.Add(index.entities_.size() - 1, static_cast<Key>(key),
                          std::string_view(data + valueStart, valueEnd - valueStart));
        } else {
            while (at < size && !IsBlank(data[at]))
                ++at;
        }
    }
    index.MakeTables();
    return index;
}

void EntityIndex::Add(std::size_t entity, Key key, std::string_view value) {
    const Text text{names_.size(), value.size(), true};
    names_ += value;
    const std::size_t k = static_cast<std::size_t>(key);
    Text& first = entities_[entity].values[k];
    if (!first.present)
        first = text;
    tables_[k].entries.push_back({NameHash(value), text, static_cast<std::uint32_t>(entity)});
}

void EntityIndex::MakeTables() {
    for (Table& table : tables_) {
        std::size_t slots = 16;
        while (slots < table.entries.size() * 2)
            slots *= 2;
        table.slots.assign(slots, 0);
        const std::size_t mask = slots - 1;
        for (std::size_t e = 0; e < table.entries.size(); ++e) {
            std::size_t slot = table.entries[e].hash & mask;
            while (table.slots[slot] != 0)
                slot = (slot + 1) & mask;
            table.slots[slot] = static_cast<std::uint32_t>(e + 1);
        }
    }
}

void EntityIndex::clear() {
    *this = EntityIndex();
}

std::string_view EntityIndex::Value(std::size_t entity, Key key) const {
    return View(entities_[entity].values[static_cast<std::size_t>(key)]);
}

bool EntityIndex::Has(Key key, std::string_view name) const {
    const Table& table = tables_[static_cast<std::size_t>(key)];
    if (table.slots.empty())
        return false;
    const std::uint64_t hash = NameHash(name);
    const std::size_t mask = table.slots.size() - 1;
    for (std::size_t slot = hash & mask; table.slots[slot] != 0; slot = (slot + 1) & mask) {
        const Entry& entry = table.entries[table.slots[slot] - 1];
        if (entry.hash == hash && NamesEqual(View(entry.text), name))
            return true;
    }
    return false;
}

std::vector<std::size_t> EntityIndex::Find(Key key, std::string_view name) const {
    std::vector<std::size_t> found;
    const Table& table = tables_[static_cast<std::size_t>(key)];
    if (table.slots.empty())
        return found;
    const std::uint64_t hash = NameHash(name);
    const std::size_t mask = table.slots.size() - 1;
    for (std::size_t slot = hash & mask; table.slots[slot] != 0; slot = (slot + 1) & mask) {
        const Entry& entry = table.entries[table.slots[slot] - 1];
        if (entry.hash == hash && NamesEqual(View(entry.text), name))
            found.push_back(entry.entity);
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace velmo
