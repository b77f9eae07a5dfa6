// The Windows metafile import: the polylines, polygons and poly-polygons of a ".WMF" file (with
// or without its placeable header) become paths; every other record is passed over. Coordinates
// are turned into millimetres by the file's units and turned so that Y points up.
#pragma once

#include "state/VecRecords.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

enum WmfResult : uint8_t {
    WmfDone = 0,
    WmfNotAMetafile = 1, // no metafile header (an enhanced metafile among them)
    WmfDamaged = 2,      // a record whose size cannot be: reading stopped there
    WmfTruncated = 3,    // the file ends inside a record or without its end record
};

struct TWmfImport {
    std::vector<TVectorRecord> Records;
    uint8_t Result = WmfDone;
    bool Placeable = false;
    bool Enhanced = false; // an enhanced metafile (".EMF"), which this import does not read
};

void ReadWmfBytes(std::string_view bytes, TWmfImport& out);
// Command 3018: asks for the file (folder of parameter group 50) and imports it into the target.
void ImportWmf(std::string_view target);
void ImportWmfFile(std::string_view file, std::string_view target);

} // namespace vumo
