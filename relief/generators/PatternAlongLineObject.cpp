// The pattern along a line as a relief object: the edit entry on the common generator frame
// (element or relief file, shape, profile, spacing and its mode, turn, sizes and their course,
// base height, combine mode) with an info box that follows the shape, the shape chooser, the size
// dialog, its recompute entry and the kernel run on the paths of "VekAR1.TMP".
#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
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
#include "relief/generators/PatternAlongLine.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/ShapeChooser.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <string>

namespace vumo {

namespace {

constexpr int16_t kPatternLineCode = -960;
constexpr int16_t kTooMuchDataText = 1097;
constexpr int16_t kNoReliefText = 3464;
constexpr int16_t kNoProfileText = 2693;
// What the profile row reports about itself: kUsed while ProfileName gives a slot for the shape,
// kUnused for round elements and relief copies.
constexpr int16_t kUsed = 17, kUnused = 19;
constexpr int16_t kBoxRow = 6;

// The three shape tests share their borders, so 1 to 57 falls into them without gap or overlap: 5
// is round, 6 and 23 are bands, 24 is a motif. The number -1 of a relief copy fails all three, so
// callers compare it with kPatternLineRelief themselves.
bool IsRoundShape(int16_t shape) {
    return shape >= 1 && shape < kPatternLineFirstBand;
}
bool IsBandShape(int16_t shape) {
    return shape >= kPatternLineFirstBand && shape < kPatternLineFirstMotif;
}
bool IsMotifShape(int16_t shape) {
    return shape >= kPatternLineFirstMotif && shape <= kPatternLineShapes;
}

// Gives the general-purpose fields of the stored line their meaning for the kernel. The edit
// dialog and the recompute both go through here, so a field moved here must move in the dialog
// rows too. Nothing is checked for range; the kernel copes with odd modes and shapes itself.
TPatternLineSettings SettingsOf(const TFeatureMUSTLI& p) {
    TPatternLineSettings s;
    s.Shape = p.Int1;
    s.Spacing = p.Number1;
    s.SpacingMode = p.Balancing;
    s.Size = p.Number2, s.Size2 = p.Number3, s.Size3 = p.Number4;
    s.SizeCourse = p.Int2;
    s.SizeFactor = p.Number5;
    // Only 'J' turns the elements; any other character counts as no.
    s.Turn = p.Rotate == 'J';
    s.BaseHeight = p.BaseHeight;
    return s;
}

// What the kernel's fill makes of a failed run: nothing combined.
TGeneratorInputError Refused() {
    // Replaces the None that the run set at its start. A message, where there is one, has to be
    // shown by the caller beforehand.
    PendingErrorCode = Code(ErrorCode::Cancelled);
    return TGeneratorInputError::CannotOpen;
}

// A cancelled run passes through without a message. Failed is reported as too much data, which
// suits elements that could not be filled; a failed relief copy is a file problem and must be
// caught before it gets here.
TGeneratorInputError FromEnd(TPatternLineEnd end) {
    switch (end) {
    case TPatternLineEnd::Done:
        return TGeneratorInputError::None;
    case TPatternLineEnd::Cancelled:
        return TGeneratorInputError::Cancelled;
    default:
        ShowInfo(GetText(kTooMuchDataText, -39));
        return Refused();
    }
}

// The dialog's state: the values of the line and one file name per kind of file, so that
// switching shapes keeps each.
struct TPatternLineDialog {
    // P.Int1, the shape, decides which of the file names below is in force. P.FileName itself is
    // only what was last loaded and goes stale once another file is chosen.
    TFeatureMUSTLI P;
    TReliefLogic Logic = 1;
    Str255 Relief, BandProfile, MotifProfile;
    TPopupWindow Box{};
    bool BoxOpen = false;

