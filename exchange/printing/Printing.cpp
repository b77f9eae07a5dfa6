/*
 * Prints the path file by rendering a page in memory and passing it to the host's printing
 * service. Opening a page allocates its picture and puts the picture's context in GlobalDC; the
 * drawing then uses the same global view and palette as the window, and ending the page gives the
 * context back before the job is sent. Two routes share this: one asks for settings and draws
 * through the view, the other turns records straight into pixels. In both, the view and palette
 * are restored before the page is ended.
 */
#include "exchange/printing/Printing.h"

#include "exchange/printing/PathDrawing.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/Rounding.h"
#include "state/ModuleState.h"
#include "state/VumoPar.h"
#include "vectordata/CurveLines.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace vumo {

// There is one state, hence one open page at a time: the picture, the saved context and the open
// flag all belong to it.
TPrintingState Printing;
VUMO_STATE(Printing, Command);

void ResetPrinting() {
    // This forgets the kept printer too. GlobalDC is not touched, so call it only while no page is
    // open.
    Printing = TPrintingState{};
}

namespace {

constexpr int16_t kNoPrinterMessage = 5300;
// A page larger than this many pixels is not rendered (it would not fit in memory).
constexpr int64_t kLargestPage = int64_t{1} << 28;

// The user sees a short message; the printer and the reason go to the log.
void TellPrinterError(const std::string& reason) {
    WriteLogEntry(0, "printing on " + Printing.printer + " failed: " + reason);
    ShowInfo(Str255("Printer error!"));
}

// The default printer, without asking, when none is kept yet.
void KeepDefaultPrinter() {
    if (!Printing.printer.empty()) return;
    const std::vector<std::string> names = host::Current().PrinterNames();
    if (!names.empty()) Printing.printer = names.front();
}

// The view and palette of the page; restored when the page is done.
struct TPageView {
    TViewState view;
    TAreaRect window{};
    std::vector<TPaletteEntry> palette;
    TPageView() {
        SaveViewState(view);
        window = View.ViewWindow;
        palette = Gfx.LogPalette;
    }
    ~TPageView() {
        // The window is written after the view state, so that the separately saved value is the
        // one that remains.
        RestoreViewState(view);
        View.ViewWindow = window;
        Gfx.LogPalette = palette;
    }
    // A copy would restore the old state a second time when it dies.
    TPageView(const TPageView&) = delete;
    TPageView& operator=(const TPageView&) = delete;
};

// This replaces the palette, so call it only while a TPageView holds the old one.
void ClearPage(const TScreenSettings& s, int width, int height) {
    ApplyDefaultColours(s.DefaultColours);
    SetFillStyle(1, 15);
    FillRectangleRgb(0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height),
                     ColourCodeToRgb(15));
}

char YesNo(float value) {
    return value == 1.0f ? 'J' : 'N';
}

} // namespace

bool PrinterDialog(bool /*noSelection*/, bool /*setup*/) {
    // The printing service keeps each printer's own settings; the chooser only picks the printer.
    KeepDefaultPrinter();
    const std::vector<std::string> names = host::Current().PrinterNames();
    if (names.empty()) {
        ShowInfo(GetText(kNoPrinterMessage, -39));
        return false;
    }
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Win.RawMouseX;
    menu.y = static_cast<int16_t>(Win.RawMouseY - 32);
    menu.title = GetText(3883, -40).view();
    // Printers beyond the menu's capacity are not offered.
    const size_t count = std::min<size_t>(names.size(), kIconMenuEntries);
    for (size_t i = 0; i < count; ++i) {
        // Only the shown text is cut to 49 characters; the choice goes by position, so the full
        // name is kept.
        menu.texts[i] = std::string_view(names[i]).substr(0, 49);
        menu.keys[i] = "Printer16";
        // The kept printer shows in blue.
        menu.states[i] = names[i] == Printing.printer ? 2 : 1;
    }
    ShowIconMenu(menu);
    // The result counts from 1: 3 picks names[2]. Anything outside 1 .. count leaves the kept
    // printer as it was.
    if (menu.result < 1 || menu.result > static_cast<int16_t>(count)) return false;
    Printing.printer = names[static_cast<size_t>(menu.result - 1)];
    return true;
}

bool ChoosePrinter() {
    return PrinterDialog(true, true);
}

Str255 GetPrinterDeviceName() {
    return Str255(std::string_view(Printing.printer).substr(0, 255));
}

