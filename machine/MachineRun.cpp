/*
 * Carries a prepared job record by record to the machine, to the run view or to both.
 * TransferMachineJob chooses between repetitions, a grid of copies and a single run, and calls
 * TransferPass for each; that reads the records, and ActOnRecord turns them into moves according
 * to where the tool is. The moves go through JobMove, which converts drawing coordinates to
 * machine axes. Several depths are cut by setting the current record back to the section's start.
 * The state is shared in TMachineRun, and MachineError, once set, stops further job moves and ends
 * the loops.
 */
#include "machine/MachineRun.h"

#include "kernel/ToolTable.h"
#include "machine/MachineDriver.h"
#include "machine/MaschISO.h"
#include "machine/RunView.h"
#include "machine/SerCom.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"
#include "vectordata/RamFile.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// ---- The path file record by record ----------------------------------------------------------

bool TRecordCursor::Open(const Str255& file) {
    // Closing first lets a cursor be opened again without losing the earlier handle. The window
    // starts empty, so the first Read has to fetch.
    Close();
    OpenDataFile(file.view(), 1, Handle, 0);
    if (!Handle) return false;
    Size = DataFileSize(Handle);
    Buffer.resize(kTransferBlock);
    BufferStart = BufferCount = 0;
    Failed = false;
    return true;
}

void TRecordCursor::Close() {
    if (Handle) CloseDataFile(Handle);
    Handle = 0;
    BufferCount = 0;
}

bool TRecordCursor::Read(int32_t n, TVectorRecord& r) {
    // A number outside the file is refused without setting Failed, which marks failed reads alone.
    if (!Handle || n < 0 || n >= Size) return false;
    // The buffer is a window of up to 5000 records that begins at the record asked for. Reading on
    // stays inside it, while going back fetches anew: with 5000 to 9999 loaded, a return to 12
    // loads 12 to 5011.
    if (n < BufferStart || n >= BufferStart + BufferCount) {
        // The pending code is cleared so that an error of this read can be told from an older one.
        // Without a new error the older code is put back; a new one stays pending.
        const int32_t before = PendingErrorCode;
        PendingErrorCode = Code(ErrorCode::None);
        SeekDataFile(Handle, n);
        uint16_t got = 0;
        ReadDataRecordsTo(Handle, Buffer.data(), kTransferBlock, got);
        const bool error = PendingErrorCode > 0;
        if (!error) PendingErrorCode = before;
        BufferStart = n;
        BufferCount = got;
        if (error || got == 0) {
            Failed = true;
            // An empty window keeps later calls from taking stale records as valid.
            BufferCount = 0;
            return false;
        }
    }
    r = Buffer[static_cast<size_t>(n - BufferStart)];
    return true;
}

namespace {

bool Sending(const TMachineRun& r) {
    return r.ToMachine;
}

// The machine types whose Z counts from the machine's top down to the tool's tip.
bool SubtractsToolLength(uint8_t type) {
    return type == 0 || type == 2 || type == 4 || type == 5 || type == 8 || type == 9 || type == 10;
}

bool ChecksZBelowZero(uint8_t type) {
    return type == 0 || type == 2 || type == 4 || type == 5;
}

// The value of a drawing point for a machine axis letter.
float AxisOfPoint(char letter, float x, float y, float z, float fallback) {
    // A lower-case letter mirrors the axis: 'x' turns 12 into -12.
    switch (letter) {
    case 'X':
        return x;
    case 'Y':
        return y;
    case 'Z':
        return z;
    case 'x':
        return -x;
    case 'y':
        return -y;
    case 'z':
        return -z;
    default:
        return fallback;
    }
}

void DrawViewMove(bool rapid, float x, float y, float z) {
    if (rapid)
        RunViewRapid(x, y, z);
    else
        RunViewFeed(x, y, z);
}

void CountPath(TMachineRun& r) {
    // The machine's own path counter moves just when sending, the displayed count in drawing runs
    // too.
    if (Sending(r)) CountMachinePath(r.S);
    ++r.Stats.Count;
}

TToolRecord& SectionTool(TMachineRun& r) {
    // ToolIndex counts from 1 and is held to 1 to 200 before it becomes an index.
    return r.Job.Tools[static_cast<size_t>(std::clamp<int>(r.ToolIndex, 1, kJobToolLimit) - 1)];
}

// The tool's feeds and speed as a section (or the marks) takes them.
void TakeTool(TMachineRun& r, const TToolRecord& t, int32_t number) {
    r.CuttingDepth = t.FEt;
    r.Offset = t.Off;
    r.SpindleSpeed = t.Spd;
    r.NewTool = number;
    // JobMove compares this with the distance cut. A StZ of 1 or less switches the limit off.
    r.ToolLife = t.StZ > 1.0f ? static_cast<double>(t.StZ) : kNoToolLife;
    r.Stats.ToolLife = t.StZ;
    r.Stats.TotalLength = t.Weg;
    r.Stats.Count = 0;
    // Feeds are divided by 0.06 for the machine and multiplied by it again for display: 1.2
    // becomes 20 and shows as 1.2. The cutting feeds are capped at MaxFeed before the division,
    // the rapid feed is not.
    r.RapidFeed = static_cast<float>(r.S.RapidFeed / 0.06);
    r.FeedXY = static_cast<float>(std::min({t.VXY, r.S.MaxFeed}) / 0.06);
    r.FeedZ = static_cast<float>(std::min({t.EVZ, r.S.MaxFeed}) / 0.06);
}

void SetPassHeights(TMachineRun& r, float fraction) {
    // Z grows downward. With depth 4, fraction 0.5 and offset 3 the heights are 0, 3 and 5;
    // counted from the surface with a safe height of 3 they are -3, 0 and 2. The distances are the
    // same, just the zero differs.
    if (IsYes(r.S.SurfaceReference)) {
        r.SafeZ = -r.S.SafeHeight;
        r.SurfaceZ = 0;
        r.CutZ = r.CuttingDepth * fraction;
    } else {
        r.SafeZ = 0;
        r.SurfaceZ = r.Offset;
        r.CutZ = r.CuttingDepth * fraction + r.Offset;
    }
}

void CloseFile(TMachineRun& r) {
    r.File.Close();
}

void StopSpindleAfterJob(TMachineRun& r) {
    if (Sending(r) && IsYes(r.S.SpindleSwitching)) SpindleOff(r.S);
}

// These three helpers take Z, Y, X, the reverse of the record's order, and swapped arguments would
// still compile.
void R(TMachineRun& r, float z, float y, float x) {
    JobMove(r, true, false, z, y, x);
}
// Tracks z as the height in Last but sends the machine's Z axis to its top.
void R0(TMachineRun& r, float z, float y, float x) {
    JobMove(r, true, true, z, y, x);
}
void F(TMachineRun& r, float z, float y, float x) {
    JobMove(r, false, false, z, y, x);
}

float Rounded3(float v) {
    // Depth steps are compared in thousandths, so 2.0004 and 2 count as the same depth.
    return static_cast<float>(RoundHalfEven(static_cast<double>(v) * 1000.0) / 1000.0);
}

} // namespace

