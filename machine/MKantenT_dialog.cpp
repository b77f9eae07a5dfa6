// The dialog of the edge cycles: the cycle's picture with its direction selectors, the start
// point, angle, travel and ball diameter of the current direction, the centre found so far, and
// the buttons that probe, accept or cancel.
#include "machine/LANGMCG.h"
#include "machine/MKantenT.h"
#include "machine/MachineDriver.h"
#include "machine/MachineJob.h"
#include "platform/D_Fenster.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "platform/KeyCodes.h"
#include "platform/PendingError.h"
#include "state/ErrorCodes.h"

#include <cstdio>
#include <memory>

namespace vumo {

namespace {

// Slot 0 stays unused so that 0 can mean "no target hit". Slots 1 and 2 are the OK and X buttons,
// 3 to 10 the eight rows, 11 to 13 the large buttons and 14 to 17 the direction selectors. Layout
// fills the slots, and the drawing code and Act rely on the same numbers.
constexpr int kTargets = 17;
constexpr TColourCode kFill = 260, kText = 0, kGrey = 8, kHighlight = 12;

// S refers to the caller's settings, so an edited row or a taught start point takes effect at once
// and stays even when the operator cancels; a cancel only withholds the centre.
struct TCycleDialog {
    TEdgeCycle Cycle;
    TMachineSettings& S;
    TPopupWindow Popup;
    TButtonRect Targets[kTargets + 1];
    int16_t PictureX = 0, PictureY = 0;
    int Closing = 0; // 2 finished, 3 cancelled
};

struct TCycleLook {
    int16_t title;
    const char* picture;
    int16_t pictureWidth;
    // Offsets of each direction's selector from the top left corner of the picture. A negative X
    // marks a direction that the cycle does not have.
    int16_t selectors[4][2];
};

const TCycleLook& Look(EdgeCycleKind kind) {
    // The entries are indexed by the numeric value of EdgeCycleKind, so their order must follow
    // the enumerators.
    static const TCycleLook kLooks[] = {
        {3066, "_RechtEckKante", 100, {{3, 36}, {46, 69}, {88, 36}, {46, 2}}},
        {3078, "_RechtEckKanteS", 100, {{3, 28}, {46, 61}, {88, 28}, {-1, -1}}},
        {3067, "_KreisKante", 100, {{5, 68}, {65, 68}, {35, 3}, {-1, -1}}},
        {3077, "_KrsKanteInn", 80, {{59, 16}, {12, 16}, {36, 65}, {-1, -1}}},
    };
    return kLooks[static_cast<int>(kind)];
}

bool IsCircle(const TCycleDialog& d) {
    return d.Cycle.Kind == EdgeCycleKind::Circle || d.Cycle.Kind == EdgeCycleKind::InnerCircle;
}

TStartPoint StartOf(const TCycleDialog& d) {
    return EdgeStartPoint(d.S, d.Cycle.Kind, d.Cycle.Direction);
}

Str255 DirectionName(const TCycleDialog& d) {
    // The straight cycles use texts 3056 to 3059 for directions 1 to 4, the circle cycles 3060 to
    // 3062 for directions 1 to 3.
    return GetText(static_cast<int16_t>((IsCircle(d) ? 3059 : 3055) + d.Cycle.Direction), -20);
}

// Row 5 is editable in the circle cycles and, for the +Y direction, in the special cycle.
bool Row5Editable(const TCycleDialog& d) {
    // Where this is false the row still shows its value, but in grey, and EditRow refuses it.
    return IsCircle(d) || (d.Cycle.Kind == EdgeCycleKind::Special && d.Cycle.Direction == 2);
}

// The value of a row; false for a row without one (the settings are packed: values are copied).
bool RowValue(const TCycleDialog& d, int row, float& v) {
    const TStartPoint p = StartOf(d);
    switch (row) {
    case 0:
        v = p.X;
        return true;
    case 1:
        v = p.Y;
        return true;
    case 2:
        v = p.Z;
        return true;
    case 3:
        // The straight cycles keep no angle of their own here. The false result makes DrawRows
        // leave the field blank and EditRow do nothing.
        if (!IsCircle(d)) return false;
        v = d.S.ProbeCircle[d.Cycle.Direction - 1][3];
        return true;
    case 4:
        v = d.S.MaxProbeTravel;
        return true;
    case 5:
        v = d.Cycle.Kind == EdgeCycleKind::Special ? d.S.SpecialRectangleOffsetY
                                                   : d.S.ProbeBallDiameter;
        return true;
    case 6:
        // May still be EdgeCycleNotFound; DrawRows recognises that and shows a grey zero instead.
        v = d.Cycle.CentreX;
        return true;
    case 7:
        v = d.Cycle.CentreY;
        return true;
    default:
        return false;
    }
}

// Rows 0 to 2 change one coordinate of the current start point and write the whole point back, so
// the other two coordinates keep their values. Rows 3 to 5 are stored elsewhere and return early.
// The centre is not worked out again here; that happens when StoreEdgeContact takes a contact.
void SetRowValue(TCycleDialog& d, int row, float v) {
    TStartPoint p = StartOf(d);
    switch (row) {
    case 0:
        p.X = v;
        break;
    case 1:
        p.Y = v;
        break;
    case 2:
        p.Z = v;
        break;
    case 3:
        d.S.ProbeCircle[d.Cycle.Direction - 1][3] = v;
        return;
    case 4:
        d.S.MaxProbeTravel = v;
        return;
    case 5:
        if (d.Cycle.Kind == EdgeCycleKind::Special)
            d.S.SpecialRectangleOffsetY = v;
        else
            d.S.ProbeBallDiameter = v;
        return;
    default:
        return;
    }
    SetEdgeStartPoint(d.S, d.Cycle.Kind, d.Cycle.Direction, p);
}

Str255 Fixed3Field(double v) {
    char buf[32];
    // Padded on the left to ten characters so that the decimal points line up: 12.5 becomes four
    // blanks and 12.500.
    std::snprintf(buf, sizeof buf, "%10.3f", v);
    return Str255(buf);
}

void DrawRows(TCycleDialog& d) {
    static const int16_t kLabels[] = {3050, 3051, 3052, 3053, 3054, 3055, 1126, 1127};
    for (int row = 0; row < 8; ++row) {
        int16_t label = kLabels[row];
        if (row == 5 && d.Cycle.Kind == EdgeCycleKind::Special) label = 3079;
        if (row == 7 && d.Cycle.Kind == EdgeCycleKind::Special) label = 1127;
        const TButtonRect& r = d.Targets[3 + row];
        float shown = 0;
        const bool has = RowValue(d, row, shown);
        bool grey = !has || (row == 5 && !Row5Editable(d));
        TColourCode colour = grey ? kGrey : kText;
        if (row >= 6) {
            // The comparison is strict because a value equal to EdgeCycleNotFound counts as
            // undetermined too.
            const bool known = shown > EdgeCycleNotFound;
            colour = known ? kHighlight : kGrey;
            if (!known) shown = 0;
        }
        DrawTextButton(GetText(label, -20) + " " + (has ? Fixed3Field(shown) : Str255()), r, kFill,
                       colour, false);
    }
    Str255 line = GetText(3063, -30) + " \"" + DirectionName(d) + "\"";
    // A radius of 0 or more is a found one; the cycle starts with -1.
    if (IsCircle(d) && d.Cycle.Radius >= 0)
        line = line + "   " + GetText(35, -20) + Fixed3Field(d.Cycle.Radius);
    if (d.Cycle.Collinear) line = line + "   " + GetText(5501, -40);
    SetPenColour(kText);
    // The trailing blanks are there to cover what is left of a longer line drawn earlier, for
    // example when the radius disappears.
    DrawTextAt(static_cast<int16_t>(d.Popup.x1 + 8), d.Targets[10].y2 + 6,
               line + Str255("                                        "));
}

// The highlight of the current direction takes precedence over the colour of a direction that
// already has its contact.
void DrawSelectors(TCycleDialog& d) {
    for (int n = 1; n <= EdgeCycleDirections(d.Cycle.Kind); ++n) {
        const bool current = n == d.Cycle.Direction;
        // Direction n is bit n-1: with Done equal to 5, directions 1 and 3 have contacts and
        // direction 2 does not.
        const bool done = (d.Cycle.Done >> (n - 1)) & 1;
        DrawTextButton(Str255(""), d.Targets[13 + n],
                       current ? kHighlight
                       : done  ? 10
                               : kFill,
                       kText, current);
    }
}

// Probe calls this with probing true before it starts and with false afterwards, which changes the
// look of button 12 for that time.
void DrawButtons(TCycleDialog& d, bool probing) {
    DrawTextButton(Str255("OK"), d.Targets[1], kFill, kText, false);
    DrawTextButton(Str255("X"), d.Targets[2], kFill, kText, false);
    DrawTextButton(GetText(1706, -20), d.Targets[11], kFill, kText, false);
    DrawTextButton(GetText(2147, -20), d.Targets[12], kFill, kText, probing);
    DrawTextButton(GetText(787, -20), d.Targets[13], kFill, kText, false);
}

// Needs the popup corners and the cycle kind, so both must be set before the call. The coordinates
// are fixed here once and are not adjusted later.
void Layout(TCycleDialog& d) {
    const TPopupWindow& p = d.Popup;
    d.Targets[1] = {1, static_cast<int16_t>(p.x2 - 44), static_cast<int16_t>(p.y1 + 2),
                    static_cast<int16_t>(p.x2 - 24), static_cast<int16_t>(p.y1 + 18)};
    d.Targets[2] = {1, static_cast<int16_t>(p.x2 - 22), static_cast<int16_t>(p.y1 + 2),
                    static_cast<int16_t>(p.x2 - 4), static_cast<int16_t>(p.y1 + 18)};
    d.PictureX = static_cast<int16_t>(p.x1 + 8);
    d.PictureY = static_cast<int16_t>(p.y1 + 24);
    const int16_t bx = static_cast<int16_t>(p.x1 + 124), bw = static_cast<int16_t>(p.x2 - 8 - bx);
    for (int i = 0; i < 3; ++i) {
        // Three buttons of height 24 at a pitch of 28 end at 56 + 24 = 80, level with the lower
        // edge of the picture. The rows start 8 below that.
        const int16_t y = static_cast<int16_t>(d.PictureY + i * 28);
        d.Targets[11 + i] = {1, bx, y, static_cast<int16_t>(bx + bw), static_cast<int16_t>(y + 24)};
    }
    for (int row = 0; row < 8; ++row) {
        const int16_t y = static_cast<int16_t>(d.PictureY + 88 + row * 20);
        d.Targets[3 + row] = {1, static_cast<int16_t>(p.x1 + 8), y, static_cast<int16_t>(p.x2 - 8),
                              static_cast<int16_t>(y + 17)};
    }
    const TCycleLook& look = Look(d.Cycle.Kind);
    for (int n = 1; n <= 4; ++n) {
        // Cleared first, so that a direction without a selector has a rectangle without width,
        // which the hit test in RunEdgeCycle passes over.
        d.Targets[13 + n] = {};
        if (look.selectors[n - 1][0] < 0) continue;
        const int16_t x = static_cast<int16_t>(d.PictureX + look.selectors[n - 1][0]);
        const int16_t y = static_cast<int16_t>(d.PictureY + look.selectors[n - 1][1]);
        d.Targets[13 + n] = {1, x, y, static_cast<int16_t>(x + 8), static_cast<int16_t>(y + 8)};
    }
}

// Paints the whole window, frame first because everything else lies on it. EditRow calls it after
// the parameter dialog has been shown over the window.
void Redraw(TCycleDialog& d) {
    const TCycleLook& look = Look(d.Cycle.Kind);
    DrawPopupFrame(d.Popup, GetText(look.title, -40));
    ShowKeyedPicture(Str255(look.picture), d.PictureX, d.PictureY, look.pictureWidth, 80, -1);
    DrawButtons(d, false);
    DrawRows(d);
    DrawSelectors(d);
}

// Takes a position from the machine by hand; false when the operator did not accept one.
bool TakeByHand(TCycleDialog& d, int16_t title, float& x, float& y, float& z) {
    auto job = std::make_unique<TMachineJob>();
    float a = 0;
    // Cleared beforehand so that an older code is not mistaken for a refusal, and cleared again
    // after reading so that a refusal here does not pass for an error later on.
    PendingErrorCode = Code(ErrorCode::None);
    CallManualControl(GetText(title, -30) + " " + DirectionName(d), Str255(), 55,
                      IsYes(d.S.WorkpieceProbe) ? 1 : 0, x, y, z, a, d.S, *job, false);
    FreeMachineJob(*job);
    const bool accepted = PendingErrorCode == 0;
    PendingErrorCode = Code(ErrorCode::None);
    return accepted;
}

void Probe(TCycleDialog& d) {
    DrawButtons(d, true);
    if (AutoProbeAvailable(d.S)) {
        // The result can be ignored: a missing contact has already been reported and leaves the
        // cycle unchanged, and a found one is already stored.
        ProbeEdgeDirection(d.Cycle, d.S);
    } else {
        ShowInfo(GetText(3046, -40) + "\r" + GetText(3047, -40) + "\r" + GetText(3048, -40));
        const TStartPoint p = StartOf(d);
        float x = p.X, y = p.Y, z = p.Z;
        // Only X and Y of the accepted position count as the contact. By hand a single direction
        // is taken per call, also in the inner circle cycle, where the automatic probe covers all
        // three.
        if (TakeByHand(d, 3065, x, y, z)) StoreEdgeContact(d.Cycle, d.S, d.Cycle.Direction, x, y);
    }
    DrawButtons(d, false);
    DrawRows(d);
    DrawSelectors(d);
}

// Replaces the start point only when the operator accepts a position; otherwise the settings stay
// as they are. In the inner circle cycle this moves the start point shared by all directions.
void TeachStart(TCycleDialog& d) {
    const TStartPoint p = StartOf(d);
    float x = p.X, y = p.Y, z = p.Z;
    if (TakeByHand(d, 3064, x, y, z))
        SetEdgeStartPoint(d.S, d.Cycle.Kind, d.Cycle.Direction, TStartPoint{x, y, z});
    DrawRows(d);
}

void EditRow(TCycleDialog& d, int row) {
    float v = 0;
    // The centre rows 6 and 7 are results and cannot be typed in. RowValue also supplies the value
    // that the dialog starts with.
    if (!RowValue(d, row, v) || row >= 6 || (row == 5 && !Row5Editable(d))) return;
    float lo = -10000, hi = 10000;
    if (row == 3) lo = -360, hi = 360;
    if (row == 4) lo = 0, hi = 1000;
    if (row == 5)
        d.Cycle.Kind == EdgeCycleKind::Special ? (lo = -9999, hi = 9999) : (lo = 0, hi = 100);
    static const int16_t kLabels[] = {3050, 3051, 3052, 3053, 3054, 3055};
    enum Item : int { kRowValue, kItemCount };
    TDialogItem items[20];
    const int16_t label =
        row == 5 && d.Cycle.Kind == EdgeCycleKind::Special ? int16_t{3079} : kLabels[row];
    SetDialogItem(items[kRowValue], GetText(label, -39), 'S', v, lo, hi, 10, 3);
    ShowParamDialog(GetText(Look(d.Cycle.Kind).title, -40), items, kItemCount);
    const uint8_t end = DialogEndCode(items);
    // F2 in one of the three start point rows drops the typed value and takes the position from
    // the machine instead.
    if (end == EndF2 && row <= 2) return TeachStart(d);
    if (end != EndCancel) SetRowValue(d, row, items[kRowValue].value);
    // Needed after a cancel as well, since the parameter dialog was drawn either way.
    Redraw(d);
}

// A "no" leaves Closing at 0, so the event loop simply goes on with all contacts kept.
void AskCancel(TCycleDialog& d) {
    bool yes = false;
    AskYesNoByNumber(29, yes);
    if (yes) d.Closing = 3;
}

void Act(TCycleDialog& d, int target, bool middle) {
    if (target == 1 || target == 13) {
        d.Closing = 2;
    } else if (target == 2) {
        AskCancel(d);
    } else if (target >= 3 && target <= 10) {
        if (middle && target <= 5)
            TeachStart(d);
        else
            EditRow(d, target - 3);
    } else if (target == 12) {
        Probe(d);
    } else if (target >= 14 && target - 13 <= EdgeCycleDirections(d.Cycle.Kind)) {
        d.Cycle.Direction = target - 13;
        DrawRows(d);
        DrawSelectors(d);
        // Only the straight cycles probe along the axes, so only they show an axis name: direction
        // 3 gives -X.
        if (d.Cycle.Kind != EdgeCycleKind::Circle && d.Cycle.Kind != EdgeCycleKind::InnerCircle) {
            static const char* kNames[] = {"      +X", "      +Y", "      -X", "      -Y"};
            SetPenColour(kText);
            DrawTextAt(d.Targets[11].x1, static_cast<int16_t>(d.Targets[13].y2 + 4),
                       Str255(kNames[d.Cycle.Direction - 1]));
        }
    }
}

} // namespace

void RunEdgeCycle(EdgeCycleKind kind, TMachineSettings& s, float& centreX, float& centreY) {
    // Set before anything else, so that a cancelled cycle returns "not determined" without further
    // work.
    centreX = centreY = EdgeCycleNotFound;
    TCycleDialog d{TEdgeCycle{}, s, {}, {}};
    d.Cycle.Kind = kind;
    // Centred, then rounded down to a multiple of 8: with ScreenMaxX at 1023, (1023 - 384) / 2 =
    // 319 becomes 312. The top edge is rounded to a multiple of 16 in the same way.
    d.Popup.x1 = static_cast<int16_t>(((Win.ScreenMaxX - 384) / 2) / 8 * 8);
    d.Popup.x2 = static_cast<int16_t>(d.Popup.x1 + 384);
    d.Popup.y1 = static_cast<int16_t>(((Win.ScreenMaxY - 320) / 2) / 16 * 16);
    d.Popup.y2 = static_cast<int16_t>(d.Popup.y1 + 320);
    d.Popup.lineCount = 20;
    OpenPopup(d.Popup);
    Layout(d);
    Redraw(d);
    // Otherwise the click that opened the dialog could be taken as a click on one of its targets.
    WaitMouseRelease();
    while (d.Closing == 0) {
        TrackMouse();
        const uint8_t mouse = GetMouseButtons();
        if (Track.ExtendedKey == 0 && Track.KeyCode == kKeyEsc) {
            AskCancel(d);
            continue;
        }
        if (Track.ExtendedKey == 0 && Track.KeyCode == kKeyEnter) {
            d.Closing = 2;
            continue;
        }
        if (mouse == 0) continue;
        int target = 0;
        // The first hit wins and ends the search. Rectangles without width belong to absent
        // selectors and are skipped.
        for (int t = 1; t <= kTargets && target == 0; ++t)
            if (d.Targets[t].x2 > d.Targets[t].x1 && MouseInButton(d.Targets[t])) target = t;
        // The target is settled before this wait, so what counts is where the button went down,
        // not where it is released.
        WaitMouseRelease();
        // The buttons: 2 left, 4 right, 1 middle (or Shift with the right one).
        if (mouse == 4) {
            AskCancel(d);
        } else if (mouse == 1) {
            if (target >= 3 && target <= 5) TeachStart(d);
        } else if (target != 0) {
            Act(d, target, false);
        }
    }
    ClosePopup(d.Popup);
    WaitMouseRelease();
    // Only a finished dialog reports its result, and it does so after the popup has closed. The
    // centre can still be undetermined if contacts are missing.
    if (d.Closing == 2) FinishEdgeCycle(d.Cycle, centreX, centreY);
}

void RunRectangleEdgeCycle(TMachineSettings& s, float& centreX, float& centreY) {
    RunEdgeCycle(EdgeCycleKind::Rectangle, s, centreX, centreY);
}
void RunRectangleEdgeSpecialCycle(TMachineSettings& s, float& centreX, float& centreY) {
    RunEdgeCycle(EdgeCycleKind::Special, s, centreX, centreY);
}
void RunCircleEdgeCycle(TMachineSettings& s, float& centreX, float& centreY) {
    RunEdgeCycle(EdgeCycleKind::Circle, s, centreX, centreY);
}
void RunInnerCircleEdgeCycle(TMachineSettings& s, float& centreX, float& centreY) {
    RunEdgeCycle(EdgeCycleKind::InnerCircle, s, centreX, centreY);
}

} // namespace vumo
