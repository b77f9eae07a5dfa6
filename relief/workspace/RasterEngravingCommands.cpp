/*
 * Turns the working relief into tool paths in path layer file 0, by one of two routes. The raster
 * route streams the relief row by row through the engine and writes records as they arrive; the
 * stencil route loads the whole grid, builds its records in memory and writes them in blocks. Both
 * check the relief first and show a settings menu, and nothing is engraved unless that menu is
 * accepted. The stencil writer reads its settings back from the parameter group, so the menu must
 * have stored them before it runs. For the stone blast the layer files are then merged and handed
 * to the program output.
 */
#include "relief/workspace/RasterEngravingCommands.h"

#include "kernel/GeneratorRandom.h"
#include "kernel/paths/LayerFamily.h"
#include "platform/D_Fenster.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "platform/Rounding.h"
#include "platform/SharedDialogs.h"
#include "relief/core/ReliefCoreServices.h"
#include "relief/core/ReliefRowStream.h"
#include "relief/photo/RasterCut.h"
#include "relief/photo/Stencil.h"
#include "relief/workspace/PhotoLayersCommand.h"
#include "relief/workspace/RasterEngraving.h"
#include "relief/workspace/RasterSettingsMenus.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ReliefGrid.h"
#include "vectordata/VecStatus.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vumo {

namespace {

// The dither picture's menu title and the warning on a picture of more than two levels.
constexpr int16_t kDitherPictureTitle = 5456, kWrongColourDepth = 5455;

constexpr int16_t kReliefView = 7;
constexpr uint16_t kNoRelief = 42;
constexpr uint16_t kTooManyColumns = 6971, kBadRasterSettings = 6972;
// The marker colour and the copy mode below have the same value but are different arguments of
// SetDrawModeColour: the mode comes first, the colour second.
constexpr int16_t kMarkerColour = 13;
constexpr int kCopyMode = 13;
// The layer files are numbered 0 to 15.
constexpr int kPathLayers = 16;

// Lets the raster engine pull rows without knowing about files. It holds a reference, so the
// reader must outlive it; in RunRasterEngraving both live until the run is over.
class TReliefFileRows final : public TRasterRowSource {
  public:
    explicit TReliefFileRows(TReliefRowReader& reader) : reader_(reader) {}
    bool ReadRow(int16_t* row) override { return reader_.Read(row); }

  private:
    TReliefRowReader& reader_;
};

void RedrawReliefView() {
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
}

} // namespace

void DrawRasterMarker(float x, float y, int16_t halfSize) {
    // The bounds are strict, so a point exactly on the edge of the view is not drawn. Because the
    // condition is negated as a whole, a NaN coordinate is turned away as well.
    if (!(View.ViewOriginX < x && x < View.ViewMaxX && View.ViewOriginY < y && y < View.ViewMaxY))
        return;
    const TAreaRecord& a = ScreenLayout.GraphicArea;
    const int64_t sx = a.left + RoundEven((x - View.ViewOriginX) * double(View.ViewScaleX));
    // World y grows upwards and screen y downwards, hence the subtraction from the bottom edge.
    // With bottom 600, origin 0 and scale 2, y = 50 lands on row 500.
    const int64_t sy = a.bottom - RoundEven((y - View.ViewOriginY) * double(View.ViewScaleY));
    // The centre lies in the view, but a large square can reach far beyond it. The corners are
    // computed in 64 bits and clamped, so they can't wrap around in the 16-bit drawing calls.
    const auto c = [](int64_t v) { return Clamp16(v); };
    if (halfSize > 0)
        DrawFrame(c(sx - halfSize), c(sy - halfSize), c(sx + halfSize), c(sy + halfSize));
    else
        DrawLine(c(sx), c(sy), c(sx + 1), c(sy));
}

