#include "scan/MapLines.h"

#include "core/FileBytes.h"
#include "core/FileMapping.h"
#include "core/Lines.h"

#include <algorithm>
#include <cerrno>

namespace velmo {

// The bytes the lines lie in: a mapping of the file, or bytes read.
struct MapLines::Storage {
    FileMapping mapping;
    std::string bytes;

    std::string_view Bytes() const { return mapping.Mapped() ? mapping.Bytes() : bytes; }
};

namespace {

// Lines of a map are rarely shorter than this on average; the quoted-line
// table's capacity is reserved from the size so that it seldom grows.
// Capacity that stays unused is never touched.
constexpr std::size_t kReservedBytesPerLine = 24;

std::string Joined(const auto& lines) {
    std::size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 1;
    std::string bytes;
    bytes.reserve(size);
    for (const auto& line : lines) {
        bytes += line;
        bytes += '\n';
    }
    return bytes;
}

} // namespace

MapLines::MapLines(std::shared_ptr<const Storage> storage) : storage_(std::move(storage)) {
    bytes_ = storage_->Bytes();
    Index();
}

MapLines::MapLines(const std::vector<std::string>& lines)
    : MapLines(std::make_shared<const Storage>(Storage{{}, Joined(lines)})) {}

MapLines::MapLines(std::initializer_list<std::string_view> lines)
    : MapLines(std::make_shared<const Storage>(Storage{{}, Joined(lines)})) {}

void MapLines::Index() {
    quoted_.reserve(bytes_.size() / kReservedBytesPerLine + 1);
    const char* const data = bytes_.data();
    std::size_t index = 0;
    count_ = ForEachLine(bytes_, FinalLineEnd::AddsNoLine, [&](std::size_t start, std::size_t end) {
        if (start < end && data[start] == '"')
            quoted_.push_back({start, end - start, index});
        ++index;
    });
}

// Mapped bytes read as zeros once the file has shrunk, so a later pass may
// see other line ends; the table keeps the number of lines found at load.
void MapLines::IndexEveryLine() const {
    starts_.reserve(count_ + 1);
    ForEachLine(bytes_, FinalLineEnd::AddsNoLine, [&](std::size_t start, std::size_t) {
        if (starts_.size() < count_)
            starts_.push_back(start);
    });
    starts_.resize(count_, bytes_.size());
    starts_.push_back(bytes_.size());
}

void MapLines::clear() {
    storage_.reset();
    bytes_ = {};
    count_ = 0;
    quoted_ = {};
    starts_ = {};
}

std::string_view MapLines::operator[](std::size_t i) const {
    if (starts_.empty())
        IndexEveryLine();
    // The next line starts right after this one's line end.
    const std::size_t start = starts_[i];
    return StripLineEnd(bytes_.substr(start, starts_[i + 1] - start));
}

MapLines::QuotedLine MapLines::Quoted(std::size_t k) const {
    const Quote& quote = quoted_[k];
    return {quote.index, bytes_.substr(quote.offset, quote.length)};
}

std::size_t MapLines::FirstQuotedFrom(std::size_t index) const {
    const auto first = std::partition_point(
        quoted_.begin(), quoted_.end(), [&](const Quote& quote) { return quote.index < index; });
    return static_cast<std::size_t>(first - quoted_.begin());
}

std::vector<std::string> MapLines::ToStrings() const {
    std::vector<std::string> lines;
    lines.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i)
        lines.emplace_back((*this)[i]);
    return lines;
}

MapLines SplitMapLines(std::string_view bytes) {
    return MapLines(
        std::make_shared<const MapLines::Storage>(MapLines::Storage{{}, std::string(bytes)}));
}

MapLines ReadMapLines(const std::string& path) {
    const OpenedFile file = OpenFileForReading(path);
    auto storage = std::make_shared<MapLines::Storage>();
    // Empty files are read: /proc files, for one, report a size of 0.
    if (file.size > 0)
        storage->mapping = FileMapping::Map(file.handle.get(), file.size);
    if (!storage->mapping.Mapped())
        storage->bytes = ReadFileBytes(file, path);
    MapLines lines(std::move(storage));
    // The file shrank under the pass: the lines past its new end read as
    // zeros, so none of them is trusted.
    if (lines.storage_->mapping.Damaged())
        ThrowCannotOpen(path, EIO);
    return lines;
}

} // namespace velmo
