// Chip depths: each tool file of stamp mode split into depth passes by the settings of its row
// in parameter group 43.
#include "cam/milling/MultiToolClearing.h"

#include "cam/milling/LayeredMilling.h"
#include "kernel/EngineFiles.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "platform/HMessages.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <vector>

namespace vumo {

namespace {

constexpr int kPassesDoneRecord = 9; // the op-155 record, whose Y marks a file split into passes

struct TToolFile {
    bool HasTool = false;
    TToolBlock Block{};
    TToolRecord Tool{};
};

// The tool of a tool file: a file of more than 12 records whose block holds its tool records.
TToolFile ReadToolFile(int n) {
    TToolFile f;
    const Str255 name = WLayerFileName(n);
    if (!FileExistsWild(name.view()) || VectorFileRecordCount(name.view()) <= kToolBlockHead)
        return f;
    TGuardedFile<TVectorRecord> in(1);
    if (!in.Open(name.view(), 0) || !in.ReadAt(0, f.Block.Rec, kToolBlockHead)) return f;
    in.Close();
    if (f.Block.Rec[4].Op != OpTool1) return f;
    InitToolRecord(f.Tool, 0);
    for (int k : {4, 5, 6, 7, 9, 10}) ApplyToolBlockRecord(f.Block.Rec[k], f.Tool);
    f.HasTool = true;
    return f;
}

bool PassesDone(const TToolFile& f) {
    const TVectorRecord& r = f.Block.Rec[kPassesDoneRecord];
    return r.Op == OpTool6 && r.Y == 1.0f;
}

// Splits one tool file; false when cancelled.
bool SplitToolFile(int n, TToolFile& f, const TChipDepthSettings& s) {
    if (f.Block.Rec[kPassesDoneRecord].Op != OpTool6) {
        ShowErrorByNumber(58);
        return true;
    }
    const Str255 name = WLayerFileName(n);
    std::vector<TVectorRecord> recs;
    if (!LoadWholeFile<CheckedIo>(name.view(), recs) ||
        recs.size() <= static_cast<size_t>(kToolBlockHead))
        return true;
    std::vector<TVectorRecord> paths(recs.begin() + kToolBlockHead, recs.end());
    // The paths as they were, for whoever looks at them after the run.
    TGuardedFile<TVectorRecord> copy(5000);
    if (copy.Create(kVekAR2)) {
        copy.Write(paths.data(), static_cast<int32_t>(paths.size()));
        copy.Close();
    }
    float total = f.Tool.FEt;
    for (const TVectorRecord& r : paths)
        if (r.Op >= OpLine && r.Op <= OpLine3D) total = std::max(total, +r.Z);
    std::vector<TVectorRecord> out(f.Block.Rec, f.Block.Rec + kToolBlockHead);
    out[kPassesDoneRecord].Y = 1.0f;
    const char division = f.Tool.FWi >= 1.0f && s.Division[n] == 'V' ? 'V' : 'L';
    const bool done = MillDepthPasses(paths, out, s.Passes[n], false, f.Tool, s.EntryAngle[n], 0,
                                      s.DepthOffset, total, 0, division);
    if (!done) return false; // cancelled: the file stays as it was
    TGuardedFile<TVectorRecord> file(5000);
    if (!file.Create(name.view())) return true;
    file.Write(out.data(), static_cast<int32_t>(out.size()));
    file.Close();
    return true;
}

} // namespace

void SplitToolFilesIntoPasses(bool edit) {
    if (!AnyLayerFileInUse(1)) {
        ShowErrorByNumber(42);
        return;
    }
    TChipDepthSettings s{};
    ReadParamGroup(kChipDepthGroup, s);
    TToolFile files[kSlotToolFiles];
    bool hasTool[kSlotToolFiles] = {};
    for (int n = 0; n < kSlotToolFiles; ++n) {
        files[n] = ReadToolFile(n);
        hasTool[n] = files[n].HasTool;
        if (files[n].HasTool && PassesDone(files[n])) {
            ShowErrorByNumber(526);
            return;
        }
    }
    if (edit) {
        if (!EditChipDepths(s, hasTool)) return;
        WriteParamGroup(kChipDepthGroup, s);
    }
    for (int n = 0; n < kSlotToolFiles; ++n) {
        if (!hasTool[n] || !(s.Passes[n] > 1 || s.EntryAngle[n] < 90 || s.DepthOffset > 0))
            continue;
        if (!SplitToolFile(n, files[n], s)) return;
    }
}

} // namespace vumo