// An unreadable relief and a flat one share one message. Cancelling and write errors fall to the
// default and show nothing here.
void ShowRasterCutError(TRasterCutError e) {
    switch (e) {
    case TRasterCutError::CannotRead:
    case TRasterCutError::FlatRelief:
        ShowErrorByNumber(kNoRelief);
        break;
    case TRasterCutError::TooManyColumns:
        ShowErrorByNumber(kTooManyColumns);
        break;
    case TRasterCutError::BadSettings:
        ShowErrorByNumber(kBadRasterSettings);
        break;
    default:
        break;
    }
}

// Emptying all the files, not just the output, keeps paths of an earlier run from being merged
// into the next export.
void ClearPathLayerFiles() {
    for (int n = 0; n < kPathLayers; ++n) CreateEmptyFile(WLayerFileName(n).view());
}

TRasterCutError RunRasterEngraving(std::string_view outputFile, const TPhotoRasterParams& params,
                                   TProgress& progress, uint32_t seed) {
    // This comes before the relief is opened, so a run that fails at any later point has already
    // discarded the earlier paths.
    ClearPathLayerFiles();
    TReliefRowReader reader;
    // The row source delivers 16-bit heights, so a relief stored as floats is refused here instead
    // of being converted.
    if (reader.Open(WorkReliefName().view()) != TReliefKernelError::None || reader.IsFloat())
        return TRasterCutError::CannotRead;
    TFile out;
    // The file is opened with the size of one vector record, so the counts passed to BlockWrite
    // are records, not bytes.
    if (!RewriteFileForWriting(out, outputFile, sizeof(TVectorRecord)))
        return TRasterCutError::CannotWrite;
    TRasterCutOutput output;
    output.Write = [&](const TVectorRecord* records, size_t count) {
        uint32_t done = 0;
        BlockWrite(out, records, uint32_t(count), &done);
        // A short write or a pending I/O error gives false, which tells the engine that the
        // records did not reach the file.
        return done == count && IOResult() == 0;
    };
    output.Marker = [](const TRasterMarker& m) {
        // A negative PixelHalfSize means the size is given in world units. A HalfSize of 0.5 at a
        // view scale of 10 then gives 5 pixels.
        const int16_t half = m.PixelHalfSize >= 0
                                 ? m.PixelHalfSize
                                 : Clamp16(RoundEven(m.HalfSize * double(View.ViewScaleX)));
        DrawRasterMarker(m.X, m.Y, half);
    };
    // The squares are placed in screen pixels of the whole window, in copy mode.
    const TViewPortState viewPort = SaveViewPortState();
    ResetViewPort();
    SetDrawModeColour(kCopyMode, kMarkerColour);
    TReliefFileRows rows(reader);
    const TRasterCutError e = RunRasterCut(reader.Header(), rows, params, seed, progress, output);
    ResetDrawMode();
    RestoreViewPortState(viewPort);
    // The file is closed before it may be emptied again under the same name below.
    Close(out);
    // A run that did not finish leaves no paths that could pass for a result.
    if (e != TRasterCutError::None) CreateEmptyFile(outputFile);
    return e;
}

// Mode 0 opens the raster settings; any other value opens the dither settings. The engine call is
// the same for both, since the method chosen in the menu travels in the parameters.
bool RasterEngravingCommand(int mode) {
    if (!IsReliefFileValid(WorkReliefName().view())) {
        ShowErrorByNumber(kNoRelief);
        return false;
    }
    RedrawReliefView();
    TPhotoRasterParams params = ReadGroup<TPhotoRasterParams>();
    const uint8_t result = mode == 0 ? EditRasterSettings(params) : EditDitherSettings(params);
    if (result != RasterMenuAccepted) return false;
    // Stored before the run starts, so the accepted settings remain even if the engraving is
    // cancelled or fails.
    WriteGroup(params);
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    const TRasterCutError e =
        RunRasterEngraving(WLayerFileName(0).view(), params, progress, GeneratorClockSeed());
    // The run draws its preview markers straight onto the view; this redraw replaces them, also
    // after a failed run.
    RedrawReliefView();
    switch (e) {
    case TRasterCutError::None:
        return true;
    case TRasterCutError::Cancelled:
        // A cancelled run shows no message here; it leaves its code in PendingErrorCode and
        // reports that no paths were made.
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return false;
    case TRasterCutError::CannotWrite:
        return false; // the file layer has reported it
    default:
        ShowRasterCutError(e);
        return false;
    }
}

} // namespace vumo

