// A new relief replaces the working relief; the user's relief goes to the undo ring first, so
// that one undo gives it back. The short form shows its values live in the working relief and
// keeps the user's relief in the generator snapshot meanwhile, so that a cancel can put it back.
#include "relief/core/NewRelief.h"

#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "platform/Rounding.h"
#include "platform/SharedDialogs.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/WorkRelief.h"
#include "state/ErrorCodes.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/ScreenSettings.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vumo {

namespace {

constexpr int16_t kReliefView = 7;
// The short form's grid: at most this many steps each way.
constexpr double kShortFormSteps = 21844;
// The largest grid a relief file holds each way.
constexpr int64_t kMaxReliefPoints = 65534;
// The help topic the short form shows beside itself.
constexpr int16_t kNewReliefHelp = 1715;
// The labels of the relief dialog's fields.
constexpr int16_t kPitchLabel = 5400, kDepthLabel = 5401, kLayerLabel = 5402;

// Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
double R(double x) {
    return RoundHalfEven(x);
}
// Rounds to three decimals, the precision the dialog fields show.
float T3(double x) {
    return static_cast<float>(R(x * 1000) / 1000);
}

// Whole steps of the pitch over the span, at least one.
double Steps(double span, double pitch) {
    // A span of 100 at pitch 0.3 gives 333 steps. A pitch far larger than the span would round to
    // 0, and the lower limit keeps the later divisions by the step count valid.
    return std::max(1.0, R(span / pitch));
}

// Points of the pitch over the span, both ends included. A span that is a whole multiple of the
// pitch keeps its last point even where the division in float falls just short of the multiple.
int64_t Points(float span, float pitch) {
    // In float, 0.7 / 0.1 comes to about 6.9999998, which alone would be cut to 6 steps; the added
    // millionth lifts it over 7, giving 8 points. The limit of 1e12 keeps the conversion to an
    // integer defined for a tiny pitch, and NewReliefFits refuses such a count afterwards.
    const double steps = double(span) / pitch;
    return static_cast<int64_t>(std::min(1e12, std::trunc(steps + steps * 1e-6) + 1));
}

// The range is symmetric, so -32768 never results from the limiting.
int16_t Clamp16(double v) {
    return static_cast<int16_t>(std::clamp(v, -32767.0, 32767.0));
}

bool WorkReliefPresent() {
    return IsReliefFileValid(WorkFile(kWorkReliefFile).view());
}

// The user's relief goes to the undo ring before a new one replaces it.
void KeepUndoStep() {
    // Without a valid working relief there is nothing to keep, and no undo step is made.
    if (WorkReliefPresent()) SaveReliefUndo();
}

void SetWorkArea(float x0, float y0, float x1, float y1) {
    View.WorkArea.lowerLeft.X = x0;
    View.WorkArea.lowerLeft.Y = y0;
    View.WorkArea.upperRight.X = x1;
    View.WorkArea.upperRight.Y = y1;
}

void RedrawWorkArea() {
    RedrawFileInRect(Str255(), View.WorkArea, kReliefView);
}

} // namespace

// ---- The arithmetic -----------------------------------------------------------------------------

TNewReliefProposal ProposeNewRelief(const TAreaRect& area) {
    TNewReliefProposal p;
    p.OriginX = area.lowerLeft.X;
    p.OriginY = area.lowerLeft.Y;
    p.Width = area.upperRight.X - area.lowerLeft.X;
    p.Height = area.upperRight.Y - area.lowerLeft.Y;
    // Aims at about 1500 steps across and 840 up. An area of 3000 x 840 gives 2 and 1, and the
    // larger value serves both directions so that the cells are square. An area without extent
    // keeps pitch 0, since dividing by it is skipped.
    float px = p.Width / 1500, py = p.Height / 840;
    if (px > 0) px = static_cast<float>(p.Width / Steps(p.Width, px));
    if (py > 0) py = static_cast<float>(p.Height / Steps(p.Height, py));
    p.PitchX = p.PitchY = std::max(px, py);
    return p;
}

