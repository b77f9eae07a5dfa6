// The stamp profile dialog: a popup of 416 x 366 pixels at the upper left of the CAD view with
// the buttons to choose the profile and to open the offset settings, the picture of the tool,
// the fields of the stamp profile (tool, step, and the profile kind and width or the three layer
// rules) and a preview of the profile with the path of the tool's centre, drawn again whenever
// the profile, the tool or the step changes.
#include "cam/stamp/StampProfile.h"

#include "cam/CorrectionSettings.h"
#include "cam/stamp/StampFiles.h"
#include "cam/tools/ToolEditor.h"
#include "kernel/EngineFiles.h"
#include "kernel/ProfileFiles.h"
#include "kernel/ToolTable.h"
#include "kernel/paths/PathOptimise.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "platform/SharedDialogs.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"
#include "state/ScreenState.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/ToolStrokes.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// The chooser is started with this name. When ChooseProfile gets the same name back, the curve
// lies in the stamp's work file and not in a stored profile.
constexpr const char* kChooserProfile = kVekAR2;
constexpr int16_t kDialogWidth = 416, kDialogHeight = 366;
constexpr uint32_t kFace = RgbColour(212, 208, 200);
// Two pseudo fields before field 1. The loop of EditStampProfileParameters opens a dialog for them
// instead of an edit, so Up from field 1, which gives 0, opens the profile chooser.
constexpr int kFieldChooser = 0, kFieldParameters = -1;

// The chooser's profiles stand on their base line, falling from their height at the contour;
// the stamp's profile starts at the origin, so a profile that starts above it on the contour
// is moved down to it.
void StartAtOrigin(std::string_view file) {
    std::vector<TVectorRecord> r = ReadAnyRecords(file, kStampProfileRecords);
    size_t first = 0;
    while (first < r.size() && r[first].Op != OpMove && r[first].Op != OpLine) ++first;
    // Only a profile that starts on X = 0 but off Y = 0, both within 0.001, is moved. A start at
    // (0, 5) followed by (3, 0) becomes (0, 0) and (3, -5). A file without a move or line stays as
    // it is.
    if (first >= r.size() || std::fabs(r[first].X) > 0.001f || std::fabs(r[first].Y) <= 0.001f)
        return;
    // Taken out before the loop, because the loop also sets r[first].Y to zero and the later
    // records still need the old height.
    const float y0 = r[first].Y;
    for (TVectorRecord& v : r)
        if (v.Op == OpMove || v.Op == OpLine || v.Op == OpLine3D) v.Y = v.Y - y0;
    TGuardedFile<TVectorRecord> f;
    if (!f.Create(file)) return;
    f.Write(r.data(), static_cast<int32_t>(r.size()));
    f.Close();
}

// State and drawing of one open dialog. The settings in s are a working copy that the edits
// change; EditStampProfileParameters reads it and writes it back. The drawing methods need only
// these members and the work files, so a repaint can call them at any time while the dialog is
// open.
struct TStampProfileDialog {
    uint8_t mode = 0;
    TCorrectionSettings s{};
    TToolTable tools{};
    // Set by Preview and handed to ConfirmStampProfile on OK, so Preview has to run at least once
    // before the dialog ends.
    uint8_t state = StampProfileEmpty;
    TPopupWindow popup;
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    TButtonRect cancel, ok, open, parameters, toolPicture, preview;
    // Counted in text cells, not pixels: a row is 16 pixels high and a column 8 pixels wide.
    int16_t firstRow = 0, labelColumn = 0, fieldColumn = 0;

