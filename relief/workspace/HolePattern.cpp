/*
 * Turns a picture into a pattern of holes whose grey levels lie in separate layers. The picture
 * becomes the working relief, is scaled and resampled to the hole pitch, and is split into levels;
 * the marks of level k go to layer first + k, where later steps replace them by circles or drill
 * cycles and may add corner holes. HolePattern.Step records how far this has gone, and the menu
 * loop checks it before each step. The outer command demands free layers first, takes the undo
 * snapshot and puts the user's working relief back at the end.
 */
#include "relief/workspace/HolePattern.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "kernel/features/MarkHoles.h"
#include "kernel/features/MillFeatureSettings.h"
#include "kernel/features/Stones.h"
#include "platform/DefaultRecords.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HChoiceLists.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/Rounding.h"
#include "platform/SharedDialogs.h"
#include "platform/host/HostFiles.h"
#include "relief/core/NewRelief.h"
#include "relief/core/PictureRelief.h"
#include "relief/core/ReliefFilters.h"
#include "relief/core/ReliefScale.h"
#include "relief/core/ReliefScaleMenu.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/core/WorkRelief.h"
#include "relief/photo/HoleRaster.h"
#include "relief/workspace/ReliefPictureCommands.h"
#include "state/HScreenLayout.h"
#include "state/LayerState.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefGrid.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vumo {

// Shared by the menu loop and the dialogs. Step is 0 after loading, 1 once the size is confirmed,
// 2 after resampling to the pitch, 3 with the marks in the layers, 5 with the diameters set, 6 for
// circles, 7 for drill cycles and 8 to leave the menu.
THolePatternState HolePattern;
VUMO_STATE(HolePattern, Command);

