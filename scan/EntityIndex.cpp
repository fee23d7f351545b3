#include "scan/EntityIndex.h"

#include "core/Lines.h"
#include "core/ParallelTasks.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmo {

namespace {

constexpr std::string_view kKeyNames[EntityIndex::kKeyCount] = {"classname", "ainame", "targetname",
                                                                "scriptname"};
// KeyOf's answer for "origin", which is parsed.
constexpr int kOrigin = EntityIndex::kKeyCount;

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

// The key's place among kKeyNames, kOrigin, or -1: most keys of a map are
// others, told apart by their length alone.
int KeyOf(std::string_view key) {
    // Each key of the index starts with a different letter.
    const char first = static_cast<char>(key.empty() ? 0 : key[0] | 0x20);
    if (first != 'a' && first != 'c' && first != 'o' && first != 's' && first != 't')
        return -1;
    switch (key.size()) {
    case 6:
        return NamesEqual(key, kKeyNames[1]) ? 1 : NamesEqual(key, "origin") ? kOrigin : -1;
    case 9:
        return NamesEqual(key, kKeyNames[0]) ? 0 : -1;
    case 10:
        return NamesEqual(key, kKeyNames[2]) ? 2 : NamesEqual(key, kKeyNames[3]) ? 3 : -1;
    default:
        return -1;
    }
}

// The end of a quoted text whose first byte is at `from`: its closing quote,
// or the end of its line when it has none.
std::size_t QuotedEnd(const char* data, std::size_t size, std::size_t from) {
    while (from < size && data[from] != '"' && !IsLineEnd(data[from]))
        ++from;
    return from;
}

// What 64 bytes hold, one bit per byte: those that can start a map's
// structure (a "{", a "}" or a double quote), the LFs and the CRs.
struct BlockBits {
    std::uint64_t structure = 0;
    std::uint64_t lf = 0;
    std::uint64_t cr = 0;
};

// The bits of the 64 bytes at `at`: with SSE2 (every x86-64 processor), with
// AVX2 where the processor has it, or byte by byte.
struct ByteBits {
    static BlockBits Of(const char* at) {
        BlockBits bits;
        for (int i = 0; i < 64; ++i) {
            const std::uint64_t bit = std::uint64_t(1) << i;
            if (at[i] == '{' || at[i] == '}' || at[i] == '"')
                bits.structure |= bit;
            bits.lf |= at[i] == '\n' ? bit : 0;
            bits.cr |= at[i] == '\r' ? bit : 0;
        }
        return bits;
    }
};

#if defined(__SSE2__)
struct Sse2Bits {
    static BlockBits Of(const char* at) {
        BlockBits bits;
        const auto mask = [](__m128i found, int part) {
            return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found)))
                   << (16 * part);
        };
        for (int part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
            const __m128i found =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('{')),
                                          _mm_cmpeq_epi8(bytes, _mm_set1_epi8('}'))),
                             _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
            bits.structure |= mask(found, part);
            bits.lf |= mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), part);
            bits.cr |= mask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), part);
        }
        return bits;
    }
};
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELMO_AVX2 1
struct Avx2Bits {
    __attribute__((target("avx2"))) static std::uint64_t Mask(__m256i found, int part) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(found)))
               << (32 * part);
    }
    __attribute__((target("avx2"))) static BlockBits Of(const char* at) {
        BlockBits bits;
        for (int part = 0; part < 2; ++part) {
            const __m256i bytes =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * part));
            const __m256i found =
                _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('{')),
                                                _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('}'))),
                                _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('"')));
            bits.structure |= Mask(found, part);
            bits.lf |= Mask(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')), part);
            bits.cr |= Mask(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')), part);
        }
        return bits;
    }
};
#endif

// Reads "x y z": three numbers, blanks and tabs before each (a "+" may
// lead), any text after; all finite.
std::optional<EntityIndex::Point> ReadPoint(std::string_view text) {
    double xyz[3];
    const char* at = text.data();
    const char* const end = at + text.size();
    for (double& number : xyz) {
        while (at < end && (*at == ' ' || *at == '\t'))
            ++at;
        if (end - at > 1 && *at == '+' &&
            (std::isdigit(static_cast<unsigned char>(at[1])) || at[1] == '.'))
            ++at;
        const std::from_chars_result read = std::from_chars(at, end, number);
        if (read.ec != std::errc() || !std::isfinite(number))
            return std::nullopt;
        at = read.ptr;
    }
    return EntityIndex::Point{xyz[0], xyz[1], xyz[2]};
}

} // namespace

