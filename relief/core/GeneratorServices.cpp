/*
 * Gives the generator dialogs their picking, marking, profile file and information services. Point
 * editing runs a loop that restores the screen below a marker, moves the marker and saves the new
 * background; segment and distance input instead draw a rubber line in exclusive-or mode and take
 * it off by drawing it again. The marker functions share the ViewMarkers buffer, so a marker has
 * to be restored before its number is plotted elsewhere. Profile names pass from resolving a
 * built-in profile through finding a free project name and copying to the preview. The remaining
 * functions compare clearing steps with the working relief's pitch and draw its figures from the
 * relief header.
 */
#include "relief/core/GeneratorServices.h"

#include "kernel/EngineFiles.h"
#include "kernel/ProfileFiles.h"
#include "kernel/ProfileShapePoints.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HPointInput.h"
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"
#include "platform/TextCursor.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/ReliefGenerator.h"
#include "state/HScreenLayout.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/Snapping.h"
#include "vectordata/Undo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vumo {

// Owns the saved backgrounds between calls: plotting fills an entry, restoring empties it. The
// handles in it are plain numbers, so they must be released before the buffer goes.
TViewMarkerState ViewMarkers;
VUMO_STATE_RESET(ViewMarkers, Command, FreeViewMarkers);

namespace {

// The byte of parameter group 5 that raises the clearing steps without asking.
constexpr size_t kAdjustStepsByte = 2708;
// Profile numbers of the fresh names run up to this.
constexpr int kProfileNumbers = 10000;

// A negative n shares entry 0, and n of 4 or more gives null, which callers must test for. The
// buffer is allocated here on first use; RestoreViewMarker therefore looks into it directly, as
// there is nothing to restore without one.
TViewMarker* MarkerEntry(int n) {
    if (n >= kViewMarkerCount) return nullptr;
    if (!ViewMarkers.Buffer) ViewMarkers.Buffer = std::make_unique<std::array<TViewMarker, 4>>();
    return &(*ViewMarkers.Buffer)[static_cast<size_t>(std::max(n, 0))];
}

// Discards a saved background without drawing it. A marker still on the screen stays there, so
// RestoreViewMarker has to run first where it should disappear.
void MarkEmpty(TViewMarker& m) {
    if (m.bitmap != 0) DeleteBitmap(m.bitmap);
    m = TViewMarker{};
}

Str255 Decimals(float v, int decimals) {
    return TrimLeadingBlanks(FormatFloat(8, static_cast<uint8_t>(decimals), v).view());
}

// The outline of a profile file fitted into the rectangle, heights upwards.
void DrawProfileFileInRect(std::string_view file, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    const std::vector<TVectorRecord> r = ReadAnyRecords(file, kProfileFilePoints);
    std::vector<TVectorRecord> pts;
    // Header records are left out because their X and Y would otherwise count in the extent that
    // sets the drawing's scale.
    for (const TVectorRecord& p : r)
        if (!IsProfileHeaderOp(p.Op)) pts.push_back(p);
    DrawProfileInRect(pts, x1, y1, x2, y2);
}

} // namespace

