// Layered milling of a path file (MillPathsInLayers) and its command: the source, the tool and
// its deepest depth, the dialog of the pass settings, the result taken over.
#include "cam/milling/LayeredMilling.h"

#include "cam/tools/ToolTable.h"
#include "platform/DisplaySchemes.h"
#include "platform/HCommandBar.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/CAMeditDB.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vumo {

namespace {

// Every tool block's record count made right after its paths changed length: counted from its
// op-1 record to its op-9 trailer.
void RecountToolBlocks(std::vector<TVectorRecord>& r) {
    for (size_t i = 0; i < r.size(); ++i) {
        // A tool block is recognised by its extents record with the tool header two records on;
        // other extents records are left alone.
        if (r[i].Op != OpExtentsMin || i + 2 >= r.size() || r[i + 2].Op != OpToolHeader) continue;
        // The search stops at the next extents record, so a block without a trailer keeps its
        // count instead of taking that of its neighbour.
        for (size_t k = i + 1; k < r.size() && r[k].Op != OpExtentsMin; ++k)
            if (r[k].Op == OpToolEnd) {
                // Both ends are counted: a block from record 0 to a trailer at record 11 gets 12.
                SetRecordZInt(r[i], static_cast<int32_t>(k - i + 1));
                break;
            }
    }
}

} // namespace

bool MillPathsInLayers(std::string_view pathFile, const TToolRecord& toolIn,
                       const TGeneralSettings& g) {
    // Moves and lines are gathered in group until a path or block ends; process() then writes them
    // to out as passes down to the group's greatest depth. All other records are copied across in
    // order, so the passes stay inside their tool block.
    std::vector<TVectorRecord> in, out, group;
    LoadRecords(pathFile, in);
    TToolRecord tool = toolIn;
    // An entry angle below 5 degrees means one continuous descent along the path. That works on
    // one path at a time, so it overrides the path-by-path setting.
    const bool continuous = g.EntryAngle < 5.0f;
    const bool pathByPath = continuous || g.PathByPath == 'J';
    float depth = 0, deepest = 0;
    bool cancelled = false;
    const auto process = [&] {
        if (!group.empty() && !cancelled) {
            if (depth > 0) {
                // Pass rule 2 hands over a count of 0 in place of the number worked out from the
                // depth step.
                const int32_t n = g.PassRule == 2 ? 0 : DepthPassCount(depth, g.DepthStep);
                cancelled =
                    continuous
                        ? !DescendAlongPaths(group, out, n, g.DepthStep, g.DepthOffset, depth, 0)
                        : !MillDepthPasses(group, out, n, !pathByPath, tool, g.EntryAngle,
                                           g.DepthStep, g.DepthOffset, depth, 0, 'L');
                deepest = std::max(deepest, depth);
            } else if (g.DepthOffset > 0) {
                AddDepthOffset(group, out, g.DepthOffset);
            }
        }
        // Both are reset even after a cancel, so that the next group does not inherit this one's
        // depth.
        group.clear();
        depth = 0;
    };
    for (size_t i = 0; i < in.size() && !cancelled; ++i) {
        TVectorRecord r = in[i];
        if (r.Op == OpMove || r.Op == OpLine || r.Op == OpLine3D) {
            // Flushed before the move is added, since the move already belongs to the next path.
            if (r.Op == OpMove && pathByPath) process();
            // A plain line has no depth of its own and is cut at the tool's depth, a 3D line at
            // its Z. With a tool depth of 3 and a 3D line at 5 the whole group is cut to 5. The
            // unary plus gives std::max a plain value instead of a reference to the record's
            // field.
            if (r.Op == OpLine) depth = std::max(depth, +tool.FEt);
            if (r.Op == OpLine3D) depth = std::max(depth, +r.Z);
            group.push_back(r);
            continue;
        }
        if (r.Op >= OpTool1 && r.Op <= OpTool8) {
            // Keeps tool up to date, so that the lines after this record use the depth of their
            // own block.
            ApplyToolBlockRecord(r, tool);
            if (r.Op == OpTool2) r.Y = -1.0f; // no CAM store link yet
            if (r.Op == OpTool6) r.Y = 1.0f;  // the block's paths are split into passes
            out.push_back(r);
            continue;
        }
        // The pending paths have to go out ahead of this record, or they would land behind their
        // block's trailer.
        process();
        out.push_back(r);
    }
    // Writes the last group when the file ends without a record that would flush it.
    process();
    if (cancelled) return false;
    // Splitting into passes changes the number of records, so the counts are corrected before
    // saving.
    RecountToolBlocks(out);
    const Str255 result = WorkFile(kVekAR2);
    if (!SaveRecords(result.view(), out, false)) return false;
    TLayeredMillingRecord rec{g.DepthOffset,
                              g.DepthStep,
                              g.PassRule,
                              g.EntryAngle,
                              g.PathByPath,
                              deepest,
                              DepthPassCount(deepest, g.DepthStep)};
    // Stored only once the result file has been written; the record holds the settings along with
    // the greatest depth met in the file.
    StoreCamOperation(CamOpLayeredMilling, pathFile, &rec, sizeof rec, result.view(), 0);
    return true;
}