// ---- Moves, coordinates and feeds -------------------------------------------------------------

float MachineTopZ(const TMachineSettings& s) {
    // A DIN/ISO program's Z 0 is the work's zero: its top is the retract height above it.
    return s.MachineType == MachineIso ? -IsoRetractHeight(s) : 0.0f;
}

float AxisValue(const TVectorRecord& e, char letter) {
    // An unknown letter gives 0, which makes the job box flat along that axis.
    return AxisOfPoint(letter, e.X, e.Y, e.Z, 0.0f);
}

void JobMove(TMachineRun& r, bool rapid, bool zToZero, float z, float y, float x) {
    // After an error nothing moves, and Last keeps the last point that was accepted.
    if (MachineError) return;
    if (!rapid) {
        // Just feed moves count towards the tool's life. Both points are in drawing coordinates,
        // before the centring or copy shift, which would not change the distance.
        const double dx = static_cast<double>(x) - r.Last.X, dy = static_cast<double>(y) - r.Last.Y,
                     dz = static_cast<double>(z) - r.Last.Z;
        r.CutDistance += std::sqrt(dx * dx + dy * dy + dz * dz);
        r.Stats.DoneLength = static_cast<float>(r.CutDistance);
        // The request is raised here and served by TransferPass after the record, so a change does
        // not split the moves of one record. With a life of 1000, the move that reaches 1000
        // raises it.
        if (r.ToolLife != kNoToolLife && r.CutDistance >= r.ToolLife && r.S.SisterToolStep > 0)
            r.ToolChangeRequest = true;
    }
    // Last stays in drawing coordinates. The shifts below must not reach it, or a move that starts
    // from Last would be shifted twice.
    r.Last = TVectorRecord{r.Last.Op, x, y, z};
    const bool drawInDrawing = r.ViewOn && !r.ViewMachine;
    // A job without copies is drawn where the drawing has it and centred for the machine alone.
    // Copies are drawn after their shift, or they would lie on top of each other.
    if (!IsYes(r.S.StepRepeat)) {
        if (drawInDrawing) DrawViewMove(rapid, x, y, z);
        x += r.CentreX;
        y += r.CentreY;
    } else {
        x += r.CopyX;
        y += r.CopyY;
        if (drawInDrawing) DrawViewMove(rapid, x, y, z);
    }
    const char* letters = r.S.AxisLetters;
    const bool known = [&] {
        for (int i = 0; i < 3; ++i)
            if (std::string_view("XYZxyz").find(letters[i]) == std::string_view::npos) return false;
        return true;
    }();
    // With the letters y, X, Z the point 10, 20, 3 becomes -20, 10, 3. If one of the three letters
    // is unknown, the axes are taken straight as X, Y, Z.
    const float a1 = known ? AxisOfPoint(letters[0], x, y, z, x) : x;
    const float a2 = known ? AxisOfPoint(letters[1], x, y, z, y) : y;
    const float a3 = known ? AxisOfPoint(letters[2], x, y, z, z) : z;
    const TClampingDevice& device = CurrentClampingDevice(r.S);
    float mx = a1 + r.ZeroX, my = a2 + device.Y, mz = a3 + device.Z;
    // With a device Z of 100 and a tool of length 40, depth 5 is reached with the axis at 65.
    if (SubtractsToolLength(r.S.MachineType)) mz -= r.ToolLength;
    // Replaces the whole sum above, tool length included, since the top is a fixed position of the
    // axis.
    if (zToZero) mz = MachineTopZ(r.S);
    // Recorded before the return for drawing runs, because ParkAfterJob starts from this position
    // there as well.
    r.MachineX = mx, r.MachineY = my, r.MachineZ = mz;
    if (r.ViewOn && r.ViewMachine) DrawViewMove(rapid, mx, my, mz);
    if (!Sending(r)) return;
    if (ChecksZBelowZero(r.S.MachineType) && r.S.ToolLengthCheck != 0 && mz < 0) {
        MachineError = MachineErrorBelowZero;
        return;
    }
    MoveMachineAxes(r.S, rapid, mx, my, mz);
}