namespace {

using TRecords = std::vector<TVectorRecord>;

Str255 Work(const char* name) {
    return WorkFile(name);
}

Str255 Text(int16_t n, int16_t width = -39) {
    return GetText(n, width);
}

Str255 LevelFile(int16_t first, int k) {
    return LayerFileName(first + k);
}

// A layer without a file yields an empty list, so callers need no test of their own.
TRecords LoadLayer(int16_t layer) {
    TRecords records;
    const Str255 file = LayerFileName(layer);
    if (FileExistsQ(file.view())) LoadRecords(file.view(), records);
    return records;
}

// The working relief's box, or false when there is none.
bool ReliefBox(TExtentsPair& box) {
    return GetWorkReliefExtents(box, false);
}

// The relief as the menu's picture.
void WriteMenuPicture(const Str255& menuPicture) {
    ExportReliefAsBmp(Work(kWorkReliefFile).view(), menuPicture.view());
}

// The picture into the working relief; X and Y its size.
bool LoadHolePatternPicture(const Str255& picture, const Str255& menuPicture) {
    // Overwrites the working relief file, so the caller must have saved the user's relief before.
    // X and Y are set only when the box could be read; on failure they keep their old values.
    if (!ImportPictureToRelief(picture, Work(kWorkReliefFile).view())) return false;
    WriteMenuPicture(menuPicture);
    TExtentsPair box{};
    if (!ReliefBox(box)) return false;
    HolePattern.X = box.Max.X - box.Min.X;
    HolePattern.Y = box.Max.Y - box.Min.Y;
    return true;
}

// The size popup: proportions kept when asked; false when cancelled.
bool EditHolePatternSize() {
    // Changes only the wanted size in HolePattern; the relief file itself is scaled later, when
    // menu entry 2 is confirmed.
    TDialogItem items[20];
    SetDialogItem(items[0], Str255("Proportional"), 'B', 1, 0, 1, 5);
    SetDialogItem(items[1], Text(3486) + " X:", 'S', HolePattern.X, 0.1f, 10000, 8, 3);
    SetDialogItem(items[2], Text(3486) + " Y:", 'S', HolePattern.Y, 0.1f, 10000, 8, 3);
    ShowParamDialog(Text(1748), items, 3);
    if (DialogEndCode(items) == EndCancel) return false;
    const float oldX = HolePattern.X, oldY = HolePattern.Y;
    float x = items[1].value, y = items[2].value;
    // A changed X wins over a changed Y. From 100 x 50, entering X 200 gives Y = 50 * 200 / 100 =
    // 100, even if Y was edited too. The tests for sizes above zero keep the divisions valid.
    if (items[0].value == 1.0f && oldX > 0 && oldY > 0) {
        if (x != oldX)
            y = oldY * x / oldX;
        else if (y != oldY)
            x = oldX * y / oldY;
    }
    HolePattern.X = x, HolePattern.Y = y;
    return true;
}

// On OK the values go both to the stored settings, where the next call finds them, and to
// HolePattern, which the menu shows. Cancelling changes neither.
bool EditHolePitchAndLevels(TStonePatternSettings& s) {
    TDialogItem items[20];
    SetDialogItem(items[0], Text(3956), 'S', s.Pitch, 0.1f, 1000, 8, 3);
    SetDialogItem(items[1], Text(4071), 'I', s.LevelCount, 2, 16, 8);
    ShowParamDialog(Text(4054), items, 2);
    if (DialogEndCode(items) == EndCancel) return false;
    s.Pitch = items[0].value;
    // The dialog returns a float, so the count is rounded and held to 2..16, the same upper limit
    // for which RunHolePattern checks the layers.
    s.LevelCount = static_cast<int16_t>(std::clamp<long>(std::lround(items[1].value), 2, 16));
    WriteGroup(s);
    HolePattern.Pitch = s.Pitch;
    HolePattern.Levels = s.LevelCount;
    return true;
}

// The relief quantised into n levels for a look; the relief keeps its heights.
void PreviewReliefLevels(int n) {
    // Works by swapping: the relief is copied aside, its quantised form is written over the work
    // file for the redraw, and the copy is then put back.
    const Str255 work = Work(kWorkReliefFile), backup = Work(kRelief1BackupFile);
    // A failed copy must stop here, because the next step overwrites the work file and there would
    // be nothing to restore it from.
    if (CopyFileBlocks(work.view(), backup.view())) return;
    if (QuantiseReliefFile(backup.view(), work.view(), n) == TReliefKernelError::None)
        RedrawViewKind(2);
    // Runs also when quantising failed, since the work file may then be partly written.
    CopyFileBlocks(backup.view(), work.view());
}

// Asks for one diameter per level. The upper limit is the pitch less 0.1, so a pitch of 2 allows
// holes up to 1.9 and neighbours on the grid do not run into each other.
bool EditHoleDiameters(int n, TStonePatternSettings& s) {
    if (n < 1 || n > 16) return false;
    TDialogItem items[20];
    // The floor of 0.1 keeps the range valid for clamp: a pitch of 0.1 would otherwise give an
    // upper limit of 0, below the lower one.
    const float most = std::max(s.Pitch - 0.1f, 0.1f);
    for (int k = 0; k < n; ++k) {
        char level[8];
        std::snprintf(level, sizeof level, "%02d:", k);
        // Stored diameters may come from a larger pitch, so they are brought into the present
        // range before the dialog shows them.
        SetDialogItem(items[k], Text(4030) + " " + level, 'S',
                      std::clamp(+s.LevelDiameters[k], 0.1f, most), 0.1f, most, 8, 3);
    }
    ShowParamDialog(Text(4031), items, static_cast<uint16_t>(n));
    if (DialogEndCode(items) == EndCancel) return false;
    for (int k = 0; k < n; ++k) s.LevelDiameters[k] = items[k].value;
    WriteGroup(s);
    return true;
}

// One filled twelve-corner polygon per mark of each level, in greys from light to dark.
void DrawHoleMarks(int n, int16_t first, float pitch) {
    // The radius in pixels is 0.45 of the pitch: pitch 2 at a scale of 10 gives 9, so a mark is 18
    // pixels wide on a 20 pixel grid and a gap stays visible. The cap of 100 limits the size when
    // zoomed in far.
    const int b = std::min<int>(static_cast<int>(std::lround(0.45 * pitch * View.ViewScaleX)), 100);
    // The scale is made for n + 2 steps while the factors below run from 1 to n, which leaves out
    // the first and the last step.
    const float factor = GreyScaleFactor(n + 2, 0);
    for (int k = 0; k < n; ++k) {
        const int code =
            std::clamp<int>(static_cast<int>((k + 1) * factor) + Display.GreyRampBase, 0, 255);
        SetFillStyle(1, static_cast<TColourCode>(code));
        SetPenColour(static_cast<TColourCode>(code));
        for (const TVectorRecord& r : LoadLayer(static_cast<int16_t>(first + k))) {
            // A mark is a move followed by a line to the same point; taking only the move draws it
            // once.
            if (r.Op != OpMove) continue;
            // When zoomed out so far that the radius rounds to 0, the polygon would collapse, so a
            // marker is drawn instead.
            if (b == 0) {
                DrawMarker(0, r.X, r.Y);
                continue;
            }
            int32_t sx = 0, sy = 0;
            WorldToScreen32(r.X, r.Y, sx, sy);
            TPoint32 p[13];
            for (int i = 0; i < 12; ++i) {
                const double a = i * 30 * 3.14159265358979 / 180;
                p[i] = {sx + static_cast<int32_t>(b * std::cos(a)),
                        sy + static_cast<int32_t>(b * std::sin(a))};
            }
            // The thirteenth point repeats the first and closes the outline.
            p[12] = p[0];
            DrawPolygon(13, p);
        }
    }
}

// Counts from the layer files, so it is right only while they still hold marks; the menu therefore
// calls it only for steps 3 to 5. The report goes through a work file that is erased after
// viewing.
void ShowHoleCountReport(int n, int16_t first) {
    std::string text;
    int32_t total = 0;
    for (int k = 0; k < n; ++k) {
        const int16_t layer = static_cast<int16_t>(first + k);
        // Two records make one mark, so 240 records are 120 holes. A negative count is taken as 0.
        const int32_t holes = std::max(VectorFileRecordCount(LayerFileName(layer).view()), 0) / 2;
        total += holes;
        char line[64];
        std::snprintf(line, sizeof line, "%02d  ", layer);
        char count[16];
        std::snprintf(count, sizeof count, "%6d", holes);
        text += std::string(Text(1511).view()) + line + std::string(Text(4057).view()) + " =" +
                count + "\r\n";
    }
    text += std::string(Text(4063).view()) + "  =" + std::to_string(total) + "\r\n";
    const Str255 file = Work(kHoleCountReportFile);
    int err = 0;
    const int fd = host::CreateFile(file.view(), err);
    if (fd < 0) return;
    host::WriteFile(fd, text.data(), text.size(), err);
    host::CloseFile(fd, err);
    SharedDialogs.ShowTextFileViewer(file.view(), 40, static_cast<int16_t>(n + 7));
    host::EraseFile(file.view(), err);
}

// A tool block with the holes at the points appended to the layer file.
void AppendHoleBlock(int16_t layer, const TToolRecord& tool, const TRecords& paths) {
    // The order is fixed: the block head is written first, the paths follow it, and the head is
    // then patched with their bounds. The values in block and start link the first and last step,
    // so nothing else may be written to the file in between.
    const Str255 file = LayerFileName(layer);
    if (!FileExistsQ(file.view())) CreateEmptyFile(file.view());
    TToolBlock block{};
    int32_t start = 0;
    AppendToolBlock(file.view(), static_cast<uint16_t>(layer), tool, PathKindFeature, block, start);
    if (!paths.empty()) SaveRecords(file.view(), paths, true);
    TExtentsPairH2R box{};
    RecordPointBounds(paths, box);
    PatchToolBlockAtEnd(file.view(), box, block, start);
}

// The drill tool index is the same setting that HolesAsDrillCycles uses, so a change here also
// alters its next proposal. The settings are changed and stored only on OK.
bool AddCornerHolesDialog(TStonePatternSettings& s) {
    TDialogItem items[20];
    SetDialogItem(items[0], Text(2155), 'W', s.DrillToolIndex, 0, 199, 8);
    SetDialogItem(items[1], Text(4034), 'S', s.CornerDiameter, 0.1f, 99, 8, 3);
    SetDialogItem(items[2], Text(4035) + " X [mm]:", 'S', s.CornerOffsetX, 0.1f, 999, 8, 3);
    SetDialogItem(items[3], Text(4035) + " Y [mm]:", 'S', s.CornerOffsetY, 0.1f, 999, 8, 3);
    SetChoiceItem(items[4], 4036, std::clamp<float>(s.CornerKind, 1, 2),
                  {Text(3975, -20), Text(4038, -20)});
    ShowParamDialog(Text(4037), items, 5);
    if (DialogEndCode(items) == EndCancel) return false;
    s.DrillToolIndex = static_cast<int16_t>(std::clamp<long>(std::lround(items[0].value), 0, 199));
    s.CornerDiameter = items[1].value;
    s.CornerOffsetX = items[2].value;
    s.CornerOffsetY = items[3].value;
    s.CornerKind = static_cast<int16_t>(std::clamp<long>(std::lround(items[4].value), 1, 2));
    WriteGroup(s);
    return true;
}

} // namespace

