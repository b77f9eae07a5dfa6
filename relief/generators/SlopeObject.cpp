// The slope as a relief object: its edit entry on the common generator frame (the corners shown
// as view markers and moved or raised one by one, the anchor, three or four points), its
// recompute entry, and the kernels run on the contours of "VekAR1.TMP".
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefFileCommands.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/Slope.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/Extents.h"
#include "vectordata/ReliefObjectParams.h"

#include <array>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kSlopeCode = -995;
constexpr int16_t kSlopeText = 1949;
constexpr int16_t kAnchorText = 1965;
constexpr int16_t kHeightText = 1954;
constexpr int16_t kNoPlaneText = 302;
constexpr TColourCode kMarkerColour = 12, kEditingColour = 13;
constexpr int16_t kApplies = 17, kGrey = 19;
constexpr int kCorners = 4;

// None and Cancelled show nothing.
void ShowSlopeError(TSlopeError e) {
    if (e == TSlopeError::TooFewRecords)
        ShowInfo(Str255("Mindestvektorzahl in ArbD unterschritten"));
    if (e == TSlopeError::NoPlane) ShowInfo(GetText(kNoPlaneText, -39));
}

// The run of a kernel on the selection: its own errors shown, nothing combined then.
TGeneratorEnd
RunSlopeKernel(TReliefLogic logic, TProgress& progress,
               const std::function<TSlopeError(TGeneratorGrid&, std::vector<TVectorRecord>&,
                                               const TExtentsPairH2R&)>& kernel) {
    // Keeps the kernel's own result beside the coarser code handed to the frame, so that the exact
    // reason can still be shown after the run. It stays None if the kernel is not reached.
    TSlopeError error = TSlopeError::None;
    const TGeneratorEnd end =
        RunSelectionGridKernel(logic, progress,
                               [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                                   const TExtentsPairH2R& bounds) {
                                   error = kernel(grid, records, bounds);
                                   // TooFewRecords and NoPlane both become CannotOpen here; any
                                   // code other than None marks the grid as not to be combined.
                                   return error == TSlopeError::None ? TGeneratorInputError::None
                                          : error == TSlopeError::Cancelled
                                              ? TGeneratorInputError::Cancelled
                                              : TGeneratorInputError::CannotOpen;
                               });
    ShowSlopeError(error);
    return end;
}

// Measures the contours in the work file at the time of the call, so the file must already hold
// those of the object in question.
TExtentsPairH2R SelectionExtents() {
    TExtentsPairH2R box{};
    GetFileExtents2D(WorkFile(kVekAR1).view(), true, box);
    return box;
}

// The corners moved by (dx, dy); a three-point slope's fourth corner stays all zero.
void ShiftCorners(TFeatureSCHRAEG& p, double dx, double dy) {
    // Decided before any corner moves, because shifting an all-zero fourth corner would turn the
    // slope into a four-point one.
    const bool four = !IsThreePointSlope(TSlopeCorners{p.P1, p.P2, p.P3, p.P4});
    for (TVectorRecord* c : {&p.P1, &p.P2, &p.P3, four ? &p.P4 : nullptr}) {
        if (c == nullptr) continue;
        c->X = float(c->X + dx);
        c->Y = float(c->Y + dy);
    }
}

void CentreOf(const TExtentsPairH2R& b, double& x, double& y) {
    x = (double(b.Min.X) + b.Max.X) / 2;
    y = (double(b.Min.Y) + b.Max.Y) / 2;
}

TSlopeCorners CornersOf(const TFeatureSCHRAEG& p) {
    return TSlopeCorners{p.P1, p.P2, p.P3, p.P4};
}

// The stored line of object n with its corners where the current contours put them.
TFeatureSCHRAEG ReadSlope(int32_t n) {
    // With rule 'r' the file holds offsets from the centre of the contours. A stored X of -50 with
    // contours from 100 to 300 (centre 200) becomes 150; if the contours move by 40, it becomes
    // 190. Other rules keep the stored coordinates.
    TFeatureSCHRAEG p = ReadFeatureSCHRAEG(n, 'r');
    if (p.PointRule == 'r') {
        double cx = 0, cy = 0;
        CentreOf(SelectionExtents(), cx, cy);
        ShiftCorners(p, cx, cy);
    }
    return p;
}

