// The sculpt generator as a relief object: its edit entry on the common generator frame (a menu of
// sixteen entries whose entries are dimmed by the chosen method), its recompute entry, and the
// kernel run on "VekAR1.TMP" and the working relief.
#include "platform/FileUtils.h"
#include "platform/H3SYS_files.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/Sculpt.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <string>

namespace vumo {

namespace {

// Connects the sculpt kernel to the menu, the object's parameter line and the work files.
// EditSculptObject keeps one TSculptSettings that the dialog's callbacks share by reference: rows
// change it, ReadValues and WriteLine convert it from and to the line, and Kernel runs it.
// RecomputeSculptObject reads the same line and runs without a dialog. Both reach RunSculptKernel,
// which prepares the extra relief a method needs, before RasterizeSculpt fills the grid.
// CheckSculptReliefFile guards the stamp method on both ways.
constexpr int16_t kSculptCode = -958;
constexpr int16_t kTitleText = 4890;
constexpr int16_t kMethodText = 3462;
constexpr int16_t kReliefText = 697;
constexpr int16_t kSmoothText = 3113;
constexpr int16_t kHalfWidthText = 1982;
constexpr int16_t kHalfLengthText = 1983;
constexpr int16_t kPlateauText = 703;
constexpr int16_t kRotationText = 1000;
constexpr int16_t kFollowText = 3467;
constexpr int16_t kYesText = 100;
constexpr int16_t kNoText = 101;
constexpr int16_t kCrestText = 1980;
constexpr int16_t kBaseText = 1969;
// An entry that the chosen method uses, and one it does not (both stay selectable).
constexpr int16_t kUsed = 17;
constexpr int16_t kUnused = 19;
constexpr int16_t kStepperRow = 6;
constexpr int16_t kHeightRow = 12;

std::string Text(int16_t n) {
    return GetText(n, -39).str();
}

std::string Number(float v) {
    return FormatFloat(0, 3, v).str();
}

const char* ZModeName(int16_t mode) {
    // In the program's code page (ä 0x84, ö 0x94).
    switch (mode) {
    case SculptZNone:
        // A hex escape swallows the hex digits that follow it. Here the n ends it, but a letter
        // from a to f right after such a code would need the string split in two.
        return "nichts \x84ndern";
    case SculptZExtent:
        return "Punktausdehnung";
    case SculptZHeight:
        return "H\x94he";
    case SculptZBase:
        return "Grundh\x94he";
    default:
        return "Fehler";
    }
}

// Both pointers refer to string literals, so they stay valid after the label itself is gone; the
// icon is handed on that way.
struct TShapeLabel {
    const char* Name;
    const char* Icon;
};

TShapeLabel ShapeLabel(int16_t shape) {
    switch (shape) {
    case 0:
        return {"Nein", "RelSprung"};
    case 1:
        return {"Linear", "RelLLin"};
    case 2:
        return {"Radius", "_RELLRADIUS"};
    case 4:
        return {"Parabol", "RelLParab"};
    case 5:
        return {"Cubic", "RelLCUBIC"};
    // Shape 3 has no label and shows as "Fehler", like any unknown number.
    default:
        return {"Fehler", "Fehler"};
    }
}

// Runs 0, 1, 2, 4, 5 and back to 0. The number 3 is passed over, and a stored 3 moves on to 4;
// other unknown values start again at 0.
int16_t NextShape(int16_t shape) {
    switch (shape) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
    case 3:
        return 4;
    case 4:
        return 5;
    default:
        return 0;
    }
}

// Serves the method and the Z mode, which both run from 0 to 3. A value outside, such as 7 or -1,
// goes to 0, so one click brings a bad stored number back into range.
int16_t Cycle4(int16_t v) {
    return v >= 0 && v < 3 ? int16_t(v + 1) : int16_t(0);
}

// Changes the setting in place through the reference; the dialog's result code is not passed on.
void Stepper(const Str255& title, float& value, float lo, float hi, float step) {
    uint8_t result = 0;
    StepperDialogFloat(title, kStepperRow, value, lo, hi, step, result);
}

// A row whose text and icon the kind composes; state by the method.
TGeneratorRow Row(const char* icon, std::function<void()> act, std::function<int16_t()> state,
                  std::function<std::string()> text) {
    TGeneratorRow r;
    r.Icon = icon;
    r.Act = std::move(act);
    r.State = std::move(state);
    // Leaves the icon argument alone, so the row keeps the one set above. The text function is
    // moved into the lambda because the parameter ends with this call.
    r.Describe = [text = std::move(text)](Str255& t, const char*&) { t = Str255(text()); };
    return r;
}

// The kernel's own reasons for failing are merged into one here, while a cancel stays apart from a
// failure.
TGeneratorInputError FromSculpt(TSculptError e) {
    switch (e) {
    case TSculptError::None:
        return TGeneratorInputError::None;
    case TSculptError::Cancelled:
        return TGeneratorInputError::Cancelled;
    default: // nothing to combine
        return TGeneratorInputError::CannotOpen;
    }
}

} // namespace

