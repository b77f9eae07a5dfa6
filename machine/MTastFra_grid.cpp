// The surface grid probe: a rectangular field probed point by point into the grid file, which
// then becomes the working relief; and the machine steps that probe-and-mill shares with it.
#include "machine/MKantenT.h"
#include "machine/MTastFra.h"
#include "machine/MachineDriver.h"
#include "machine/MachineJob.h"
#include "machine/RunPanels.h"
#include "platform/DefaultRecords.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"
#include "state/VumoPar.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace vumo {

// The caller gets a copy; changes to it last only once WriteProbeGridSettings has stored them.
TProbeGridSettings ReadProbeGridSettings() {
    return ReadGroup<TProbeGridSettings>();
}
void WriteProbeGridSettings(const TProbeGridSettings& g) {
    WriteGroup(g);
}

// For the other machine types this returns without touching MachineError, so a caller that tests
// the error afterwards must clear it first, as GridProbeMenu does.
void StartProbeJob(TMachineSettings& s) {
    if (s.MachineType != MachineLangMcg) return;
    auto job = std::make_unique<TMachineJob>();
    StartMachineJob(s, *job);
}

// Runs for every machine type, and also after a start that failed. The job is ended before the
// error is reported.
void EndProbeJob(TMachineSettings& s) {
    EndMachineJob(s);
    ReportMachineError();
}

void RapidMove(TMachineSettings& s, float x, float y, float z) {
    MoveMachineAxes(s, true, x, y, z);
}

// The first move keeps X and Y so that the probe leaves the surface before it travels sideways.
// Because the error is cleared here, a caller that still needs it must read it beforehand.
void LiftAndPark(TMachineSettings& s, float x, float y) {
    MachineError = 0;
    RapidMove(s, x, y, 0);
    RapidMove(s, s.ParkX, s.ParkY, 0);
}

// Rounds to the nearest whole number and adds one if that fell below the quotient. A span of 10 at
// resolution 3 gives 3.33, then 3, then 4 points at 0, 3, 6 and 9; at 2.5 it gives exactly 4, so
// the upper edge itself gets no point. A resolution that is zero, negative or not a number gives
// 0, as does an inverted span, and 1000000 is the ceiling.
int32_t GridPointCount(float lower, float upper, float resolution) {
    if (!(resolution > 0)) return 0;
    const double q = (static_cast<double>(upper) - lower) / resolution;
    if (!(q > -1 && q < 1000000)) return q >= 1000000 ? 1000000 : 0;
    int64_t n = RoundEven(q);
    if (static_cast<double>(n) < q) ++n;
    return static_cast<int32_t>(std::clamp<int64_t>(n, -1, 1000000));
}

namespace {

// The format must take exactly one double. Text beyond 47 characters is cut off.
Str255 Num(const char* format, double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, format, v);
    return Str255(buf);
}

// The grid file: the settings record, then the depths in the order probed.
bool WriteGridFile(const TProbeGridSettings& g, const std::vector<float>& depths) {
    // Raw memory image without any count of its own: 100 depths make 60 + 400 = 460 bytes.
    // GridFileToRelief reads the same layout back, so a change to the record or the order has to
    // be made in both.
    std::string bytes(sizeof g + depths.size() * sizeof(float), '\0');
    std::memcpy(bytes.data(), &g, sizeof g);
    // The data pointer of an empty vector may be null, which memcpy must not be given even for a
    // length of 0.
    if (!depths.empty())
        std::memcpy(bytes.data() + sizeof g, depths.data(), depths.size() * sizeof(float));
    return SaveBytes(kGridProbeFile, bytes.data(), bytes.size());
}

struct TGridRun {
    TMachineSettings& S;
    TProbeGridSettings& G;
    // StartHeight follows the surface from point to point; FirstStartHeight stays fixed as the
    // zero that all depths are measured from.
    float StartHeight = 0, FirstStartHeight = 0;
    std::vector<float> Depths;
};