    // Fields count from 1. Tool and step belong to both modes; mode 0 adds kind and width, the
    // other mode a mode and a percent for each of three layer rules, 2 + 3 * 2 = 8.
    int LastField() const { return mode == 0 ? 4 : 8; }
    // The clamp keeps a tool number from outside the table from reading past the array; the number
    // in the settings is left alone. The unary plus makes a plain value of the packed field, which
    // std::clamp could not take by reference.
    TToolRecord Tool() const { return tools.Tools[std::clamp(+s.ProfileTool, 0, kToolCount - 1)]; }
    void Place() {
        // The corner is rounded up to the next text cell, because the fields are written by cell
        // and the frame by pixel. A view port at 10, 20 gives 16, 32.
        x1 = static_cast<int16_t>((View.ViewPort[0] + 7) / 8 * 8);
        y1 = static_cast<int16_t>((View.ViewPort[1] + 15) / 16 * 16);
        x2 = static_cast<int16_t>(x1 + kDialogWidth - 1);
        y2 = static_cast<int16_t>(y1 + kDialogHeight - 1);
        popup.x1 = x1, popup.x2 = x2, popup.y1 = y1, popup.y2 = y2;
        // Rounded up so that the last, partly used row belongs to the popup too: (366 + 15) / 16 =
        // 23 rows, which cover 368 pixels.
        popup.lineCount = static_cast<int16_t>((kDialogHeight + 15) / 16);
        popup.cellAligned = 1;
        const auto at = [](int v) { return static_cast<int16_t>(v); };
        cancel = TButtonRect{1, at(x2 - 48), at(y1 + 2), at(x2 - 28), at(y1 + 21)};
        ok = TButtonRect{1, at(x2 - 24), at(y1 + 2), at(x2 - 4), at(y1 + 21)};
        open = TButtonRect{1, at(x1 + 8), at(y1 + 28), at(x1 + 39), at(y1 + 59)};
        parameters = TButtonRect{1, at(x1 + 48), at(y1 + 28), at(x1 + 79), at(y1 + 59)};
        toolPicture = TButtonRect{1, at(x1 + 300), at(y1 + 28), at(x2 - 8), at(y1 + 170)};
        preview = TButtonRect{1, at(x1 + 8), at(y1 + 244), at(x2 - 8), at(y2 - 22)};
        // Four rows below the top edge is y1 + 64, just under the buttons that end at y1 + 59.
        firstRow = at(y1 / 16 + 4);
        labelColumn = at(x1 / 8 + 1);
        fieldColumn = at(x1 / 8 + 24);
    }
    int16_t Row(int field) const { return static_cast<int16_t>(firstRow + field - 1); }
    // Returns text numbers. In mode 1 the fields 3, 5 and 7 get 752, 753 and 754, one for each
    // rule, and the percent fields 4, 6 and 8 share 5701.
    int16_t Label(int field) const {
        if (field == 1) return 714;
        if (field == 2) return 715;
        if (mode == 0) return field == 3 ? 716 : 1373;
        // Mode 1: the mode and the percent of each layer rule.
        return (field % 2) == 1 ? static_cast<int16_t>(752 + (field - 3) / 2) : int16_t{5701};
    }
    Str255 Value(int field) const {
        switch (field) {
        case 1:
            return FormatFloat(9, 0, static_cast<float>(s.ProfileTool));
        case 2:
            return FormatFloat(9, 3, s.ProfileStep);
        default:
            break;
        }
        if (mode == 0)
            return field == 3 ? FormatFloat(9, 0, static_cast<float>(s.ProfileKind))
                              : FormatFloat(9, 3, s.ProfileWidth);
        return FormatFloat(9, 0, RuleByte(field));
    }
    // Mode 1 fields 3 .. 8: the mode and the percent of layer rules 1 .. 3 in turn.
    uint8_t& RuleByte(int field) {
        // Two fields share a rule: field 8 gives index 5 / 2 = 2 and remainder 1, the percent of
        // the third rule. A field below 3 has no rule and must not come here.
        TCorrectionSettings::TLayerRule& rule = s.ProfileLayerRules[(field - 3) / 2];
        return (field - 3) % 2 == 0 ? rule.Mode : rule.Percent;
    }
    uint8_t RuleByte(int field) const {
        const TCorrectionSettings::TLayerRule& rule = s.ProfileLayerRules[(field - 3) / 2];
        return (field - 3) % 2 == 0 ? rule.Mode : rule.Percent;
    }
    // The width counts only for the kinds that offset along the profile.
    bool WidthInUse() const { return ProfileConverter(s.ProfileKind) >= 2; }
    void DrawField(int field, bool current) {
        HideMouseCursor();
        const int16_t y = Row(field);
        FillCellsRgb(labelColumn, y, static_cast<int16_t>(fieldColumn - labelColumn), kFace);
        SetColour(0);
        DrawTextSmall(static_cast<int16_t>(8 * labelColumn), static_cast<int16_t>(16 * y + 4),
                      GetText(Label(field), -22));
        const bool grey = mode == 0 && field == 4 && !WidthInUse();
        // The current field swaps the two colour codes of the others, and this takes precedence
        // over the grey of an unused width.
        WriteCellText(fieldColumn, y, Value(field), current ? 274 : 261,
                      current ? 261 : (grey ? 260 : 274));
    }
    void DrawHelpLines() {
        const int first = mode == 0 ? 1374 : 1378, last = mode == 0 ? 1377 : 1380;
        // The lines start below the last field, so their place depends on the mode: y1 + 142 with
        // four fields and y1 + 206 with eight. Three lines of 12 pixels still fit there above the
        // preview at y1 + 244.
        const int top = 16 * (Row(LastField()) + 1) + 14;
        FillRectangleRgb(static_cast<int16_t>(x1 + 4), static_cast<int16_t>(top - 12),
                         static_cast<int16_t>(x1 + 296), static_cast<int16_t>(preview.y1 - 4),
                         kFace);
        SetColour(0);
        for (int k = first; k <= last; ++k)
            DrawTextSmall(static_cast<int16_t>(x1 + 8),
                          static_cast<int16_t>(top + 12 * (k - first)),
                          GetText(static_cast<int16_t>(k), -40));
    }
    void DrawToolPicture() {
        HideMouseCursor();
        DrawToolProfile(toolPicture.x1, toolPicture.y1, toolPicture.x2, toolPicture.y2, Tool(), 3);
    }
    // The files of the preview step and the picture of the profile with the tool along it.
    void Preview() {
        const TToolRecord tool = Tool();
        state = PrepareStampProfile(s, mode, tool);
        // A new kind can bring the width into use or take it out, so its field is drawn again to
        // turn normal or grey.
        if (mode == 0) DrawField(4, false);
        DrawPreview();
    }
    // Draws from the files that the last Preview left and prepares nothing itself, so that DrawAll
    // can use it for a repaint without running the engines again.
    void DrawPreview() {
        HideMouseCursor();
        FillRectangleRgb(preview.x1, preview.y1, preview.x2, preview.y2, ColourCodeToRgb(261));
        DrawSunkenFrame(static_cast<int16_t>(preview.x1 - 1), static_cast<int16_t>(preview.y1 - 1),
                        static_cast<int16_t>(preview.x2 + 1), static_cast<int16_t>(preview.y2 + 1));
        // The strip below the frame holds the dx and dy text. It is cleared before the test for an
        // empty profile, so that no old numbers stay behind.
        FillRectangleRgb(static_cast<int16_t>(x1 + 4), static_cast<int16_t>(preview.y2 + 2),
                         static_cast<int16_t>(x2 - 4), static_cast<int16_t>(y2 - 4), kFace);
        const std::vector<TVectorRecord> profile =
            ReadAnyRecords(StampFile(kChosenProfileFile).view(), kStampProfileRecords);
        TExtentsPairH2R e{};
        // JudgeStampProfile also fills e, on which the scale below rests. An empty profile leaves
        // the blank frame, and the view has not been touched yet.
        if (JudgeStampProfile(profile, e) == StampProfileEmpty) return;
        const std::vector<TVectorRecord> centre =
            ReadAnyRecords(StampFile(kVekAR1).view(), kStampProfileRecords);
        const TToolRecord tool = Tool();
        // FrS stands in when FrK is not positive.
        const float radius = tool.FrK > 0 ? +tool.FrK : +tool.FrS;
        // For dx = 20, dy = 4 and a radius of 3, the margin below is 3 + 0.05 * 20 = 4. The floor
        // of 0.1 keeps the margin above zero for a profile without size.
        const float dx = e.Max.X - e.Min.X, dy = e.Max.Y - e.Min.Y;
        // The profile with the tool around it fills the preview.
        const float m = radius + 0.05f * std::max({dx, dy, 0.1f});
        // The preview borrows the shared view of the CAD window. Between saving and restoring
        // there must be no return, or the drawing would keep the preview's port and scale.
        TViewState saved;
        SaveViewState(saved);
        SetViewPortRect(static_cast<int16_t>(preview.x1 + 2), static_cast<int16_t>(preview.y1 + 2),
                        static_cast<int16_t>(preview.x2 - 2), static_cast<int16_t>(preview.y2 - 2));
        // The window takes the preview's shape, the profile in its middle.
        float wx0 = e.Min.X - m, wx1 = e.Max.X + m, wy0 = e.Min.Y - m, wy1 = e.Max.Y + m;
        const float aspect = static_cast<float>(preview.x2 - preview.x1 - 4) /
                             static_cast<float>(preview.y2 - preview.y1 - 4);
        // One axis is widened and the other kept, so the profile is not distorted. Inside its
        // frame the preview has 395 by 95 pixels, an aspect of about 4.16: a window of 28 by 12
        // grows by about 10.95 on each side to a width of about 49.9.
        if ((wx1 - wx0) < aspect * (wy1 - wy0)) {
            const float grow = (aspect * (wy1 - wy0) - (wx1 - wx0)) / 2;
            wx0 -= grow, wx1 += grow;
        } else {
            const float grow = ((wx1 - wx0) / aspect - (wy1 - wy0)) / 2;
            wy0 -= grow, wy1 += grow;
        }
        // Only the scale and origin: setting the view's window would draw the view's
        // background, rulers and layer buttons around the preview's port.
        FitWorldWindow(TAreaRect{{0, wx0, wy0}, {0, wx1, wy1}});
        // The tool at every step of the profile for the engines.
        const std::vector<TVectorRecord> steps =
            ReadAnyRecords(StampFile(kVekAR12).view(), kStampProfileRecords);
        // The Y of a step counts downwards from one radius above the highest point of the profile.
        // With a highest point of 4 and a radius of 3, a step with Y = 3 is drawn at height 7 - 3
        // = 4.
        const float top = e.Max.Y + radius;
        TStrokeState stroke;
        SetStrokeClip(stroke);
        // The stroke needs the radius in pixels, so this has to follow FitWorldWindow, which sets
        // the scale. A very small tool still gets a radius of one pixel.
        stroke.Radius = stroke.PrevRadius = std::max(1.0f, radius * View.ViewScaleX);
        SetColour(7);
        for (size_t k = 1; k < steps.size(); ++k) {
            // The pen is set on the very point where the stroke ends, so that a step shows the
            // tool in its place and is not joined to the step before.
            MoveToWorld(steps[k].X, top - steps[k].Y);
            stroke.X = steps[k].X, stroke.Y = top - steps[k].Y;
            DrawToolStrokeTo(stroke);
        }
        SetColour(9); // the axes through the profile's start
        MoveToWorld(e.Min.X - m, 0);
        LineToWorld(e.Max.X + m, 0);
        MoveToWorld(0, e.Min.Y - m);
        LineToWorld(0, e.Max.Y + m);
        const auto drawPath = [](const std::vector<TVectorRecord>& path, TColourCode colour) {
            SetColour(colour);
            for (const TVectorRecord& r : path) {
                if (r.Op == OpMove) MoveToWorld(r.X, r.Y);
                if (r.Op == OpLine || r.Op == OpLine3D) LineToWorld(r.X, r.Y);
            }
        };
        // The order decides what stays visible: the tool strokes lie at the bottom, then the axes,
        // the centre path and, on top, the profile.
        drawPath(centre, 12);
        drawPath(profile, 13);
        RestoreViewState(saved);
        SetColour(0);
        const Str255 text =
            Str255("dx=") + FormatFloat(0, 3, dx) + Str255(" dy=") + FormatFloat(0, 3, dy);
        DrawTextSmall(static_cast<int16_t>(x2 - 8 - TextWidthSmall(text)),
                      static_cast<int16_t>(y2 - 18), text);
    }
    // Also the repaint of the popup, so it must not change settings or files. Every field is drawn
    // as not current; the main loop marks the current one again.
    void DrawAll() {
        HideMouseCursor();
        FillRectangleRgb(x1, y1, x2, y2, kFace);
        DrawTitleBar(x1, y1, x2, y2, GetText(mode == 0 ? 1371 : 1372, -39), 2);
        FillRectangleRgb(static_cast<int16_t>(x1 + 2), static_cast<int16_t>(y1 + 24),
                         static_cast<int16_t>(x2 - 2), static_cast<int16_t>(y2 - 2), kFace);
        DrawIconButton(Str255("Abbruch"), cancel, kFace, false);
        DrawIconButton(Str255("OK"), ok, kFace, false);
        DrawIconButton(Str255("OEFFNEN"), open, kFace, false);
        DrawIconButton(Str255("Parameter"), parameters, kFace, false);
        DrawToolPicture();
        for (int f = 1; f <= LastField(); ++f) DrawField(f, false);
        DrawHelpLines();
        DrawPreview();
    }
    static bool In(const TButtonRect& r, int x, int y) {
        return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
    }
    // Returns -2 for no field, since 0 and -1 are the pseudo fields. The whole row counts, label
    // included, up to the left edge of the tool picture.
    int FieldAt(int x, int y) const {
        if (x < x1 || x > toolPicture.x1) return -2;
        for (int f = 1; f <= LastField(); ++f)
            if (y >= 16 * Row(f) && y < 16 * (Row(f) + 1)) return f;
        return -2;
    }
    void ChooseTool() {
        int16_t index = static_cast<int16_t>(s.ProfileTool);
        if (SelectToolFromTable(index, 199, 0)) s.ProfileTool = index;
        // Read again whatever the answer was, so that the picture and the preview go by the tools
        // as they are stored now.
        ReadToolTable(tools);
        DrawAll();
        Preview();
    }
    void ChooseKind() {
        const auto kind = [](int k) {
            return GetText(static_cast<int16_t>(1363 + k), -30) + " [" +
                   FormatFloat(0, 0, static_cast<float>(k)) + "]";
        };
        const int entry = ChooseIconMenuEntry(GetText(687, -39), x1, y1,
                                              {{kind(0), "Parameter"},
                                               {kind(1), "Parameter"},
                                               {kind(2), "Parameter"},
                                               {kind(3), "Parameter"},
                                               {kind(4), "Parameter"},
                                               {kind(5), "Parameter"},
                                               {kind(6), "Parameter"},
                                               {kind(7), "Parameter"}},
                                              s.ProfileKind + 1);
        // Menu entries count from 1 and kinds from 0, hence the 1 added for the preselection and
        // taken off here. An answer below 1 keeps the old kind.
        if (entry >= 1) s.ProfileKind = entry - 1;
        DrawAll();
        Preview();
    }
    // The profile chooser; its profile becomes the stamp's.
    void ChooseProfile() {
        Str255 name(kChooserProfile);
        const Str255 chosen = StampFile(kChosenProfileFile);
        if (SharedDialogs.ChooseProfileCurve(name, ProfileKindStamp)) {
            // A changed name is a stored profile and is copied from there. Otherwise the curve is
            // taken from the work file, but only if that has more than one record, so an empty
            // result keeps the present profile.
            if (!(name.view() == kChooserProfile)) {
                CopyProfileAsPathFile(name.view(), chosen.view());
                StartAtOrigin(chosen.view());
            } else if (VectorFileRecordCount(StampFile(kChooserProfile).view()) > 1) {
                CopyProfileAsPathFile(StampFile(kChooserProfile).view(), chosen.view());
                StartAtOrigin(chosen.view());
            }
        }
        // Needed after a cancel as well, because the chooser was drawn over the dialog.
        DrawAll();
        Preview();
    }
    // Edits the field in place; the end code of the editor.
    uint8_t Edit(int field) {
        uint8_t code = EndGoOn;
        const int16_t column = fieldColumn, row = Row(field);
        // For tool, step and kind, Preview runs only if the value has changed, so that walking
        // through the fields does not run the engines each time.
        if (field == 1) {
            int32_t v = s.ProfileTool;
            EditIntField(v, 199, 0, column, row, code);
            if (v != s.ProfileTool) {
                s.ProfileTool = v;
                DrawToolPicture();
                Preview();
            }
        } else if (field == 2) {
            // The record is packed: its fields are edited through a copy.
            float v = s.ProfileStep;
            EditFloatField3(v, column, row, 99.999f, 0.01f, code);
            if (v != s.ProfileStep) {
                s.ProfileStep = v;
                Preview();
            }
        } else if (mode == 0 && field == 3) {
            int32_t v = s.ProfileKind;
            EditIntField(v, 7, 0, column, row, code);
            if (v != s.ProfileKind) {
                s.ProfileKind = v;
                Preview();
            }
        } else if (mode == 0) {
            float v = s.ProfileWidth;
            EditFloatField3(v, column, row, 99.999f, 0.01f, code);
            s.ProfileWidth = v;
        } else {
            const int k = field - 3; // 0 .. 5: mode and percent of the three rules
            // The mode of the first rule goes up to 3, that of the other two up to 2, and a
            // percent up to 100.
            const int16_t most = (k % 2) == 1 ? 100 : k == 0 ? 3 : 2;
            // The editor works on an int16_t, so the value is clamped again before it goes back
            // into the byte; 300 would otherwise wrap to 44.
            int16_t v = RuleByte(field);
            EditShortField(v, most, 0, 9, column, row, code);
            RuleByte(field) = static_cast<uint8_t>(std::clamp<int16_t>(v, 0, most));
        }
        return code;
    }
};

