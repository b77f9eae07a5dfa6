// New drawing and saving changes: what the new-drawing commands, the exit routine and the
// text-clearing commands discard of the working data, and the question before they do.
#pragma once

#include <cstdint>

namespace vumo {

// The bits of the clear mask (as ResetDrawingData takes them), one kind of working data each.
enum : uint32_t {
    ClearMultiTool = 0x0001,
    ClearLayers = 0x0002 | 0x0004 | 0x0008 | 0x0020, // layers, feature store, selection, undo
    ClearTextLines = 0x0010,
    ClearGuides = 0x0040,
    ClearFrame = 0x0080,
    ClearToolPaths = 0x0100,
    ClearPhotoLayers = 0x0200,
    ClearLdpFile = 0x0400,
    ClearRelief = 0x0800,
    ClearScan = 0x1000,
    ClearLayerTools = 0x2000,
};

// The kinds of working data that hold something, as a clear mask (every kind's bits set when
// its data is present).
uint32_t PresentDataKinds();
// The kinds that the clear choice offers, in its order: the bits of each item.
struct TClearKind {
    uint32_t bits;
    int16_t message;
};
extern const TClearKind kClearKinds[11];

// Asks whether to save what would be lost and then clears the working data. Mode -1 is the exit
// (a yes/no question; the relief too), 0 a new drawing that keeps the working relief, 1 a new
// drawing where the user ticks what to clear; any other mode clears everything. Flag 1 redraws
// the layout panel after clearing.
void AskSaveChanges(int16_t mode, int16_t flag);
// The clear mask of mode 1: the user switches the present kinds on or off; 0 when cancelled or
// when nothing holds data.
uint32_t ChooseClearMask();

} // namespace vumo
