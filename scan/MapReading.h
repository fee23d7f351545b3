#pragma once

#include "core/FileBytes.h"
#include "scan/EntityIndex.h"
#include "scan/MapLines.h"

#include <functional>
#include <future>
#include <string>
#include <thread>

namespace velmo {

// When the map is read for its entity index.
enum class IndexReading {
    // Beside the walk of the lines: each part is read for both while it is
    // in the cache. The lines come once both are read.
    BesideTheLines,
    // Once the lines are there and StartIndex is called, on threads of its
    // own: the lines come sooner, and the scan of them has the machine to
    // itself; the index comes after them.
    AfterTheLines,
};

// A map read for the editor: its lines, with what the scanner reads of them,
// and the entity index of the same bytes. Work on the map's bytes that the
// editor needs once per map belongs here, beside the walk of the lines: each
// reads the bytes in the same parts, one after the other while a part is in
// the cache.
class MapReading {
public:
    MapLines lines;

    MapReading() = default;
    MapReading(MapReading&& other) noexcept = default;
    MapReading& operator=(MapReading&& other) noexcept;
    // Waits for the thread that finishes the index.
    ~MapReading();

    // Starts reading the entity index when it is read after the lines and
    // has not started yet; otherwise does nothing.
    void StartIndex();

    // The entity index. Its last step, which reads the map no more, goes on
    // on a thread of its own once the lines are there: this waits for it
    // (starting it first). Throws what the building threw. Once per reading.
    EntityIndex TakeEntities() {
        StartIndex();
        return entities_.get();
    }

private:
    friend MapReading ReadMap(const OpenedFile& file, const std::string& path, int threads,
                              IndexReading when, std::function<void()> indexed);
    std::future<EntityIndex> entities_;
    // Reads the index after the lines, once started.
    std::function<void()> startIndex_;
    // Finishes the index, then lets the map's pages go.
    std::thread finisher_;
};

// Reads the map file `file`, opened from `path`: maps it, then walks its
// lines and reads it for its entity index, both in parts, on up to `threads`
// threads (0: DefaultThreads()). Throws as ReadMapLines does. `indexed`, when
// given, runs on the index's thread once the index is built or has failed,
// and the map's pages are let go of: TakeEntities then returns at once. A
// reading let go of before its index was started reads no index.
MapReading ReadMap(const OpenedFile& file, const std::string& path, int threads = 0,
                   IndexReading when = IndexReading::BesideTheLines,
                   std::function<void()> indexed = {});

} // namespace velmo