int16_t OpenPrinterDocument(std::string_view documentName, bool /*clip*/, bool /*needRaster*/,
                            TDeviceContext& context) {
    // Pages are always rendered as pictures and clipped to the page.
    auto fail = [](int16_t code) {
        Printing.lastError = code;
        return code;
    };
    if (Printing.printer.empty()) return fail(PrinterNoneKept);
    host::PrinterPage page;
    std::string reason;
    if (!host::Current().PrinterPageOf(Printing.printer, page, &reason)) {
        WriteLogEntry(0, "printer " + Printing.printer + ": " + reason);
        return fail(PrinterNoContext);
    }
    // The side limit keeps pixel coordinates within the int16_t values the drawing calls take. The
    // area is checked as well: 20000 x 14000 passes both sides but has 280,000,000 pixels, more
    // than the 268,435,456 allowed.
    if (page.width <= 0 || page.height <= 0 || page.dpiX <= 0 || page.dpiY <= 0 ||
        page.width > 32000 || page.height > 32000 ||
        static_cast<int64_t>(page.width) * page.height > kLargestPage)
        return fail(PrinterBadCapabilities);
    try {
        // The old picture is emptied first, and the new one starts white. A page too big for the
        // free memory ends as an error code instead of an exception.
        Printing.picture.pixels.clear();
        Printing.picture.width = Printing.picture.height = 0;
        Printing.picture.Resize(page.width, page.height, 0xFFFFFF);
    } catch (const std::bad_alloc&) {
        return fail(PrinterNoContext);
    }
    // The page counts as open only from here on, after each check and the allocation have
    // succeeded.
    Printing.page = page;
    Printing.document = documentName.empty() ? "Vumo" : "Vumo - " + std::string(documentName);
    Printing.open = true;
    context = SurfaceDC(&Printing.picture);
    return 0;
}

bool ClosePrinterDocument() {
    if (!Printing.open) return false;
    // Cleared before the job is sent, so a second call returns false and does not print the page
    // again.
    Printing.open = false;
    std::string reason;
    const bool ok = host::Current().PrintPage(Printing.printer, Printing.page, Printing.picture,
                                              Printing.document, &reason);
    // The pixels are dropped whether or not the printer took the page.
    Printing.picture = host::Framebuffer{};
    if (!ok) TellPrinterError(reason);
    return ok;
}

bool BeginPrinting(int& width, int& height, int& dpiX, int& dpiY, std::string_view documentName) {
    TDeviceContext page;
    const int16_t code = OpenPrinterDocument(documentName, true, false, page);
    if (code != 0) {
        TellPrinterError("the page could not be opened (" + std::to_string(code) + ")");
        return false;
    }
    // The old context is saved only once the page is open, so a failed start leaves GlobalDC
    // alone. After a true result the caller must call EndPrinting.
    Printing.saved = GlobalDC;
    GlobalDC = page;
    width = Printing.page.width, height = Printing.page.height;
    dpiX = Printing.page.dpiX, dpiY = Printing.page.dpiY;
    return true;
}

void EndPrinting() {
    // Without an open page the saved context may be stale and must not be put into GlobalDC.
    if (!Printing.open) return;
    // The context goes back first, because closing drops the picture that GlobalDC still draws on,
    // and an error message must appear in the window.
    GlobalDC = Printing.saved;
    ClosePrinterDocument();
}