namespace {

// The pass settings; false when cancelled.
bool AskPassSettings(TGeneralSettings& g, float deepest) {
    // In the order of the Item values below; the second and fourth item share a picture.
    static const char* const kPictures[5] = {"_SchichtEd2", "_SchichtEd1", "_SchichtEd4",
                                             "_SchichtEd1", "_SchichtEd3"};
    // The dialog comes back when the depth offset is refused, with the offset set to 0 and the
    // other answers kept.
    for (;;) {
        enum Item : int {
            kDepthOffset,
            kDepthStep,
            kPassRule,
            kEntryAngle,
            kPathByPath,
            kItemCount
        };
        TDialogItem items[20];
        SetDialogItem(items[kDepthOffset], GetText(1879, -39), 'S', g.DepthOffset, 0, 9999, 8, 3);
        SetDialogItem(items[kDepthStep], GetText(1880, -39), 'S', g.DepthStep, 0.001f, 9999, 8, 3);
        SetDialogItem(items[kPassRule], GetText(2596, -39), 'A', g.PassRule == 2 ? 2.0f : 1.0f, 1,
                      2, 8, 0);
        items[kPassRule].list = std::make_unique<TDropDownList>();
        items[kPassRule].list->entries[0] = ShortString<20>(GetText(2597, -20).view());
        items[kPassRule].list->entries[1] = ShortString<20>(GetText(2598, -20).view());
        SetDialogItem(items[kEntryAngle], GetText(1881, -39), 'S', g.EntryAngle, 0, 90, 8, 3);
        SetDialogItem(items[kPathByPath], GetText(1075, -39), 'B',
                      g.PathByPath == 'J' ? 1.0f : 0.0f, 0, 1, 5, 0);
        for (int k = 0; k < 5; ++k) items[k].pictureKey = ShortString<39>(kPictures[k]);
        Str255 title;
        GetTextIndented(757, -39, title);
        ShowParamDialog(GetText(742, -39) + title, items, kItemCount);
        if (DialogEndCode(items) == EndCancel) return false;
        g.DepthOffset = items[kDepthOffset].value;
        // A step beyond the deepest cut is lowered to it: a step of 10 for a depth of 4 becomes 4.
        g.DepthStep = std::min(items[kDepthStep].value, deepest);
        g.PassRule = items[kPassRule].value > 1.5f ? 2 : 1;
        g.EntryAngle = items[kEntryAngle].value;
        g.PathByPath = items[kPathByPath].value > 0.5f ? 'J' : 'N';
        WriteGroup(g);
        if (g.DepthOffset <= 0) return true;
        // The offset comes on top of the cut: an offset of 2 and a depth of 5 ask for approval of
        // 7 mm.
        const Str255 total = TrimLeadingBlanks(FormatFloat(0, 3, g.DepthOffset + deepest).view());
        if (AskMessageBoxLong(GetText(742, -39),
                              (GetText(4013, -40) + "\r\n" + GetText(4014, -40) + "\r\n" +
                               GetText(4015, -40) + " " + total + " mm\r\n" + GetText(4016, -40))
                                  .str()
                                  .c_str(),
                              MbYesNo))
            return true;
        g.DepthOffset = 0;
    }
}

bool AskGoOn(const Str255& text) {
    return AskMessageBoxLong(GetText(742, -39), (text + "\r\n" + GetText(15, -40)).str().c_str(),
                             MbYesNo);
}

} // namespace