// The travel t counts from the current start height, so the shift of that height since the first
// point is added to make depths comparable. With both heights at 5 and a minimum travel of 2, a
// travel of 1 gives depth 1 and moves the start to 4; the same surface then gives travel 2 and
// again depth 2 + 4 - 5 = 1. The depth has to be computed before the start height is adjusted.
void RecordGridPoint(TGridRun& run, float x, float y) {
    const float t = ProbeHeightAt(run.S, x, y, run.StartHeight);
    const float d = t + run.StartHeight - run.FirstStartHeight;
    if (t < run.G.MinTravel) run.StartHeight -= run.G.MinTravel - t;
    if (t > run.G.MaxTravel) run.StartHeight += t - run.G.MaxTravel;
    run.Depths.push_back(d);
    // The limits end up enclosing every recorded depth. GridFileToRelief relies on this, as it
    // counts heights from LowZ and sizes the height step by the range.
    run.G.LowZ = std::min(run.G.LowZ, d);
    run.G.HighZ = std::max(run.G.HighZ, d);
    DrawMarker(6, x, y);
    ShowStatusMessage(2, Num("Me\xDFpunkt px=%.3f", x) + Num("  py=%.3f", y) + Num("  pz=%8.3f", d),
                      261, 0);
}

// Esc and a machine error end a run in the same way. The test comes before a point is probed, so a
// point once begun is still recorded.
bool Cancelled() {
    return CheckEscCancel() || MachineError > 0;
}

} // namespace

bool ProbeGrid(TMachineSettings& s, TProbeGridSettings& g) {
    ShowStatusMessage(1,
                      Num("Me\xDF"
                          "bereich x0=%.3f",
                          g.FieldLeftX) +
                          Num("  y0=%.3f", g.FieldBottomY) + Num("  x1=%.3f", g.FieldRightX) +
                          Num("  y1=%.3f", g.FieldTopY),
                      261, 0);
    // Only the local copies are sorted; the record keeps the corners as they were taught, and
    // GridFileToRelief sorts them again when it reads the file.
    float x0 = g.FieldLeftX, x1 = g.FieldRightX, y0 = g.FieldBottomY, y1 = g.FieldTopY;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    const int32_t columns = GridPointCount(x0, x1, g.ResolutionX);
    const int32_t rows = GridPointCount(y0, y1, g.ResolutionY);
    // The counts go into the record because the file carries no other note of its row length,
    // which is needed to split the depths into rows.
    g.PointsPerRow = static_cast<float>(columns);
    g.RowCount = static_cast<float>(rows);
    // Leaves before any machine move and before the grid file is overwritten.
    if (columns <= 0 || rows <= 0) return false;

    TAreaRect field{{0, x0, y0}, {0, x1, y1}};
    FitWorldWindow(field);
    DrawWorldRect(field);
    TGridRun run{s, g, 0, 0, {}};
    // Smaller Z is higher up, so the run starts from the higher of the two taught corners: 12 and
    // 15 give 12.
    run.StartHeight = run.FirstStartHeight = std::min(g.LowZ, g.HighZ);
    RapidMove(s, x0, y0, 0);
    float y = y0, lastX = x0, lastY = y0;
    bool cancelled = false;
    for (int32_t row = 0; row < rows && !cancelled; ++row) {
        const bool forward = row % 2 == 0;
        for (int32_t i = 0; i < columns; ++i) {
            // Every second row runs backwards, which spares the way back across the field. With
            // three columns from 10 at a step of 2, the first row goes 10, 12, 14 and the second
            // 14, 12, 10. X is computed from the column number, so rounding errors do not add up
            // along a row.
            const int32_t c = forward ? i : columns - 1 - i;
            const float x = x0 + static_cast<float>(c) * g.ResolutionX;
            if (Cancelled()) {
                cancelled = true;
                break;
            }
            RecordGridPoint(run, x, y);
            // Remembers where the probe really stands, so that LiftAndPark rises straight up from
            // there after a cancel as well.
            lastX = x, lastY = y;
        }
        y += g.ResolutionY;
    }
    // Catches an error raised by the very last point, after which the loop makes no further test.
    // It must come before LiftAndPark, which clears MachineError.
    cancelled = cancelled || MachineError > 0;
    // Written after a cancelled run too, then with fewer depths than the counts in the record
    // announce.
    WriteGridFile(g, run.Depths);
    LiftAndPark(s, lastX, lastY);
    return !cancelled;
}