    // Points at the slot of the current shape, or null when the shape takes no profile. The answer
    // follows P.Int1, so it has to be fetched again after the shape changes.
    Str255* ProfileName() {
        return IsBandShape(P.Int1) ? &BandProfile : IsMotifShape(P.Int1) ? &MotifProfile : nullptr;
    }
    void NewValues() {
        P = TFeatureMUSTLI{};
        // The combine mode is edited in Logic, outside P, and is put back into the line only when
        // that is written.
        Logic = uint8_t(P.Logic & 0xFF);
        Relief = BandProfile = MotifProfile = Str255();
    }
    void ReadValues(int32_t n) {
        // P has to be read first, because its shape selects the slot that receives the one stored
        // file name. The other slots stay empty, and a round element's name remains in P.FileName.
        P = ReadFeatureMUSTLI(n);
        Logic = uint8_t(P.Logic & 0xFF);
        Relief = BandProfile = MotifProfile = Str255();
        // A relief name is taken as it stands, while a profile name is resolved against the
        // project folder below; this mirrors how the two are stored.
        if (P.Int1 == kPatternLineRelief) Relief = P.FileName;
        if (Str255* profile = ProfileName()) {
            *profile = P.FileName;
            if (!profile->Empty()) ResolveProjectFileName(*profile, 255);
        }
    }
    // The box shows the relief file or the profile of the shape; round elements need neither.
    void ShowShapeInfo() {
        const int16_t shape = P.Int1;
        if (IsRoundShape(shape)) {
            if (BoxOpen) ClosePopup(Box);
            BoxOpen = false;
            return;
        }
        const Str255* profile = ProfileName();
        // A number outside the known shapes leaves the box as it is.
        if (shape != kPatternLineRelief && profile == nullptr) return;
        // An open box is reused when the shape changes, so it must not be opened a second time;
        // BoxOpen is what keeps opening and closing in pairs.
        if (!BoxOpen) OpenGeneratorInfoBox(2, Box);
        BoxOpen = true;
        if (shape == kPatternLineRelief) {
            TExtentsPair extents{};
            GetReliefFileExtentsAtZero(Relief.view(), extents);
            ShowReliefInfoBox(Box, Relief, Relief.view(), extents);
        } else if (!profile->Empty()) {
            ShowProfilePreview(profile->view(), Box);
        } else {
            // With no profile chosen there is nothing to preview, so the title strip of the reused
            // box is drawn again with an empty text.
            HideMouseCursor();
            DrawTitleBarGradient(int16_t(Box.x1 + 2), int16_t(Box.y1 + 2), int16_t(Box.x2 - 2),
                                 int16_t(Box.y1 + 22), Str255());
        }
    }
    // Preview and OK need the file of the shape.
    bool FileChosen() {
        if (P.Int1 == kPatternLineRelief) {
            if (!Relief.Empty() && FileExistsWild(Relief.view())) return true;
            ShowInfo(GetText(kNoReliefText, -39));
            return false;
        }
        const Str255* profile = ProfileName();
        // No slot means that the shape needs no profile, so round elements pass without any file.
        if (profile == nullptr || (!profile->Empty() && FileExistsWild(profile->view())))
            return true;
        ShowInfo(GetText(kNoProfileText, -39));
        return false;
    }
    // The file the line stores: that of the shape; round elements keep the name they had.
    Str255 FileName() {
        if (P.Int1 == kPatternLineRelief) return Relief;
        if (const Str255* profile = ProfileName()) return *profile;
        return P.FileName;
    }
};

} // namespace

TGeneratorEnd RasterizePatternAlongLine(const TPatternLineSettings& s, std::string_view fileName,
                                        TReliefLogic logic, TProgress& progress) {
    // Clears what an earlier run left, so that a code found afterwards belongs to this run.
    PendingErrorCode = Code(ErrorCode::None);
    const bool copies = s.Shape == kPatternLineRelief;
    TProfileCurve profile;
    if (IsBandShape(s.Shape) || IsMotifShape(s.Shape)) {
        const std::vector<TH2RRecord> points = ReadProfilePoints(fileName);
        // One point makes no curve, so a file with fewer than two is treated like a missing one.
        // This ends the run before the grid kernel is started.
        if (fileName.empty() || points.size() < 2) {
            ShowFileProblem(fileName);
            return TGeneratorEnd{};
        }
        BuildProfileCurve(points, profile, 1, 1);
    }
    return RunSelectionGridKernel(
        logic, progress,
        [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records, const TExtentsPairH2R&) {
            std::vector<TLinePosition> positions;
            // All positions are worked out before anything is stamped, so a refusal leaves the
            // grid untouched. For example, a 60 mm path at a spacing of 0.01 in rounded mode has
            // 6000 steps and 6001 positions, above the cap of 5000.
            switch (BuildLinePositions(records, s.Spacing, s.SpacingMode, s.SizeCourse,
                                       s.SizeFactor, positions)) {
            case TLinePositionError::None:
                break;
            case TLinePositionError::TooManyPositions:
                ShowInfo(GetText(kTooMuchDataText, -39));
                return Refused();
            // Too few records or a spacing not above 0: the run is refused without a message from
            // here.
            default:
                return Refused();
            }
            if (!copies)
                return FromEnd(RasterizeLineElements(positions, s, profile, grid, progress));
            // The copies are taken from a work copy of the relief file.
            const Str255 work = WorkFile(kRelief2File);
            TExtentsPair extents{};
            // An empty name counts as unreadable without a copy being tried. The copy must exist
            // before its extents are read, and the extents are needed to centre each stamped copy.
            const TReliefKernelError made =
                fileName.empty() ? TReliefKernelError::CannotRead
                                 : MakeReliefWorkCopy(fileName, work.view(), progress);
            // Tested ahead of the failure below, which would otherwise report a cancelled copy as
            // a problem with the file.
            if (made == TReliefKernelError::Cancelled) return TGeneratorInputError::Cancelled;
            const TPatternLineEnd end =
                made != TReliefKernelError::None ||
                        GetReliefFileExtentsAtZero(work.view(), extents) != TReliefKernelError::None
                    ? TPatternLineEnd::Failed
                    : RasterizeLineReliefCopies(positions, s, extents, work.view(), grid, progress);
            // Failure is handled here rather than by FromEnd, so that the message concerns the
            // relief file and not the amount of data.
            if (end != TPatternLineEnd::Failed) return FromEnd(end);
            ShowFileProblem(fileName);
            return Refused();
        });
}

// All three sizes are asked whatever the shape, although band elements and motifs use only the
// first and round elements the first two.
void AskPatternSizes(float& size, float& size2, float& size3) {
    TDialogItem items[20];
    float* values[] = {&size, &size2, &size3};
    const int16_t texts[] = {3455, 3456, 3457};
    for (int i = 0; i < 3; ++i)
        SetDialogItem(items[i], GetText(texts[i], -39), 'S', *values[i], 0.1f, 10, 8, 3);
    WaitMouseRelease(); // the click that chose the entry is not the dialog's
    ParamDialogEx(GetText(3447, -39), items, 3, Str255(), 0, 0, 5);
    // The items hold their own values, so returning here leaves the caller's sizes as they were.
    if (DialogEndCode(items) == EndCancel) return;
    for (int i = 0; i < 3; ++i) *values[i] = items[i].value;
}

void RecomputePatternAlongLineObject(int32_t n) {
    const TFeatureMUSTLI p = ReadFeatureMUSTLI(n);
    Str255 file = p.FileName;
    // Profiles are stored without the project folder, so the name must be completed before the
    // kernel opens it. An empty name stays empty: round elements ignore it, and the other shapes
    // report it as a missing file.
    if (!file.Empty()) ResolveProjectFileName(file, 255);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, uint8_t(p.Logic & 0xFF), true,
        [&](TProgress& pr) {
            return RasterizePatternAlongLine(SettingsOf(p), file.view(), uint8_t(p.Logic & 0xFF),
                                             pr);
        },
        progress);
}