// Makes sure that n layers exist in the upper half and hold no records. The variable first is set
// even when the answer is false.
bool CheckHolePatternLayers(int n, int16_t& first) {
    if (LayerFiles.HighestLayer < 2 * n - 1) {
        ShowInfo(Text(4029, -40) + "\r\n" + Text(1514, -40));
        ExtendLayers(static_cast<int16_t>(2 * n + 1));
        RedrawViewKind(2);
    }
    // With a highest layer of 31 and n = 16 this gives 15, so the levels take layers 15 to 30.
    // Other functions here repeat the same halving and must stay in step with it.
    first = static_cast<int16_t>(LayerFiles.HighestLayer / 2);
    int64_t records = 0;
    for (int k = 0; k < n; ++k) {
        const Str255 file = LevelFile(first, k);
        if (FileExistsQ(file.view())) records += std::max(VectorFileRecordCount(file.view()), 0);
    }
    if (records > 0) {
        ShowInfo(Text(4028, -40));
        return false;
    }
    return true;
}

// Appends to the level layers, so they must be empty beforehand; CheckHolePatternLayers sees to
// that. A level without marks still gets its file. The caller has to refresh the layer counts.
void MakeHoleMarks(int n, int16_t first) {
    TReliefGrid grid;
    if (LoadAnyReliefGrid(Work(kWorkReliefFile).view(), grid) != TReliefLoadError::None) return;
    RepairReliefHeaderRange(grid.Header);
    const std::vector<TRecords> levels = HoleLevelMarks(grid, n);
    for (int k = 0; k < n; ++k) {
        const Str255 file = LevelFile(first, k);
        if (!FileExistsQ(file.view())) CreateEmptyFile(file.view());
        if (!levels[static_cast<size_t>(k)].empty())
            SaveRecords(file.view(), levels[static_cast<size_t>(k)], true);
    }
}