bool GridFileToRelief() {
    std::string bytes;
    if (!LoadBytes(kGridProbeFile, bytes) || bytes.size() < sizeof(TProbeGridSettings))
        return false;
    TProbeGridSettings g;
    std::memcpy(&g, bytes.data(), sizeof g);
    // The whole-number division drops a last value that is not complete.
    const size_t count = (bytes.size() - sizeof g) / sizeof(float);
    const float* depths = reinterpret_cast<const float*>(bytes.data() + sizeof g);
    float x0 = g.FieldLeftX, x1 = g.FieldRightX, y0 = g.FieldBottomY, y1 = g.FieldTopY;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // A damaged header may hold non-finite heights or field corners: such a file is refused.
    if (!std::isfinite(g.HighZ - g.LowZ) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0))
        return false;
    const float zStep = ChooseZStep(g.HighZ - g.LowZ);
    // The counts were stored as floats and are rounded back to whole numbers. The range test below
    // is negated so that a value that is not a number fails it too; 65535 is the most the header's
    // 16-bit counts hold, and the limit on the product keeps the two-byte heights within 128 MiB.
    const double rows = RoundHalfEven(g.RowCount), columns = RoundHalfEven(g.PointsPerRow);
    // A header that announces more points than any probe run gives is refused.
    if (!(rows >= 1 && rows <= 65535 && columns >= 1 && columns <= 65535) ||
        rows * columns > 64.0 * 1024 * 1024)
        return false;
    TReliefGrid grid;
    BuildReliefHeader(grid.Header, static_cast<uint16_t>(rows), static_cast<uint16_t>(columns), 0,
                      static_cast<int16_t>(std::clamp<double>(
                          RoundHalfEven((g.HighZ - g.LowZ) / zStep), -32768, 32767)),
                      g.ResolutionX, g.ResolutionY, zStep, x0, y0, g.LowZ, "RelTast");
    const size_t n = static_cast<size_t>(columns);
    // The file's rows follow the probing order: bottom row first, every second one reversed.
    grid.Rows.assign(static_cast<size_t>(rows), std::vector<int16_t>(n, 0));
    for (size_t r = 0; r < grid.Rows.size(); ++r) {
        // Stops at the first row the file does not hold in full: with 10 columns and 25 depths,
        // two rows are filled and the third would need 30. The rows left out keep their height 0.
        if ((r + 1) * n > count) break;
        if (CheckEscCancel()) break;
        std::vector<int16_t>& row = grid.Rows[r];
        for (size_t i = 0; i < n; ++i) {
            const float d = depths[r * n + i];
            // Heights are whole steps above LowZ: with LowZ 1 and a step of 0.01, a depth of 3.5
            // becomes 250. A result that is not finite becomes 0, since converting it to an
            // integer is undefined.
            const double v = RoundHalfEven((d - g.LowZ) / zStep);
            const double h = std::isfinite(v) ? std::clamp<double>(v, -32768, 32767) : 0;
            // Undoes the serpentine: in the second row of three columns, the first depth read
            // belongs to the last column.
            row[r % 2 == 0 ? i : n - 1 - i] = static_cast<int16_t>(h);
        }
    }
    // Rows are kept bottom first; the file wants the top row first.
    WriteReliefGrid(grid, kWorkReliefFile, true);
    return true;
}