void DrawProfileInRect(const std::vector<TVectorRecord>& pts, int16_t x1, int16_t y1, int16_t x2,
                       int16_t y2) {
    // At least two points are needed for a line, and the rectangle must hold the two-pixel margin
    // on either side.
    if (pts.size() < 2 || x2 - x1 < 4 || y2 - y1 < 4) return;
    float minX = pts[0].X, maxX = pts[0].X, minY = pts[0].Y, maxY = pts[0].Y;
    for (const TVectorRecord& p : pts) {
        const float x = p.X, y = p.Y; // by value: the record is packed
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // The lower bound keeps a flat or upright profile from dividing by zero; the other axis then
    // sets the scale.
    const double spanX = std::max(maxX - minX, 1e-6f), spanY = std::max(maxY - minY, 1e-6f);
    // One scale for both axes keeps the proportions. A profile of 10 by 5 in a rectangle of 100 by
    // 50 pixels has 96 by 46 to fill, which gives 9.6 and 9.2; the smaller, 9.2, is used. The
    // outline sits at the lower left margin and is not centred.
    const double scale = std::min((x2 - x1 - 4) / spanX, (y2 - y1 - 4) / spanY);
    auto sx = [&](float x) {
        return static_cast<int16_t>(x1 + 2 + std::lround((x - minX) * scale));
    };
    auto sy = [&](float y) {
        return static_cast<int16_t>(y2 - 2 - std::lround((y - minY) * scale));
    };
    SetLineStyle(0, 0xFFFF, 1);
    SetColour(1);
    for (size_t i = 1; i < pts.size(); ++i)
        if (pts[i].Op != OpMove)
            DrawLine(sx(pts[i - 1].X), sy(pts[i - 1].Y), sx(pts[i].X), sy(pts[i].Y));
}

// ---- View markers ---------------------------------------------------------------------------

void FreeViewMarkers() {
    // The bitmaps are deleted one by one because destroying the buffer frees the entries but not
    // the screen copies their handles stand for.
    if (ViewMarkers.Buffer)
        for (TViewMarker& m : *ViewMarkers.Buffer)
            if (m.bitmap != 0) DeleteBitmap(m.bitmap);
    ViewMarkers.Buffer.reset();
}

// Points on the edge count as inside here, whereas DrawPointMarker requires them strictly inside.
bool PointInView(float x, float y) {
    return View.ViewOriginX <= x && x <= View.ViewMaxX && View.ViewOriginY <= y &&
           y <= View.ViewMaxY;
}

// Screen rows grow downwards, so Y is taken off the bottom edge. With the left edge at 10, a view
// origin of 100 and a scale of 2, X = 150 lands at 10 + 50 * 2 = 110.
void MarkerScreenPoint(float x, float y, int16_t& sx, int16_t& sy) {
    const TAreaRecord a = ScreenLayout.GraphicArea;
    sx = static_cast<int16_t>(
        a.left + RoundPixel((static_cast<double>(x) - View.ViewOriginX) * View.ViewScaleX));
    sy = static_cast<int16_t>(
        a.bottom - RoundPixel((static_cast<double>(y) - View.ViewOriginY) * View.ViewScaleY));
}

// Must run before the marker is drawn, or the marker itself would be saved as background. The old
// entry is emptied first, so a point outside the view or a failed copy leaves an empty entry
// instead of a stale one.
void SaveViewMarkerBackground(const TH2RRecord& point, int n) {
    TViewMarker* m = MarkerEntry(n);
    if (!m) return;
    MarkEmpty(*m);
    if (!PointInView(point.X, point.Y)) return;
    int16_t x, y;
    MarkerScreenPoint(point.X, point.Y, x, y);
    // The area's edges by value: the record is packed.
    const TAreaRecord a = ScreenLayout.GraphicArea;
    // The rectangle reaches 40 pixels to the right to take in the height text that starts at x +
    // 2, and is clipped to the graphic area. With the area starting at 0, a point at x = 5 saves
    // columns 0 to 45.
    const int16_t left = std::max(static_cast<int16_t>(x - 10), int16_t{a.left});
    const int16_t top = std::max(static_cast<int16_t>(y - 10), int16_t{a.top});
    const int16_t right = std::min(static_cast<int16_t>(x + 40), int16_t{a.right});
    const int16_t bottom = std::min(static_cast<int16_t>(y + 10), int16_t{a.bottom});
    if (left > right || top > bottom) return;
    TBitmap saved = 0;
    CopyScreenToBitmap(left, top, right, bottom, saved);
    if (saved == 0) return;
    *m = TViewMarker{left, top, right, bottom, saved};
}

// An entry can be restored once: afterwards it is empty and a further call does nothing. It is
// reset directly, since MarkEmpty would hand the bitmap just drawn and freed to DeleteBitmap
// again.
void RestoreViewMarker(int n) {
    if (n >= kViewMarkerCount || !ViewMarkers.Buffer) return;
    TViewMarker& m = (*ViewMarkers.Buffer)[static_cast<size_t>(std::max(n, 0))];
    if (m.left < 0 || m.top < 0 || m.bitmap == 0) return;
    HideMouseCursor();
    DrawAndFreeSavedBitmap(m.left, m.top, m.bitmap);
    m = TViewMarker{};
}

void PlotViewMarker(const TH2RRecord& point, TColourCode colour, int n, float z) {
    if (!PointInView(point.X, point.Y)) {
        // With the point out of view, the entry is emptied so that a later restore cannot paint an
        // old background. A negative n leaves entry 0 alone here.
        if (n >= 0)
            if (TViewMarker* m = MarkerEntry(n)) MarkEmpty(*m);
        return;
    }
    // The cursor is hidden before the background is saved, as the pointer would otherwise become
    // part of the saved picture.
    HideMouseCursor();
    SaveViewMarkerBackground(point, n);
    int16_t x, y;
    MarkerScreenPoint(point.X, point.Y, x, y);
    DrawArrowMarker(x, y, colour);
    // A marker without a number gets just the arrow, although its background has been saved in
    // entry 0.
    if (n < 0) return;
    SetColour(colour);
    DrawTextSmall(static_cast<int16_t>(x - 11), static_cast<int16_t>(y - 10),
                  Str255(std::string(1, static_cast<char>('1' + n % 10))));
    if (z <= -9999) SetColour(14);
    DrawTextSmall(static_cast<int16_t>(x + 2), static_cast<int16_t>(y - 10),
                  z <= -9999 ? Str255("?") : Decimals(z, 3));
}

// Follows the mouse with a marker in colour 14 until a button ends the loop, then plots the
// resulting position in colour 12. That last marker stays on the screen with its background saved,
// so the caller can take it off with RestoreViewMarker(n).
void EditMarkerPoint(TVectorRecord& point, int n, int16_t snap) {
    const auto number = [](float v) { return Decimals(v, 3).str(); };
    ShowBarInfoText(GetText(32, -39) + " x=" + number(point.X) + " y=" + number(point.Y) +
                    " z=" + number(point.Z));
    const TH2RRecord start{OpLine, point.X, point.Y};
    TH2RRecord at = start;
    WaitMouseRelease();
    ClearKeyBuffer();
    StartBarInput();
    Str255 line;
    PlotViewMarker(at, 14, n, point.Z);
    uint8_t buttons = 0;
    while (buttons == 0) {
        EditCommandLine(line);
        buttons = GetMouseButtons();
        const TH2RRecord m{OpLine, View.MouseWorldPoint.X, View.MouseWorldPoint.Y};
        // The marker stops following as soon as something is typed, so moving the mouse does not
        // disturb the input. Restoring comes before plotting because plotting discards the
        // background held for the old place.
        if (buttons == 0 && line.Length() == 0 && (m.X != at.X || m.Y != at.Y)) {
            RestoreViewMarker(n);
            at = m;
            PlotViewMarker(at, 14, n, point.Z);
        }
    }
    RestoreViewMarker(n);
    TVectorRecord result = point;
    // Op serves as the acceptance flag from here on: zero means the point stays as it was, OpLine
    // means that result holds a new position.
    result.Op = 0;
    if (buttons == 2 && line.Length() > 0) {
        TParsedPoints typed;
        // Fewer than two numbers leave Op at zero, and the old position is kept.
        if (ScanCoordinates(line.view(), typed) >= 2) {
            result.X = typed.p[0].X, result.Y = typed.p[0].Y;
            result.Op = OpLine;
        }
    } else if (buttons == 2) {
        result.X = at.X, result.Y = at.Y;
        result.Op = OpLine;
        if (snap >= -2) {
            WaitMouseRelease();
            Str255 text;
            SharedDialogs.ChooseSnapPoint(at, text, snap);
            // The chooser hands its point back as a click at the mouse; a cancel keeps the point.
            if (GetMouseButtons() == 2) {
                result.X = View.MouseWorldPoint.X, result.Y = View.MouseWorldPoint.Y;
            } else {
                result.Op = 0;
            }
        }
    }
    // Just the position is taken over; the point's own Op and height survive the edit.
    if (result.Op == OpLine) point = TVectorRecord{point.Op, result.X, result.Y, point.Z};
    PlotViewMarker(TH2RRecord{OpLine, point.X, point.Y}, 12, n, point.Z);
    WaitMouseRelease();
    RestoreCommandBar();
}

void DrawPointMarker(const TH2RRecord& p) {
    if (!(View.ViewOriginX < p.X && p.X < View.ViewMaxX && View.ViewOriginY < p.Y &&
          p.Y < View.ViewMaxY))
        return;
    int16_t x, y;
    MarkerScreenPoint(p.X, p.Y, x, y);
    HideMouseCursor();
    const bool box = p.Op == OpMove || p.Op == 27;
    // The first corner is repeated at the end because the polyline is not closed by itself.
    const TPoint32 triangle[4] = {{x, y - 5}, {x + 4, y + 3}, {x - 4, y + 3}, {x, y - 5}};
    // The first pass draws the shape three pixels wide in colour 261, the second one pixel wide in
    // its own colour, which leaves a border that sets the mark off from the drawing below.
    for (int pass = 0; pass < 2; ++pass) {
        SetDrawModeColour(13, pass == 0 ? 261 : (box ? 2 : 4));
        SetLineStyle(0, 0xFFFF, pass == 0 ? 3 : 1);
        if (box)
            DrawFrame(static_cast<int16_t>(x - 4), static_cast<int16_t>(y - 4),
                      static_cast<int16_t>(x + 4), static_cast<int16_t>(y + 4));
        else
            DrawPolyline(4, triangle);
    }
    SetLineStyle(0, 0xFFFF, 1);
    ResetDrawMode();
}

// ---- Profile files --------------------------------------------------------------------------

void MakeUniqueProfileName(Str255& name, int maxLength, int16_t kind) {
    Str255 folder, base, ext;
    SplitPath(name.view(), folder, base, ext);
    const auto upper = [](std::string_view s) {
        std::string u(s);
        for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return u;
    };
    // Case does not matter, but the whole name is compared, so the standard file is recognised by
    // its bare name without a folder. Names that stand for a real profile are returned unchanged.
    if (!name.Empty() && upper(name.view()) != upper(kStandardProfileFile) &&
        upper(ext.view()) != ".000")
        return;
    static constexpr const char* kPrefixes[] = {"SPIE", "LINE", "LEITK"};
    // An unknown kind leaves the name as it came, as does a search that finds no free number.
    if (kind < 0 || kind > 2) return;
    const std::string prefix = ProjectFolderPath().str() + kPrefixes[kind];
    // With LINE0001.PLI and LINE0002.PLI present, kind 1 gives LINE0003.PLI. Nothing is created
    // here, so a second call returns the same name until the caller has written the file.
    for (int i = 1; i <= kProfileNumbers; ++i) {
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04d", i);
        const std::string candidate = prefix + digits + ".PLI";
        if (FileExistsWild(candidate)) continue;
        name = Str255(candidate);
        // A negative maxLength means no limit.
        if (maxLength >= 0 && name.Length() > maxLength) name.SetLength(maxLength);
        return;
    }
}

namespace {

// A profile copied under a new name in the record size that the name's extension reads: point
// records for ".PLI" and ".H2R", path records otherwise.
bool CopyProfileFile(std::string_view source, std::string_view target) {
    const std::vector<TVectorRecord> records = ReadAnyRecords(source, kProfileFilePoints);
    // An unreadable or empty source ends the copy before the target is created, so an existing
    // target is not overwritten by nothing.
    if (records.empty()) return false;
    // The point format holds Op, X and Y, so the Z of the records is dropped for these targets.
    if (IsProfilePointFile(target)) {
        std::vector<TH2RRecord> points;
        for (const TVectorRecord& r : records) points.push_back(TH2RRecord{r.Op, r.X, r.Y});
        TGuardedFile<TH2RRecord> f;
        if (!f.Create(target)) return false;
        f.Write(points.data(), static_cast<int32_t>(points.size()));
        f.Close();
        return true;
    }
    TGuardedFile<TVectorRecord> f;
    if (!f.Create(target)) return false;
    f.Write(records.data(), static_cast<int32_t>(records.size()));
    f.Close();
    return true;
}

} // namespace

void ResolveBuiltinProfile(Str255& name, int maxLength, int resolution) {
    if (name.Empty()) name = Str255("#Rad001.000");
    if (!WriteBuiltinProfileFile(name.view(), WorkFile(kStandardProfileFile).view(), resolution))
        return;
    // The name is returned without its folder while the file lies in the work folder; callers have
    // to pass it through WorkFile before opening it.
    name = Str255(kStandardProfileFile);
    if (maxLength >= 0 && name.Length() > maxLength) name.SetLength(maxLength);
}

void EnsureProfileFile(Str255& name, int maxLength, const TPopupWindow& box, int16_t kind) {
    if (name.Empty() || !FileExistsWild(name.view())) {
        name = Str255(kind != 0 ? "#Rad003.000" : "#Rad001.000");
        ResolveBuiltinProfile(name, maxLength, 40);
        // The path is kept before the name changes. MakeUniqueProfileName then sees the bare
        // standard name, replaces it with a free project name, and the work file is copied there.
        // If no fresh name results, the work file itself is shown.
        const Str255 builtin = WorkFile(kStandardProfileFile);
        MakeUniqueProfileName(name, maxLength, kind);
        if (name.view() != kStandardProfileFile)
            CopyProfileFile(builtin.view(), name.view());
        else
            name = builtin;
    }
    ShowProfilePreview(name.view(), box);
}

// Works on a copy of the name, so the caller keeps the built-in name. A name that is not built in
// passes through and is previewed as it stands.
void ShowBuiltinProfile(const Str255& name, int maxLength, const TPopupWindow& box) {
    Str255 resolved = name;
    ResolveBuiltinProfile(resolved, maxLength, 40);
    if (resolved.view() == kStandardProfileFile) resolved = WorkFile(kStandardProfileFile);
    ShowProfilePreview(resolved.view(), box);
}

bool LoadProfileToWork(uint8_t code, float h, float w) {
    return WriteProfileShapeFile(code, WorkFile(kVekAR2).view(), h, w);
}

void ShowProfilePreview(std::string_view file, const TPopupWindow& box) {
    if (file.empty() || !FileExistsWild(file)) return;
    HideMouseCursor();
    const int16_t x1 = static_cast<int16_t>(box.x1 + 4), x2 = static_cast<int16_t>(box.x2 - 4);
    const int16_t y1 = static_cast<int16_t>(box.y1 + 28), y2 = static_cast<int16_t>(box.y2 - 4);
    FillRectangleRgb(x1, y1, x2, y2, 0xFFFFFF);
    // The profile is first converted to path records in the chosen-profile work file, whose
    // previous content is replaced, so one drawing routine serves the different file formats.
    const Str255 preview = WorkFile(kChosenProfileFile);
    if (CopyProfileAsPathFile(file, preview.view()))
        DrawProfileFileInRect(preview.view(), x1, y1, x2, y2);
    Str255 shown(file);
    // Characters are cut from the front, which keeps the file name at the end of a long path
    // readable. A box spanning 176 pixels leaves 164 for the text.
    while (shown.Length() > 0 && TextWidthSmall(shown) > box.x2 - box.x1 - 12)
        shown = Str255(shown.view().substr(1));
    DrawCaptionBar(box.x1, box.y1, box.x2, static_cast<int16_t>(box.y1 + 25), shown);
}

void DeleteTempProfile(bool created, uint8_t choice, std::string_view file) {
    if (!created || choice != 0 || file.empty()) return;
    Str255 folder, base, ext;
    SplitPath(file, folder, base, ext);
    const std::string project = ExpandPath(ProjectFolderPath().view()).str();
    // Folders are compared without regard to case, slash direction or trailing separators, so
    // C:/Work/Project/ equals c:\work\PROJECT. Without this the same folder written differently
    // would keep the temporary file.
    auto key = [](std::string s) {
        for (char& c : s)
            c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        while (!s.empty() && s.back() == '\\') s.pop_back();
        return s;
    };
    if (key(ExpandPath(folder.view()).str()) == key(project)) DeleteFileIfExists(file);
}

void DeleteChosenProjectFile(Str255& name, int maxLength) {
    // Emptied first, so a cancelled choice returns an empty name. The file is deleted by its full
    // name before the returned name is shortened.
    name = Str255();
    Str255 chosen;
    FrameServices.ChooseFile(ProjectFolderPath(), Str255("*.*"), 5, 1, chosen);
    if (chosen.Empty()) return;
    DeleteFileIfExists(chosen.view());
    name = chosen;
    if (maxLength >= 0 && name.Length() > maxLength) name.SetLength(maxLength);
}

Str255 FileProblemText(std::string_view file) {
    return GetText(1704, -20) + " " + std::string(file) + " " + GetText(1809, -29);
}

void ShowFileProblem(std::string_view file) {
    ShowInfo(FileProblemText(file));
}

// ---- Object layer, clearing steps -------------------------------------------------------------

bool SaveWorkFileUndo(bool withClipboard) {
    return SaveUndoSnapshot(withClipboard ? UndoReliefLayer | UndoParkingFile : UndoReliefLayer);
}

bool CheckClearingStepsAgainstPitch(TPathViewSettings& settings) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return false;
    // One axis below the pitch is enough, and then both steps take the pitch: 0.05 on both axes
    // with a pitch of 0.1 becomes 0.1. Steps equal to the pitch are left alone.
    if (!(settings.GridStepX < h.PitchX || settings.GridStepY < h.PitchY)) return false;
    // The byte is read by its offset, so the layout of TPathViewSettings up to it must not shift.
    // Any value but zero skips the question.
    const uint8_t automatic = reinterpret_cast<const uint8_t*>(&settings)[kAdjustStepsByte];
    if (automatic == 0 &&
        !AskYesNo(GetText(1505, -29) + "\r\n" + GetText(2878, -39) + "\r\n" + GetText(2879, -39)))
        return false;
    settings.GridStepX = h.PitchX;
    settings.GridStepY = h.PitchY;
    WriteGroup(settings);
    return true;
}

