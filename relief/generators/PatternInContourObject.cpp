// The pattern in contour as a relief object: the edit entry on the common generator frame (the
// element or relief copies, the profile of the element's family, the grid's spacing and values,
// the angle, the base height, inside or around the contours, the combine mode), its recompute
// entry, and the kernel run on the contours of "VekAR1.TMP".
#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/InsertRelief.h"
#include "relief/generators/PatternInContour.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/ShapeChooser.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>

namespace vumo {

namespace {

// Fills closed contours with a repeated pattern, made either of copies of a relief or of shapes
// that may sweep a profile. The stored values travel as a TFeatureMUSTFL, are turned into kernel
// settings by SettingsOf and reach the grid through RasterizePatternInContour, which the edit and
// the recompute share. During an edit, one TPatternEdit holds the values, the file names and the
// info box, and the menu rows and frame callbacks work on it by reference. File names are stored
// without the project folder, so they have to be resolved before a kernel run opens them.
constexpr int16_t kPatternInContourCode = -965;
constexpr int16_t kNoProfileText = 2693, kNoReliefText = 3464;
constexpr int16_t kInactiveEntry = 259;

// A negative kind means that the shape sweeps no profile. Kinds 0 and 1 stand for two families
// whose files are remembered separately.
bool ProfileShape(int16_t shape) {
    return PatternShapeProfileKind(shape) >= 0;
}

TPatternInContourSettings SettingsOf(const TFeatureMUSTFL& p) {
    TPatternInContourSettings s;
    s.Grid.Shape = p.Int1;
    s.Grid.SpacingX = p.SpacingX, s.Grid.SpacingY = p.SpacingY;
    // The numbered fields do not follow the order of use: 1 and 2 are the factors, 3 to 5 the
    // sizes, 6 and 7 the offsets. AskPatternGridValues relies on the same assignment.
    s.Grid.ColumnFactor = p.Number1, s.Grid.RowFactor = p.Number2;
    s.Grid.Seed = p.Int2;
    // The object keeps degrees while the grid takes radians, so 90 becomes about 1.5708.
    s.Grid.Angle = float(double(p.Angle) * std::numbers::pi / 180);
    s.Grid.OffsetX = p.Number6, s.Grid.OffsetY = p.Number7;
    s.Size = p.Number3, s.Size2 = p.Number4, s.Size3 = p.Number5;
    // Just the value 1 switches a flag on; a stored 2 counts as off, here and in the menu.
    s.RotateCopies = p.Int4 == 1;
    s.AroundContour = p.Int3 == 1;
    s.BaseHeight = p.BaseHeight;
    return s;
}

// The new object's values: those of the dialog.
TFeatureMUSTFL NewPatternValues() {
    TFeatureMUSTFL p;
    // Shape 1 agrees with the initial value of remembered, which NewValues resets along with these
    // values.
    p.Int1 = 1;
    return p;
}

// The file name without folder and extension.
std::string BareFileName(const Str255& name) {
    // Just the last extension goes: "rose.old.rel" gives "rose.old", and an empty name stays
    // empty.
    return std::filesystem::path(name.str()).stem().string();
}

// The grid values; a cancel keeps them all.
void AskPatternGridValues(TFeatureMUSTFL& p) {
    TDialogItem items[20];
    // The entries run parallel to texts, low and high, so a new value needs a place in all four.
    // The null in slot 4 marks the seed, a whole number in p.Int2 that a float pointer cannot
    // reach.
    float* values[] = {&p.Number6, &p.Number7, &p.Number1, &p.Number2,
                       nullptr,    &p.Number3, &p.Number4, &p.Number5};
    const int16_t texts[] = {3450, 3451, 3452, 3453, 3454, 3455, 3456, 3457};
    const float low[] = {-10000, -10000, 1, 1, 0, 0.1f, 0.1f, 0.1f};
    const float high[] = {10000, 10000, 10, 10, 100, 10, 10, 10};
    for (int i = 0; i < 8; ++i) {
        const float v = values[i] ? *values[i] : float(p.Int2);
        SetDialogItem(items[i], GetText(texts[i], -39), values[i] ? 'S' : 'I', v, low[i], high[i],
                      8, i < 2 ? 3 : (values[i] ? 3 : 0));
    }
    WaitMouseRelease();
    ParamDialogEx(GetText(3447, -39), items, 8, Str255(), 0, 0, 5);
    // Nothing has been written to p up to here, which is why leaving now keeps the old values.
    if (DialogEndCode(items) == EndCancel) return;
    for (int i = 0; i < 8; ++i)
        if (values[i]) *values[i] = items[i].value;
    // The seed comes back as a float; rounding turns 41.9999 into 42 where a plain cast would give
    // 41.
    p.Int2 = int16_t(std::lround(items[4].value));
}

// The angle of relief copies and whether each copy turns with it; a cancel keeps both.
void AskPatternCopyRotation(TFeatureMUSTFL& p) {
    TDialogItem items[20];
    SetDialogItem(items[0], GetText(2746, -39), 'S', p.Angle, -360, 360, 8, 3);
    SetDialogItem(items[1], GetText(3448, -39), 'B', p.Int4 == 1 ? 1.0f : 0.0f, 0, 1);
    WaitMouseRelease();
    ParamDialogEx(GetText(3449, -39), items, 2, Str255(), 0, 0, 5);
    if (DialogEndCode(items) == EndCancel) return;
    p.Angle = items[0].value;
    // Whatever nonzero value the item returns is stored as 1, the one value SettingsOf reads as
    // on.
    p.Int4 = items[1].value != 0 ? 1 : 0;
}

// The file of the shape: an existing relief for copies, an existing profile of the shape's
// family for swept shapes; other shapes need none. Otherwise the user is told.
bool ShapeFileReady(int16_t shape, const Str255& file) {
    // Relief copies are tested by themselves because their file is a relief and not a profile of
    // either family.
    if (shape != kPatternReliefCopies && !ProfileShape(shape)) return true;
    if (!file.Empty() && FileExistsWildQ(file.view())) return true;
    ShowInfo(GetText(shape == kPatternReliefCopies ? kNoReliefText : kNoProfileText, -39));
    return false;
}

// The edit's state: the values, the remembered element, a name per file slot, the info box.
struct TPatternEdit {
    TFeatureMUSTFL p = NewPatternValues();
    // The shape to return to when relief copies are switched off again.
    int16_t remembered = 1;
    // Separate slots let the user change between shapes and find each earlier file choice again.
    Str255 relief, profile1, profile0;
    TPopupWindow box{};
    bool boxOpen = false;