// ---- The stencils ------------------------------------------------------------------------------

namespace vumo {

namespace {

// Both numbers are passed on to the stencil menus as the help topic as well.
constexpr int16_t kStoneBlastCommand = 1792, kDitherPictureCommand = 1793;
constexpr uint16_t kUnknownStencilTool = 6973;
constexpr int32_t kStoneBlastController = 58;
constexpr int kStencilBlock = 5000;

// The menu's place: at the right edge of the CAD view, 160 pixels below its top.
void PlaceStencilMenu(TIconMenu& menu, const Str255& title) {
    InitIconMenuBox(menu);
    menu.x = ScreenLayout.GraphicArea.right;
    menu.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + 160);
    menu.title = title.view();
}

// The index i counts from 0, while the menu reports its choice from 1.
void StencilEntry(TIconMenu& menu, int i, const Str255& text, const char* key, int16_t state = 1) {
    menu.texts[i] = text.view();
    menu.keys[i] = key;
    menu.states[i] = state;
}

Str255 DirectionWord(int16_t direction) {
    return Str255(direction == 1 ? "vertikal" : "horizontal");
}

// The stencil menus share their entries after the tool: direction, invert, help and OK. The
// entry number within that tail, -1 when the choice lies before it.
uint8_t StencilTail(TPhotoRasterParams& p, int tailEntry, int16_t helpTopic) {
    // Returning 0 shows the menu again. Tail entry 3 (help) reaches SettingsMenuEnd as 1 and entry
    // 4 (OK) as 2; other numbers cancel. In a menu with a tool entry, OK is result 5, so its tail
    // number is 4.
    switch (tailEntry) {
    case 1:
        p.StencilDirection = p.StencilDirection == 0 ? 1 : 0;
        return 0;
    case 2:
        p.InvertPicture = p.InvertPicture ? 0 : 1;
        return 0;
    default: {
        const uint8_t result = SettingsMenuEnd(tailEntry - 2, helpTopic);
        // Until OK is chosen, changes live just in the caller's copy of the settings, so
        // cancelling drops them.
        if (result == RasterMenuAccepted) WriteGroup(p);
        return result;
    }
    }
}

// The order of these four entries must match the case numbers in StencilTail.
void FillStencilTail(TIconMenu& menu, int first, const TPhotoRasterParams& p) {
    StencilEntry(menu, first, GetText(687, -20) + ":  " + DirectionWord(p.StencilDirection),
                 p.StencilDirection == 1 ? "_PunkteVertik" : "_PunkteHoriz");
    StencilEntry(menu, first + 1, GetText(3929, -24) + ":  " + YesNoWord(p.InvertPicture),
                 "_GRAFINVERS");
    StencilEntry(menu, first + 2, GetText(1154, -30), "HILFE_W", 2);
    StencilEntry(menu, first + 3, GetText(2040, -30), "OK");
}

bool LoadWorkReliefGrid(TReliefGrid& grid) {
    const Str255 name = WorkReliefName();
    if (LoadAnyReliefGrid(name.view(), grid) != TReliefLoadError::None) return false;
    // A relief of kind 10 holds floats and is loaded a second time as 16-bit heights, which the
    // stencil code works on. A grid without rows counts as a failed load.
    if (grid.Header.Kind == 10 &&
        LoadFloatReliefAsInt16Grid(name.view(), grid) != TReliefLoadError::None)
        return false;
    return !grid.Rows.empty();
}

} // namespace