// Finds the pitches nearest to the wanted ones that divide the area into whole steps, and whether
// the user must be asked about the change. Width 100 at pitch 0.3 gives 333 steps and an adjusted
// pitch of about 0.3003.
TReliefPitchFit FitReliefPitches(float width, float height, float pitchX, float pitchY,
                                 float proposed) {
    TReliefPitchFit f;
    f.StepsX = static_cast<int64_t>(Steps(width, pitchX));
    f.StepsY = static_cast<int64_t>(Steps(height, pitchY));
    f.AdjustedX = static_cast<float>(width / static_cast<double>(f.StepsX));
    f.AdjustedY = static_cast<float>(height / static_cast<double>(f.StepsY));
    const double rows = std::trunc(height / pitchY) + 1, columns = std::trunc(width / pitchX) + 1;
    // Pitches left exactly as proposed are adjusted without a question.
    const bool kept = pitchX == proposed && pitchY == proposed;
    const bool same = T3(rows * pitchX) == T3(rows * f.AdjustedX) &&
                      T3(columns * pitchY) == T3(columns * f.AdjustedY);
    f.Ask = !kept && !same;
    return f;
}

// Takes the pitches as they are and counts the points that fit, so the grid may end short of the
// far edge by less than one pitch. Callers wanting the edge met must fit the pitches or the size
// beforehand.
TNewReliefGeometry FullFormGeometry(float originX, float originY, float width, float height,
                                    float depth, float pitchX, float pitchY, float z,
                                    bool centred) {
    TNewReliefGeometry g;
    g.Rows = Points(height, pitchY);
    g.Columns = Points(width, pitchX);
    g.PitchX = pitchX;
    g.PitchY = pitchY;
    g.OriginX = originX;
    g.OriginY = originY;
    // Without centring, the step is chosen for a range half as large again as the depth: a depth
    // of 30 asks for 45.
    g.ZStep = ChooseZStep(centred ? depth : depth * 1.5f);
    // Step 0 lies in the middle of the depth and the offset moves up by half of it. With depth 10
    // and a step of 0.25, half is 20, the range runs from -21 to 20 and the offset is z + 5. The
    // lowest step, which CreateNewRelief uses as fill, then lies 0.25 below z.
    if (centred) {
        const double half = std::trunc(depth / 2 / g.ZStep);
        g.Lowest = Clamp16(-half - 1);
        g.Highest = Clamp16(half);
        g.ZOffset = z + depth / 2;
    } else {
        // Step 0 is the base at z, so a freshly filled relief is flat at that height.
        g.Lowest = 0;
        g.Highest = Clamp16(std::trunc(depth / g.ZStep));
        g.ZOffset = z;
    }
    return g;
}

// Unlike the full form, the step counts are rounded first and the pitches derived from them, so
// the grid meets the area's edges and needs no question. For 100 x 50 at pitch 0.3 this gives 333
// and 167 steps with pitches of about 0.3003 and 0.2994.
TNewReliefGeometry ShortFormGeometry(float originX, float originY, float width, float height,
                                     float depth, float pitch, float zOffset) {
    TNewReliefGeometry g;
    // With this limit a side has at most 21845 points, well inside what NewReliefFits accepts.
    const double rows = std::min(kShortFormSteps, Steps(height, pitch));
    const double columns = std::min(kShortFormSteps, Steps(width, pitch));
    g.Rows = static_cast<int64_t>(rows) + 1;
    g.Columns = static_cast<int64_t>(columns) + 1;
    g.PitchX = static_cast<float>(width / columns);
    g.PitchY = static_cast<float>(height / rows);
    g.ZStep = ChooseZStep(depth * 1.5f);
    g.Lowest = 0;
    g.Highest = Clamp16(std::trunc(depth / g.ZStep));
    g.OriginX = originX;
    g.OriginY = originY;
    g.ZOffset = zOffset;
    return g;
}

// Below this pitch the step limit would take over in one direction at least. The form uses it as
// the lowest entry: a longer side of 2184.4 gives 0.1.
float ShortFormMinimumPitch(float width, float height) {
    return static_cast<float>(std::max(width / kShortFormSteps, height / kShortFormSteps));
}