void JobMachineMove(TMachineRun& r, bool send, float z, float y, float x) {
    // Takes machine coordinates as they are, without shift or tool length, and leaves Last alone.
    // It does not look at MachineError, so ParkAfterJob still passes its moves on after a cancel
    // has set it.
    r.MachineX = x, r.MachineY = y, r.MachineZ = z;
    if (r.ViewOn && r.ViewMachine) RunViewRapid(x, y, z);
    if (send) MoveMachineAxes(r.S, true, x, y, z);
}

void FeedRapid(TMachineRun& r) {
    // FeedState names the feed last sent: 1 rapid, 2 XY, 3 Z, and 0 when it must be sent again.
    // Drawing runs send nothing and just refresh the shown values.
    if (r.FeedState == 1) return;
    r.Stats.FeedXY = r.FeedXY * 0.06f;
    r.Stats.FeedZ = r.FeedZ * 0.06f;
    if (Sending(r)) {
        SetFeedXY(r.S, r.RapidFeed);
        SetFeedZ(r.S, r.RapidFeed);
        r.FeedState = 1;
    }
}

void FeedXY(TMachineRun& r) {
    const float shown = r.FeedXY * 0.06f;
    // A record inside a path can change FeedXY while state 2 holds, so a changed value is sent
    // again. Both sides come from the same product, which makes the exact comparison work.
    const bool changed = shown != r.Stats.FeedXY;
    r.Stats.FeedXY = shown;
    if (r.FeedState == 2 && !changed) return;
    if (Sending(r)) {
        SetFeedXY(r.S, r.FeedXY);
        r.FeedState = 2;
    }
}

void FeedZ(TMachineRun& r) {
    if (r.FeedState == 3) return;
    r.Stats.FeedZ = r.FeedZ * 0.06f;
    if (Sending(r)) {
        SetFeedZ(r.S, r.FeedZ);
        r.FeedState = 3;
    }
}

void ParkAfterJob(TMachineRun& r) {
    const uint8_t type = r.S.MachineType;
    const bool recordOnly = type == 1 || type == 3 || type == 6 || type == 7 || type > 10;
    // For the types above, the position is tracked and drawn but not sent.
    const bool send = Sending(r) && !recordOnly;
    // The tool is lifted where it stands before it goes across; one combined move could drag it
    // through the work.
    JobMachineMove(r, send, MachineTopZ(r.S), r.MachineY, r.MachineX);
    JobMachineMove(r, send, MachineTopZ(r.S), r.S.ParkY, r.S.ParkX);
    r.PathState = 0;
}

void ComputeJobBox(TMachineRun& r) {
    for (int axis = 0; axis < 3; ++axis) {
        float lo = AxisValue(r.Job.Extents.Min, r.S.AxisLetters[axis]);
        float hi = AxisValue(r.Job.Extents.Max, r.S.AxisLetters[axis]);
        // A mirrored axis turns the ends round: 10 to 50 under 'x' gives -10 and -50, swapped to
        // -50 and -10.
        if (lo > hi) std::swap(lo, hi);
        r.BoxMin[axis] = lo;
        r.BoxMax[axis] = hi;
    }
}

void BeginPassBox(TMachineRun& r, float copyX, float copyY) {
    const TClampingDevice& d = CurrentClampingDevice(r.S);
    // JobMove takes its X zero from here, so this must run before the first move of a pass.
    r.ZeroX = d.X;
    r.MachineBoxMin[0] = r.BoxMin[0] + d.X + copyX;
    r.MachineBoxMax[0] = r.BoxMax[0] + d.X + copyX;
    r.MachineBoxMin[1] = r.BoxMin[1] + d.Y + copyY;
    r.MachineBoxMax[1] = r.BoxMax[1] + d.Y + copyY;
    r.MachineBoxMin[2] = r.BoxMin[2] + d.Z;
    r.MachineBoxMax[2] = r.BoxMax[2] + d.Z;
    if (IsYes(r.S.CheckWorkArea)) {
        const TExtentsPair& e = r.Job.Extents;
        // The side goes into the high byte: 1 to 3 are the least X, Y and Z, 4 to 6 the greatest.
        // When several are crossed, the last test wins.
        const auto fail = [](int n) {
            MachineError = static_cast<uint16_t>(n * 256 + MachineErrorWorkArea);
        };
        if (e.Min.X + d.X + copyX < 0) fail(1);
        if (e.Min.Y + d.Y + copyY < 0) fail(2);
        if (e.Min.Z + d.Z < 0) fail(3);
        if (e.Max.X + d.X + copyX > r.S.WorkAreaX) fail(4);
        if (e.Max.Y + d.Y + copyY > r.S.WorkAreaY) fail(5);
        if (e.Max.Z + d.Z > r.S.WorkAreaZ) fail(6);
    } else {
        MachineError = 0;
    }
    // Puts the job's middle on the device's zero: a box of 0 to 40 with d.X at 100 lies at 100 to
    // 140, its middle is 120 and the shift is -20. JobMove uses it when there are no copies.
    r.CentreX = d.CentreX == 'J' ? d.X - (r.MachineBoxMin[0] + r.MachineBoxMax[0]) / 2 : 0.0f;
    r.CentreY = d.CentreY == 'J' ? d.Y - (r.MachineBoxMin[1] + r.MachineBoxMax[1]) / 2 : 0.0f;
}