bool AskPrintSettings(TScreenSettings& s) {
    enum Item : int {
        kPrintFitToPage,
        kPrintDrawMode,
        kPrintMargin,
        kPrintFrame,
        kPrintCaption,
        kPrintLineWidth,
        kPrintColours,
        kItemCount
    };
    TDialogItem items[kDialogResultItem + 1];
    auto yes = [](char c) { return c == 'J' ? 1.0f : 0.0f; };
    SetDialogItem(items[kPrintFitToPage], GetText(755, -39), 'B', yes(s.PrintFitToPage), 0, 1, 8);
    // A mode that is not in the list gives index 3, which % 3 turns into 0, lines.
    const int mode =
        static_cast<int>(std::find(kDrawModes, kDrawModes + 3, s.PrintDrawMode) - kDrawModes) % 3;
    SetDialogItem(items[kPrintDrawMode], GetText(3348, -39), 'A', static_cast<float>(mode + 1), 1,
                  3, 8);
    items[kPrintDrawMode].list = std::make_unique<TDropDownList>();
    for (int i = 0; i < 3; ++i)
        items[kPrintDrawMode].list->entries[i] = GetText(3349 + i, -20).view();
    // Copied to a local first, as std::clamp takes its arguments by reference.
    const float margin = s.PrintMargin; // the group is packed
    SetDialogItem(items[kPrintMargin], GetText(1910, -39), 'S',
                  std::isfinite(margin) ? std::clamp(margin, -100.0f, 100.0f) : 0.0f, -100, 100, 8,
                  3);
    // The frame is ticked only for 'J', the caption for anything but 'N'; DrawPrintPage tests both
    // letters the same way.
    SetDialogItem(items[kPrintFrame], GetText(1911, -39), 'B', yes(s.PrintFrame), 0, 1, 8);
    SetDialogItem(items[kPrintCaption], GetText(1912, -39), 'B',
                  s.PrintCaption == 'N' ? 0.0f : 1.0f, 0, 1, 8);
    SetDialogItem(items[kPrintLineWidth], GetText(3352, -39), 'I',
                  std::clamp<int>(+s.PrintLineWidth, 1, 100), 1, 100, 8);
    SetDialogItem(items[kPrintColours], GetText(2115, -39), 'B', yes(s.PrintColours), 0, 1, 8);
    ParamDialogHelp(GetText(756, -39), items, kItemCount, Str255("PRINTER"), 32, 32);
    if (DialogEndCode(items) == EndCancel) return false;
    s.PrintFitToPage = YesNo(items[kPrintFitToPage].value);
    s.PrintDrawMode = kDrawModes[std::clamp(Round32(items[kPrintDrawMode].value), 1, 3) - 1];
    s.PrintMargin = std::clamp(items[kPrintMargin].value, -100.0f, 100.0f);
    s.PrintFrame = YesNo(items[kPrintFrame].value);
    s.PrintCaption = YesNo(items[kPrintCaption].value);
    s.PrintLineWidth =
        static_cast<int16_t>(std::clamp(Round32(items[kPrintLineWidth].value), 1, 100));
    s.PrintColours = YesNo(items[kPrintColours].value);
    // The edited group is stored here, so the caller does not write it again.
    WriteGroup(s);
    return true;
}

void DrawPrintPage(std::string_view file, const TScreenSettings& s, int width, int height, int dpiX,
                   int dpiY) {
    TPageView restore;
    ClearPage(s, width, height);
    const float margin = std::isfinite(+s.PrintMargin) ? +s.PrintMargin : 0.0f;
    // Millimetres to pixels: 10 mm at 600 dpi is 236.2, rounded to 236. X and Y are converted
    // apart, since their resolutions may differ.
    const int mX = Round32(margin * static_cast<float>(dpiX) / 25.4f);
    const int mY = Round32(margin * static_cast<float>(dpiY) / 25.4f);
    // A negative margin makes the drawing area larger than the page: -236 adds 472 pixels to the
    // width.
    const int pw = width - 2 * mX, ph = height - 2 * mY;
    // When the margins use up the page it stays white; the return still restores the view and
    // palette.
    if (pw <= 1 || ph <= 1) return;
    const TAreaRect frame = View.WorkArea;
    TAreaRect extents = frame;
    const bool trueScale = s.PrintFitToPage == 'N';
    const double ppmX = dpiX / 25.4, ppmY = dpiY / 25.4;
    if (trueScale) {
        // The page shows the work area centred at true scale.
        const float growX =
            static_cast<float>((pw / ppmX - (frame.upperRight.X - frame.lowerLeft.X)) / 2);
        const float growY =
            static_cast<float>((ph / ppmY - (frame.upperRight.Y - frame.lowerLeft.Y)) / 2);
        extents.lowerLeft.X -= growX, extents.upperRight.X += growX;
        extents.lowerLeft.Y -= growY, extents.upperRight.Y += growY;
    }
    SetViewPortRect(static_cast<int16_t>(mX), static_cast<int16_t>(mY),
                    static_cast<int16_t>(mX + pw), static_cast<int16_t>(mY + ph));
    if (trueScale) {
        // One millimetre is exactly its pixels: no view margin is taken off the page.
        View.ViewScaleX = static_cast<float>(ppmX), View.ViewScaleY = static_cast<float>(ppmY);
        // The world's lower-left corner of the page becomes the view's origin, and the upper ends
        // follow from the pixel size divided by pixels per millimetre.
        View.ViewOriginX = extents.lowerLeft.X, View.ViewOriginY = extents.lowerLeft.Y;
        View.ViewMaxX = extents.lowerLeft.X + static_cast<float>(pw / ppmX);
        View.ViewMaxY = extents.lowerLeft.Y + static_cast<float>(ph / ppmY);
        View.ViewWindow = extents;
    } else {
        // 1 % of room on each side.
        const float w = extents.upperRight.X - extents.lowerLeft.X;
        // Both sizes are taken before the edges move, so the two sides get equal room: 0 .. 200
        // becomes -2 .. 202.
        const float h = extents.upperRight.Y - extents.lowerLeft.Y;
        extents.lowerLeft.X -= 0.01f * w, extents.upperRight.X += 0.01f * w;
        extents.lowerLeft.Y -= 0.01f * h, extents.upperRight.Y += 0.01f * h;
        FitViewToPage(extents);
    }
    DrawPathFile(file, s);
    if (s.PrintFrame == 'J') {
        SetLineStyle(0, 0xFFFF, static_cast<int16_t>(std::clamp<int>(+s.PrintLineWidth, 1, 100)));
        SetDrawModeColour(13, 0);
        // The frame follows the work area itself, not the extents that were widened above.
        DrawWorldRect(frame);
        // Back to one pixel, so the frame's width does not carry over into later drawing.
        SetLineStyle(0, 0xFFFF, 1);
    }
    if (s.PrintCaption != 'N') {
        SetDrawModeColour(13, 0);
        // The size given is that of the work area in millimetres, also when the drawing was scaled
        // to fit the page.
        const Str255 caption = Str255("[") + ReadGroupString(26) + "]  {" +
                               FormatFloat(0, 3, frame.upperRight.X - frame.lowerLeft.X) + "mm x " +
                               FormatFloat(0, 3, frame.upperRight.Y - frame.lowerLeft.Y) + "mm}";
        // The offsets are pixels, so their length on paper depends on the printer: 60 pixels are
        // 2.54 mm at 600 dpi.
        DrawTextSized(static_cast<int16_t>(View.ViewPort[0] + 60),
                      static_cast<int16_t>(View.ViewPort[3] - 120), caption, 36, 60);
    }
}

