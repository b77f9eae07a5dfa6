/*
 * Lets the user pick a profile shape from a panel, edit its parameters and save the result, and
 * offers the menu that loads or exports profiles. ProfileShapeTool reads the TProfileShape group,
 * handles one button and writes the group back before it returns. For the shape buttons
 * EditProfileShape fills in the parameters and the kind, and BuildAndSave then turns them into
 * points in the work file kVekAR2, previews them and copies that file under the chosen name. A
 * Kind of 0 left in the group means that the panel ended without a finished or loaded shape.
 */
#include "construct/ProfileShapeTool.h"

#include "construct/ArcDialog.h"
#include "construct/EditCommon.h"
#include "construct/ProfileShapes.h"
#include "platform/D_Fenster.h"
#include "platform/FrameServices.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "state/DrawingAids.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// One panel button: the icon key, the kind stored in TProfileShape, and the text number of the
// dialog title.
struct TShapeButton {
    const char* key;
    uint8_t kind;
    int16_t title;
};
// The position is the button index, which differs from the kind: index 3 is kind 7. That entry has
// no title because its parameters come from ArcDialog.
constexpr TShapeButton kShapes[6] = {{"PolyDiagonal", 1, 1945}, {"PolyRadius", 2, 1946},
                                     {"PolyRadiusE", 3, 1946},  {"PolyRadiusSW", 7, 0},
                                     {"PolyParabel", 4, 1947},  {"PolyBezier", 5, 1948}};

void FloatItem(TDialogItem& item, int16_t label, float value, float lo, float hi) {
    SetDialogItem(item, GetText(label, -39), 'S', value, lo, hi, 8, 3);
}

// Adds the value into the first free place of the first 50 unless a guide lies within 0.001.
void AddGuide(float (&list)[kGuideLineSlots], float value) {
    for (int k = 0; k < kGuideLineEditSlots; ++k)
        if (list[k] > kNoGuideLine && std::fabs(list[k] - value) < 0.001f) return;
    // When none of these places is free, the value is dropped without notice.
    for (int k = 0; k < kGuideLineEditSlots; ++k)
        if (list[k] <= kNoGuideLine) {
            list[k] = value;
            return;
        }
}

// The shape built, shown and saved under a name chosen in "PROJECT\"; the kind goes back to 0
// when no name is chosen.
void BuildAndSave(TProfileShape& s) {
    s.Tail = 0;
    const std::vector<TVectorRecord> points = BuildProfileShapePoints(s, Geo.CurveQuality);
    const Str255 work = WorkFile(kVekAR2);
    SaveRecords(work.view(), points, false);
    TPopupWindow preview;
    preview.x1 = static_cast<int16_t>(Win.ScreenMaxX - 232);
    preview.x2 = Win.ScreenMaxX;
    preview.y1 = 64;
    preview.y2 = 207;
    preview.lineCount = 9;
    OpenPopup(preview);
    DrawTitleBarStd(preview.x1, preview.y1, preview.x2, preview.y2, GetText(702, -20));
    // The profile fitted into the popup below its title bar.
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    // The bounds start at 0, so the origin is part of the preview even when the profile lies away
    // from it. The unary plus gives std::min and std::max a float value instead of a reference to
    // the record's field.
    for (const TVectorRecord& p : points) {
        x0 = std::min(x0, +p.X), x1 = std::max(x1, +p.X);
        y0 = std::min(y0, +p.Y), y1 = std::max(y1, +p.Y);
    }
    // One factor for both axes keeps the proportions. The popup is 232 by 143 pixels, so a profile
    // of 100 by 20 gives 216 / 100 = 2.16 and 103 / 20 = 5.15, and 2.16 is used. The floor of
    // 0.001 prevents a division by zero for a flat profile.
    const float scale = std::min((preview.x2 - preview.x1 - 16) / std::max(x1 - x0, 0.001f),
                                 (preview.y2 - preview.y1 - 40) / std::max(y1 - y0, 0.001f));
    SetPenColour(12);
    for (size_t k = 1; k < points.size(); ++k)
        DrawLine(static_cast<int16_t>(preview.x1 + 8 + (points[k - 1].X - x0) * scale),
                 static_cast<int16_t>(preview.y2 - 8 - (points[k - 1].Y - y0) * scale),
                 static_cast<int16_t>(preview.x1 + 8 + (points[k].X - x0) * scale),
                 static_cast<int16_t>(preview.y2 - 8 - (points[k].Y - y0) * scale));
    Str255 path;
    FrameServices.ChooseFile(Program.WorkFolder + "PROJECT\\", Str255(".RO1"), 5, 1, path);
    if (path.Length() > 0)
        CopyVectorFileEx(work.view(), path.view(), CopyCreate | CopySkipTools, 0);
    else
        s.Kind = 0;
    // FileName holds its length in the first byte and the characters after it, so the name is cut
    // to 255 to fit that byte. A cancelled choice stores length 0.
    const int n = std::min(path.Length(), 255);
    s.FileName[0] = static_cast<uint8_t>(n);
    for (int k = 0; k < n; ++k) s.FileName[k + 1] = static_cast<uint8_t>(path.view()[k]);
    ClosePopup(preview);
}

} // namespace