void EntryPointAtDepth(float d, float z1, const TVectorRecord& p, float z0, const TVectorRecord& l,
                       float& x, float& y) {
    // Equal depths leave no slope to divide by, so the entry is p itself.
    if (z1 == z0) {
        x = p.X, y = p.Y;
        return;
    }
    // t is the share of the way from l at z0 to p at z1. Between depths 0 and 4, depth 3 gives
    // 0.75, so from X 0 to X 10 the entry is at 7.5.
    const double t = (static_cast<double>(d) - z0) / (static_cast<double>(z1) - z0);
    x = static_cast<float>(l.X + t * (static_cast<double>(p.X) - l.X));
    y = static_cast<float>(l.Y + t * (static_cast<double>(p.Y) - l.Y));
}

// ---- Depth passes and tool sections ----------------------------------------------------------

bool NextDepthPass(TMachineRun& r) {
    const TToolRecord& t = SectionTool(r);
    const float deepest =
        r.Job.Sections[static_cast<size_t>(std::clamp<int>(r.ToolIndex, 1, kJobToolLimit) - 1)]
            .DeepestZ;
    bool found = false, clip = false;
    float next = 0;
    int16_t number = r.PassNumber;
    // Takes the first step deeper than what is already cut. Steps 2, 4, 4, 4, 4 with a deepest Z
    // of 5 give passes at 2, 4 and 5, the last one from the test after the loop. The margin of
    // 0.001 skips repeated steps.
    for (int i = 1; i <= 5; ++i) {
        const float step = Rounded3(t.StepDepths[i - 1]);
        if (r.PassDepth < step - 0.001f) {
            next = step;
            number = static_cast<int16_t>(i);
            // Bit i - 1 belongs to step i. When set, deeper 3D points are cut off at the pass
            // depth; otherwise their depths are scaled.
            clip = (t.StepFlags >> (i - 1)) & 1;
            found = true;
            break;
        }
    }
    if (!found && r.PassDepth < Rounded3(deepest) - 0.001f) {
        next = deepest;
        clip = false;
        found = true;
    }
    bool further = false;
    if (found) {
        // A step beyond the section's deepest Z must not cut deeper than the drawing asks: 6
        // against 5 becomes 5.
        next = std::min(next, deepest);
        if (next > r.PassDepth) {
            r.PassDepth = next;
            r.PassNumber = number;
            r.ClipPass = clip;
            further = true;
        }
    }
    // Flat depths, and 3D points when not clipped, are scaled by this fraction. A section without
    // depth gets 1 and no further pass, which also avoids a division by 0.
    if (deepest > 0) {
        r.PassFraction = r.PassDepth / deepest;
    } else {
        r.PassFraction = 1;
        further = false;
    }
    if (further) {
        // Going back to the section's start makes the loop in TransferPass cut the same records
        // again, one pass deeper.
        r.CurrentRecord = r.SectionStart;
        r.Stats.Count = 0;
    }
    // Done without a further pass too, since a new section needs its heights even when its depth
    // is 0.
    SetPassHeights(r, r.PassFraction);
    return further;
}

void BeginToolSection(TMachineRun& r) {
    // On the first move Last need not be where the axes stand, so their position is read and they
    // are lifted there. Later sections lift at the last point.
    if (r.FirstMove) {
        if (Sending(r)) {
            TVectorRecord position{OpLine, r.S.LastX, r.S.LastY, 0};
            ReadAxisPosition(position, r.S);
            MoveMachineAxes(r.S, true, position.X, position.Y, MachineTopZ(r.S));
        }
        r.FirstMove = false;
    } else {
        R0(r, r.Last.Z, r.Last.Y, r.Last.X);
    }
    // State 3 means that the tool is at the machine's top, so the next path record goes across
    // before it goes down.
    r.PathState = 3;
    r.ToolIndex =
        static_cast<int16_t>(std::clamp<int>(r.ToolIndex, 1, std::max<int>(r.Job.ToolCount, 1)));
    const TToolRecord& t = SectionTool(r);
    const TMachineToolSection& section = r.Job.Sections[static_cast<size_t>(r.ToolIndex - 1)];
    TakeTool(r, t, t.WSt);
    r.Stats.SectionPaths = static_cast<int16_t>(std::min<int32_t>(section.PathCount, 32767));
    r.Stats.SectionDepth = section.DeepestZ;
    ChangeJobTool(r);
    if (MachineError) return;
    r.PassDepth = 0;
    // Starting at pass 3 takes step 2 as already cut, so NextDepthPass picks the step after it.
    // StartPass then returns to 1 because later sections begin at their first pass.
    if (r.StartPass >= 2 && r.StartPass <= 6) r.PassDepth = t.StepDepths[r.StartPass - 2];
    r.StartPass = 1;
    r.PassNumber = 0;
    // For a later section CurrentRecord already points behind the tool block, so a repeated pass
    // does not read that block again. NextDepthPass needs this value and must come after it.
    r.SectionStart = r.CurrentRecord;
    NextDepthPass(r);
}

