#pragma once

#include "core/FileBytes.h"
#include "scan/EntityIndex.h"
#include "scan/MapLines.h"

#include <future>
#include <string>
#include <thread>

namespace velmo {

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

    // The entity index. Its last step, which reads the map no more, goes on
    // on a thread of its own once the lines are there: this waits for it.
    // Throws what the building threw. Once per reading.
    EntityIndex TakeEntities() { return entities_.get(); }

private:
    friend MapReading ReadMap(const OpenedFile& file, const std::string& path, int threads);
    std::future<EntityIndex> entities_;
    // Finishes the index, then lets the map's pages go.
    std::thread finisher_;
};

// Reads the map file `file`, opened from `path`: maps it, then walks its
// lines and reads it for its entity index, both in parts, on up to `threads`
// threads (0: DefaultThreads()). Throws as ReadMapLines does.
MapReading ReadMap(const OpenedFile& file, const std::string& path, int threads = 0);

} // namespace velmo
