// The operations that every construction shares: point input with the start snap, the final snap
// and typed coordinates, the rubber band, the record writers and the path flash.
#include "construct/Construction_context.h"

#include "construct/SnapChooser.h"
#include "platform/DisplaySchemes.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "vectordata/RamFile.h"
#include "vectordata/Snapping.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// The status toggles end an input when the mouse comes onto them from elsewhere.
struct TInputState {
    // TestMouseOnStatusToggles receives this by reference; InputStep reads the value 2 as the sign
    // to end the input, and BeginInput sets it back to 1.
    uint8_t Toggle = 1;
};
TInputState InputState;
VUMO_STATE(InputState, Command);

// The radius of the start snap in millimetres: the pick setting, at least 8 pixels.
float StartSnapRadius(const TConstructionContext& c) {
    // With ViewScaleX = 4 pixels per millimetre, a setting of 3 is raised to 8 pixels and gives 2
    // mm, while a setting of 20 gives 5 mm.
    const int pixels = std::max<int>(c.SnapByte, 8);
    // A scale of zero gives radius 0. The callers ask for a radius greater than the distance, so
    // nothing snaps then, not even at distance 0.
    return View.ViewScaleX > 0 ? pixels / View.ViewScaleX : 0.0f;
}

double Distance(float ax, float ay, float bx, float by) {
    return std::hypot(static_cast<double>(ax) - bx, static_cast<double>(ay) - by);
}

// Puts the snapped position back into View.MouseWorldPoint, so MousePoint and the rubber band see
// it without further work. The guide lines come first and the path start second, so near the start
// the start wins.
void StartSnap(TConstructionContext& c) {
    if (c.SnapByte == 0) {
        TH2RRecord p{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
        SnapToGuideLines(p);
        View.MouseWorldPoint.X = p.X, View.MouseWorldPoint.Y = p.Y;
    }
    // Cleared before the early return, so a layer without a path does not keep the mark from an
    // earlier pass.
    c.SnappedToStart = 0;
    if (c.PathStart.Op == 0) return;
    if (StartSnapRadius(c) >
        Distance(View.MouseWorldPoint.X, View.MouseWorldPoint.Y, c.PathStart.X, c.PathStart.Y)) {
        // The start is copied exactly, not just approached, so a point taken here is equal to the
        // path start.
        View.MouseWorldPoint.X = c.PathStart.X;
        View.MouseWorldPoint.Y = c.PathStart.Y;
        c.SnappedToStart = 1;
    }
}

// The pen for the rubber band. It draws in exclusive-or, where the same line drawn a second time
// restores the screen; RemoveRubberBand depends on that.
void SetBand() {
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, Gfx.XorColor);
}

// Appends at the end of the file whatever the file position was, because the readers move it.
// Without an open handle the record is dropped silently.
void WriteRecord(TConstructionContext& c, const TVectorRecord& r) {
    if (c.Handle == 0) return;
    SeekDataFileEnd(c.Handle);
    uint16_t put = 0;
    // Point files hold shorter records without Z, so the record is converted to the form that
    // matches the file type.
    if (c.FileType == FileTypePoint) {
        const TH2RRecord p{r.Op, r.X, r.Y};
        WriteDataRecordsFrom(c.Handle, &p, 1, put);
    } else {
        WriteDataRecordsFrom(c.Handle, &r, 1, put);
    }
}

} // namespace

// ---- Points and the input loop
// -------------------------------------------------------------------

TVectorRecord MousePoint() {
    // Op is preset to OpLine; callers that want a move set it themselves.
    return TVectorRecord{OpLine, View.MouseWorldPoint.X, View.MouseWorldPoint.Y, 0.0f};
}

// Compares X and Y within the tolerance. Op and Z play no part, so callers test Op separately
// where it matters.
bool SamePoint(const TVectorRecord& a, const TVectorRecord& b) {
    return Distance(a.X, a.Y, b.X, b.Y) <= kSamePointTolerance;
}

Str255 Prompt39(uint16_t n) {
    Str255 t;
    ReadMessageText39(n, t);
    return t;
}

Str255 Num3(float v) {
    return TrimLeadingBlanks(FormatFloat(8, 3, v).view());
}

// Returns the menu with title and position set; the caller fills texts and keys, shows it and
// reads result.
TIconMenu MenuAtMouse(int16_t title) {
    TIconMenu m;
    InitIconMenuBox(m);
    m.x = Cursor.MouseX;
    m.y = Cursor.MouseY;
    m.title = ShortString<49>(GetText(title, -20).view());
    return m;
}

void ShowReadout(const Str255& text) {
    ShowBarInfoText(text);
}