// ---- Measuring --------------------------------------------------------------------------------

namespace {

// Drawn in exclusive-or mode, so a second call with the same ends removes the line. The caller
// must remember the exact end it last drew.
void RubberLine(const TH2RRecord& a, float x, float y) {
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(7, Display.GreyRampBase);
    MoveToWorld(a.X, a.Y);
    LineToWorld(x, y);
    ResetDrawMode();
}

void MarkPicked(float x, float y) {
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(13, 12);
    DrawWorldBox(2, x, y);
    ResetDrawMode();
}

} // namespace

void DrawGeneratorSegment(const TH2RRecord& a, const TH2RRecord& b, int mode, TColourCode colour) {
    HideMouseCursor();
    SetLineStyle(0, 0xFFFF, 1);
    SetDrawModeColour(mode, colour);
    if (a.X == b.X && a.Y == b.Y) {
        DrawMarker(3, a.X, a.Y);
    } else {
        MoveToWorld(a.X, a.Y);
        LineToWorld(b.X, b.Y);
    }
    ResetDrawMode();
}

// Equality with the mouse's world point is what tells a click from typed coordinates, so
// coordinates typed for exactly that place are snapped as well.
bool InputSegmentStart(const Str255& prompt, TH2RRecord& point) {
    point = TH2RRecord{};
    InputPoint(prompt, point);
    if (point.Op == 0) return false;
    // A click is snapped; typed coordinates stand as typed.
    if (point.X == View.MouseWorldPoint.X && point.Y == View.MouseWorldPoint.Y)
        SnapCursorPoint(point);
    point.Op = OpLine;
    return true;
}