void EditPatternAlongLineObject(uint8_t create) {
    // The rows and hooks below hold references into v, so it has to live until RunGeneratorEdit
    // returns.
    TPatternLineDialog v;
    // NewValues and ReadValues assign into v.P in place, which keeps this reference and the rows
    // bound to it valid after a load.
    TFeatureMUSTLI& p = v.P;
    const auto text = [](int16_t n) { return GetText(n, -39).str(); };
    const auto number = [](float x) { return FormatFloat(0, 3, x).str(); };
    // Builds a row with a fixed icon: the icon argument of the text function is left alone, and
    // the text is made anew at each call.
    const auto row = [](const char* icon, std::function<void()> act,
                        std::function<std::string()> shown) {
        return TGeneratorRow{
            0, icon, ' ', nullptr, std::move(act), {}, [shown](Str255& t, const char*&) {
                t = Str255(shown());
            }};
    };
    const auto stepper = [](int16_t title, float& value, float lo, float hi, float step) {
        // The capture refers to the caller's field itself, not to a copy, so the value passed to
        // stepper must outlive the menu. The result is not looked at, as the dialog works on the
        // field directly.
        return [title, &value, lo, hi, step] {
            uint8_t result = 0;
            StepperDialogFloat(GetText(title, -39), kBoxRow, value, lo, hi, step, result);
        };
    };
    // Indexed by TLineSpacingMode, so the order must follow its values 0 to 3.
    static constexpr int16_t kSpacingModeTexts[] = {3318, 2000, 3319, 3320};
    // The menu sets the value after the colon apart itself: no tab before it.
    static constexpr const char* kCourses[] = {"1 - 1 - 1", "1 < 2 < 3", "1 < 2 > 3"};

    TGeneratorDialog d;
    d.Code = kPatternLineCode;
    d.Title = 3465;
    d.OkIcon = "1_MUSTERLIN32";
    d.Logic = &v.Logic;
    d.BelowInfoBox = true;
    TGeneratorRow relief = row(
        "Relief",
        [&v] {
            // Relief copies and elements share the one shape number, so switching back from a
            // relief starts at shape 1 and not at the element shown before. The file names are
            // kept.
            v.P.Int1 = v.P.Int1 == kPatternLineRelief ? int16_t(1) : kPatternLineRelief;
            v.ShowShapeInfo();
        },
        [&p, text] { return text(3462) + ":" + text(p.Int1 == kPatternLineRelief ? 697 : 3461); });
    // The relief file or the element's shape number, with the icon of what it chooses.
    TGeneratorRow shape{0,
                        "Parameter",
                        ' ',
                        nullptr,
                        [&v] {
                            if (v.P.Int1 == kPatternLineRelief) {
                                Str255 chosen;
                                // Without a choice the earlier relief name stays.
                                if (AskReliefFile(chosen)) v.Relief = chosen;
                            } else {
                                ChoosePatternLineShape(v.P.Int1);
                            }
                            v.ShowShapeInfo();
                        },
                        {},
                        [&v, text](Str255& t, const char*& icon) {
                            // This row is written out instead of using row because its icon
                            // changes along with its text.
                            const bool copies = v.P.Int1 == kPatternLineRelief;
                            t = Str255(copies ? text(697) + ":\"" +
                                                    FileNameWithoutExt(v.Relief.view()).str() + "\""
                                              : text(3463) + ":#" + std::to_string(v.P.Int1));
                            icon = copies ? "Relief" : "Parameter";
                        }};
    d.Rows = {
        relief,
        shape,
        {1951, "1_VTRSVERLAUF32", ' ', nullptr,
         [&v] {
             Str255* profile = v.ProfileName();
             if (profile == nullptr) return;
             // Band elements and motifs ask for different kinds of profile, which is why each has
             // its own slot.
             const int16_t kind = IsBandShape(v.P.Int1) ? ProfileKindRising : ProfileKindFalling;
             // The pointer leads into v, so the choice lands in the slot of the current shape; the
             // box is then drawn again to show it.
             if (ChooseProfileCurve(*profile, v.Box, kind)) v.ShowShapeInfo();
         },
         [&v] { return v.ProfileName() ? kUsed : kUnused; }},
        row("MassX", stepper(1038, p.Number1, 0.01f, 1000, 1),
            [&p, text, number] { return text(3466) + ":" + number(p.Number1); }),
        row(
            "_RELKETTEAUSGL",
            [&p] { p.Balancing = p.Balancing >= 0 && p.Balancing < 3 ? p.Balancing + 1 : 0; },
            [&p, text] {
                // A mode outside 0 to 3 is shown as mode 0, which is also how the kernel places
                // it, and the next click sets it to 0.
                return text(3326) + ":" +
                       text(kSpacingModeTexts[p.Balancing >= 0 && p.Balancing <= 3 ? p.Balancing
                                                                                   : 0]);
            }),
        row(
            "DREHEN", [&p] { p.Rotate = p.Rotate == 'J' ? 'N' : 'J'; },
            [&p, text] { return text(3467) + ":" + text(p.Rotate == 'J' ? 100 : 101); }),
        row(
            "MassX", [&p] { AskPatternSizes(p.Number2, p.Number3, p.Number4); },
            [text] { return text(712); }),
        row(
            "MassX", [&p] { p.Int2 = p.Int2 >= 0 && p.Int2 < 2 ? p.Int2 + 1 : 0; },
            [&p, text] {
                // With a factor of 1.5, five positions on an open line get the sizes 1, 1.5, 2,
                // 2.5, 3 in course 1 and 1, 1.5, 2, 1.5, 1 in course 2; course 0 gives all of them
                // 1.5.
                return text(3468) + ":" + kCourses[p.Int2 >= 0 && p.Int2 <= 2 ? p.Int2 : 0];
            }),
        row("MassX", stepper(958, p.Number5, 0.1f, 10, 0.05f),
            [&p, text, number] { return text(3469) + ":" + number(p.Number5); }),
        BaseHeightRow(p.BaseHeight),
    };
    d.NewValues = [&v] { v.NewValues(); };
    d.ReadValues = [&v](int32_t n) { v.ReadValues(n); };
    d.BeforeMenu = [&v] { v.ShowShapeInfo(); };
    // The box is closed however the menu ended. Clearing BoxOpen lets the next menu open it
    // afresh.
    d.AfterMenu = [&v](bool) {
        if (v.BoxOpen) ClosePopup(v.Box);
        v.BoxOpen = false;
    };
    d.AcceptPreview = [&v] { return v.FileChosen(); };
    d.AcceptOk = d.AcceptPreview;
    d.Kernel = [&v](TProgress& progress, TReliefLogic logic, bool) {
        // The name is a temporary that lives until the end of this statement, so its view is valid
        // for the whole run; a view kept in a variable of its own would dangle.
        return RasterizePatternAlongLine(SettingsOf(v.P), v.FileName().view(), logic, progress);
    };
    d.WriteLine = [&v](bool ownGrid) {
        // Works on a copy, so that shortening the profile name for storage leaves the dialog's
        // full names usable.
        TFeatureMUSTLI stored = v.P;
        stored.Logic = v.Logic;
        stored.FileName = v.FileName();
        // Profiles are stored by their name in the project folder, relief files with their folder.
        if ((IsBandShape(stored.Int1) || IsMotifShape(stored.Int1)) && !stored.FileName.Empty())
            StripProjectFolder(stored.FileName, 255);
        WriteFeatureMUSTLI(WorkFile(kVekAR1).view(), stored, ownGrid);
    };
    RunGeneratorEdit(d, create);
}

} // namespace vumo
