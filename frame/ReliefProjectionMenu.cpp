/*
 * Lays flat toolpaths onto the relief held in the work file and offers this, with the 3D views, in
 * an icon menu. RunProjectionMenu prepares the settings and loops over the choices;
 * ProjectAllPaths checks the input, asks for the tool and calls ProjectFileOntoRelief for one
 * source file or for up to 16 layers. The settings record is shared through its stored group, so
 * it is written before other code needs it and read again after commands that may have changed it.
 * Cancelling is passed on through PendingErrorCode.
 */
#include "frame/ReliefProjectionMenu.h"

#include "cam/stamp/StampMode.h"
#include "kernel/ToolBlocks.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefFileCommands.h"
#include "relief/view3d/ReliefProjection.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/HelpTopics.h"
#include "toolpath/view3d/PathProjection.h"
#include "toolpath/view3d/PathView.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefFile.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cstring>

namespace vumo {

namespace {

// The projection's fields of group 5 that its typed record keeps among reserved bytes.
constexpr size_t kToolOffset = 0, kDepth = 4, kBallRadius = 8, kHighestZ = 13, kStepX = 17,
                 kStepY = 21, kRaiseStepsQuietly = 2708, kReliefPathsMade = 2723;

// Copies bytes because offsets such as 13 and 17 are not aligned for a float, so a cast pointer
// would not do. T must be the type stored at that offset: float for the tool, depth, height and
// step values, uint8_t for the two flags.
template <class T> T Field(const TPathViewSettings& s, size_t at) {
    T v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&s) + at, sizeof v);
    return v;
}
template <class T> void SetField(TPathViewSettings& s, size_t at, T v) {
    std::memcpy(reinterpret_cast<uint8_t*>(&s) + at, &v, sizeof v);
}

// A relief row reader over the relief in memory.
TReliefRowFetch FetchFrom(const TReliefGrid& g) {
    // Holds the grid by reference, so the grid must outlive the reader. A request that leaves the
    // grid fails without writing to out: in a row of 100 samples, first 90 with count 10 succeeds
    // and with count 11 fails.
    return [&g](int32_t row, int32_t first, int32_t count, int16_t* out) {
        if (row < 0 || row >= static_cast<int32_t>(g.Rows.size())) return false;
        const std::vector<int16_t>& r = g.Rows[static_cast<size_t>(row)];
        if (first < 0 || first + count > static_cast<int32_t>(r.size())) return false;
        std::copy_n(r.begin() + first, count, out);
        return true;
    };
}

// A file that cannot be loaded counts as 0 bytes, so the callers' size tests cover missing and
// empty files alike.
int64_t FileBytes(std::string_view name) {
    std::string bytes;
    return LoadBytes(name, bytes) ? static_cast<int64_t>(bytes.size()) : 0;
}

} // namespace

// Returns false before touching the target if the relief or the paths cannot be loaded; cancelled
// then keeps its value. The depth is a parameter because the two kinds of source use different
// ones.
bool ProjectFileOntoRelief(TPathViewSettings& s, std::string_view source, std::string_view target,
                           bool& cancelled, float depth) {
    TReliefGrid relief;
    std::vector<TVectorRecord> paths;
    if (!LoadReliefGridFile(WorkFile(kWorkReliefFile).view(), relief) ||
        !LoadRecords(source, paths))
        return false;
    TReliefProjectionSettings settings;
    settings.StepX = Field<float>(s, kStepX);
    settings.StepY = Field<float>(s, kStepY);
    settings.Depth = depth;
    settings.Invert = Params.ReliefInvert != 0;
    TScreenProgress progress(CheckEscCancel);
    const TReliefProjection p = ProjectPathsOntoRelief(
        relief.Header, FetchFrom(relief), paths, settings, progress, [](const TVectorRecord& r) {
            SetColour(12);
            DrawMarker(1, r.X, r.Y);
        });
    cancelled = p.Cancelled;
    // Runs after a cancel too, so the records finished by then are still saved.
    const bool written = SaveRecords(target, p.Records, true);
    // Carries the maximum across calls. ProjectAllPaths sets it to 0 first, so layers reaching 1.5
    // and then 0.8 leave 1.5, and the value never falls below 0.
    const float highest = std::max(Field<float>(s, kHighestZ), p.HighestZ);
    SetField(s, kHighestZ, highest);
    ShowZMax(highest);
    return written;
}

