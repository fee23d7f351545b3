#pragma once

#include "language/Names.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// Every entity of a map: its key/value pairs in file order, its parsed
// `origin`, its place in the file (the offset and line of its "{"), and
// lookups of the `classname`, `ainame`, `targetname` and `scriptname` values
// that ignore case as the game does (NamesEqual).
//
// Built in one pass over the map's bytes (the bytes a MapLines holds), as
// map editors write them: every brace and key line on a line of its own.
// An entity is a "{" ... "}" at the top level; its key lines are the quoted
// pairs directly inside it, `"key" "value"`, with any blanks and tabs before
// and between; keys compare ignoring case. Braces nested inside an entity
// (brushes, patches) are counted and their contents passed over. Only a
// brace or quote that stands first on its line counts, so comments, plane
// lines and texture names change nothing. CR LF, CR and LF all end lines.
//
// The index owns copies of the names it holds: it does not depend on the
// bytes once built.
class EntityIndex {
public:
    enum class Key : std::uint8_t { Classname, Ainame, Targetname, Scriptname };
    static constexpr std::size_t kKeyCount = 4;

    // A key line of an entity, as the map writes it.
    struct KeyValue {
        std::string_view key;
        std::string_view value;
    };
    struct Point {
        double x = 0, y = 0, z = 0;
    };

    EntityIndex() = default;
    static EntityIndex Build(std::string_view mapBytes);

    // The building in parts of the bytes that threads can read at the same
    // time (Build reads them in turn). Each part notes its braces and key
    // lines with the brace depth counted from the part's start; once the
    // depth at every part's start is known, the notes give the entities.
    class Parts {
    public:
        static constexpr std::size_t kPartBytes = std::size_t(1) << 20;

        explicit Parts(std::string_view mapBytes, std::size_t partBytes = kPartBytes);
        ~Parts();

        std::size_t PartCount() const;
        // Reads part `k`, once; different parts may be read at the same time.
        void ReadPart(std::size_t k);
        // The index. It may run while the parts are read: it takes each as
        // soon as it has been read, in order, so it returns once every part
        // has been read. Throws when a part failed.
        EntityIndex Result() const;

        struct Part; // what one part holds for the index

    private:
        std::string_view bytes_;
        std::size_t partBytes_;
        std::vector<Part> parts_;
    };

    bool empty() const { return entities_.empty(); }
    std::size_t size() const { return entities_.size(); }
    void clear();

    // The byte offset of entity `entity`'s opening "{" in the map.
    std::size_t Offset(std::size_t entity) const { return entities_[entity].offset; }
    // The 1-based line of that "{" (CR LF, CR and LF each end a line).
    std::size_t Line(std::size_t entity) const { return entities_[entity].line; }
    // The entity's value of `key` as the map writes it (the first one when
    // the key stands twice); empty when the entity has none.
    std::string_view Value(std::size_t entity, Key key) const;
    // The same for any key, named ignoring case.
    std::string_view Value(std::size_t entity, std::string_view key) const;
    // Whether the entity has a key line of `key` (ignoring case).
    bool HasKey(std::size_t entity, std::string_view key) const;
    // Its key lines in file order.
    std::size_t PairCount(std::size_t entity) const { return entities_[entity].pairCount; }
    KeyValue Pair(std::size_t entity, std::size_t k) const;
    std::vector<KeyValue> Pairs(std::size_t entity) const;
    // Its first `origin` read as three numbers "x y z" (blanks between, any
    // text after); nothing when it has none or it does not read so, as for
    // brush entities.
    std::optional<Point> Origin(std::size_t entity) const;

    // Whether some entity has the value `name` for `key` (any of its values
    // when the key stands twice), ignoring case.
    bool Has(Key key, std::string_view name) const;
    // Those entities, in map order.
    std::vector<std::size_t> Find(Key key, std::string_view name) const;

private:
    static constexpr std::uint32_t kEnd = 0xffffffffu;
    // A value in names_, which stays below 4 GB (Build throws otherwise).
    struct Text {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    struct Entity {
        std::size_t offset = 0;
        std::size_t line = 0;
        // The entry of its first value of each key; kEnd for none.
        std::uint32_t first[kKeyCount] = {kEnd, kEnd, kEnd, kEnd};
        // Its key lines in pairs_.
        std::uint32_t firstPair = 0;
        std::uint32_t pairCount = 0;
        bool hasOrigin = false;
        Point origin;
    };
    struct StoredPair {
        Text key;
        Text value;
    };
    // One value of one key of one entity; the values equal by NamesEqual
    // are chained, in map order.
    struct Entry {
        std::uint64_t hash;
        Text text;
        std::uint32_t entity;
        std::uint32_t next = kEnd;
    };
    // Open addressing over the distinct values: a bucket holds the first
    // entry of its value + 1, or 0 when free. (Not named "slots": files
    // that include this header beside Qt's headers see that as Qt's word.)
    struct Table {
        std::vector<Entry> entries; // in map order
        std::vector<std::uint32_t> buckets;
    };

    // The first entry whose value equals `name`, or kEnd.
    std::uint32_t FirstEntry(const Table& table, std::string_view name) const;
    class Builder;
    std::string_view View(Text text) const {
        return std::string_view(names_).substr(text.offset, text.length);
    }
    void Add(std::size_t entity, std::size_t key, Text value, std::uint64_t hash);
    void MakeTables();
    void MakeTable(Table& table) const;

    std::vector<Entity> entities_;
    std::vector<StoredPair> pairs_; // in map order
    std::string names_;             // every key and value
    Table tables_[kKeyCount];
};

} // namespace velmo
