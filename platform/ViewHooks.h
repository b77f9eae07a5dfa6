// The calls that the layers above the platform make into the CAD view: the record layer draws a
// record and flushes the fill outline, the font renderer moves, draws and sets markers in world
// coordinates. The view installs them at its start-up (InitCadView); until then nothing is
// drawn.
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

struct TVectorRecord;
struct TAreaRect;

using TDrawRecordHook = void (*)(const TVectorRecord& rec, int16_t colour);
using TFlushFillHook = void (*)();

// The font renderer's world drawing.
struct TFontViewHooks {
    void (*MoveToWorld)(float x, float y) = nullptr;
    void (*LineToWorld)(float x, float y) = nullptr;
    void (*DrawMarker)(int kind, float x, float y) = nullptr;
};

// The relief drawing of the relief core: the working relief in its display mode (the view kinds
// that show the relief) and a relief file as the background behind a drawing.
struct TReliefViewHooks {
    void (*DrawWorkRelief)() = nullptr;
    void (*DrawBackgroundRelief)(std::string_view fileName) = nullptr;
};

struct TViewHooksState {
    TDrawRecordHook DrawRecord = nullptr;
    TFlushFillHook FlushFill = nullptr;
    TFontViewHooks Font;
    // The picture under the drawing of the view kinds with a relief background (5 the working
    // relief, 14 the background picture); the relief core installs it.
    void (*ReliefBackground)(int16_t kind) = nullptr;
    TReliefViewHooks Relief;
    // The scan bitmap under the drawing of view kind 12, and its extents (false when there is
    // none); the picture module installs them.
    void (*ScanBackground)() = nullptr;
    bool (*ScanExtents)(TAreaRect& box) = nullptr;
};
extern TViewHooksState ViewHooks;

} // namespace vumo