// ---- Marks after a copy ----------------------------------------------------------------------

namespace {

void CutMarkFrame(TMachineRun& r, float x1, float y1, float x2, float y2) {
    // The tool plunges at the first corner with the Z feed, cuts round with the XY feed and ends
    // where it began, so the frame closes.
    R(r, r.SafeZ, y1, x1);
    R(r, r.SurfaceZ, y1, x1);
    FeedZ(r);
    F(r, r.CutZ, y1, x1);
    FeedXY(r);
    F(r, r.CutZ, y1, x2);
    F(r, r.CutZ, y2, x2);
    F(r, r.CutZ, y2, x1);
    F(r, r.CutZ, y1, x1);
    FeedRapid(r);
    R(r, r.SafeZ, y1, x1);
    r.PathState = 0;
}

void CutMarkCorner(TMachineRun& r, float ax, float ay, float bx, float by, float cx, float cy) {
    // The tool goes down at a, cuts through the corner b without a lift and comes up at c.
    R(r, r.SafeZ, ay, ax);
    R(r, r.SurfaceZ, ay, ax);
    FeedZ(r);
    F(r, r.CutZ, ay, ax);
    FeedXY(r);
    F(r, r.CutZ, by, bx);
    F(r, r.CutZ, cy, cx);
    FeedRapid(r);
    R(r, r.SafeZ, cy, cx);
    r.PathState = 0;
}

void CutMarkHole(TMachineRun& r, float x, float y) {
    R(r, r.SafeZ, y, x);
    R(r, r.SurfaceZ, y, x);
    FeedZ(r);
    F(r, r.CutZ, y, x);
    FeedRapid(r);
    R(r, r.SafeZ, y, x);
    r.PathState = 0;
}

} // namespace

void CutJobMarks(TMachineRun& r) {
    if (!IsYes(r.S.StepRepeat) || r.S.MarkMode == 0) return;
    FeedRapid(r);
    R(r, r.SafeZ, r.Last.Y, r.Last.X);
    r.PathState = 0;
    TToolTable table{};
    ReadToolTable(table);
    // The marks take their tool from the general tool table and not from the job's list; the entry
    // number is held within the table.
    const TToolRecord& t = table.Tools[std::clamp<int>(r.S.MarkToolEntry, 0, kToolCount - 1)];
    TakeTool(r, t, t.WSt);
    // The marks are cut to full depth in one pass. The heights come from the CuttingDepth and
    // Offset that TakeTool has just set, so the order matters.
    SetPassHeights(r, 1.0f);
    ChangeJobTool(r);
    if (MachineError) return;
    const float x1 = r.BoxMin[0], x2 = r.BoxMax[0], y1 = r.BoxMin[1], y2 = r.BoxMax[1];
    switch (r.S.MarkMode) {
    case 1:
        CutMarkFrame(r, x1, y1, x2, y2);
        break;
    case 2:
        // For a corner at 0,0 the tool runs from 5,0 to 0,0 to 0,5, so both legs lie on the edges
        // of the job's box.
        CutMarkCorner(r, x1 + 5, y1, x1, y1, x1, y1 + 5);
        CutMarkCorner(r, x2 - 5, y1, x2, y1, x2, y1 + 5);
        CutMarkCorner(r, x2 - 5, y2, x2, y2, x2, y2 - 5);
        CutMarkCorner(r, x1 + 5, y2, x1, y2, x1, y2 - 5);
        break;
    case 3:
        CutMarkHole(r, x1, y1);
        CutMarkHole(r, x2, y1);
        CutMarkHole(r, x2, y2);
        CutMarkHole(r, x1, y2);
        break;
    default:
        // EndPassFinished sees this error and aborts the job instead of parking.
        MachineError = MachineErrorMethod;
        break;
    }
}

// ---- The pass ------------------------------------------------------------------------------