uint8_t InputSegmentEnd(const Str255& prompt, const TH2RRecord& a, TH2RRecord& b,
                        TColourCode colour) {
    ShowPrompt(prompt);
    WaitMouseRelease();
    ClearKeyBuffer();
    Str255 line;
    TH2RRecord at{OpLine, a.X, a.Y};
    // The first drawing has both ends at a and shows as a crosshair. It gives the loop something
    // to erase, so the loop can take off the old segment before drawing the new one without a
    // special case.
    DrawGeneratorSegment(a, at, 7, colour);
    uint8_t buttons = 0;
    while (buttons == 0) {
        EditCommandLine(line);
        buttons = GetMouseButtons();
        if (buttons != 0) break;
        const float x = View.MouseWorldPoint.X, y = View.MouseWorldPoint.Y;
        if (x == at.X && y == at.Y) continue;
        DrawGeneratorSegment(a, at, 7, colour);
        at.X = x, at.Y = y;
        DrawGeneratorSegment(a, at, 7, colour);
    }
    DrawGeneratorSegment(a, at, 7, colour);
    b = TH2RRecord{OpLine, a.X, a.Y};
    uint8_t result = 0;
    TParsedPoints typed{};
    // Typed input is tested before the buttons, so two numbers win whichever button ended the
    // loop. Text that does not give exactly two numbers is ignored and the button decides.
    if (line.Length() > 0 && ScanCoordinates(line.view(), typed) == 2) {
        b.X = typed.p[0].X, b.Y = typed.p[0].Y;
        result = 1;
    } else if (buttons == 2) {
        SnapCursorPoint(b);
        b.Op = OpLine;
        result = 1;
    } else if (buttons == 4) {
        result = 2;
    }
    WaitMouseRelease();
    return result;
}