// Must hold before CreateNewRelief narrows the counts to 16 bits. The comparisons with 0 also
// refuse a NaN.
bool NewReliefFits(const TNewReliefGeometry& g) {
    return g.Rows >= 1 && g.Rows <= kMaxReliefPoints && g.Columns >= 1 &&
           g.Columns <= kMaxReliefPoints && g.PitchX > 0 && g.PitchY > 0 && g.ZStep > 0 &&
           std::isfinite(g.PitchX) && std::isfinite(g.PitchY);
}

// ---- The working relief -------------------------------------------------------------------------

bool CreateWorkRelief(const TReliefHeader& header, int16_t fill) {
    TFile f;
    // The record size of 1 makes the write counts below bytes.
    if (!RewriteFileForWriting(f, WorkFile(kWorkReliefFile).view(), 1)) return false;
    uint16_t put = 0;
    BlockWriteChecked(f, &header, sizeof header, put);
    bool whole = put == sizeof header;
    // All points start equal, so one row is built and written again for each row of the grid.
    const std::vector<int16_t> row(header.Columns, fill);
    const uint32_t bytes = static_cast<uint32_t>(row.size() * 2);
    // Stops at the first short write, but the file is still closed and the result tells the caller
    // that the relief is incomplete.
    for (int r = 0; r < header.Rows && whole; ++r) {
        uint32_t written = 0;
        // A row of 65534 points takes 131068 bytes, too many for the 16-bit count used for the
        // header.
        BlockWriteLongChecked(f, row.data(), bytes, written);
        whole = written == bytes;
    }
    CloseFileChecked(f);
    return whole;
}

bool CreateNewRelief(const TNewReliefGeometry& g) {
    // Checked before anything is deleted, so a refused grid leaves the files as they are. No undo
    // step is made here; callers that replace the user's relief must make it first.
    if (!NewReliefFits(g)) return false;
    DeleteFeatureReliefFiles();
    TReliefHeader h;
    // The header goes to the file byte for byte, so whatever BuildReliefHeader leaves unset is
    // written as zero.
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, static_cast<uint16_t>(g.Rows), static_cast<uint16_t>(g.Columns), g.Lowest,
                      g.Highest, g.PitchX, g.PitchY, g.ZStep, g.OriginX, g.OriginY, g.ZOffset, "");
    return CreateWorkRelief(h, g.Lowest);
}

bool CreateReliefForWorkArea(float zOffset, float depth, float pitchX, float pitchY) {
    // Only the origin and size of the proposal are used; the pitches come from the caller and are
    // not fitted. There is no question, undo step or redraw either.
    const TNewReliefProposal a = ProposeNewRelief(View.WorkArea);
    TNewReliefGeometry g = FullFormGeometry(a.OriginX, a.OriginY, a.Width, a.Height, depth, pitchX,
                                            pitchY, zOffset, false);
    return CreateNewRelief(g);
}

// ---- The dialogs --------------------------------------------------------------------------------

namespace {

// A grid no relief file can hold: message 58, and the command counts as cancelled.
bool CreateOrRefuse(const TNewReliefGeometry& g) {
    if (NewReliefFits(g)) return CreateNewRelief(g);
    ShowErrorByNumber(58);
    PendingErrorCode = Code(ErrorCode::Cancelled);
    return false;
}

} // namespace