// Fills s from the dialog of one button. A cancelled dialog returns before anything is assigned,
// so s keeps its former values.
bool EditProfileShape(TProfileShape& s, int button) {
    const TShapeButton& b = kShapes[button];
    if (b.kind == 7) {
        // The dialog works on copies, which reach s only after it was accepted.
        float r = s.BallRadius, h = s.BallOffset, e = s.BallFactor;
        if (!ArcDialog(r, h, e)) return false;
        s.BallRadius = r, s.BallOffset = h, s.BallFactor = e;
        s.StartFlat = 0, s.Tail = 0, s.Flip = 0;
        s.Kind = 7;
        return true;
    }
    TDialogItem items[20];
    int n = 0;
    FloatItem(items[n++], 1615, s.Height, 0.01f, 9999.99f);
    FloatItem(items[n++], 1937, s.StartFlat, 0, 9999.99f);
    // Kinds 1 to 3 show an angle and kinds 4 and 5 an end X, so the third row is one or the other.
    // The reading below must follow the same order and the same conditions.
    if (b.kind <= 3) FloatItem(items[n++], 1938, s.Angle, 0, 89.99f);
    if (b.kind >= 4) FloatItem(items[n++], 1939, s.EndX, 0, 9999.99f);
    // The control points begin at row 3 and the flip box is the last row: a slope has 4 rows, a
    // kind 4 curve 6 and a kind 5 curve 8.
    const int firstControl = n;
    if (b.kind == 4)
        for (int k = 0; k < 2; ++k) FloatItem(items[n++], 1940 + k, s.Control3[k], 0, 9999.99f);
    if (b.kind == 5)
        for (int k = 0; k < 4; ++k) FloatItem(items[n++], 1940 + k, s.Control4[k], 0, 9999.99f);
    SetDialogItem(items[n++], GetText(1944, -39), 'c', s.Flip == 1 ? 1.0f : 0.0f, 0, 1, 5);
    ParamDialogHelp(GetText(b.title, -39), items, static_cast<uint16_t>(n), Str255(b.key), 0, 0);
    if (DialogEndCode(items) == EndCancel) return false;
    int i = 0;
    s.Height = items[i++].value;
    s.StartFlat = items[i++].value;
    if (b.kind <= 3) s.Angle = items[i++].value;
    if (b.kind >= 4) s.EndX = items[i++].value;
    // Control points stay within the curve: X up to its end, Y up to its height.
    auto limit = [&](float v, int k) {
        // Even entries are X values, odd ones Y values. Height and EndX must already hold the new
        // input: with EndX 10 and Height 5 an entry of 12, 7 becomes 10, 5.
        return std::clamp(v, 0.0f, k % 2 == 0 ? +s.EndX : +s.Height);
    };
    if (b.kind == 4)
        for (int k = 0; k < 2; ++k) s.Control3[k] = limit(items[firstControl + k].value, k);
    if (b.kind == 5)
        for (int k = 0; k < 4; ++k) s.Control4[k] = limit(items[firstControl + k].value, k);
    s.Flip = items[n - 1].value >= 0.5f ? 1 : 0;
    // A slope with neither a flat start nor an angle gets a flat of 0.01, and the user is told
    // about it.
    if (b.kind == 1 && s.StartFlat < 0.001f && s.Angle < 0.01f) {
        s.StartFlat = 0.01f;
        ShowInfo(GetText(1610, -40));
    }
    s.Kind = b.kind;
    return true;
}