namespace {

// The ramp of a 3D path that starts from the tool up (state 0).
void RampStart(TMachineRun& r, const TVectorRecord& p, float& depth) {
    // In a clipped pass the tool touches down where the slope from the last point to p reaches the
    // pass depth. With the last X at 0, p at X 10 and Z 4, and a pass depth of 3, it goes down to
    // the surface at X 7.5.
    if (r.ClipPass && r.PassFraction < 1 && !(p.Z < r.PassDepth)) {
        float ex = 0, ey = 0;
        EntryPointAtDepth(r.PassDepth + r.SurfaceZ, p.Z + r.SurfaceZ, p, r.SurfaceZ, r.Last, ex,
                          ey);
        R(r, r.SafeZ, ey, ex);
        R(r, r.SurfaceZ, ey, ex);
        // Without any way in X or Y the move is a plunge and takes the Z feed.
        if (ex != p.X || ey != p.Y)
            FeedXY(r);
        else
            FeedZ(r);
        depth = r.PassDepth;
    } else {
        const TVectorRecord l = r.Last;
        R(r, r.SafeZ, l.Y, l.X);
        R(r, r.SurfaceZ, l.Y, l.X);
        if (p.X != l.X || p.Y != l.Y)
            FeedXY(r);
        else
            FeedZ(r);
    }
}

// The depth of a 3D point in this pass.
float PassDepthOf(const TMachineRun& r, float z) {
    // At pass depth 2 of 4, a point at Z 3 is cut at 2 when clipped and at 1.5 when scaled. At
    // fraction 1 both ways give z itself.
    if (r.ClipPass && r.PassFraction < 1) return std::min(z, r.PassDepth);
    return z * r.PassFraction;
}

void ActOnRecord(TMachineRun& r, const TVectorRecord& p) {
    // A copy, because the moves below overwrite r.Last while the old point is still needed.
    const TVectorRecord l = r.Last;
    switch (p.Op) {
    case OpLine:
        // State 0 is up at the safe height over the last point, 1 is down on a flat path, 2 is
        // down after a 3D line, and the rest is state 3, at the machine's top.
        switch (r.PathState) {
        case 0:
            CountPath(r);
            R(r, r.SurfaceZ, l.Y, l.X);
            FeedZ(r);
            F(r, r.CutZ, l.Y, l.X);
            FeedXY(r);
            F(r, r.CutZ, p.Y, p.X);
            r.PathState = 1;
            break;
        case 1:
            FeedXY(r);
            F(r, r.CutZ, p.Y, p.X);
            break;
        case 2:
            // After a 3D line the tool may be at another depth, so it goes to the flat depth on
            // the spot before it moves along.
            FeedXY(r);
            F(r, r.CutZ, l.Y, l.X);
            F(r, r.CutZ, p.Y, p.X);
            break;
        default:
            CountPath(r);
            // From the top the path has no start point to plunge at, so the tool goes across to p
            // and plunges there.
            R0(r, r.Last.Z, p.Y, p.X);
            R(r, r.SafeZ, p.Y, p.X);
            R(r, r.SurfaceZ, p.Y, p.X);
            FeedZ(r);
            F(r, r.CutZ, p.Y, p.X);
            r.PathState = 1;
            break;
        }
        break;
    case OpMove:
    case OpArc:
    case OpPoint:
        switch (r.PathState) {
        case 0:
            R(r, r.SafeZ, p.Y, p.X);
            break;
        case 1:
        case 2:
            // The tool is lifted where it is before it goes across, or it would cut its way to the
            // next path.
            FeedRapid(r);
            R(r, r.SafeZ, l.Y, l.X);
            R(r, r.SafeZ, p.Y, p.X);
            r.PathState = 0;
            break;
        default:
            R0(r, r.Last.Z, p.Y, p.X);
            R(r, r.SafeZ, p.Y, p.X);
            r.PathState = 0;
            break;
        }
        break;
    case OpLine3D: {
        float depth = PassDepthOf(r, p.Z);
        switch (r.PathState) {
        case 0:
            CountPath(r);
            RampStart(r, p, depth);
            F(r, depth + r.SurfaceZ, p.Y, p.X);
            r.PathState = 2;
            break;
        case 1:
        case 2:
            FeedXY(r);
            F(r, depth + r.SurfaceZ, p.Y, p.X);
            r.PathState = 2;
            break;
        default:
            CountPath(r);
            R0(r, r.Last.Z, p.Y, p.X);
            R(r, r.SafeZ, p.Y, p.X);
            R(r, r.SurfaceZ, p.Y, p.X);
            FeedZ(r);
            F(r, depth + r.SurfaceZ, p.Y, p.X);
            r.PathState = 2;
            break;
        }
        break;
    }
    case OpSetting: {
        const double mode = RoundHalfEven(p.X), output = RoundHalfEven(p.Y);
        // Checked before the casts, since an out-of-range value has no defined conversion to
        // int16_t. A record with 40000 is ignored.
        if (std::isfinite(mode) && std::isfinite(output) && std::fabs(mode) < 32768 &&
            std::fabs(output) < 32768)
            SwitchMachineOutput(r.S, static_cast<int16_t>(mode), static_cast<int16_t>(output));
        break;
    }
    case OpTool7:
        // A feed inside a path's section is taken as it is, above the maximum too.
        r.FeedXY = static_cast<float>(p.X / 0.06);
        break;
    case OpTool8:
        // Zero forces the feeds to be sent again for the pass or tool that follows.
        r.FeedState = 0;
        // The op-157 record ends the next tool's block, so the section before it is finished here.
        // If that section has a pass left, the reader goes back to its start; otherwise the next
        // tool begins.
        if (NextDepthPass(r)) {
            // The block just read belongs to the next tool: its feed is not this section's.
            r.FeedXY = static_cast<float>(std::min({SectionTool(r).VXY, r.S.MaxFeed}) / 0.06);
        } else {
            ++r.ToolIndex;
            BeginToolSection(r);
        }
        r.ToolBlockSeen = true;
        break;
    default:
        break;
    }
}

void ServeToolChangeRequest(TMachineRun& r) {
    r.ToolChangeRequest = false;
    r.CutDistance = 0;
    // Sister tools lie a fixed step apart: with a step of 10, tool 3 is followed by 13 and then
    // 23. The distance above starts again at 0 for the new tool.
    r.NewTool += r.S.SisterToolStep;
    if (r.PathState == 0) {
        ChangeJobTool(r);
        return;
    }
    // Held because the lift changes Last. After the change the tool goes down at the same point to
    // the same depth, and the path continues in its old state.
    const TVectorRecord point = r.Last;
    const uint8_t state = r.PathState;
    FeedRapid(r);
    R(r, r.SafeZ, point.Y, point.X);
    ChangeJobTool(r);
    R(r, r.SurfaceZ, point.Y, point.X);
    FeedZ(r);
    F(r, point.Z, point.Y, point.X);
    FeedXY(r);
    r.PathState = state;
}

void EndPassFinished(TMachineRun& r, bool park) {
    FeedRapid(r);
    R(r, r.SafeZ, r.Last.Y, r.Last.X);
    r.PathState = 0;
    // The marks need the spindle and the job's position, so they are cut before parking and before
    // the spindle stops.
    CutJobMarks(r);
    if (MachineError) {
        AbortMachineJob(r.S);
        CloseFile(r);
        return;
    }
    if (park) ParkAfterJob(r);
    StopSpindleAfterJob(r);
    CloseFile(r);
    // The next copy or repetition starts again with the first tool.
    r.ToolIndex = 1;
}

} // namespace