void CheckTwoLevelPicture(const TReliefGrid& grid, int limit) {
    if (CountGridHeights(grid, limit) > limit) ShowInfo(GetText(kWrongColourDepth, -39));
}

bool CheckStencilTool(const TToolRecord& tool) {
    const int16_t problem = StencilToolProblem(tool);
    if (problem != 0) ShowInfo(GetText(problem, -40));
    return problem == 0;
}

namespace {

// A stencil menu until it is left: the tool entry first when the stencil takes a tool of the
// table, then the entries all stencils share.
uint8_t RunStencilSettings(TPhotoRasterParams& p, const Str255& title, bool withTool,
                           int16_t helpTopic) {
    SetArrowCursor();
    // The tool entry shifts the shared ones by one: with it the direction is result 2, without it
    // result 1. Subtracting first gives tail number 1 in both cases.
    const int first = withTool ? 1 : 0;
    uint8_t result = 0;
    while (result == 0) {
        TIconMenu menu;
        PlaceStencilMenu(menu, title);
        if (withTool)
            StencilEntry(menu, 0, GetText(501, -20) + ":  " + IntToStr32(p.RasterToolIndex, 3),
                         "Werkzeug");
        FillStencilTail(menu, first, p);
        ShowIconMenu(menu);
        if (withTool && menu.result == 1) {
            // The selector works on a local copy, and the settings take the new index just when it
            // reports a choice.
            int16_t index = p.RasterToolIndex;
            if (SharedDialogs.SelectToolFromTable(index, 199, 0)) p.RasterToolIndex = index;
            TToolRecord tool;
            // The check informs the user at once but keeps the tool selected. WriteStencilPaths
            // repeats it and refuses to write with a tool that fails.
            if (StencilTool(p.RasterToolIndex, tool) && p.RasterToolIndex <= 199)
                CheckStencilTool(tool);
            continue;
        }
        result = StencilTail(p, menu.result - first, helpTopic);
    }
    return result;
}

} // namespace

uint8_t EditStoneBlastSettings(TPhotoRasterParams& p) {
    return RunStencilSettings(p, Str255("StoneBlaster"), false, kStoneBlastCommand);
}

uint8_t EditDitherPictureSettings(TPhotoRasterParams& p) {
    return RunStencilSettings(p, GetText(kDitherPictureTitle, -39), true, kDitherPictureCommand);
}

uint8_t RunStencilMenu(int mode) {
    TPhotoRasterParams p = ReadGroup<TPhotoRasterParams>();
    // Each opening sets the tool index anew: the dither picture starts from tool 0, and the stone
    // blast gets its fixed tool, which its menu offers no entry to change. The index is stored
    // with the other settings on OK.
    p.RasterToolIndex = mode == 0 ? 0 : kStoneBlastToolIndex;
    return mode == 0 ? EditDitherPictureSettings(p) : EditStoneBlastSettings(p);
}

bool WriteStencilPaths(TReliefGrid& grid, int mode) {
    const TPhotoRasterParams p = ReadGroup<TPhotoRasterParams>();
    TToolRecord tool;
    // An index that names no tool (only a damaged parameter file holds one) makes no paths.
    if (!StencilTool(p.RasterToolIndex, tool)) {
        ShowErrorByNumber(kUnknownStencilTool);
        return false;
    }
    if (!CheckStencilTool(tool)) return false;
    ResultCode = 0;
    // The inversion alters the caller's grid in place, so a second call with the same grid would
    // turn the picture back. Each command loads its own grid.
    if (p.InvertPicture == 1) InvertPictureGridHeights(grid);
    const std::vector<TVectorRecord> records =
        StencilRecords(grid, TStencilMode(mode), p.StencilDirection, tool);
    TFile out;
    // Just layer file 0 is rewritten here; unlike the raster run, this function does not empty the
    // other layer files.
    if (!RewriteFileForWriting(out, WLayerFileName(0).view(), sizeof(TVectorRecord))) return false;
    bool written = true;
    // With 12000 records the blocks are 5000, 5000 and 2000. The first failed block ends the loop;
    // with no records at all the file stays empty and the result is true.
    for (size_t at = 0; at < records.size() && written; at += kStencilBlock) {
        const uint32_t n = uint32_t(std::min<size_t>(kStencilBlock, records.size() - at));
        uint32_t done = 0;
        BlockWrite(out, records.data() + at, n, &done);
        written = done == n && IOResult() == 0;
    }
    Close(out);
    return written;
}

