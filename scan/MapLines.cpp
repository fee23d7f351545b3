/*
 * Turns a map's bytes into numbered lines that are views into those bytes. ReadMapLines gets the
 * bytes, has FindMapObjects walk them once, checks that the file did not shrink meanwhile, and
 * only then builds the MapLines from both. That walk's line count bounds the two tables, which the
 * const accessors fill without a lock when first asked.
 */
#include "scan/MapLines.h"

#include "core/FileMapping.h"
#include "core/Lines.h"

#include <algorithm>
#include <cerrno>

namespace velmo {

namespace {

// A line end follows the last line too, so the count comes back unchanged: "a" and "" give
// "a\n\n", which is two lines.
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

std::function<void(std::string_view)>& ReadSeam() {
    static std::function<void(std::string_view)> seam;
    return seam;
}

} // namespace

// The members are set in the order the class declares them: storage_ before bytes_, which views
// what it owns, and count_ before `objects` is moved from.
MapLines::MapLines(std::shared_ptr<const MapBytes> bytes, std::shared_ptr<const MapObjects> objects)
    : storage_(std::move(bytes)), bytes_(storage_->Bytes()), count_(objects->lineCount),
      objects_(std::move(objects)) {}

// `bytes` is copied, not moved: the other argument reads it too, and the two may be evaluated in
// either order.
MapLines::MapLines(std::shared_ptr<const MapBytes> bytes)
    : MapLines(bytes, std::make_shared<const MapObjects>(FindMapObjects(bytes->Bytes()))) {}

MapLines::MapLines(const std::vector<std::string>& lines)
    : MapLines(std::make_shared<const MapBytes>(Joined(lines))) {}

MapLines::MapLines(std::initializer_list<std::string_view> lines)
    : MapLines(std::make_shared<const MapBytes>(Joined(lines))) {}

// Mapped bytes read as zeros once the file has shrunk, so a later walk may
// see other line ends; the tables keep to the lines found at load.
void MapLines::IndexQuotedLines() const {
    ForEachLineStartingWith(bytes_, '"', FinalLineEnd::AddsNoLine,
                            [&](std::size_t index, std::size_t start, std::size_t end) {
                                if (index < count_)
                                    quoted_.push_back({start, end - start, index});
                            });
    // A flag of its own, as a map without quoted lines leaves quoted_ empty and would be walked
    // again at each call.
    quotedIndexed_ = true;
}

void MapLines::IndexEveryLine() const {
    starts_.reserve(count_ + 1);
    ForEachLine(bytes_, FinalLineEnd::AddsNoLine, [&](std::size_t start, std::size_t) {
        if (starts_.size() < count_)
            starts_.push_back(start);
    });
    // When the walk now meets fewer lines than were counted, the rest start at the end of the
    // bytes and read as empty. The entry added after them closes the last line: "a\nb\n" gives 0,
    // 2, 4.
    starts_.resize(count_, bytes_.size());
    starts_.push_back(bytes_.size());
}

void MapLines::clear() {
    *this = MapLines();
}

std::string_view MapLines::operator[](std::size_t i) const {
    // Once built, the table holds at least the end of the bytes, so empty means not built yet.
    if (starts_.empty())
        IndexEveryLine();
    // The next line starts right after this one's line end.
    const std::size_t start = starts_[i];
    return StripLineEnd(bytes_.substr(start, starts_[i + 1] - start));
}

std::size_t MapLines::QuotedCount() const {
    if (!quotedIndexed_)
        IndexQuotedLines();
    return quoted_.size();
}

MapLines::QuotedLine MapLines::Quoted(std::size_t k) const {
    if (!quotedIndexed_)
        IndexQuotedLines();
    const Quote& quote = quoted_[k];
    return {quote.index, bytes_.substr(quote.offset, quote.length)};
}

std::size_t MapLines::FirstQuotedFrom(std::size_t index) const {
    if (!quotedIndexed_)
        IndexQuotedLines();
    const auto first = std::partition_point(
        quoted_.begin(), quoted_.end(), [&](const Quote& quote) { return quote.index < index; });
    return static_cast<std::size_t>(first - quoted_.begin());
}

std::shared_ptr<const MapObjects> MapLines::Objects() const {
    if (objects_)
        return objects_;
    static const std::shared_ptr<const MapObjects> none =
        std::make_shared<const MapObjects>(FindMapObjects({}));
    return none;
}

std::vector<std::string> MapLines::ToStrings() const {
    std::vector<std::string> lines;
    lines.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i)
        lines.emplace_back((*this)[i]);
    return lines;
}

MapLines SplitMapLines(std::string_view bytes) {
    return MapLines(std::make_shared<const MapBytes>(std::string(bytes)));
}

MapLines ReadMapLines(const std::string& path) {
    return ReadMapLines(OpenFileForReading(path), path);
}

MapLines ReadMapLines(const OpenedFile& file, const std::string& path, int threads) {
    const std::shared_ptr<const MapBytes> bytes = ReadMapBytes(file, path);
    auto objects = std::make_shared<const MapObjects>(FindMapObjects(bytes->Bytes(), threads));
    // Checked after the walk, which may have counted lines in bytes that had already turned to
    // zeros.
    ThrowIfShrunk(*bytes, path);
    return MapLines(bytes, std::move(objects));
}

std::shared_ptr<const MapBytes> ReadMapBytes(const OpenedFile& file, const std::string& path) {
    // A mapping that fails leaves `mapping` unmapped, and the file is then read instead.
    std::shared_ptr<const MapBytes> bytes;
    // Empty files are read: /proc files, for one, report a size of 0.
    if (FileMapping mapping =
            file.size > 0 ? FileMapping::Map(file.handle.get(), file.size) : FileMapping();
        mapping.Mapped())
        bytes = std::make_shared<const MapBytes>(std::move(mapping));
    else
        bytes = std::make_shared<const MapBytes>(ReadFileBytes(file, path));
    if (ReadSeam())
        ReadSeam()(bytes->Bytes());
    return bytes;
}

void ThrowIfShrunk(const MapBytes& bytes, const std::string& path) {
    if (bytes.Shrunk())
        ThrowCannotOpen(path, EIO);
}

void SetMapReadSeam(std::function<void(std::string_view bytes)> seam) {
    ReadSeam() = std::move(seam);
}

} // namespace velmo
