/*
 * Moves the start of a machine job by reading records of its path file and writing the job's start
 * fields. Tools count from 1 while Sections is indexed from 0, and fixed offsets from FirstRecord
 * separate a section's path from the tool block. The step searches work on a local copy of the
 * start, so a failed one leaves the job as it was; after a successful one the path number is
 * counted again. StartRecord and StartTool must agree, because that count begins at the start
 * tool's section. Before a run, a menu leads to the restart window or to the tool editor.
 */
#include "machine/RestartPoint.h"

#include "machine/MachineRun.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/SharedDialogs.h"
#include "state/ScreenState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace vumo {

namespace {

// The step buttons look at most this many records away from the start.
constexpr int32_t kStepWindow = 5000;

bool IsCut(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}
// Moves and cuts make up a path; a record of another kind ends the step searches, so a step button
// does not cross into the next tool's section.
bool IsPathRecord(uint8_t op) {
    return op == OpLine || op == OpMove || op == OpLine3D;
}

// At least 1 and otherwise no more than the number of sections, so a tool number clamped with it
// can index Sections once 1 is taken off. Without sections it still gives 1, and code that indexes
// has to test for that itself.
int ToolCountOf(const TMachineJob& job) {
    return std::clamp<int>(job.ToolCount, 1,
                           std::max<int>(1, static_cast<int>(job.Sections.size())));
}

// The record after the last path record of a tool's section: the next tool's block, or the end.
int32_t SectionPathEnd(const TMachineJob& job, int tool, int32_t fileSize) {
    // Tools count from 1, so Sections[tool] is the section that follows this tool's. The last tool
    // has no such entry and ends with the file.
    if (tool < ToolCountOf(job) && tool < static_cast<int>(job.Sections.size()))
        return std::min(job.Sections[static_cast<size_t>(tool)].FirstRecord - 5, fileSize);
    return fileSize;
}

// The length in X and Y; StartAtDistance adds the Z part itself.
double Planar(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y);
}

// The tool whose section holds a record.
int16_t ToolOfRecord(const TMachineJob& job, int32_t record) {
    // Sections must be in ascending record order, since the last one that begins early enough
    // wins. A FirstRecord of 200 claims the records from 196 on; 195 still belongs to the tool
    // before.
    int16_t tool = 1;
    for (int i = 1; i < ToolCountOf(job); ++i)
        if (job.Sections[static_cast<size_t>(i)].FirstRecord - 4 <= record)
            tool = static_cast<int16_t>(i + 1);
    return tool;
}

// Walks over the rest of the current path to the next move. With a move at 20, cuts at 21 to 23
// and a move at 24, a start at 22 goes to 24.
bool StepForwardPath(TRecordCursor& c, int32_t& start) {
    TVectorRecord r;
    const int32_t last = std::min(c.Size, start + kStepWindow);
    int32_t i = start + 1;
    for (; i < last; ++i) {
        if (!c.Read(i, r)) return false;
        if (r.Op == OpMove) {
            start = i;
            return true;
        }
        if (!IsCut(r.Op)) return false;
    }
    // Only cuts up to the end of what was read: the start goes past them.
    if (i == start + 1) return false;
    start = i;
    return true;
}

// The search begins one record before the start, so a start on a cut goes to the move of its own
// path and a start on a move to that of the previous path: with moves at 20 and 24 and cuts
// between them, both 22 and 24 lead to 20.
bool StepBackPath(TRecordCursor& c, int32_t& start) {
    TVectorRecord r;
    for (int32_t i = start - 1; i >= 0 && i >= start - kStepWindow; --i) {
        if (!c.Read(i, r)) return false;
        if (r.Op == OpMove) {
            start = i;
            return true;
        }
        if (!IsCut(r.Op)) return false;
    }
    return false;
}

// The start lands on the end of a whole cut, so the step is a least length: cuts of 4 mm in one
// path and a step of 10 give the sums 4, 8 and 12, and the start goes three records on. If the
// records run out first, it stays.
bool StepForwardMm(TRecordCursor& c, int32_t& start, double step) {
    TVectorRecord from, r;
    if (!c.Read(start, from)) return false;
    double sum = 0;
    for (int32_t i = start + 1; i < c.Size && i <= start + kStepWindow; ++i) {
        if (!c.Read(i, r)) return false;
        if (r.Op == OpMove) continue; // the next cut is measured from the last one's end
        if (!IsCut(r.Op)) return false;
        sum += Planar(from, r);
        from = r;
        if (sum >= step) {
            start = i;
            return true;
        }
    }
    return false;
}

