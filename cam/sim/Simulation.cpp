/*
 * Animates a path file as a tool marker that moves along the paths, with or without the width it
 * cuts, and holds the dialogs that start this animation or the relief replay. SimulationCommand
 * leads to one of three dialogs; two end in SimulatePathFile, the third in ReplayPathFile.
 * SimulatePathFile walks the records and keeps tool, feed and position in one TAnimation, which
 * AnimateToolMove advances in short paced steps. Between moves a single marker stands at
 * a.Position, and drawing it there again takes it off. A confirmed Escape sets a.Cancelled, which
 * both the moves and the walk obey.
 */
#include "cam/sim/Simulation.h"

#include "cam/sim/Simulat1.h"
#include "cam/tools/ToolEditor.h"
#include "kernel/ToolShape.h"
#include "kernel/ToolTable.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/DisplaySettings.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HInputBoxes.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/LanguageWords.h"
#include "platform/SharedDialogs.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/LayerState.h"
#include "state/ProgramState.h"
#include "state/ScreenSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/CAMeditDB.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"

#include <algorithm>
#include <cmath>

namespace vumo {

// ---- Pacing and moves ----------------------------------------------------------------------

uint32_t PaceMilliseconds(float feed, float distance) {
    // The negated tests here and below let a NaN feed or distance come out as no pause.
    if (!(feed > 0)) return 0;
    // The reverse of ReplayStepLength: feed 3 is 50 mm/s, so 5 mm take 100 ms.
    const double t = distance / feed * 0.06 * 1000.0;
    if (!(t >= 0.5)) return 0;
    // A tiny feed would give an endless pause, so one step waits five seconds at most.
    return static_cast<uint32_t>(std::lround(std::min(t, 5000.0)));
}

void PaceDelay(float feed, float distance) {
    const uint32_t ms = PaceMilliseconds(feed, distance);
    if (ms > 0) Delay(ms);
}

namespace {

void DrawAnimationMarker(const TAnimation& a, float x, float y) {
    // The same ellipse drawn twice disappears, so Width and the view scale must stay as they are
    // while a marker stands. OpToolEnd takes the marker off before the next tool block brings a
    // new width.
    const int32_t r = static_cast<int32_t>(a.Width * View.ViewScaleX + 2);
    int16_t sx, sy;
    WorldToScreen(x, y, sx, sy);
    ResetViewPort(); // screen coordinates
    SetDrawModeColour(7, 14);
    DrawEllipseOutline(static_cast<int16_t>(sx - r), static_cast<int16_t>(sy - r),
                       static_cast<int16_t>(sx + r), static_cast<int16_t>(sy + r));
    ResetDrawMode();
    ResetViewPort();
    MoveToWorld(x, y);
}

void ResetStroke(TAnimation& a) {
    a.Stroke.PrevRadius = 0;
    TToolRecord t = a.Tool;
    // DrawSegment takes this as the starting radius of the next tracked stroke, unless a rapid
    // move sets another one first.
    a.Stroke.Radius = ToolWidthAtDepth(t) * View.ViewScaleX;
    SetStrokeClip(a.Stroke);
    a.GraphicHeight =
        static_cast<int16_t>(ScreenLayout.GraphicArea.bottom - ScreenLayout.GraphicArea.top);
}

void DrawSegment(TAnimation& a, bool track, int16_t colour, const TVectorRecord& from,
                 const TVectorRecord& to) {
    // The world pen gives whole-screen pixels: the view only clips, it does not move the origin.
    const TViewPortState saved = SaveViewPortState();
    ResetViewPort();
    IntersectClip(View.ViewPort[0], View.ViewPort[1], View.ViewPort[2], View.ViewPort[3]);
    if (track) {
        // The track is drawn in the tool's own colour; the colour argument counts only for the
        // thin line below.
        SetDrawModeColour(13, a.Colour);
        SetLineStyle(0, 0, 1);
        SetFillStyle(1, a.Colour);
        MoveToWorld(from.X, from.Y);
        a.Stroke.X = to.X, a.Stroke.Y = to.Y;
        // The order matters: the old radius becomes the start of this stroke before the radius at
        // the segment's end depth replaces it. Going from 4 pixels to 10, the stroke gets
        // PrevRadius 4 and Radius 10, and so widens with the depth.
        a.Stroke.PrevRadius = a.Stroke.Radius;
        TToolRecord t = a.Tool;
        t.FEt = to.Z;
        a.Stroke.Radius = ToolWidthAtDepth(t) * View.ViewScaleX;
        DrawToolStrokeTo(a.Stroke);
    } else {
        SetDrawModeColour(13, colour);
        SetLineStyle(0, 0, 1); // the plate's frame leaves a dashed pen behind
        MoveToWorld(from.X, from.Y);
        LineToWorld(to.X, to.Y);
    }
    ResetDrawMode();
    RestoreViewPortState(saved);
}

void PollAnimationKeys(TAnimation& a) {
    if (!KeyPressed()) return;
    const uint8_t key = ReadKey();
    if (key == 0) {
        // The second byte of a special key is read and dropped, or it would count as a key of its
        // own at the next poll.
        ReadKey();
    } else if (key == 27) {
        bool yes = false;
        AskYesNoByNumber(29, yes);
        if (yes) {
            // The code tells the caller about the cancel, while the flag stops the moves; only the
            // flag outlasts a later reset of the code.
            PendingErrorCode = Code(ErrorCode::Cancelled);
            a.Cancelled = true;
        }
    } else if (key == '<') {
        SliderDialog(static_cast<int16_t>(a.PanelBottom / 16 - 2), Str255("Feed factor"),
                     a.FeedFactor, 0.1f, 20.0f);
        // A code left by the slider must not count as an error, and the dialog may have changed
        // pen and fill. The new factor takes effect with the next move, because the running one
        // got its feed by value.
        PendingErrorCode = Code(ErrorCode::None);
        SetLineStyle(0, 0, 1);
        SetFillStyle(1, a.Colour);
    }
}

} // namespace

// The coordinates come in the order z, y, x, the reverse of TVectorRecord. The move starts at
// a.Position, where the marker must be standing, and leaves the marker at the new position, also
// when it is cancelled half way.
void AnimateToolMove(TAnimation& a, uint8_t op, int16_t colour, bool track, float feed, float z,
                     float y, float x) {
    if (z < 0) z = 0;
    const TVectorRecord target{op, x, y, z};
    const float length = DistanceXYZ(a.Position, target);
    // Without a feed there is nothing to pace by: the move is drawn in one step.
    const float s = feed > 0 ? feed * 0.1f / 0.06f : 0;
    // One step is the way the tool makes in 100 ms: feed 3 gives s 5, so a length of 22 makes 5
    // steps of 4.4. The cap keeps the cast to an integer within range.
    const int32_t n = s > 0 ? static_cast<int32_t>(std::min(length / s, 1e6f)) + 1 : 1;
    TVectorRecord at = a.Position;
    if (n > 1) {
        const float dx = (x - a.Position.X) / n, dy = (y - a.Position.Y) / n,
                    dz = (z - a.Position.Z) / n;
        const float step = std::sqrt(dx * dx + dy * dy + dz * dz);
        const TVectorRecord start = a.Position;
        for (int32_t i = 1; i < n; ++i) {
            DrawAnimationMarker(a, at.X, at.Y);
            // Worked out from the start and not from the last point, so that rounding does not add
            // up over many steps.
            const TVectorRecord next{op, start.X + i * dx, start.Y + i * dy, start.Z + i * dz};
            DrawSegment(a, track, colour, at, next);
            at = next;
            DrawAnimationMarker(a, at.X, at.Y);
            ++a.Steps;
            PollAnimationKeys(a);
            if (a.Cancelled) {
                // The marker was just drawn at this point, so Position has to follow it there.
                a.Position = at;
                return;
            }
            PaceDelay(feed, step);
        }
    }
    DrawAnimationMarker(a, at.X, at.Y);
    // The last step goes to the target itself and so ends on it exactly; with n at 1 it is the
    // whole move.
    DrawSegment(a, track, colour, at, target);
    DrawAnimationMarker(a, x, y);
    ++a.Steps;
    PaceDelay(feed, DistanceXYZ(at, target));
    // The op is stored too: a plain line later looks at it to see whether it has to plunge first.
    a.Position = target;
}

// ---- The animation -------------------------------------------------------------------------

namespace {

void ShowAnimationTool(TAnimation& a, const TPopupWindow& panel) {
    DrawToolProfile(static_cast<int16_t>(panel.x1 + 4), static_cast<int16_t>(panel.y1 + 28),
                    static_cast<int16_t>(panel.x2 - 4), static_cast<int16_t>(panel.y2 - 32), a.Tool,
                    4);
    WriteCellText(static_cast<int16_t>(panel.x1 / 8 + 3), static_cast<int16_t>(panel.y2 / 16 - 2),
                  LanguageWord(kWordFactor) + FormatFloat(8, 3, a.FeedFactor), 274, 261);
    ResetStroke(a);
}

void RapidMove(TAnimation& a, const TVectorRecord& r) {
    // The plunge after this move starts its stroke with this radius, whatever depth the last cut
    // had.
    a.Stroke.Radius = a.Tool.FrS * View.ViewScaleX;
    // No marker stands on the screen yet and there is no position to travel from, so the tool is
    // just put down.
    if (a.FirstMove) {
        a.FirstMove = false;
        a.Position = {OpMove, r.X, r.Y, 0};
        DrawAnimationMarker(a, r.X, r.Y);
    } else if (a.AnimateRapids) {
        // Rapids run at a fixed 5 m/min, which the feed factor does not change, at depth 0 and as
        // a thin line without track.
        AnimateToolMove(a, OpLine, 7, false, 5.0f, 0, r.Y, r.X);
        // AnimateToolMove has stored OpLine here; left so, the next plain line would go off
        // without its plunge.
        a.Position.Op = OpMove;
    } else {
        // Takes the marker off at the old place before the position changes; the second call puts
        // it down at the new one.
        DrawAnimationMarker(a, a.Position.X, a.Position.Y);
        a.Position = {OpMove, r.X, r.Y, 0};
        DrawAnimationMarker(a, r.X, r.Y);
    }
}

} // namespace

void SimulatePathFile(const Str255& fileName, int16_t colour, uint8_t drawTrack, float feedFactor,
                      uint8_t onShape, int16_t resolutionIndex, uint8_t lit,
                      uint8_t animateRapids) {
    bool withTools = false;
    if (!PathFileReadyToSimulate(fileName, withTools)) return;
    // Over the plate the view is borrowed: its window and the picture come back at the end.
    TViewState view;
    const TAreaRect window = View.ViewWindow;
    const float paramScale = Params.ViewScaleX;
    const bool borrowView = !onShape;
    TPopupWindow screen;
    if (borrowView) {
        SaveViewState(view);
        screen.x2 = static_cast<int16_t>(Win.ScreenMaxX + 1); // the right edge is exclusive
        screen.y2 = Win.ScreenMaxY;
        screen.lineCount = LinesForHeight(static_cast<int16_t>(Win.ScreenMaxY + 1));
        OpenPopup(screen);
    }
    // Both ways out after this point call it, the early one for an empty file and the normal end.
    // On the shape nothing was borrowed, and it does nothing.
    auto giveViewBack = [&] {
        if (!borrowView) return;
        // The whole screen, its last column and row too (outside the usual clip).
        SetViewPort(0, 0, static_cast<int16_t>(Win.ScreenMaxX + 1),
                    static_cast<int16_t>(Win.ScreenMaxY + 1));
        ClosePopup(screen);
        ResetViewPort();
        RestoreViewState(view);
        View.ViewWindow = window;
        Params.ViewScaleX = paramScale;
    };
    if (onShape) {
        ShowStatusMessage(0, Str255("Calculate relief"), 261, 274);
        TScreenProgress progress;
        const bool built =
            CreateReliefFromVectorFile(fileName.view(), false, resolutionIndex, !lit, progress)
                .Error == TVolumeError::None;
        if (built && lit) {
            MoveWorkReliefToBackup();
            RenderReliefLit();
        }
        RefreshGraphicsToolbar();
    } else {
        SetWorldWindow(View.WorkArea);
        DrawPlateFrame(true);
    }
    std::vector<TVectorRecord> records;
    if (FileSizeBytes(fileName.view()) > 0) LoadRecordVector(fileName.view(), records);
    // Tested before the side panel opens, so only the view has to be given back here.
    if (records.empty()) {
        PendingErrorCode = Code(ErrorCode::OffsetDiskError);
        giveViewBack();
        return;
    }
    TAnimation a;
    InitToolRecord(a.Tool, 0);
    a.Colour = colour;
    a.FeedFactor = feedFactor;
    a.DrawTrack = drawTrack;
    a.AnimateRapids = animateRapids;
    SetDrawModeColour(13, colour);
    SetFillStyle(8, colour);
    TPopupWindow panel;
    panel.lineCount = 14;
    if (!withTools) {
        OpenSidePopup(panel, GetText(1782, -40));
        a.PanelBottom = panel.y2;
        GetTool(LayerFiles.ActiveLayer, a.Tool);
        a.Width = ToolWidthAtDepth(a.Tool);
        ShowAnimationTool(a, panel);
        // The layer's tool replaces the colour given by the caller; in a file with tool blocks
        // OpTool2 does the same.
        a.Colour = a.Tool.Far;
        a.Feed = a.Tool.VXY;
    } else {
        OpenSidePopup(panel, GetText(1257, -40));
        a.PanelBottom = panel.y2;
    }
    for (const TVectorRecord& r : records) {
        switch (r.Op) {
        case OpToolEnd:
            // Takes the marker off while the tool is changed. FirstMove then lets the next rapid
            // put it down again in the new tool's size, without a travel from the old place.
            DrawAnimationMarker(a, a.Position.X, a.Position.Y);
            a.Position.Op = OpMove;
            a.FirstMove = true;
            break;
        case OpLine:
            // A plain line after a move first plunges on the spot: the target has the same X and Y
            // and the Z of CutDepth. With CutDepth 3 the tool goes from 10, 20, 0 to 10, 20, 3
            // before it sets off. That leaves OpLine in Position, so the lines after it go
            // straight on.
            if (a.Position.Op == OpMove)
                AnimateToolMove(a, OpLine, a.Colour, a.DrawTrack, a.Feed * a.FeedFactor, a.CutDepth,
                                a.Position.Y, a.Position.X);
            // The plunge can be cancelled as well, and the line must not follow then.
            if (!a.Cancelled)
                AnimateToolMove(a, OpLine, a.Colour, a.DrawTrack, a.Feed * a.FeedFactor, a.CutDepth,
                                r.Y, r.X);
            break;
        case OpLine3D:
            // Goes to its own depth on the way, without a plunge before it.
            AnimateToolMove(a, OpLine3D, a.Colour, a.DrawTrack, a.Feed * a.FeedFactor, r.Z, r.Y,
                            r.X);
            break;
        case OpMove:
        case OpArc:
        case OpPoint:
            RapidMove(a, r);
            break;
        default:
            if (r.Op >= OpTool1 && r.Op <= OpTool8) {
                ApplyToolBlockRecord(r, a.Tool);
                if (r.Op == OpTool2) {
                    a.Colour = ToolRecordColourCode(r);
                    SetColour(a.Colour);
                }
                if (r.Op == OpTool7) a.Feed = r.X, a.CutDepth = r.Y;
                // Width and profile are worked out here, after the earlier records of the block
                // have filled a.Tool.
                if (r.Op == OpTool8) {
                    a.Width = ToolWidthAtDepth(a.Tool);
                    ShowAnimationTool(a, panel);
                }
            }
            break;
        }
        // After a cancel inside a move the user has already answered, so the keys are not polled
        // again.
        if (!a.Cancelled) PollAnimationKeys(a);
        if (a.Cancelled) break;
    }
    // The panel was opened on top of the full-screen popup, so it closes first.
    ClosePopup(panel);
    giveViewBack();
    if (a.Cancelled && PendingErrorCode < 1) PendingErrorCode = Code(ErrorCode::Cancelled);
}

// ---- The command and its dialogs -----------------------------------------------------------

namespace {

constexpr int16_t kResolutionTexts[] = {1051, 1043, 270, 1052, 1053, 1054};

Str255 ResolutionText(int16_t index) {
    // A stored index outside 0 to 5 shows the first text instead of reading past the table.
    return GetText(kResolutionTexts[index >= 0 && index <= 5 ? index : 0], -20);
}
Str255 OnOffText(int16_t value) {
    return GetText(value ? 100 : 101, -20);
}
Str255 FactorText(float factor) {
    return GetText(3353, -30) + ": " + FormatFloat(0, 3, factor);
}
int16_t StepDown(int16_t index) {
    // Counts down and wraps round: 2, 1, 0, then 5. An index out of range also lands on 5.
    return index <= 0 || index > 5 ? 5 : static_cast<int16_t>(index - 1);
}

struct TEntry {
    Str255 text;
    const char* key;
    // Black text on the entries' own background: a background of the scheme's text colour
    // (state 257) hid the labels under solid bars.
    int16_t state = 1;
};

// Shows the dialog's menu; the entry chosen (0 cancelled).
int RunOptionMenu(const Str255& title, const std::vector<TEntry>& entries) {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = static_cast<int16_t>(Win.ScreenMaxX - 300);
    menu.y = static_cast<int16_t>(std::max(0, Cursor.MouseY - 32));
    menu.title = ShortString<49>(title.view());
    for (size_t k = 0; k < entries.size(); ++k) {
        menu.texts[k] = ShortString<49>(entries[k].text.view());
        menu.keys[k] = ShortString<20>(entries[k].key);
        menu.states[k] = entries[k].state;
    }
    RunIconMenuBox(menu, 24, 0, 0, 0);
    // Entries count from 1. The dialogs take IconMenuRepainted as a call to show the menu again
    // and not as a choice.
    return menu.result;
}

// The active layer as it will be cut: its contours turned into the paths of its tool (beside
// the line where they are marked so, with the texts that belong to the layer), written to the
// simulation's path file. Empty when nothing is to be cut or the user cancelled.
Str255 LayerToolPaths() {
    uint8_t list[kLayerListSize];
    // 255 fills the unused places, so that the active layer is the only one named in the list.
    std::fill(std::begin(list), std::end(list), uint8_t{255});
    list[0] = static_cast<uint8_t>(LayerFiles.ActiveLayer);
    const Str255 target = WorkFile(kSimulationPathFile);
    SharedDialogs.DrawingToPathFile(WorkFile(kTextLinesFile).view(), target.view(), list, true,
                                    false);
    if (PendingErrorCode == Code(ErrorCode::ChainNoData)) {
        // Nothing to cut is reported here and then no longer counts as an error. Other codes stay
        // pending for the caller, and in both cases the empty name keeps the simulation from
        // starting.
        PendingErrorCode = Code(ErrorCode::None);
        ShowErrorByNumber(42);
        return Str255();
    }
    if (PendingErrorCode != 0) return Str255();
    return target;
}

void FactorSlider(float& factor) {
    SliderDialog(static_cast<int16_t>(Cursor.MouseY / 16 - 1), Str255("Feed factor"), factor, 0.1f,
                 20.0f);
}

void DisplaySettings(TScreenSettings& g) {
    DisplaySettingsDialog(nullptr);
    const auto stored = ReadGroup<TScreenSettings>();
    // Only the scheme is taken over, because the other fields of g hold choices that are not saved
    // yet. Without it, the WriteGroup on OK would put the old scheme back.
    g.DisplayScheme = stored.DisplayScheme;
}

void ApplyScheme(const TScreenSettings& g) {
    TDisplayCurves curves{};
    ReadParamGroup(74, curves);
    SelectDisplayScheme(g.DisplayScheme, curves);
}

} // namespace

void Simulate2DDialog() {
    auto g = ReadGroup<TScreenSettings>();
    // These choices start afresh with each call of the dialog; they are not kept in g.
    uint8_t track = 0, rapids = 0;
    float factor = 1.0f;
    for (;;) {
        const int chosen = RunOptionMenu(Str255("2D ") + GetText(3360, -30),
                                         {{GetText(track ? 3355 : 3354, -39), "FrSpur"},
                                          {GetText(rapids ? 3357 : 3356, -39), "_FSLEERWEGE"},
                                          {FactorText(factor), "_FSVORSCHUB"},
                                          {GetText(2040, -39), "OK", 33}});
        if (chosen == 1)
            track ^= 1;
        else if (chosen == 2)
            rapids ^= 1;
        else if (chosen == 3)
            FactorSlider(factor);
        else if (chosen == 4) {
            WriteGroup(g);
            const Str255 paths = LayerToolPaths();
            // Over the plate neither resolution nor light is looked at, so the 1 and the 0 before
            // rapids have no effect.
            if (paths.len > 0) SimulatePathFile(paths, 12, track, factor, 0, 1, 0, rapids);
            return;
        } else if (chosen <= 0 && chosen != IconMenuRepainted) {
            return;
        }
    }
}

void SimulateOnShapeDialog() {
    auto g = ReadGroup<TScreenSettings>();
    float factor = 1.0f;
    for (;;) {
        const int chosen = RunOptionMenu(
            GetText(4256, -39),
            {{GetText(g.SimTrack ? 3355 : 3354, -39), "FrSpur"},
             {GetText(g.SimRapids ? 3357 : 3356, -39), "_FSLEERWEGE"},
             {FactorText(factor), "_FSVORSCHUB"},
             {GetText(1901, -20) + ": " + ResolutionText(g.SimResolution), "Zembrolit"},
             {GetText(1037, -20) + ": " + OnOffText(g.SimLit), "RenderLicht"},
             {GetText(1087, -39), "PaletteAusw"},
             {GetText(2040, -39), "OK", 33}});
        switch (chosen) {
        case 1:
            g.SimTrack = g.SimTrack ? 0 : 1;
            break;
        case 2:
            g.SimRapids = g.SimRapids ? 0 : 1;
            break;
        case 3:
            FactorSlider(factor);
            break;
        case 4:
            g.SimResolution = StepDown(g.SimResolution);
            break;
        case 5:
            g.SimLit = g.SimLit ? 0 : 1;
            break;
        case 6:
            DisplaySettings(g);
            break;
        case 7:
            // The scheme is selected before the simulation starts to draw. The choices are stored
            // here with OK; leaving the menu in another way drops them, and the factor is not
            // stored at all.
            ApplyScheme(g);
            WriteGroup(g);
            // The layer's file is played as it stands, not turned into tool paths first as in
            // Simulate2DDialog.
            SimulatePathFile(CurrentLayerFileName(), 12, g.SimTrack == 1, factor, 1,
                             g.SimResolution, g.SimLit == 1, g.SimRapids == 1);
            return;
        default:
            if (chosen != IconMenuRepainted) return;
        }
    }
}

void VirtualMillingDialog() {
    auto g = ReadGroup<TScreenSettings>();
    float factor = 1.0f;
    for (;;) {
        const int chosen = RunOptionMenu(
            GetText(4257, -39),
            {{FactorText(factor), "_FSVORSCHUB"},
             {GetText(1901, -20) + " 2D: " + ResolutionText(g.SimResolution), "Zembrolit"},
             {GetText(1901, -20) + " 3D: " + ResolutionText(g.SimStampStep), "Zembrolit"},
             {GetText(1037, -20) + ": " + OnOffText(g.SimLit), "RenderLicht"},
             {GetText(1087, -39), "PaletteAusw"},
             {GetText(2040, -39), "OK", 33}});
        switch (chosen) {
        case 1:
            FactorSlider(factor);
            break;
        case 2:
            // Sets how fine the cells of the relief are; SimulateOnShapeDialog shares this
            // setting.
            g.SimResolution = StepDown(g.SimResolution);
            break;
        case 3:
            // Sets the distance between stamps as a multiple of the cell width, so its effect also
            // depends on the resolution above.
            g.SimStampStep = StepDown(g.SimStampStep);
            break;
        case 4:
            g.SimLit = g.SimLit ? 0 : 1;
            break;
        case 5:
            DisplaySettings(g);
            break;
        case 6:
            ApplyScheme(g);
            WriteGroup(g);
            // The 80 ms are a starting value: CalibrateReplayClock rounds them up to the clock's
            // step, and the replay then adapts them to the load.
            ReplayPathFile(CurrentLayerFileName(), g.SimResolution, g.SimLit == 1, g.SimStampStep,
                           80, factor);
            return;
        default:
            if (chosen != IconMenuRepainted) return;
        }
    }
}

void SimulationCommand() {
    // Comes first, because the dialogs work on the layer's file and would otherwise miss the
    // selected parts.
    MergeSelectionInto(CurrentLayerFileName());
    for (;;) {
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = static_cast<int16_t>(Win.ScreenMaxX - 300);
        // Near the top of the screen the menu stops at 0 instead of sliding out of view.
        menu.y = static_cast<int16_t>(std::max(0, Cursor.MouseY - 32));
        menu.iconSize = 32;
        menu.title = ShortString<49>(GetText(3360, -39).view());
        const Str255 texts[] = {Str255("2D ") + GetText(3360, -36), GetText(4256, -39),
                                GetText(4257, -39)};
        const char* keys[] = {"1_SIMULAT2D32", "1_SIMULAUFFORM32", "1_VITUEL3DFRAES32"};
        for (int k = 0; k < 3; ++k) {
            menu.texts[k] = ShortString<49>(texts[k].view());
            menu.keys[k] = ShortString<20>(keys[k]);
            menu.states[k] = 1; // readable labels, as the dialogs' entries
        }
        RunIconMenuBox(menu, 36, 0, 0, 0);
        switch (menu.result) {
        case 1:
            Simulate2DDialog();
            return;
        case 2:
            SimulateOnShapeDialog();
            return;
        case 3:
            VirtualMillingDialog();
            return;
        default:
            // A negative result goes round again and builds the menu anew at the mouse's present
            // height; zero ends the command.
            if (menu.result >= 0) return;
        }
    }
}

} // namespace vumo