// The kernel is chosen from the fourth corner alone, so a caller that wants the three-point slope
// must have P4 all zero.
TGeneratorEnd RunSlope(const TFeatureSCHRAEG& p, TReliefLogic logic, TProgress& progress) {
    return IsThreePointSlope(CornersOf(p)) ? RasterizeSlope3Pt(CornersOf(p), logic, progress)
                                           : RasterizeSlope4Pt(CornersOf(p), logic, progress);
}

// The pointer leads into p itself, so edits through it change the object. k must be 0 .. 3.
TVectorRecord* Corner(TFeatureSCHRAEG& p, int k) {
    std::array<TVectorRecord*, kCorners> c{&p.P1, &p.P2, &p.P3, &p.P4};
    return c[size_t(k)];
}

} // namespace

// The corners are taken by value: heights found in the relief serve this run only, and the
// caller's marker value stays in place to be looked up again next time.
TGeneratorEnd RasterizeSlope3Pt(TSlopeCorners corners, TReliefLogic logic, TProgress& progress) {
    for (TVectorRecord* c : {&corners.P1, &corners.P2, &corners.P3}) {
        // A local copy is passed because the record is packed to 13 bytes, and a float reference
        // must not be bound to its unaligned field.
        float z = c->Z;
        if (z < kSlopeHeightFromRelief) WorkReliefHeightAt(z, c->X, c->Y);
        c->Z = z;
    }
    // SlopePlane measures the rise across the whole relief, not across the contours' bounds, so
    // the relief's extents are reduced to a 2D box for it.
    TExtentsPair relief{};
    GetWorkReliefExtents(relief, false);
    const TExtentsPairH2R box{{OpExtentsMin, relief.Min.X, relief.Min.Y},
                              {OpExtentsMax, relief.Max.X, relief.Max.Y}};
    return RunSlopeKernel(logic, progress,
                          [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                              const TExtentsPairH2R& bounds) {
                              return RasterizeSlope3PtGrid(grid, records, bounds, corners, box,
                                                           progress);
                          });
}

// Corner heights are used as they are; there is no lookup in the working relief as in the
// three-point run.
TGeneratorEnd RasterizeSlope4Pt(const TSlopeCorners& corners, TReliefLogic logic,
                                TProgress& progress) {
    return RunSlopeKernel(logic, progress,
                          [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                              const TExtentsPairH2R& bounds) {
                              return RasterizeSlope4PtGrid(grid, records, bounds, corners,
                                                           progress);
                          });
}

// The corners are placed once, before the steps begin, and the stored logic is used both for the
// steps and for the kernel.
void RecomputeSlopeObject(int32_t n) {
    const TFeatureSCHRAEG p = ReadSlope(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true, [&](TProgress& pr) { return RunSlope(p, p.Logic, pr); }, progress);
}