// What a part of the map holds for the index: its opening braces that may
// start an entity and its key lines that may belong to one, in map order,
// with the brace depth before each counted from the part's start. That
// count may fall below 0 (the part starts inside an entity), while the
// depth itself never does: a "}" at depth 0 changes nothing. With `low` the
// lowest count up to a place, the depth there is
//     max(start depth + depth, depth - low),
// so only a brace where depth - low is 0 can start an entity, and only a
// key line where it is at most 1 can belong to one: only those are noted,
// each brace with the line ends before it in the part. The keys and values
// are copied out while their lines are in the cache.
struct EntityIndex::Parts::Part {
    // A run of noted braces, all at the same depth (their `low`), up to
    // braces[end].
    struct Run {
        std::int64_t low;
        std::size_t end;
    };
    // A part holds less than 4 GB: its counts fit in 32 bits.
    struct KeyLine {
        std::int32_t depth;
        std::int32_t low;
        std::uint32_t braces; // noted before it
        std::uint32_t name;   // in `names`: the key, then the value
        std::uint32_t keyLength;
        std::uint32_t length; // of the value
        std::int32_t key;     // KeyOf the key
        // For the keys of the tables the value's hash; for an origin its
        // place in `origins`, or kNoPoint when it does not read as one.
        std::uint64_t hash;
    };
    static constexpr std::uint64_t kNoPoint = ~std::uint64_t(0);
    std::vector<std::size_t> braces;       // offsets
    std::vector<std::uint32_t> braceLines; // the line ends before each
    std::vector<Point> origins;
    std::vector<Run> runs;
    std::vector<KeyLine> keyLines;
    std::string names;
    std::int64_t depth = 0; // at the part's end
    std::int64_t low = 0;
    std::size_t lineEnds = 0;
    std::atomic<bool> read{false};
    bool failed = false;

    static std::size_t DepthAt(std::size_t start, std::int64_t depth, std::int64_t low) {
        return static_cast<std::size_t>(
            std::max(static_cast<std::int64_t>(start) + depth, depth - low));
    }
};

// Reads a part of the map at its structure bytes, found 64 at a time: most
// of a map is brush planes, which hold none.
class EntityIndex::Builder {
public:
    Builder(Parts::Part& part, std::string_view bytes, std::size_t from, std::size_t to)
        : part_(part), data_(bytes.data()), size_(bytes.size()), from_(from), to_(to), next_(from) {
        // Room as for the index's tables: untouched room costs nothing.
        part_.keyLines.reserve((to - from) / 256);
        part_.names.reserve((to - from) / 16);
    }

    void Run() {
#if defined(VELMO_AVX2)
        if (line_walk::UseAvx2()) {
            RunAvx2();
            return;
        }
#endif
#if defined(__SSE2__)
        RunWith<Sse2Bits>();
#else
        RunWith<ByteBits>();
#endif
    }

private:
#if defined(VELMO_AVX2)
    // The whole reading compiled for AVX2.
    __attribute__((target("avx2,popcnt"), flatten)) void RunAvx2() {
        RunWith<Avx2Bits>();
    }
#endif

    template <typename Bits> void RunWith() {
        std::size_t block = from_;
        for (; block + 64 <= to_; block += 64) {
            const BlockBits found = Bits::Of(data_ + block);
            // A line end is an LF, or a CR that no LF follows.
            const bool lfFollows = block + 64 < size_ && data_[block + 64] == '\n';
            blockAt_ = block;
            blockEnds_ =
                found.lf | (found.cr & ~((found.lf >> 1) | (std::uint64_t(lfFollows) << 63)));
            std::uint64_t bits = found.structure;
            // Bytes that a key line before the block read are no hits.
            if (next_ > block)
                bits &= next_ - block >= 64 ? 0 : ~std::uint64_t(0) << (next_ - block);
            while (bits != 0) {
                const std::size_t hit = block + static_cast<std::size_t>(__builtin_ctzll(bits));
                bits &= bits - 1;
                if (!Hit(hit))
                    continue;
                // A key line was read: the quotes on it are no hits.
                if (next_ - block >= 64)
                    break;
                bits &= ~std::uint64_t(0) << (next_ - block);
            }
            lineEnds_ += static_cast<std::size_t>(std::popcount(blockEnds_));
        }
        blockAt_ = block;
        blockEnds_ = 0;
        for (std::size_t at = block; at < to_; ++at)
            if (data_[at] == '\n' ||
                (data_[at] == '\r' && (at + 1 == size_ || data_[at + 1] != '\n')))
                blockEnds_ |= std::uint64_t(1) << (at - block);
        for (std::size_t at = std::max(block, next_); at < to_; at = std::max(at + 1, next_))
            if (data_[at] == '{' || data_[at] == '}' || data_[at] == '"')
                (void)Hit(at);
        part_.depth = depth_;
        part_.low = low_;
        part_.lineEnds = lineEnds_ + static_cast<std::size_t>(std::popcount(blockEnds_));
    }

