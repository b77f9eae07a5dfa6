// The mirror surface as a relief object: its edit entry on the common generator frame (the
// profile in an info box above the menu, its values, the method menu), its recompute entry, and
// the kernel run on the working relief that both share.
#include "platform/D_Fenster.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HInputBoxes.h"
#include "platform/HMessages.h"
#include "platform/SharedDialogs.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefInspect.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/MirrorSurface.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/QuietFiles.h"

#include <string>

namespace vumo {

namespace {

constexpr int16_t kMirrorSurfaceCode = -994;
constexpr int16_t kNoProfileText = 2693;
// The rows of the dialog whose texts follow a value that is no number.
constexpr size_t kMethodRow = 4, kScaleZRow = 5, kScaleXRow = 6, kFrameRow = 7;

// Several methods share one text and differ by their number: code 34 gives the text with " 2"
// after it, code 1 the text alone because its number is 0.
Str255 MethodName(int16_t code) {
    const TMirrorMethodEntry& e = MirrorMethodEntry(code);
    std::string text = GetText(e.Text, -39).str();
    if (e.Number > 0) text += " " + std::to_string(e.Number);
    return Str255(text);
}

// The method menu at the right screen edge above the mouse; the chosen entry's code.
void ChooseMirrorMethod(uint8_t& method) {
    TIconMenu menu;
    InitGeneratorMenu(menu);
    menu.x = Win.ScreenMaxX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = "Methode";
    // Counts the entries filled in and afterwards serves as the upper limit for a valid result.
    int i = 0;
    for (const TMirrorMethodEntry& e : kMirrorMethods) {
        menu.texts[i] = MethodName(e.Code).view();
        menu.keys[i] = e.Icon;
        menu.states[i] = e.State;
        ++i;
    }
    menu.result = 1;
    ShowGeneratorMenu(menu);
    // Results count from 1 while the table counts from 0: result 2 picks index 1, code 18. A
    // result outside the table leaves the method as it was. The largest code, 130, still fits the
    // unsigned byte.
    if (menu.result >= 1 && menu.result <= i)
        method = uint8_t(kMirrorMethods[size_t(menu.result - 1)].Code);
}

// The profile the kernel reads: the chosen file as a path file in "SPVERL.TMP".
bool UseProfile(const Str255& name) {
    // A file of one byte or less counts as empty, and nothing is copied then.
    if (name.Empty() || FileSizeBytesQ(name.view()) <= 1) return false;
    return CopyProfileAsPathFile(name.view(), WorkFile(kChosenProfileFile).view());
}

} // namespace

// The profile must already be in its work file, which both callers see to with UseProfile.
// Contours are read before the grid is begun, so a failure up to there leaves no grid to free.
TGeneratorEnd RasterizeMirrorSurface(const TFeatureSPIEGF& values, bool, TProgress& progress) {
    TGeneratorEnd none; // no grid made: nothing combined, no cache
    std::vector<TVectorRecord> records;
    TExtentsPairH2R bounds{};
    if (ReadSelectionWithBounds(WorkFile(kVekAR1).view(), records, bounds) !=
        TGeneratorInputError::None)
        return none;
    TReliefHeader header;
    TGeneratorGrid grid;
    if (!BeginReliefGenerator(header, grid)) return none;
    TProfileCurve profile;
    LoadProfileCurve(WorkFile(kChosenProfileFile).view(), profile);
    // Scales the curve in memory; the work file keeps the unscaled profile, so a repeated run does
    // not scale twice.
    ScaleMirrorProfile(profile, values.ScaleZ, values.ScaleX);
    const TContourDistanceError e =
        RasterizeMirrorSurfaceGrid(records, bounds, values, profile, View.WorkArea, grid, progress);
    // Once the grid exists, each failure has to free it. A cancel is reported in the returned
    // result, another error through the pending error code.
    if (e != TContourDistanceError::None) {
        FreeGeneratorGrid(grid);
        if (e == TContourDistanceError::Cancelled)
            none.Combine.Error = TCombineError::Cancelled;
        else
            // Too many sampled points: the code 4 that the offset engine shares.
            PendingErrorCode = Code(ErrorCode::OffsetDiskError);
        return none;
    }
    return EndReliefGenerator(grid, 0, values.Logic, WorkGeneratorFiles(), progress);
}

// The profile is fetched inside the kernel callback, so it is needed just when the steps really
// run the kernel.
void RecomputeMirrorSurfaceObject(int32_t n) {
    TFeatureSPIEGF p = ReadFeatureSPIEGF(n);
    // Leaves before the file name is resolved or any progress display is made.
    if (IsReliefLogicInactive(p.Logic)) return;
    // Counterpart of StripProjectFolder in WriteLine: the name is stored without the project
    // folder and needs it back before the file is opened.
    ResolveProjectFileName(p.Profile, 255);
    TScreenProgress progress;
    bool missing = false;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            // The callback can return nothing but a generator result, so the lack of a usable
            // profile is noted in a flag and told to the user after the steps have ended.
            if (!UseProfile(p.Profile)) {
                missing = true;
                return TGeneratorEnd{};
            }
            return RasterizeMirrorSurface(p, false, pr);
        },
        progress);
    if (missing) ShowFileProblem(p.Profile.view());
}