// When the layers are not free no marks are made, but the drawing at the end still shows the moves
// that the layers contain.
void MakeHoleRaster(int n, float pitch) {
    int16_t first = 0;
    if (CheckHolePatternLayers(n, first)) {
        MakeHoleMarks(n, first);
        for (int k = 0; k < n; ++k) RefreshLayerCount(static_cast<int16_t>(first + k));
        TExtentsPair box{};
        TReliefHeader h{};
        // The work area set here is also the rectangle from which AppendCornerHoles later measures
        // its offsets. Its top edge lies one row pitch above the relief's box.
        if (ReliefBox(box) && ReadReliefFileHeader(Work(kWorkReliefFile).view(), h)) {
            View.WorkArea.lowerLeft.X = box.Min.X, View.WorkArea.lowerLeft.Y = box.Min.Y;
            View.WorkArea.upperRight.X = box.Max.X,
            View.WorkArea.upperRight.Y = box.Max.Y + h.PitchY;
        }
    }
    first = static_cast<int16_t>(LayerFiles.HighestLayer / 2);
    SetWorldWindow(View.WorkArea);
    DrawHoleMarks(n, first, pitch);
}

void ResampleReliefToPitch(float pitch) {
    TReliefHeader h{};
    const Str255 work = Work(kWorkReliefFile);
    // Written as a negated comparison so that a pitch that is not a number is refused as well as
    // zero and negative ones.
    if (!ReadReliefFileHeader(work.view(), h) || !(pitch > 0)) return;
    // A relief pitch of 0.5 and a hole pitch of 2 give 0.25. The sign of PitchX plays no part.
    const float factor = std::fabs(h.PitchX / pitch);
    // Coarser or finer, the holes stand on a grid of the pitch: a picture coarser than the pitch
    // gives each hole the grey of the pixel it lies in.
    if (factor > 0 && factor != 1) ResampleReliefFileAny(work.view(), work.view(), factor);
    // Also runs when no resampling was needed, so the range in the file is renewed in either case.
    RescanReliefRange(work.view());
}

