// The ornament point as a relief object: the kernel on the working relief, the dialog that sets
// the element (its shape, profile, size, base height and combine mode), the placement that makes
// one object per click, and the recompute entry of one point.
#include "platform/D_Fenster.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/OrnamentPoint.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/generators/ShapeChooser.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <string>

namespace vumo {

namespace {

constexpr int16_t kShapeListText = 5425;

// What ScanPathFeatureIds must return for the selection before a re-edit goes on; with another
// value the dialog does not open.
constexpr uint8_t kPointPath = 2;
constexpr int16_t kObjectColour = 13;
constexpr int16_t kTitleText = 2141;
// The size's label: the catalogue's 252 is the title of the arc dialog.
constexpr int16_t kSizeText = 1966;
constexpr int16_t kPositionPrompt = 32;
constexpr int16_t kActiveState = 17, kInactiveState = 19, kOkState = 33;
// Placement compares these for equality, so a press reported as another value neither places a
// point nor ends the loop.
constexpr uint8_t kLeftButton = 2, kRightButton = 4;

// The numbers the menu hands back in its result. They count from 1, while the menu's arrays count
// from 0; SetEntry makes the shift.
enum : int {
    EntryShape = 1,
    EntryProfile,
    EntrySize,
    EntryBase,
    EntryLogic,
    EntryPreview,
    EntryOk,
};

// The dialog's state: the values, one profile name per family, and the object re-edited (0 for
// a create).
struct TPointDialog {
    TOrnamentPointValues Values;
    // Kept apart so that switching between a band and a motif shape loses neither choice.
    // CheckProfileFile copies the one that applies into Values.FileName, so that name can lag
    // behind until preview or OK.
    Str255 BandProfile, MotifProfile;
    int32_t Object = 0;
    bool Creating = true;
    TPopupWindow Box{};
    bool BoxOpen = false;
};

// Points into the dialog itself, so the chooser changes the family's name in place. Null for round
// elements and for numbers of no family, which callers must rule out before using it.
Str255* ProfileOfShape(TPointDialog& d) {
    switch (OrnamentPointFamily(d.Values.Shape)) {
    case TOrnamentPointFamily::Band:
        return &d.BandProfile;
    case TOrnamentPointFamily::Motif:
        return &d.MotifProfile;
    default:
        return nullptr;
    }
}

// Every family but Band yields the falling kind; RunMenu asks only after ProfileOfShape has given
// a name, so in practice that means the motifs.
int16_t ProfileKindOfShape(int16_t shape) {
    return OrnamentPointFamily(shape) == TOrnamentPointFamily::Band ? ProfileKindRising
                                                                    : ProfileKindFalling;
}

// The info box follows the shape: closed for the round elements, open with the profile of the
// shape's family (or an empty title bar) for the others.
void ShowInfoBoxOfShape(TPointDialog& d) {
    // Called on every pass of the menu loop, so BoxOpen must match the real state of the box: it
    // keeps the box from being opened twice or closed when it is not open.
    const TOrnamentPointFamily family = OrnamentPointFamily(d.Values.Shape);
    if (family == TOrnamentPointFamily::Round) {
        if (d.BoxOpen) ClosePopup(d.Box);
        d.BoxOpen = false;
        return;
    }
    const Str255* profile = ProfileOfShape(d);
    // A shape number of no family leaves the box as it was.
    if (profile == nullptr) return;
    if (!d.BoxOpen) OpenGeneratorInfoBox(2, d.Box);
    d.BoxOpen = true;
    if (profile->Empty())
        DrawTitleBarGradient(d.Box.x1, d.Box.y1, d.Box.x2, d.Box.y2, Str255(" "));
    else
        ShowProfilePreview(profile->view(), d.Box);
}

// The entry number counts from 1. Text beyond 49 characters and keys beyond 20 are cut off.
void SetEntry(TIconMenu& menu, int entry, const std::string& text, std::string_view key,
              int16_t state) {
    menu.texts[entry - 1] = std::string_view(text).substr(0, 49);
    menu.keys[entry - 1] = key.substr(0, 20);
    menu.states[entry - 1] = state;
}

std::string Label(int16_t text) {
    return GetText(text, -39).str();
}

// Builds every entry anew from the values, so a change made in one pass of the menu loop shows in
// the next.
void FillMenu(TIconMenu& menu, const TPointDialog& d) {
    const TOrnamentPointValues& v = d.Values;
    menu.title = GetText(kTitleText, -39).view().substr(0, 49);
    SetEntry(menu, EntryShape, Label(kShapeListText) + std::to_string(v.Shape), "Parameter",
             kActiveState);
    SetEntry(menu, EntryProfile, Label(1951), "1_VTRSVERLAUF32",
             OrnamentPointFamily(v.Shape) == TOrnamentPointFamily::Round ? kInactiveState
                                                                         : kActiveState);
    SetEntry(menu, EntrySize, Label(kSizeText) + " " + FormatFloat(0, 3, v.Size).str(), "ProjER",
             kActiveState);
    SetEntry(menu, EntryBase, Label(1969) + ":" + FormatFloat(0, 3, v.BaseHeight).str(),
             "1_VTRGRUNDH32", kActiveState);
    Str255 logicText, logicIcon;
    GetReliefLogicText(v.Logic, logicText);
    GetReliefLogicIcon(v.Logic, logicIcon);
    SetEntry(menu, EntryLogic, Label(4249) + ":" + logicText.str(), logicIcon.view(), kActiveState);
    // Preview works through the stored object's number, so it is inactive during a create, when no
    // object exists yet.
    SetEntry(menu, EntryPreview, Label(3297), "1_VTRANSICHT32",
             d.Object > 0 ? kActiveState : kInactiveState);
    SetEntry(menu, EntryOk, Label(d.Creating ? 1950 : 787), "1_MUSTPUNKT32", kOkState);
}

// The file check of preview and OK: the profile shapes need an existing profile of their family,
// which becomes the file name; the round elements need none.
bool CheckProfileFile(TPointDialog& d) {
    TOrnamentPointValues& v = d.Values;
    switch (OrnamentPointFamily(v.Shape)) {
    case TOrnamentPointFamily::Round:
        // Clears a name left from an earlier band or motif shape, so that it is not stored with a
        // round element.
        v.FileName = Str255();
        return true;
    case TOrnamentPointFamily::None:
        return true;
    default:
        break;
    }
    // Cannot be null here, because the switch above has already returned for the two families
    // without a profile.
    const Str255& profile = *ProfileOfShape(d);
    if (profile.Empty() || !FileExistsWild(profile.view())) {
        ShowInfo(GetText(2693, -39));
        return false;
    }
    v.FileName = profile;
    return true;
}

// The stored form of the dialog's values. The project folder is taken off the file name here and
// put back by ResolveProjectFileName when the line is read for a re-edit or a recompute.
TFeatureORNPKT LineOf(const TOrnamentPointValues& v) {
    TFeatureORNPKT p;
    p.Size = v.Size;
    p.Shape = v.Shape;
    p.Logic = v.Logic;
    p.FileName = v.FileName;
    // The round elements have no profile: their name stays empty.
    if (!p.FileName.Empty()) StripProjectFolder(p.FileName, 255);
    p.BaseHeight = v.BaseHeight;
    return p;
}

// The re-edited object's values stored in its line (its cache dropped) and the object stamped
// alone on the cleared relief.
void Preview(TPointDialog& d) {
    // Only a notice: the preview goes on with the inactive logic.
    if (IsReliefLogicInactive(d.Values.Logic)) ShowInfo(GetText(4244, -39));
    // Checked before the relief is cleared, so a missing profile leaves the picture as it is.
    if (!CheckProfileFile(d)) return;
    ClearWorkRelief();
    // Must come before the recompute, which reads its parameters back from the object's line and
    // not from the dialog.
    WriteFeatureORNPKT(WorkFile(kVekAR1).view(), LineOf(d.Values), false);
    RecomputeOrnamentPointObject(d.Object);
    RedrawCurrentView();
}

// The menu until OK (true) or cancel.
bool RunMenu(TPointDialog& d) {
    TIconMenu menu;
    InitGeneratorMenu(menu);
    menu.x = Win.ScreenMaxX;
    menu.y = int16_t(ScreenLayout.GraphicArea.top + kGeneratorMenuBelowInfoBox);
    for (;;) {
        ShowInfoBoxOfShape(d);
        FillMenu(menu, d);
        // Set again on each pass, because the last choice would otherwise still stand in it.
        menu.result = 1;
        ShowGeneratorMenu(menu);
        TOrnamentPointValues& v = d.Values;
        switch (menu.result) {
        case EntryShape:
            ChooseOrnamentPointShape(v.Shape);
            break;
        case EntryProfile:
            // Null for a round element, so choosing the entry then does nothing.
            if (Str255* profile = ProfileOfShape(d))
                ChooseProfileCurve(*profile, d.Box, ProfileKindOfShape(v.Shape));
            break;
        case EntrySize: {
            uint8_t result = 0;
            // The lower limit 0.01 equals kLeastOrnamentSize, the smallest size that is still
            // stamped.
            StepperDialogFloat(GetText(kSizeText, -39), 6, v.Size, 0.01f, 100, 0.1f, result);
            break;
        }
        case EntryBase:
            AskReliefHeight(12, GetText(1969, -39), v.BaseHeight);
            break;
        case EntryLogic:
            ReliefLogicChoice(0, v.Logic, 1);
            break;
        case EntryPreview:
            if (d.Object > 0) Preview(d);
            break;
        case EntryOk:
            // A failed check keeps the menu open, so another profile or shape can be chosen.
            if (CheckProfileFile(d)) return true;
            break;
        default:
            return false;
        }
    }
}

// Gives a default record when the file yields no records, so callers need no check of their own
// before reading its fields.
TVectorRecord FirstRecord(std::string_view file) {
    std::vector<TVectorRecord> records;
    LoadRecords(file, records);
    return records.empty() ? TVectorRecord{} : records.front();
}

} // namespace

bool LoadOrnamentPointProfile(int16_t shape, const Str255& file, TProfileCurve& curve) {
    // Emptied first, so no early return leaves the caller with the curve of an earlier shape.
    curve = TProfileCurve{};
    const TOrnamentPointFamily family = OrnamentPointFamily(shape);
    if (family != TOrnamentPointFamily::Band && family != TOrnamentPointFamily::Motif) return true;
    // An empty name is a stored one that could not be resolved, which has been said.
    if (file.Empty()) return false;
    // A file of 0 or 1 bytes counts as empty and is reported like a missing one.
    if (FileSizeBytes(file.view()) < 2) {
        ShowFileProblem(file.view());
        return false;
    }
    // The curve is not read from the chosen file directly: it is first copied as a path file to
    // the work file for the chosen profile, which each load overwrites.
    const Str255 running = WorkFile(kChosenProfileFile);
    CopyProfileAsPathFile(file.view(), running.view());
    LoadProfileCurve(running.view(), curve);
    return true;
}

TGeneratorEnd RasterizeOrnamentPoint(int16_t shape, float x, float y, TReliefLogic logic,
                                     float size, float baseHeight, const TProfileCurve& profile,
                                     TProgress& progress) {
    // The result for everything that ends before the combine; its CacheWritten and error tell
    // PlaceOrnamentPoints whether the point has a grid of its own.
    TGeneratorEnd none;
    if (!(size >= kLeastOrnamentSize)) return none;
    TReliefHeader header;
    TGeneratorGrid grid;
    if (!BeginReliefGenerator(header, grid)) return none;
    const TOrnamentEnd end =
        StampOrnamentPoint(shape, x, y, size, baseHeight, profile, grid, progress);
    if (end != TOrnamentEnd::Done) {
        // An unfinished grid does not reach EndReliefGenerator, so it has to be freed here. Only a
        // cancel is marked in the result; a contour that could not be filled returns the plain
        // empty result.
        FreeGeneratorGrid(grid);
        if (end == TOrnamentEnd::Cancelled) none.Combine.Error = TCombineError::Cancelled;
        return none;
    }
    return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
}

int32_t StoreOrnamentPointObject(float x, float y, const TOrnamentPointValues& v, bool ownGrid) {
    const Str255 selection = WorkFile(kVekAR1);
    // A path without length: both records lie on the centre, and a recompute takes the centre from
    // the first.
    const TVectorRecord anchor[2] = {{OpMove, x, y, 0}, {OpLine, x, y, 0}};
    if (!WriteSelectionFile(selection.view(), anchor, 2)) return 0;
    WriteFeatureORNPKT(selection.view(), LineOf(v), ownGrid);
    // Read back only after the parameter line is written, since that step gives the object its
    // number. With no number, the anchor is not appended to the layer.
    const int32_t n = ReliefObjectNumber(FirstRecord(selection.view()));
    if (n > 0) {
        const Str255 layer = ReliefObjectLayerFile();
        // The create flag is passed only while the layer file does not exist; later points are
        // added to the existing layer.
        const uint8_t make = FileExistsQ(layer.view()) ? 0 : CopyCreate;
        CopyVectorFileEx(selection.view(), layer.view(), uint8_t(CopyDraw | make), kObjectColour);
    }
    DropSelection();
    return n;
}

void PlaceOrnamentPoints(const TOrnamentPointValues& v) {
    TProfileCurve profile;
    // Loaded once for the whole series of clicks. If it fails, placement ends before the first
    // prompt.
    if (!LoadOrnamentPointProfile(v.Shape, v.FileName, profile)) return;
    const Str255 prompt = GetText(kPositionPrompt, -39);
    uint8_t buttons = 0;
    do {
        Str255 text;
        ShowPrompt(prompt);
        ClearKeyBuffer();
        // The command line stays editable until a mouse button goes down, so coordinates are typed
        // first and then confirmed with a left click.
        do {
            EditCommandLine(text);
        } while (GetMouseButtons() == 0);
        buttons = GetMouseButtons();
        if (buttons == kLeftButton) {
            // Two typed numbers place the point there; anything else places it at the mouse.
            TParsedPoints parsed{};
            uint8_t count = 0;
            ParseCoordinates(text.view(), parsed, 2, count);
            // Typing 12 and 30 gives a count of 2 and the point (12, 30). A single number gives a
            // count of 1, and then both coordinates come from the mouse.
            const float x = count == 2 ? parsed.p[0].X : View.MouseWorldPoint.X;
            const float y = count == 2 ? parsed.p[0].Y : View.MouseWorldPoint.Y;
            TScreenProgress progress;
            // Cleared for each click, so a cancel of an earlier point does not carry over to this
            // one.
            PendingErrorCode = Code(ErrorCode::None);
            const TGeneratorEnd end = RasterizeOrnamentPoint(v.Shape, x, y, v.Logic, v.Size,
                                                             v.BaseHeight, profile, progress);
            if (end.Combine.Error == TCombineError::Cancelled)
                PendingErrorCode = Code(ErrorCode::Cancelled);
            // The grid file belongs to this point only if it was written and the combine ended
            // without error. Otherwise the file is deleted, so that a grid from an earlier click
            // is not taken for this one's.
            const bool ownGrid = end.CacheWritten && end.Combine.Error == TCombineError::None;
            if (!ownGrid) DeleteFileIfExists(WorkFile(kGeneratorGridFile).view());
            // The point becomes an object even without a grid of its own; a recompute can stamp it
            // from its anchor and its parameter line.
            StoreOrnamentPointObject(x, y, v, ownGrid);
        }
        // Without this wait, one long press would be read again by the next pass and place a
        // second point.
        WaitMouseRelease();
        DrawCommandBar();
    } while (buttons != kRightButton);
}

void EditOrnamentPointObject(uint8_t create) {
    TPointDialog d;
    d.Creating = create == 1;
    const Str255 selection = WorkFile(kVekAR1);
    if (d.Creating) {
        if (!CheckWorkReliefPresent()) return;
    } else {
        int32_t n = 0;
        // A re-edit needs a point path as the selection; the scan also delivers the object number.
        if (ScanPathFeatureIds(selection.view(), 0, n) != kPointPath) return;
        d.Object = n;
        if (n > 0) {
            const TFeatureORNPKT p = ReadFeatureORNPKT(n);
            d.Values.Size = p.Size;
            d.Values.Shape = p.Shape;
            d.Values.Logic = p.Logic;
            d.Values.BaseHeight = p.BaseHeight;
            Str255 name = p.FileName;
            if (!name.Empty()) ResolveProjectFileName(name, 255);
            // The stored name goes only to the family of the stored shape; the other family starts
            // without a profile.
            if (OrnamentPointFamily(p.Shape) == TOrnamentPointFamily::Band) d.BandProfile = name;
            if (OrnamentPointFamily(p.Shape) == TOrnamentPointFamily::Motif) d.MotifProfile = name;
            d.Values.FileName = name;
        }
    }
    // The preview clears the working relief and stamps into it, so its state is saved before the
    // menu opens.
    SnapshotWorkRelief();
    const bool confirmed = RunMenu(d);
    if (d.BoxOpen) ClosePopup(d.Box);
    // Restored after OK as well as after cancel, and before placement, so that new points combine
    // with the real relief and not with a preview.
    RestoreWorkReliefSnapshot();
    if (confirmed) {
        if (d.Creating) {
            PlaceOrnamentPoints(d.Values);
            RedrawCurrentView();
        } else {
            // A re-edit only rewrites the object's line with its cached grid dropped; the relief
            // itself is not recomputed here.
            WriteFeatureORNPKT(selection.view(), LineOf(d.Values), false);
        }
        WarnReliefRangeFull();
    }
    // In a create, StoreOrnamentPointObject drops the selection after each point; a re-edit drops
    // it here, on cancel too.
    if (!d.Creating) DropSelection();
}

// The parameters come from the object's line, but the centre comes from the first record of the
// selection file, so the object's anchor must already be in that file when this is called.
void RecomputeOrnamentPointObject(int32_t n) {
    const TFeatureORNPKT p = ReadFeatureORNPKT(n);
    const TVectorRecord point = FirstRecord(WorkFile(kVekAR1).view());
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            // Resolved and loaded inside the step, so the profile is read only when the element is
            // really stamped.
            Str255 name = p.FileName;
            if (!name.Empty()) ResolveProjectFileName(name, 255);
            TProfileCurve profile;
            // Without its profile the element returns an empty result and combines nothing.
            if (!LoadOrnamentPointProfile(p.Shape, name, profile)) return TGeneratorEnd{};
            return RasterizeOrnamentPoint(p.Shape, point.X, point.Y, p.Logic, p.Size, p.BaseHeight,
                                          profile, pr);
        },
        progress);
}

} // namespace vumo