void TransferPass(TMachineRun& r, bool park, bool firstMove, float copyX, float copyY) {
    r.FeedState = 0;
    r.SpeedSent = false;
    r.CopyX = copyX;
    r.CopyY = copyY;
    r.FirstMove = firstMove;
    // The box is checked before the file is opened, so a job that does not fit leaves no file to
    // close.
    BeginPassBox(r, copyX, copyY);
    if (MachineError) return;
    if (!r.File.Open(r.Job.PathFile)) {
        MachineError = MachineErrorRead;
        return;
    }
    r.CurrentRecord = r.StartRecord;
    r.SectionStart = r.StartRecord;
    BeginToolSection(r);
    while (!MachineError) {
        // The pass stops in front of EndRecord; that record itself is not carried out.
        if (r.File.AtEnd(r.CurrentRecord) || r.CurrentRecord >= r.Job.EndRecord) {
            EndPassFinished(r, park);
            return;
        }
        TVectorRecord p{};
        if (!r.File.Read(r.CurrentRecord, p)) {
            MachineError = MachineErrorRead;
            ParkAfterJob(r);
            StopSpindleAfterJob(r);
            CloseFile(r);
            return;
        }
        // Counted on before the record is acted on: BeginToolSection takes this number as its
        // section start and NextDepthPass may set it back. Adding 1 afterwards would skip the
        // section's first record.
        ++r.CurrentRecord;
        ActOnRecord(r, p);
        if (r.ToolChangeRequest) ServeToolChangeRequest(r);
        // The last section has no further op-157 record behind it, so its next pass is started
        // here. Setting the record back keeps the loop from ending.
        if (r.File.AtEnd(r.CurrentRecord) && !MachineError) NextDepthPass(r);
        if (MachineError) {
            CloseFile(r);
            return;
        }
        // The statistics, and with them the cancel request, are served at op-157 records and when
        // the record number divides by 4, not after each record.
        if (p.Op == OpTool8 || r.CurrentRecord % 4 == 0) {
            UpdateRunStatistics(r.Stats, p.Op == OpTool8 || r.ToolBlockSeen);
            r.ToolBlockSeen = false;
            if (r.Stats.CancelRequest) {
                // Set first, so JobMove does nothing from here on; parking goes through
                // JobMachineMove instead.
                MachineError = MachineErrorCancelled;
                ParkAfterJob(r);
                StopSpindleAfterJob(r);
                CloseFile(r);
                AbortMachineJob(r.S);
                return;
            }
        }
    }
    // Reached when BeginToolSection has set an error before the first record.
    CloseFile(r);
}

// ---- The run ---------------------------------------------------------------------------------

namespace {

void BeginRunView(TMachineRun& r) {
    if (!r.ViewOn) return;
    const uint8_t mode = r.S.RunViewColour;
    const TColourCode colour = mode == 1 ? 7 : mode == 2 ? 3 : 12;
    BeginRunViewBox(r.ViewBox, r.S.RunViewAngle1, r.S.RunViewAngle2, true, r.S.RunViewRecord != 0,
                    colour, mode >= 1 && mode <= 3);
}

void PenTo(TMachineRun& r, bool machinePosition) {
    if (!r.ViewOn) return;
    // Later repetitions in machine coordinates continue from where the previous one ended; other
    // views begin at the box's least corner.
    if (machinePosition)
        RunViewPen(r.MachineX, r.MachineY, r.MachineZ);
    else
        RunViewPen(r.ViewBox.Min.X, r.ViewBox.Min.Y, r.ViewBox.Min.Z);
}

} // namespace

