// The 3D line's records: the paths prepared as lines with Z, their ramp from the start to the end
// height, the sweep of the profile along them, and the same on the selection file.
#include "relief/generators/Line3D.h"
#include "relief/generators/LineSweep.h"

#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorInput.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"

#include <cmath>

namespace vumo {

namespace {

constexpr float kPenUpMark = -10000.0f;
constexpr float kNudge = 0.001f;
constexpr int16_t kMarkHalo = 261, kStartMarkColour = 2, kEndMarkColour = 4;

bool IsLine(uint8_t op) {
    return op == OpLine || op == OpLine3D;
}

// A box (path start) or a triangle (path end) at the record's point, when it lies in the view.
void DrawPathEndMark(const TVectorRecord& r) {
    int32_t x = 0, y = 0;
    WorldToScreenUnclamped(r.X, r.Y, x, y);
    if (x < View.ViewPort[0] || x > View.ViewPort[2] || y < View.ViewPort[1] ||
        y > View.ViewPort[3])
        return;
    const bool start = r.Op == OpMove;
    const TPoint32 box[5] = {
        {x - 4, y - 4}, {x + 4, y - 4}, {x + 4, y + 4}, {x - 4, y + 4}, {x - 4, y - 4}};
    const TPoint32 triangle[4] = {{x, y - 5}, {x + 5, y + 4}, {x - 5, y + 4}, {x, y - 5}};
    // The wide halo has to be drawn first; the thin coloured outline then lies on top of it.
    for (int pass = 0; pass < 2; ++pass) {
        const TColourCode colour = pass == 0 ? kMarkHalo
                                   : start   ? kStartMarkColour
                                             : kEndMarkColour;
        SetSolidPenRgb(pass == 0 ? 3 : 1, ColourCodeToRgb(colour));
        if (start)
            DrawPolyline(5, box);
        else
            DrawPolyline(4, triangle);
    }
    ScreenTouched();
}

} // namespace

// Walks the records once, with kept as the last one written; its op tells whether a path is just
// starting or already has lines. A move to (0,0) with plain lines to (3,0) and (3,4) becomes the
// move, a 3D line on (0,0), then the two lines as 3D lines. The marks are the move and the line at
// (3,4).
std::vector<TVectorRecord> PrepareLine3DRecords(const std::vector<TVectorRecord>& records,
                                                std::vector<TVectorRecord>* marks) {
    std::vector<TVectorRecord> out;
    out.reserve(records.size() + records.size() / 8 + 1);
    TVectorRecord kept{};
    // Op 0 means that nothing was written yet, so a line without a move before it gets neither a
    // start point nor a start mark.
    kept.Op = 0;
    auto mark = [&](const TVectorRecord& r) {
        if (marks) marks->push_back(r);
    };
    for (TVectorRecord r : records) {
        // Has to come before the branches below, so that a pen-up mark also closes the path before
        // it.
        if (r.Op == OpLine && r.Z <= kPenUpMark) r = {OpMove, r.X, r.Y, 0};
        if (r.Op == OpMove) {
            // A move that follows another move leaves no mark, since no path was drawn between
            // them.
            if (kept.Op == OpLine3D) mark(kept);
        } else if (r.Op == OpLine3D) {
            if (kept.Op == OpMove) mark(kept);
        } else if (r.Op == OpLine) {
            r.Op = OpLine3D;
            if (kept.Op == OpMove) {
                mark(kept);
                // The start point takes the Z of the move. It is pushed before the distance test,
                // which reads it back through out.back().
                out.push_back({OpLine3D, kept.X, kept.Y, kept.Z});
                if (DistanceXY(r, out.back()) < kNudge) r.X += kNudge;
            }
        } else {
            continue;
        }
        out.push_back(r);
        kept = r;
    }
    // No move follows the last path, so its end is marked here.
    if (kept.Op == OpLine3D) mark(kept);
    return out;
}

std::vector<TVectorRecord> RampLine3DRecords(const std::vector<TVectorRecord>& records, float z0,
                                             float z1) {
    std::vector<TVectorRecord> out;
    out.reserve(records.size() + records.size() / 4 + 1);
    std::vector<TVectorRecord> path;
    // Works on one whole path, because the slope needs the total length before the first height
    // can be set. For a move to (0,0), lines to (3,0) and (3,4), and heights 0 to 7, the length is
    // 7 and the line heights are 0, 3 and 7.
    auto ramp = [&] {
        if (path.empty()) return;
        // One record has nothing to slope; it stays, so that no contour of an object is lost.
        if (path.size() == 1) {
            out.push_back(path.front());
            path.clear();
            return;
        }
        double length = 0;
        for (size_t i = 1; i < path.size(); ++i)
            if (IsLine(path[i].Op)) length += DistanceXY(path[i], path[i - 1]);
        // The move keeps its own Z, so without a line on the start point no record would carry z0.
        // The copy adds no length.
        if (path[1].Op != OpLine3D) {
            TVectorRecord copy = path.front();
            copy.Op = OpLine3D;
            path.insert(path.begin() + 1, copy);
        }
        // A path whose points all coincide would divide by zero; with a rise of 0 it stays at z0.
        const double rise = length > 0 ? (double(z1) - z0) / length : 0.0;
        double walked = 0;
        for (size_t i = 0; i < path.size(); ++i) {
            TVectorRecord r = path[i];
            if (i > 0 && IsLine(r.Op)) walked += DistanceXY(r, path[i - 1]);
            if (r.Op != OpMove) {
                // Depends on XY alone, so a ramp can be applied again with other heights and
                // simply replaces the earlier Z.
                r.Z = float(z0 + walked * rise);
                r.Op = OpLine3D;
            }
            out.push_back(r);
        }
        path.clear();
    };
    for (const TVectorRecord& r : records) {
        if (r.Op != OpMove && !IsLine(r.Op)) continue;
        // The finished path is sloped before the move is stored as the first record of the next.
        if (r.Op == OpMove) ramp();
        path.push_back(r);
    }
    ramp();
    return out;
}

TSweepSettings Line3DSweepSettings(const TProfileCurve& curve, bool roundEnds, int16_t variant) {
    TSweepSettings s;
    s.RoundEnds = roundEnds;
    s.SubtractMax = variant == Line3DRaise;
    // The peak is looked up for the raise variant alone, as the others do not subtract it.
    s.MaxSample = s.SubtractMax ? GetProfileCurveMax(curve) : 0.0f;
    s.ScaleByZ = variant == Line3DScale;
    s.SkipLeast = true;
    return s;
}

TSweepEnd RasterizeLine3DGrid(const std::vector<TVectorRecord>& records, const TProfileCurve& curve,
                              bool roundEnds, int16_t variant, TGeneratorGrid& grid,
                              TProgress& progress) {
    if (records.size() < 2 || ProfileCurveEmpty(curve)) return TSweepEnd::Done;
    const TSweepSettings s = Line3DSweepSettings(curve, roundEnds, variant);
    // Such a path has no direction to sweep along. The disc takes the line's record, because the
    // ramp puts the height there and not on the move.
    if (records.size() == 2 && SamePointXY(records[0], records[1])) {
        StampProfileDisc(records[1], curve, s, grid);
        return TSweepEnd::Done;
    }
    return SweepProfileAlongPath(records.data(), int32_t(records.size()), curve, s, grid, progress);
}

// ---- The selection file ------------------------------------------------------------------------

TGeneratorEnd RasterizeLine3D(std::string_view profileName, uint8_t endShape, uint8_t logic,
                              int16_t variant, TProgress& progress) {
    // Returned by each early exit; only a cancelled sweep sets an error in it.
    TGeneratorEnd none;
    if (!TakeRunningProfile(profileName)) return none;
    const Str255 running = WorkFile(kChosenProfileFile);
    std::vector<TVectorRecord> records;
    TExtentsPairH2R bounds{};
    const TGeneratorInputError read =
        ReadSelectionWithBounds(WorkFile(kVekAR1).view(), records, bounds);
    // A selection that is too long stops here. Other read results go on, and fewer than two
    // records then draw nothing.
    if (read == TGeneratorInputError::TooManyRecords) {
        ShowInfo(GetText(1097, -39));
        return none;
    }
    TReliefHeader header;
    TGeneratorGrid grid;
    // Begun after the profile and selection checks, so the exits above have no grid to free.
    if (!BeginReliefGenerator(header, grid)) return none;
    TProfileCurve curve;
    LoadProfileCurve(running.view(), curve);
    if (RasterizeLine3DGrid(records, curve, endShape == 1, variant, grid, progress) ==
        TSweepEnd::Cancelled) {
        // EndReliefGenerator is not reached after a cancel, so the grid is freed here.
        FreeGeneratorGrid(grid);
        none.Combine.Error = TCombineError::Cancelled;
        return none;
    }
    return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
}

void PrepareLine3DSelection() {
    const Str255 selection = WorkFile(kVekAR1);
    std::vector<TVectorRecord> records, marks;
    if (!LoadRecords(selection.view(), records)) return;
    // Replaces the file before the marks are drawn; if loading fails, both are left out and the
    // file stays as it was.
    SaveRecords(selection.view(), PrepareLine3DRecords(records, &marks), false);
    for (const TVectorRecord& m : marks) DrawPathEndMark(m);
}

// Has to run before RasterizeLine3D when the heights have changed, since the sweep takes its Z
// from the records in this same file.
void ApplyLine3DZRamp(float z0, float z1) {
    const Str255 selection = WorkFile(kVekAR1);
    std::vector<TVectorRecord> records;
    if (!LoadRecords(selection.view(), records)) return;
    SaveRecords(selection.view(), RampLine3DRecords(records, z0, z1), false);
}

} // namespace vumo