// Sets up the view for drawing a profile by hand. The guide group is overwritten here, so its
// former content is first put aside in the second group.
void PrepareProfileDrawing(TProfileShape& s, float width, float height) {
    s.Box[0] = {0, 0, 0};
    s.Box[1] = {0, width, height};
    WriteGroup(s);
    // A tenth of the size stays free on each side: a width of 100 gives a work area from -10 to
    // 110.
    View.WorkArea = TAreaRect{{0, -0.1f * width, -0.1f * height}, {0, 1.1f * width, 1.1f * height}};
    View.WorkAreaGuides.upperRight = View.WorkAreaGuides.lowerLeft = TAreaPoint{};
    TGuideLines second{};
    ReadParamGroup(TGuideLines::kSecondGroup, second);
    uint8_t raw[443] = {};
    ReadParamGroup(TGuideLines::kSecondGroup, raw, sizeof raw);
    // Byte 442 of the second group tells whether guides were already put aside. Only a zero lets
    // them be copied, so a repeated call does not replace the saved guides with those of the
    // profile box.
    if (raw[442] == 0) {
        ReadParamGroup(TGuideLines::kGroup, second);
        ReadParamGroup(TGuideLines::kGroup, raw, sizeof raw);
        raw[442] = 1;
        WriteParamGroup(TGuideLines::kSecondGroup, raw, sizeof raw);
    }
    TGuideLines lines{};
    // Position 0 is a valid guide, so zeroed places would look occupied. AddGuide needs them
    // marked with kNoGuideLine to find room.
    for (float& v : lines.X) v = kNoGuideLine;
    for (float& v : lines.Y) v = kNoGuideLine;
    lines.Shown = 1;
    lines.Snapping = second.Snapping;
    AddGuide(lines.X, 0);
    AddGuide(lines.X, width);
    AddGuide(lines.Y, 0);
    AddGuide(lines.Y, height);
    WriteParamGroup(TGuideLines::kGroup, &lines, sizeof lines);
    RedrawFileInRect(Str255(""), View.WorkArea, 2);
}