// Runs from the proposal through the form and the pitch question to the new grid. The caller's
// depth is replaced once the form is accepted, so a cancel at the later question leaves the new
// depth in place.
void NewReliefDialog(float& depth, uint8_t extraItems, bool centred, float z, int16_t pitchMode,
                     float pitchX, float pitchY, int16_t& first, int16_t& second) {
    const TNewReliefProposal a = ProposeNewRelief(View.WorkArea);
    float px = a.PitchX, py = a.PitchY;
    // Mode 1 refines the proposal to a quarter, mode 2 takes the caller's pitches, and other
    // values keep the proposal.
    if (pitchMode == 1) px /= 4, py /= 4;
    if (pitchMode == 2) px = pitchX, py = pitchY;
    const float proposed = px;

    // The positions in the item array. The two extras must stay last, because count cuts the list
    // off before them when they are not wanted.
    enum Item : int { kX, kY, kZ, kWidth, kHeight, kDepth, kPitchX, kPitchY, kExtra1, kExtra2 };
    TDialogItem items[20];
    const auto label = [](uint16_t n) { return GetText(static_cast<int16_t>(n), -29); };
    SetDialogItem(items[kX], label(1461), 'S', a.OriginX, -9999.999f, 9999.999f, 8, 3);
    SetDialogItem(items[kY], label(1462), 'S', a.OriginY, -9999.999f, 9999.999f, 8, 3);
    SetDialogItem(items[kZ], label(1463), 'S', z, -9999.999f, 9999.999f, 8, 3);
    SetDialogItem(items[kWidth], label(1464), 'S', a.Width, 1, 9999.999f, 8, 3);
    SetDialogItem(items[kHeight], label(1465), 'S', a.Height, 1, 9999.999f, 8, 3);
    SetDialogItem(items[kDepth], label(1466), 'S', depth, 0.1f, 9999.999f, 8, 3);
    SetDialogItem(items[kPitchX], label(1467), 'S', px, 0.001f, 9999.999f, 8, 3);
    SetDialogItem(items[kPitchY], label(1468), 'S', py, 0.001f, 9999.999f, 8, 3);
    uint16_t count = 8;
    if (extraItems == 1) {
        SetDialogItem(items[kExtra1], label(2265), 'I', Params.ReliefVectorLayer, 0,
                      LayerFiles.HighestLayer, 8, 0);
        count = 9;
    } else if (extraItems == 2) {
        // The first extra row shows second and the next one first; reading the values back below
        // crosses them the same way.
        SetDialogItem(items[kExtra1], label(2413), 'I', second, 0, 1000, 8, 0);
        SetDialogItem(items[kExtra2], label(2414), 'I', first, 0, 1000, 8, 0);
        count = 10;
    }
    ParamDialogHelp(GetText(1460, 39), items, count, Str255("ReliefNeuBild"), 64, 80);
    if (DialogEndCode(items) == EndCancel) {
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return;
    }
    const float x = items[kX].value, y = items[kY].value;
    z = items[kZ].value;
    float w = items[kWidth].value, h = items[kHeight].value;
    depth = items[kDepth].value;
    px = items[kPitchX].value;
    py = items[kPitchY].value;
    if (extraItems == 2) {
        second = static_cast<int16_t>(R(items[kExtra1].value));
        first = static_cast<int16_t>(R(items[kExtra2].value));
    }

    const TReliefPitchFit fit = FitReliefPitches(w, h, px, py, proposed);
    if (!fit.Ask) {
        px = fit.AdjustedX, py = fit.AdjustedY;
    } else {
        // The pitch does not divide the area evenly, so the user decides which of the two gives
        // way.
        const std::string text = GetText(1930, 39).str() + "\r\n" + GetText(1931, 39).str() +
                                 " X=" + std::to_string(fit.StepsX) +
                                 " * Y=" + std::to_string(fit.StepsY) + "\r\n" +
                                 GetText(1932, 39).str();
        int16_t answer = 0;
        ShowChoiceDialog(GetText(1460, 39), text, GetText(1933, 39), Str255("OK"),
                         GetText(1934, 39), Str255("OK"), GetText(609, 39), Str255("Abbruch"), 1, 2,
                         answer);
        // Answer 1 keeps the area and changes the pitches. Answer 2 keeps the pitches and changes
        // the size to whole steps, for example 333 * 0.3 = 99.9 instead of 100. Anything else
        // cancels.
        if (answer == 1) {
            px = fit.AdjustedX, py = fit.AdjustedY;
        } else if (answer == 2) {
            w = static_cast<float>(static_cast<double>(fit.StepsX) * px);
            h = static_cast<float>(static_cast<double>(fit.StepsY) * py);
        } else {
            PendingErrorCode = Code(ErrorCode::Cancelled);
            return;
        }
    }
    // Waits until the pitch question is settled, so a cancel there leaves the layer unchanged.
    if (extraItems == 1) SetReliefVectorLayer(static_cast<int16_t>(R(items[kExtra1].value)), false);

    const TNewReliefGeometry g = FullFormGeometry(x, y, w, h, depth, px, py, z, centred);
    // Tested ahead of the undo step, so that a grid that is refused does not leave one behind.
    // CreateOrRefuse only reports in this case.
    if (!NewReliefFits(g)) {
        CreateOrRefuse(g);
        return;
    }
    // Has to come before the creation, which overwrites the file this step saves.
    KeepUndoStep();
    CreateOrRefuse(g);
    // Uses the size after the question, so the view matches the grid when the size was changed to
    // whole steps.
    SetWorkArea(x, y, x + w, y + h);
    RedrawWorkArea();
}