float MeasureDistance() {
    TH2RRecord first{};
    InputPoint(Str255("Position 1 :"), first);
    if (first.Op == 0) {
        RestoreCommandBar();
        return 0;
    }
    MarkPicked(first.X, first.Y);
    WaitMouseRelease();
    ClearKeyBuffer();
    Str255 line, shown;
    float mx = first.X, my = first.Y;
    RubberLine(first, mx, my);
    uint8_t buttons = 0;
    while (buttons == 0) {
        EditCommandLine(line);
        buttons = GetMouseButtons();
        if (buttons != 0) break;
        const float x = View.MouseWorldPoint.X, y = View.MouseWorldPoint.Y;
        if (x == mx && y == my) continue;
        HideMouseCursor();
        RubberLine(first, mx, my);
        mx = x, my = y;
        RubberLine(first, mx, my);
        Str255 text = SharedDialogs.FormatPointDistance(first, TH2RRecord{OpLine, mx, my});
        // A shorter text is padded to the length of the last one to cover its remains: 10
        // characters after 12 are written as 12. The padded text is remembered, so the length does
        // not shrink during the measurement.
        if (text.Length() < shown.Length()) text = PadRight(text.view(), shown.Length());
        DrawCellLabel(1, 2, text, 274, 261);
        shown = text;
    }
    RubberLine(first, mx, my);
    float distance = 0;
    // Another button or typed text gives 0, the same result as a cancel. Otherwise points at (10,
    // 10) and (13, 14) give 5.
    if (buttons == 2 && line.Length() == 0) {
        MarkPicked(mx, my);
        distance = static_cast<float>(
            std::hypot(static_cast<double>(mx) - first.X, static_cast<double>(my) - first.Y));
    }
    WaitMouseRelease();
    RestoreCommandBar();
    return distance;
}