// The circles overwrite the marks they were made from, so a second run on the same layers would
// read circles as marks. The menu prevents this by refusing the step once Step is above 5.
void HolesAsCircles(int n, int16_t first, const TStonePatternSettings& s) {
    for (int k = 0; k < n; ++k) {
        const int16_t layer = static_cast<int16_t>(first + k);
        TRecords circles;
        CirclesAtMarks(LoadLayer(layer), s.LevelDiameters[k], circles);
        SaveRecords(LayerFileName(layer).view(), circles, false);
        RefreshLayerCount(layer);
    }
}

// Returns 1 when finished, 0 when the tool choice was cancelled and the layers are untouched, and
// -1 when Esc stopped it after a level, with the levels up to that one already converted.
int HolesAsDrillCycles(int n, int16_t first, TStonePatternSettings& s) {
    TMillFeatureSettings f{};
    ReadParamGroup(kMillFeatureGroup, f);
    // Half the smallest diameter is shown as a guide for choosing the tool: with diameters of 1.5
    // and more the message says 0.75.
    float smallest = s.LevelDiameters[0];
    for (int k = 1; k < n; ++k) smallest = std::min(smallest, +s.LevelDiameters[k]);
    ShowInfo(Text(4032, -40) + " " + FormatFloat(1, 3, smallest / 2) + "\r\n" + Text(4033, -40));
    int16_t index = s.DrillToolIndex;
    if (!SharedDialogs.SelectToolFromTable(index, 199, 2)) return 0;
    if (index != s.DrillToolIndex) {
        s.DrillToolIndex = index;
        WriteGroup(s);
    }
    TToolRecord tool{};
    GetTool(s.DrillToolIndex, tool);
    // Must come before the width is computed from the tool. Only this local record is changed.
    if (tool.FEt < 0.001f) tool.FEt = 0.001f;
    const float w = ToolWidthAtDepth(tool);
    for (int k = 0; k < n; ++k) {
        const int16_t layer = static_cast<int16_t>(first + k);
        // The marks have to be in memory before the layer file is emptied below.
        const TRecords marks = LoadLayer(layer);
        TRecords paths;
        const TMarkHoles r = HolesAtMarks(marks, tool, w, s.LevelDiameters[k], f, paths);
        // This is only a message; the layer still gets its block, unlike in AppendCornerHoles,
        // which stops.
        if (r.TooWide) ShowInfo(Text(1425, -40));
        CreateEmptyFile(LayerFileName(layer).view());
        AppendHoleBlock(layer, tool, paths);
        RefreshLayerCount(layer);
        // Asked only after a level is complete, so no layer is left with a half-written block.
        if (CheckEscCancel()) return -1;
    }
    RedrawViewKind(2);
    return 1;
}