// Goes back record by record, but not beyond the first path record of the start tool; a start at
// or before that record does not move.
bool StepBackMm(TRecordCursor& c, const TMachineJob& job, int32_t& start, double step) {
    const int32_t first = SectionPathStart(job, job.StartTool);
    if (start <= first) return false;
    TVectorRecord later, r;
    if (!c.Read(start, later)) return false;
    double sum = 0;
    for (int32_t i = start - 1; i >= first && i >= start - kStepWindow; --i) {
        if (!c.Read(i, r)) return false;
        if (!IsPathRecord(r.Op)) return false;
        // A cut ends at the later record; a rapid to it adds nothing.
        if (IsCut(later.Op)) sum += Planar(r, later);
        later = r;
        if (sum > step) {
            start = i;
            return true;
        }
    }
    // Past the beginning of the section: its first path.
    start = first;
    return true;
}

} // namespace

int32_t SectionPathStart(const TMachineJob& job, int tool) {
    // A tool number out of range means the first or the last section. A FirstRecord of 200 then
    // gives record 208, behind the tool block.
    tool = std::clamp(tool, 1, ToolCountOf(job));
    if (job.Sections.empty()) return kJobFirstPathRecord;
    return job.Sections[static_cast<size_t>(tool - 1)].FirstRecord + 8;
}

void RestoreInitialStart(TMachineJob& job) {
    job.StartRecord = job.InitialStartRecord;
    job.StartTool = job.InitialStartTool;
    job.StartPass = job.InitialStartPass;
    job.StartPath = job.InitialStartPath;
    job.StartColumn = job.InitialStartColumn;
    job.StartRow = job.InitialStartRow;
    // StartFromTool may have limited the run to one section, so the end has to be reset together
    // with the start.
    job.EndRecord = kJobEndOfFile;
}

void StartFromTool(TMachineJob& job, int16_t tool) {
    tool = static_cast<int16_t>(std::clamp<int>(tool, 1, ToolCountOf(job)));
    job.StartTool = tool;
    job.StartPass = 1;
    job.StartPath = 1;
    job.StartRecord = SectionPathStart(job, tool);
    // Sections[tool] is the following section, whose tool block must stay out of this run: a
    // FirstRecord of 200 there ends the run at 195.
    job.EndRecord = tool < job.ToolCount && tool < static_cast<int>(job.Sections.size())
                        ? job.Sections[static_cast<size_t>(tool)].FirstRecord - 5
                        : kJobEndOfFile;
}

// A path counts where a move is directly followed by a cut, so several moves in a row make one
// path: move, move, cut, move, cut gives 2 for a start on the last record. The count stops at the
// first record that is not part of a path, which is why StartTool must be the tool that holds
// StartRecord.
int32_t CountStartPath(const TMachineJob& job) {
    TRecordCursor c;
    if (!c.Open(job.PathFile)) return 1;
    const int32_t first = SectionPathStart(job, job.StartTool);
    int32_t count = 0;
    TVectorRecord r, next;
    // Up to the start record itself: a start on the last cuts of a path is still in that path.
    for (int32_t i = first; i <= job.StartRecord && i < c.Size; ++i) {
        if (!c.Read(i, r) || !IsPathRecord(r.Op)) break;
        if (r.Op == OpMove && i + 1 < c.Size && c.Read(i + 1, next) && IsCut(next.Op)) ++count;
    }
    return std::max<int32_t>(count, 1);
}

bool StepStartRecord(TMachineJob& job, TStartStep kind, float stepMm) {
    TRecordCursor c;
    if (!c.Open(job.PathFile)) return false;
    // A start record outside the file is brought back into it, and an empty file gives 0.
    int32_t start = std::clamp<int32_t>(job.StartRecord, 0, std::max<int32_t>(c.Size - 1, 0));
    TVectorRecord r;
    bool moved = false;
    switch (kind) {
    case TStartStep::ForwardRecord:
        moved = start + 1 < c.Size && c.Read(start + 1, r) && IsPathRecord(r.Op);
        if (moved) ++start;
        break;
    case TStartStep::BackRecord:
        moved = start > 0 && c.Read(start - 1, r) && IsPathRecord(r.Op);
        if (moved) --start;
        break;
    case TStartStep::ForwardPath:
        moved = StepForwardPath(c, start);
        break;
    case TStartStep::BackPath:
        moved = StepBackPath(c, start);
        break;
    case TStartStep::ForwardMm:
        // A step of 0 would be reached by the first cut and NaN by none, so both are turned away
        // before the search.
        moved = std::isfinite(stepMm) && stepMm > 0 && StepForwardMm(c, start, stepMm);
        break;
    case TStartStep::BackMm:
        moved = std::isfinite(stepMm) && stepMm > 0 && StepBackMm(c, job, start, stepMm);
        break;
    }
    c.Close();
    if (!moved || start == job.StartRecord) return false;
    // StartRecord has to be set first, because CountStartPath counts up to it.
    job.StartRecord = start;
    job.StartPath = CountStartPath(job);
    return true;
}