void OutputStoneBlast() {
    if (!AnyLayerFileInUse(1)) {
        ShowErrorByNumber(kNoRelief);
        return;
    }
    // The selection file serves as scratch space for the merged paths: it is emptied before the
    // merge and again at the end, also when the user declines the output.
    const Str255 merged = SelectionFileName();
    CreateEmptyFile(merged.view());
    MergeLayerFamily(merged.view(), FamilyWLayer | FamilyKeepView);
    if (AskYesNo(GetText(2214, -40) + "\r\n" + GetText(3926, -40))) {
        // The output takes its start and end heights from the two floats; they are the user's
        // settings again once the program is written.
        std::vector<uint8_t> nc = ReadParamGroupBytes(14);
        const float kept[2] = {GetGroupField<float>(nc, 0), GetGroupField<float>(nc, 4)};
        uint32_t bits = 0xC61C3FFFu;
        float unset;
        // Copying the bits gives exactly this float pattern, which a conversion from the integer
        // would not.
        std::memcpy(&unset, &bits, 4);
        PutGroupField(nc, 0, unset);
        PutGroupField(nc, 4, unset);
        // The changed group has to be stored before the output is called, because the output takes
        // the two heights from there.
        WriteParamGroup(14, nc.data(), uint16_t(nc.size()));
        SharedDialogs.OutputNcForMachine(merged.view(), kStoneBlastController);
        // The group is read again instead of reusing the old bytes, so whatever the output changed
        // in its other fields is kept and just the two heights go back.
        nc = ReadParamGroupBytes(14);
        PutGroupField(nc, 0, kept[0]);
        PutGroupField(nc, 4, kept[1]);
        WriteParamGroup(14, nc.data(), uint16_t(nc.size()));
    }
    CreateEmptyFile(merged.view());
    RedrawReliefView();
}

bool DitherPictureCommand() {
    if (!IsReliefFileValid(WorkReliefName().view())) {
        ShowErrorByNumber(kNoRelief);
        return false;
    }
    RedrawReliefView();
    // The grid is loaded before the menu so that the warning about the levels comes first; the
    // same grid then goes to the writer.
    TReliefGrid grid;
    if (!LoadWorkReliefGrid(grid)) {
        ShowErrorByNumber(kNoRelief);
        return false;
    }
    CheckTwoLevelPicture(grid, 2);
    if (RunStencilMenu(0) != RasterMenuAccepted) return false;
    return WriteStencilPaths(grid, 0);
}

void StoneBlastCommand() {
    // Without an imported picture the command ends silently; an earlier working relief is not used
    // in its place.
    if (!ImportPictureWithSize()) return;
    if (!IsReliefFileValid(WorkReliefName().view())) {
        ShowErrorByNumber(kNoRelief);
        return;
    }
    RedrawReliefView();
    TReliefGrid grid;
    if (!LoadWorkReliefGrid(grid)) {
        ShowErrorByNumber(kNoRelief);
        return;
    }
    CheckTwoLevelPicture(grid, 2);
    if (RunStencilMenu(1) != RasterMenuAccepted) return;
    // The machine output follows only a completely written path file.
    if (WriteStencilPaths(grid, 1)) OutputStoneBlast();
}

} // namespace vumo
