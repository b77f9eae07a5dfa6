// Tiled output (command 3197): a job larger than the machine's field output in overlapping tiles
// of a fixed size over the work area, each tile's part of the job moved to the origin and handed
// to the export menu or the machine-control program, tile by tile after a question.
#pragma once

#include "state/VumoPar.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
// Bytes 8-24 of parameter group 21.
struct TTileSettings {
    float TileWidth; // mm, 10 .. 9999.999
    float TileHeight;
    float OverlapX; // mm, 0 .. TileWidth / 2
    float OverlapY;
    uint8_t StartCorner; // 1 top left, 2 top right, 3 bottom left, 4 bottom right
};
#pragma pack(pop)
static_assert(sizeof(TTileSettings) == 17 && offsetof(TTileSettings, StartCorner) == 16,
              "the tile settings are bytes 8-24 of group 21");

TTileSettings ReadTileSettings();
void WriteTileSettings(const TTileSettings& settings);

struct TTile {
    int32_t Number = 0; // from 1
    float X = 0, Y = 0; // lower-left corner
};

// The tiles over the work area in output order, row by row from the start corner.
std::vector<TTile> TileGrid(const TTileSettings& settings, const TAreaRect& workArea);

void RunTiledOutput();
// Shows and edits the settings; true when left with "OK".
bool TileSettingsDialog();
// The job, the work area and the tile grid of these settings.
void DrawTilePreview(const TTileSettings& settings);

} // namespace vumo
