// The PDF import window and its launcher (command 3007). The window is drawn by the program: a
// menu (Files: Open, take + exit; View: pdf Preview, Rebuild; Extra: Info, pdf LogInfo, Hilfe),
// the page field, the page picture on the left and the imported paths on the right. When it
// closes, the launcher appends the paths of the last imported page to the target file.
#pragma once

#include "exchange/PdfImport.h"
#include "platform/host/Host.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

// A preview fitted to a box in millimetres: pixel = left + (X - origin) x scale, and
// baseline - (Y - origin) x scale upwards.
struct TPdfView {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    float ScaleX = 0.1f, ScaleY = 0.1f, OriginX = 0, OriginY = 0;
    float LimitX = 0, LimitY = 0;
    int32_t FittedWidth = 0, FittedHeight = 0; // pixels the box takes, margins included
    int32_t Baseline = 0;
};
constexpr int kPdfViewMargin = 8;
// Fits the view's rectangle to the box (x1, y1)-(x2, y2); false when the rectangle is too small
// or the box empty (the view then has scale 1 at the origin).
bool FitPdfView(TPdfView& view, float x1, float y1, float x2, float y2);
void PdfViewPixel(const TPdfView& view, float x, float y, int32_t& px, int32_t& py);

// The page a typed page field asks for: no integer or a value of 0 or less gives 1, a value
// above the page count gives the page count.
int PdfPageFromText(std::string_view text, int pageCount);

// What survives between runs of the window within one program run.
struct TPdfImportSession {
    Str255 FileName; // the open PDF, empty at the start
    int PageCount = 1, Page = 1;
};
extern TPdfImportSession PdfImportSession;

// The window while it is open.
struct TPdfImportWindow {
    int16_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    Str255 Caption;
    bool PreviewOn = true;
    int8_t OpenMenu = -1; // 0 Files, 1 View, 2 Extra; -1 none
    bool PageFocus = false;
    std::string PageText = "1";
    bool Closing = false, Cancelled = false;
    // The paths preview, and where the page picture lies: its view maps the page box onto the
    // picture's pixels.
    TPdfView Paths, Picture;
    host::Framebuffer Page;       // the page picture of the last import; empty when there is none
    uint32_t LastImportClick = 0; // ticks of the last click on "Import"
};
const TPdfImportWindow* OpenPdfImportWindow();

// The places a user clicks: menu titles and items, the page field, the "Import" label.
enum TPdfMenuItem : uint8_t {
    PdfMenuOpen,
    PdfMenuTakeExit,
    PdfMenuPreview,
    PdfMenuRebuild,
    PdfMenuInfo,
    PdfMenuLog,
    PdfMenuHelp,
};
void PdfMenuTitleCentre(const TPdfImportWindow& w, int menu, int16_t& x, int16_t& y);
void PdfMenuItemCentre(const TPdfImportWindow& w, TPdfMenuItem item, int16_t& x, int16_t& y);
void PdfPageFieldCentre(const TPdfImportWindow& w, int16_t& x, int16_t& y);
void PdfImportLabelCentre(const TPdfImportWindow& w, int16_t& x, int16_t& y);

// The work files of the import ("ergp.TLV", "ergp.bmp"), always in the program's work folder.
Str255 PdfWorkFile(std::string_view name);

// Command 3007: runs the window and appends the imported paths to the target.
void RunPdfImport(std::string_view target);
// Appends the records of a result file to the target (drawn in the layer's colour); the number
// of records taken over. A missing result file gives 0.
int64_t TakeOverPdfResult(std::string_view resultFile, std::string_view target);

} // namespace vumo
