/*
 * Turns a path file into a list of tools with sections, lengths, depths and extents, and decides
 * whether a run may start. The analysis walks the records in order: a tool block fills the current
 * entry, the lines after it add length and depth to that entry, and the next block's extents
 * record closes it. A file without a complete block can be given one, after which the analysis
 * runs again on the rewritten file. PathFile must be set first, and the checks and the count of
 * tool changes rely on the lists built here.
 */
#include "machine/MachineJob.h"

#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "machine/MachineDriver.h"
#include "machine/RunPanels.h"
#include "platform/DisplaySchemes.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "platform/SharedDialogs.h"
#include "vectordata/RamFile.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

namespace {

// The tool number that the Z of an op-157 record carries (its remainder by 100), and whether
// the block is a probe line of probe-and-mill (9000 or more).
void ToolCodeOf(float z, uint16_t& tool, bool& probeLine) {
    // A Z of 9012 gives tool 12 and a probe line, 12 gives tool 12 without one. The finite test
    // keeps NaN and infinity out of the conversion to int, which is undefined for them; such a
    // record gets tool 0, as does a negative remainder.
    const double r = RoundHalfEven(z);
    probeLine = r >= 9000.0;
    const double m = std::isfinite(r) ? std::fmod(r, 100.0) : 0.0;
    tool = static_cast<uint16_t>(static_cast<int>(m) < 0 ? 0 : static_cast<int>(m));
}

void Extend(TExtentsPair& e, float x, float y) {
    // A point with one bad coordinate is dropped whole, since an infinite value would stretch the
    // box for good.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    e.Min.X = std::min({e.Min.X, x});
    e.Min.Y = std::min({e.Min.Y, y});
    e.Max.X = std::max({e.Max.X, x});
    e.Max.Y = std::max({e.Max.Y, y});
}

void ExtendZ(TExtentsPair& e, float z) {
    if (!std::isfinite(z)) return;
    e.Min.Z = std::min({e.Min.Z, z});
    e.Max.Z = std::max({e.Max.Z, z});
}

float Distance(const TVectorRecord& a, const TVectorRecord& b, bool withZ) {
    // The differences are taken in double so that close points far from the origin keep their
    // small distance.
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    const double dz = withZ ? static_cast<double>(b.Z) - a.Z : 0.0;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

void SetStepsToDeepest(TMachineJob& job, int index) {
    // With the five steps at the deepest Z, NextDepthPass finds one step and no further one, so
    // the section is cut in a single pass unless other steps are set later. DeepestZ must be final
    // before this is called.
    TToolRecord& t = job.Tools[static_cast<size_t>(index)];
    for (int i = 0; i < 5; ++i) t.StepDepths[i] = job.Sections[static_cast<size_t>(index)].DeepestZ;
}

// The records of the path file in order, in blocks of up to 5000.
struct TJobReader {
    // Zero stands for a file that is not open: Next then reports 0 records and the destructor
    // closes nothing.
    uint16_t handle = 0;
    explicit TJobReader(const Str255& file) { OpenDataFile(file.view(), 1, handle, 0); }
    ~TJobReader() {
        if (handle) CloseDataFile(handle);
    }
    // The next block; its size (0 at the end or when the file did not open).
    uint16_t Next() {
        if (!handle) return 0;
        uint16_t got = 0;
        ReadDataRecords(handle, kTransferBlock, got);
        return got;
    }
    // Points into the buffer of the data file layer, so the records last until the next block is
    // read; copy what must outlive it.
    const TVectorRecord* Records() const { return DataFiles.VecRecordBuffer; }
};

void MakeExportGraphicsTool(TMachineJob& job) {
    // Starting values for the tool dialog, which the operator can change before ToolComplete
    // judges the entry. StepDepths are left out because the caller fills them from FEt after the
    // dialog.
    TToolRecord& t = job.Tools[0];
    InitToolRecord(t, LayerColour(0));
    t.Name = "Export Grafik";
    t.FEt = 1.0f;
    t.Off = 1.0f;
    t.FrS = 0.1f;
    t.FWi = 10.0f;
    t.FrK = 0.0f;
    t.SnR = 2.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.8f;
    t.Spd = 10000.0f;
    t.StZ = 0.0f;
    t.WSt = 1;
    job.ToolCount = 1;
}

} // namespace

float JobSafeHeightOffset(const TMachineSettings& s) {
    // RunMachineMenu hands the value to AnalyseMachineJob as offsetOverride, where 0 means that
    // the tools keep their own offsets.
    return IsYes(s.SurfaceReference) ? s.SafeHeight : 0.0f;
}

void ResetJobStart(TMachineJob& job) {
    job.StartTool = 1;
    job.StartPass = 1;
    job.StartPath = 1;
    // Reads the path file, so PathFile must already be set. The Initial fields below take fixed
    // values instead, and InitialStartRecord can therefore differ from StartRecord.
    job.StartRecord = FindFirstPathRecord(job);
    job.EndRecord = kJobEndOfFile;
    job.StartColumn = 1;
    job.StartRow = 1;
    job.InitialStartRecord = kJobFirstPathRecord;
    job.InitialStartTool = 1;
    job.InitialStartPass = 1;
    job.InitialStartPath = 1;
    job.InitialStartColumn = 1;
    job.InitialStartRow = 1;
}

int32_t FindFirstPathRecord(const TMachineJob& job) {
    TJobReader reader(job.PathFile);
    const uint16_t n = reader.Next();
    // The first op-157 record ends the first tool block: found at index 11 it gives 12, the record
    // after it. A file that did not open has n = 0 and falls through to the fixed value.
    for (uint16_t i = 0; i < n; ++i)
        if (reader.Records()[i].Op == OpTool8) return i + 1;
    return kJobFirstPathRecord;
}

namespace {

// offerTool: a file without a tool block may get one added in front.
void AnalyseJobFile(TMachineJob& job, bool computeExtents, float offsetOverride, bool offerTool) {
    TToolRecord blank;
    InitToolRecord(blank, 0);
    job.Tools.assign(kJobToolLimit, blank);
    job.Sections.assign(kJobToolLimit, TMachineToolSection{});
    ResetJobStart(job);
    job.StartRepetition = 0;
    job.ToolCount = 0;
    job.ProbeLineCount = 0;
    job.Status = JobReady;
    // The box starts inside out in X and Y so that the first point replaces both sides. Min.Z
    // starts at 0 instead, so it can fall below 0 but never rise above it.
    job.Extents.Min = TVectorRecord{OpExtentsMin, 10000.0f, 10000.0f, 0.0f};
    job.Extents.Max = TVectorRecord{OpExtentsMax, -10000.0f, -10000.0f, -10000.0f};

    // blockComplete means that the current tool's block was read but the tool is not yet counted;
    // anyComplete remembers for the status that there was one. pathStart holds until the first
    // line after a move, so a path of many lines counts once.
    bool blockComplete = false, anyComplete = false, pathStart = true;
    TVectorRecord previous{OpMove, 0, 0, 0};
    int32_t index = 0;
    TJobReader reader(job.PathFile);
    for (;;) {
        const uint16_t n = reader.Next();
        for (uint16_t i = 0; i < n; ++i, ++index) {
            const TVectorRecord& r = reader.Records()[i];
            // The entry that the records fill: past the 200th tool nothing is stored.
            const int cur = job.ToolCount;
            TToolRecord* tool =
                cur < kJobToolLimit ? &job.Tools[static_cast<size_t>(cur)] : nullptr;
            TMachineToolSection* section =
                cur < kJobToolLimit ? &job.Sections[static_cast<size_t>(cur)] : nullptr;
            switch (r.Op) {
            case OpExtentsMin:
                // An extents record after a complete block opens the next tool's block. Counting
                // here moves cur on, so the lines between two blocks belong to the first of them.
                if (blockComplete) {
                    SetStepsToDeepest(job, cur);
                    ++job.ToolCount;
                    blockComplete = false;
                }
                if (computeExtents) Extend(job.Extents, r.X, r.Y);
                break;
            case OpExtentsMax:
                if (computeExtents) Extend(job.Extents, r.X, r.Y);
                break;
            case OpLine: {
                Extend(job.Extents, r.X, r.Y);
                const TVectorRecord here{OpLine, r.X, r.Y, 0.0f};
                if (tool && section) {
                    // The first line of a path adds the plunge: from 0,0 to 30,40 at an FEt of 2,
                    // Weg grows by 2 + 50 = 52. FEt must have come from the tool block before this
                    // line.
                    if (pathStart) {
                        tool->Weg += tool->FEt;
                        ++section->PathCount;
                        section->DeepestZ = std::max({section->DeepestZ, tool->FEt});
                    }
                    tool->Weg += Distance(previous, here, false);
                }
                previous = here;
                pathStart = false;
                break;
            }
            case OpMove:
                Extend(job.Extents, r.X, r.Y);
                // Z 0 makes the first 3D line after a move count its descent: from 0,0 to 3,4 at Z
                // 12 the length is 13.
                previous = TVectorRecord{OpMove, r.X, r.Y, 0.0f};
                pathStart = true;
                break;
            case OpLine3D:
                if (tool && section) {
                    if (pathStart) ++section->PathCount;
                    tool->Weg += Distance(previous, r, true);
                    if (std::isfinite(r.Z)) section->DeepestZ = std::max({section->DeepestZ, r.Z});
                    // The Z of a 3D line counts from the surface, so the offset is added to bring
                    // it to the same scale as FEt + Off.
                    ExtendZ(job.Extents, r.Z + tool->Off);
                }
                previous = r;
                pathStart = false;
                Extend(job.Extents, r.X, r.Y);
                break;
            case OpTool1:
                // CountJobToolChanges compares this index with the end record to see which
                // sections the run still reaches.
                if (section) section->FirstRecord = index;
                [[fallthrough]];
            case OpTool2:
            case OpToolName1:
            case OpToolName2:
            case OpTool6:
                if (tool) ApplyToolBlockRecord(r, *tool);
                break;
            case OpTool7:
                if (tool) {
                    tool->VXY = r.X;
                    tool->FEt = r.Y;
                    // A positive override replaces the block's own value, so the surface lies at
                    // one height for the whole job.
                    tool->Off = offsetOverride > 0 ? offsetOverride : r.Z;
                    if (std::isfinite(tool->FEt + tool->Off))
                        job.Extents.Max.Z = std::max({job.Extents.Max.Z, tool->FEt + tool->Off});
                }
                break;
            case OpTool8: {
                uint16_t number = 0;
                bool probeLine = false;
                ToolCodeOf(r.Z, number, probeLine);
                if (tool) {
                    tool->Spd = r.X;
                    tool->StZ = r.Y;
                    tool->WSt = number;
                }
                if (probeLine) ++job.ProbeLineCount;
                // The tool is counted later, when the next block starts or the file ends, because
                // its deepest Z is not known until its lines are read.
                blockComplete = true;
                anyComplete = true;
                break;
            }
            default:
                break;
            }
        }
        // A short block is the last one. A file of exactly 5000 records needs one more read, which
        // returns 0.
        if (n < kTransferBlock || job.ToolCount >= kJobToolLimit) break;
    }
    // The last tool has no following block to close it, so it is counted here.
    if (blockComplete && job.ToolCount < kJobToolLimit) {
        SetStepsToDeepest(job, job.ToolCount);
        ++job.ToolCount;
    }
    // The length is cut at the first zero byte: a name of length 8 with a zero at index 3 becomes
    // 3 long.
    for (TToolRecord& t : job.Tools)
        for (uint8_t i = 0; i < t.Name.len; ++i)
            if (t.Name.s[i] == '\0') {
                t.Name.len = i;
                break;
            }

    // Empty means neither width nor height: a single point has equal sides, and a file without
    // points still has the inverted box. A horizontal line has a width and passes.
    if (!(job.Extents.Min.X < job.Extents.Max.X) && !(job.Extents.Min.Y < job.Extents.Max.Y))
        job.Status = JobEmptyExtents;
    // Comes after the extents test so that a missing tool block wins and the offer below can be
    // made.
    if (!anyComplete) job.Status = JobNoToolBlock;

    if (job.Status == JobNoToolBlock && offerTool) {
        bool yes = false;
        AskYesNo2Lines(GetText(841, -39), GetText(1925, -39), yes);
        if (yes) {
            MakeExportGraphicsTool(job);
            int16_t selected = 0;
            if (SharedDialogs.EditToolArray(GetText(540, -39), job.Tools.data(), selected, 0, 0) &&
                ToolComplete(job.Tools[0])) {
                job.Status = JobReady;
                TToolRecord& t = job.Tools[0];
                for (int i = 0; i < 5; ++i) t.StepDepths[i] = t.FEt;
                job.Extents.Max.Z = std::max({job.Extents.Max.Z, t.FEt + t.Off});
                PrependToolBlock(job);
                // The file now has its tool block: the tool's section, path count and length
                // come from reading it again, as for any other job.
                const TToolRecord chosen = t;
                // offerTool is false so that the question cannot come up again in the second
                // reading. The call refills job.Tools, which is why the chosen steps are held in a
                // copy and put back afterwards.
                AnalyseJobFile(job, computeExtents, offsetOverride, false);
                if (job.Status == JobReady && job.ToolCount >= 1)
                    for (int i = 0; i < 5; ++i) job.Tools[0].StepDepths[i] = chosen.StepDepths[i];
            }
        }
    }
    if (job.Status == JobEmptyExtents) ShowErrorByNumber(42);
}

} // namespace

void AnalyseMachineJob(TMachineJob& job, bool computeExtents, float offsetOverride) {
    AnalyseJobFile(job, computeExtents, offsetOverride, true);
}

void PrependToolBlock(TMachineJob& job) {
    // The rename comes first because the new file takes the old name and the old records are read
    // back from the backup.
    const Str255 backup = BackupFileName(job.PathFile.view());
    RenameFileIfExists(job.PathFile.view(), backup.view());
    TToolBlock block{};
    FillToolBlock(0, job.Tools[0], block, 0.0f);
    uint16_t out = 0, in = 0;
    OpenDataFile(job.PathFile.view(), 2, out, 0);
    if (!out) return;
    uint16_t put = 0;
    WriteDataRecordsFrom(out, block.Rec, kToolBlockHead, put);
    OpenDataFile(backup.view(), 1, in, 0);
    if (in) {
        std::vector<TVectorRecord> buffer(kTransferBlock);
        // 12000 records go over as 5000, 5000 and 2000, and the short read ends the loop.
        for (;;) {
            uint16_t got = 0;
            ReadDataRecordsTo(in, buffer.data(), kTransferBlock, got);
            if (got) WriteDataRecordsFrom(out, buffer.data(), got, put);
            if (got < kTransferBlock) break;
        }
        CloseDataFile(in);
    }
    // The block's record after the head goes behind the copied records, so this write must stay
    // after the loop.
    WriteDataRecordsFrom(out, &block.Rec[kToolBlockHead], 1, put);
    CloseDataFile(out);
    DeleteFileIfExists(backup.view());
}

void FreeMachineJob(TMachineJob& job) {
    // clear alone keeps the memory, so shrink_to_fit asks for its release. ToolCount keeps its
    // value: the job must be analysed again before its lists are indexed by it.
    job.Tools.clear();
    job.Tools.shrink_to_fit();
    job.Sections.clear();
    job.Sections.shrink_to_fit();
}

int16_t CountJobToolChanges(const TMachineJob& job) {
    int16_t changes = 0;
    // Tool numbers are not negative, so -1 makes the first section count. Numbers 3, 3, 5, 3 give
    // three changes: neighbours with the same number share the tool, and a return to an earlier
    // one counts again.
    int32_t last = -1;
    for (int i = std::max<int>(job.StartTool, 1) - 1;
         i < job.ToolCount && i < static_cast<int>(job.Sections.size()); ++i) {
        // Sections lie in file order, so the first one that begins past the end record ends the
        // count.
        if (job.Sections[static_cast<size_t>(i)].FirstRecord > job.EndRecord) break;
        const int32_t number = job.Tools[static_cast<size_t>(i)].WSt;
        if (number != last) ++changes;
        last = number;
    }
    return changes;
}

// ---- Checks ----------------------------------------------------------------------------------

bool CheckJobBeforeRun(TMachineSettings& s, const TMachineJob& job) {
    const uint8_t type = s.MachineType;
    if (type != MachineMimaki && type != MachineLangMcg && (type < MachineVhf || type > 8))
        return true;
    if (s.ToolLengthMethod != 3) {
        // A reference tool without an entry counts as length 0. The length reference must be
        // strictly greater, so 50 against 50 is refused, and the negated test refuses NaN as well.
        const TMachineToolEntry* reference = MachineTool(s, s.ReferenceTool);
        const float referenceLength = reference ? reference->Length : 0.0f;
        if (!(s.LengthReference > referenceLength)) {
            BeepBySoundMode();
            Str255 text = GetText(609, -39);
            for (const int16_t n : {1240, 1241, 1593, 1594, 1595, 1596})
                text = text + "\r\n" + GetText(n, -39);
            ShowInfo(text);
            return false;
        }
    }
    if (job.ToolCount <= 0) {
        ShowInfo(GetText(1243, -39));
        return false;
    }
    // Extents.Max.Z holds depth plus offset. When depths count from the surface the offset must
    // stay out, so the deepest section is taken instead.
    float maxDepth = job.Extents.Max.Z;
    if (IsYes(s.SurfaceReference)) {
        maxDepth = 0;
        for (int i = 0; i < job.ToolCount && i < static_cast<int>(job.Sections.size()); ++i)
            maxDepth = std::max({maxDepth, job.Sections[static_cast<size_t>(i)].DeepestZ});
    }
    const TClampingDevice& device = CurrentClampingDevice(s);
    if (s.ToolLengthCheck != 0) {
        for (int i = 0; i < job.ToolCount && i < static_cast<int>(job.Tools.size()); ++i) {
            // A tool number without an entry is passed over. The others must be shorter than the
            // device's Z: 60 against 60 is refused.
            const TMachineToolEntry* entry = MachineTool(s, job.Tools[static_cast<size_t>(i)].WSt);
            if (entry && !(entry->Length < device.Z)) {
                SignalAttention();
                SharedDialogs.ShowHelpTopic(7803);
                return false;
            }
        }
    }
    if (device.Z + maxDepth > s.WorkAreaZ) {
        // The low byte is the kind of error and the high byte the side of the work area; 6 is the
        // greatest Z, as in BeginPassBox.
        MachineError = static_cast<uint16_t>(6 * 256 + MachineErrorWorkArea);
        ReportMachineError();
        return false;
    }
    return true;
}

bool CheckToolShiftMultiTool(const TMachineSettings& s, const TMachineJob& job, int16_t changes) {
    // Two changes are still allowed, and so is a job of three blocks that share tools and need no
    // more than two.
    if (s.ToolShift != 0 && job.ToolCount > 2 && changes > 2) {
        ShowInfo(GetText(609, -39) + "\r\n" + GetText(2325, -39));
        return false;
    }
    return true;
}

bool CheckToolShiftSingleTool(const TMachineSettings& s, const TMachineJob& job) {
    // Counts tool blocks rather than changes, so two blocks with the same tool number are refused
    // too.
    if (s.ToolShift != 0 && job.ToolCount > 1) {
        ShowInfo(GetText(609, -39) + "\r\n" + GetText(2325, -39));
        return false;
    }
    return true;
}

bool ConfirmVhfToolChanges(const TMachineSettings& s, int16_t changes) {
    if (changes < 2 || s.MachineType != MachineVhf || s.ToolLengthCheck != 0) return true;
    const Str255 first =
        Str255(std::to_string(changes)) + " " + GetText(1683, -39) + "\r\n" + GetText(2716, -39);
    // Starts as false, so the run goes on just when the dialog sets it.
    bool yes = false;
    AskYesNo2Lines(first, GetText(15, -39), yes);
    return yes;
}

} // namespace vumo