// The dialog that a repaint draws again.
TStampProfileDialog* OpenDialog = nullptr;
VUMO_STATE(OpenDialog, Command);

// The popup's callback takes no argument, so the dialog is reached through OpenDialog, which is
// null whenever none is open.
void RepaintStampProfileDialog() {
    if (OpenDialog) OpenDialog->DrawAll();
}

} // namespace

// The answer stays EndCancel until OK was chosen and ConfirmStampProfile has agreed; only then
// does it become 8.
void EditStampProfileParameters(uint8_t& answer, float& flankCosine, uint8_t mode) {
    answer = EndCancel;
    PumpMessages();
    const Str255 chosen = StampFile(kChosenProfileFile);
    if (!FileExistsWild(chosen.view())) CreateEmptyFile(chosen.view());
    // A profile is one open path: thinned without closing it, so that it stays what it was
    // however often the dialog opens.
    if (VectorFileRecordCount(chosen.view()) > 3)
        OptimizePathPointsOpen(chosen.view(), 256, 0.0001f);
    DrawCommandBar();

    TStampProfileDialog d;
    d.mode = mode;
    HideMouseCursor();
    DimScreen(80);
    d.Place();
    // Set before the popup opens, because a repaint can come from then on.
    OpenDialog = &d;
    OpenPopupWithCallback(RepaintStampProfileDialog, d.popup);
    ReadToolTable(d.tools);
    d.s = ReadStampSettings();
    // The first Preview gives d.state its value, which OK hands on even if no field was changed.
    d.DrawAll();
    d.Preview();
    SetArrowCursor();

    int field = 1;
    uint8_t result = 0;
    while (result != EndCancel && result != EndF1) {
        if (field == kFieldChooser) {
            d.ChooseProfile();
            field = 1;
            continue;
        }
        if (field == kFieldParameters) {
            // The settings pass through their store in both directions: written first so that the
            // other dialog starts from the values edited here, and read back because it may have
            // changed them.
            WriteStampSettings(d.s);
            EditCorrectionSettings(0, 1);
            d.s = ReadStampSettings();
            d.DrawAll();
            // The chooser comes next, and its closing Preview prepares the profile with the new
            // settings.
            field = kFieldChooser;
            continue;
        }
        d.DrawField(field, true);
        uint8_t code = d.Edit(field);
        d.DrawField(field, false);
        if (ScreenFrame.ScreenState != 0) {
            // A repaint ends the edit: the dialog is drawn again and the field goes on.
            ScreenFrame.ScreenState = 0;
            d.DrawAll();
            code = EndGoOn;
        }
        int16_t mx = 0, my = 0;
        ReadMouse(mx, my);
        if (GetMouseButtons() == 2) {
            // Waiting for the release keeps one click from being handled again in the next turn.
            WaitMouseRelease();
            code = EndGoOn; // a click is no Enter
            if (TStampProfileDialog::In(d.cancel, mx, my))
                result = EndCancel;
            else if (TStampProfileDialog::In(d.ok, mx, my))
                result = EndF1;
            else if (TStampProfileDialog::In(d.open, mx, my))
                field = kFieldChooser;
            else if (TStampProfileDialog::In(d.parameters, mx, my))
                field = kFieldParameters;
            else if (TStampProfileDialog::In(d.toolPicture, mx, my))
                d.ChooseTool();
            else if (const int f = d.FieldAt(mx, my); f >= 1)
                field = f;
        }
        switch (code) {
        case EndCancel:
        case EndF1:
            result = code;
            break;
        case EndAccept:
        case EndDown:
            // Enter on the last field stays there; it does not close the dialog.
            field = std::min(field + 1, d.LastField());
            break;
        case EndUp:
            field = std::max(field - 1, kFieldParameters);
            break;
        case EndF2:
            if (field == 1) d.ChooseTool();
            if (mode == 0 && field == 3) d.ChooseKind();
            break;
        default:
            break;
        }
    }
    // The dialog lives on this function's stack, so the pointer is cleared before the popup closes
    // and can set off a repaint.
    OpenDialog = nullptr;
    ClosePopupWithCallback(d.popup);
    UndimScreen();
    if (result != EndF1) return; // cancelled: nothing written
    // The settings are stored before the confirmation, so they remain even when
    // ConfirmStampProfile refuses the profile.
    WriteStampSettings(d.s);
    if (ConfirmStampProfile(d.s, d.state, flankCosine)) answer = 8;
}

bool AskStampProfile(float& flankCosine, uint8_t mode) {
    if (!StampContoursPresent()) {
        ShowErrorByNumber(42);
        return false;
    }
    PendingErrorCode = Code(ErrorCode::None);
    uint8_t answer = 0;
    // A dialog that is cancelled leaves this 1, the cosine of a flank angle of zero.
    flankCosine = 1;
    EditStampProfileParameters(answer, flankCosine, mode);
    return answer != 3;
}

} // namespace vumo