// ---- The info panel -------------------------------------------------------------------------

uint32_t ReliefInfoPanelColour(int32_t kiloPoints) {
    // The limits belong to the lower class: 2000 by 2000 points make 4000 and are still light
    // green, 5000 by 5000 make 25000 and are still grey, and anything above is light red.
    if (kiloPoints <= 4000) return RgbColour(200, 255, 200);
    if (kiloPoints <= 25000) return RgbColour(227, 220, 220);
    return RgbColour(255, 160, 160);
}

void ShowReliefInfoPanel() {
    const int16_t maxX = Win.ScreenMaxX, maxY = Win.ScreenMaxY;
    if (maxY < 615) return;
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    const int16_t t = static_cast<int16_t>(maxY - 207);
    HideMouseCursor();
    DrawInfoPanelFrame(static_cast<int16_t>(maxX - 176), t, maxX, Str255("Relief-Info"), maxY);
    // The product is formed in 64 bits because 50000 by 50000 points already exceed 32 bits;
    // divided by 1000 it fits again. The division rounds down, so fewer than 1000 points show as
    // 0.
    const int32_t kilo = static_cast<int32_t>(static_cast<int64_t>(h.Columns) * h.Rows / 1000);
    // Filled after the frame, starting 28 pixels below the panel's top so that the caption bar,
    // which ends at 24, stays visible.
    FillRectangleRgb(static_cast<int16_t>(maxX - 172), static_cast<int16_t>(maxY - 179),
                     static_cast<int16_t>(maxX - 5), static_cast<int16_t>(maxY - 5),
                     ReliefInfoPanelColour(kilo));
    SetDrawModeColour(13, 274);
    const int16_t lx = static_cast<int16_t>(maxX - 168), vx = static_cast<int16_t>(maxX - 8);
    const auto row = [&](int dy, const char* label, const Str255& value) {
        const int16_t y = static_cast<int16_t>(t + dy);
        DrawSmallText(lx, y, Str255(label));
        if (!value.Empty()) DrawSmallTextRight(vx, y, value);
    };
    const auto fixed = [](double v, int decimals) {
        return Decimals(static_cast<float>(v), decimals);
    };
    row(32, "VTRLayer #", TrimLeadingBlanks(FormatFloat(8, 0, Params.ReliefVectorLayer).view()));
    row(56, "Abmessung [mm]", Str255());
    // The size counts the intervals between points: 1001 columns at a pitch of 0.1 are 100 mm
    // wide.
    row(72, "x", fixed((h.Columns - 1.0) * h.PitchX, 2));
    row(88, "y", fixed((h.Rows - 1.0) * h.PitchY, 2));
    // The first figure is the stored height range times ZStep, the second ZMax less ZMin. Heights
    // from 1000 to 3000 with a step of 0.001 give 2.00 for the first.
    row(104, "z",
        fixed((static_cast<double>(h.MaxHeight) - h.MinHeight) * h.ZStep, 2) + " / " +
            fixed(static_cast<double>(h.ZMax) - h.ZMin, 2).view());
    row(120, "Aufl\xF6sung x/y", fixed(h.PitchX, 3));
    row(144, "Punkte", Str255());
    row(160, "x", FormatThousands(h.Columns));
    row(176, "y", FormatThousands(h.Rows));
    row(192, "Gesamt", FormatThousands(kilo) + "k");
    ResetDrawMode();
}

