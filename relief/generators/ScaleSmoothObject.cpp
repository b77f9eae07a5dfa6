// Scale and smooth as a relief object: the edit entry on the common generator frame (height
// factor, weight shape, radius, transition width, region, combine mode), the recompute entry, and
// the kernel run on the working relief and "VekAR1.TMP" that both share.
#include "kernel/offset/OffsetClearing.h"
#include "platform/DefaultRecords.h"
#include "platform/FileUtils.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/ScaleSmooth.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/ReliefObjectParams.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kScaleSmoothCode = -976;
constexpr int16_t kBoxRow = 6;

// The selection offset by the radius to one side (the side byte of the correction settings).
void OffsetSelection(std::string_view target, uint8_t side, float radius) {
    TCorrectionSettings s{};
    // The stored correction settings are the base, and the side is replaced in the local copy
    // alone.
    ReadParamGroup(kCorrectionGroup, &s, sizeof s);
    s.GL = side;
    CreateEmptyFile(target);
    OffsetContourFile(WorkFile(kVekAR1).view(), target, -1, s, radius);
}

// The region's contours of modes 2 to 5 put into "VekAR1.TMP".
void BuildRegionContours(uint8_t mode, float radius) {
    // Overwrites the selection file with the offset contours, so the caller must have kept a copy
    // to restore.
    const Str255 selection = WorkFile(kVekAR1), four = WorkFile(kVekAR4);
    switch (mode) {
    case RegionOffsetOut:
    case RegionBandRight:
        OffsetSelection(four.view(), 0, radius);
        CopyFileBlocks(four.view(), selection.view());
        break;
    case RegionContourBand: {
        const Str255 three = WorkFile(kVekAR3);
        OffsetSelection(four.view(), 0, radius);
        // Both offsets are taken before the first copy below, because each reads the selection
        // file that the copy overwrites.
        OffsetSelection(three.view(), 1, radius);
        CopyFileBlocks(four.view(), selection.view());
        std::vector<TVectorRecord> other;
        LoadRecords(three.view(), other);
        // The two offset contours must stand together in one file, since the band is the area
        // between them.
        SaveRecords(selection.view(), other, true);
        break;
    }
    case RegionBandLeft:
        OffsetSelection(four.view(), 1, radius);
        CopyFileBlocks(four.view(), selection.view());
        break;
    // Lines and the inside work on the selection as it is, and so does an unknown mode.
    default:
        break;
    }
}

// The running profile: the band that the line mode sweeps.
void WriteBandProfile(float radius, float transitionWidth) {
    // The points come from the same function the line mask uses, so the file matches the band that
    // is swept.
    std::vector<TVectorRecord> records;
    for (const TH2RRecord& p : LineBandProfilePoints(radius, transitionWidth))
        records.push_back({p.Op, p.X, p.Y, 0});
    SaveRecords(WorkFile(kChosenProfileFile).view(), records, false);
}

const char* RegionLabel(uint8_t mode) {
    // The labels in the program's code page (ä 0x84).
    switch (mode) {
    case RegionLines:
        return "Strecke";
    case RegionInside:
        // The literal is split because a hex escape takes in as many hex digits as follow: the c
        // of the second part would be read as part of the character code.
        return "Fl\x84"
               "che";
    case RegionOffsetOut:
        return "Offset re";
    case RegionContourBand:
        return "Konturband";
    case RegionBandRight:
        return "Band rechts";
    case RegionBandLeft:
        return "Band links";
    default:
        return "";
    }
}

const char* RegionIcon(uint8_t mode) {
    switch (mode) {
    case RegionLines:
        return "RelLLin";
    case RegionInside:
    case RegionContourBand:
        return "RichtFlaech";
    // The modes that the dialog does not offer have a label but no icon.
    default:
        return "";
    }
}

} // namespace

// Loads the relief, offsets the contours if the mode asks for it, reads them back, smooths into
// the generator grid and combines that with the working relief. Edit and recompute both come
// through here, so what is previewed is worked out as in a later recompute.
TGeneratorEnd RasterizeScaleSmooth(uint8_t transition, TReliefLogic logic, float radius,
                                   float heightFactor, float transitionWidth, uint8_t regionMode,
                                   TProgress& progress) {
    // Returned when nothing is combined. It carries an error for a cancelled run alone; the other
    // failures end quietly.
    TGeneratorEnd none;
    TReliefHeader header;
    TGeneratorGrid grid, relief;
    if (!BeginReliefGenerator(header, grid)) return none;
    // Loaded with its rows reversed so that they run bottom first like the grid's. A relief of
    // another size cannot be matched point by point, so the run ends there.
    if (!LoadReliefGridReversed(WorkReliefPath(), relief) || relief.Rows != grid.Rows ||
        relief.Columns != grid.Columns) {
        FreeGeneratorGrid(grid);
        return none;
    }
    const Str255 selection = WorkFile(kVekAR1), kept = WorkFile(kVekAR8);
    // Modes above the inside of contours work on offset contours: 2 to 5.
    const bool offset = regionMode > RegionInside;
    if (offset) {
        // The copy has to be made before the contours are built, as building them writes over the
        // selection.
        CopyFileBlocks(selection.view(), kept.view());
        BuildRegionContours(regionMode, radius);
    }
    // This serves the file alone; the mask builds its curve from the points directly.
    if (regionMode == RegionLines) WriteBandProfile(radius, transitionWidth);
    std::vector<TVectorRecord> records;
    TExtentsPairH2R bounds{};
    // The records are read while the file still holds the offset contours.
    TGeneratorInputError e = ReadSelectionWithBounds(selection.view(), records, bounds);
    // Restored before the error is looked at, so the selection comes back after a failed read too.
    if (offset) CopyFileBlocks(kept.view(), selection.view());
    if (e == TGeneratorInputError::None) {
        TScaleSmoothSettings s;
        s.Transition = transition;
        s.Radius = radius;
        s.HeightFactor = heightFactor;
        s.TransitionWidth = transitionWidth;
        s.RegionMode = regionMode;
        e = ScaleSmoothGrid(relief, grid, records, bounds, s, progress);
    }
    // On an error the grid may be half filled or hold a mask, so it is freed and never reaches the
    // combine step.
    if (e != TGeneratorInputError::None) {
        FreeGeneratorGrid(grid);
        if (e == TGeneratorInputError::Cancelled) none.Combine.Error = TCombineError::Cancelled;
        return none;
    }
    // The result depends on the relief below: it is never kept as the object's raster.
    return EndReliefGenerator(grid, -1, logic, WorkGeneratorFiles(), progress);
}