void TransferMachineJob(TMachineJob& job, bool toMachine, TMachineSettings& s) {
    TMachineRun r(s, job, toMachine);
    r.ViewOn = IsYes(s.RunView);
    r.ViewMachine = IsYes(s.RunViewMachineCoords);
    if (job.Status != JobReady) {
        MachineError = MachineErrorNoJob;
    } else {
        ComputeJobBox(r);
        r.MachineX = s.LastX, r.MachineY = s.LastY, r.MachineZ = 0;
        // BoxMin is filled by ComputeJobBox, so that call must come first. X and Y begin at the
        // stored machine position, as no point of the job has been reached yet.
        r.Last = TVectorRecord{0, s.LastX, s.LastY, r.BoxMin[2]};
        r.StartRecord = job.StartRecord;
        r.ToolIndex = job.StartTool;
        r.StartPass = job.StartPass;
        job.StartRepetition = 0;
        r.Stats = TRunStatistics{};
        OpenRunStatistics(r.Stats);
        r.ToolBlockSeen = true;
        r.CurrentTool = s.ToolInSpindle;
        const TMachineToolEntry* entry = MachineTool(s, s.ToolInSpindle);
        // Without an entry for the tool in the spindle, the first table entry supplies the length.
        r.ToolLength = (entry ? entry : &s.Tools[0])->Length;
        if (toMachine) StartMachineJob(s, job);
        // A failed start skips the runs but not the closing steps after them.
        if (!MachineError) {
            if (r.ViewMachine) {
                r.ViewBox.Min = TVectorRecord{OpExtentsMin, 0, 0, 0};
                r.ViewBox.Max = TVectorRecord{OpExtentsMax, s.WorkAreaX, s.WorkAreaY, s.WorkAreaZ};
            } else {
                r.ViewBox = job.Extents;
                if (IsYes(s.SurfaceReference)) {
                    // With a surface reference the moves count Z from the surface, while the
                    // extents include the offset, so the box is shifted to match.
                    r.ViewBox.Min.Z -= s.SafeHeight;
                    r.ViewBox.Max.Z -= s.SafeHeight;
                }
            }
            // Repetitions exclude copies, and JobMove reads StepRepeat for its shifts, so the flag
            // is cleared in the settings themselves. A drawing run with repetitions therefore ends
            // in the single-run branch.
            if (s.Repetitions > 0) s.StepRepeat = 'N';
            const bool park = IsYes(s.ParkAtEnd);
            if (s.Repetitions > 0 && toMachine) {
                // Repetitions counts the extra runs: 2 gives 3 runs.
                r.Stats.Runs = static_cast<int16_t>(s.Repetitions + 1);
                for (int i = job.StartRepetition; i <= s.Repetitions && !MachineError; ++i) {
                    if (i > job.StartRepetition) {
                        // A start in the middle of the file applies to the first run; later ones
                        // begin at the first path.
                        r.StartRecord = kJobFirstPathRecord;
                        const uint8_t type = s.MachineType;
                        if (IsYes(s.AskBeforeRepetition) && type != 1 && type != 3 && type != 6 &&
                            type != 7) {
                            bool yes = false;
                            AskYesNo2Lines(GetText(1104, -39), GetText(15, -39), yes);
                            if (!yes) {
                                MachineError = MachineErrorCancelled;
                                AbortMachineJob(s);
                                break;
                            }
                        }
                        InsertProgramStop(s);
                    }
                    r.Stats.Pass = static_cast<int16_t>(i + 1);
                    BeginRunView(r);
                    PenTo(r, r.ViewMachine && i > job.StartRepetition);
                    TransferPass(r, park, true, 0, 0);
                }
            } else if (IsYes(s.StepRepeat)) {
                const int columns = std::max<int>(s.Columns, 1), rows = std::max<int>(s.Rows, 1);
                if (!r.ViewMachine) {
                    // The box already holds one copy, so 3 columns 50 apart add 100.
                    r.ViewBox.Max.X += static_cast<float>(columns - 1) * s.CopySpacingX;
                    r.ViewBox.Max.Y += static_cast<float>(rows - 1) * s.CopySpacingY;
                }
                BeginRunView(r);
                PenTo(r, false);
                r.Stats.Runs = static_cast<int16_t>(std::min(columns * rows, 32767));
                const int startRow = std::max<int>(job.StartRow, 1);
                for (int row = startRow; row <= rows && !MachineError; ++row) {
                    // The chosen start column applies to the start row alone; the rows after it
                    // begin at column 1.
                    const int firstColumn = row == startRow ? std::max<int>(job.StartColumn, 1) : 1;
                    for (int column = firstColumn; column <= columns && !MachineError; ++column) {
                        job.StartColumn = 1;
                        const bool last = row == rows && column == columns;
                        // Copies are numbered row by row: with 4 columns, column 3 of row 2 is 3 +
                        // 4 = 7.
                        r.Stats.Pass =
                            static_cast<int16_t>(std::min(column + columns * (row - 1), 32767));
                        const bool first = column == 1 && row == startRow && !last;
                        // Parking waits for the last copy, so the machine does not travel to the
                        // park position between copies.
                        TransferPass(r, last && park, first,
                                     static_cast<float>(column - 1) * s.CopySpacingX,
                                     static_cast<float>(row - 1) * s.CopySpacingY);
                        if (!MachineError) r.StartRecord = kJobFirstPathRecord;
                    }
                }
            } else {
                BeginRunView(r);
                PenTo(r, false);
                r.Stats.Pass = 1;
                r.Stats.Runs = 1;
                TransferPass(r, park, true, 0, 0);
            }
            if (r.ViewOn) EndRunViewBox();
        }
        // The next run takes its starting position from these two values.
        s.LastX = r.MachineX;
        s.LastY = r.MachineY;
        if (toMachine) EndMachineJob(s);
        CloseRunStatistics(r.Stats);
    }
    // The high byte holds the side that was crossed, so just the low byte is compared.
    if ((MachineError & 0xFF) == MachineErrorWorkArea) ShowJobPreview(job, s);
    ReportMachineError();
    if (!IsYes(s.KeepPortOpen)) CloseComPort();
}

} // namespace vumo