    // A structure byte at `hit`, not inside what an earlier one read.
    // Returns whether a key line was read from it (to its end, next_).
    bool Hit(std::size_t hit) {
        next_ = hit + 1;
        // Mostly the byte before is a line end.
        if (hit > 0 && !IsLineEnd(data_[hit - 1]) && !FirstOnLine(data_, hit))
            return false;
        const char c = data_[hit];
        if (c == '{') {
            if (depth_ == low_) {
                if (part_.runs.empty() || part_.runs.back().low != low_)
                    part_.runs.push_back({low_, part_.braces.size()});
                part_.braces.push_back(hit);
                part_.braceLines.push_back(static_cast<std::uint32_t>(
                    lineEnds_ + static_cast<std::size_t>(
                                    std::popcount(blockEnds_ & line_walk::Below(hit - blockAt_)))));
                part_.runs.back().end = part_.braces.size();
            }
            ++depth_;
            return false;
        }
        if (c == '}') {
            --depth_;
            low_ = std::min(low_, depth_);
            return false;
        }
        if (depth_ - low_ > 1)
            return false;
        KeyLine(hit);
        return true;
    }

    // A key line: "key" "value", the value on the same line. The line is
    // read to its end.
    void KeyLine(std::size_t quote) {
        std::size_t at = QuotedEnd(data_, size_, quote + 1);
        if (at < size_ && data_[at] == '"') {
            const std::string_view keyName(data_ + quote + 1, at - quote - 1);
            ++at;
            while (at < size_ && (data_[at] == ' ' || data_[at] == '\t'))
                ++at;
            if (at < size_ && data_[at] == '"') {
                const std::size_t valueStart = at + 1;
                at = QuotedEnd(data_, size_, valueStart);
                const std::string_view value(data_ + valueStart, at - valueStart);
                const int key = KeyOf(keyName);
                std::uint64_t hash = 0;
                if (key == kOrigin) {
                    const std::optional<Point> point = ReadPoint(value);
                    hash = point ? part_.origins.size() : Parts::Part::kNoPoint;
                    if (point)
                        part_.origins.push_back(*point);
                } else if (key >= 0) {
                    hash = NameHash(value);
                }
                part_.keyLines.push_back({static_cast<std::int32_t>(depth_),
                                          static_cast<std::int32_t>(low_),
                                          static_cast<std::uint32_t>(part_.braces.size()),
                                          static_cast<std::uint32_t>(part_.names.size()),
                                          static_cast<std::uint32_t>(keyName.size()),
                                          static_cast<std::uint32_t>(value.size()), key, hash});
                part_.names += keyName;
                part_.names += value;
            }
        }
        while (at < size_ && !IsLineEnd(data_[at]))
            ++at;
        next_ = at;
    }

    Parts::Part& part_;
    const char* data_;
    std::size_t size_;
    std::size_t from_;
    std::size_t to_;
    std::size_t next_;       // bytes before it are read
    std::int64_t depth_ = 0; // counted from the part's start
    std::int64_t low_ = 0;
    std::size_t lineEnds_ = 0; // in the part before the block
    std::size_t blockAt_ = 0;
    std::uint64_t blockEnds_ = 0; // the block's line ends
};

EntityIndex::Parts::Parts(std::string_view mapBytes, std::size_t partBytes)
    : bytes_(mapBytes), partBytes_(std::clamp<std::size_t>(partBytes, 1, std::size_t(1) << 30)),
      parts_(mapBytes.empty() ? 1 : (mapBytes.size() + partBytes_ - 1) / partBytes_) {}

EntityIndex::Parts::~Parts() = default;

std::size_t EntityIndex::Parts::PartCount() const {
    return parts_.size();
}

