/*
 * Prepares what is projected onto the relief and the values that go with it. The source kind
 * decides the path of the data: 'H' renders the active layer into one work file, 'W' works on the
 * sixteen layer files directly. The source is drawn first, which also fills or empties the work
 * file, and may then be rewritten at a depth with safe travel between its paths. Settings passed
 * in by reference are changed in the caller's copy, and here only the reset writes them to the
 * parameter group.
 */
#include "toolpath/view3d/PathProjection.h"

#include "kernel/EngineFiles.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HScreenCells.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "state/ErrorCodes.h"
#include "state/LayerState.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "toolpath/blocks/LayerTextLines.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ViewFiles.h"

#include <cmath>

namespace vumo {

namespace {

constexpr int kLayerFiles = 16;
constexpr int32_t kBlock = 5000;

Str255 SourceFile() {
    return WorkFile(kVekAR2);
}

// A layer is drawn only when its slot is in use in the correction settings and its file exists.
void DrawPathLayersInUse() {
    TCorrectionSettings settings{};
    ReadParamGroup(7, settings);
    for (int n = 0; n < kLayerFiles; ++n) {
        if (!settings.SlotInUse[n]) continue;
        const Str255 name = WLayerFileName(n);
        if (FileExistsWild(name.view())) DrawVectorFile(name, 13, LayerColour(n), 0);
    }
}

} // namespace

void DrawProjectionSource(char kind) {
    SetWorldWindow(View.WorkArea);
    DrawDrawingArea();
    DrawPlateFrame(false);
    if (kind == 'H') {
        RenderLayerTextLines(SourceFile().view(), LayerFiles.ActiveLayer);
        // A layer with nothing to render is no failure here, so just this one code is cleared;
        // other pending errors stay for the caller.
        if (PendingErrorCode == Code(ErrorCode::ChainNoData))
            PendingErrorCode = Code(ErrorCode::None);
    } else if (kind == 'W') {
        DrawPathLayersInUse();
        // The tool-path layers are the source themselves, so the work file is emptied and keeps no
        // rendering from an earlier 'H' source.
        CreateEmptyFile(SourceFile().view());
    }
}

// Unlike DrawProjectionSource this draws the work file as it stands, without rendering the layer
// again, and so also shows a source already set to depth.
void DrawProjectionSourceFile(char kind) {
    if (kind == 'H')
        DrawVectorFile(SourceFile(), 13, CurrentLayerColour(), 0);
    else if (kind == 'W')
        DrawPathLayersInUse();
    const TAreaRect w = View.WorkArea;
    SetColour(12);
    MoveToWorld(w.lowerLeft.X, w.lowerLeft.Y);
    LineToWorld(w.upperRight.X, w.lowerLeft.Y);
    LineToWorld(w.upperRight.X, w.upperRight.Y);
    LineToWorld(w.lowerLeft.X, w.upperRight.Y);
    LineToWorld(w.lowerLeft.X, w.lowerLeft.Y);
}

void InitPathProjection(TPathViewSettings& settings) {
    settings = ReadGroup<TPathViewSettings>();
    settings.SourceAtDepth = 0;
    settings.ProjectionState = 0;
    settings.ProjectionWord1 = settings.ProjectionWord2 = 0;
    for (int n = 0; n < kLayerFiles; ++n) {
        const Str255 name = WLayerFileName(n);
        // Only missing files are created, so the paths in existing layer files are kept.
        if (!FileExistsWild(name.view())) CreateEmptyFile(name.view());
    }
    DrawProjectionSource(settings.SourceKind);
}

void ResetPathProjectionSettings() {
    // The group is read first so that the fields not reset here keep their stored values.
    TPathViewSettings g5 = ReadGroup<TPathViewSettings>();
    g5.GridStepX = g5.GridStepY = 0.05f;
    g5.SetToDepth = 0;
    g5.SourceKind = 'H';
    WriteGroup(g5);
}

// With depth 2 and safeZ -5, the records move (0,0), line (10,0), move (20,0), line (30,0) become
// move (0,0), then 3D lines to (0,0,2), (10,0,2), (10,0,-5), (20,0,-5), (20,0,2) and (30,0,2). The
// result goes to a scratch file that takes the place of the source at the end. After the last path
// no retract is added.
void SetPathFileDepth(std::string_view file, float safeZ, float depth) {
    if (!FileExistsWild(file)) return;
    TGuardedFile<TVectorRecord> in(kBlock);
    if (!in.Open(file, 0)) return;
    if (in.Size() < 2) return; // one record (13 bytes) or none
    const Str255 scratch = WorkFile(kVekAR3);
    TGuardedFile<TVectorRecord> out(kBlock);
    if (!out.Create(scratch.view())) return;
    std::vector<TVectorRecord> block(kBlock);
    float current = depth;
    uint8_t prevOp = 0;
    float px = 0, py = 0;
    for (;;) {
        const int32_t got = in.Read(block.data(), kBlock);
        if (got <= 0) break;
        for (int32_t i = 0; i < got; ++i) {
            const TVectorRecord r = block[static_cast<size_t>(i)];
            switch (r.Op) {
            case OpLine:
                if (prevOp == OpMove) out.Put(TVectorRecord{OpLine3D, px, py, current});
                out.Put(TVectorRecord{OpLine3D, r.X, r.Y, current});
                break;
            case OpMove:
                // After a line the move itself is not written: two lines at safe height replace
                // it, which keeps the output one continuous path. Only a move that follows no line
                // stays a move.
                if (prevOp == OpLine || prevOp == OpLine3D) {
                    out.Put(TVectorRecord{OpLine3D, px, py, safeZ});
                    out.Put(TVectorRecord{OpLine3D, r.X, r.Y, safeZ});
                } else {
                    out.Put(r);
                }
                break;
            case OpTool7:
                current = r.Y;
                out.Put(r);
                break;
            default:
                out.Put(r);
                break;
            }
            prevOp = r.Op;
            // Only records that hold a point update the position; the Y of a depth record must not
            // be taken for a coordinate.
            if (r.Op == OpLine || r.Op == OpMove || r.Op == OpLine3D) px = r.X, py = r.Y;
        }
    }
    in.Close();
    // The source is deleted only when the scratch file closed well and no error code above 1 is
    // pending; otherwise it stays as it was. It was closed above so that it can be deleted and
    // replaced.
    if (!out.Close() || PendingErrorCode > 1) return;
    DeleteFileIfExists(file);
    RenameFileIfExists(scratch.view(), file);
}

void ApplyProjectionDepth(TPathViewSettings& settings, bool toPLayer) {
    if (!settings.SetToDepth) return;
    // The safety height is entered as a positive number but lies on the other side of the surface
    // from the depth, hence the sign: a height of 5 gives safeZ -5.
    const float safeZ = -settings.SafetyHeight, depth = settings.ProjectionDepth;
    if (settings.SourceKind == 'H') {
        SetPathFileDepth(toPLayer ? PLayerFileName(0).view() : SourceFile().view(), safeZ, depth);
    } else if (settings.SourceKind == 'W') {
        for (int n = 0; n < kLayerFiles; ++n)
            SetPathFileDepth(toPLayer ? PLayerFileName(n).view() : WLayerFileName(n).view(), safeZ,
                             depth);
    }
    settings.SourceAtDepth = 1;
}

// The dialog shows all three values, but count limits how many are taken back, and their signs are
// dropped. Cancelling returns before the first assignment, so the caller's values stay unchanged.
void EditProjectionValues(float (&values)[3], uint8_t count, bool withSwitch, uint8_t& answer) {
    TDialogItem items[20];
    SetDialogItem(items[0], GetText(242, -39), 'S', values[0], 0, 9999, 8, 3);
    SetDialogItem(items[1], GetText(243, -39), 'S', values[1], 0, 9999, 8, 3);
    SetDialogItem(items[2], GetText(244, -39), 'S', values[2], 0, 9999, 8, 3);
    uint16_t n = 3;
    if (withSwitch) SetDialogItem(items[n++], GetText(2059, -39), 'B', 0, 0, 1, 5, 0);
    ShowParamDialog(GetText(253, -39), items, n);
    if (DialogEndCode(items) == EndCancel) {
        answer = 3;
        return;
    }
    answer = 0;
    for (int k = 0; k < count && k < 3; ++k) values[k] = std::fabs(items[k].value);
}

// With yesNo set only a question is asked and the values are left alone. Otherwise they start at 0
// and are filled from the active layer's tool only for an 'H' source whose work file has no block
// header.
void AskProjectionTool(bool yesNo, float (&values)[3], uint8_t count, uint8_t& answer,
                       bool withSwitch) {
    if (yesNo) {
        bool yes = false;
        AskYesNo2Lines(GetText(247, -40), GetText(246, -40), yes);
        answer = yes ? 0 : 3;
        WaitMouseRelease();
        return;
    }
    const TPathViewSettings g5 = ReadGroup<TPathViewSettings>();
    values[0] = values[1] = values[2] = 0;
    if (g5.SourceKind == 'H' && !HasNcBlockHeader(SourceFile().view())) {
        TToolRecord tool{};
        GetTool(LayerFiles.ActiveLayer, tool);
        // The tool needs its tip, feed and number: the first one missing is named.
        if (const int16_t missing = ToolIncompleteMessage(
                CheckToolValues(tool, ToolNeedsTip | ToolNeedsFeed | ToolNeedsNumber))) {
            ShowInfo(GetText(missing, -40));
            answer = 3;
            WaitMouseRelease();
            return;
        }
        values[0] = tool.Off;
        values[1] = tool.FEt;
        values[2] = count == 3 ? +tool.FrK : 0;
    } else {
        count = 0;
    }
    EditProjectionValues(values, count, withSwitch, answer);
    WaitMouseRelease();
}

// The given values replace those in a local copy of the tool before the block is filled. When
// appending fails the file is created instead; when creating fails nothing is written.
void WriteProjectionToolBlock(int16_t index, bool create, std::string_view file, float ballRadius,
                              float offset, float cuttingDepth, float kind) {
    TToolRecord tool{};
    GetTool(index, tool);
    if (tool.Name.len == 0) tool.Name = ShortString<40>("HProjekt");
    tool.FEt = cuttingDepth;
    tool.Off = offset;
    tool.FrK = ballRadius;
    TToolBlock block{};
    FillToolBlock(static_cast<uint16_t>(index), tool, block, kind);
    TGuardedFile<TVectorRecord> f(kToolBlockHead);
    if (create ? !f.Create(file) : !f.Append(file)) {
        if (create || !f.Create(file)) return;
    }
    f.Write(block.Rec, kToolBlockHead);
    f.Close();
}

// One existing file is enough for true, even an empty one. anyPLayer takes precedence over the
// kind.
bool ProjectionSourceExists(bool anyPLayer, char kind) {
    if (anyPLayer || kind == 'W') {
        for (int n = 0; n < kLayerFiles; ++n)
            if (FileExistsWild((anyPLayer ? PLayerFileName(n) : WLayerFileName(n)).view()))
                return true;
        return false;
    }
    return kind == 'H' && FileExistsWild(SourceFile().view());
}

void ShowZMax(float value) {
    BuildGraphicsToolbar();
    WriteCellText(1, 2, Str255("ZMax=") + FormatFloat(0, 3, value), 260, 0);
}

} // namespace vumo
