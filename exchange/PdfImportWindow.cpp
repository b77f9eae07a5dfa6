// The PDF import window and its launcher.
#include "exchange/PdfImportWindow.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "platform/PictureServices.h"
#include "platform/SharedDialogs.h"
#include "platform/WindowTitle.h"
#include "platform/host/HostRaster.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace vumo {

TPdfImportSession PdfImportSession;
VUMO_STATE(PdfImportSession, Command);

namespace {

// Points at a local variable of RunWindow, so it is set only while that function runs and must be
// null again before it returns.
TPdfImportWindow* gWindow = nullptr;
VUMO_STATE(gWindow, Command);

constexpr int kClientWidth = 632, kClientHeight = 548;
constexpr int kCaption = 22, kMenuBar = 20, kPagePanel = 25, kItemHeight = 18;
constexpr uint32_t kNavy = RgbColour(0, 0, 128), kWhite = RgbColour(255, 255, 255),
                   kGrey = RgbColour(128, 128, 128);
// Messages: damaged, encrypted, no page, cannot be read.
constexpr uint16_t kMsgDamaged = 4624, kMsgEncrypted = 4625, kMsgNoPage = 4626,
                   kMsgUnreadable = 2042;

// The right and bottom edges belong to the rectangle, hence the "+ 1" wherever a width or height
// is taken from it.
struct TRect {
    int16_t x1, y1, x2, y2;
    bool Contains(int16_t x, int16_t y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};
// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would turn it negative
// and send a line to the other side of the screen.
int16_t S16(int32_t v) {
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
}

const char* const kMenuTitles[3] = {"Files", "View", "Extra"};
// Indexed by the TPdfMenuItem value, so the texts must stand in the order of that enumeration.
const char* const kItemTexts[7] = {"Open", "take + exit", "pdf Preview", "Rebuild",
                                   "Info", "pdf LogInfo", "Hilfe"};
const std::vector<TPdfMenuItem> kMenuItems[3] = {{PdfMenuOpen, PdfMenuTakeExit},
                                                 {PdfMenuPreview, PdfMenuRebuild},
                                                 {PdfMenuInfo, PdfMenuLog, PdfMenuHelp}};

// Relies on the enumeration's order as well; a new item has to be placed so that these two limits
// still agree with kMenuItems.
int MenuOf(TPdfMenuItem item) {
    return item <= PdfMenuTakeExit ? 0 : item <= PdfMenuRebuild ? 1 : 2;
}

// The client area: below the caption and the menu bar.
TRect Client(const TPdfImportWindow& w) {
    return {static_cast<int16_t>(w.X1 + 2), static_cast<int16_t>(w.Y1 + kCaption + kMenuBar),
            static_cast<int16_t>(w.X2 - 2), static_cast<int16_t>(w.Y2 - 2)};
}
TRect CloseBox(const TPdfImportWindow& w) {
    return {static_cast<int16_t>(w.X2 - 22), static_cast<int16_t>(w.Y1 + 3),
            static_cast<int16_t>(w.X2 - 5), static_cast<int16_t>(w.Y1 + 18)};
}
TRect MenuTitle(const TPdfImportWindow& w, int menu) {
    int16_t x = static_cast<int16_t>(w.X1 + 6);
    // Each title advances by its text width plus 16, while its box reaches only 10 past the text.
    // Clicks in the gap between two titles therefore hit neither.
    for (int i = 0; i < menu; ++i)
        x = static_cast<int16_t>(x + TextWidthSmall(Str255(kMenuTitles[i])) + 16);
    return {x, static_cast<int16_t>(w.Y1 + kCaption),
            static_cast<int16_t>(x + TextWidthSmall(Str255(kMenuTitles[menu])) + 10),
            static_cast<int16_t>(w.Y1 + kCaption + kMenuBar - 1)};
}
TRect DropDown(const TPdfImportWindow& w, int menu) {
    const TRect t = MenuTitle(w, menu);
    const int n = static_cast<int>(kMenuItems[menu].size());
    // Three items give 3 * 18 + 4 = 58 pixels: the rows start 3 pixels below the top edge, as
    // DrawMenus and HandleClick both assume.
    return {t.x1, static_cast<int16_t>(t.y2 + 1), static_cast<int16_t>(t.x1 + 140),
            static_cast<int16_t>(t.y2 + 1 + n * kItemHeight + 4)};
}
TRect PageField(const TPdfImportWindow& w) {
    const TRect c = Client(w);
    const int16_t centre = static_cast<int16_t>((c.x1 + c.x2) / 2);
    return {static_cast<int16_t>(centre - 14), static_cast<int16_t>(c.y1 + 4),
            static_cast<int16_t>(centre + 16), static_cast<int16_t>(c.y1 + kPagePanel - 4)};
}
TRect ImportLabel(const TPdfImportWindow& w) {
    const TRect c = Client(w);
    const int16_t width = TextWidthSmall(Str255("Import"));
    return {static_cast<int16_t>(c.x2 - width - 5), static_cast<int16_t>(c.y1 + 6),
            static_cast<int16_t>(c.x2 - 5), static_cast<int16_t>(c.y1 + 20)};
}
// The page picture's area: the left half below the page panel; empty when the preview is off.
TRect PictureAreaWhenOn(const TPdfImportWindow& w) {
    const TRect c = Client(w);
    const int16_t width = static_cast<int16_t>((c.x2 - c.x1 + 1) / 2);
    return {c.x1, static_cast<int16_t>(c.y1 + kPagePanel), static_cast<int16_t>(c.x1 + width - 1),
            c.y2};
}
TRect PictureArea(const TPdfImportWindow& w) {
    TRect r = PictureAreaWhenOn(w);
    // The right edge just left of the left edge makes the width 0, so PlacePicture and DrawPicture
    // need no case of their own.
    if (!w.PreviewOn) r.x2 = static_cast<int16_t>(r.x1 - 1);
    return r;
}
TRect PanelArea(const TPdfImportWindow& w) {
    const TRect c = Client(w), p = PictureArea(w);
    // With the preview on, 4 pixels stay free between the picture and the paths; with it off, the
    // paths get the whole client width.
    return {static_cast<int16_t>(w.PreviewOn ? p.x2 + 5 : c.x1),
            static_cast<int16_t>(c.y1 + kPagePanel), c.x2, c.y2};
}

void Centre(const TRect& r, int16_t& x, int16_t& y) {
    x = static_cast<int16_t>((r.x1 + r.x2) / 2);
    y = static_cast<int16_t>((r.y1 + r.y2) / 2);
}

// The box the previews fit: the page box, widened to the data where they reach beyond it.
void FitBox(float& x1, float& y1, float& x2, float& y2) {
    const TPdfPageImport& p = PdfEngine.Last;
    x1 = p.BoxX1, y1 = p.BoxY1, x2 = p.BoxX2, y2 = p.BoxY2;
    if (p.MaxX >= p.MinX) {
        x1 = std::min(x1, p.MinX), y1 = std::min(y1, p.MinY);
        x2 = std::max(x2, p.MaxX), y2 = std::max(y2, p.MaxY);
    }
}

// Fits a view to an area, centred where the box leaves room.
void FitInArea(TPdfView& v, const TRect& area) {
    float x1, y1, x2, y2;
    FitBox(x1, y1, x2, y2);
    // FitPdfView measures the view's own edges, so the whole area goes in first. If the fit fails,
    // the view keeps the full area.
    v.Left = area.x1, v.Top = area.y1, v.Right = area.x2, v.Bottom = area.y2;
    v.Baseline = area.y2;
    if (!FitPdfView(v, x1, y1, x2, y2)) return;
    const int32_t w = area.x2 - area.x1 + 1, h = area.y2 - area.y1 + 1;
    // In an area 300 pixels wide from 0, a fitted width of 200 gives left 50 and right 249. A
    // fitted size beyond the area is cut to it by the min below.
    const int32_t left = v.FittedWidth < w ? area.x1 + (w - v.FittedWidth) / 2 : area.x1;
    const int32_t top = v.FittedHeight < h ? area.y1 + (h - v.FittedHeight) / 2 : area.y1;
    v.Left = left, v.Top = top;
    v.Right = left + std::min(v.FittedWidth, w) - 1;
    v.Bottom = top + std::min(v.FittedHeight, h) - 1;
    v.Baseline = v.Bottom;
}

// The page picture lies centred in its area (cut where it is larger) and shows the page box.
void PlacePicture(TPdfImportWindow& w) {
    const TRect area = PictureArea(w);
    TPdfView& v = w.Picture;
    v = TPdfView{};
    // Without a loaded picture the view stays at its default values.
    if (w.Page.width < 1 || w.Page.height < 1) return;
    const int32_t width = area.x2 - area.x1 + 1, height = area.y2 - area.y1 + 1;
    v.Left = area.x1 + std::max(0, (width - w.Page.width) / 2);
    v.Top = area.y1 + std::max(0, (height - w.Page.height) / 2);
    v.Right = v.Left + std::min(width, w.Page.width) - 1;
    v.Bottom = v.Top + std::min(height, w.Page.height) - 1;
    v.FittedWidth = w.Page.width, v.FittedHeight = w.Page.height;
    // Counted from the top with the full picture height, even where the area cuts the picture,
    // because the picture is drawn from its top row down and page Y is measured up from its
    // bottom.
    v.Baseline = v.Top + w.Page.height;
    const TPdfPageImport& p = PdfEngine.Last;
    v.OriginX = p.BoxX1, v.OriginY = p.BoxY1;
    // The width alone sets the scale for both axes; the guard avoids a division by zero when the
    // import delivered no page box.
    if (p.BoxX2 > p.BoxX1) v.ScaleX = v.ScaleY = w.Page.width / (p.BoxX2 - p.BoxX1);
}

void Layout(TPdfImportWindow& w) {
    // Depends on PreviewOn, the loaded picture and the last import's boxes, so Paint repeats it
    // before every drawing instead of keeping the views up to date at each change.
    FitInArea(w.Paths, PanelArea(w));
    PlacePicture(w);
}

// ---- Drawing -------------------------------------------------------------------------------

void DrawPaths(const TPdfImportWindow& w) {
    const TPdfView& v = w.Paths;
    const TRect area = PanelArea(w);
    FillRectangleRgb(area.x1, area.y1, area.x2, area.y2, kGrey);
    FillRectangleRgb(S16(v.Left), S16(v.Top), S16(v.Right), S16(v.Bottom), kWhite);
    // The clip is narrowed for the paths only; without the restore, the menus and labels painted
    // afterwards would be cut to this view.
    const TViewPortState saved = SaveViewPortState();
    IntersectClip(S16(v.Left), S16(v.Top), S16(v.Right), S16(v.Bottom));
    SetLineStyle(0, 0xFFFF, 1);
    SetPenRgb(kNavy);
    // Drawn from the records in memory, not from the result file. A move sets the pen without
    // drawing, and each line runs on from the last point.
    for (const TPdfPathRecord& r : PdfEngine.Last.Records) {
        int32_t x = 0, y = 0;
        PdfViewPixel(v, r.X, r.Y, x, y);
        if (r.Op == PdfMove)
            MoveToScreen(S16(x), S16(y));
        else
            LineToScreen(S16(x), S16(y));
    }
    RestoreViewPortState(saved);
}

// The page picture as the renderer drew it, centred on the window's background.
void DrawPicture(const TPdfImportWindow& w) {
    const TRect area = PictureArea(w);
    FillRectangleRgb(area.x1, area.y1, area.x2, area.y2, RgbColour(220, 220, 220));
    const TPdfView& v = w.Picture;
    if (v.Right >= v.Left && v.Bottom >= v.Top) {
        const TViewPortState saved = SaveViewPortState();
        IntersectClip(area.x1, area.y1, area.x2, area.y2);
        // Copying starts at the picture's first pixel, so a picture larger than its area loses its
        // right and lower parts.
        BlitToGlobal(v.Left, v.Top, v.Right - v.Left + 1, v.Bottom - v.Top + 1, w.Page, 0, 0,
                     host::RopSrcCopy);
        RestoreViewPortState(saved);
    }
    SetPenAndTextRgb(kNavy);
    SetBackgroundOpaque(false);
    DrawTextSmall(static_cast<int16_t>(area.x1 + 5),
                  static_cast<int16_t>(area.y1 - kPagePanel + 10), Str255("Preview"));
}

void DrawPagePanel(const TPdfImportWindow& w) {
    const TRect f = PageField(w);
    // The same condition decides in HandleClick whether the field can take the focus: with one
    // page there is nothing to choose.
    const bool enabled = PdfImportSession.PageCount >= 2;
    const uint32_t ink = enabled ? RgbColour(0, 0, 0) : RgbColour(150, 150, 150);
    SetBackgroundOpaque(false);
    SetPenAndTextRgb(ink);
    const Str255 label("Page");
    DrawTextSmall(static_cast<int16_t>(f.x1 - TextWidthSmall(label) - 6),
                  static_cast<int16_t>(f.y1 + 4), label);
    FillRectangleRgb(f.x1, f.y1, f.x2, f.y2, enabled ? kWhite : RgbColour(235, 235, 235));
    DrawSunkenFrame(f.x1, f.y1, f.x2, f.y2);
    if (w.PageFocus) DrawFrame(f.x1, f.y1, f.x2, f.y2);
    SetPenAndTextRgb(ink);
    DrawTextSmall(static_cast<int16_t>(f.x1 + 4), static_cast<int16_t>(f.y1 + 4),
                  Str255(w.PageText));
    DrawTextSmall(static_cast<int16_t>(f.x2 + 5), static_cast<int16_t>(f.y1 + 4),
                  Str255("/" + std::to_string(PdfImportSession.PageCount)));
}

void DrawMenus(const TPdfImportWindow& w) {
    FillRectangleRgb(static_cast<int16_t>(w.X1 + 2), static_cast<int16_t>(w.Y1 + kCaption),
                     static_cast<int16_t>(w.X2 - 2),
                     static_cast<int16_t>(w.Y1 + kCaption + kMenuBar - 1),
                     static_cast<uint32_t>(Scheme.UiColorPanel));
    SetBackgroundOpaque(false);
    for (int m = 0; m < 3; ++m) {
        const TRect r = MenuTitle(w, m);
        if (w.OpenMenu == m) FillRectangleRgb(r.x1, r.y1, r.x2, r.y2, RgbColour(0, 90, 200));
        SetPenAndTextRgb(w.OpenMenu == m ? kWhite : RgbColour(0, 0, 0));
        DrawTextSmall(static_cast<int16_t>(r.x1 + 5), static_cast<int16_t>(r.y1 + 5),
                      Str255(kMenuTitles[m]));
    }
    if (w.OpenMenu < 0) return;
    const TRect d = DropDown(w, w.OpenMenu);
    FillRectangleRgb(d.x1, d.y1, d.x2, d.y2, RgbColour(245, 245, 245));
    DrawRaisedFrame(d.x1, d.y1, d.x2, d.y2);
    int16_t y = static_cast<int16_t>(d.y1 + 3);
    for (TPdfMenuItem item : kMenuItems[w.OpenMenu]) {
        SetPenAndTextRgb(RgbColour(0, 0, 0));
        // The mark goes into the 16 pixels left free in front of the item texts and shows that the
        // preview is on.
        if (item == PdfMenuPreview && w.PreviewOn)
            DrawTextSmall(static_cast<int16_t>(d.x1 + 4), static_cast<int16_t>(y + 4),
                          Str255("\xFB"));
        DrawTextSmall(static_cast<int16_t>(d.x1 + 16), static_cast<int16_t>(y + 4),
                      Str255(kItemTexts[item]));
        y = static_cast<int16_t>(y + kItemHeight);
    }
}

void Paint(TPdfImportWindow& w) {
    HideMouseCursor();
    const TRect x = CloseBox(w);
    DrawFormFrame(w.X1, w.Y1, w.X2, w.Y2, kCaption, w.Caption, x.x1, x.y1, x.x2, x.y2);
    // Has to come before the two previews, which read the views it computes. The menus are painted
    // last because an open drop-down lies over the page panel and the previews.
    Layout(w);
    if (w.PreviewOn) DrawPicture(w);
    DrawPaths(w);
    SetBackgroundOpaque(false);
    SetPenAndTextRgb(kNavy);
    const TRect label = ImportLabel(w);
    DrawTextSmall(label.x1, static_cast<int16_t>(label.y1 + 4), Str255("Import"));
    DrawPagePanel(w);
    DrawMenus(w);
    ScreenTouched();
}

// ---- Actions ------------------------------------------------------------------------------

// The page picture of the last import, read from its file; none when there is no file.
void LoadPagePicture(TPdfImportWindow& w) {
    // Emptied first, so that a missing or unreadable file leaves no picture instead of the one of
    // an earlier page.
    w.Page = host::Framebuffer{};
    const Str255 name = PdfWorkFile(kPdfImportPictureFile);
    TRgbPicture picture;
    if (!FileExistsChecked(name.view()) || !LoadPictureFile(name, picture)) return;
    w.Page.width = picture.width, w.Page.height = picture.height;
    w.Page.pixels.assign(picture.pixels.begin(), picture.pixels.end());
}

// Imports the current page of the open file again, and tells what went wrong.
void ImportCurrentPage(TPdfImportWindow& w) {
    // A reference to the shared last import: ImportPdfPage fills it in place, and the Paint below
    // already shows the new records.
    TPdfPageImport& p = PdfEngine.Last;
    // The picture is made one pixel smaller than its area, so that it never touches the paths.
    const TRect area = PictureAreaWhenOn(w);
    w.Page = host::Framebuffer{};
    ImportPdfPage(PdfImportSession.FileName.view(), PdfWorkFile(kPdfImportResultFile).view(),
                  PdfImportSession.Page, p, PdfWorkFile(kPdfImportPictureFile).view(),
                  area.x2 - area.x1, area.y2 - area.y1);
    // At least 1, also after a failed import, so the page limit stays usable.
    PdfImportSession.PageCount = std::max(1, p.PageCount);
    // Taken back from the import, since a page beyond the document's count is read as page 1; the
    // field then shows the page that was really read.
    PdfImportSession.Page = p.Page;
    w.PageText = std::to_string(PdfImportSession.Page);
    // With the preview off the picture file is still written but not loaded; RunItem loads it when
    // the preview is switched on.
    if (w.PreviewOn && p.PictureWritten) LoadPagePicture(w);
    // Painted before the messages, so that the window behind an error box already shows the
    // outcome of this import.
    Paint(w);
    switch (p.Result) {
    case PdfDamaged:
        ShowErrorByNumber(kMsgDamaged);
        break;
    case PdfEncrypted:
        ShowErrorByNumber(kMsgEncrypted);
        break;
    case PdfNoPage:
        ShowErrorByNumber(kMsgNoPage);
        break;
    case PdfUnreadable:
        ShowErrorByNumber(kMsgUnreadable);
        break;
    default:
        break;
    }
    // The graphics state errors of the page, once an import.
    if (p.StateOverflows > 0)
        ShowError(Str255("Graphics state max. \x81"
                         "berschritten!"));
    if (p.StateUnderflows > 0) ShowError(Str255("Graphics state min. unterschritten!"));
    // ImportPdfPage tests PendingErrorCode right after creating its result file, so a code left
    // standing here could be taken for a failure of the next import.
    PendingErrorCode = Code(ErrorCode::None);
}

void OpenFile(TPdfImportWindow& w) {
    const Str255 name = ChooseFileInGroupFolder(50, ".PDF", 0, 0);
    if (name.Empty()) {
        w.Caption = Str255("pdfImport");
        return;
    }
    // Only a different file goes back to page 1. Choosing the same file again keeps the page and
    // imports it anew, which picks up changes made to the file.
    if (!(name == PdfImportSession.FileName)) {
        w.Caption = Str255("pdfImport : ") + name.view();
        PdfImportSession.FileName = name;
        PdfImportSession.PageCount = PdfImportSession.Page = 1;
    }
    ImportCurrentPage(w);
}

void ShowLog() {
    std::string log = PdfEngine.Last.Log + "Directory: " + Program.WorkFolder.str() + "\r\n";
    std::vector<ShortString<100>> lines;
    size_t at = 0;
    // Stops one short of kListWindowLines; log lines beyond that are left out.
    while (at < log.size() && lines.size() + 1 < kListWindowLines) {
        size_t end = log.find("\r\n", at);
        if (end == std::string::npos) end = log.size();
        // Cut to 100 characters, the capacity of the list's strings. For a last line without CR
        // LF, end is the text's length and the next start lies behind it, which ends the loop.
        lines.emplace_back(std::string_view(log).substr(at, std::min<size_t>(end - at, 100)));
        at = end + 2;
    }
    InitListWindow(Str255("#3007 pdf LogInfo"), static_cast<int32_t>(lines.size()), lines.data());
    ShowFensterModal(0);
    FreeListWindow();
}

void RunItem(TPdfImportWindow& w, TPdfMenuItem item) {
    switch (item) {
    case PdfMenuOpen:
        OpenFile(w);
        break;
    case PdfMenuTakeExit:
        // Leaves Cancelled false, and that is what makes RunPdfImport take the result over.
        w.Closing = true;
        break;
    case PdfMenuPreview:
        w.PreviewOn = !w.PreviewOn;
        // The picture of the page imported while the preview was off.
        if (w.PreviewOn && !PdfImportSession.FileName.Empty()) LoadPagePicture(w);
        break;
    case PdfMenuRebuild:
        if (!PdfImportSession.FileName.Empty()) ImportCurrentPage(w);
        break;
    case PdfMenuInfo:
        AskMessageBoxLong(Str255("Info"),
                          (GetProductName().str() + "\rpdfImport, Ver.: " +
                           std::to_string(static_cast<int>(kProgramVersion)))
                              .c_str(),
                          MbOk);
        break;
    case PdfMenuLog:
        ShowLog();
        break;
    case PdfMenuHelp:
        SharedDialogs.ShowHelpTopic(3007);
        break;
    }
}

// The page field's text changed.
void PageTextChanged(TPdfImportWindow& w) {
    const int page = PdfPageFromText(w.PageText, PdfImportSession.PageCount);
    // The field gets the corrected number back: with 12 pages, typing 99 leaves 12 in it. The
    // import runs only when the page differs from the current one.
    w.PageText = std::to_string(page);
    if (page != PdfImportSession.Page && !PdfImportSession.FileName.Empty()) {
        PdfImportSession.Page = page;
        ImportCurrentPage(w);
    }
}

void HandleKey(TPdfImportWindow& w, uint8_t key, bool extended) {
    if (extended) return;
    if (key == 27) {
        // The first Esc closes an open menu and leaves the page field; only an Esc with neither
        // active asks whether to cancel.
        if (w.OpenMenu >= 0 || w.PageFocus) {
            w.OpenMenu = -1;
            w.PageFocus = false;
        } else if (AskCancel()) {
            w.Cancelled = w.Closing = true;
        }
        return;
    }
    if (!w.PageFocus) return;
    if (key == 13) {
        // Enter just leaves the field, since each typed character has already been applied.
        w.PageFocus = false;
    } else if (key == 8) {
        if (!w.PageText.empty()) w.PageText.pop_back();
        // An emptied field is left alone: PageTextChanged would at once put a 1 into it, and the
        // user could not type a new number.
        if (!w.PageText.empty()) PageTextChanged(w);
    } else if (key > 32 && w.PageText.size() < 3) {
        // At most three characters fit. With page 1 of 12 shown, typing 2 makes "12" and imports
        // page 12 at once.
        w.PageText += static_cast<char>(key);
        PageTextChanged(w);
    }
}

void HandleClick(TPdfImportWindow& w, int16_t x, int16_t y) {
    if (w.OpenMenu >= 0) {
        const int menu = w.OpenMenu;
        const TRect d = DropDown(w, menu);
        // Any click closes the open menu, so its number is saved first. A click outside the
        // drop-down goes on below and can open another title or reach the page field.
        w.OpenMenu = -1;
        if (d.Contains(x, y)) {
            // A click 23 pixels below the top edge gives (23 - 3) / 18 = 1, the second item. The
            // top 3 pixels count as the first item because the division rounds towards zero; the
            // last row of pixels gives an index past the end and is refused by the check below.
            const int index = (y - d.y1 - 3) / kItemHeight;
            // The button must be up before the item runs, as the item may open a dialog that reads
            // the mouse itself.
            WaitMouseRelease();
            if (index >= 0 && index < static_cast<int>(kMenuItems[menu].size()))
                RunItem(w, kMenuItems[menu][static_cast<size_t>(index)]);
            return;
        }
    }
    for (int m = 0; m < 3; ++m)
        if (MenuTitle(w, m).Contains(x, y)) {
            w.OpenMenu = static_cast<int8_t>(m);
            WaitMouseRelease();
            return;
        }
    WaitMouseRelease();
    // Set on every click that reaches this point, so clicking elsewhere also takes the focus away
    // from the field.
    w.PageFocus = PageField(w).Contains(x, y) && PdfImportSession.PageCount >= 2;
    if (CloseBox(w).Contains(x, y)) {
        // The close box ends the window like "take + exit": Cancelled stays false and the paths
        // are taken over.
        w.Closing = true;
    } else if (ImportLabel(w).Contains(x, y)) {
        // A double click on "Import" closes the window.
        const uint32_t now = GetTicks();
        // A first click only records its time; a second one less than 500 ticks later closes the
        // window and accepts the import.
        if (w.LastImportClick != 0 && now - w.LastImportClick < 500) w.Closing = true;
        w.LastImportClick = now;
    }
}

// The window from its activation until it closes: false when the user cancelled.
bool RunWindow() {
    TPdfImportWindow window;
    TPdfImportWindow& w = window;
    gWindow = &w;
    w.Caption = PdfImportSession.FileName.Empty()
                    ? Str255("pdfImport")
                    : Str255("pdfImport : ") + PdfImportSession.FileName.view();
    w.PageText = std::to_string(PdfImportSession.Page);
    // On an 800 x 600 screen the window is 636 x 594 with its corner at 82, 3. On a smaller screen
    // it shrinks to the screen, and the areas computed from its corners shrink with it.
    const int width = std::min<int>(kClientWidth + 4, Win.ScreenMaxX + 1);
    const int height = std::min<int>(kClientHeight + kCaption + kMenuBar + 4, Win.ScreenMaxY + 1);
    w.X1 = static_cast<int16_t>(std::max(0, (Win.ScreenMaxX + 1 - width) / 2));
    w.Y1 = static_cast<int16_t>(std::max(0, (Win.ScreenMaxY + 1 - height) / 2));
    w.X2 = static_cast<int16_t>(w.X1 + width - 1);
    w.Y2 = static_cast<int16_t>(w.Y1 + height - 1);
    // A fresh result: nothing of an earlier run can be taken over.
    PdfEngine.Last = TPdfPageImport{};
    CreateEmptyFile(PdfWorkFile(kPdfImportResultFile).view());

    TPopupWindow popup;
    popup.x1 = w.X1, popup.y1 = w.Y1, popup.x2 = w.X2, popup.y2 = w.Y2;
    popup.lineCount = static_cast<int16_t>((w.Y2 - w.Y1) / 16 + 1);
    HideMouseCursor();
    OpenPopup(popup);
    WaitMouseRelease();
    // During the loop a value other than 0 is taken as a request to repaint, so the caller's value
    // is set aside here and put back at the end.
    const uint8_t savedState = ScreenFrame.ScreenState;
    ScreenFrame.ScreenState = 0;
    Paint(w);
    // The file choice opens by itself at the start; leaving it without a file keeps the window
    // open with an empty result.
    OpenFile(w);
    Paint(w);
    while (!w.Closing) {
        PumpAndUpdateButtons();
        const uint8_t buttons = GetMouseButtons();
        bool changed = true;
        if (Win.KeyCount > 0) {
            uint8_t key = ReadKey();
            // An extended key arrives as a 0 followed by its code. The second value is read here
            // too, or it would be handled as an ordinary key in the next round.
            const bool extended = key == 0;
            if (extended) key = Win.KeyCount > 0 ? ReadKey() : 0;
            HandleKey(w, key, extended);
        } else if (buttons == 2) {
            int16_t x = 0, y = 0;
            ReadMouse(x, y);
            HandleClick(w, x, y);
        } else if (buttons == 4) {
            w.OpenMenu = -1;
            WaitMouseRelease();
        } else if (ScreenFrame.ScreenState != 0) {
            ScreenFrame.ScreenState = 0;
        } else {
            // Nothing happened, so the loop waits for input instead of repainting continuously.
            changed = false;
            WaitForInput(kInputWaitLimitMs);
        }
        if (changed && !w.Closing) Paint(w);
    }
    ClosePopup(popup);
    ClearKeyBuffer();
    ScreenFrame.ScreenState = savedState;
    gWindow = nullptr;
    return !w.Cancelled;
}

} // namespace

bool FitPdfView(TPdfView& v, float x1, float y1, float x2, float y2) {
    const int32_t width = v.Right - v.Left, height = v.Bottom - v.Top;
    if (width >= 10 && height >= 10) {
        // k is the height in millimetres that the view must cover, with the box's width converted
        // by the view's proportions. A 100 x 100 box in a view of 400 x 200 gives max(50, 100) =
        // 100, so the height decides and both fitted sizes come to 200. A 400 x 100 box gives
        // max(200, 100) = 200, and the width decides.
        const double k =
            std::max(static_cast<double>(x2 - x1) * height / width, static_cast<double>(y2 - y1));
        // Written as a negated comparison so that a NaN is caught too; an empty box gives k = 0
        // and would otherwise divide by zero.
        if (!(k > 0.001) || !std::isfinite(k)) {
            v.ScaleX = v.ScaleY = 1, v.OriginX = v.OriginY = 0, v.LimitX = 40, v.LimitY = 30;
            return false;
        }
        const float scale = static_cast<float>((height - kPdfViewMargin) / k);
        v.ScaleX = v.ScaleY = scale;
        // Moves the origin by 4 pixels' worth of millimetres, so that the box does not touch the
        // left and bottom edges.
        v.OriginX = x1 - 4 / scale, v.OriginY = y1 - 4 / scale;
        v.LimitX = v.OriginX + width / scale, v.LimitY = v.OriginY + height / scale;
        v.FittedWidth = static_cast<int32_t>(std::lround(scale * (x2 - x1))) + kPdfViewMargin;
        v.FittedHeight = static_cast<int32_t>(std::lround(scale * (y2 - y1))) + kPdfViewMargin;
        return true;
    }
    v.ScaleX = v.ScaleY = 1, v.OriginX = v.OriginY = 0, v.LimitX = v.LimitY = 1;
    return false;
}

void PdfViewPixel(const TPdfView& v, float x, float y, int32_t& px, int32_t& py) {
    auto clampPixel = [](double p) {
        // A NaN would pass through clamp, so values that are not finite become 0 first. The limit
        // of 30000 keeps the result within the 16-bit screen coordinates.
        return static_cast<int32_t>(
            std::lround(std::clamp(std::isfinite(p) ? p : 0.0, -30000.0, 30000.0)));
    };
    px = clampPixel(v.Left + (static_cast<double>(x) - v.OriginX) * v.ScaleX);
    // Y grows upwards on the page and downwards on the screen: with baseline 500, origin 0 and
    // scale 2, y = 10 lands on pixel 480.
    py = clampPixel(v.Baseline - (static_cast<double>(y) - v.OriginY) * v.ScaleY);
}

int PdfPageFromText(std::string_view text, int pageCount) {
    int value = 0;
    bool digits = !text.empty();
    for (char c : text) {
        if (c < '0' || c > '9') {
            digits = false;
            break;
        }
        // The cap keeps a long row of digits from overflowing the int.
        value = std::min(value * 10 + (c - '0'), 100000);
    }
    // An empty text, a 0 or any character that is not a digit gives page 1; a number above the
    // count gives the last page.
    if (!digits || value <= 0) return 1;
    return std::min(value, std::max(1, pageCount));
}

const TPdfImportWindow* OpenPdfImportWindow() {
    return gWindow;
}

void PdfMenuTitleCentre(const TPdfImportWindow& w, int menu, int16_t& x, int16_t& y) {
    // An out-of-range menu number is limited to the nearest title, as MenuTitle would index past
    // its table.
    Centre(MenuTitle(w, std::clamp(menu, 0, 2)), x, y);
}
void PdfMenuItemCentre(const TPdfImportWindow& w, TPdfMenuItem item, int16_t& x, int16_t& y) {
    const int menu = MenuOf(item);
    const TRect d = DropDown(w, menu);
    const auto& items = kMenuItems[menu];
    const int index = static_cast<int>(std::find(items.begin(), items.end(), item) - items.begin());
    x = static_cast<int16_t>(d.x1 + 40);
    // The middle of the item's row: the second item lies at d.y1 + 30, which HandleClick turns
    // back into index (30 - 3) / 18 = 1. The menu need not be open for this.
    y = static_cast<int16_t>(d.y1 + 3 + index * kItemHeight + kItemHeight / 2);
}
void PdfPageFieldCentre(const TPdfImportWindow& w, int16_t& x, int16_t& y) {
    Centre(PageField(w), x, y);
}
void PdfImportLabelCentre(const TPdfImportWindow& w, int16_t& x, int16_t& y) {
    Centre(ImportLabel(w), x, y);
}

Str255 PdfWorkFile(std::string_view name) {
    // The parts are joined as they are, so the work folder has to end with its path separator.
    return Program.WorkFolder + name;
}

int64_t TakeOverPdfResult(std::string_view resultFile, std::string_view target) {
    int64_t total = 0;
    if (FileExistsChecked(resultFile)) {
        WriteLogEntry(3007, (FormatDate() + FormatTime() + " pdfImport - hole Daten").view());
        TFile in;
        AssignFileChecked(in, resultFile);
        ResetFileChecked(in, sizeof(TPdfPathRecord), 0);
        if (PendingErrorCode == 0) {
            std::vector<TPdfPathRecord> block(kPdfBlock);
            std::vector<TVectorRecord> records;
            for (;;) {
                uint32_t got = 0;
                BlockReadLongChecked(in, block.data(), kPdfBlock, got);
                records.clear();
                for (uint32_t i = 0; i < got; ++i) {
                    const TPdfPathRecord& r = block[i];
                    // Only moves and lines are path records; anything else in the file is no
                    // record of the import.
                    if ((r.Op != PdfMove && r.Op != PdfLine) || !std::isfinite(r.X) ||
                        !std::isfinite(r.Y))
                        continue;
                    // Path records are flat, so the fourth value, which they lack, is set to 0.
                    records.push_back({static_cast<uint8_t>(r.Op & 0xFF), r.X, r.Y, 0.0f});
                }
                // A failed append ends the take-over. Blocks appended before it stay in the
                // target, and the total counts just those.
                if (!records.empty() && !AppendImportedRecords(target, records)) break;
                total += static_cast<int64_t>(records.size());
                // A short block is the last one. With exactly 10000 records the third read gets 0
                // and ends the loop.
                if (got < static_cast<uint32_t>(kPdfBlock)) break;
            }
            CloseFileChecked(in);
        }
    }
    WriteLogEntry(
        3007,
        (FormatDate() + FormatTime() + " pdfImport: " + std::to_string(total) + "Pos").view());
    // Runs even when there was no result file or nothing was taken over.
    FinishImport();
    return total;
}

void RunPdfImport(std::string_view target) {
    PendingErrorCode = Code(ErrorCode::None);
    WriteLogEntry(3007, (FormatDate() + FormatTime() + " Start pdfImport").view());
    DimScreen(160);
    const bool take = RunWindow();
    DeleteFileIfExists(PdfWorkFile(kPdfImportPictureFile).view());
    UndimScreen();
    ShowPendingError();
    // TakeOverPdfResult reads only while no error is pending, so an error already shown must not
    // block the take-over.
    PendingErrorCode = Code(ErrorCode::None);
    const Str255 result = PdfWorkFile(kPdfImportResultFile);
    if (take) TakeOverPdfResult(result.view(), target);
    // Deleted in both cases; after a cancel the paths are dropped unread.
    DeleteFileIfExists(result.view());
}

} // namespace vumo