// Has to come before a loop over InputStep. It does not clear c.CommandLine, so a construction
// that asks for a second point empties it first, or the coordinates typed for the first point
// would be taken again.
void BeginInput(TConstructionContext& c, const Str255& prompt) {
    ShowPrompt(prompt);
    ClearKeyBuffer();
    // A leftover true would switch off snapping for the whole of the new input.
    c.ChosenPoint = false;
    InputState.Toggle = 1;
    c.LastMouseX = View.MouseWorldPoint.X;
    c.LastMouseY = View.MouseWorldPoint.Y;
}

// One pass of an input loop: keys, snap chooser, snapping, status toggles, then the buttons.
// Returns 0 while the input goes on; callers read 2 as a point taken and 4 as cancelled.
uint8_t InputStep(TConstructionContext& c, bool startSnap) {
    EditCommandLine(c.CommandLine);
    if (GetMouseButtons() == 1 && c.FileType == FileTypeVector) {
        // The layer file is closed while the chooser works on the active layer and reopened
        // afterwards, so c.Handle may have a new value after this call.
        SuspendLayerFile(c);
        // Holds for the rest of this construction: the start snap falls back to its 8 pixels and
        // guide-line snapping becomes active.
        c.SnapByte = 0;
        const TH2RRecord mouse{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
        ChooseSnapPoint(mouse, c.CommandLine, kSnapActiveLayer);
        ResumeLayerFile(c);
        // Button 2 after the chooser means that a point was picked. It is kept as it is:
        // ChosenPoint skips the snapping below and in SnappedMousePoint.
        c.ChosenPoint = GetMouseButtons() == 2;
    }
    if (!c.ChosenPoint && startSnap) StartSnap(c);
    // StartSnap handles the guide lines itself, so this branch serves inputs that run without the
    // start snap.
    if (!c.ChosenPoint && !startSnap && c.SnapByte == 0) {
        TH2RRecord p{0, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
        SnapToGuideLines(p);
        View.MouseWorldPoint.X = p.X, View.MouseWorldPoint.Y = p.Y;
    }
    TestMouseOnStatusToggles(InputState.Toggle);
    // Moving onto a status toggle is reported as button 4, so the running construction ends as if
    // cancelled.
    if (InputState.Toggle == 2) Win.MouseButtons = 4;
    c.Buttons = GetMouseButtons();
    return c.Buttons;
}

// The last position is updated only when a move is reported. Small steps therefore add up until
// together they pass the tolerance.
bool MouseMoved(TConstructionContext& c) {
    const float x = View.MouseWorldPoint.X, y = View.MouseWorldPoint.Y;
    if (Distance(x, y, c.LastMouseX, c.LastMouseY) <= kSamePointTolerance) return false;
    c.LastMouseX = x, c.LastMouseY = y;
    return true;
}

// Asking consumes the request: state 2 is set to 0, so a second call in the same pass returns
// false.
bool RepaintRequested() {
    if (ScreenFrame.ScreenState != 2) return false;
    ScreenFrame.ScreenState = 0;
    return true;
}

// Typed values arrive in pairs: the first two numbers are p[0].X and p[0].Y, and a third one is
// p[1].X, where PointWithZ finds it.
uint8_t ParseCommandLine(TConstructionContext& c) {
    c.ParsedCount = ScanCoordinates(c.CommandLine.view(), c.Parsed);
    return c.ParsedCount;
}

TVectorRecord SnappedMousePoint(TConstructionContext& c) {
    TVectorRecord p = MousePoint();
    if (c.ChosenPoint) return p;
    // SnapPoint runs with the layer file closed, as the chooser does.
    SuspendLayerFile(c);
    TH2RRecord s{0, p.X, p.Y};
    SnapPoint(s, ReferenceLayerCode());
    ResumeLayerFile(c);
    // The distance is measured from the raw mouse point, not from the snapped one, so the path
    // start takes precedence over an element that SnapPoint found nearby.
    if (c.PathStart.Op != 0 &&
        StartSnapRadius(c) > Distance(p.X, p.Y, c.PathStart.X, c.PathStart.Y))
        return TVectorRecord{OpLine, c.PathStart.X, c.PathStart.Y, 0.0f};
    return TVectorRecord{OpLine, s.X, s.Y, 0.0f};
}

// Exactly two typed numbers replace the mouse position. With any other count the mouse point is
// used.
TVectorRecord TakeInputPoint(TConstructionContext& c) {
    if (ParseCommandLine(c) == 2)
        return TVectorRecord{OpLine, c.Parsed.p[0].X, c.Parsed.p[0].Y, 0.0f};
    return SnappedMousePoint(c);
}

// Returns a point whichever button ended the input, so the caller has to check c.Buttons before
// using it. With rubber set, the band is still on the screen at return and the caller removes it.
TVectorRecord GetConstructionPoint(TConstructionContext& c, const Str255& prompt, bool rubber) {
    BeginInput(c, prompt);
    if (rubber) {
        c.BandShown = false;
        MoveRubberBand(c, MousePoint());
    }
    do {
        InputStep(c);
        if (rubber) {
            if (RepaintRequested()) {
                // After a repaint the old band is gone. Removing it would draw it instead, so it
                // is just forgotten and a new one is drawn.
                c.BandShown = false;
                MoveRubberBand(c, MousePoint());
            } else if (MouseMoved(c)) {
                MoveRubberBand(c, MousePoint());
            }
        }
    } while (c.Buttons == 0);
    TVectorRecord p = TakeInputPoint(c);
    if (c.Buttons == 2) {
        HideMouseCursor();
        DrawPlusMarker(p);
    }
    return p;
}

// ---- The rubber band ---------------------------------------------------------------------------

void DrawRubberBand(TConstructionContext& c, const TVectorRecord& p) {
    // The band starts at CurrentPoint. CurrentPoint must not change while a band is shown, or the
    // second drawing would miss the first line and leave both on the screen.
    SetBand();
    MoveToWorld(c.CurrentPoint.X, c.CurrentPoint.Y);
    LineToWorld(p.X, p.Y);
}

void RemoveRubberBand(TConstructionContext& c) {
    if (!c.BandShown) return;
    DrawRubberBand(c, c.BandEnd);
    c.BandShown = false;
}

// BandEnd is stored after the old band is removed, since the removal still needs the old end.
void MoveRubberBand(TConstructionContext& c, const TVectorRecord& p) {
    RemoveRubberBand(c);
    DrawRubberBand(c, p);
    c.BandEnd = p;
    c.BandShown = true;
}

// Paints from CurrentPoint to p in the display's foreground colour to wipe the line. A caller that
// shortens the path sets CurrentPoint to the new end first.
void EraseSegment(TConstructionContext& c, const TVectorRecord& p) {
    HideMouseCursor();
    SetDrawModeColour(13, Display.ForegroundColor);
    MoveToWorld(c.CurrentPoint.X, c.CurrentPoint.Y);
    LineToWorld(p.X, p.Y);
}

// Leaves its own pen behind, so callers set style and colour again before they draw a line.
void DrawPlusMarker(const TVectorRecord& p) {
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(13, 12);
    DrawMarker(2, p.X, p.Y);
}

// ---- Writing
// -------------------------------------------------------------------------------------

namespace {
// The records whose X and Y are a point on the path: those can close it.
bool ClosesPath(uint8_t op) {
    // A move is left out on purpose: it lies on the start that it has just set and would otherwise
    // count as closing its own path.
    return op == OpLine || op == OpLine3D || op == OpSmoothPoint || op == OpEmpty;
}
} // namespace

// Writes with Z = 0 and records in ClosedByWrite whether this record closed the path. CurrentPoint
// is left to the caller.
void AppendConstructionRecord(TConstructionContext& c, const TVectorRecord& r, bool flash) {
    TVectorRecord w{r.Op, r.X, r.Y, 0.0f};
    // A record that lands on the path's start closes the path exactly there.
    c.ClosedByWrite = 0;
    if (c.PathStart.Op != 0 && ClosesPath(r.Op) && SamePoint(w, c.PathStart)) {
        w.X = c.PathStart.X;
        w.Y = c.PathStart.Y;
        c.ClosedByWrite = 1;
    }
    WriteRecord(c, w);
    // The flash reads the path back from the file, so it has to follow the write.
    if (c.ClosedByWrite && flash) FlashLastPath(c);
}

// Keeps Z, snaps nothing to the path start and leaves ClosedByWrite as the last writer set it.
void AppendRecordPlain(TConstructionContext& c, const TVectorRecord& r) {
    WriteRecord(c, r);
}

// The variant that keeps Z. The closing test looks at X and Y alone, so a closing record keeps its
// own height; in a point file Z is dropped.
void AppendConstructionRecordZ(TConstructionContext& c, uint8_t op, float x, float y, float z) {
    TVectorRecord w{op, x, y, z};
    c.ClosedByWrite = 0;
    if (ClosesPath(op) && SamePoint(w, c.PathStart)) {
        w.X = c.PathStart.X;
        w.Y = c.PathStart.Y;
        c.ClosedByWrite = 1;
    }
    if (c.Handle != 0) {
        SeekDataFileEnd(c.Handle);
        uint16_t put = 0;
        if (c.FileType == FileTypePoint) {
            const TH2RRecord p{w.Op, w.X, w.Y};
            WriteDataRecordsFrom(c.Handle, &p, 1, put);
        } else {
            WriteDataRecordsFrom(c.Handle, &w, 1, put);
        }
    }
    if (c.ClosedByWrite) FlashLastPath(c);
}

void AppendAndDrawSegment(TConstructionContext& c, const TVectorRecord& r, int16_t colour) {
    AppendConstructionRecord(c, r);
    HideMouseCursor();
    SetDrawModeColour(13, colour);
    MoveToWorld(c.CurrentPoint.X, c.CurrentPoint.Y);
    LineToWorld(r.X, r.Y);
}

// Adds a line to the path or, with another op, starts a new one. It does not advance CurrentPoint,
// so a caller that goes on from here sets it afterwards.
void ConstructSegment(TConstructionContext& c, const TVectorRecord& p, uint8_t op) {
    // The same op at the same place is ignored, so clicking twice on one point writes no second
    // record.
    if (op == c.CurrentPoint.Op && SamePoint(p, c.CurrentPoint)) return;
    HideMouseCursor();
    const TVectorRecord r{op, p.X, p.Y, 0.0f};
    if (op != OpLine) {
        c.PathStart = r;
        // Taken before the append, when the total equals the index the new record will get: with 5
        // records present the path starts at index 5.
        c.PathStartIndex = LayerRecordTotal(c);
    }
    DrawPlusMarker(p);
    // Set after the marker, which resets the line style. Moves get style 1 to tell them from drawn
    // lines.
    SetLineStyle(op == OpLine ? 0 : 1, 0xFFFF, 1);
    AppendAndDrawSegment(c, r, c.LayerColour);
    SetLineStyle(0, 0xFFFF, 1);
}

// Returns the records in vector form for both file types; those of a point file get Z = 0. The
// result can be shorter than count, so callers go by its size. The file position is moved.
std::vector<TVectorRecord> ReadLayerRecords(TConstructionContext& c, int32_t first, int32_t count) {
    std::vector<TVectorRecord> out;
    if (c.Handle == 0 || count <= 0) return out;
    SeekDataFile(c.Handle, first);
    int32_t left = count;
    while (left > 0) {
        const auto want = static_cast<uint16_t>(std::min<int32_t>(left, kTransferBlock));
        uint16_t got = 0;
        if (c.FileType == FileTypePoint) {
            std::vector<TH2RRecord> pts(want);
            ReadDataRecordsTo(c.Handle, pts.data(), want, got);
            for (uint16_t i = 0; i < got; ++i)
                out.push_back(TVectorRecord{pts[i].Op, pts[i].X, pts[i].Y, 0.0f});
        } else {
            std::vector<TVectorRecord> recs(want);
            ReadDataRecordsTo(c.Handle, recs.data(), want, got);
            out.insert(out.end(), recs.begin(), recs.begin() + got);
        }
        // A short read means the end of the file. It also ends the loop when nothing was read,
        // where left would not shrink any more.
        if (got < want) break;
        left -= got;
    }
    return out;
}

// A suspended file counts as 0 records, so path indices have to be taken while the file is open.
int32_t LayerRecordTotal(TConstructionContext& c) {
    return c.Handle != 0 ? DataFileSize(c.Handle) : 0;
}

void SuspendLayerFile(TConstructionContext& c) {
    if (c.Handle != 0) CloseDataFile(c.Handle);
    c.Handle = 0;
}

// Does nothing if the file is already open. If reopening fails, Handle stays 0 and the writers do
// nothing.
void ResumeLayerFile(TConstructionContext& c) {
    if (c.Handle == 0) OpenDataFile(c.LayerFileName.view(), c.FileType, c.Handle, 2);
}

// Draws from PathStartIndex to the end of the file, so whoever starts a path has to set that
// index. The second drawing puts the layer colour back over the flash.
void FlashLastPath(TConstructionContext& c) {
    const int32_t total = LayerRecordTotal(c);
    const std::vector<TVectorRecord> path =
        ReadLayerRecords(c, c.PathStartIndex, total - c.PathStartIndex);
    const auto draw = [&](int16_t colour) {
        HideMouseCursor();
        SetLineStyle(0, 0xFFFF, 1);
        SetDrawModeColour(13, colour);
        for (const TVectorRecord& r : path) {
            // Records other than lines just move the pen.
            if (r.Op == OpLine || r.Op == OpLine3D)
                LineToWorld(r.X, r.Y);
            else
                MoveToWorld(r.X, r.Y);
        }
    };
    draw(12);
    BeepBySoundMode();
    Delay(250);
    draw(c.LayerColour);
}

void ResetConstructionInputState() {
    InputState = TInputState{};
}

} // namespace vumo