// ---- Small drawing helpers ----------------------------------------------------------------------

void DrawSmallText(int16_t x, int16_t y, const Str255& text) {
    DrawTextSized(x, y, text, 6, 13);
}

void DrawSmallTextRight(int16_t x, int16_t y, const Str255& text) {
    // x is the right end of the text. The width has to be measured at the size that is drawn, or
    // the values would not line up: a text 60 pixels wide at x = 500 starts at 440.
    DrawTextSized(static_cast<int16_t>(x - TextWidthSized(text, 6, 13)), y, text, 6, 13);
}

void DrawCellLabel(int16_t column, int16_t row, const Str255& text, TColourCode textColour,
                   TColourCode background) {
    HideMouseCursor();
    // The two colours change places here: this function takes the text colour first,
    // WriteCellTextPlain the background.
    WriteCellTextPlain(column, row, text, background, textColour);
}

void DrawInfoPanelFrame(int16_t left, int16_t top, int16_t right, const Str255& caption,
                        int16_t bottom) {
    // The fill comes first, as it would cover the frame and the caption. The cursor is not hidden
    // here; the caller does that beforehand.
    FillRectangleRgb(left, top, right, bottom, static_cast<uint32_t>(Scheme.UiColorPanel));
    DrawRaisedFrame(left, top, right, bottom);
    DrawCaptionBar(static_cast<int16_t>(left + 3), static_cast<int16_t>(top + 3),
                   static_cast<int16_t>(right - 3), static_cast<int16_t>(top + 24), caption);
}

void OpenPointZBox(const TVectorRecord& r, TPopupWindow& box) {
    int16_t x = 0, y = 0;
    WorldToScreen(r.X, r.Y, x, y);
    box.x1 = int16_t(x + 3), box.x2 = int16_t(x + 68);
    // With the area's top at 100, a point at y = 200 gets its box from 180 to 194, while one at y
    // = 110 gets it below, from 114 to 128.
    box.y1 = y - 16 < ScreenLayout.GraphicArea.top ? int16_t(y + 4) : int16_t(y - 20);
    box.y2 = int16_t(box.y1 + 14);
    box.lineCount = 1;
    OpenPopup(box);
}

void DrawPointZBox(const TPopupWindow& box, float z) {
    HideMouseCursor();
    // The whole box is filled again on each call, so a new height can be written over a longer old
    // one without remains.
    FillRectangleRgb(box.x1, box.y1, box.x2, box.y2, ColourCodeToRgb(14));
    DrawSunkenFrame(box.x1, box.y1, box.x2, box.y2);
    SetColour(274);
    DrawTextSmall(int16_t(box.x1 + 4), int16_t(box.y1 + 4), FormatFloat(8, 3, z));
}

} // namespace vumo