void ProjectAllPaths(TPathViewSettings& s) {
    const Str255 reliefFile = WorkFile(kWorkReliefFile);
    TReliefHeader header{};
    ReadReliefFileHeader(reliefFile.view(), header);
    TExtentsPair extents{};
    GetReliefExtents(header, extents);
    if (!CheckPathsBelowZero(extents)) {
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return;
    }
    // A relief file of 128 bytes or fewer is treated like a missing one.
    if (FileBytes(reliefFile.view()) <= 128 || !ProjectionSourceExists(false, s.SourceKind)) {
        ShowErrorByNumber(42);
        return;
    }
    float tool[3] = {0, 0, 0};
    // Starts as a value other than 0, so the run goes on only if the dialog sets 0. Up to that
    // point the settings are unchanged.
    uint8_t answer = 3;
    AskProjectionTool(false, tool, 3, answer, false);
    if (answer != 0) return;
    // The dialog's order is offset, depth, ball radius; WriteProjectionToolBlock below takes the
    // same values as radius, offset, depth.
    SetField(s, kToolOffset, tool[0]);
    SetField(s, kDepth, tool[1]);
    SetField(s, kBallRadius, tool[2]);
    ApplyProjectionDepth(s, false);
    SetField(s, kHighestZ, 0.0f);
    // The sampling steps are at least the relief's pitches (the menu raises them quietly).
    SetField(s, kStepX, std::max(Field<float>(s, kStepX), static_cast<float>(header.PitchX)));
    // With a pitch of 0.1, a step of 0.05 is raised to 0.1 while 0.25 stays.
    SetField(s, kStepY, std::max(Field<float>(s, kStepY), static_cast<float>(header.PitchY)));
    SetField<uint8_t>(s, kReliefPathsMade, 0);
    // Stores the settings before the work starts; the second WriteGroup at the end adds the
    // highest Z found.
    WriteGroup(s);
    bool cancelled = false;
    if (s.SourceKind == 'H') {
        const Str255 source = WorkFile(kVekAR2);
        const std::string target = PhotoLayerFileName(0);
        // A source that already has an NC block header gets no second tool block; its target
        // starts empty.
        if (HasNcBlockHeader(source.view()))
            CreateEmptyFile(target);
        else
            WriteProjectionToolBlock(LayerFiles.ActiveLayer, true, target, tool[2], tool[0],
                                     tool[1], 33);
        ProjectFileOntoRelief(s, source.view(), target, cancelled, Field<float>(s, kDepth));
        // The single source fills layer file 0 only, so results of an earlier run in the higher
        // layers are removed.
        DeletePLayerFilesFrom(1);
    } else if (s.SourceKind == 'W') {
        for (int n = 0; n < 16 && !cancelled; ++n) {
            const std::string target = PhotoLayerFileName(n);
            // Emptied before the source is looked for, so a layer without a tool file does not
            // keep an old result. After a cancel the remaining layers are not touched.
            CreateEmptyFile(target);
            const std::string source = ToolLayerFileName(n);
            if (FileExistsWild(source)) ProjectFileOntoRelief(s, source, target, cancelled, 1.0f);
        }
    }
    if (cancelled) PendingErrorCode = Code(ErrorCode::Cancelled);
    WriteGroup(s);
}

void RunProjectionMenu() {
    TPathViewSettings s{};
    InitPathProjection(s);
    SetField<uint8_t>(s, kRaiseStepsQuietly, 1);
    WriteGroup(s);
    // A file no longer than one record holds no paths to project. The user gets the error text
    // with a hint, and the menu does not open.
    if (FileBytes(WorkFile(kVekAR2).view()) <= static_cast<int64_t>(sizeof(TVectorRecord))) {
        char buffer[kTextBufferSize] = {};
        int16_t counter = 0;
        AppendToTextBuffer(buffer, counter, ErrorTextByNumber(42).view());
        AppendToTextBuffer(buffer, counter, "\r\n");
        AppendToTextBuffer(buffer, counter, GetText(1661, -39).view());
        ShowTextBuffer(buffer);
        return;
    }
    DrawWorkRelief();
    DrawProjectionSourceFile(s.SourceKind);
    for (;;) {
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.title = GetText(2046, -39);
        menu.x = static_cast<int16_t>(ScreenLayout.SidePanelLeft - 200);
        menu.y = static_cast<int16_t>(ScreenLayout.MenuBarHeight + 64);
        static constexpr struct {
            int16_t text;
            const char* key;
        } kEntries[] = {{3887, "1Oeffnen"},
                        {477, "1PProjektion"},
                        {1671, "1ProjNormZoom"},
                        {1672, "1ProjNZoom"},
                        {1154, "1HilfeText"}};
        for (int i = 0; i < 5; ++i) {
            // Entries are filled from 0, but the result counts from 1: kEntries[0] is case 1. A
            // new entry needs the loop bound, the range check and the switch changed together.
            menu.texts[i] = GetText(kEntries[i].text, -39);
            menu.keys[i] = kEntries[i].key;
            menu.states[i] = 1;
        }
        menu.iconSize = 32;
        RunIconMenuBox(menu, 36, 0, 0, 0);
        WaitMouseRelease();
        const int16_t chosen = menu.result;
        if (chosen < 1 || chosen > 5) break;
        switch (chosen) {
        case 1:
            LoadReliefCommand();
            break;
        case 2:
            // Takes the stored group rather than the local copy, which may be out of date after
            // other menu commands.
            s = ReadGroup<TPathViewSettings>();
            ProjectAllPaths(s);
            ShowStatusMessage(0, GetText(3888, -39), 260, 0);
            TakeOverPathLayers(2);
            RedrawViewKind(2);
            break;
        case 3:
        case 4:
            // Choice 3 opens view kind 2 and choice 4 view kind 3; the settings are read again in
            // case the view stored new ones.
            Show3DPathView(chosen == 3 ? 2 : 3);
            s = ReadGroup<TPathViewSettings>();
            break;
        default:
            ShowHelp(8795);
            break;
        }
        // Codes 0 and 1 keep the menu open; a higher one ends it and stays set for the caller.
        if (PendingErrorCode > 1) break;
    }
}

} // namespace vumo