// Measures from (x, y) to the cuts of the start tool's section and remembers the nearest one with
// the move and number of its path. If the file cannot be opened, the start goes to the section's
// first path record; if no cut is found, the job stays unchanged.
void PickStartNear(TMachineJob& job, float x, float y, bool exact) {
    const int32_t first = SectionPathStart(job, job.StartTool);
    TRecordCursor c;
    if (!c.Open(job.PathFile)) {
        job.StartPath = 0;
        job.StartRecord = first;
        return;
    }
    const int32_t end = std::min(SectionPathEnd(job, job.StartTool, c.Size) - 1, c.Size);
    // Also the reach of the pick: a cut 9999 or farther away is not taken.
    double best = 9999;
    int32_t bestRecord = -1, bestPathStart = first, bestPath = 0;
    int32_t pathStart = first, paths = 0;
    TVectorRecord previous{}, r;
    bool havePrevious = false;
    for (int32_t i = first; i < end; ++i) {
        if (!c.Read(i, r)) break;
        if (r.Op == OpMove) {
            pathStart = i;
            ++paths;
        }
        if (IsCut(r.Op) && havePrevious) {
            const double sx = previous.X, sy = previous.Y;
            const double se = std::hypot(r.X - sx, r.Y - sy);
            const double sc = std::hypot(x - sx, y - sy), ec = std::hypot(x - r.X, y - r.Y);
            double d;
            // If the segment is shorter than the distance to either end, the nearer end counts,
            // else the perpendicular. For a segment from (0, 0) to (10, 0), the point (5, 3) gives
            // cross = 30 and d = 3, while (12, 0) lies 12 from the start and gives 2.
            if (se < sc || se < ec) {
                d = std::min(sc, ec);
            } else {
                // The distance from the line through the segment: |SC| x |sin| of the angle.
                const double cross = (r.X - sx) * (y - sy) - (r.Y - sy) * (x - sx);
                // For a segment without length and a point exactly on it, the lower bound turns 0
                // / 0 into 0.
                d = std::fabs(cross) / std::max(se, 0.0001);
            }
            // Of two cuts equally near, the earlier one stays.
            if (d < best) {
                best = d;
                bestRecord = i;
                bestPathStart = pathStart;
                bestPath = paths;
            }
        }
        if (IsPathRecord(r.Op)) {
            previous = r;
            havePrevious = true;
        }
    }
    if (bestRecord < 0) return;
    job.StartRecord = exact ? bestRecord : bestPathStart;
    job.StartPath = std::max<int32_t>(bestPath, 1);
}

// Adds up the cuts from the first record of the file, and at the first cut after a move also the
// depth last read from an OpTool7 record. With depth 2, a move to (0, 0) and lines to (30, 0) and
// (30, 40), the sums are 32 and 72, so a distance of 50 starts at the second line.
void StartAtDistance(TMachineJob& job, double distance) {
    TRecordCursor c;
    if (!c.Open(job.PathFile)) return;
    double sum = 0, depth = 0;
    int32_t lastCut = -1, found = -1;
    TVectorRecord previous{}, r;
    bool afterMove = false;
    for (int32_t i = 0; i < c.Size && found < 0; ++i) {
        if (!c.Read(i, r)) break;
        switch (r.Op) {
        case OpTool7:
            if (std::isfinite(r.Y)) depth = r.Y;
            break;
        case OpMove:
            afterMove = true;
            previous = r;
            break;
        case OpLine:
        case OpLine3D: {
            if (afterMove) sum += depth;
            afterMove = false;
            const double dz = r.Op == OpLine3D ? static_cast<double>(r.Z) - previous.Z : 0.0;
            const double d = std::hypot(Planar(previous, r), dz);
            // One length that is not finite would spoil the sum for the records after it.
            if (std::isfinite(d)) sum += d;
            previous = r;
            lastCut = i;
            if (sum >= distance) found = i;
            break;
        }
        default:
            break;
        }
    }
    c.Close();
    if (found < 0) found = lastCut;
    // A job without a single cut keeps its start.
    if (found < 0) return;
    // The start tool follows the record, or the run would cut it with the wrong tool.
    job.StartTool = ToolOfRecord(job, found);
    job.StartPass = 1;
    job.StartRecord = found;
    job.StartPath = CountStartPath(job);
}

