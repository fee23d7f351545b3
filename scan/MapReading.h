#pragma once

#include "core/FileBytes.h"
#include "scan/EntityIndex.h"
#include "scan/MapLines.h"

#include <string>

namespace velmo {

// A map read for the editor: its lines, with what the scanner reads of them,
// and the entity index of the same bytes. Work on the map's bytes that the
// editor needs once per map belongs here, beside the walk of the lines.
struct MapReading {
    MapLines lines;
    EntityIndex entities;
};

// Reads the map file `file`, opened from `path`: maps it, then walks its
// lines in parts while one thread builds the entity index, all on up to
// `threads` threads (0: DefaultThreads()). Throws as ReadMapLines does.
MapReading ReadMap(const OpenedFile& file, const std::string& path, int threads = 0);

} // namespace velmo