void EntityIndex::Parts::ReadPart(std::size_t k) {
    Part& part = parts_[k];
    // Result waits for every part, read or failed.
    struct Read {
        Part& part;
        ~Read() {
            part.read.store(true, std::memory_order_release);
            part.read.notify_all();
        }
    } read{part};
    const std::size_t from = std::min(bytes_.size(), k * partBytes_);
    try {
        Builder(part, bytes_, from, std::min(bytes_.size(), from + partBytes_)).Run();
    } catch (...) {
        part.failed = true;
        throw;
    }
}

// The parts in map order, each from the depth the one before ends at, each
// as soon as it has been read.
EntityIndex EntityIndex::Parts::Result() const {
    EntityIndex index;
    // Room for as many entities and values as a map of this size usually
    // holds at the most: memory never touched costs nothing, and growing
    // costs a copy of everything.
    index.entities_.reserve(bytes_.size() / 1024);
    index.names_.reserve(bytes_.size() / 16);
    index.pairs_.reserve(bytes_.size() / 256);
    for (Table& table : index.tables_)
        table.entries.reserve(bytes_.size() / 1024);
    std::size_t depth = 0;    // at the part's start
    std::size_t lineEnds = 0; // before the part
    for (const Part& part : parts_) {
        part.read.wait(false, std::memory_order_acquire);
        if (part.failed)
            throw std::runtime_error("a part of the map could not be read");
        std::size_t brace = 0;
        std::size_t run = 0;
        const auto bracesUpTo = [&](std::size_t end) {
            for (; brace < end; ++run) {
                const Part::Run& braces = part.runs[run];
                const std::size_t last = std::min(end, braces.end);
                if (Part::DepthAt(depth, braces.low, braces.low) == 0)
                    for (std::size_t b = brace; b < last; ++b) {
                        Entity entity;
                        entity.offset = part.braces[b];
                        entity.line = lineEnds + part.braceLines[b] + 1;
                        entity.firstPair = static_cast<std::uint32_t>(index.pairs_.size());
                        index.entities_.push_back(entity);
                    }
                brace = last;
                if (last < braces.end)
                    break;
            }
        };
        // The part's keys and values join the index's texts whole; those of
        // key lines outside entities, which are rare, stay unused there.
        // Texts hold 32-bit places.
        if (index.names_.size() + part.names.size() > kEnd ||
            index.pairs_.size() + part.keyLines.size() > kEnd)
            throw std::length_error("the map holds more names than its index takes");
        const auto base = static_cast<std::uint32_t>(index.names_.size());
        index.names_ += part.names;
        for (const Part::KeyLine& keyLine : part.keyLines) {
            bracesUpTo(keyLine.braces);
            if (Part::DepthAt(depth, keyLine.depth, keyLine.low) != 1)
                continue;
            const Text keyText{base + keyLine.name, keyLine.keyLength};
            const Text valueText{base + keyLine.name + keyLine.keyLength, keyLine.length};
            const std::size_t e = index.entities_.size() - 1;
            Entity& entity = index.entities_[e];
            index.pairs_.push_back({keyText, valueText});
            ++entity.pairCount;
            if (keyLine.key == kOrigin) {
                if (!entity.hasOrigin && keyLine.hash != Part::kNoPoint) {
                    entity.hasOrigin = true;
                    entity.origin = part.origins[keyLine.hash];
                }
            } else if (keyLine.key >= 0) {
                index.Add(e, static_cast<std::size_t>(keyLine.key), valueText, keyLine.hash);
            }
        }
        bracesUpTo(part.braces.size());
        depth = Part::DepthAt(depth, part.depth, part.low);
        lineEnds += part.lineEnds;
    }
    if (index.entities_.size() > kEnd)
        throw std::length_error("the map holds more entities than its index takes");
    index.MakeTables();
    return index;
}

// The map is read at its structure bytes: a "{", "}" or double quote counts
// only first on its line (but for blanks and tabs), which passes over
// comments, plane lines, values and texture names without reading them
// apart.
EntityIndex EntityIndex::Build(std::string_view bytes) {
    Parts parts(bytes);
    for (std::size_t k = 0; k < parts.PartCount(); ++k)
        parts.ReadPart(k);
    return parts.Result();
}

void EntityIndex::Add(std::size_t entity, std::size_t key, Text text, std::uint64_t hash) {
    Table& table = tables_[key];
    std::uint32_t& first = entities_[entity].first[key];
    if (first == kEnd)
        first = static_cast<std::uint32_t>(table.entries.size());
    table.entries.push_back({hash, text, static_cast<std::uint32_t>(entity), kEnd});
}

