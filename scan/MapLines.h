#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmo {

// The lines of a map file over the file's bytes as they are: CR LF, a lone
// CR and a lone LF each end a line and are not part of it; a final line end
// adds no empty line, and empty bytes give no lines. NUL bytes and long lines
// are kept.
//
// Loading makes one pass over the bytes that counts the lines and notes
// every line whose first byte is a double quote: only such lines can be
// class lines or key lines, so the scanner reads no others. The table of
// every line's start is built on the first access by index.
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
    // The lines given, which hold no line ends.
    explicit MapLines(const std::vector<std::string>& lines);
    MapLines(std::initializer_list<std::string_view> lines);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    void clear();
    // Line `i` (below size()).
    std::string_view operator[](std::size_t i) const;

    // The lines that start with a double quote, in line order.
    std::size_t QuotedCount() const { return quoted_.size(); }
    QuotedLine Quoted(std::size_t k) const;
    // The place among the quoted lines of the first one at or after line
    // `index`; QuotedCount() when there is none.
    std::size_t FirstQuotedFrom(std::size_t index) const;

    // The whole text.
    std::string_view Bytes() const { return bytes_; }
    // Every line as a string of its own.
    std::vector<std::string> ToStrings() const;

private:
    struct Quote {
        std::size_t offset;
        std::size_t length;
        std::size_t index;
    };
    struct Storage;

    explicit MapLines(std::shared_ptr<const Storage> storage);
    friend MapLines SplitMapLines(std::string_view bytes);
    friend MapLines ReadMapLines(const std::string& path);
    void Index();
    void IndexEveryLine() const;

    std::shared_ptr<const Storage> storage_;
    std::string_view bytes_;
    std::size_t count_ = 0;
    std::vector<Quote> quoted_;
    // Start of every line and the end of the bytes; built on first use.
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

} // namespace velmo