// The stored transition goes on unchecked, because the kernel itself maps a type without a shape
// to the default.
void RecomputeScaleSmoothObject(int32_t n) {
    const TFeatureRSSKAL p = ReadFeatureRSSKAL(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, false,
        [&](TProgress& pr) {
            return RasterizeScaleSmooth(p.Transition, p.Logic, p.SmoothRadius, p.Level, p.RunOut,
                                        p.RegionMode, pr);
        },
        progress);
}

// The callbacks share the local values and the scan result by reference, so these must live until
// the edit at the end returns.
void EditScaleSmoothObject(uint8_t create) {
    TFeatureRSSKAL p;
    uint8_t scan = 0;
    // Makes the action of a numeric row. The limits and text number are copied, since they end
    // with this call, while the value is held by address so that the stepper changes the field of
    // p.
    auto stepper = [](int16_t text, float& value, float lo, float hi) {
        return [text, v = &value, lo, hi] {
            uint8_t result = 0;
            StepperDialogFloat(GetText(text, -39), kBoxRow, *v, lo, hi, 0.1f, result);
        };
    };
    TGeneratorDialog d;
    d.Code = kScaleSmoothCode;
    d.Title = 2725;
    d.OkIcon = "1_SKALGLATT32";
    d.Logic = &p.Logic;
    // The smoothing needs the relief below it, so a preview on an empty ground would show nothing
    // useful.
    d.PreviewOnRelief = true;
    d.Rows = {
        {1736, "1_VTRLEVEL32", ':', &p.Level, stepper(1736, p.Level, 0, 10), {}},
        {0, "", ' ', nullptr, [&p] { ReliefTransitionChoice(p.Transition); }, {}},
        {3113,
         "1_VTRGLRADIUS32",
         ':',
         &p.SmoothRadius,
         stepper(3113, p.SmoothRadius, 0.01f, 100),
         {}},
        {3432, "1_VTRAUSLAUF32", ':', &p.RunOut, stepper(3432, p.RunOut, 0, 100), {}},
        {0,
         "",
         ' ',
         nullptr,
         [&] {
             // Each press moves on from lines to inside, then contour band, then back to lines. A
             // stored mode of 2, 4 or 5 goes to lines and cannot be reached again by pressing. For
             // scan results 2 and 4 the mode is held at lines.
             if (scan == 2 || scan == 4)
                 p.RegionMode = RegionLines;
             else if (p.RegionMode == RegionLines)
                 p.RegionMode = RegionInside;
             else if (p.RegionMode == RegionInside)
                 p.RegionMode = RegionContourBand;
             else
                 p.RegionMode = RegionLines;
         },
         {}},
    };
    // The weight shape and the region show their own texts and icons.
    std::string transitionIcon;
    // The icon is handed back as a bare pointer, so its text is kept in a string outside the
    // lambda; the local key is gone on return. The index 1 is tied to the order of the rows above,
    // as is the 4 below.
    d.Rows[1].Describe = [&p, &transitionIcon](Str255& text, const char*& icon) {
        GetReliefTransitionText(p.Transition, text);
        Str255 key;
        GetReliefTransitionIcon(p.Transition, key);
        transitionIcon = key.str();
        icon = transitionIcon.c_str();
    };
    d.Rows[4].Describe = [&p](Str255& text, const char*& icon) {
        text = RegionLabel(p.RegionMode);
        icon = RegionIcon(p.RegionMode);
    };
    // Taken anew whenever values are set up, because the region row and the starting mode depend
    // on what the selection holds.
    auto takeScan = [&scan] {
        int32_t n = 0;
        scan = ScanPathFeatureIds(WorkFile(kVekAR1).view(), 0, n);
    };
    // The scan comes first and the defaults second; the mode is set last, or the defaults would
    // overwrite it. Result 3 starts at lines as well, but can then be switched, unlike 2 and 4.
    d.NewValues = [&] {
        takeScan();
        p = TFeatureRSSKAL{};
        if (scan == 2 || scan == 3 || scan == 4) p.RegionMode = RegionLines;
    };
    d.ReadValues = [&](int32_t n) {
        takeScan();
        p = ReadFeatureRSSKAL(n);
        // Mapped here so that the dialog shows the shape the kernel really uses, and the written
        // line stores that one.
        p.Transition = ScaleSmoothTransition(p.Transition);
    };
    // The confirming flag is not needed: preview and final run do the same work and differ at most
    // in the logic they are given.
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        return RasterizeScaleSmooth(p.Transition, logic, p.SmoothRadius, p.Level, p.RunOut,
                                    p.RegionMode, progress);
    };
    d.WriteLine = [&](bool ownGrid) { WriteFeatureRSSKAL(WorkFile(kVekAR1).view(), p, ownGrid); };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