// Puts the same four holes into each of the n level layers, as drill cycles for kind 2 and as
// circles otherwise. False means the tool is too wide and no layer was touched, so the menu stays
// open for another try.
bool AppendCornerHoles(int n, int16_t first, const TStonePatternSettings& s) {
    const TAreaRect a = View.WorkArea;
    const float ox = s.CornerOffsetX, oy = s.CornerOffsetY;
    // Clockwise from the lower left. An area from 0,0 to 100,50 with offsets of 5 gives -5,-5,
    // then -5,55, then 105,55, then 105,-5.
    const float corners[4][2] = {{a.lowerLeft.X - ox, a.lowerLeft.Y - oy},
                                 {a.lowerLeft.X - ox, a.upperRight.Y + oy},
                                 {a.upperRight.X + ox, a.upperRight.Y + oy},
                                 {a.upperRight.X + ox, a.lowerLeft.Y - oy}};
    TRecords marks;
    for (const auto& c : corners) {
        // Each corner is written as a move and a line to the same point, the form of mark that the
        // hole functions take.
        marks.push_back({OpMove, c[0], c[1], 0});
        marks.push_back({OpLine, c[0], c[1], 0});
    }
    if (s.CornerKind == 2) {
        TToolRecord tool{};
        GetTool(s.DrillToolIndex, tool);
        if (tool.FEt < 0.001f) tool.FEt = 0.001f;
        const float w = ToolWidthAtDepth(tool);
        // Allows 0.001 for rounding: for a diameter of 6 a width of 3.0005 still passes, while
        // 3.002 is refused.
        if (s.CornerDiameter / 2 - w < -0.001f) {
            ShowInfo(Text(1425, -40));
            return false;
        }
        TMillFeatureSettings f{};
        ReadParamGroup(kMillFeatureGroup, f);
        TRecords paths;
        HolesAtMarks(marks, tool, w, s.CornerDiameter, f, paths);
        for (int k = 0; k < n; ++k) AppendHoleBlock(static_cast<int16_t>(first + k), tool, paths);
    } else {
        TRecords circles;
        CirclesAtMarks(marks, s.CornerDiameter, circles);
        for (int k = 0; k < n; ++k) {
            const Str255 file = LevelFile(first, k);
            if (!FileExistsQ(file.view())) CreateEmptyFile(file.view());
            SaveRecords(file.view(), circles, true);
        }
    }
    for (int k = 0; k < n; ++k) RefreshLayerCount(static_cast<int16_t>(first + k));
    TExtentsPairH2R box{};
    // The first level is enough for the corners, since each level received the same four. The work
    // area grows to take them in.
    ScanFileExtents2D(LevelFile(first, 0).view(), box);
    View.WorkArea.lowerLeft.X = box.Min.X, View.WorkArea.lowerLeft.Y = box.Min.Y;
    View.WorkArea.upperRight.X = box.Max.X, View.WorkArea.upperRight.Y = box.Max.Y;
    RedrawViewRect(View.WorkArea, 2);
    return true;
}

