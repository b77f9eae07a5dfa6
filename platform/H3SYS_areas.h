// Saved screen areas, dimming and named bitmaps. Popups and dialogs save the screen area they
// cover and put it back when they close; modal windows dim the whole screen behind them; buttons
// and icons are bitmaps taken by name from the picture archives in the program folder:
// "Resourc1.DAT" for the button library, "Resourc0.DAT" for the pictures built into the program
// (names beginning with "_").
#pragma once

#include "platform/H3SYS_draw.h"
#include "platform/PictureArchive.h"

#include <set>
#include <string>

namespace vumo {

struct TAreasState {
    TBitmap SavedScreen = 0; // the whole screen saved by DimScreen
    uint8_t DimOwner = 0;    // 1 when the current DimScreen saved the screen
    // The two picture archives, read when first needed (index 0 the program's own, 1 the library).
    TPictureArchive Archives[2];
    bool ArchiveTried[2] = {false, false};
    std::set<std::string> MissingJournaled; // names already reported as missing
};
extern TAreasState Areas;

// ---- Saved areas ---------------------------------------------------------------------------
void CopyScreenToBitmap(int16_t x1, int16_t y1, int16_t x2, int16_t y2, TBitmap& bitmap);
void DrawSavedBitmap(int16_t x, int16_t y, TBitmap bitmap);
// Draws and deletes the bitmap; the caller's handle becomes 0.
void DrawAndFreeSavedBitmap(int16_t x, int16_t y, TBitmap& bitmap);
void FreeSavedBitmap(TBitmap& bitmap);

// ---- Dimming -------------------------------------------------------------------------------
void DimRect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t opacity);
void DimScreen(uint8_t opacity);
void UndimScreen();
void DiscardDimBackup();

// ---- Named bitmaps -------------------------------------------------------------------------
// A key may have a second drawing at 32 x 32 pixels, stored as "<key>@32"; size 32 asks for it
// first (icon menus draw a key that begins with "1" at that size).
TBitmap LoadNamedBitmap(const Str255& name, int16_t size = 16);
// The key's picture for a place of width x height pixels: its drawing of that size
// ("<key>@32", "<key>@<width>x<height>") when it has one, else its own picture.
TBitmap LoadNamedBitmapFor(const Str255& name, int16_t width, int16_t height);
// rop3: a three-operand raster code (host::RopSrcCopy for a plain copy).
void BlitAndFreeBitmap(TBitmap& bitmap, int16_t x, int16_t y, int16_t width, int16_t height,
                       uint32_t rop3);
void DrawNamedBitmap(int16_t x, int16_t y, int16_t width, int16_t height, const Str255& name,
                     uint32_t rop3);
// keyColour and replacement in the screen's 32-bit layout (red in bits 16-23).
void DrawNamedBitmapKeyed(int16_t x, int16_t y, int16_t width, int16_t height, const Str255& name,
                          uint32_t keyColour, uint32_t replacement);
// Forgets the archives read so far (they are read again when next needed).
void FreeResourceLibrary();

} // namespace vumo
