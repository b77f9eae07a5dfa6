// The guide-curve surface as a relief object: the curves picked one by one from the clipboard,
// the menu (profile, rungs, height scaling, base and target height, combine mode, preview, OK),
// the two-sided profile editor and its ".PLI" files, and the recompute entry.
#include "relief/generators/GuideCurveSurface.h"

#include "kernel/EngineFiles.h"
#include "kernel/ProfileFiles.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/FieldRows.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/MirrorProfileShapes.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ConstructSettings.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/ReliefObjectParams_set2.h"
#include "vectordata/Selection.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>

namespace vumo {

namespace {

// What the picks of the curves ask.
constexpr int16_t kPickFirstCurve = 5447, kPickSecondCurve = 5448, kPickCentreProfile = 5449;

constexpr int16_t kGuideHelp = 1820;
constexpr int16_t kFarApartText = 4241, kNoProfileText = 4243, kInactiveText = 4244;
constexpr int16_t kTitleText = 4245, kRasterText = 4246, kScaleText = 4247;
constexpr int16_t kObjectColour = 13, kClipboardColour = 11;
constexpr int16_t kEntryState = 257, kGreyedState = 259, kOkState = 33;
constexpr int16_t kTwoSidedProfileKind = 2; // of MakeUniqueProfileName
constexpr int kMenuEntries = 8;

TGuideSurfaceSettings KernelSettings(const TFeatureLEITKU& p) {
    TGuideSurfaceSettings s;
    s.Raster = p.Int1, s.ScaleHeights = p.Int2;
    s.BaseHeight = p.BaseHeight, s.TargetHeight = p.ScaleZ;
    return s;
}

// The values of a new surface (the line's reader gives raster 0 without a line).
TFeatureLEITKU NewGuideValues() {
    TFeatureLEITKU p;
    p.Int1 = 2;
    return p;
}

void RedrawReliefView() {
    RedrawFile(Str255(), 7);
}

// One curve picked from the clipboard; empty when nothing was picked.
std::vector<TVectorRecord> PickGuideCurve(const Str255& prompt) {
    DropSelection();
    ShowStatusMessage(1, Str255(prompt), 261, 274);
    BeepBySoundMode();
    // The rubber band in the first grey of the ramp while the user picks.
    const TColourCode xor_ = Gfx.XorColor;
    Gfx.XorColor = Display.GreyRampBase;
    SelectInteractively(WorkFile(kVekArZw), 24);
    Gfx.XorColor = xor_;
    RestoreCommandBar();
    std::vector<TVectorRecord> records;
    if (Drawing.MarkActive == 0) return records;
    const Str255 selection = WorkFile(kVekAR1);
    LoadRecords(selection.view(), records);
    CreateEmptyFile(selection.view());
    return GuideCurveFromPath(std::move(records));
}

// The curves in "VekAR2.TMP" for the view, each drawn and labelled at its start.
void ShowGuideCurves(const TGuideCurves& curves) {
    const Str255 shown = WorkFile(kVekAR2);
    CreateEmptyFile(shown.view());
    const std::pair<const std::vector<TVectorRecord>*, const char*> lists[] = {
        {&curves.Curve1, "1"}, {&curves.Curve2, "2"}, {&curves.Centre, "Z"}};
    for (const auto& [curve, label] : lists) {
        if (curve->empty()) continue;
        SaveRecords(shown.view(), *curve, true);
        const TVectorRecord& start = curve->front();
        if (!PointInView(start.X, start.Y)) continue;
        int16_t sx = 0, sy = 0;
        WorldToScreen(start.X, start.Y, sx, sy);
        SetColour(15);
        DrawTextSized(int16_t(sx + 10), int16_t(sy - 10), Str255(label), 9, 18);
        SetColour(274);
        DrawTextSized(int16_t(sx + 11), int16_t(sy - 9), Str255(label), 9, 18);
    }
    DrawPointsInView(shown, 0);
}

// The curves written into the selection (joined after OK) from its start: the selection holds
// only the object's own records while its menu runs.
void WriteGuideCurves(const TGuideCurves& curves, bool joined) {
    const Str255 selection = WorkFile(kVekAR1);
    SaveRecords(selection.view(), JoinGuideCurves(curves, joined), false);
}

const char* RasterName(int16_t raster) {
    static constexpr const char* kNames[] = {"sehr grob", "grob", "Standard",
                                             "besser",    "fein", "sehr fein"};
    return raster >= 0 && raster <= 5 ? kNames[raster] : nullptr;
}

void FillGuideMenu(TIconMenu& menu, const TFeatureLEITKU& p, bool centre, bool creating) {
    const auto set = [&](int entry, const std::string& text, std::string_view key, int16_t state) {
        menu.texts[entry - 1] = std::string_view(text).substr(0, 49);
        menu.keys[entry - 1] = key.substr(0, 20);
        menu.states[entry - 1] = state;
    };
    menu.title = GetText(kTitleText, -39).view();
    set(1, GetText(1951, -39).str(), "1_VTRSVERLAUF32", kEntryState);
    const char* name = RasterName(p.Int1);
    set(2, GetText(kRasterText, -39).str() + ":" + (name ? name : std::to_string(p.Int1)),
        "1_VTRRASTERA32", kEntryState);
    set(3, GetText(kScaleText, -39).str() + ":" + (p.Int2 == 1 ? "JA" : "Nein"), "1_VARHOEHE32",
        centre ? kGreyedState : kEntryState);
    set(4, GetText(1969, -39).str() + ": " + FormatFloat(0, 3, p.BaseHeight).str(), "1_VTRGRUNDH32",
        kEntryState);
    set(5, GetText(4248, -39).str() + ":" + FormatFloat(0, 3, p.ScaleZ).str(), "1_VTRSKALZ32",
        kEntryState);
    Str255 logicText, logicIcon;
    GetReliefLogicText(p.Logic, logicText);
    GetReliefLogicIcon(p.Logic, logicIcon);
    set(6, GetText(4249, -39).str() + ":" + logicText.str(), logicIcon.view(), kEntryState);
    set(7, GetText(3297, -39).str(), "1_VTRANSICHT32", kEntryState);
    set(8, GetText(creating ? 1950 : 787, -39).str(), "1_VTRLEITKURV32", kOkState);
}

bool ProfileChosen(const Str255& profile) {
    if (!profile.Empty()) return true;
    ShowInfo(GetText(kNoProfileText, -39));
    return false;
}

} // namespace

// ---- The two-sided profile --------------------------------------------------------------------

// The seven values of a two-sided profile, in the editor's order.
struct TGuideProfileValues {
    float HL = 0, EWL = 0, HS = 2, SWL = 0, SWR = 0, HR = 0, EWR = 0;
    float& operator[](int i) { return (&HL)[i]; }
    bool operator==(const TGuideProfileValues&) const = default;
};

// One half as a Bezier from its edge height to the crest height over 3 mm (left: edge at X 0;
// right: crest at X 0), the handles as long as the shape allows.
std::vector<TVectorRecord> GuideProfileHalf(bool left, float edge, float crest, float edgeAngle,
                                            float crestAngle) {
    constexpr double kHalfWidth = 3;
    const double m = std::min(kHalfWidth, std::hypot(kHalfWidth, double(crest)) / 3);
    const double u = std::min(m, double(crest) - edge);
    TMirrorShapeParams p{crest, edge, float(kHalfWidth), left ? edgeAngle : crestAngle,
                         left ? crestAngle : edgeAngle};
    return BuildMirrorProfileShapeWithHandles(left ? 0 : 2, p, m, u).Records;
}

// The profile points: the left half with its crest marked, the right half after it.
std::vector<TVectorRecord> GuideProfilePoints(const TGuideProfileValues& v) {
    std::vector<TVectorRecord> left = GuideProfileHalf(true, v.HL, v.HS, v.EWL, v.SWL);
    const std::vector<TVectorRecord> right = GuideProfileHalf(false, v.HR, v.HS, v.EWR, v.SWR);
    if (left.size() < 3 || right.size() < 3) return {};
    left.back().Op = OpBezierEnd;
    for (size_t k = 1; k < right.size(); ++k) {
        TVectorRecord r = right[k];
        r.X += 3;
        left.push_back(r);
    }
    return left;
}

bool WriteGuideProfile(std::string_view file, const TGuideProfileValues& v) {
    const std::vector<TVectorRecord> points = GuideProfilePoints(v);
    if (points.empty()) return false;
    std::vector<TH2RRecord> out = {
        {135, 7, 3}, {136, v.HS, 6}, {137, v.HL, v.EWL}, {138, v.HR, v.EWR}, {139, v.SWL, v.SWR}};
    for (const TVectorRecord& r : points) out.push_back(TH2RRecord{r.Op, r.X, r.Y});
    TGuardedFile<TH2RRecord> f;
    if (!f.Create(file)) return false;
    f.Write(out.data(), static_cast<int32_t>(out.size()));
    f.Close();
    return true;
}

// The values of the file's parameter header; false when it has none of this layout (a header of
// another layout is said).
bool ReadGuideProfileValues(std::string_view file, TGuideProfileValues& v) {
    if (!FileExistsWild(file)) return false;
    const std::vector<TVectorRecord> r = ReadAnyRecords(file, 5);
    if (r.size() < 5 || r[0].Op != 135 || r[0].X < 7) return false;
    if (r[0].Y != 3) {
        ShowInfo(Str255("Falscher Spiegelverlauf!"));
        return false;
    }
    v.HS = r[1].X, v.HL = r[2].X, v.EWL = r[2].Y, v.HR = r[3].X, v.EWR = r[3].Y;
    v.SWL = r[4].X, v.SWR = r[4].Y;
    return true;
}

namespace {

struct TGuideProfileField {
    const char* Label;
    float Min, Max, Step;
};
constexpr int kGuideFieldCount = 7;
constexpr TGuideProfileField kGuideFields[kGuideFieldCount] = {
    {"H\x94he links HL [mm]", 0, 1000, 0.05f},
    {"Endwinkel links EWL  [\xb0]", 0, 90, 1},
    {"H\x94he Scheitel HS [mm]", 0.01f, 1000, 0.05f},
    {"Scheitelwinkel links SWL  [\xb0]", -90, 90, 1},
    {"Scheitelwinkel rechts SWR  [\xb0]", -90, 90, 1},
    {"H\x94he rechts HR [mm]", 0, 1000, 0.05f},
    {"Endwinkel rechts EWR  [\xb0]", 0, 90, 1}};
constexpr int16_t kEditorWidth = 472, kEditorTop = 15, kEditorBottom = 350;
constexpr int16_t kPreviewHeight = 172, kFieldCells = 8;
constexpr int16_t kEditorHelp = 7807;
// The fields stand in two columns: the first four left, the others right.
constexpr int kLeftColumnFields = 4;

// The editor's window: title with its five buttons, the sunken frame, the file name, the preview
// and the fields.
struct TGuideProfileEditor {
    TPopupWindow popup{};
    TButtonRect help{}, open{}, saveAs{}, ok{}, cancel{};
    TButtonRect preview{};
    int16_t firstRow = 0, labelX[2] = {0, 0}, fieldColumn[2] = {0, 0};