// Each pass builds the menu anew from HolePattern, runs it and carries out the chosen entry. The
// loop ends when the result is outside 1..15 or Step reaches 8.
void HolePatternMenu(const Str255& picture, const Str255& menuPicture) {
    HolePattern = THolePatternState{};
    if (!LoadHolePatternPicture(picture, menuPicture)) return;
    HolePattern.Step = 0;
    HolePattern.Levels = 0;
    // The menu shows this pitch until entry 2 is confirmed; the dialog itself starts from the
    // stored setting.
    HolePattern.Pitch = 2;
    TStonePatternSettings s = ReadGroup<TStonePatternSettings>();
    static constexpr int16_t kHints[][3] = {
        {4039, 4040, 4041}, {4042, 4043, 4044}, {4045, 4046, 4047}, {4048, 4049, 4050}};
    for (;;) {
        THolePatternState& m = HolePattern;
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = Win.ScreenMaxX;
        menu.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + 48);
        menu.title = Text(4054).view();
        menu.picture = menuPicture;
        menu.pictureWidth = 242, menu.pictureHeight = 282;
        ShortString<39> lines[11];
        const int16_t* hint = m.Step <= 3                  ? kHints[m.Step]
                              : m.Step == 6 || m.Step == 7 ? nullptr
                                                           : nullptr;
        static constexpr int16_t kMadeHint[3] = {4051, 4052, 4053};
        if (m.Step == 6 || m.Step == 7) hint = kMadeHint;
        if (hint)
            for (int i = 0; i < 3; ++i) lines[i] = Text(hint[i]).view();
        menu.extraLines = &lines;
        // Shows whether a step has been reached. Circles and drill cycles share the value 6,
        // because either one completes that stage.
        const auto mark = [&](int done) { return Str255(m.Step >= done ? ": 1" : ": ?"); };
        TReliefHeader h{};
        ReadReliefFileHeader(Work(kWorkReliefFile).view(), h);
        // After resampling, one relief point stands for one hole, so the total is shown only from
        // step 2 on. If the header cannot be read, the zeroed record is there to give 0.
        const int32_t points = int32_t(h.Rows) * h.Columns;
        const struct {
            Str255 text;
            const char* key;
        } entries[] = {
            {Text(4055) + mark(1), "RECHTEMD"},
            {Text(4056) + mark(2), "_FORMABSTX"},
            {Text(4057) + mark(3), "_RS_Raster"},
            {Text(4058), "_RANDOMNR"},
            {Text(4059) + mark(5), "ZeBohrung"},
            {Text(3981) + mark(6), "_RS_KREISE"},
            {Text(3982) + mark(6), "_RS_Bohrzyklen"},
            {Text(4060) + mark(8), "BohrungEcke"},
            {Text(1154), "HILFE_W"},
            {Str255("---------------------------"), ""},
            {Text(3486) + " X:" + FormatFloat(1, 3, m.X), "Parameter"},
            {Text(3486) + " Y:" + FormatFloat(1, 3, m.Y), "Parameter"},
            {Text(4061) + FormatFloat(1, 3, m.Pitch), "Parameter"},
            {Text(4062) + (m.Levels >= 1 ? Str255(std::to_string(m.Levels)) : Str255("?")),
             m.Levels >= 1 && m.Step >= 2 ? "Parameter" : "HilfeText"},
            {Text(4063) + ":" + (m.Step >= 2 ? Str255(std::to_string(points)) : Str255("?")),
             points >= 2 && m.Step >= 2 ? "Parameter" : "HilfeText"},
        };
        for (int i = 0; i < 15; ++i) {
            menu.texts[i] = entries[i].text.view().substr(0, 49);
            menu.keys[i] = entries[i].key;
            menu.states[i] = 1;
        }
        // The arrays count from 0 and menu.result from 1, so index 13 belongs to entry 14.
        menu.states[13] = m.Levels >= 1 && m.Step >= 2 ? 24 : 20;
        menu.states[14] = points >= 2 && m.Step >= 2 ? 24 : 20;
        menu.states[4] = m.Step >= 3 && m.Step <= 5 && points > 1 ? 17 : 19;
        menu.states[5] = menu.states[6] = menu.states[7] = 33;
        RunIconMenuBox(menu, 23, 0, 0, 2);
        const int entry = menu.result;
        if (entry < 1 || entry > 15) break;
        const int n = m.Levels;
        // Worked out again on each pass, because making the raster can extend the layers and so
        // move the middle.
        int16_t first = static_cast<int16_t>(LayerFiles.HighestLayer / 2);
        switch (entry) {
        case 1:
            // The maximum keeps a later step from being set back.
            if (EditHolePatternSize()) m.Step = std::max(m.Step, 1);
            break;
        case 2:
            if (!EditHolePitchAndLevels(s)) break;
            // From step 2 on the relief has already been resampled, and resampling it again would
            // start from the coarser data. The picture is therefore loaded afresh; loading sets X
            // and Y to the picture's own size, so the wanted values are saved and put back.
            if (m.Step > 1) {
                const int step = m.Step;
                const float x = m.X, y = m.Y, pitch = m.Pitch;
                const int levels = m.Levels;
                LoadHolePatternPicture(picture, menuPicture);
                m.Step = step, m.X = x, m.Y = y, m.Pitch = pitch, m.Levels = levels;
            }
            // Scaling comes before resampling so that the pitch applies to the final size: a width
            // of 100 at pitch 2 gives about 50 holes in a row.
            ApplyReliefScale('M', m.X, m.Y, 1);
            ResampleReliefToPitch(m.Pitch);
            PreviewReliefLevels(m.Levels);
            WriteMenuPicture(menuPicture);
            m.Step = 2;
            break;
        case 3:
            if (m.Step < 2 || n < 1) {
                ShowInfo(Text(4064, -40));
                break;
            }
            // The marks of the previous run are removed first; otherwise the check for free layers
            // would find them and refuse.
            if (m.Step > 2) {
                for (int k = 0; k < n; ++k) {
                    CreateEmptyFile(LevelFile(first, k).view());
                    RefreshLayerCount(static_cast<int16_t>(first + k));
                }
            }
            MakeHoleRaster(n, m.Pitch);
            m.Step = 3;
            break;
        case 4:
            if (m.Step < 3)
                ShowInfo(Text(4066, -40));
            else if (m.Step > 5)
                ShowInfo(Text(4065, -40));
            else
                ShowHoleCountReport(n, first);
            break;
        case 5:
            if (m.Step < 2) {
                ShowInfo(Text(4067, -40));
                break;
            }
            if (EditHoleDiameters(n, s)) m.Step = std::max(m.Step, 5);
            break;
        case 6:
        case 7:
            if (m.Step < 3) {
                ShowInfo(Text(4069, -40));
                break;
            }
            // The layers now hold circles or drill cycles instead of marks, so they cannot be
            // converted again.
            if (m.Step > 5) {
                ShowInfo(Text(4068, -40));
                break;
            }
            if (entry == 6) {
                HolesAsCircles(n, first, s);
                RedrawViewKind(2);
                m.Step = 6;
            } else {
                const int r = HolesAsDrillCycles(n, first, s);
                if (r == -1) m.Step = 2;
                if (r == 1) m.Step = 7;
            }
            break;
        case 8:
            if (m.Step < 6) {
                ShowInfo(Text(4070, -40));
                break;
            }
            // A cancelled dialog ends the menu like a finished corner step.
            if (!AddCornerHolesDialog(s) || AppendCornerHoles(n, first, s)) m.Step = 8;
            break;
        case 9:
            Program.CurrentCommand = 804;
            SharedDialogs.ShowHelpTopic(804);
            break;
        default:
            break;
        }
        if (m.Step >= 8) break;
    }
}