bool LayeredMilling(bool fromEditor) {
    Str255 source;
    TToolRecord tool{};
    if (fromEditor) {
        // In the editor the selection file is both source and target, and the tool is read from
        // its own tool block.
        source = SelectionFileName();
        ReadToolBlockOfFile(source.view(), tool);
    } else {
        OperationSourceFile(source);
        if (source.Empty()) return false;
        if (!ConfirmStripContent(source.view(), CurrentLayerColour(), 4)) return false;
        GetTool(LayerFiles.ActiveLayer, tool);
    }
    const bool selection = !fromEditor && source.view() == SelectionFileName().view();
    TGeneralSettings g = ReadGroup<TGeneralSettings>();
    // The offset starts at 0 each time, whatever was stored, so it has to be entered anew for each
    // run.
    g.DepthOffset = 0;
    // The tool's own step is taken only when it would split the cut; otherwise the stored step
    // stays.
    if (tool.SMX >= 0.01f && tool.SMX < tool.FEt) g.DepthStep = tool.SMX;
    float deepest = 0;
    const int32_t blocks = GetMaxCutDepth(source.view(), deepest);
    if (blocks > 0) {
        // The file brings its own depths, so the step starts at the deepest one, which overrides
        // the tool's step set above.
        g.DepthStep = deepest;
        if (CountSplitToolBlocks(source.view()) > 0 &&
            !AskGoOn(GetText(3933, -40) + "\r\n" + GetText(3934, -40)))
            return false;
        if (blocks >= 2 && !AskGoOn(GetText(1882, -40) + " " + Str255(std::to_string(blocks)) +
                                    " " + GetText(1883, -40) + "\r\n" + GetText(1884, -40) +
                                    "\r\n" + GetText(1885, -40)))
            return false;
    } else {
        // Without tool blocks the depth has to come from the layer's tool, which must therefore be
        // complete.
        if (!CheckToolComplete(tool, ToolNeedsAll)) return false;
        deepest = std::max(deepest, +tool.FEt);
    }
    if (deepest < 0.001f) {
        ShowError(GetText(1272, -40) + " " + TrimLeadingBlanks(FormatFloat(0, 3, deepest).view()) +
                  "\r\n" + GetText(2027, -40));
        return false;
    }
    if (!AskPassSettings(g, deepest)) return false;
    // Taken after the questions, so that cancelling the dialog leaves no undo step, but before any
    // file is replaced.
    SaveUndoSnapshot(selection ? UndoActiveLayer | UndoSelection : UndoActiveLayer);
    if (!MillPathsInLayers(source.view(), tool, g)) return false;
    const Str255 result = WorkFile(kVekAR2);
    if (fromEditor) {
        CopyVectorFileEx(result.view(), source.view(), CopyCreate, 0);
    } else if (selection) {
        // The source is the separate selection file here, so the result goes to the current
        // layer's file and the selection is dropped afterwards.
        CopyVectorFileEx(result.view(), CurrentLayerFileName().view(), CopyDraw,
                         CurrentLayerColour());
        DropSelection();
    } else {
        CopyVectorFileEx(result.view(), source.view(), CopyCreate, 0);
    }
    // The editor works on the selection file, so the layer's record count is left as it is.
    if (!fromEditor) RefreshCurrentLayerCount();
    RedrawCurrentView();
    return true;
}

} // namespace vumo