    Str255& FileOfShape() {
        if (p.Int1 == kPatternReliefCopies) return relief;
        return PatternShapeProfileKind(p.Int1) == 0 ? profile0 : profile1;
    }
    // The name that belongs to the present shape, used for the check, the kernel run and the
    // stored line. A shape of neither family falls back to the name read with the object.
    Str255 CurrentFile() const {
        if (p.Int1 == kPatternReliefCopies) return relief;
        const int16_t kind = PatternShapeProfileKind(p.Int1);
        return kind == 1 ? profile1 : kind == 0 ? profile0 : p.FileName;
    }
    void Take(const TFeatureMUSTFL& read) {
        p = read;
        // A shape number of 0 or below is not remembered, so the earlier one stays available.
        if (p.Int1 > 0) remembered = p.Int1;
        // Emptied first, so that no file of a previously read object remains in a slot that this
        // one does not fill.
        relief = profile1 = profile0 = Str255();
        // Resolving works on a copy, which leaves p.FileName as it was stored.
        Str255 name = p.FileName;
        if (!name.Empty()) ResolveProjectFileName(name, 255);
        if (p.Int1 == kPatternReliefCopies)
            relief = name;
        else if (PatternShapeProfileKind(p.Int1) == 1)
            profile1 = name;
        else if (PatternShapeProfileKind(p.Int1) == 0)
            profile0 = name;
    }
    // The info box follows the shape: the relief's name, the profile of the shape's family, or
    // closed for shapes without a file.
    void ShowInfoBox() {
        if (p.Int1 != kPatternReliefCopies && !ProfileShape(p.Int1)) {
            if (boxOpen) ClosePopup(box);
            boxOpen = false;
            return;
        }
        // This runs on every menu pass, so the popup is opened just once and afterwards redrawn in
        // place.
        if (!boxOpen) OpenGeneratorInfoBox(2, box);
        boxOpen = true;
        const Str255 file = CurrentFile();
        // Copies show their bare file name and a swept shape its profile curve; a missing file
        // gives a blank title for both.
        if (p.Int1 == kPatternReliefCopies || file.Empty()) {
            HideMouseCursor();
            DrawTitleBarGradient(box.x1, box.y1, box.x2, box.y2,
                                 Str255(file.Empty() ? " " : BareFileName(file)));
        } else {
            ShowProfilePreview(file.view(), box);
        }
    }
    void CloseInfoBox() {
        // The flag makes a second call harmless and covers shapes for which no box was opened.
        if (boxOpen) ClosePopup(box);
        boxOpen = false;
    }
};

} // namespace

// Prepares the file the shape needs, then hands the fill to RunSelectionGridKernel as a callback.
// The callback borrows s, profile and copy by reference, so it has to run before this function
// returns.
TGeneratorEnd RasterizePatternInContour(std::string_view fileName,
                                        const TPatternInContourSettings& s, TReliefLogic logic,
                                        TProgress& progress) {
    // Reset first, so that an error left by an earlier run is not taken for one of this run.
    PendingErrorCode = Code(ErrorCode::None);
    const int16_t shape = s.Grid.Shape;
    const bool known = shape == kPatternReliefCopies || (shape >= 1 && shape <= kPatternLastShape);
    // An unknown shape ends with an empty result and no pending error.
    if (!known) return TGeneratorEnd{};
    // The profile is read straight from its file: no running copy is needed.
    TProfileCurve profile;
    if (ProfileShape(shape) && !fileName.empty()) LoadProfileCurve(fileName, profile);
    const Str255 copy = WorkFile(kRelief2File);
    if (shape == kPatternReliefCopies &&
        MakeReliefWorkCopy(fileName, copy.view(), progress) != TReliefKernelError::None) {
        // Every failure of the copy is reported as a cancel, not just a real one by the user.
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return TGeneratorEnd{};
    }
    return RunSelectionGridKernel(
        logic, progress,
        [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records, const TExtentsPairH2R&) {
            // The fill gets the work area of the view; the extents that the kernel passes in are
            // left unused.
            const TPatternInContourError e = FillPatternInContourGrid(
                grid, records, View.WorkArea, s, profile, copy.view(), progress);
            switch (e) {
            case TPatternInContourError::None:
                return TGeneratorInputError::None;
            case TPatternInContourError::Cancelled:
                PendingErrorCode = Code(ErrorCode::Cancelled);
                return TGeneratorInputError::Cancelled;
            // This error alone is explained to the user here. It then leaves the switch for the
            // same refusal as the remaining errors.
            case TPatternInContourError::TooManyPositions:
                ShowInfo(GetText(1097, -39));
                break;
            default:
                break;
            }
            PendingErrorCode = Code(ErrorCode::Cancelled);
            return TGeneratorInputError::CannotOpen;
        });
}

void RecomputePatternInContourObject(int32_t n) {
    TFeatureMUSTFL p = ReadFeatureMUSTFL(n);
    // The object holds the name without the project folder, and the kernel needs one it can open.
    if (!p.FileName.Empty()) ResolveProjectFileName(p.FileName, 255);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, TReliefLogic(p.Logic), true,
        [&](TProgress& pr) {
            // The stored name already belongs to the stored shape, so no choice between file slots
            // is needed as in the edit.
            return RasterizePatternInContour(p.FileName.view(), SettingsOf(p),
                                             TReliefLogic(p.Logic), pr);
        },
        progress);
}