// The finished pattern stays in the layers, while the working relief is only borrowed: it is saved
// before the menu and restored after it, or erased if there was none.
void RunHolePattern() {
    int16_t first = 0;
    // Checked for 16 levels, the most that can be chosen, because the real number is known only
    // later in the menu.
    if (!CheckHolePatternLayers(16, first)) return;
    Str255 picture;
    if (!AskPictureFileName(picture, 255) || picture.Empty()) return;
    // Taken only after a picture has been chosen, so a cancelled command leaves no undo step
    // behind.
    SaveUndoSnapshot(UndoSelection | UndoAllLayers);
    // This must be a different backup file from the one PreviewReliefLevels uses, which is
    // overwritten while the menu runs.
    const Str255 work = Work(kWorkReliefFile), saved = Work(kRelief2BackupFile);
    const bool hadRelief = FileExistsQ(work.view());
    if (hadRelief) CopyFileBlocks(work.view(), saved.view());
    const Str255 menuPicture = Work(kHolePatternMenuPicture);
    HolePatternMenu(picture, menuPicture);
    int err = 0;
    host::EraseFile(menuPicture.view(), err);
    // The working relief as it was before the command.
    if (hadRelief)
        CopyFileBlocks(saved.view(), work.view());
    else
        host::EraseFile(work.view(), err);
}

} // namespace vumo
