#pragma once

#include "core/FileBytes.h"
#include "core/FileMapping.h"
#include "scan/MapObjects.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// A map file's bytes in memory: a mapping of the file, or bytes read.
class MapBytes {
public:
    MapBytes() = default;
    explicit MapBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    explicit MapBytes(FileMapping mapping) : mapping_(std::move(mapping)) {}

    std::string_view Bytes() const { return mapping_.Mapped() ? mapping_.Bytes() : bytes_; }
    // The mapped file was cut short after it was mapped: the bytes past its
    // new end read as zeros.
    bool Shrunk() const { return mapping_.Damaged(); }
    // Once read through, a mapped file's pages need not stay in memory:
    // they come back from the file when read again.
    void ReleasePages() const { mapping_.ReleasePages(); }

private:
    FileMapping mapping_;
    std::string bytes_;
};

// The lines of a map file over the file's bytes as they are: CR LF, a lone
// CR and a lone LF each end a line and are not part of it; a final line end
// adds no empty line, and empty bytes give no lines. NUL bytes and long lines
// are kept.
//
// Loading makes one walk over the bytes, in parts on several threads, that
// counts the lines and finds what the scanner reads of them (MapObjects).
// The table of every line's start and that of the lines that start with a
// double quote are built on first use, so a MapLines is read by one thread
// at a time.
//
// Copies share the bytes. A mapped file that another program rewrites in
// place shows its new bytes; one that shrinks reads as zeros past its new
// end, which never ends the program.
class MapLines {
public:
    // A line that starts with a double quote, with its line number.
    struct QuotedLine {
        std::size_t index;
        std::string_view text;
    };

    MapLines() = default;
    // The lines of `bytes`, which `objects` holds what the scanner reads of
    // (FindMapObjects of the same bytes).
    MapLines(std::shared_ptr<const MapBytes> bytes, std::shared_ptr<const MapObjects> objects);
    // The lines given, which hold no line ends.
    explicit MapLines(const std::vector<std::string>& lines);
    MapLines(std::initializer_list<std::string_view> lines);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear();
    // Line `i` (below size()).
    std::string_view operator[](std::size_t i) const;

    // The lines that start with a double quote, in line order.
    std::size_t QuotedCount() const;
    QuotedLine Quoted(std::size_t k) const;
    // The place among the quoted lines of the first one at or after line
    // `index`; QuotedCount() when there is none.
    std::size_t FirstQuotedFrom(std::size_t index) const;

    // What the scanner reads of these lines, found when they were loaded.
    // Kept by a scan, it stays valid when the lines are replaced meanwhile.
    std::shared_ptr<const MapObjects> Objects() const;

    // The whole text, and what holds it: it stays while the holder does.
    std::string_view Bytes() const { return bytes_; }
    std::shared_ptr<const MapBytes> Storage() const { return storage_; }
    // Every line as a string of its own.
    std::vector<std::string> ToStrings() const;

private:
    struct Quote {
        std::size_t offset;
        std::size_t length;
        std::size_t index;
    };

    explicit MapLines(std::shared_ptr<const MapBytes> bytes);
    friend MapLines SplitMapLines(std::string_view bytes);
    void IndexQuotedLines() const;
    void IndexEveryLine() const;

    std::shared_ptr<const MapBytes> storage_;
    std::string_view bytes_;
    std::size_t count_ = 0;
    std::shared_ptr<const MapObjects> objects_;
    // Built on first use.
    mutable bool quotedIndexed_ = false;
    mutable std::vector<Quote> quoted_;
    // Start of every line and the end of the bytes.
    mutable std::vector<std::size_t> starts_;
};

// The lines of `bytes`, which are copied.
MapLines SplitMapLines(std::string_view bytes);

// The lines of the map file at `path`, mapped from the file when it can be
// mapped, read otherwise (an empty file, or one that reports no size). Throws
// Failure with `Cannot open file "<path>". <reason>` when the file cannot be
// read (a missing file, a folder, no permission, anything that is not a
// regular file, a read error, a file that shrank while it was being read).
MapLines ReadMapLines(const std::string& path);

// The same for the map file `file`, opened from `path`, walked on up to
// `threads` threads (0: DefaultThreads()).
MapLines ReadMapLines(const OpenedFile& file, const std::string& path, int threads = 0);

// The bytes of the map file `file`, opened from `path`: mapped when it can
// be mapped, read otherwise. Throws as ReadMapLines does.
std::shared_ptr<const MapBytes> ReadMapBytes(const OpenedFile& file, const std::string& path);
// Throws the failure of a file that shrank while it was read (its lines
// past the new end read as zeros, so none is trusted).
void ThrowIfShrunk(const MapBytes& bytes, const std::string& path);

// For tests: runs on the reading thread once a map's bytes are in memory,
// before anything reads them (to change the file, or to hold the reading).
// An empty function removes it. Set it while no map is being read.
void SetMapReadSeam(std::function<void(std::string_view bytes)> seam);

} // namespace velmo