// The callbacks below share p, three, bounds and shown by reference. Throughout the edit p holds
// absolute coordinates, whatever its PointRule; the relative form exists only in the stored line.
void EditSlopeObject(uint8_t create, uint8_t threePoint) {
    TFeatureSCHRAEG p;
    // Held apart from p.P4 because the fourth corner may keep its values while three points are
    // chosen, so that switching back finds them again.
    bool three = threePoint != 0;
    TExtentsPairH2R bounds{};
    // Records which markers are on the view, so that hiding goes by what was drawn and not by the
    // current corner count.
    std::array<bool, kCorners> shown{};
    const float limit = GetMaxReliefHeight();

    auto cornerCount = [&] { return three ? 3 : 4; };
    auto showMarkers = [&] {
        for (int k = 0; k < kCorners; ++k) {
            shown[size_t(k)] = k < cornerCount();
            if (!shown[size_t(k)]) continue;
            const TVectorRecord& c = *Corner(p, k);
            PlotViewMarker(TH2RRecord{OpLine, c.X, c.Y}, kMarkerColour, k, c.Z);
        }
    };
    auto hideMarkers = [&] {
        // Markers come off in the reverse of the order in which they were drawn.
        for (int k = kCorners - 1; k >= 0; --k)
            if (shown[size_t(k)]) RestoreViewMarker(k);
        shown.fill(false);
    };
    auto label = [](const std::string& text) { return Str255(text); };
    // Builds the position row and the height row of corner k. The row callbacks take k and
    // inputRow by value, since they run after this call has returned; the shared edit state is
    // captured by reference.
    auto pointRow = [&](int k, int16_t inputRow) {
        const std::string name = std::to_string(k + 1);
        TGeneratorRow xy{0,
                         "1_VTRPEINXY32",
                         ' ',
                         nullptr,
                         [&, k] {
                             // In a three-point slope the rows of the fourth corner stay in the
                             // menu but do nothing.
                             if (k < cornerCount()) EditMarkerPoint(*Corner(p, k), k, -2);
                         },
                         {},
                         {}};
        TGeneratorRow z{0,
                        "1_VTRPEINZ32",
                        ' ',
                        nullptr,
                        [&, k, inputRow] {
                            if (k >= cornerCount()) return;
                            TVectorRecord& c = *Corner(p, k);
                            const TH2RRecord at{OpLine, c.X, c.Y};
                            // The old marker is removed before the same slot k is drawn again in
                            // the editing colour; the same pair of calls after the input puts the
                            // normal colour and the new height back.
                            RestoreViewMarker(k);
                            PlotViewMarker(at, kEditingColour, k, c.Z);
                            // Copied out and back because the field lies unaligned in the packed
                            // record.
                            float z = c.Z;
                            AskHeightInRange(inputRow, GetText(kHeightText, -39), z, -limit, limit);
                            c.Z = z;
                            RestoreViewMarker(k);
                            PlotViewMarker(at, kMarkerColour, k, c.Z);
                        },
                        {},
                        {}};
        // Only the fourth corner's rows need a state, and it is a function because the number of
        // points can change while the menu is in use.
        if (k == kCorners - 1) {
            xy.State = z.State = [&] { return three ? kGrey : kApplies; };
        }
        xy.Describe = [&, k, name, label](Str255& text, const char*& icon) {
            const TVectorRecord& c = *Corner(p, k);
            text = label("P" + name + ":" + FormatFloat(0, 2, c.X).str() + "/" +
                         FormatFloat(7, 2, c.Y).str());
            // An unused fourth corner shows just its label and no icon, even if p.P4 still holds
            // values.
            if (k == kCorners - 1 && three) text = label("P" + name + ":"), icon = "";
        };
        z.Describe = [&, k, name, label](Str255& text, const char*& icon) {
            const TVectorRecord& c = *Corner(p, k);
            text = label(
                "Z" + name + ":" +
                (c.Z <= kSlopeHeightFromRelief ? std::string("?") : FormatFloat(0, 3, c.Z).str()));
            if (k == kCorners - 1 && three) text = label("Z" + name + ":"), icon = "";
        };
        return std::array<TGeneratorRow, 2>{xy, z};
    };

    TGeneratorDialog d;
    d.Code = kSlopeCode;
    d.Title = kSlopeText;
    d.TitleText = [&] {
        return Str255(GetText(kSlopeText, -39).str() + (three ? " 3Pt." : " 4Pt."));
    };
    d.OkIcon = "1_VTRSCHRAEG32";
    // The address stays valid when p is given new values, as those are assigned into the same
    // object.
    d.Logic = &p.Logic;
    // One input row per corner, handed to the height prompt.
    const int16_t inputRows[kCorners] = {5, 8, 12, 16};
    for (int k = 0; k < kCorners; ++k)
        for (TGeneratorRow& row : pointRow(k, inputRows[k])) d.Rows.push_back(row);
    // Switching the anchor changes only the letter. The corners stay absolute in p, and WriteLine
    // converts them if the rule is 'r' by then.
    d.Rows.push_back({kAnchorText,
                      "1_SCHIEBEXY32",
                      ':',
                      nullptr,
                      [&] { p.PointRule = p.PointRule == 'a' ? 'r' : 'a'; },
                      {},
                      [&](Str255& text, const char*&) {
                          text = Str255(GetText(kAnchorText, -39).str() + ":" +
                                        std::string(1, p.PointRule));
                      }});
    d.Rows.push_back({kSlopeText,
                      "1_VTRSCHRAEG32",
                      ':',
                      nullptr,
                      [&] {
                          hideMarkers();
                          three = !three;
                          // A fourth corner at X and Y 0 counts as not yet placed and gets the
                          // bounds' maximum X and minimum Y, with its Z kept. One placed earlier
                          // is reused, unless a three-point kernel run has cleared it in the
                          // meantime.
                          if (!three && p.P4.X == 0 && p.P4.Y == 0)
                              p.P4 = TVectorRecord{OpLine, bounds.Max.X, bounds.Min.Y, p.P4.Z};
                          showMarkers();
                      },
                      {},
                      [&](Str255& text, const char*&) {
                          text = Str255(GetText(kSlopeText, -39).str() +
                                        (three ? ": 3Pt." : ": 4Pt."));
                      }});
    // The corners start on the bounds of the contours, all at height 0: P1 and P2 at the largest
    // Y, P3 and P4 at the smallest, P1 and P3 at the smallest X. This order matches the edges
    // P1-P2, P2-P4, P3-P4 and P1-P3 of the four-point surface. bounds is kept for a later switch
    // to four points.
    d.NewValues = [&] {
        bounds = SelectionExtents();
        p = TFeatureSCHRAEG{};
        p.PointRule = 'r';
        p.P1 = {OpLine, bounds.Min.X, bounds.Max.Y, 0};
        p.P2 = {OpLine, bounds.Max.X, bounds.Max.Y, 0};
        p.P3 = {OpLine, bounds.Min.X, bounds.Min.Y, 0};
        if (!three) p.P4 = {OpLine, bounds.Max.X, bounds.Min.Y, 0};
    };
    d.ReadValues = [&](int32_t n) {
        bounds = SelectionExtents();
        p = ReadSlope(n);
        // The stored object decides its kind, overriding the threePoint argument.
        three = IsThreePointSlope(CornersOf(p));
    };
    d.BeforeMenu = [&] { showMarkers(); };
    d.AfterPreview = [&] { showMarkers(); };
    d.AfterMenu = [&](bool) {
        // The markers are taken off the view before their storage is released.
        hideMarkers();
        FreeViewMarkers();
    };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        // RunSlope looks only at P4, so leftover values there would select the four-point kernel.
        // The logic comes from the frame, not from p.
        if (three) p.P4 = TVectorRecord{};
        return RunSlope(p, logic, progress);
    };
    d.WriteLine = [&](bool ownGrid) {
        // Works on a copy so that p keeps its absolute corners.
        TFeatureSCHRAEG stored = p;
        // With P4 zero, ShiftCorners leaves it alone, and a later ReadValues recognises three
        // points.
        if (three) stored.P4 = TVectorRecord{};
        if (stored.PointRule == 'r') {
            double cx = 0, cy = 0;
            CentreOf(SelectionExtents(), cx, cy);
            // The exact counterpart of ReadSlope: subtracting the centre here and adding it there
            // returns the same corners, up to float rounding, while the contours stay put.
            ShiftCorners(stored, -cx, -cy);
        }
        WriteFeatureSCHRAEG(WorkFile(kVekAR1).view(), stored, ownGrid);
    };
    // Runs last, when all callbacks are set; they refer to locals of this function and are usable
    // only until it returns.
    RunGeneratorEdit(d, create);
}

void EditSlopeEntry(uint8_t create) {
    EditSlopeObject(create, 1);
}

} // namespace vumo
