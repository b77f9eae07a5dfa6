// Popup windows and popup slots. A popup is a rectangle of the screen whose previous contents
// are saved into a memory bitmap when it opens and put back when it closes; a popup that must
// survive a repaint registers a callback in one of the 16 popup slots. Also the bevel frames,
// gradient fills and title bars that give popups and panels their look, dragging a popup by its
// title bar, 8-bit BMP pictures and pictures of the picture archives.
#pragma once

#include "platform/H3SYS_draw.h"
#include "state/HScreenLayout.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"

#include <cstdint>
#include <memory>

namespace vumo {

using TPopupCallback = void (*)();

constexpr uint8_t kNoPopupSlot = 255;
constexpr int kPopupSlotCount = 16;
// PendingErrorCode when every popup slot is taken (a popup that will not come back after a
// repaint; not a cancel by the user).
constexpr int32_t kPopupSlotsExhausted = 313;
// PendingErrorCode when an 8-bit BMP is too wide for the row buffer of the picture display.
constexpr int32_t kPictureTooWide = 358;

// Owned by the caller for the life of the popup; never stored in a file.
struct TPopupWindow {
    int16_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    int16_t textX = 0, textY = 0;
    int16_t lineCount = 0;   // 16-pixel lines: the height of the saved background
    uint32_t background = 0; // bitmap of the screen under the popup; 0 when nothing is saved
    uint8_t cellAligned = 0; // placed on the 8 x 16 cell grid
    uint8_t slot = kNoPopupSlot;
};

struct TPopupSlot {
    TPopupCallback callback = nullptr; // null: the slot is free
    int16_t x1 = 0, x2 = 0, y1 = 0, lineCount = 0;
};

struct TPopupState {
    TPopupSlot PopupSlots[kPopupSlotCount];
    TPopupWindow* GraphicAreaSave = nullptr; // the graphic-area save, null when none
};
extern TPopupState Popups;

// A platform colour (red in the lowest byte) from its components.
constexpr uint32_t RgbColour(int r, int g, int b) {
    return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           (static_cast<uint32_t>(b & 0xFF) << 16);
}

// ---- Popups and slots ----------------------------------------------------------------------
void ClearPopupSlots();
void AllocPopupSlot(TPopupCallback callback, uint8_t& slot);
void StorePopupSlotRect(const TPopupWindow& popup);
void FreePopupSlot(TPopupWindow& popup);
void SaveScreenRect(int16_t x1, int16_t x2, int16_t y1, int16_t lineCount, uint32_t& bitmap);
void RestoreScreenRect(int16_t x, int16_t y, uint32_t& bitmap);
void OpenPopupSlot(TPopupCallback callback, TPopupWindow& popup);
void OpenPopup(TPopupWindow& popup);
// A popup on the 8 x 16 cell grid: its top left at the cell (column, row), columns x rows cells.
void OpenCellPopup(TPopupWindow& popup, int16_t column, int16_t row, int16_t columns, int16_t rows);
void OpenPopupWithCallback(TPopupCallback callback, TPopupWindow& popup);
void ClosePopup(TPopupWindow& popup);
void ClosePopupWithCallback(TPopupWindow& popup);
void RepaintPopups();
void DrawPopupFrame(const TPopupWindow& popup, const Str255& title);
void OpenPopupAtOrigin(TPopupWindow& popup, int16_t width, const Str255& title);
void OpenSidePopup(TPopupWindow& popup, const Str255& title);
void OpenStandardOriginPopup(TPopupWindow& popup);
void DragPopup(TPopupWindow& popup);

// A popup that hosts a small CAD view, with the view state it replaced.
struct TViewPopup {
    int16_t x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    uint32_t background = 0;
    uint8_t slot = kNoPopupSlot;
    int16_t lineCount = 0;
    float ViewOriginX = 0, ViewOriginY = 0, ViewMaxX = 0, ViewMaxY = 0, ViewScaleX = 0,
          ViewScaleY = 0;
    int16_t MenuBarHeight = 0, ScreenMaxX = 0, ScreenMaxY = 0;
    TAreaRecord GraphicArea{};
    int16_t ViewPort[4] = {0, 0, 0, 0}; // the view's rectangle, which the popup's inside replaces
};

// A snapshot of the CAD view (taken around printing).
struct TViewState {
    float ViewScaleX = 0, ViewScaleY = 0, ViewOriginX = 0, ViewOriginY = 0, ViewMaxX = 0,
          ViewMaxY = 0;
    float WorldPenX = 0, WorldPenY = 0;
    int16_t ScreenMaxX = 0, ScreenMaxY = 0, MenuBarHeight = 0;
    TAreaRecord GraphicArea{};
    int16_t ViewPort[4] = {0, 0, 0, 0};
    // The world window last fitted and the scale the text layout reads: a view borrowed for a
    // preview gives them back too.
    TAreaRect ViewWindow{};
    float ParamsViewScaleX = 0;
};

void OpenViewPopup(TViewPopup& popup, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                   const TH2RRecord& lowerLeft, const TH2RRecord& upperRight);
void EnterViewPopup(TViewPopup& popup, bool clear);
void LeaveViewPopup(TViewPopup& popup);
void CloseViewPopup(TViewPopup& popup);
void SaveViewState(TViewState& state);
void RestoreViewState(const TViewState& state);

// ---- Graphic-area save ---------------------------------------------------------------------
void SaveGraphicArea();
void RestoreGraphicArea();
void FreeGraphicAreaSave();

// ---- Frames, fills and title bars (both corners inclusive) ---------------------------------
void DrawSunkenFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawRaisedFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawGrooveFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawSunkenPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawFramedPanel(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawFramedBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint32_t rgb);
void DrawInputBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t margin);
void DrawCellInputBox(int16_t column, int16_t row, int16_t cells);
void DrawEtchedLine(int16_t x1, int16_t y, int16_t x2);
void DrawEtchedVLine(int16_t x, int16_t y1, int16_t y2);
// The frame of a modal form that the program draws: the panel, a raised frame, the title bar of
// captionHeight pixels and a red close box with a white cross in the given rectangle.
void DrawFormFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t captionHeight,
                   const Str255& caption, int16_t closeX1, int16_t closeY1, int16_t closeX2,
                   int16_t closeY2);