void ProfileShapeTool(int16_t mode) {
    TPopupWindow p;
    const int16_t a = mode > 1 ? 360 : 420;
    p.x1 = static_cast<int16_t>(Win.ScreenMaxX - 144);
    p.x2 = Win.ScreenMaxX;
    // The panel stands near the lower right corner; on a low screen its top stops at 0. Each
    // button takes 60 pixels, which gives 420 for seven and 360 for six.
    p.y1 = static_cast<int16_t>(std::max(Win.ScreenMaxY - a - 82, 0));
    p.y2 = static_cast<int16_t>(p.y1 + a + 34);
    p.lineCount = static_cast<int16_t>((p.y2 - p.y1) / 16 + 1);
    // Emptied so that a cancelled run leaves no earlier profile in the work file.
    CreateEmptyFile(WorkFile(kVekAR2).view());
    auto s = ReadGroup<TProfileShape>();
    s.Kind = 0;
    const int buttons = mode <= 1 ? 7 : 6;
    TButtonRect close, shape[7];
    // Also used after dragging, so the button rectangles are computed anew from the panel's
    // position and the hit tests follow it.
    auto draw = [&] {
        OpenPopup(p);
        DrawTitleBarStd(p.x1, p.y1, p.x2, p.y2, GetText(1936, -16));
        close = TButtonRect{1, static_cast<int16_t>(p.x2 - 20), static_cast<int16_t>(p.y1 + 2),
                            static_cast<int16_t>(p.x2 - 4), static_cast<int16_t>(p.y1 + 18)};
        DrawPanelIconButton(Str255("Abbruch"), close, 260, false);
        for (int k = 0; k < buttons; ++k) {
            const char* key = k < 6 ? kShapes[k].key : mode == 0 ? "PolyDraw" : "PolyDisk";
            const int16_t y = static_cast<int16_t>(p.y1 + 30 + 60 * k);
            shape[k] = TButtonRect{1, static_cast<int16_t>(p.x1 + 32), y,
                                   static_cast<int16_t>(p.x1 + 112), static_cast<int16_t>(y + 48)};
            DrawPanelIconButton(Str255(key), shape[k], 260, false);
        }
    };
    draw();
    WaitMouseRelease();
    for (;;) {
        if (WaitPopupClick() >= 4 || MouseInButton(close)) break;
        int hit = -1;
        for (int k = 0; k < buttons; ++k)
            if (MouseInButton(shape[k])) hit = k;
        if (hit < 0) {
            // A press in the top 20 pixels drags the panel. It is closed before the drag and drawn
            // again at its new place; any other miss is ignored.
            if (Cursor.MouseY < p.y1 + 20 && Cursor.MouseX >= p.x1) {
                ClosePopup(p);
                DragPopup(p);
                draw();
            }
            WaitMouseRelease();
            continue;
        }
        DrawPanelIconButton(Str255(hit < 6 ? kShapes[hit].key : "PolyDraw"), shape[hit], 260, true);
        WaitMouseRelease();
        ClosePopup(p);
        // The panel is already closed here, and one button ends the tool whether or not its dialog
        // was accepted.
        if (hit < 6) {
            if (EditProfileShape(s, hit)) BuildAndSave(s);
        } else if (mode == 1) {
            // A cancelled choice leaves Kind at 0.
            if (LoadProfileIntoFile(WorkFile(kVekAR2).view())) s.Kind = 6;
        } else {
            enum Item : int { kHeight, kWidth, kItemCount };
            TDialogItem items[20];
            // The old box supplies the suggested size. Kind stays 0 in this branch; only the box,
            // the work area and the guides are set up.
            FloatItem(items[kHeight], 1615, s.Box[1].Y - s.Box[0].Y, 0.1f, 9999.99f);
            FloatItem(items[kWidth], 1614, s.Box[1].X - s.Box[0].X, 0.1f, 9999.99f);
            ParamDialogHelp(GetText(1613, -39), items, kItemCount, Str255("PolyDraw"), 0, 0);
            if (DialogEndCode(items) != EndCancel)
                PrepareProfileDrawing(s, items[kWidth].value, items[kHeight].value);
        }
        WriteGroup(s);
        return;
    }
    ClosePopup(p);
    WriteGroup(s);
}

void ProfileFilesMenu() {
    const int choice = ChooseIconMenuEntry(
        GetText(1618, -20), Cursor.MouseX, static_cast<int16_t>(Cursor.MouseY - 32),
        {{GetText(1620, -39), "IMPORT"}, {GetText(1621, -39), "EXPGRAFI"}});
    const Str255 sel = SelectionFileName();
    if (choice == 1) {
        // The current selection goes back into the active layer first, because the loaded profile
        // overwrites the selection file. This happens before the file dialog, so cancelling there
        // does not undo it.
        MergeSelectionIntoActiveLayer();
        if (LoadProfileIntoFile(sel.view()) && VectorFileRecordCount(sel.view()) > 1) {
            Drawing.MarkActive = 1;
            RedrawFileInRect(Str255(""), View.WorkArea, 2);
        }
    } else if (choice == 2) {
        ExportSelectionAsProfile(sel.view());
    }
}

} // namespace vumo