    void Place() {
        const int16_t top = ScreenLayout.GraphicArea.top;
        popup.x1 = int16_t(Win.ScreenMaxX - kEditorWidth), popup.x2 = Win.ScreenMaxX;
        popup.y1 = int16_t(top + kEditorTop), popup.y2 = int16_t(top + kEditorBottom);
        popup.lineCount = int16_t((popup.y2 - popup.y1) / 16 + 2);
        const int16_t x1 = popup.x1, x2 = popup.x2, y1 = popup.y1;
        for (TButtonRect* b : {&help, &open, &saveAs, &ok, &cancel}) b->flag = 1;
        preview = TButtonRect{1, int16_t(x1 + 8), int16_t(y1 + 56), int16_t(x2 - 8),
                              int16_t(y1 + 56 + kPreviewHeight - 1)};
        firstRow = int16_t((preview.y2 + 6 + 15) / 16);
        const int16_t middle = int16_t((x1 + x2) / 2);
        labelX[0] = int16_t(x1 + 8), labelX[1] = int16_t(middle + 4);
        fieldColumn[0] = int16_t((middle - 4 - 8 * kFieldCells) / 8);
        fieldColumn[1] = int16_t((x2 - 8 - 8 * kFieldCells) / 8);
    }
    static int Side(int i) { return i < kLeftColumnFields ? 0 : 1; }
    int16_t Row(int i) const {
        return int16_t(firstRow + (i < kLeftColumnFields ? i : i - kLeftColumnFields));
    }
    int16_t Column(int i) const { return fieldColumn[Side(i)]; }