std::string SculptMethodName(int16_t method) {
    switch (method) {
    case SculptPoint:
        return "Punkt";
    case SculptStamp:
        return Text(kReliefText);
    case SculptMirror:
        return "SpiegelS";
    case SculptSmooth:
        return "Smooth";
    default:
        return "Fehler";
    }
}

// The other methods return before the name is touched, so a chosen file survives switching the
// method back and forth. Only the name in the caller's settings is cleared, not the stored line.
bool CheckSculptReliefFile(int16_t method, Str255& name) {
    if (method != SculptStamp) return true;
    if (!name.Empty() && FileExistsWild(name.view())) return true;
    ShowError(Str255("Reliefdatei nicht gefunden!"));
    name = Str255();
    return false;
}

TGeneratorEnd RunSculptKernel(const TSculptSettings& s, TReliefLogic logic, TProgress& progress) {
    // This callback does the method's preparation and then rasterizes. The relief and the stamp
    // are its locals, so they last just as long as the kernel call that uses them.
    const auto fill = [&](TGeneratorGrid& grid, std::vector<TVectorRecord>& records,
                          const TExtentsPairH2R&) {
        TGeneratorGrid relief;
        // Only the smoothing method reads the working relief, so the others skip the loading and
        // pass a null pointer below.
        if (s.Method == SculptSmooth &&
            !LoadReliefGridReversed(WorkFile(kWorkReliefFile).view(), relief))
            return TGeneratorInputError::CannotOpen;
        // The stamp works on a copy of the relief file, left in the work folder.
        TSculptStamp stamp;
        if (s.Method == SculptStamp) {
            const Str255 copy = WorkFile(kRelief2File);
            TExtentsPair extents{};
            // The order matters: the name is tested before copying, and the extents are read from
            // the finished copy, the file that the stamp will place.
            if (s.ReliefFile.Empty() || !FileExistsWild(s.ReliefFile.view()) ||
                MakeReliefWorkCopy(s.ReliefFile.view(), copy.view(), progress) !=
                    TReliefKernelError::None ||
                GetReliefFileExtentsAtZero(copy.view(), extents) != TReliefKernelError::None)
                return TGeneratorInputError::CannotOpen;
            stamp = MakeSculptStamp(copy.view(), extents, progress);
        }
        // The stamp is still empty for the other methods, which do not call it.
        return FromSculpt(RasterizeSculpt(
            records, s, grid, s.Method == SculptSmooth ? &relief : nullptr, stamp, progress));
    };
    // The smoothing method's grid is the relief below, smoothed: never a raster to replay.
    return RunSelectionGridKernel(logic, progress, fill, s.Method == SculptSmooth ? -1 : 0);
}

void RecomputeSculptObject(int32_t n) {
    TSculptSettings s = SculptSettingsFromLine(ReadFeatureSCULPT(n));
    // Stops before the recompute starts when the relief file is gone.
    if (!CheckSculptReliefFile(s.Method, s.ReliefFile)) return;
    TScreenProgress progress;
    // The third argument is false for the smoothing method, whose result must be computed anew
    // from the relief below.
    RecomputeReliefObjectSteps(
        n, s.Logic, s.Method != SculptSmooth,
        [&](TProgress& pr) { return RunSculptKernel(s, s.Logic, pr); }, progress);
}