void EditPatternInContourObject(uint8_t create) {
    TPatternEdit e;
    // The rows keep pointers and references into e.p. They stay valid because NewValues and Take
    // assign to the same object instead of replacing it.
    TFeatureMUSTFL& p = e.p;
    // The frame changes this copy through d.Logic; p.Logic does not follow, so WriteLine has to
    // carry the value over.
    TReliefLogic logic = TReliefLogic(p.Logic);
    TGeneratorDialog d;
    d.Code = kPatternInContourCode;
    d.Title = 3446;
    d.OkIcon = "1_VTRMUSTER32";
    d.BelowInfoBox = true;
    d.Logic = &logic;
    // Builds the action of a stepper row. The returned lambda outlives this call, so it copies the
    // limits and refers to the value alone, which lives in p.
    const auto stepper = [](int16_t text, float& value, float lo, float hi, float step) {
        return [text, &value, lo, hi, step] {
            uint8_t result = 0;
            StepperDialogFloat(GetText(text, -39), 6, value, lo, hi, step, result);
        };
    };
    d.Rows = {
        {3462,
         "Relief",
         ' ',
         nullptr,
         [&e, &p] {
             // Switching there and back restores the shape: 4 becomes relief copies with 4
             // remembered, and the next click gives 4 again.
             if (p.Int1 == kPatternReliefCopies) {
                 p.Int1 = e.remembered;
             } else {
                 e.remembered = p.Int1;
                 p.Int1 = kPatternReliefCopies;
             }
         },
         {},
         // Every pass of the menu describes this row first: the info box follows the shape.
         [&e, &p](Str255& text, const char*&) {
             e.ShowInfoBox();
             text = GetText(3462, -39) + ":" +
                    GetText(p.Int1 == kPatternReliefCopies ? 697 : 3461, -39).view();
         }},
        {3463,
         "Parameter",
         ' ',
         nullptr,
         [&e, &p] {
             if (p.Int1 != kPatternReliefCopies) {
                 ChoosePatternShape(p.Int1);
                 return;
             }
             // A local name takes the answer, so a cancelled choice leaves the earlier relief in
             // place.
             Str255 name;
             if (AskReliefFile(name)) e.relief = name;
         },
         {},
         [&e, &p](Str255& text, const char*& icon) {
             if (p.Int1 == kPatternReliefCopies) {
                 text = Str255(GetText(697, -39).str() + ":\"" + BareFileName(e.relief) + "\"");
                 icon = "Relief";
             } else {
                 text = Str255(GetText(3463, -39).str() + ":#" + std::to_string(p.Int1));
             }
         }},
        {1951, "1_VTRSVERLAUF32", ' ', nullptr,
         [&e, &p] {
             const int16_t kind = PatternShapeProfileKind(p.Int1);
             if (kind < 0) return;
             Str255& name = kind == 1 ? e.profile1 : e.profile0;
             // The chooser receives the edit's own info box, which ShowInfoBox has open for shapes
             // with a profile.
             ChooseProfileCurve(name, e.box, kind);
         },
         [&p] { return ProfileShape(p.Int1) ? int16_t(257) : kInactiveEntry; }},
        {3407, "_FORMABSTX", ':', &p.SpacingX, stepper(3407, p.SpacingX, 0.1f, 100, 0.5f), {}},
        {3408, "_FORMABSTY", ':', &p.SpacingY, stepper(3408, p.SpacingY, 0.1f, 100, 0.5f), {}},
        {3447, "_FORMDABSTX", ' ', nullptr, [&p] { AskPatternGridValues(p); }, {}},
        {1000,
         "DreheWagger",
         ':',
         &p.Angle,
         [&p, stepper] {
             // For copies the row opens a dialog that also asks whether they turn along; other
             // shapes get the plain angle stepper, built and run at once.
             if (p.Int1 == kPatternReliefCopies)
                 AskPatternCopyRotation(p);
             else
                 stepper(1000, p.Angle, -180, 360, 1)();
         },
         {}},
        BaseHeightRow(p.BaseHeight),
        {2752,
         "1_VTRUMKONT32",
         ' ',
         nullptr,
         [&p] { p.Int3 = p.Int3 == 1 ? 0 : 1; },
         {},
         [&p](Str255& text, const char*&) {
             text = GetText(2752, -39) + ":" + YesNoLabel(p.Int3).view();
         }},
    };
    d.NewValues = [&e, &logic] {
        e.p = NewPatternValues();
        e.remembered = 1;
        e.relief = e.profile1 = e.profile0 = Str255();
        logic = TReliefLogic(e.p.Logic);
    };
    d.ReadValues = [&e, &logic](int32_t n) {
        e.Take(ReadFeatureMUSTFL(n));
        // Taken after the values are read, since the frame shows and changes this copy.
        logic = TReliefLogic(e.p.Logic);
    };
    d.AcceptPreview = [&e, &p] { return ShapeFileReady(p.Int1, e.CurrentFile()); };
    d.AcceptOk = d.AcceptPreview;
    d.AfterMenu = [&e](bool) { e.CloseInfoBox(); };
    d.Kernel = [&e](TProgress& progress, TReliefLogic l, bool) {
        return RasterizePatternInContour(e.CurrentFile().view(), SettingsOf(e.p), l, progress);
    };
    d.WriteLine = [&e, &logic](bool ownGrid) {
        // A copy is changed for storing, so the edit goes on with its own names and folders
        // intact.
        TFeatureMUSTFL stored = e.p;
        stored.Logic = int16_t(logic);
        stored.FileName = e.CurrentFile();
        if (!stored.FileName.Empty()) StripProjectFolder(stored.FileName, 255);
        WriteFeatureMUSTFL(WorkFile(kVekAR1).view(), stored, ownGrid);
    };
    // The callbacks refer to locals of this function, so the frame must be done with them when
    // this call returns.
    RunGeneratorEdit(d, create);
}

} // namespace vumo