void EditProbeGridLimits(TProbeGridSettings& g) {
    enum Item : int {
        kFieldLeftX,
        kFieldBottomY,
        kFieldRightX,
        kFieldTopY,
        kResolutionX,
        kResolutionY,
        kMinTravel,
        kMaxTravel,
        kItemCount
    };
    // Longer than the list of inputs, because the dialog also reports how it ended in an element
    // of this array.
    TDialogItem items[20];
    SetDialogItem(items[kFieldLeftX], Str255("Feld links  (X) [mm]:"), 'S', g.FieldLeftX, -10000,
                  10000, 8, 3);
    SetDialogItem(items[kFieldBottomY], Str255("Feld unten  (Y) [mm]:"), 'S', g.FieldBottomY,
                  -10000, 10000, 8, 3);
    SetDialogItem(items[kFieldRightX], Str255("Feld rechts (X) [mm]:"), 'S', g.FieldRightX, -10000,
                  10000, 8, 3);
    SetDialogItem(items[kFieldTopY], Str255("Feld oben   (Y) [mm]:"), 'S', g.FieldTopY, -10000,
                  10000, 8, 3);
    SetDialogItem(items[kResolutionX], Str255("Tastaufl\xF6sung X [mm]"), 'S', g.ResolutionX, 0.01f,
                  99.999f, 8, 3);
    SetDialogItem(items[kResolutionY], Str255("Tastaufl\xF6sung Y [mm]"), 'S', g.ResolutionY, 0.01f,
                  99.999f, 8, 3);
    SetDialogItem(items[kMinTravel], Str255("min Abtastweg Z [mm]"), 'S', g.MinTravel, 0.1f,
                  99.999f, 8, 3);
    SetDialogItem(items[kMaxTravel], Str255("max Abtastweg Z [mm]"), 'S', g.MaxTravel, 0.1f,
                  99.999f, 8, 3);
    ShowParamDialog(Str255("Tast-Grenzen"), items, kItemCount);
    const TDialogItem& result = items[kDialogResultItem];
    // On a cancel the record is left as it was, since the dialog has only changed the items.
    if (result.decimals == EndCancel || result.width == 0) return;
    g.FieldLeftX = items[kFieldLeftX].value, g.FieldBottomY = items[kFieldBottomY].value;
    g.FieldRightX = items[kFieldRightX].value, g.FieldTopY = items[kFieldTopY].value;
    g.ResolutionX = items[kResolutionX].value, g.ResolutionY = items[kResolutionY].value;
    g.MinTravel = items[kMinTravel].value, g.MaxTravel = items[kMaxTravel].value;
    // RecordGridPoint needs a gap between the limits. With 5 and 3 swapped round, a travel of 4
    // would be too short and too long at once and the two corrections would cancel out; here the
    // maximum becomes 5.01.
    if (!(g.MaxTravel > g.MinTravel + 0.01f)) g.MaxTravel = g.MinTravel + 0.01f;
}

// Works on its own copy of group 16 and writes it back in any case; after a cancel these are the
// values just read. Only the X resolution can be set here, the Y resolution stays as stored.
void EditProbeSettings() {
    TProbeGridSettings g = ReadProbeGridSettings();
    enum Item : int {
        kProfileCentreX,
        kProfileCentreY,
        kResolutionX,
        kMinTravel,
        kMaxTravel,
        kProbeLength,
        kItemCount
    };
    TDialogItem items[20];
    SetDialogItem(items[kProfileCentreX], GetText(3080, -39), 'S', g.ProfileCentreX, -9999, 9999, 9,
                  3);
    SetDialogItem(items[kProfileCentreY], GetText(3081, -39), 'S', g.ProfileCentreY, -9999, 9999, 9,
                  3);
    SetDialogItem(items[kResolutionX], GetText(3082, -39), 'S', g.ResolutionX, 0.01f, 99.999f, 9,
                  3);
    SetDialogItem(items[kMinTravel], GetText(3083, -39), 'S', g.MinTravel, 0.1f, 99.999f, 9, 3);
    SetDialogItem(items[kMaxTravel], GetText(3084, -39), 'S', g.MaxTravel, 0.1f, 99.999f, 9, 3);
    SetDialogItem(items[kProbeLength], GetText(3085, -39), 'S', g.ProbeLength, 0.1f, 99.999f, 9, 3);
    ParamDialogHelp(GetText(3086, -30), items, kItemCount, Str255("_Taster2_B.BMP"), 0, 0);
    const TDialogItem& result = items[kDialogResultItem];
    if (result.decimals != EndCancel && result.width != 0) {
        g.ProfileCentreX = items[kProfileCentreX].value,
        g.ProfileCentreY = items[kProfileCentreY].value;
        g.ResolutionX = items[kResolutionX].value, g.MinTravel = items[kMinTravel].value;
        g.MaxTravel = items[kMaxTravel].value, g.ProbeLength = items[kProbeLength].value;
        if (!(g.MaxTravel > g.MinTravel + 0.01f)) g.MaxTravel = g.MinTravel + 0.01f;
    }
    WriteProbeGridSettings(g);
}