// ---- The choice of the start
// ---------------------------------------------------------------------

namespace {

// The comparison is by bytes, so the ten floats must lie side by side from FEt on, and 0 against
// -0 counts as a change.
bool SameTool(const TToolRecord& a, const TToolRecord& b) {
    // The name, the ten values from the cutting depth on and the tool number.
    return a.Name.view() == b.Name.view() && std::memcmp(&a.FEt, &b.FEt, 10 * sizeof(float)) == 0 &&
           a.WSt == b.WSt;
}

// The start at the first path of a tool that the operator chooses in the tool editor, where he
// may change the tools' values for this run too.
bool ChooseStartTool(TMachineJob& job) {
    if (job.Status == JobNotRunnable) {
        ShowErrorByNumber(840);
        return false;
    }
    if (job.Status != JobReady || job.ToolCount < 1) {
        ShowErrorByNumber(42);
        return false;
    }
    // The editor works on job.Tools itself, so the old values are copied for the comparison below.
    const std::vector<TToolRecord> before = job.Tools;
    int16_t index = static_cast<int16_t>(std::clamp<int>(job.StartTool, 1, job.ToolCount) - 1);
    const bool ok = SharedDialogs.EditToolArray(GetText(2442, -39), job.Tools.data(), index,
                                                static_cast<int16_t>(job.ToolCount - 1), 0);
    bool changed = false;
    for (int i = 0; i < job.ToolCount; ++i) {
        TToolRecord& t = job.Tools[static_cast<size_t>(i)];
        TMachineToolSection& section = job.Sections[static_cast<size_t>(i)];
        // A deeper value raises DeepestZ, from which the restart window works out the number of
        // passes; a shallower one leaves it as it is.
        if (std::isfinite(t.FEt) && t.FEt > section.DeepestZ) section.DeepestZ = t.FEt;
        if (!SameTool(t, before[static_cast<size_t>(i)])) changed = true;
    }
    if (changed) {
        SignalAttention();
        SharedDialogs.ShowHelpTopic(7801);
    }
    if (ok) StartFromTool(job, static_cast<int16_t>(index + 1));
    return ok;
}

} // namespace

bool ChooseRunStart(TMachineSettings& s, TMachineJob& job) {
    // This machine type has no choice by tool and goes straight to the restart window.
    if (s.MachineType == MachineRoland2D) return RunRestartWindow(s, job);
    TIconMenu menu;
    ShortString<39> lines[11];
    InitIconMenuBox(menu);
    menu.x = static_cast<int16_t>(Cursor.MouseX);
    menu.y = static_cast<int16_t>(Cursor.MouseY - 40);
    menu.title = GetText(854, -39).view();
    lines[0] = GetText(2439, -39).view();
    lines[1] = GetText(2440, -39).view();
    lines[2] = GetText(2441, -39).view();
    // The menu gets the address of lines, so the array must live until ShowIconMenu has returned.
    menu.extraLines = &lines;
    menu.texts[0] = GetText(2437, -39).view();
    menu.keys[0] = ShortString<20>("AbMarke");
    menu.texts[1] = GetText(854, -39).view();
    menu.keys[1] = ShortString<20>("WERKZEUGOBJ");
    menu.texts[2] = GetText(2438, -39).view();
    menu.result = 1;
    ShowIconMenu(menu);
    // The result counts from 1 while texts counts from 0: 1 is the restart window, 2 the tool
    // editor, and the third entry gives up the run like any other value.
    switch (menu.result) {
    case 1: {
        const bool ok = RunRestartWindow(s, job);
        job.EndRecord = kJobEndOfFile;
        return ok;
    }
    case 2:
        return ChooseStartTool(job);
    default:
        return false;
    }
}

} // namespace vumo