    void DrawPreview(const TGuideProfileValues& v) const {
        HideMouseCursor();
        FillRectangleRgb(preview.x1, preview.y1, preview.x2, preview.y2, RgbColour(255, 255, 255));
        DrawSunkenFrame(int16_t(preview.x1 - 1), int16_t(preview.y1 - 1), int16_t(preview.x2 + 1),
                        int16_t(preview.y2 + 1));
        // The profile at its true proportions, centred across the area.
        const std::vector<TVectorRecord> points = GuideProfilePoints(v);
        float top = 0;
        for (const TVectorRecord& q : points) top = std::max(top, +q.Y);
        const int ax1 = preview.x1 + 6, ax2 = preview.x2 - 6, ay1 = preview.y1 + 8,
                  ay2 = preview.y2 - 8;
        const double fit = top > 0 ? (ay2 - ay1 - 4) / double(top) * 6 + 4 : ax2 - ax1;
        const int half = int(std::min<double>(ax2 - ax1, fit) / 2), mid = (ax1 + ax2) / 2;
        DrawProfileInRect(points, int16_t(mid - half), int16_t(ay1), int16_t(mid + half),
                          int16_t(ay2));
    }
    void DrawField(int i, TGuideProfileValues v, bool current) const {
        HideMouseCursor();
        const int16_t row = Row(i);
        SetColour(0);
        // Narrow letters: two columns of the longest labels fit beside their cells.
        DrawTextSized(labelX[Side(i)], int16_t(16 * row + 6), Str255(kGuideFields[i].Label), 5, 13);
        DrawCellInputBox(Column(i), row, kFieldCells);
        WriteCellText(Column(i), row, FormatFloat(kFieldCells, 3, v[i]), current ? 274 : 261,
                      current ? 261 : 274);
    }
    void DrawAll(const Str255& name, const TGuideProfileValues& v, int current) {
        HideMouseCursor();
        const int16_t x1 = popup.x1, y1 = popup.y1, x2 = popup.x2, y2 = popup.y2;
        DrawTitleWithFileButtons(x1, y1, x2, y2, Str255("Leitkurven - Verlauf"), 2, help, open,
                                 saveAs, ok, cancel);
        FillRectangleRgb(int16_t(x1 + 4), int16_t(y1 + 28), int16_t(x2 - 4), int16_t(y2 - 4),
                         static_cast<uint32_t>(Scheme.UiColorPanel));
        DrawSunkenFrame(int16_t(x1 + 4), int16_t(y1 + 28), int16_t(x2 - 4), int16_t(y2 - 4));
        // The name without the project folder when the profile lies there.
        Str255 shown = name;
        StripProjectFolder(shown, 255);
        DrawCaptionBar(int16_t(x1 + 8), int16_t(y1 + 32), int16_t(x2 - 8), int16_t(y1 + 52), shown);
        DrawPreview(v);
        for (int i = 0; i < kGuideFieldCount; ++i) DrawField(i, v, i == current);
    }
    // The field whose label or cells are under the point, or -1.
    int FieldAt(int x, int y) const {
        for (int i = 0; i < kGuideFieldCount; ++i) {
            const int left = labelX[Side(i)], right = 8 * (Column(i) + kFieldCells);
            if (x >= left && x <= right && y >= 16 * Row(i) && y < 16 * (Row(i) + 1)) return i;
        }
        return -1;
    }
};

TGuideProfileValues ClampGuideValues(TGuideProfileValues v) {
    for (int i = 0; i < kGuideFieldCount; ++i)
        v[i] = std::isfinite(v[i]) ? std::clamp(v[i], kGuideFields[i].Min, kGuideFields[i].Max)
                                   : kGuideFields[i].Min;
    return v;
}

} // namespace

// The editor: the popup with its five buttons, the preview and the seven fields edited in place;
// the stepper key opens a stepper box for the current field, Enter and the arrows move between
// the fields, Esc and the right button cancel. Save as writes the profile under a chosen name;
// open takes a profile of the folder and ends the editor; OK saves the profile when a value
// changed or the file is not there yet. A built-in or empty name becomes a fresh "LEITK" name
// first. True when confirmed or opened.
bool EditGuideProfile(Str255& name, const TPopupWindow& box) {
    MakeUniqueProfileName(name, 255, kTwoSidedProfileKind);
    TProfileShape shape = ReadGroup<TProfileShape>();
    TGuideProfileValues v;
    ReadGuideProfileValues(name.view(), v);
    v = ClampGuideValues(v);
    TGuideProfileValues before = v;
    TGuideProfileEditor e;
    e.Place();
    HideMouseCursor();
    OpenPopup(e.popup);
    int current = 0;
    e.DrawAll(name, v, current);
    SetArrowCursor();
    enum { Running, Cancelled, Confirmed } end = Running;
    while (end == Running) {
        const TGuideProfileField& f = kGuideFields[current];
        const TGuideProfileValues was = v;
        uint8_t code = EndGoOn;
        e.DrawField(current, v, true);
        EditFloatField(v[current], e.Column(current), e.Row(current), f.Max, f.Min, 3, code);
        ReadMouse(Cursor.MouseX, Cursor.MouseY);
        const uint8_t buttons = GetMouseButtons();
        if (buttons != 0) {
            WaitMouseRelease();
            code = EndGoOn; // a click is no key
        }
        if (buttons == 1 || buttons >= 4) {
            end = Cancelled;
            break;
        }
        if (code == EndF2) {
            uint8_t stepped = 0;
            StepperDialogFloat(Str255(f.Label), e.Row(current), v[current], f.Min, f.Max, f.Step,
                               stepped);
            code = EndGoOn;
        }
        v = ClampGuideValues(v);
        e.DrawField(current, v, false);
        if (!(v == was)) e.DrawPreview(v);
        if (ScreenFrame.ScreenState != 0) {
            ScreenFrame.ScreenState = 0;
            e.DrawAll(name, v, current);
        }
        if (buttons == 2) {
            if (MouseInRect(e.cancel)) {
                end = Cancelled;
            } else if (MouseInRect(e.ok)) {
                end = Confirmed;
            } else if (MouseInRect(e.saveAs)) {
                // The profile as it stands under a name the user gives; an older file goes.
                Str255 path;
                if (AskSaveProfileName(path) && WriteGuideProfile(path.view(), v)) name = path;
                e.DrawAll(name, v, current);
            } else if (MouseInRect(e.open)) {
                // A profile of the folder: its values when it has them, and done. It is taken
                // as it is: OK does not write it over.
                Str255 opened;
                if (ImportProfileFile(WorkFile(kVekAR2).view(), opened) &&
                    VectorFileRecordCount(WorkFile(kVekAR2).view()) > 1) {
                    RememberImportedProfile(opened);
                    shape = ReadGroup<TProfileShape>();
                    name = opened;
                    ReadGuideProfileValues(name.view(), v);
                    v = ClampGuideValues(v);
                    before = v;
                    e.DrawAll(name, v, current);
                    end = Confirmed;
                } else {
                    e.DrawAll(name, v, current);
                }
            } else if (MouseInRect(e.help)) {
                SharedDialogs.ShowHelpTopic(kEditorHelp);
                e.DrawAll(name, v, current);
            } else if (const int field = e.FieldAt(Cursor.MouseX, Cursor.MouseY); field >= 0) {
                current = field;
            }
            continue;
        }
        // Enter and Down move on, Up back, Esc cancels; other keys leave the field as it is.
        if (code == EndCancel || code == EndAccept || code == EndDown || code == EndUp) {
            uint8_t result = 0;
            StepFieldRow(TFieldRows{0, kGuideFieldCount - 1}, code, current, result);
            if (result == EndCancel) end = Cancelled;
        }
    }
    if (end == Confirmed) {
        e.DrawPreview(v);
        // A bare name lies in "PROJECT".
        if (name.view().find_first_of("\\/") == std::string_view::npos)
            ResolveProjectFileName(name, 255);
        if (!name.Empty() && (!(v == before) || !FileExistsWild(name.view())))
            WriteGuideProfile(name.view(), v);
        WriteGroup(shape);
    }
    ClosePopup(e.popup);
    WaitMouseRelease();
    if (end != Confirmed) return false;
    if (box.x1 < box.x2) ShowProfilePreview(name.view(), box);
    return true;
}

// ---- The kernel on the object's curves --------------------------------------------------------

TGeneratorEnd RasterizeGuideCurveSurface(const TGuideCurves& curves, std::string_view profileFile,
                                         const TGuideSurfaceSettings& s, TReliefLogic logic,
                                         TProgress& progress) {
    const std::vector<TVectorRecord> profile = ReadGuideProfile(profileFile);
    TReliefHeader header;
    TGeneratorGrid grid;
    if (!BeginReliefGenerator(header, grid)) return TGeneratorEnd{};
    if (LoftGuideCurveSurface(grid, curves, profile, s) != TGuideSurfaceError::None) {
        FreeGeneratorGrid(grid);
        return TGeneratorEnd{};
    }
    return EndReliefGenerator(grid, 0, logic, WorkGeneratorFiles(), progress);
}

void RecomputeGuideCurveSurfaceObject(int32_t n) {
    const TFeatureLEITKU p = ReadFeatureLEITKU(n);
    TScreenProgress progress;
    RecomputeReliefObjectSteps(
        n, p.Logic, true,
        [&](TProgress& pr) {
            Str255 profile = p.FileName;
            ResolveProjectFileName(profile, 255);
            if (profile.Empty() || FileSizeBytes(profile.view()) <= 1) {
                ShowFileProblem(profile.view());
                return TGeneratorEnd{};
            }
            std::vector<TVectorRecord> records;
            LoadRecords(WorkFile(kVekAR1).view(), records);
            const TGuideCurves curves = SplitGuideCurves(records);
            if (curves.Curve1.size() < 2 || curves.Curve2.size() < 2) return TGeneratorEnd{};
            return RasterizeGuideCurveSurface(curves, profile.view(), KernelSettings(p), p.Logic,
                                              pr);
        },
        progress);
}

void EditGuideCurveSurfaceObject(uint8_t create) {
    const bool creating = create == 1;
    TFeatureLEITKU p = NewGuideValues();
    TGuideCurves curves;
    CreateEmptyFile(WorkFile(kVekAR2).view());
    const Str255 selection = WorkFile(kVekAR1);
    if (creating) {
        if (!CheckWorkReliefPresent()) return;
        SharedDialogs.OpenWorkHelpPopup(kGuideHelp);
        curves.Curve1 = PickGuideCurve(GetText(kPickFirstCurve, -39));
        if (!curves.Curve1.empty()) curves.Curve2 = PickGuideCurve(GetText(kPickSecondCurve, -39));
        if (!curves.Curve2.empty())
            curves.Centre = PickGuideCurve(GetText(kPickCentreProfile, -39));
        SharedDialogs.CloseWorkHelpPopup();
        if (curves.Curve2.empty()) {
            // A first curve taken without a second goes back to the clipboard as it was.
            if (!curves.Curve1.empty()) {
                WriteGuideCurves(curves, false);
                CopyVectorFileEx(selection.view(), WorkFile(kVekArZw).view(), CopyDraw,
                                 kClipboardColour);
            }
            DropSelection();
            return;
        }
        // The object's number comes from the line's writer.
        curves.Curve1.front().Z = 0;
        if (GuideCurvesStartFarApart(curves)) ShowInfo(GetText(kFarApartText, -39));
    } else {
        std::vector<TVectorRecord> records;
        LoadRecords(selection.view(), records);
        curves = SplitGuideCurves(records);
    }
    ShowGuideCurves(curves);
    const bool centre = curves.Centre.size() >= 2;
    TIconMenu menu;
    InitGeneratorMenu(menu);
    int32_t n = 0;
    ScanPathFeatureIds(selection.view(), 0, n);
    if (n > 0 && !creating) {
        p = ReadFeatureLEITKU(n);
        ResolveProjectFileName(p.FileName, 255);
    }
    TPopupWindow box{};
    OpenGeneratorInfoBox(2, box);
    if (!p.FileName.Empty()) ShowProfilePreview(p.FileName.view(), box);
    SnapshotWorkRelief();
    menu.x = Win.ScreenMaxX;
    menu.y = int16_t(ScreenLayout.GraphicArea.top + kGeneratorMenuBelowInfoBox);
    bool confirmed = false;
    for (;;) {
        FillGuideMenu(menu, p, centre, creating);
        menu.result = 1;
        ShowGeneratorMenu(menu);
        const int chosen = menu.result;
        if (chosen <= 0 || chosen > kMenuEntries) break;
        if (chosen == 8) {
            // Without a profile there is no surface: the menu stays until one is made.
            if (!ProfileChosen(p.FileName)) continue;
            confirmed = true;
            break;
        }
        switch (chosen) {
        case 1:
            EditGuideProfile(p.FileName, box);
            break;
        case 2:
            p.Int1 = int16_t(p.Int1 >= 0 && p.Int1 < 5 ? p.Int1 + 1 : 0);
            break;
        case 3:
            p.Int2 = int16_t(!centre && p.Int2 == 0 ? 1 : 0);
            break;
        case 4:
            AskReliefHeight(12, GetText(1969, -39), p.BaseHeight);
            break;
        case 5: {
            uint8_t result = 0;
            StepperDialogFloat(Str255("Zielh\x94he"), 6, p.ScaleZ, 0, 1000, 0.1f, result);
            break;
        }
        case 6:
            ReliefLogicChoice(0, p.Logic, 1);
            break;
        case 7: {
            if (IsReliefLogicInactive(p.Logic)) ShowInfo(GetText(kInactiveText, -39));
            if (!ProfileChosen(p.FileName)) break;
            ClearWorkRelief();
            TScreenProgress progress;
            RasterizeGuideCurveSurface(curves, p.FileName.view(), KernelSettings(p),
                                       TReliefLogic(p.Logic & ~kLogicInactive), progress);
            RedrawReliefView();
            ShowGuideCurves(curves);
            break;
        }
        default:
            break;
        }
    }
    ClosePopup(box);
    RestoreWorkReliefSnapshot();
    // A grid left by a preview is never this object's cache.
    DeleteFileIfExists(WorkFile(kGeneratorGridFile).view());
    bool ownGrid = false;
    if (confirmed) {
        if (creating) {
            TScreenProgress progress;
            ownGrid = RasterizeGuideCurveSurface(curves, p.FileName.view(), KernelSettings(p),
                                                 p.Logic, progress)
                          .CacheWritten;
        }
        WriteGuideCurves(curves, true);
        if (creating) RedrawReliefView();
        if (!ownGrid) DeleteFileIfExists(WorkFile(kGeneratorGridFile).view());
        StripProjectFolder(p.FileName, 255);
        WriteFeatureLEITKU(selection.view(), p, ownGrid);
    } else {
        WriteGuideCurves(curves, creating ? false : true);
    }
    if (creating) {
        const Str255 target = confirmed ? ReliefObjectLayerFile() : WorkFile(kVekArZw);
        const uint8_t make = FileExistsQ(target.view()) ? 0 : CopyCreate;
        CopyVectorFileEx(selection.view(), target.view(), uint8_t(CopyDraw | make),
                         confirmed ? kObjectColour : kClipboardColour);
        WarnReliefRangeFull();
    } else {
        DrawSelection();
    }
    DropSelection();
}

} // namespace vumo