// F2 writes a trial relief straight into the working file and lets the form open again; OK or
// cancel ends the loop. Since trials destroy the working relief, both endings first bring the
// snapshot back if there was one.
void NewReliefShortForm(float& depth, bool quarterPitch, float zOffset) {
    const TNewReliefProposal a = ProposeNewRelief(View.WorkArea);
    float pitch = std::max(a.PitchX, a.PitchY);
    if (quarterPitch) pitch /= 4;
    const float openPitch = pitch, openDepth = depth;
    const float minimum = ShortFormMinimumPitch(a.Width, a.Height);
    // Captures by reference, so each call uses the pitch and depth as they stand at that moment.
    const auto create = [&] {
        return CreateOrRefuse(
            ShortFormGeometry(a.OriginX, a.OriginY, a.Width, a.Height, depth, pitch, zOffset));
    };

    // The user's relief waits in the snapshot while the form shows its values live.
    const bool hadRelief = WorkReliefPresent();
    // A true result means that the snapshot failed. The form then does not open, because a cancel
    // could not give the relief back.
    if (hadRelief && SnapshotWorkRelief()) {
        ShowErrorByNumber(8);
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return;
    }
    SharedDialogs.OpenWorkHelpPopup(kNewReliefHelp);
    enum Item : int { kPitch, kDepth, kLayer };
    uint8_t end = 0;
    for (;;) {
        TDialogItem items[20];
        SetDialogItem(items[kPitch], GetText(kPitchLabel, 25), 'S', pitch, minimum, 9999.999f, 8,
                      3);
        SetDialogItem(items[kDepth], GetText(kDepthLabel, 25), 'S', depth, 0.1f, 9999.999f, 8, 3);
        SetDialogItem(items[kLayer], GetText(kLayerLabel, 25), 'I', Params.ReliefVectorLayer, 0,
                      LayerFiles.HighestLayer, 8, 0);
        ParamDialogNoDim(GetText(1460, 39), items, 3, Str255(), 0, 0, 1);
        end = DialogEndCode(items);
        if (end == EndCancel) break;
        pitch = items[kPitch].value;
        depth = items[kDepth].value;
        // Ended by something other than F2 or cancel: the values are accepted and the layer is
        // taken over.
        if (end != EndF2) {
            SetReliefVectorLayer(static_cast<int16_t>(R(items[kLayer].value)), false);
            break;
        }
        // The current item counts from 1, the positions from 0. In the layer row F2 opens the
        // layer choice; in the other rows it shows the values as a trial relief.
        if (DialogCurrentItem(items) == kLayer + 1) {
            int16_t layer = Params.ReliefVectorLayer;
            if (SharedDialogs.ChooseLayer(layer)) SetReliefVectorLayer(layer, false);
            WaitMouseRelease();
        } else {
            create();
            RedrawWorkArea();
        }
    }
    SharedDialogs.CloseWorkHelpPopup();
    if (end == EndCancel) {
        // The user's relief comes back as it was; without one, the live relief goes again.
        pitch = openPitch;
        depth = openDepth;
        if (hadRelief)
            RestoreWorkReliefSnapshot();
        else
            DeleteFileIfExists(WorkFile(kWorkReliefFile).view());
        PendingErrorCode = Code(ErrorCode::Cancelled);
        RedrawWorkArea();
        return;
    }
    // The working file may hold a trial, so the user's relief must be back before the undo step is
    // saved; otherwise undo would return the trial.
    if (hadRelief) {
        RestoreWorkReliefSnapshot();
        KeepUndoStep();
    }
    // Needed even after a trial with the same values, because restoring the snapshot has replaced
    // it.
    create();
    RedrawWorkArea();
}

