#pragma once

// The editor's rule of line ends, in one place for the colouring: CR LF, a
// lone CR and a lone LF each end a line and are not part of it.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace velmo {

// A line's bytes without its line end.
inline std::string_view StripLineEnd(std::string_view line) {
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// Walks the lines of a text from its start: each call of next() gives the
// next line without its line end. A text that ends with a line end has an
// empty line after it, as the editor counts lines.
class LineWalker {
public:
    explicit LineWalker(std::string_view text)
        : at_(text.data()), end_(text.data() + text.size()), cr_(Find(at_, end_, '\r')) {}

    std::string_view next() {
        const char* lineStart = at_;
        if (cr_ < at_)
            cr_ = Find(at_, end_, '\r');
        const char* lineEnd = std::min(Find(at_, cr_, '\n'), cr_);
        at_ = lineEnd;
        if (at_ < end_)
            at_ += *at_ == '\r' && at_ + 1 < end_ && at_[1] == '\n' ? 2 : 1;
        return std::string_view(lineStart, static_cast<std::size_t>(lineEnd - lineStart));
    }

private:
    static const char* Find(const char* from, const char* to, char c) {
        const void* found = std::memchr(from, c, static_cast<std::size_t>(to - from));
        return found ? static_cast<const char*>(found) : to;
    }

    const char* at_;
    const char* end_;
    const char* cr_; // the next CR at or after at_, or end_
};

} // namespace velmo