int ProbeMenuChoice(int16_t title, std::initializer_list<TProbeMenuEntry> entries, int current,
                    const char* picture, int16_t pictureWidth, int16_t pictureHeight,
                    std::initializer_list<int16_t> lines) {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = 8, menu.y = 100;
    menu.title = ShortString<49>(GetText(title, -40).view());
    if (picture) {
        menu.picture = Str255(picture);
        menu.pictureWidth = pictureWidth, menu.pictureHeight = pictureHeight;
    }
    // The menu gets only a pointer to these lines, so they must stay alive until ShowIconMenu has
    // returned.
    ShortString<39> extra[11];
    int k = 0;
    for (const int16_t line : lines)
        if (k < 11) extra[k++] = ShortString<39>(GetText(line, -39).view());
    if (k > 0) menu.extraLines = &extra;
    int n = 0;
    for (const TProbeMenuEntry& e : entries) {
        // Entries beyond the menu's capacity are dropped, so their numbers can never be returned.
        if (n == kIconMenuEntries) break;
        menu.texts[n] = ShortString<49>(GetText(e.text, -40).view());
        menu.keys[n] = ShortString<20>(e.key);
        menu.states[n] = n + 1 == current ? 2 : 1;
        ++n;
    }
    ShowIconMenu(menu);
    // Anything outside the entries filled in counts as no choice, so callers need only test for 0.
    return menu.result > 0 && menu.result <= n ? menu.result : 0;
}

namespace {

// Teaches a corner of the field: X and Y come back into the two slots, Z into the height.
void TeachGridCorner(TMachineSettings& s, float& xSlot, float& ySlot, float& height) {
    // The window works on copies, so the two slots keep their old X and Y when it ends with an
    // error code.
    float x = xSlot, y = ySlot, z = 0, a = 0;
    // The code is read below as the window's outcome, so an older one must not linger; it is
    // cleared again at the end so that later steps do not take it for theirs.
    PendingErrorCode = Code(ErrorCode::None);
    CallManualControlWindow(Str255("Position eingeben"), Str255("Input XYZ"), 15,
                            IsYes(s.WorkpieceProbe) ? 1 : 0, x, y, z, a, s);
    if (PendingErrorCode == 0) {
        xSlot = x, ySlot = y, height = z;
    } else {
        // A corner that was not taught counts as Z 0. ProbeGrid starts from the smaller of the two
        // heights, so the run then begins no lower than Z 0.
        height = 0;
    }
    PendingErrorCode = Code(ErrorCode::None);
}

// All entries work on the one record g, which is stored when the menu ends. After a failed start
// nothing has been edited, so that path ends the job without storing.
void GridProbeMenu(TMachineSettings& s) {
    TProbeGridSettings g = ReadProbeGridSettings();
    MachineError = 0;
    StartProbeJob(s);
    if (MachineError != 0) {
        EndProbeJob(s);
        return;
    }
    // A lower-case axis letter stands for a reversed axis. The bottom-left entry then fills the
    // right or top slot and the other entry its opposite, for each axis separately.
    const bool xReversed = s.AxisLetters[0] == 'x', yReversed = s.AxisLetters[1] == 'y';
    for (int current = 1;;) {
        const int entry = ProbeMenuChoice(5533,
                                          {{5534, "Parameter"},
                                           {5535, "Spannmittel"},
                                           {5536, "Spannmittel"},
                                           {5537, "TasteOberfl"}},
                                          current);
        if (entry <= 0) break;
        current = entry;
        if (entry == 1) {
            EditProbeGridLimits(g);
        } else if (entry == 2) {
            TeachGridCorner(s, xReversed ? g.FieldRightX : g.FieldLeftX,
                            yReversed ? g.FieldTopY : g.FieldBottomY, g.LowZ);
        } else if (entry == 3) {
            TeachGridCorner(s, xReversed ? g.FieldLeftX : g.FieldRightX,
                            yReversed ? g.FieldBottomY : g.FieldTopY, g.HighZ);
        } else {
            // A cancelled run returns false, so its incomplete file is not turned into the working
            // relief. The menu closes after one run, whatever its outcome.
            if (ProbeGrid(s, g) && GridFileToRelief())
                RedrawFileInRect(Str255(kWorkReliefFile), View.WorkArea, 7);
            break;
        }
    }
    EndProbeJob(s);
    WriteProbeGridSettings(g);
}

} // namespace

// Works on a private copy of the machine settings, released on return. The support test comes
// before the menu, so a refused machine gets no probe job.
void RunSurfaceGridProbe() {
    auto settings = std::make_unique<TMachineSettings>();
    ReadMachineSettings(*settings);
    // The configured machine probes with its own protocol; one that cannot probe is refused.
    if (!MachineSupports(*settings, MachineProbing)) {
        ShowError(GetText(5502, -40));
        return;
    }
    GridProbeMenu(*settings);
}

} // namespace vumo
