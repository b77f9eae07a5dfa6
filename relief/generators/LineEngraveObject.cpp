// The line engraving as a relief object: the creation menu (profile, Z parameters, input mode,
// combine mode), the object built from the drawn lines by the line sweep, the re-edit with its
// point tools (move, Z by the wheel, Z typed), the preview, and the recompute entry.
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HPointInput.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefCombine.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/LineEngrave.h"
#include "relief/generators/LineSweep.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefObjectParams.h"
#include "vectordata/Selection.h"
#include "vectordata/Snapping.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>

namespace vumo {

namespace {

// Creates, previews, re-edits and recomputes engraved lines. The selection file is the common
// channel: the line input leaves its records there, the sweep reads them from there, and the point
// tools save their result back to it. Creation runs from the menu over the stored settings to the
// input, the object layer and the sweep. The re-edit works on a copy of the records in memory,
// takes a snapshot of the working relief so that previews can overwrite it, and changes the layer
// only when confirmed.
constexpr int16_t kEntryState = 257, kOkState = 33;
constexpr int16_t kObjectColour = 13, kPickColour = 12;
constexpr int16_t kReliefView = 7;
constexpr char kTitle[] = "LINE - Grav";

void RedrawReliefView() {
    RedrawFile(Str255(), kReliefView);
}

void SetEntry(TIconMenu& menu, int entry, const Str255& text, std::string_view key,
              int16_t state = kEntryState) {
    // Entries count from 1, the menu arrays from 0. Text is cut to 49 characters and the icon key
    // to 20.
    menu.texts[entry - 1] = text.view().substr(0, 49);
    menu.keys[entry - 1] = key.substr(0, 20);
    menu.states[entry - 1] = state;
}

Str255 LogicEntryText(TReliefLogic logic, Str255& icon) {
    Str255 text;
    GetReliefLogicText(logic, text);
    GetReliefLogicIcon(logic, icon);
    return Str255(GetText(4249, -39).str() + ":" + text.str());
}

Str255 StoredProfileName(const Str255& name) {
    Str255 stored = name;
    // Stripped on a copy, so the settings keep the name they have; the re-edit resolves the stored
    // name against the project again.
    StripProjectFolder(stored, 255);
    return stored;
}

TFeatureLINGRA LineOf(const TLineEngraveSettings& s, float base) {
    TFeatureLINGRA p;
    p.Profile = StoredProfileName(s.Profile);
    p.RoundEnds = s.EndShape;
    p.Logic = s.Logic;
    p.BaseHeight = base;
    // The input mode is stored with the object because the re-edit needs it to tell a spline,
    // which is edited by its controls, from lines edited point by point.
    p.Option = s.InputMode;
    return p;
}

std::vector<TVectorRecord> LoadSelection() {
    std::vector<TVectorRecord> r;
    LoadRecords(WorkFile(kVekAR1).view(), r);
    return r;
}

void SaveSelection(const std::vector<TVectorRecord>& r) {
    SaveRecords(WorkFile(kVekAR1).view(), r, false);
}

// The sweep over "VekAR1.TMP" without its control records (the file keeps them).
TGeneratorEnd SweepLines(const Str255& profile, const TLineEngraveSettings& s, float base,
                         uint8_t firstFlag, TProgress& progress) {
    // The profile comes from the parameter, not from the settings, whose own name is not read
    // here; a recompute passes settings with the default name in them.
    Str255 name = profile;
    ResolveLineSweepProfile(name, 255);
    const std::vector<TVectorRecord> all = LoadSelection();
    // The sweep takes its lines from the file, so the file is reduced for the run and the full
    // list is written back afterwards, whatever the sweep returns.
    SaveSelection(WithoutControlRecords(all));
    const TGeneratorEnd end =
        RasterizeLineSweep(name.view(), 0, s.EndShape, s.Logic, base, firstFlag, 1, progress);
    SaveSelection(all);
    return end;
}

// The Z parameters: the maximum within the working relief's reach, the current Z between the
// limits, the step.
void LineZParameterDialog(TLineEngraveSettings& s) {
    TReliefHeader h;
    // The greatest height that the 16-bit grid can hold: a Z step of 0.001 gives 32.767. Without a
    // readable header the limit is 1000.
    const float reach = ReadWorkReliefHeader(h) ? 32767.0f * h.ZStep : 1000.0f;
    TDialogItem items[kDialogResultItem + 1];
    SetDialogItem(items[0], GetText(2111, -39), 'S', s.ZMax, -reach, reach, 8, 3);
    SetDialogItem(items[1], GetText(2112, -39), 'S', s.CurrentZ, s.ZMin, s.ZMax, 8, 3);
    SetDialogItem(items[2], GetText(2113, -39), 'S', s.ZStep, 0.001f, 10, 8, 3);
    ParamDialogNoDim(GetText(2102, -39), items, 3, Str255(), 0, 0, 0);
    // Leaves before anything is copied, so this end of the dialog keeps all the old values.
    if (DialogEndCode(items) == 3) return;
    s.ZMax = items[0].value;
    s.CurrentZ = items[1].value;
    s.ZStep = items[2].value;
    // Derived from the limits and therefore renewed with them: 10 and 0 give 0.0390625.
    s.ZRange256 = (s.ZMax - s.ZMin) / 256;
}

// ---- The point markers and tools of the re-edit ----------------------------------------------

void ScreenOf(const TVectorRecord& r, int16_t& x, int16_t& y) {
    WorldToScreen(r.X, r.Y, x, y);
}

// Every point of the lines: a double square.
void MarkLinePoints(const std::vector<TVectorRecord>& records) {
    HideMouseCursor();
    SetDrawModeColour(13, kObjectColour);
    for (const TVectorRecord& r : records) {
        // The same test as in NearestLinePoint, so the points that are marked are the ones that
        // can be picked.
        if (r.Op != OpLine3D && !IsLineControlRecord(r)) continue;
        int16_t x = 0, y = 0;
        ScreenOf(r, x, y);
        for (int16_t d : {3, 4})
            DrawFrame(int16_t(x - d), int16_t(y - d), int16_t(x + d), int16_t(y + d));
    }
    ResetDrawMode();
}

void MarkPoint(const TVectorRecord& r, int16_t colour) {
    HideMouseCursor();
    SetDrawModeColour(13, colour);
    DrawMarker(7, r.X, r.Y);
    // The foreground colour is how callers take a highlight off again; the small marker in the
    // object's colour is then drawn anew.
    if (colour == Display.ForegroundColor) {
        SetDrawModeColour(13, kObjectColour);
        DrawMarker(2, r.X, r.Y);
    }
    ResetDrawMode();
}

void RedrawWithPoints(const std::vector<TVectorRecord>& records) {
    // The order matters: the markers are drawn over the finished view.
    RedrawReliefView();
    MarkLinePoints(records);
}

// The point and the lines to its neighbours in exclusive-or.
void DrawDragged(const std::vector<TVectorRecord>& r, int32_t i, float x, float y) {
    HideMouseCursor();
    // Exclusive-or makes a second call with the same arguments erase the first, so the calls have
    // to come in pairs.
    SetDrawModeColour(7, kPickColour);
    DrawMarker(7, x, y);
    for (int32_t k : {i - 1, i + 1}) {
        if (k < 0 || size_t(k) >= r.size()) continue;
        // The next record is joined only if it is drawn to; a start there belongs to another path.
        // The record before is joined whatever its op.
        if (k == i + 1 && !IsLineOp(r[size_t(k)].Op)) continue;
        MoveToWorld(r[size_t(k)].X, r[size_t(k)].Y);
        LineToWorld(x, y);
    }
    ResetDrawMode();
}

// Runs until the input returns something other than a picked position or no point is left to find.
// A press picks the nearest point, which follows the mouse while a button is held, and the release
// puts it into the records.
bool MovePoints(std::vector<TVectorRecord>& r) {
    bool changed = false;
    for (;;) {
        WaitMouseRelease(); // the click that chose the tool or ended the last move
        TH2RRecord at{};
        InputPointOrKey(GetText(727, -39), at);
        if (at.Op != 2) break;
        const int32_t i = NearestLinePoint(r, at.X, at.Y);
        if (i < 0) break;
        float x = r[size_t(i)].X, y = r[size_t(i)].Y;
        // The first image is drawn at the point's own place. In the loop the old image is erased
        // before x and y change, and the call after the loop removes the last one.
        DrawDragged(r, i, x, y);
        while (GetMouseButtons() != 0) {
            TrackMouseInView();
            TH2RRecord p{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
            SnapToGuideLines(p);
            // Without movement nothing is redrawn, which keeps the exclusive-or image from
            // flickering.
            if (p.X == x && p.Y == y) continue;
            DrawDragged(r, i, x, y);
            x = p.X, y = p.Y;
            DrawDragged(r, i, x, y);
        }
        DrawDragged(r, i, x, y);
        // A point released where it was clicked stays.
        if (!(x == at.X && y == at.Y)) {
            MoveLinePoint(r, i, x, y);
            changed = true;
        }
        RedrawWithPoints(r);
    }
    return changed;
}

// Returns 1 when the point's Z changed, 2 when F1 asks to go on typing.
int WheelPointZ(std::vector<TVectorRecord>& r, const TLineEngraveSettings& s, bool& changed) {
    for (;;) {
        WaitMouseRelease();
        TH2RRecord at{};
        InputPointOrKey(GetText(2136, -39), at);
        if (at.Op == 0 || at.Op == 4) return 0;
        const int32_t i = NearestLinePoint(r, at.X, at.Y);
        if (i < 0) return 0;
        // A reference into the list, so Z changes land in the caller's records; it stays valid
        // because nothing is added or removed here.
        TVectorRecord& p = r[size_t(i)];
        MarkPoint(p, kPickColour);
        TPopupWindow box{};
        OpenPointZBox(p, box);
        DrawPointZBox(box, p.Z);
        WaitMouseRelease();
        // Clears what is left of an earlier stepper drag before the wheel is read for this point.
        ResetStepperDrag();
        // Op 8 is treated like F1 in the loop: the wheel is skipped and the caller goes on to
        // typing.
        bool f1 = at.Op == 8;
        while (!f1) {
            TrackMouse();
            if (GetMouseButtons() != 0) break;
            if (TrackedExtendedKey(KeyF1)) f1 = true;
            float z = p.Z;
            // The step works on a local copy, which is taken over and shown when a step was made.
            if (ApplyWheelStep(z, s.ZStep)) {
                p.Z = z;
                changed = true;
                DrawPointZBox(box, p.Z);
            }
        }
        ClosePopup(box);
        // The box is closed and the highlight removed ahead of the returns below, so none of them
        // leaves either on the view.
        MarkPoint(p, Display.ForegroundColor);
        if (f1) return 2;
        // Read before the wait for release, as afterwards the button would be gone. Button 4 ends
        // the tool, any other goes on to the next point.
        if (GetMouseButtons() == 4) return 0;
        WaitMouseRelease();
    }
}

void TypePointZ(std::vector<TVectorRecord>& r, bool& changed) {
    for (;;) {
        WaitMouseRelease();
        TH2RRecord at{};
        InputPointOrKey(Str255(GetText(32, -39).str() + " " + GetText(2134, -39).str()), at);
        if (at.Op == 0 || at.Op == 4) return;
        const int32_t i = NearestLinePoint(r, at.X, at.Y);
        if (i < 0) return;
        TVectorRecord& p = r[size_t(i)];
        MarkPoint(p, kPickColour);
        float z = p.Z;
        AskReliefHeight(12, GetText(4887, -39), z);
        // A typed value equal to the old one does not count as a change.
        if (z != p.Z) p.Z = z, changed = true;
        MarkPoint(p, Display.ForegroundColor);
    }
}

// The preview: the object alone on the cleared relief.
void PreviewLines(const TLineEngraveSettings& s, float base) {
    if (IsReliefLogicInactive(s.Logic)) ShowInfo(GetText(4244, -39));
    // The relief may be wiped here because the edit took a snapshot before its menu and restores
    // it afterwards.
    ClearWorkRelief();
    const std::vector<TVectorRecord> edited = LoadSelection();
    // A spline in the re-edit consists of starts and controls alone, and the sweep drops the
    // controls. Without the rebuild there would be no line left to sweep.
    if (s.InputMode == LineInputSpline)
        SaveSelection(RebuildSplinePaths(edited, LineSplineSpanPoints(Params.CurveQuality)));
    TLineEngraveSettings active = s;
    // The inactive bit is masked out on a copy, so a switched-off object can still be previewed
    // and keeps its state.
    active.Logic = TReliefLogic(s.Logic & ~kLogicInactive);
    TScreenProgress progress;
    SweepLines(s.Profile, active, base, 1, progress);
    // The controls go back into the file, since the next preview loads the lines from there.
    SaveSelection(edited);
    RedrawWithPoints(edited);
}

} // namespace

void RecomputeLineEngraveObject(int32_t n) {
    const TFeatureLINGRA p = ReadFeatureLINGRA(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            // The sweep reads just the end shape and the logic from the settings, so the remaining
            // fields can stay at their defaults.
            TLineEngraveSettings s;
            s.EndShape = p.RoundEnds;
            s.Logic = p.Logic;
            return SweepLines(p.Profile, s, p.BaseHeight, 0, pr);
        },
        progress);
}

void BuildLineEngraveObject() {
    if (!CheckWorkReliefPresent()) return;
    if (Drawing.MarkActive != 0) {
        // The lines are drawn into the selection file: a selection made before goes to the
        // clipboard rather than being lost.
        const Str255 clipboard = WorkFile(kVekArZw);
        // CopyCreate is added only while the clipboard file does not exist yet.
        CopyVectorFileEx(WorkFile(kVekAR1).view(), clipboard.view(),
                         uint8_t(CopyDraw | (FileExistsQ(clipboard.view()) ? 0 : CopyCreate)), 11);
        DropSelection();
    }
    TLineEngraveSettings s = ReadLineEngraveSettings();
    // A cancelled input ends here, before the settings, the layer or the relief are touched.
    if (!InputEngraveLines(s)) return;
    WriteGroup(s); // the Z as the input left it
    const Str255 selection = WorkFile(kVekAR1);
    const TFeatureLINGRA line = LineOf(s, 0);
    // The parameters are written before the copy below, so that the layer receives the lines
    // together with them.
    WriteFeatureLINGRA(selection.view(), line, false);
    const Str255 layer = ReliefObjectLayerFile();
    CopyVectorFileEx(selection.view(), layer.view(),
                     uint8_t(CopyDraw | (FileExistsQ(layer.view()) ? 0 : CopyCreate)),
                     kObjectColour);
    // Done after the copy: the layer keeps the control records for a later re-edit, while the
    // selection goes on without them.
    if (s.InputMode == LineInputSpline) SaveSelection(WithoutControlRecords(LoadSelection()));
    TScreenProgress progress;
    const TGeneratorEnd end = SweepLines(line.Profile, s, 0, 1, progress);
    // Written a second time because the flag is known only after the sweep: it is set when the
    // cache was written and the combination reported no error.
    WriteFeatureLINGRA(selection.view(), line,
                       end.CacheWritten && end.Combine.Error == TCombineError::None);
    DropSelection();
    RedrawReliefView();
    WarnReliefRangeFull();
    // Discards wheel movement left over from the input, where the wheel sets the Z.
    Win.WheelDelta = 0;
}

void CreateLineEngraveObject() {
    TLineEngraveSettings s = ReadLineEngraveSettings();
    // Creation starts with round ends whatever the stored settings say; its menu has no entry for
    // them.
    s.EndShape = 1;
    // A name beginning with # is not looked up as a file. The test for an empty name comes first
    // because the first character is read next.
    if (!s.Profile.Empty() && s.Profile.view()[0] != '#') {
        Str255 file = s.Profile;
        ResolveProjectFileName(file, 255);
        // A profile file that no longer exists is cleared from the settings before
        // EnsureProfileFile receives the name.
        if (!FileExistsQ(file.view())) s.Profile = Str255();
    }
    TPopupWindow box{};
    OpenGeneratorInfoBox(2, box);
    EnsureProfileFile(s.Profile, 255, box, ProfileKindFalling);
    TIconMenu menu;
    InitGeneratorMenu(menu);
    menu.x = Win.ScreenMaxX;
    menu.y = int16_t(ScreenLayout.GraphicArea.top + kGeneratorMenuBelowInfoBox);
    int chosen = 0;
    for (;;) {
        menu.title = kTitle;
        static const char* const kModes[] = {" Posit.", " FreiH.", " Spline"};
        static const char* const kModeIcons[] = {"1_POSITION32", "1_FREIHAND32", "1_SPLINE32"};
        // An index from 0 for the text and icon tables; a stored mode outside 1 to 3 is shown as
        // spline.
        const int mode = s.InputMode >= 1 && s.InputMode <= 3 ? s.InputMode - 1 : 2;
        SetEntry(menu, 1, GetText(1951, -39), "1_VTRSVERLAUF32");
        SetEntry(menu, 2, GetText(2102, -39), "1_VTRPARAMETER32");
        SetEntry(menu, 3, Str255(GetText(4884, -39).str() + ":" + kModes[mode]), kModeIcons[mode]);
        Str255 icon;
        const Str255 logic = LogicEntryText(s.Logic, icon);
        SetEntry(menu, 4, logic, icon.view(), kOkState);
        SetEntry(menu, 5, Str255("Linieneingabe"), "1_EINGABE32");
        menu.result = 1;
        ShowGeneratorMenu(menu);
        chosen = menu.result;
        if (chosen == 1) {
            if (ChooseProfileCurve(s.Profile, ProfileKindFalling))
                ShowProfilePreview(s.Profile.view(), box);
        } else if (chosen == 2) {
            LineZParameterDialog(s);
        } else if (chosen == 3) {
            // mode is the index, not the stored value: index 0 gives mode 2, index 1 gives mode 3,
            // and index 2 returns to mode 1.
            s.InputMode = uint8_t(mode == 2 ? 1 : mode + 2);
        } else if (chosen == 4) {
            ReliefLogicChoice(0, s.Logic, 1);
        } else {
            break;
        }
    }
    ClosePopup(box);
    // Runs on a cancel too, and is told by its second argument whether the object will be created.
    DeleteTempProfile(true, chosen == 5 ? 1 : 0, s.Profile.view());
    if (chosen != 5) return;
    // Must come before the build, which reads the settings from the group again.
    WriteGroup(s);
    BuildLineEngraveObject();
}

void EditLineEngraveObject(uint8_t create) {
    if (create == 1) {
        CreateLineEngraveObject();
        return;
    }
    Program.CurrentCommand = 1743;
    TLineEngraveSettings s = ReadLineEngraveSettings();
    const Str255 selection = WorkFile(kVekAR1);
    float base = 0;
    std::vector<TVectorRecord> r = LoadSelection();
    // Leaves before the snapshot and the info box, so there is nothing to undo.
    if (r.empty()) return;
    // The number its start carries: the control records of a spline are no features.
    const int32_t n = ReliefObjectNumber(r.front());
    // Kept from the unedited start, to be put back when the edit is confirmed.
    const float key = r.front().Z;
    // Without an object number the values of the stored settings stay in force, with a base height
    // of 0.
    if (n > 0) {
        const TFeatureLINGRA p = ReadFeatureLINGRA(n);
        s.Profile = p.Profile;
        s.EndShape = p.RoundEnds;
        s.Logic = p.Logic;
        s.InputMode = p.Option;
        base = p.BaseHeight;
        if (s.InputMode == LineInputSpline) {
            // The curve points are dropped and computed again later. The file is reduced as well,
            // because the preview loads the lines from it.
            r = SplineControlsOnly(r);
            SaveSelection(r);
        }
    }
    ResolveProjectFileName(s.Profile, 255);
    MarkLinePoints(r);
    View.IdleHints = 0;
    // Taken before the first possible preview, which clears the working relief.
    SnapshotWorkRelief();
    TPopupWindow box{};
    OpenGeneratorInfoBox(2, box);
    ShowBuiltinProfile(s.Profile, 255, box);
    TIconMenu menu;
    InitGeneratorMenu(menu);
    menu.x = Win.ScreenMaxX;
    menu.y = int16_t(ScreenLayout.GraphicArea.top + kGeneratorMenuBelowInfoBox);
    bool changed = false, confirmed = false;
    for (;;) {
        menu.title = kTitle;
        SetEntry(menu, 1, GetText(1951, -39), "1_VTRSVERLAUF32");
        SetEntry(menu, 2,
                 Str255(GetText(1959, -39).str() + ":" +
                        GetText(s.EndShape == 1 ? 1727 : 4886, -39).str()),
                 s.EndShape == 1 ? "1_RELENDRUND32" : "1_RELENDGLATT32");
        SetEntry(menu, 3, Str255(GetText(1969, -39).str() + ":" + FormatFloat(0, 3, base).str()),
                 "1_VTRGRUNDH32");
        SetEntry(menu, 4, GetText(4885, -39), "1_POSVERSCH32");
        SetEntry(menu, 5, GetText(2137, -39), "1_PSCROLLZ32");
        SetEntry(menu, 6, GetText(2138, -39), "1_PSCHIEBZ32");
        Str255 icon;
        const Str255 logic = LogicEntryText(s.Logic, icon);
        SetEntry(menu, 7, logic, icon.view());
        SetEntry(menu, 8, GetText(3297, -39), "1_VTRANSICHT32", kOkState);
        SetEntry(menu, 9, GetText(787, -39), "1_EINGABE32");
        menu.result = 1;
        ShowGeneratorMenu(menu);
        const int chosen = menu.result;
        // Choosing one of these entries is enough to count as a change, even if its dialog leaves
        // the value alone; the preview, entry 8, does not count.
        if (chosen >= 1 && chosen <= 7) changed = true;
        if (chosen == 1) {
            if (ChooseProfileCurve(s.Profile, ProfileKindFalling))
                ShowProfilePreview(s.Profile.view(), box);
        } else if (chosen == 2) {
            s.EndShape = s.EndShape == 1 ? 0 : 1;
        } else if (chosen == 3) {
            AskReliefHeight(12, GetText(1969, -39), base);
        } else if (chosen == 4) {
            MovePoints(r);
            // The tools work on the list in memory; saving it after each of them lets the preview
            // see the latest points.
            SaveSelection(r);
        } else if (chosen == 5) {
            bool moved = false;
            // A result of 2 means that typing was asked for during the wheel tool, so the typing
            // tool follows directly.
            if (WheelPointZ(r, s, moved) == 2) TypePointZ(r, moved);
            SaveSelection(r);
        } else if (chosen == 6) {
            bool typed = false;
            TypePointZ(r, typed);
            SaveSelection(r);
        } else if (chosen == 7) {
            ReliefLogicChoice(0, s.Logic, 1);
        } else if (chosen == 8) {
            PreviewLines(s, base);
        } else {
            // Entry 9 alone confirms; any other result that gets here leaves the menu without
            // storing.
            confirmed = chosen == 9;
            break;
        }
    }
    SaveRecords(WorkFile(kVekAR2).view(), std::vector<TVectorRecord>{}, false);
    ClosePopup(box);
    // Restored on a confirm and on a cancel alike, so no preview remains in the working relief.
    RestoreWorkReliefSnapshot();
    if (confirmed && changed) {
        WriteGroup(s);
        // During the edit the list held starts and controls; the layer needs the curve points as
        // well.
        if (s.InputMode == LineInputSpline)
            r = RebuildSplinePaths(r, LineSplineSpanPoints(Params.CurveQuality));
        // MoveObjectToLayerEnd finds the old runs by this number. With another value they would
        // stay in the layer beside the edited object.
        if (!r.empty()) r.front().Z = key;
        SaveSelection(r);
        const Str255 layer = ReliefObjectLayerFile();
        std::vector<TVectorRecord> records;
        LoadRecords(layer.view(), records);
        SaveRecords(layer.view(), MoveObjectToLayerEnd(records, r), false);
        WriteFeatureLINGRA(selection.view(), LineOf(s, base), false);
    }
    RedrawReliefView();
    DropSelection();
    // Switches the idle hints on again that were turned off before the menu, on both ways out of
    // it.
    View.IdleHints = 1;
    ResetStepperDrag();
}

} // namespace vumo