void PrintPathFile(std::string_view file) {
    if (VectorFileRecordCount(file) < 2) return;
    auto s = ReadGroup<TScreenSettings>();
    // The settings come first and are stored on confirmation, so they stay even when the printer
    // choice is then cancelled.
    if (!AskPrintSettings(s) || !ChoosePrinter()) return;
    ShowStatusMessage(0, GetText(756, -39), 261, 12);
    int width = 0, height = 0, dpiX = 0, dpiY = 0;
    if (BeginPrinting(width, height, dpiX, dpiY)) {
        DrawPrintPage(file, s, width, height, dpiX, dpiY);
        EndPrinting();
    }
    DrawCommandBar();
}

void PrintPathFileTrueScale(std::string_view file, bool automatic) {
    if (VectorFileRecordCount(file) <= 1) return;
    // If the service lists no printer, the name stays empty and BeginPrinting reports the failure.
    if (automatic)
        KeepDefaultPrinter();
    else if (!ChoosePrinter())
        return;
    int width = 0, height = 0, dpiX = 0, dpiY = 0;
    if (!BeginPrinting(width, height, dpiX, dpiY)) return;
    {
        const auto s = ReadGroup<TScreenSettings>();
        // The block around this ends before EndPrinting, so the window's view and palette are back
        // when the page is sent.
        TPageView restore;
        ClearPage(s, width, height);
        SetViewPortRect(0, 0, static_cast<int16_t>(width - 1), static_cast<int16_t>(height - 1));
        std::vector<TVectorRecord> recs;
        if (LoadRecords(file, recs)) {
            const double ppmX = dpiX / 25.4, ppmY = dpiY / 25.4;
            auto px = [](double v) {
                // Rounded and held to +-32000, so that the cast to int16_t cannot overflow.
                return static_cast<int16_t>(std::clamp<double>(std::round(v), -32000, 32000));
            };
            SetLineStyle(0, 0xFFFF, 1);
            SetDrawModeColour(13, 0);
            // The pen starts at world 0, 0, the lower-left corner; screen Y grows downwards, so
            // that is Y = height.
            MoveToScreen(0, static_cast<int16_t>(height));
            const auto curves = std::make_unique<TCurveLineStream>();
            for (const TVectorRecord& rec : recs)
                PassCurvesAsLines(*curves, rec, [&](const TVectorRecord& r) {
                    // Y is turned over: on a page 7016 pixels high at 600 dpi, 10 mm gives 236
                    // pixels and lands at 6780.
                    const int16_t x = px(r.X * ppmX), y = px(height - std::round(r.Y * ppmY));
                    TColourCode colour = 0;
                    if (r.Op == OpLine || r.Op == OpLine3D)
                        LineToScreen(x, y);
                    else if (r.Op == OpMove)
                        MoveToScreen(x, y);
                    else if (PathRecordColour(r, true, colour))
                        SetColour(colour);
                });
        }
    }
    EndPrinting();
}

} // namespace vumo