void FillBlueGradient(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void FillRedGradient(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void FillGradient(int16_t xa, int16_t y1, int16_t xb, int16_t y2);
void FillColourRamp(int16_t xa, int16_t y1, int16_t xb, int16_t y2, float span, float intensity);
void DrawCaptionBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t style,
                    const Str255& text);
void DrawCaptionBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& text);
void DrawCaptionBarRed(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& text);
void DrawTitleBar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& title,
                  int16_t style);
void DrawTitleBarStd(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& title);
void DrawTitleBarGradient(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& title);

// ---- Pictures, cursor and cells ------------------------------------------------------------
// The one-row raster of the BMP display holds at most this many pixels.
constexpr int kBmpRowPixels = 3264;
void ShowBmp8File(const Str255& fileName, int16_t transparentIndex, int16_t x, float brightness,
                  int16_t y, int16_t widthLimit, int16_t rowLimit);
void ShowArchivePicture(const Str255& archiveName, const Str255& pictureName, int16_t x, int16_t y,
                        int16_t width, int16_t height, float brightness);
void ShowProgramPicture(int16_t x1, int16_t y1, int16_t x2, int16_t y2, const Str255& pictureName,
                        float brightness, int16_t width, int16_t height, int16_t margin);
void SetArrowCursor();
void SetReliefCursor();
void GetScreenCentreCell(int16_t& x, int16_t& y);
int16_t LinesForHeight(int16_t height);

// ---- The modal host form and its list window ------------------------------------------------
constexpr int kListWindowLines = 801;

// The list window's model: a text of short lines drawn by the program, row by row 14 pixels
// apart. A first character '!' (colour 12), '|' (colour 1), '%' (the fixed font) or '&' (a
// picture line "&name width height") chooses how a line is drawn.
struct TListWindow {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // the client rectangle; x1 = y1 = 0
    ShortString<40> caption;
    int32_t iconFlag = 0;
    int32_t lineCount = 0;
    ShortString<100> lines[kListWindowLines];
    int16_t textX = 8, textY = 14;
    uint8_t scrolls = 0; // the text has more rows than the window shows
};

struct TFensterState {
    std::unique_ptr<TListWindow> ListWindowModel; // none when no list window is prepared
};
extern TFensterState Fenster;

// title: a help topic's header line (a six-character number mark, a blank, the title).
void InitListWindow(const Str255& title, int32_t n, const ShortString<100>* lines);
// Shows the form modally over the dimmed screen (mode 0: the list window) until a right click
// or its close button ends it; keys typed meanwhile are dropped.
void ShowFensterModal(int16_t mode);
void FreeListWindow();
void ListWindowGeometry(int16_t& height, int16_t& width, int16_t& left, int16_t& top,
                        int32_t& scrollRange, Str255& caption, int32_t& iconFlag);
void DrawListWindow();
// "&name width height": defaults 256 x 80 pixels and 6 rows; rows = height / 14 rounded up.
void ParsePictureLine(const Str255& line, Str255& name, int nameLength, int16_t& rows,
                      int16_t& height, int16_t& width);
void SelectGraphicsObjects();
void PushScanCode(uint8_t scanCode);
bool DispatchFensterMouse(int16_t mode, bool shift, bool alt, bool ctrl, bool doubleClick,
                          bool left, bool right, bool middle, int16_t x, int16_t y,
                          int32_t& result);

} // namespace vumo
