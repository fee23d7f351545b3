#include "scan/MapLines.h"

#include "core/FileMapping.h"
#include "core/Lines.h"
#include "core/ParallelTasks.h"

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

MapBytesWork& ReadSeam() {
    static MapBytesWork seam;
    return seam;
}

} // namespace

MapLines::MapLines(std::shared_ptr<const Storage> storage,
                   std::shared_ptr<const MapObjects> objects)
    : storage_(std::move(storage)), bytes_(storage_->Bytes()), count_(objects->lineCount),
      objects_(std::move(objects)) {}

MapLines::MapLines(std::shared_ptr<const Storage> storage)
    : MapLines(storage, std::make_shared<const MapObjects>(FindMapObjects(storage->Bytes()))) {}

MapLines::MapLines(const std::vector<std::string>& lines)
    : MapLines(std::make_shared<const Storage>(Storage{{}, Joined(lines)})) {}

MapLines::MapLines(std::initializer_list<std::string_view> lines)
    : MapLines(std::make_shared<const Storage>(Storage{{}, Joined(lines)})) {}

// Mapped bytes read as zeros once the file has shrunk, so a later walk may
// see other line ends; the tables keep to the lines found at load.
void MapLines::IndexQuotedLines() const {
    ForEachLineStartingWith(bytes_, '"', FinalLineEnd::AddsNoLine,
                            [&](std::size_t index, std::size_t start, std::size_t end) {
                                if (index < count_)
                                    quoted_.push_back({start, end - start, index});
                            });
    quotedIndexed_ = true;
}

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
    *this = MapLines();
}

std::string_view MapLines::operator[](std::size_t i) const {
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
    return MapLines(
        std::make_shared<const MapLines::Storage>(MapLines::Storage{{}, std::string(bytes)}));
}

MapLines ReadMapLines(const std::string& path) {
    return ReadMapLines(OpenFileForReading(path), path);
}

MapLines ReadMapLines(const OpenedFile& file, const std::string& path,
                      const std::vector<MapBytesWork>& alongside, int threads) {
    auto storage = std::make_shared<MapLines::Storage>();
    // Empty files are read: /proc files, for one, report a size of 0.
    if (file.size > 0)
        storage->mapping = FileMapping::Map(file.handle.get(), file.size);
    if (!storage->mapping.Mapped())
        storage->bytes = ReadFileBytes(file, path);
    const std::string_view bytes = storage->Bytes();
    if (ReadSeam())
        ReadSeam()(bytes);
    MapObjectsWalk walk(bytes);
    RunTasks(alongside.size() + walk.PartCount(), threads, [&](std::size_t k) {
        if (k < alongside.size())
            alongside[k](bytes);
        else
            walk.WalkPart(k - alongside.size());
    });
    // The file shrank under the walk: the lines past its new end read as
    // zeros, so none of them is trusted.
    if (storage->mapping.Damaged())
        ThrowCannotOpen(path, EIO);
    return MapLines(std::move(storage), std::make_shared<const MapObjects>(walk.Result()));
}

void SetMapReadSeam(MapBytesWork seam) {
    ReadSeam() = std::move(seam);
}

} // namespace velmo