// The tables are made at the same time when they are large.
void EntityIndex::MakeTables() {
    std::size_t entries = 0;
    for (const Table& table : tables_)
        entries += table.entries.size();
    RunTasks(kKeyCount, entries < 16384 ? 1 : static_cast<int>(kKeyCount),
             [&](std::size_t k) { MakeTable(tables_[k]); });
}

void EntityIndex::MakeTable(Table& table) const {
    std::size_t slots = 16;
    while (slots < table.entries.size() * 2)
        slots *= 2;
    table.buckets.assign(slots, 0);
    std::vector<std::uint32_t> lasts(slots, kEnd); // the last entry chained from each slot
    const std::size_t mask = slots - 1;
    for (std::uint32_t e = 0; e < table.entries.size(); ++e) {
        Entry& entry = table.entries[e];
        std::size_t slot = entry.hash & mask;
        while (table.buckets[slot] != 0) {
            const Entry& first = table.entries[table.buckets[slot] - 1];
            if (first.hash == entry.hash && NamesEqual(View(first.text), View(entry.text)))
                break;
            slot = (slot + 1) & mask;
        }
        if (table.buckets[slot] == 0)
            table.buckets[slot] = e + 1;
        else
            table.entries[lasts[slot]].next = e;
        lasts[slot] = e;
    }
}

std::uint32_t EntityIndex::FirstEntry(const Table& table, std::string_view name) const {
    if (table.buckets.empty())
        return kEnd;
    const std::uint64_t hash = NameHash(name);
    const std::size_t mask = table.buckets.size() - 1;
    for (std::size_t slot = hash & mask; table.buckets[slot] != 0; slot = (slot + 1) & mask) {
        const std::uint32_t e = table.buckets[slot] - 1;
        const Entry& entry = table.entries[e];
        if (entry.hash == hash && NamesEqual(View(entry.text), name))
            return e;
    }
    return kEnd;
}

void EntityIndex::clear() {
    *this = EntityIndex();
}

std::string_view EntityIndex::Value(std::size_t entity, Key key) const {
    const std::size_t k = static_cast<std::size_t>(key);
    const std::uint32_t first = entities_[entity].first[k];
    return first == kEnd ? std::string_view() : View(tables_[k].entries[first].text);
}

std::string_view EntityIndex::Value(std::size_t entity, std::string_view key) const {
    const Entity& e = entities_[entity];
    for (std::uint32_t k = e.firstPair; k < e.firstPair + e.pairCount; ++k)
        if (NamesEqual(View(pairs_[k].key), key))
            return View(pairs_[k].value);
    return {};
}

bool EntityIndex::HasKey(std::size_t entity, std::string_view key) const {
    const Entity& e = entities_[entity];
    for (std::uint32_t k = e.firstPair; k < e.firstPair + e.pairCount; ++k)
        if (NamesEqual(View(pairs_[k].key), key))
            return true;
    return false;
}

EntityIndex::KeyValue EntityIndex::Pair(std::size_t entity, std::size_t k) const {
    const StoredPair& pair = pairs_[entities_[entity].firstPair + k];
    return {View(pair.key), View(pair.value)};
}

std::vector<EntityIndex::KeyValue> EntityIndex::Pairs(std::size_t entity) const {
    std::vector<KeyValue> pairs;
    pairs.reserve(PairCount(entity));
    for (std::size_t k = 0; k < PairCount(entity); ++k)
        pairs.push_back(Pair(entity, k));
    return pairs;
}

std::optional<EntityIndex::Point> EntityIndex::Origin(std::size_t entity) const {
    const Entity& e = entities_[entity];
    return e.hasOrigin ? std::optional<Point>(e.origin) : std::nullopt;
}

bool EntityIndex::Has(Key key, std::string_view name) const {
    return FirstEntry(tables_[static_cast<std::size_t>(key)], name) != kEnd;
}

std::vector<std::size_t> EntityIndex::Find(Key key, std::string_view name) const {
    const Table& table = tables_[static_cast<std::size_t>(key)];
    std::vector<std::size_t> found;
    for (std::uint32_t e = FirstEntry(table, name); e != kEnd; e = table.entries[e].next)
        if (found.empty() || found.back() != table.entries[e].entity)
            found.push_back(table.entries[e].entity);
    return found;
}

} // namespace velmo
