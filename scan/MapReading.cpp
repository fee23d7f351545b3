#include "scan/MapReading.h"

namespace velmo {

MapReading ReadMap(const OpenedFile& file, const std::string& path, int threads) {
    MapReading reading;
    reading.lines = ReadMapLines(
        file, path, {[&](std::string_view bytes) { reading.entities = EntityIndex::Build(bytes); }},
        threads);
    return reading;
}

} // namespace velmo
