#include "relief/workspace/ReliefMillingJob.h"

#include "kernel/EngineFiles.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolShape.h"
#include "kernel/ToolTable.h"
#include "kernel/paths/Intersections.h"
#include "kernel/paths/LayerFamily.h"
#include "platform/FrameServices.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/JournalLines.h"
#include "platform/PendingError.h"
#include "platform/SharedDialogs.h"
#include "platform/ViewLayout.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefFilters.h"
#include "relief/core/ReliefUndo.h"
#include "relief/machining/ReducedRelief.h"
#include "relief/machining/ReliefLayers.h"
#include "relief/machining/ReliefStrategies.h"
#include "relief/machining/ToolOffset.h"
#include "relief/workspace/ReliefMillingDialogs.h"
#include "relief/workspace/ReliefMillingServices.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "relief/workspace/ReliefWorkspaceHooks.h"
#include "state/FrameAreas.h"
#include "state/GeneralSettings.h"
#include "state/HScreenLayout.h"
#include "state/NcSettings.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathView3D.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/VecStatus.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

namespace vumo {

namespace {

// The path layer file and tool block number of each role.
constexpr int kRolePathLayer[3] = {2, 1, 0};
// The role captions (width 16) of the status line and the tool check.
constexpr int16_t kRoleCaption[3] = {688, 689, 690};
// The view kind of the relief workspace's redraw.
constexpr int16_t kReliefView = 7;
// The tool the finishing role starts with when it has none.
constexpr int16_t kReliefStartTool = 199;
// The threshold of the spike removal before the finishing role, mm.
constexpr float kSpikeThreshold = 5.0f;

Str255 Work(const char* name) {
    return WorkFile(name);
}

// The work files of the pattern builders, kept alive for the run.
struct TPatternFileNames {
    Str255 store = Work(kVekArZw), pattern = Work(kVekAR1), onRelief = Work(kVekAR2),
           rings = Work(kVekAR10), oriented = Work(kVekAR11), hatchIn = Work(kVekH2R0),
           hatchOut = Work(kVekH2R1), band = Work(kHatchBandLinesFile),
           groupPattern = Work(kVekAR12), groupSplit = Work(kVekAR13);
    TReliefPatternFiles Files() const {
        return {.ContourStore = store.view(),
                .Pattern = pattern.view(),
                .OnRelief = onRelief.view(),
                .Rings = rings.view(),
                .Oriented = oriented.view(),
                .HatchInput = hatchIn.view(),
                .HatchOutput = hatchOut.view(),
                .HatchBand = band.view(),
                .GroupPattern = groupPattern.view(),
                .GroupSplit = groupSplit.view()};
    }
};

TReliefStrategyArgs StrategyArgs(const TReliefRoleRun& run, const TToolRecord& tool) {
    TReliefStrategyArgs a;
    a.Tolerance = run.Tolerance;
    a.Correction = run.Correction;
    a.SkipTop = run.SkipTop;
    a.Angle = run.Angle;
    a.CornerRadius = run.CornerRadius;
    a.AngleStep = run.AngleStep;
    a.Layers = run.Layers;
    a.RampAngle = run.RampAngle;
    a.ZOffset = run.ZOffset;
    a.StepPercent = run.StepPercent;
    a.BallRadius = tool.FrK;
    a.TipRadius = tool.FrS;
    a.Letter = run.Letter;
    a.Direction = run.Direction;
    a.DepthFromZero = run.DepthFromZero;
    return a;
}

// The exact offset beside the offset grid of a role; none when the source cannot be read again
// (the role then follows the grid alone).
std::unique_ptr<TToolOffsetSurface> LoadExactOffset(std::string_view source, int mode,
                                                    const TToolRecord& tool) {
    auto exact = std::make_unique<TToolOffsetSurface>();
    if (exact->Load(source, mode, TToolShape::Of(tool)) != TToolOffsetError::None) return nullptr;
    return exact;
}

// The moves between a role's paths run at the clearance of its tool block (above the work's top,
// the relief's highest point). The Z offset of roughing lifts its paths above that top, so the
// clearance is counted from the highest point the paths reach; a tool without a clearance of its
// own takes the NC output's retract height, as a rapid move level with the relief's top would
// graze it.
void ClearPathsInToolBlock(std::string_view pathFile, const TToolRecord& tool) {
    std::vector<TVectorRecord> records;
    if (!LoadWholeFile<QuietIo, TVectorRecord>(pathFile, records)) return;
    float highest = 0; // above the top; depths are positive downwards
    for (const TVectorRecord& r : records)
        if (r.Op == OpLine3D && std::isfinite(r.Z)) highest = std::max(highest, -r.Z);
    const float own = tool.Off > 0 ? tool.Off : ReadGroup<TNcOutputSettings>().RetractHeight;
    bool changed = false;
    for (TVectorRecord& r : records)
        if (r.Op == OpTool7 && r.Z != own + highest) r.Z = own + highest, changed = true;
    if (!changed) return;
    TQuietFile<TVectorRecord> out;
    if (out.Create(pathFile)) {
        out.Write(records.data(), int32_t(records.size()));
        out.Close();
    }
}

// The class of a strategy run; its builder's error waits in PendingErrorCode for the workspace.
int TakeStrategyResult(const TReliefStrategyResult& r) {
    if (r.Error != ErrorCode::None) PutPendingError(r.Error);
    return r.Class;
}

// The outline of the area milled in layers before the pattern (direction 'A' and an outline
// layer from 10 to 998 percent of the tool only).
int MillRoleOutline(const TReliefRoleRun& run, const TToolRecord& tool,
                    std::string_view offsetRelief, std::string_view pathFile,
                    const TToolOffsetSurface* exact) {
    const TPatternFileNames names;
    TScreenProgress progress;
    return ReliefPathErrorClass(MillOutlinePrepass(
        offsetRelief, pathFile, names.pattern.view(), names.onRelief.view(), run.OutlinePercent,
        run.Tolerance, run.RampAngle, run.ZOffset, static_cast<float>(run.StepPercent), tool.FrK,
        tool.FrS, run.Letter, run.Direction, run.DepthFromZero, progress, nullptr, exact));
}

// The letters after which roles 1 and 2 lay a pattern; the others leave the tool block alone.
bool RoleOneTwoMillsLetter(char letter) {
    return letter != 0 && std::strchr("ABCDEFHIKLMNOPRTVWYZarsz", letter) != nullptr;
}

int MillReliefRoleOneOrTwo(const TReliefRoleRun& run, const TToolRecord& tool, int role) {
    ResultCode = 0;
    const Str255 source = Work(kReliefMillingSourceFile), offset = Work(kReliefMillingOffsetFile);
    const Str255 pathFile = PLayerFileName(kRolePathLayer[role - 1]);
    const float cell =
        run.Reduced ? PercentOfSum(tool.FrK, tool.FrS, static_cast<float>(run.StepPercent)) / 4
                    : -1.0f;
    TScreenProgress progress;
    std::unique_ptr<TToolOffsetSurface> exact;
    const TReliefKernelError reduced = MakeReducedRelief(run.Relief, source.view(), cell, progress);
    if (reduced == TReliefKernelError::Cancelled)
        ResultCode = 1;
    else if (reduced != TReliefKernelError::None)
        ResultCode = 1011;
    int errorClass = TakeReliefErrorClass();
    if (errorClass == 0) {
        TReliefHeader header;
        ReadReliefFileHeader(source.view(), header);
        // The reduced copy is coarser than the relief: the tool grows by its larger pitch.
        TToolRecord grown = tool;
        float snr = grown.SnR, frs = grown.FrS;
        GrowByToolAllowance(snr, frs, run.OffsetMode, header.PitchX, header.PitchY);
        grown.SnR = snr;
        grown.FrS = frs;
        OffsetReliefForToolCommand(source.view(), offset.view(), run.OffsetMode,
                                   TToolShape::Of(grown));
        errorClass = TakeReliefErrorClass();
        if (errorClass == 0) exact = LoadExactOffset(source.view(), run.OffsetMode, grown);
    }
    if (errorClass == 0) {
        WriteToolBlockFile(tool, kRolePathLayer[role - 1], pathFile.view());
        if (RoleOneTwoMillsLetter(run.Letter)) {
            if (role == 1)
                errorClass =
                    MillRoleOutline(run, tool, offset.view(), pathFile.view(), exact.get());
        }
        if (errorClass == 0 && RoleOneTwoMillsLetter(run.Letter)) {
            const TPatternFileNames names;
            TScreenProgress patternProgress;
            TReliefStrategyArgs args = StrategyArgs(run, tool);
            args.Exact = exact.get();
            errorClass = TakeStrategyResult(BuildReliefPathsByStrategyNoBlock(
                offset.view(), pathFile.view(), names.Files(), args, patternProgress));
        }
        ClearPathsInToolBlock(pathFile.view(), tool);
    }
    DeleteFileIfExistsQ(offset.view());
    DeleteFileIfExistsQ(source.view());
    return errorClass;
}

// The tool check of a role: a missing value is told with the role's caption.
bool RoleToolComplete(const TToolRecord& tool, int role) {
    const uint8_t missing =
        CheckToolValues(tool, ToolNeedsTip | ToolNeedsFeed | ToolNeedsPlunge | ToolNeedsNumber);
    if (missing == 0) return true;
    int16_t message = 1034;
    if (missing & ToolNeedsTip)
        message = 1032;
    else if (missing & (ToolNeedsFeed | ToolNeedsPlunge))
        message = 1033;
    ShowInfo(GetText(kRoleCaption[role - 1], 16) + "\r\n" + GetText(message, -39));
    return false;
}

bool UsesCrossingSensitiveLetter(char letter) {
    return letter == 'D' || letter == 'E' || letter == 'F';
}

// Crossing contours spoil the ring letters: found crossings are shown and end the job.
bool ContoursCrossFor(bool anyRingLetter) {
    if (!anyRingLetter) return false;
    TScreenProgress progress;
    return MarkIntersections(Work(kVekArZw).view(), false, false, false, progress,
                             ShowIntersectionCounts);
}

// The working relief's extents through the above-zero check, and its depth range.
bool WorkReliefDepthRange(float& depth) {
    PendingErrorCode = Code(ErrorCode::None);
    if (!CheckWorkReliefPresent()) return false;
    TExtentsPair e{};
    if (!GetWorkReliefExtents(e, Params.ReliefInvert != 0)) return false;
    if (!CheckPathsBelowZero(e)) return false;
    depth = Params.ReliefInvert ? -e.Min.Z : e.Max.Z - e.Min.Z;
    return true;
}

// What every role takes from the settings groups, read fresh.
TReliefRoleRun SharedRoleRun(const Str255& relief, const Str255& store) {
    TReliefRoleRun run;
    run.Relief = relief.view();
    run.ContourStore = store.view();
    const TGeneralSettings g = ReadGroup<TGeneralSettings>();
    run.RampAngle = g.EntryAngle;
    run.ZOffset = g.ReliefZOffset > 0 ? g.ReliefZOffset : 0.0f;
    run.Tolerance = g.ReliefPathTolerance;
    const TPathViewSettings p = ReadGroup<TPathViewSettings>();
    run.AngleStep = static_cast<float>(p.PatternAngleStep * std::numbers::pi / 180.0);
    ReadParamGroup(7, run.Correction);
    run.OffsetMode = 2;
    run.DepthFromZero = Params.ReliefInvert != 0;
    return run;
}

void TakeRoleFields(TReliefRoleRun& run, const TReliefMillingRole& r) {
    run.Angle = r.HatchAngle;
    run.CornerRadius = r.CornerRadius;
    run.Layers = r.Layers;
    run.OutlinePercent = r.OutlinePercent;
    run.Direction = r.Direction;
    run.Letter = r.Letter;
    run.StepPercent = r.StepPercent;
}

void ShowRoleStatus(int role) {
    ShowStatusMessage(0, GetText(kRoleCaption[role - 1], 16), 261, 274);
}

// Before any path is made: an empty set of path layer files, the view redrawn, the timer run.
void StartMilling() {
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
    StartWorkTimer();
    DeletePLayerFilesFrom(0);
}

} // namespace

bool ContourStoreHasPaths() {
    const Str255 store = Work(kVekArZw);
    if (FileSizeBytesQ(store.view()) < 4) return false;
    if (FindOrSplitJoinMarks(store.view(), 0) && AskYesNo(GetText(2240, -39) + "?"))
        FindOrSplitJoinMarks(store.view(), 2);
    if (!FileHasOnlyClosedPaths(store.view())) ShowInfo(GetText(1395, -39));
    return true;
}

int MillReliefRole1(const TReliefRoleRun& run, const TToolRecord& tool) {
    return MillReliefRoleOneOrTwo(run, tool, 1);
}

int MillReliefRole2(const TReliefRoleRun& run, const TToolRecord& tool) {
    TReliefRoleRun noOutline = run;
    noOutline.OutlinePercent = 0;
    return MillReliefRoleOneOrTwo(noOutline, tool, 2);
}

int MillReliefRole3(const TReliefRoleRun& run, const TToolRecord& tool) {
    ResultCode = 0;
    const Str255 offset = Work(kReliefMillingOffsetFile);
    const Str255 pathFile = PLayerFileName(kRolePathLayer[2]);
    OffsetReliefForToolCommand(run.Relief, offset.view(), run.OffsetMode, TToolShape::Of(tool));
    int errorClass = TakeReliefErrorClass();
    std::unique_ptr<TToolOffsetSurface> exact;
    if (errorClass == 0) exact = LoadExactOffset(run.Relief, run.OffsetMode, tool);
    if (errorClass == 0 && run.RemoveSpikes) {
        // The spikes go through the milling source file, which the finishing role has free.
        const Str255 spikes = Work(kReliefMillingSourceFile);
        TScreenProgress progress;
        const TReliefFilterResult r =
            RemoveReliefSpikes(offset.view(), spikes.view(), kSpikeThreshold, progress);
        if (r.Error == TReliefKernelError::None) {
            RenameFileQ(spikes.view(), offset.view());
            // Spikes taken off the offset are meant to be cut away: the exact offset would put
            // them back. Where none was found (walls are no spikes) it keeps the ball out of the
            // walls' edges.
            if (r.Changed > 0) exact.reset();
        } else if (r.Error == TReliefKernelError::Cancelled) {
            ResultCode = 1;
        }
        DeleteFileIfExistsQ(spikes.view());
        errorClass = TakeReliefErrorClass();
    }
    if (errorClass == 0) {
        WriteToolBlockFile(tool, kRolePathLayer[2], pathFile.view());
        if (run.Role1Absent)
            errorClass = MillRoleOutline(run, tool, offset.view(), pathFile.view(), exact.get());
    }
    if (errorClass == 0) {
        const TPatternFileNames names;
        TScreenProgress progress;
        TReliefStrategyArgs args = StrategyArgs(run, tool);
        args.Exact = exact.get();
        errorClass = TakeStrategyResult(BuildReliefPathsByStrategy(offset.view(), pathFile.view(),
                                                                   names.Files(), args, progress));
        ClearPathsInToolBlock(pathFile.view(), tool);
    }
    DeleteFileIfExistsQ(offset.view());
    return errorClass;
}

namespace {
// The journal line of a milling run that made its paths: each role's tool and strategy letter.
void JournalMilledRoles(const TReliefMillingRole* roles, int count, int errorClass) {
    if (errorClass != 0 || PendingErrorCode != 0) return;
    std::string what;
    for (int i = 0; i < count; ++i) {
        if (roles[i].Tool < 0) continue;
        if (!what.empty()) what += ", ";
        what += "T" + std::to_string(roles[i].Tool) + " " + std::string(1, roles[i].Letter);
    }
    JournalFinished(what);
}
} // namespace

void MillReliefWithTools() {
    float depth = 0;
    if (!WorkReliefDepthRange(depth)) return;
    TToolRecord tools[3];
    for (TToolRecord& t : tools) InitToolRecord(t, 0);
    TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    const bool contourFamily = ContourStoreHasPaths();
    uint8_t endCode = 0;
    EditReliefMillingJob(job, tools, contourFamily, endCode);
    if (endCode == 3) return;
    WriteGroup(job);

    bool angleWarned = false;
    for (int role = 1; role <= 3; ++role) {
        const TReliefMillingRole& r = job.Role[role - 1];
        if (r.Tool < 0) continue;
        if (!RoleToolComplete(tools[role - 1], role)) return;
        const TReliefMillingRole& finish = job.Role[2];
        if (role < 3 && !angleWarned && finish.Tool >= 0 && tools[role - 1].FWi < tools[2].FWi) {
            ShowInfo(GetText(2614, -39) + "\r\n" + GetText(2615, -39) + "\r\n" +
                     GetText(2616, -39));
            angleWarned = true;
        }
    }
    bool ringLetter = false;
    for (const TReliefMillingRole& r : job.Role)
        ringLetter |= UsesCrossingSensitiveLetter(r.Letter);
    if (ContoursCrossFor(ringLetter)) return;

    StartMilling();
    const TReliefMillingRole* roles = job.Role;
    int errorClass = 0;
    const Str255 relief = Work(kWorkReliefFile), store = Work(kVekArZw);
    TReliefRoleRun run = SharedRoleRun(relief, store);
    if (roles[0].Tool >= 0) {
        ShowRoleStatus(1);
        TakeRoleFields(run, roles[0]);
        run.Reduced = roles[0].Option28 != 0;
        errorClass = MillReliefRole1(run, tools[0]);
    }
    if (roles[1].Tool >= 0 && errorClass == 0) {
        ShowRoleStatus(2);
        TakeRoleFields(run, roles[1]);
        run.Reduced = roles[1].Option28 != 0;
        errorClass = MillReliefRole2(run, tools[1]);
    }
    if (roles[2].Tool >= 0 && errorClass == 0) {
        ShowRoleStatus(3);
        TakeRoleFields(run, roles[2]);
        run.Reduced = false;
        run.Role1Absent = roles[0].Tool < 0;
        // With a roughing role before it the finishing role makes one layer.
        if (!run.Role1Absent) run.Layers = 1;
        run.SkipTop = roles[2].Option27 != 0;
        run.RemoveSpikes = roles[1].Option27 != 0;
        errorClass = MillReliefRole3(run, tools[2]);
    }
    SetReliefPathViewValue(depth);
    ShowReliefMillingError(errorClass);
    JournalMilledRoles(job.Role, 3, errorClass);
}

namespace {

// The one-role commands: role 1 (1788) or role 3 (1787).
void MillOneRole(int role) {
    float depth = 0;
    if (!WorkReliefDepthRange(depth)) return;
    TToolRecord tool;
    InitToolRecord(tool, 0);
    TReliefMillingJob job = ReadGroup<TReliefMillingJob>();
    if (role == 3 && job.Role[2].Tool < 0) {
        EnsureReliefStartTool(kReliefStartTool);
        PresetFinishingRole(job.Role[2], kReliefStartTool, 'b', 45.0f, 1);
        WriteGroup(job);
    }
    TReliefMillingRole edit = job.Role[role - 1];
    const bool contourFamily = ContourStoreHasPaths();
    uint8_t endCode = 0;
    const int16_t command = role == 3 ? 1787 : 1788;
    EditReliefMillingRole(job, edit, tool, endCode, role == 3, command,
                          GetText(role == 3 ? 3795 : 3796, -39), role == 3, contourFamily);
    if (endCode == 3) return;
    job = ReadGroup<TReliefMillingJob>();
    job.Role[role - 1] = edit;
    WriteGroup(job);

    if (edit.Tool < 0) return;
    if (!RoleToolComplete(tool, role)) return;
    if (ContoursCrossFor(UsesCrossingSensitiveLetter(edit.Letter))) return;

    StartMilling();
    ShowRoleStatus(role);
    const Str255 relief = Work(kWorkReliefFile), store = Work(kVekArZw);
    TReliefRoleRun run = SharedRoleRun(relief, store);
    TakeRoleFields(run, edit);
    int errorClass = 0;
    if (role == 1) {
        run.Reduced = edit.Option28 != 0;
        errorClass = MillReliefRole1(run, tool);
    } else {
        run.Role1Absent = true;
        run.SkipTop = job.Role[2].Option27 != 0;
        run.RemoveSpikes = job.Role[1].Option27 != 0;
        errorClass = MillReliefRole3(run, tool);
    }
    SetReliefPathViewValue(depth);
    ShowReliefMillingError(errorClass);
    JournalMilledRoles(&edit, 1, errorClass);
}

} // namespace

void MillReliefToolRole1() {
    MillOneRole(1);
}

void MillReliefToolRole3() {
    MillOneRole(3);
}

void PresetFinishingRole(TReliefMillingRole& r, int16_t tool, char letter, float angle,
                         uint8_t skipTop) {
    r.Tool = tool;
    r.RecordMark = 2;
    r.Letter = letter;
    r.Direction = 'A';
    r.StepPercent = 50;
    r.OutlinePercent = 0;
    r.Layers = 1;
    r.ToolCorrectionSwitch = 'J';
    r.LayerSwitch1 = 'N';
    r.LayerSwitch2 = 'J';
    r.HatchAngle = angle;
    r.CornerRadius = 5.0f;
    r.LayerSwitch3 = 'N';
    r.LayerAllowance = 0.5f;
    r.Option27 = skipTop;
    r.Option28 = 1;
}

bool OutputReliefPaths() {
    if (!AnyLayerFileInUse(2)) {
        ShowErrorByNumber(42);
        return false;
    }
    if (!ClearingOptionEquals(1)) {
        ShowErrorByNumber(1254);
        return false;
    }
    const TAreaRecord graphicArea = ScreenLayout.GraphicArea;
    const TAreaRecord toolbarArea = FrameAreas.ToolbarArea;
    const int16_t menuMode = Program.MenuMode;
    ResetViewLayout();
    Program.MainFrameActive = 0;
    const Str255 merged = Work(kVekAR1);
    PutPendingError(MergeLayerFamily(merged.view(), FamilyPLayer));
    bool offered = false;
    const uint8_t route = GetOutputRoute();
    if (route <= 1) {
        SharedDialogs.ShowExportMenu(merged.view());
        offered = true;
    } else if (route == 2 && ReliefWorkspaceFrame.ReadyForAutoHandOver()) {
        Program.CurrentCommand = 3113;
        FrameServices.DispatchFileCommand(3113, merged.view(), false);
        offered = true;
    }
    ScreenLayout.GraphicArea = graphicArea;
    FrameAreas.ToolbarArea = toolbarArea;
    Program.MainFrameActive = 1;
    FrameServices.SetGraphicMode(5);
    RedrawFile(Str255(), kReliefView);
    FrameServices.RestoreMainScreen(menuMode);
    return offered;
}

} // namespace vumo
