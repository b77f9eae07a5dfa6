// The guide-line commands: adding, moving and deleting guide lines, the frame and cross lines,
// and the guide-line menu.
#include "vectordata/Snapping.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "vectordata/ViewRedraw.h"

#include <cmath>

namespace vumo {

namespace {

constexpr int16_t kGuideColour = 1;

// A horizontal line is stored by its Y and a vertical one by its X, so the kind selects both the
// list and the mouse coordinate.
enum TGuideKind : int { GuideHorizontal = 0, GuideVertical = 1 };

float* ListOf(TGuideLines& lines, int kind) {
    return kind == GuideVertical ? lines.X : lines.Y;
}

// Params.GuideLineSnap is what SnapToGuideLines tests, so it is derived here together with the
// write; a flag changed without this call has no effect on snapping.
void Store(const TGuideLines& lines) {
    WriteParamGroup(kGuideLineGroup, lines);
    Params.GuideLineSnap = lines.Shown && lines.Snapping ? 1 : 0;
}

float MouseValue(int kind) {
    return kind == GuideVertical ? View.MouseWorldPoint.X : View.MouseWorldPoint.Y;
}

// Drawn in XOR mode, a second call with the same value removes the line again. Calls must
// therefore come in pairs with equal v.
void DrawXorGuide(int kind, float v) {
    HideMouseCursor();
    DrawGuideLine(kind == GuideVertical, 7, Gfx.XorColor, v);
}

// Asks for a guide line's position while the line follows the mouse; false when cancelled.
// With show, the current value stands in the bar and Delete gives a free slot's value.
bool AskGuidePosition(float& v, bool show, int kind) {
    // Kept for a cancel, because v follows the mouse from here on.
    const float old = v;
    Str255 prompt = GetText(kind == GuideVertical ? 1135 : 1136, -39);
    if (show) prompt = prompt + " " + FormatFloat(8, 3, v).view();
    ShowPrompt(prompt);
    ClearKeyBuffer();
    DrawXorGuide(kind, v);
    Str255 text;
    bool deleted = false;
    for (;;) {
        EditCommandLine(text);
        if (MouseValue(kind) != v) {
            // Erase at the value last drawn before v changes; the other order would leave a stale
            // line on the screen.
            DrawXorGuide(kind, v);
            v = MouseValue(kind);
            DrawXorGuide(kind, v);
        }
        // Delete ends the loop in either mode, but it only counts as a deletion when show is set.
        if (TrackedExtendedKey(KeyDel)) {
            deleted = true;
            break;
        }
        if (GetMouseButtons() != 0) break;
    }
    // Removes the last tracking line; the caller draws the final one.
    DrawXorGuide(kind, v);
    DrawCommandBar();
    if (GetMouseButtons() == 4) {
        v = old;
        return false;
    }
    TParsedPoints parsed;
    uint8_t count = 0;
    ParseCoordinates(text.view(), parsed, 0, count);
    // A typed position beats the mouse, but only if the text gives exactly one point. Its first
    // coordinate is used for both kinds, so a single typed number also sets the height of a
    // horizontal line.
    if (count == 1) {
        v = parsed.p[0].X;
    } else {
        TH2RRecord p{};
        // This snap leaves the guide lines out, so a line being placed does not stick to one that
        // is already there.
        SnapToReferencePoint(p);
        v = kind == GuideVertical ? p.X : p.Y;
    }
    // Comes last so that a deletion overrides both the typed and the snapped value.
    if (show && deleted) v = kNoGuideLine;
    return true;
}

// Stores the value in the list's first free slot and draws it; message 1137 when none is free.
void InsertGuide(TGuideLines& lines, int kind, float v) {
    // Changes the list in memory and on the screen only; saving is left to the caller's Store.
    float* list = ListOf(lines, kind);
    for (int i = 0; i < kGuideLineEditSlots; ++i)
        if (list[i] <= kNoGuideLine) {
            list[i] = v;
            DrawGuideLine(kind == GuideVertical, 13, kGuideColour, v);
            return;
        }
    ShowErrorByNumber(1137);
}

void AddGuide(TGuideLines& lines, int kind) {
    float v = MouseValue(kind);
    if (AskGuidePosition(v, false, kind)) InsertGuide(lines, kind, v);
}

void MoveGuide(TGuideLines& lines) {
    // Button 4 cancels, as it does in AskGuidePosition.
    if (GetMouseButtons() == 4) return;
    int kind = -1, slot = -1;
    // There is no pick radius: the nearest line is taken as long as it is less than 10000 units
    // away. With the mouse at (50, 20), a vertical line at 53 loses to a horizontal one at 21. On
    // a tie the vertical line stays, since it is tested first.
    double best = 10000;
    for (int k : {GuideVertical, GuideHorizontal}) {
        const float* list = ListOf(lines, k);
        const float m = MouseValue(k);
        for (int i = 0; i < kGuideLineEditSlots && list[i] > kNoGuideLine; ++i) {
            const double d = std::fabs(static_cast<double>(list[i]) - m);
            if (d < best) best = d, kind = k, slot = i;
        }
    }
    if (slot < 0) return;
    float* list = ListOf(lines, kind);
    const bool vertical = kind == GuideVertical;
    HideMouseCursor();
    DrawGuideLine(vertical, 13, Display.ForegroundColor, list[slot]);
    // The press that picked the line must be over, or it would end the position loop at once.
    WaitMouseRelease();
    float v = list[slot];
    if (!AskGuidePosition(v, true, kind)) {
        DrawGuideLine(vertical, 13, kGuideColour, list[slot]);
        return;
    }
    // Dragging a line out of the view is thus a second way to delete it; a line exactly on the
    // border stays.
    const bool inside = vertical ? v >= View.ViewOriginX && v <= View.ViewMaxX
                                 : v >= View.ViewOriginY && v <= View.ViewMaxY;
    if (inside) {
        list[slot] = v;
        DrawGuideLine(vertical, 13, kGuideColour, v);
        return;
    }
    // Outside the view, or deleted: the line goes and the ones behind it close the gap.
    for (int i = slot; i < kGuideLineEditSlots - 1; ++i) list[i] = list[i + 1];
    // Together with the shift this keeps the list free of gaps, which the scans need because they
    // stop at the first free slot.
    list[kGuideLineEditSlots - 1] = kNoGuideLine;
}

void RedrawUnless(int16_t n) {
    if (!(n & 0x100)) RedrawFile(Str255(), 2);
}

// The guide lines must be shown for most entries: message 1147 instead.
bool RefuseHidden(const TGuideLines& lines, bool asError) {
    if (lines.Shown) return false;
    if (asError)
        ShowErrorByNumber(1147);
    else
        ShowInfo(GetText(1147, -39));
    return true;
}

void GuideLineMenu(TGuideLines& lines, int16_t n) {
    bool atMouse = true;
    for (;;) {
        // Built anew in each round, since the texts, keys and states depend on flags that the last
        // choice may have changed.
        TIconMenu m;
        InitIconMenuBox(m);
        if (atMouse) {
            m.x = Cursor.MouseX;
            m.y = static_cast<int16_t>(Cursor.MouseY - 32);
        }
        m.title = ShortString<49>(GetText(1138, -39).view());
        struct TEntry {
            int16_t text;
            const char* key;
        };
        const TEntry entries[8] = {
            {1139, "HiNeuHoriz"},
            {1140, "HiNeuVert"},
            {103, "HiLinRahmen"},
            {2481, "HiLinKreuz"},
            {1141, "HiVersch"},
            {1142, "HiLoeschAlle"},
            {static_cast<int16_t>(lines.Shown ? 1144 : 1143),
             lines.Shown ? "HiZeigen" : "HiNZeigen"},
            {static_cast<int16_t>(lines.Snapping ? 1146 : 1145),
             lines.Snapping ? "HiFangen" : "HiNFangen"},
        };
        for (int i = 0; i < 8; ++i) {
            m.texts[i] = ShortString<49>(GetText(entries[i].text, -39).view());
            m.keys[i] = ShortString<20>(entries[i].key);
            // The show/hide entry keeps its initial state, because it is the one that brings
            // hidden lines back.
            if (i != 6) m.states[i] = lines.Shown ? 1 : 3;
        }
        ShowIconMenu(m);
        const int choice = m.result;
        // The only way out of the loop: a result outside 1 to 8 closes the menu.
        if (choice < 1 || choice > 8) return;
        atMouse = choice <= 3;
        switch (choice) {
        case 1:
        case 2:
            WaitMouseRelease();
            if (!RefuseHidden(lines, false))
                AddGuide(lines, choice == 1 ? GuideHorizontal : GuideVertical);
            break;
        case 3:
        case 4: {
            if (RefuseHidden(lines, true)) break;
            const TAreaRect& a = View.WorkArea;
            if (choice == 3) {
                // The frame takes two slots in each list and the cross one. Each insertion stands
                // alone, so a full list reports its message while the other list is still filled.
                InsertGuide(lines, GuideVertical, a.lowerLeft.X);
                InsertGuide(lines, GuideVertical, a.upperRight.X);
                InsertGuide(lines, GuideHorizontal, a.lowerLeft.Y);
                InsertGuide(lines, GuideHorizontal, a.upperRight.Y);
            } else {
                InsertGuide(lines, GuideVertical, (a.lowerLeft.X + a.upperRight.X) / 2);
                InsertGuide(lines, GuideHorizontal, (a.lowerLeft.Y + a.upperRight.Y) / 2);
            }
            break;
        }
        case 5:
            WaitMouseRelease();
            // Waits for the press that picks a line; MoveGuide then reads the same button state to
            // tell a pick from a cancel.
            do TrackMouseInView();
            while (GetMouseButtons() == 0);
            if (!RefuseHidden(lines, false)) MoveGuide(lines);
            WaitMouseRelease();
            break;
        case 6:
            if (RefuseHidden(lines, true)) break;
            for (int i = 0; i < kGuideLineSlots; ++i) lines.X[i] = lines.Y[i] = kNoGuideLine;
            Store(lines);
            RedrawUnless(n);
            break;
        case 7:
            lines.Shown = lines.Shown ? 0 : 1;
            // Showing the lines also turns snapping on. Hiding them leaves Snapping as it is, yet
            // Store still clears Params.GuideLineSnap because that needs both flags.
            if (lines.Shown) lines.Snapping = 1;
            Store(lines);
            RedrawUnless(n);
            break;
        case 8: {
            // Switching snapping on while the lines are hidden shows them too, and only then does
            // the picture need a redraw.
            const bool showNow = !lines.Snapping && !lines.Shown;
            lines.Snapping = lines.Snapping ? 0 : 1;
            if (showNow) lines.Shown = 1;
            Store(lines);
            if (showNow) RedrawUnless(n);
            break;
        }
        default:
            break;
        }
        // Saves what choices 1 to 5 changed, as those cases do not store by themselves.
        Store(lines);
    }
}

} // namespace

bool GuideLineNearMouse() {
    TGuideLines lines{};
    ReadParamGroup(kGuideLineGroup, lines);
    if (!lines.Shown || !lines.Snapping || !(View.ViewScaleX > 0)) return false;
    const float d = 10.0f / View.ViewScaleX;
    return NearestGuideLine(lines.X, kGuideLineSlots, View.MouseWorldPoint.X, d) >= 0 ||
           NearestGuideLine(lines.Y, kGuideLineSlots, View.MouseWorldPoint.Y, d) >= 0;
}

void GuideLineCommand(int16_t n) {
    TGuideLines lines{};
    ReadParamGroup(kGuideLineGroup, lines);
    // Any command brings hidden lines back first, so the refusals in the menu apply only after the
    // user has hidden them there.
    if (!lines.Shown) {
        lines.Shown = 1;
        lines.Snapping = 1;
        Store(lines);
        RedrawUnless(n);
    }
    HideMouseCursor();
    const uint8_t savedKind = Cursor.CursorKind;
    Cursor.CursorKind = 132;
    // The low byte is the command and 0x100 the redraw flag: 0x102 adds a vertical line without a
    // redraw.
    switch (n & 0xFF) {
    case 0:
        GuideLineMenu(lines, n);
        break;
    case 1:
    case 2:
    case 3:
        WaitMouseRelease();
        if ((n & 0xFF) == 3)
            MoveGuide(lines);
        else
            AddGuide(lines, (n & 0xFF) == 1 ? GuideHorizontal : GuideVertical);
        Store(lines);
        Program.CurrentCommand = 0;
        break;
    default:
        break;
    }
    HideMouseCursor();
    Cursor.CursorKind = savedKind;
}

} // namespace vumo
