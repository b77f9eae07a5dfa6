/*
 * Writes the path file as a picture file. The chosen name fixes the picture kind, a dialog edits
 * the settings, and the confirmed settings size a bitmap canvas that the shared path drawing then
 * fills. The dialog rows are filled and read back by the same row numbers, so their order ties the
 * two sides together. Drawing works on the global view and palette, which are changed for the
 * picture and put back before it is saved.
 */
#include "exchange/printing/PictureExport.h"

#include "exchange/ExchangeServices.h"
#include "exchange/printing/BitmapCanvas.h"
#include "exchange/printing/PathDrawing.h"
#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <memory>

namespace vumo {

namespace {
constexpr uint8_t kPictureFileClass = 21;

// The leading space joins the text to the status message. Unknown gives nullptr, so a caller rules
// that kind out before joining.
const char* KindLiteral(TPictureKind kind) {
    switch (kind) {
    case TPictureKind::Bmp:
        return " Bitmap BMP";
    case TPictureKind::Gif:
        return " Bitmap GIF";
    case TPictureKind::Jpeg:
        return " Bitmap JPG";
    case TPictureKind::Unknown:
        break;
    }
    return nullptr;
}

// The rows of the picture settings; the quality only for JPEG pictures.
enum Item : int {
    // The quality row stays last, because its number also serves as the row count when it is left
    // out.
    kPrintDrawMode,
    kPrintLineWidth,
    kPictureWidth,
    kPictureHeight,
    kJpegQuality,
    kItemCount
};
} // namespace

uint16_t PictureSettingsItems(const TScreenSettings& s, std::string_view name, TDialogItem* items) {
    // An unknown mode makes std::find return the end, index 3, and % 3 turns that into 0, lines.
    // 'B' has index 2 and shows as choice 3, since the list counts from 1.
    const int mode =
        static_cast<int>(std::find(kDrawModes, kDrawModes + 3, s.PrintDrawMode) - kDrawModes) % 3;
    SetDialogItem(items[kPrintDrawMode], GetText(3348, -39), 'A', static_cast<float>(mode + 1), 1,
                  3, 8);
    items[kPrintDrawMode].list = std::make_unique<TDropDownList>();
    for (int i = 0; i < 3; ++i)
        items[kPrintDrawMode].list->entries[i] = GetText(3349 + i, -20).view();
    SetDialogItem(items[kPrintLineWidth], GetText(3352, -39), 'I',
                  std::clamp<int>(+s.PrintLineWidth, 1, 100), 1, 100, 8);
    SetDialogItem(items[kPictureWidth], GetText(3477, -39), 'I',
                  std::clamp<int>(+s.PictureWidth, 10, 10000), 10, 10000, 8);
    SetDialogItem(items[kPictureHeight], GetText(3478, -39), 'I',
                  std::clamp<int>(+s.PictureHeight, 10, 10000), 10, 10000, 8);
    if (PictureKindOf(name) != TPictureKind::Jpeg) return kJpegQuality;
    SetDialogItem(items[kJpegQuality], GetText(3479, -39), 'I',
                  std::clamp<int>(+s.JpegQuality, 1, 100), 1, 100, 8);
    return kItemCount;
}

bool AskPictureSettings(TScreenSettings& s, std::string_view name) {
    TDialogItem items[kDialogResultItem + 1];
    const uint16_t count = PictureSettingsItems(s, name, items);
    ParamDialogHelp(GetText(3476, -39), items, count, Str255(), 0, 0);
    if (DialogEndCode(items) == EndCancel) return false;
    // Choice 2 becomes index 1, 'J'; the clamp keeps the index within the three modes.
    s.PrintDrawMode = kDrawModes[std::clamp(Round32(items[kPrintDrawMode].value), 1, 3) - 1];
    s.PrintLineWidth =
        static_cast<int16_t>(std::clamp(Round32(items[kPrintLineWidth].value), 1, 100));
    s.PictureWidth =
        static_cast<int16_t>(std::clamp(Round32(items[kPictureWidth].value), 10, 10000));
    s.PictureHeight =
        static_cast<int16_t>(std::clamp(Round32(items[kPictureHeight].value), 10, 10000));
    // Without the quality row its item was not filled, so the old quality stays.
    if (count > kJpegQuality)
        s.JpegQuality =
            static_cast<int16_t>(std::clamp(Round32(items[kJpegQuality].value), 1, 100));
    return true;
}

bool WritePathPicture(std::string_view file, const TScreenSettings& s, const Str255& name) {
    const int width = std::clamp<int>(+s.PictureWidth, 10, 10000);
    const int height = std::clamp<int>(+s.PictureHeight, 10, 10000);
    TBitmapCanvas canvas;
    if (!CreateBitmapCanvas(canvas, width, height)) {
        PendingErrorCode = Code(ErrorCode::ChainPieceLeftOver);
        return false;
    }
    // The picture is drawn in the default colours; the window keeps its own.
    const auto palette = Gfx.LogPalette;
    ApplyDefaultColours(s.DefaultColours);
    FillRectangleRgb(0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height),
                     ColourCodeToRgb(15));
    TViewState view;
    SaveViewState(view);
    // The window is kept apart and written back after the view state, so that its value is the one
    // that remains.
    const TAreaRect window = View.ViewWindow;
    // The view port names its last pixel: a width of 800 ends at 799.
    SetViewPortRect(0, 0, static_cast<int16_t>(width - 1), static_cast<int16_t>(height - 1));
    FitViewToPage(View.WorkArea);
    DrawPathFile(file, s);
    // View and palette come back before the save, so they are restored whether or not the save
    // succeeds.
    RestoreViewState(view);
    View.ViewWindow = window;
    Gfx.LogPalette = palette;
    return SaveBitmapCanvas(name, s.JpegQuality, canvas);
}

void ExportPicture(std::string_view file) {
    if (VectorFileRecordCount(file) <= 1) return;
    Str255 name = ChooseFileInGroupFolder(kExportFolderGroup, "", kPictureFileClass, 1);
    if (name.Empty()) return;
    DrawCommandBar();
    UpperCaseUmlauts(name);
    const TPictureKind kind = PictureKindOf(name.view());
    // The file dialog lets other picture kinds through; they are not written, and say so.
    if (kind == TPictureKind::Unknown) {
        ShowError(GetText(1091, -39) + " " + PathPart(name.view(), 'E'));
        return;
    }
    ShowStatusMessage(0, GetText(193, -8) + KindLiteral(kind), 261, 12);
    auto settings = ReadGroup<TScreenSettings>();
    if (!AskPictureSettings(settings, name.view())) return;
    // Stored before the drawing, so the confirmed choice is kept even when no picture comes out.
    WriteGroup(settings);
    WritePathPicture(file, settings, name);
}

} // namespace vumo