// The callbacks share p, the two shown floats, the info box and the two flags, all of them locals
// that live until RunGeneratorEdit has returned.
void EditMirrorSurfaceObject(uint8_t create) {
    TFeatureSPIEGF p;
    // Copies of the byte fields in p; whatever changes GapStep or SmoothingPasses must call shown
    // afterwards, or the menu displays the old numbers.
    float gap = 2, passes = 0; // the menu shows numbers as floats
    TPopupWindow box{};
    bool boxOpen = false, confirmed = false;
    auto openBox = [&] {
        // The box is opened first because EnsureProfileFile is handed it together with the profile
        // name.
        OpenGeneratorInfoBox(2, box);
        boxOpen = true;
        EnsureProfileFile(p.Profile, 255, box, ProfileKindRising);
    };
    auto shown = [&] { gap = float(p.GapStep), passes = float(p.SmoothingPasses); };
    // Serves twice: the kernel asks it before a run, and OK is accepted just when it returns true.
    auto haveProfile = [&] {
        if (!p.Profile.Empty()) return true;
        ShowInfo(GetText(kNoProfileText, -39));
        return false;
    };
    TGeneratorDialog d;
    d.Code = kMirrorSurfaceCode;
    d.Title = 4259; // the catalogue's 1371 is the stamp dialog's title
    d.OkIcon = "1_VTRSPIEGEL32";
    d.BelowInfoBox = true;
    d.Logic = &p.Logic;
    // Positions 4 to 7 must agree with the row constants above, through which the descriptions are
    // attached. The gap row steps through 1 to 9 and then returns to 1, so it does not reach 0.
    d.Rows = {
        {1951,
         "1_VTRSVERLAUF32",
         ' ',
         nullptr,
         [&] {
             ChooseProfileCurve(p.Profile, ProfileKindRising);
             if (boxOpen) ShowProfilePreview(p.Profile.view(), box);
         },
         {}},
        {1969,
         "1_VTRGRUNDH32",
         ':',
         &p.BaseHeight,
         [&] { AskReliefHeight(12, GetText(1969, -39), p.BaseHeight); },
         {}},
        {1974,
         "1_VTRINTERPOL32",
         ':',
         &gap,
         [&] { p.GapStep = uint8_t(p.GapStep >= 9 ? 1 : p.GapStep + 1), shown(); },
         {}},
        {2163,
         "1_VTRGL\x8E"
         "TTEN32",
         ':',
         &passes,
         [&] {
             // Steps through 0 to 5: after 5 comes 0, which means no smoothing.
             p.SmoothingPasses = uint8_t(p.SmoothingPasses >= 5 ? 0 : p.SmoothingPasses + 1),
             shown();
         },
         {}},
        {1030, "1_SPMETHODE00", ':', nullptr, [&] { ChooseMirrorMethod(p.Method); }, {}},
        {712,
         "1_VTRSKALZ32",
         ' ',
         nullptr,
         [&] { SliderDialog(20, Str255(GetText(712, -39).str() + " Z"), p.ScaleZ, 0, 10); },
         {}},
        {712,
         "1_VTRSKALX32",
         ' ',
         nullptr,
         [&] { SliderDialog(22, Str255(GetText(712, -39).str() + " X"), p.ScaleX, 0, 10); },
         {}},
        {2752,
         "1_VTRUMKONT32",
         ':',
         nullptr,
         [&] { p.SurroundFrame = p.SurroundFrame != 0 ? 0 : 1; },
         {}},
    };
    // Appends to the text the row already has. The descriptions capture this helper by copy, so
    // each carries its own.
    auto add = [](Str255& text, const std::string& more) { text = Str255(text.str() + more); };
    d.Rows[kMethodRow].Describe = [&, add](Str255& text, const char*& icon) {
        add(text, ":" + MethodName(p.Method).str());
        // Points into the constant method table, so no string has to be kept for it.
        icon = MirrorMethodEntry(p.Method).Icon;
    };
    d.Rows[kScaleZRow].Describe = [&, add](Str255& text, const char*&) {
        add(text, " Z:" + FormatFloat(0, 3, p.ScaleZ).str());
    };
    d.Rows[kScaleXRow].Describe = [&, add](Str255& text, const char*&) {
        add(text, " X:" + FormatFloat(0, 3, p.ScaleX).str());
    };
    d.Rows[kFrameRow].Describe = [&, add](Str255& text, const char*&) {
        add(text, ":" + YesNoLabel(p.SurroundFrame).str());
    };
    d.NewValues = [&] {
        // The values of the last confirmed dialog, written by Confirmed below. The profile name is
        // not among them; openBox has it filled in.
        const TMirrorSurfaceSettings s = ReadGroup<TMirrorSurfaceSettings>();
        p = TFeatureSPIEGF{};
        // A group never written (all zero) would make flat objects: the dialog's own values then.
        if (s.GapStep == 0 && s.ScaleZ == 0 && s.ScaleX == 0) {
            shown();
            openBox();
            return;
        }
        p.BaseHeight = s.ExtraHeight;
        p.ScaleZ = s.ScaleZ;
        p.ScaleX = s.ScaleX;
        p.Logic = s.Logic;
        p.GapStep = s.GapStep;
        p.Method = s.Method;
        p.SmoothingPasses = s.SmoothingPasses;
        p.SurroundFrame = s.SurroundFrame;
        // Comes after the fields are set, since it copies two of them into the floats on display.
        shown();
        openBox();
    };
    d.ReadValues = [&](int32_t n) {
        // The record replaces p as a whole, so the name is resolved and the floats are refreshed
        // before the box uses the profile.
        p = ReadFeatureSPIEGF(n);
        ResolveProjectFileName(p.Profile, 255);
        shown();
        openBox();
    };
    d.Kernel = [&](TProgress& progress, TReliefLogic logic, bool) {
        // A missing name is told to the user by haveProfile. A file that cannot be used ends the
        // run with an empty result.
        if (!haveProfile() || !UseProfile(p.Profile)) return TGeneratorEnd{};
        // The run works on a copy, so a logic passed in for this run does not change the object's
        // own logic in p.
        TFeatureSPIEGF run = p;
        run.Logic = logic;
        return RasterizeMirrorSurface(run, true, progress);
    };
    d.AcceptOk = haveProfile;
    d.Confirmed = [&] {
        // Read after the dialog has closed, where it decides what DeleteTempProfile is told.
        confirmed = true;
        TMirrorSurfaceSettings s{};
        s.ExtraHeight = p.BaseHeight;
        s.ScaleZ = p.ScaleZ;
        s.ScaleX = p.ScaleX;
        s.Logic = p.Logic;
        s.GapStep = p.GapStep;
        s.Method = p.Method;
        s.SmoothingPasses = p.SmoothingPasses;
        s.SurroundFrame = p.SurroundFrame;
        WriteGroup(s);
    };
    d.WriteLine = [&](bool ownGrid) {
        // Only the copy loses the project folder; p keeps the full name, which DeleteTempProfile
        // needs at the end.
        TFeatureSPIEGF stored = p;
        StripProjectFolder(stored.Profile, 255);
        WriteFeatureSPIEGF(WorkFile(kVekAR1).view(), stored, ownGrid);
    };
    RunGeneratorEdit(d, create);
    // Neither NewValues nor ReadValues opened the box, so there is nothing to close and no profile
    // to tidy up.
    if (!boxOpen) return;
    DeleteTempProfile(create == 1, confirmed ? 1 : 0, p.Profile.view());
    ClosePopup(box);
}

} // namespace vumo