// The settings live in this function and the callbacks hold references to them, so they may only
// be called until RunGeneratorEdit returns.
void EditSculptObject(uint8_t create) {
    TSculptSettings s;
    const auto usedWhen = [&s](std::function<bool(int16_t)> used) {
        // The test is moved into the inner lambda because the parameter is gone when the state is
        // asked; the settings are referenced, so the state follows the method as it changes.
        return [&s, used = std::move(used)] { return used(s.Method) ? kUsed : kUnused; };
    };
    const auto always = [] { return int16_t(257); };
    TGeneratorDialog d;
    d.Code = kSculptCode;
    d.Title = kTitleText;
    d.OkIcon = "_SCULPING";
    // Points into the settings, so s may be given new values but must stay the same object.
    d.Logic = &s.Logic;
    // The order of the rows counts: the profile row is reached as d.Rows[10] further down, and
    // that index must move with any row added or taken out before it.
    d.Rows = {
        Row(
            "Relief", [&] { s.Method = Cycle4(s.Method); }, always,
            [&] { return Text(kMethodText) + ":" + SculptMethodName(s.Method); }),
        Row(
            "Relief",
            [&] {
                // Unused rows can still be selected, so the action has to test the method itself.
                if (s.Method != SculptStamp) return;
                Str255 chosen;
                // The old name stays when no file is chosen.
                if (AskReliefFile(chosen)) s.ReliefFile = chosen;
            },
            usedWhen([](int16_t m) { return m == SculptStamp; }),
            [&] {
                // Only the bare file name is shown; the settings keep the name as it was chosen.
                return Text(kReliefText) + ":\"" + FileNameWithoutExt(s.ReliefFile.view()).str() +
                       "\"";
            }),
        Row(
            "BAHNGLAE",
            [&] {
                // The lower limit of 0.01 matches the smallest factor that RasterizeSculpt
                // accepts.
                if (s.Method == SculptSmooth)
                    Stepper(GetText(kSmoothText, -39), s.SmoothFactor, 0.01f, 100, 0.1f);
            },
            usedWhen([](int16_t m) { return m == SculptSmooth; }),
            [&] { return Text(kSmoothText) + ":" + Number(s.SmoothFactor); }),
        Row(
            "Relief", [&] { s.ZMode = Cycle4(s.ZMode); }, always,
            [&] { return std::string("3D-Verfahren:") + ZModeName(s.ZMode); }),
        Row(
            "ProjER", [&] { Stepper(GetText(kHalfWidthText, -39), s.HalfWidth, 0.01f, 100, 0.1f); },
            always, [&] { return Text(kHalfWidthText) + ":" + Number(s.HalfWidth); }),
        Row(
            "ProjER",
            [&] { Stepper(GetText(kHalfLengthText, -39), s.HalfLength, 0.01f, 100, 0.1f); }, always,
            [&] { return Text(kHalfLengthText) + ":" + Number(s.HalfLength); }),
        Row(
            "ProjEZ", [&] { Stepper(Str255("H\x94he"), s.Height, 0.01f, 100, 0.1f); }, always,
            [&] { return "Hoehe:" + Number(s.Height); }),
        Row(
            "RelSpiegFla", [&] { Stepper(GetText(kPlateauText, -39), s.Plateau, 0, 0.9f, 0.1f); },
            usedWhen([](int16_t m) { return m != SculptStamp; }),
            [&] { return Text(kPlateauText) + ":" + Number(s.Plateau); }),
        Row(
            "DreheWagger", [&] { Stepper(GetText(kRotationText, -39), s.Rotation, -180, 180, 1); },
            usedWhen([](int16_t m) { return m != SculptPoint; }),
            [&] { return Text(kRotationText) + ":" + Number(s.Rotation); }),
        Row(
            "DREHEN", [&] { s.FollowPath = s.FollowPath == 1 ? 0 : 1; },
            usedWhen([](int16_t m) { return m != SculptPoint; }),
            [&] { return Text(kFollowText) + ":" + Text(s.FollowPath == 1 ? kYesText : kNoText); }),
        Row(
            "", [&] { s.ProfileShape = NextShape(s.ProfileShape); },
            usedWhen([](int16_t m) { return m != SculptStamp; }),
            [&] { return std::string("Verlauf:") + ShapeLabel(s.ProfileShape).Name; }),
        Row(
            "PPosEingabe",
            [&] { Stepper(Str255(Text(kCrestText) + "X"), s.CrestX, -0.9f, 0.9f, 0.1f); },
            usedWhen([](int16_t m) { return m > SculptStamp; }),
            [&] { return Text(kCrestText) + "X " + Number(s.CrestX); }),
        Row(
            "PPosEingabe",
            [&] { Stepper(Str255(Text(kCrestText) + "Y"), s.CrestY, -0.9f, 0.9f, 0.1f); },
            usedWhen([](int16_t m) { return m > SculptStamp; }),
            [&] { return Text(kCrestText) + "Y " + Number(s.CrestY); }),
        Row(
            "GrenzeUnten",
            [&] { AskHeight(GetText(kBaseText, -39), s.BaseHeight, kHeightRow, false); }, always,
            [&] { return Text(kBaseText) + ":" + Number(s.BaseHeight); }),
    };
    // The profile entry's icon is its shape's.
    d.Rows[10].Describe = [&s](Str255& t, const char*& icon) {
        const TShapeLabel l = ShapeLabel(s.ProfileShape);
        t = Str255(std::string("Verlauf:") + l.Name);
        icon = l.Icon;
    };
    // Assigning defaults also resets the logic that d.Logic points at.
    d.NewValues = [&] { s = TSculptSettings(); };
    d.ReadValues = [&](int32_t n) {
        s = SculptSettingsFromLine(ReadFeatureSCULPT(n));
        // The result is not needed here: a missing file is reported and its name cleared, and the
        // user can choose another before pressing OK.
        CheckSculptReliefFile(s.Method, s.ReliefFile);
    };
    // The relief stamp needs its relief: without one OK is refused and no line is written.
    d.AcceptOk = [&] { return CheckSculptReliefFile(s.Method, s.ReliefFile); };
    // Uses the logic handed in by the frame, not the one in the settings.
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        return RunSculptKernel(s, logic, progress);
    };
    d.WriteLine = [&](bool ownGrid) {
        WriteFeatureSCULPT(WorkFile(kVekAR1).view(), SculptLineFromSettings(s), ownGrid);
    };
    // Comes last, once the rows and callbacks are in place.
    RunGeneratorEdit(d, create);
}

} // namespace vumo
