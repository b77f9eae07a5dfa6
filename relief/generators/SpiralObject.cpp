// The spiral as a relief object. It has no contour of its own: the object is anchored by its
// centre, a move and a line to the same point. The edit entry takes no selection when it creates;
// its menu chooses the profile, the centre, the course's values, the closing circles, the base
// height and the combine mode.
#include "platform/FileUtils.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/GeneratorFrame.h"
#include "relief/generators/LineSweep.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/Spiral.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <string>

namespace vumo {

namespace {

// This number goes to RedrawFile after a preview and after the final run, so both redraw the same
// view.
constexpr int16_t kReliefView = 7;
constexpr TColourCode kMarkerColour = 12;
// The index names one marker throughout the edit: PlotViewMarker sets it, EditMarkerPoint moves it
// and RestoreViewMarker takes it back at the end.
constexpr int kCentreMarker = 0;
constexpr int16_t kObjectColour = 13;
// The path kind an edit insists on: a selection for which ScanPathFeatureIds returns another value
// is dropped unedited.
constexpr uint8_t kAnchorPath = 2;
constexpr int16_t kEntryState = 257, kOkState = 33;

// The menu's entries, counted from 1.
enum : int {
    // The numbers are what ShowGeneratorMenu leaves in menu.result, so RunMenu switches on them;
    // SetEntry takes 1 off to reach the menu's slots.
    EntryProfile = 1,
    EntryCentre,
    EntryCourse,
    EntryCircles,
    EntryBase,
    EntryLogic,
    EntryPreview,
    EntryOk
};

// The logic is passed beside p rather than read from it, because the preview runs with the
// inactive flag taken out while the final run uses p.Logic as it stands.
TGeneratorEnd RunKernel(const TFeatureRSCHNE& p, TReliefLogic logic, TProgress& progress) {
    return RasterizeSpiral(p.Profile.view(), SpiralSettingsOf(p), logic, progress);
}

Str255 CircleModeText(char mode) {
    switch (mode) {
    case 'E':
        return GetText(3472, -10);
    case 'J':
        return GetText(3473, -10);
    case 'K':
        return GetText(3474, -10);
    default:
        return GetText(101, -5);
    }
}

// The clicks go round in the order N, J, E, K and back to N, so four clicks restore the start. A
// letter outside these four also goes to N, which brings a damaged value back into the round.
char NextCircleMode(char mode) {
    switch (mode) {
    case 'N':
        return 'J';
    case 'J':
        return 'E';
    case 'E':
        return 'K';
    default:
        return 'N';
    }
}

void SetEntry(TIconMenu& menu, int entry, const std::string& text, std::string_view key,
              int16_t state = kEntryState) {
    // Entries count from 1 and slots from 0, so EntryOk, 8, fills slot 7. Texts are cut to 49
    // characters and keys to 20.
    menu.texts[entry - 1] = std::string_view(text).substr(0, 49);
    menu.keys[entry - 1] = key.substr(0, 20);
    menu.states[entry - 1] = state;
}

std::string Label(int16_t text) {
    return GetText(text, -39).str();
}

// RunMenu calls this before each showing, since the labels carry current values: the circle mode,
// the base height and the logic. A change made in one round is thus visible in the next.
void FillMenu(TIconMenu& menu, const TFeatureRSCHNE& p, bool creating) {
    menu.title = GetText(3368, -39).view();
    SetEntry(menu, EntryProfile, Label(1951), "1_VTRSVERLAUF32");
    SetEntry(menu, EntryCentre, Label(1980), "1_VTRPEINXY32");
    SetEntry(menu, EntryCourse, Label(1410), "AbrSpirale");
    SetEntry(menu, EntryCircles, Label(2950) + ":" + CircleModeText(p.Letter).str(), "AbrKreise");
    SetEntry(menu, EntryBase, Label(1969) + ":" + FormatFloat(0, 3, p.BaseHeight).str(),
             "1_VTRGRUNDH32");
    Str255 logicText, logicIcon;
    GetReliefLogicText(p.Logic, logicText);
    GetReliefLogicIcon(p.Logic, logicIcon);
    SetEntry(menu, EntryLogic, Label(4249) + ":" + logicText.str(), logicIcon.view());
    SetEntry(menu, EntryPreview, Label(3297), "1_VTRANSICHT32");
    SetEntry(menu, EntryOk, Label(creating ? 1950 : 787), "1_MUSTSPIR32", kOkState);
}

// The seven values of the course; a cancelled dialog keeps them all.
void EditCourseValues(TFeatureRSCHNE& p) {
    TDialogItem items[20];
    // The four arrays run in parallel, and their order must stay that of SpiralSettingsOf: start
    // radius, end radius, pitch, start angle, angle step, start height, end height.
    float* values[] = {&p.Number1, &p.Number2, &p.Number3, &p.Number4,
                       &p.Number5, &p.Number6, &p.Number7};
    const int16_t texts[] = {208, 209, 210, 211, 2372, 3470, 3471};
    // Pitch and angle step start at 0.1, not 0. A pitch of 0 would end in NoPitch, and 0.1 degrees
    // is 0.001745 radians, just above the least angle step of 0.0015707963 that BuildSpiralCourse
    // accepts.
    const float low[] = {0, 0, 0.1f, -360, 0.1f, 0, 0};
    const float high[] = {10000, 10000, 100, 360, 30, 100, 100};
    for (int i = 0; i < 7; ++i)
        SetDialogItem(items[i], GetText(texts[i], -39), 'S', *values[i], low[i], high[i], 8, 3);
    WaitMouseRelease(); // the click that chose the entry is not the dialog's
    ParamDialogEx(GetText(215, -39), items, 7, Str255(), 0, 0, 5);
    if (DialogEndCode(items) == EndCancel) return;
    for (int i = 0; i < 7; ++i) *values[i] = items[i].value;
}

void PlotCentre(const TFeatureRSCHNE& p) {
    PlotViewMarker(TH2RRecord{OpMove, p.Centre.X, p.Centre.Y}, kMarkerColour, kCentreMarker,
                   p.Centre.Z);
}

// An inactive object is announced and then shown as if it were active, by clearing the flag for
// this run alone; p.Logic keeps it. The working relief is overwritten here, which is why
// EditSpiralObject takes a snapshot before the menu.
void Preview(const TFeatureRSCHNE& p) {
    if (IsReliefLogicInactive(p.Logic)) ShowInfo(GetText(4244, -39));
    ClearWorkRelief();
    TScreenProgress progress;
    const TGeneratorEnd end = RunKernel(p, TReliefLogic(p.Logic & ~kLogicInactive), progress);
    if (end.Combine.Error == TCombineError::Cancelled)
        PendingErrorCode = Code(ErrorCode::Cancelled);
    RedrawFile(Str255(), kReliefView);
    // The centre is plotted after the redraw, so that it lies on top of the fresh picture.
    PlotCentre(p);
}

// The menu until OK (true) or cancel.
bool RunMenu(TFeatureRSCHNE& p, TPopupWindow& box, bool creating) {
    TIconMenu menu;
    InitGeneratorMenu(menu);
    menu.x = Win.ScreenMaxX;
    menu.y = static_cast<int16_t>(ScreenLayout.GraphicArea.top + kGeneratorMenuBelowInfoBox);
    for (;;) {
        FillMenu(menu, p, creating);
        menu.result = 1;
        ShowGeneratorMenu(menu);
        switch (menu.result) {
        case EntryProfile:
            if (ChooseProfileCurve(p.Profile, ProfileKindFalling))
                ShowProfilePreview(p.Profile.view(), box);
            break;
        case EntryCentre:
            EditMarkerPoint(p.Centre, kCentreMarker, -2);
            break;
        case EntryCourse:
            EditCourseValues(p);
            break;
        case EntryCircles:
            p.Letter = NextCircleMode(p.Letter);
            break;
        case EntryBase:
            AskReliefHeight(12, GetText(1969, -39), p.BaseHeight);
            break;
        case EntryLogic:
            ReliefLogicChoice(0, p.Logic, 1);
            break;
        case EntryPreview:
            // Preview and OK both need a chosen profile. Without one, OK does not leave the menu
            // but starts another round.
            if (GeneratorProfileChosen(p.Profile)) Preview(p);
            break;
        case EntryOk:
            if (GeneratorProfileChosen(p.Profile)) return true;
            break;
        // Every result outside the eight entries counts as cancel.
        default:
            return false;
        }
    }
}

// A fresh selection file holding only the anchor: a move to the centre carrying z (the object's
// number, or 0 for a new one) and a line to the same point.
bool WriteAnchor(const TFeatureRSCHNE& p, float z) {
    const TVectorRecord anchor[2] = {{OpMove, p.Centre.X, p.Centre.Y, z},
                                     {OpLine, p.Centre.X, p.Centre.Y, 0}};
    return WriteSelectionFile(WorkFile(kVekAR1).view(), anchor, 2);
}

// A file without records gives 0, the same Z that WriteAnchor puts into a new object's anchor.
float FirstRecordZ(std::string_view file) {
    std::vector<TVectorRecord> records;
    LoadRecords(file, records);
    return records.empty() ? 0.0f : records.front().Z;
}

// The centre starts in the middle of the work area: from 0 to 200 in X it lies at 100. The other
// values stay at the defaults of the feature.
TFeatureRSCHNE NewValues() {
    TFeatureRSCHNE p;
    p.Centre = TVectorRecord{OpLine, (View.WorkArea.lowerLeft.X + View.WorkArea.upperRight.X) / 2,
                             (View.WorkArea.lowerLeft.Y + View.WorkArea.upperRight.Y) / 2, 0};
    return p;
}

} // namespace

TGeneratorEnd RasterizeSpiral(std::string_view profileName, const TSpiralSettings& s,
                              TReliefLogic logic, TProgress& progress, TSpiralError* error) {
    TGeneratorEnd none;
    // The early returns below leave this value with the caller, so a profile that is too short or
    // a generator that does not begin reads as NoCourse.
    TSpiralError e = TSpiralError::NoCourse;
    if (error) *error = e;
    if (FileSizeBytes(profileName) < 2) {
        ShowFileProblem(profileName);
        return none;
    }
    const Str255 running = WorkFile(kChosenProfileFile);
    CopyProfileAsPathFile(profileName, running.view());
    TProfileCurve curve;
    LoadProfileCurve(running.view(), curve);
    TReliefHeader header;
    TGeneratorGrid grid;
    // From here on the grid has to be ended in one of two ways: freed, or handed to
    // EndReliefGenerator.
    if (!BeginReliefGenerator(header, grid)) return none;
    e = RasterizeSpiralGrid(s, curve, grid, progress);
    if (error) *error = e;
    // In these three cases nothing is combined into the relief. A cancel is passed on in
    // Combine.Error, where the callers look for it; the other two return the default end.
    if (e == TSpiralError::NoPitch || e == TSpiralError::NoCourse || e == TSpiralError::Cancelled) {
        FreeGeneratorGrid(grid);
        if (e == TSpiralError::Cancelled) none.Combine.Error = TCombineError::Cancelled;
        return none;
    }
    // A truncated course is not a failure: the user is told, and the part that fits is combined
    // like a whole one.
    if (e == TSpiralError::Truncated) ShowInfo(GetText(1097, -39));
    return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
}

void RecomputeSpiralObject(int32_t n) {
    const TFeatureRSCHNE p = ReadFeatureRSCHNE(n);
    // The callback uses the profile name it is given, not p.Profile. It borrows p by reference and
    // so must have run before this function returns.
    RecomputeProfileObject(n, p.Logic, p.Profile, [&](std::string_view profile, TProgress& pr) {
        return RasterizeSpiral(profile, SpiralSettingsOf(p), p.Logic, pr);
    });
}

// Create 1 makes a new object and any other value edits the selected one. Both share the menu, but
// only creating runs the kernel here; an edit stores the values and writes the anchor back.
void EditSpiralObject(uint8_t create) {
    const bool creating = create == 1;
    const Str255 selection = WorkFile(kVekAR1);
    TFeatureRSCHNE p = NewValues();
    float key = 0;
    if (creating) {
        if (!CheckWorkReliefPresent()) return;
    } else {
        int32_t n = 0;
        if (ScanPathFeatureIds(selection.view(), 0, n) != kAnchorPath) {
            DropSelection();
            return;
        }
        key = FirstRecordZ(selection.view());
        // Without a feature number the edit goes on with the values of NewValues. The profile name
        // is resolved here and stripped again before storing.
        if (n > 0) {
            p = ReadFeatureRSCHNE(n);
            ResolveProjectFileName(p.Profile, 255);
        }
    }
    TPopupWindow box{};
    OpenGeneratorInfoBox(2, box);
    EnsureProfileFile(p.Profile, 255, box, ProfileKindFalling);
    PlotCentre(p);
    // A grid file left by earlier work must not be taken for this object's own.
    DeleteFileIfExists(WorkFile(kGeneratorGridFile).view());
    SnapshotWorkRelief();
    const bool confirmed = RunMenu(p, box, creating);
    RestoreViewMarker(kCentreMarker);
    FreeViewMarkers();
    ClosePopup(box);
    // This has to come before the final run, or the spiral would be combined with what the last
    // preview left instead of the relief as it was.
    RestoreWorkReliefSnapshot();
    DeleteTempProfile(creating, confirmed ? 1 : 0, p.Profile.view());
    if (confirmed) {
        bool ownGrid = false;
        if (creating) {
            TScreenProgress progress;
            // A cancelled preview may have left its code here; it must not pass for the result of
            // this run.
            PendingErrorCode = Code(ErrorCode::None);
            const TGeneratorEnd end = RunKernel(p, p.Logic, progress);
            if (end.Combine.Error == TCombineError::Cancelled)
                PendingErrorCode = Code(ErrorCode::Cancelled);
            // The object claims a grid only if the cache was written and the combine had no error.
            // Otherwise it is stored without one, and the file, which a preview may have written,
            // is deleted below.
            ownGrid = end.CacheWritten && end.Combine.Error == TCombineError::None;
            RedrawFile(Str255(), kReliefView);
        }
        if (!ownGrid) DeleteFileIfExists(WorkFile(kGeneratorGridFile).view());
        WriteAnchor(p, creating ? 0.0f : key);
        // The project folder is stripped from a copy, so p keeps the full name.
        TFeatureRSCHNE stored = p;
        StripProjectFolder(stored.Profile, 255);
        WriteFeatureRSCHNE(selection.view(), stored, ownGrid);
        const Str255 layer = ReliefObjectLayerFile();
        // A new object is copied into the layer file, and so is an edited one whose layer file is
        // gone. Otherwise the anchor goes back into the store under its key.
        if (creating || !FileExistsQ(layer.view())) {
            // CopyCreate is added only when the layer file does not exist yet.
            const uint8_t make = FileExistsQ(layer.view()) ? 0 : CopyCreate;
            CopyVectorFileEx(selection.view(), layer.view(), uint8_t(CopyDraw | make),
                             kObjectColour);
        } else {
            WriteSelectionToObjectStore(layer.view(), selection.view(), key);
        }
    }
    if (creating)
        WarnReliefRangeFull();
    else
        DrawSelection();
    DropSelection();
}

} // namespace vumo