void NewReliefCommand() {
    // Clears an earlier command's code, so that a cancel found afterwards belongs to this command.
    PendingErrorCode = Code(ErrorCode::None);
    TReliefSettings s = ReadGroup<TReliefSettings>();
    // Both forms get the stored height limit by reference as their depth and change it in place.
    if (s.ShortNewReliefForm != 0) {
        NewReliefShortForm(s.HeightLimit, false, 0);
    } else {
        // The dialog touches these two only when asked for its second kind of extra rows, so here
        // they just fill the parameters.
        int16_t first = 0, second = 0;
        NewReliefDialog(s.HeightLimit, 1, false, 0, 0, 0, 0, first, second);
    }
    // Stores the depth for next time. The layer is kept in the screen settings, another group, so
    // this write does not overwrite it.
    WriteGroup(s);
}

// ---- The relief vector layer, the header and the view
// ---------------------------------------------

void SetReliefVectorLayer(int16_t layer, bool redraw) {
    // An unchanged layer ends here, without a redraw even if one was asked for.
    if (layer == Params.ReliefVectorLayer) return;
    Params.ReliefVectorLayer = layer;
    // The group is read fresh and written back whole, so its other settings survive. The running
    // parameters, the stored group and the display flag have to change together.
    TScreenSettings g3 = ReadGroup<TScreenSettings>();
    g3.ReliefVectorLayer = layer;
    WriteGroup(g3);
    ReliefDisplay.ReliefVecShown = LayerReliefFlag(layer) ? 1 : 0;
    if (redraw) RedrawFile(Str255(), kReliefView);
}

void UpdateWorkReliefHeader(const TReliefHeader& header) {
    const Str255 work = WorkFile(kWorkReliefFile);
    // A true result means that the copy failed; the header is then left alone, as there would be
    // no backup to return to.
    if (CopyFileBlocks(work.view(), WorkFile(kWorkReliefBackupFile).view())) {
        ShowErrorByNumber(8);
        return;
    }
    WriteReliefHeaderInPlace(work.view(), header);
}

void WriteWorkReliefHeader(const TReliefHeader& header) {
    // The same write without the backup copy, so the previous header is not kept.
    WriteReliefHeaderInPlace(WorkFile(kWorkReliefFile).view(), header);
}

bool GetWorkReliefExtents(TExtentsPair& pair, bool addZOffset) {
    TReliefHeader h{};
    if (!WorkReliefPresent() || !ReadReliefFileHeader(WorkFile(kWorkReliefFile).view(), h))
        return false;
    GetReliefHeaderExtents(h, pair, addZOffset);
    // An op of 0 in the lower corner marks extents that hold nothing, and callers must not use the
    // pair then.
    return pair.Min.Op != 0;
}

void FitViewToWorkRelief(bool redraw) {
    TExtentsPair e{};
    // Without a usable relief the work area and the saved view stay as they were.
    if (!GetWorkReliefExtents(e, false)) return;
    SetWorkArea(e.Min.X, e.Min.Y, e.Max.X, e.Max.Y);
    SaveViewSettings();
    // A caller that draws by itself passes false; the world window is still set, so that its
    // drawing uses the new area.
    if (redraw)
        RedrawWorkArea();
    else
        SetWorldWindow(View.WorkArea);
}

void ZoomToWorkRelief() {
    FitViewToWorkRelief(true);
}

} // namespace vumo
