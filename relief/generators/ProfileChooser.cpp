/*
 * Lets the user shape, save or import a profile curve and hands back its file name.
 * ChooseProfileCurve settles the name and the start values from the settings group, then
 * RunProfileCurveDialog edits one parameter per pass and redraws the curve until a result is set.
 * An accepted curve is in the named file, and its parameters go back into the group's slot for
 * that kind. A curve imported without readable parameters is handed over differently: its points
 * lie in the ImportScratch file and its name in the group. Since the dialog itself may write the
 * group, callers must read it again afterwards.
 */
#include "relief/generators/ProfileChooser.h"

#include "kernel/EngineFiles.h"
#include "kernel/ProfileFiles.h"
#include "platform/D_Fenster.h"
#include "platform/DisplaySchemes.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_window.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/SharedDialogs.h"
#include "relief/core/GeneratorServices.h"
#include "state/ConstructSettings.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ScreenState.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace vumo {

namespace {

constexpr uint8_t kImportedKind = 6; // group 45: a profile was imported or drawn
constexpr int16_t kHelpTopic = 7806;

bool IsShapeKind(int16_t kind) {
    return kind == ProfileKindRising || kind == ProfileKindFalling || kind == ProfileKindStamp;
}

// Both the file import and the shape tool are expected to leave their points in this one work
// file, so a later import replaces an earlier one.
Str255 ImportScratch() {
    return WorkFile(kVekAR2);
}

// A profile runs forward: from its second record on only lines, none 0.001 or more behind the
// one before it in X. The first failing point is marked and said.
bool CheckProfileForward(std::string_view file) {
    const std::vector<TVectorRecord> r = ReadAnyRecords(file, kProfileFilePoints);
    // The first record has no predecessor to compare with, so an empty or one-record file passes.
    // After X = 5, a point at 4.9995 is still accepted and one at 4.99 is not.
    for (size_t i = 1; i < r.size(); ++i) {
        if ((r[i].Op == OpLine || r[i].Op == OpBezierEnd) && !(r[i].X <= r[i - 1].X - 0.001f))
            continue;
        SetColour(13);
        DrawWorldBox(0, r[i].X, r[i].Y);
        ShowErrorByNumber(300);
        return false;
    }
    return true;
}

// The name is held as a length byte followed by its characters: "A.PLI" is a 5 and then five
// bytes. There is no terminating zero, so the length must be used.
Str255 StoredProfileName(const TProfileShape& shape) {
    const int n = std::min<int>(shape.FileName[0], 255);
    return Str255(std::string_view(reinterpret_cast<const char*>(shape.FileName + 1),
                                   static_cast<size_t>(n)));
}

void StoreProfileName(TProfileShape& shape, const Str255& name) {
    const std::string_view v = name.view();
    // The cap of 255 is what one length byte can express. Bytes beyond the new length keep their
    // old content, which StoredProfileName does not read.
    const size_t n = std::min<size_t>(v.size(), 255);
    shape.FileName[0] = static_cast<uint8_t>(n);
    for (size_t k = 0; k < n; ++k) shape.FileName[k + 1] = static_cast<uint8_t>(v[k]);
}

// Compares without regard to case. The cast to unsigned char is needed because toupper is
// undefined for negative values, which characters above 127 can be where char is signed.
bool IsBuiltInName(const Str255& name) {
    std::string n(name.view());
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string standard(kStandardProfileFile);
    for (char& c : standard) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return n.empty() || n == standard || (n.size() >= 4 && n.ends_with(".000"));
}

} // namespace

// The chosen file must yield at least one record before the target is overwritten, so a cancelled
// or unreadable choice leaves target and name untouched. The forward check only marks and reports
// a bad point; the import still counts as done.
bool ImportProfileFile(std::string_view target, Str255& name) {
    if (!FrameServices.ChooseFile) return false;
    Str255 path;
    FrameServices.ChooseFile(Program.WorkFolder + "PROJECT\\", Str255(".PLI"), 5, 0, path);
    if (path.Length() == 0 || ReadAnyRecords(path.view(), 1).empty()) return false;
    CopyProfileAsPathFile(path.view(), target);
    CheckProfileForward(target);
    name = path;
    return true;
}

bool AskSaveProfileName(Str255& path) {
    path = "";
    if (FrameServices.ChooseFile)
        FrameServices.ChooseFile(Program.WorkFolder + "PROJECT\\", Str255(".PLI"), 5, 1, path);
    if (path.Length() == 0) return false;
    // An existing file of the chosen name is removed here, before the caller writes the new one.
    // Call this only when a write follows at once.
    DeleteFileIfExists(path.view());
    return true;
}

// Reads the whole group and changes only name and kind, so the chooser parameters of the other
// slots survive. The non-zero kind is what tells ChooseProfileCurve that a profile is there.
void RememberImportedProfile(const Str255& name) {
    TProfileShape shape = ReadGroup<TProfileShape>();
    StoreProfileName(shape, name);
    shape.Kind = kImportedKind;
    WriteGroup(shape);
}

// The index is the one ProfileParam uses. Values 0 and 2 must stay above zero, hence 0.01. The
// range of value 3 changes sign with the kind, 0 to 90 for rising and -90 to 0 otherwise, so
// parameters of one kind cannot simply be reused for another.
TProfileParamRange ProfileParamRange(int16_t kind, int i) {
    const bool rising = kind == ProfileKindRising;
    switch (i) {
    case 0:
    case 2:
        return {0.01f, 1000};
    case 1:
        return {0, 1000};
    case 3:
        return rising ? TProfileParamRange{0, 90} : TProfileParamRange{-90, 0};
    default:
        return rising ? TProfileParamRange{-90, 90} : TProfileParamRange{0, 90};
    }
}

TProfileChooserParams ClampProfileParams(TProfileChooserParams p, int16_t kind) {
    for (int i = 0; i < 5; ++i) {
        const TProfileParamRange r = ProfileParamRange(kind, i);
        float& v = ProfileParam(p, i);
        // std::clamp would let a NaN through, so anything not finite becomes the minimum. For
        // value 0, 1200 becomes 1000 but an infinity becomes 0.01.
        v = std::isfinite(v) ? std::clamp(v, r.Min, r.Max) : r.Min;
    }
    return p;
}

namespace {
// These slots are the storage order in the settings group; changing them would mix up parameters
// already saved. Every kind other than rising and stamp shares slot 2.
int ChooserSlot(int16_t kind) {
    return kind == ProfileKindRising ? 0 : kind == ProfileKindStamp ? 1 : 2;
}
} // namespace

TProfileChooserParams ChooserParamsOfKind(const TProfileShape& shape, int16_t kind) {
    TProfileChooserParams p;
    // A bytewise copy: the slot in the group must have the layout of TProfileChooserParams and be
    // at least as large. SetChooserParamsOfKind relies on the same.
    std::memcpy(&p, &shape.Chooser[ChooserSlot(kind)], sizeof p);
    return p;
}

void SetChooserParamsOfKind(TProfileShape& shape, int16_t kind, const TProfileChooserParams& p) {
    std::memcpy(&shape.Chooser[ChooserSlot(kind)], &p, sizeof p);
}

TMirrorShape ParametricProfileShape(const TProfileChooserParams& p, int16_t kind) {
    // The vertical handle is held to the horizontal one as well.
    const double H = p.Height, D = p.Offset, W = p.Width;
    // The handle is a third of the diagonal, but no longer than the width. Height 6 and width 1
    // give 2.03, cut to 1. With height 1, offset 0.5 and width 4, m is 1.37 and n is cut to the
    // remaining height, 0.5.
    const double m = std::min(std::sqrt(W * W + H * H) / 3, W);
    const double n = std::min(m, H - D);
    return BuildMirrorProfileShapeWithHandles(kind == ProfileKindRising ? 0 : 1, p, m, n);
}

std::vector<TVectorRecord> ParametricProfile(const TProfileChooserParams& p, int16_t kind) {
    return ParametricProfileShape(p, kind).Records;
}

std::array<TVectorRecord, 4> ProfileHeaderRecords(const TProfileChooserParams& p, int16_t kind) {
    std::array<TVectorRecord, 4> records{};
    MakeMirrorShapeRecords(p, kind, records);
    return records;
}

bool ReadProfileHeader(TProfileChooserParams& p, int16_t kind, std::string_view file) {
    return LoadMirrorShapeParams(p, kind, file);
}

bool WriteParametricProfile(std::string_view file, const TProfileChooserParams& p, int16_t kind) {
    return WriteMirrorShapeRecords(file, ParametricProfile(p, kind), p, kind, true,
                                   kind != ProfileKindStamp || IsProfilePointFile(file));
}

// Returns the first number without a file: with SPIE0001.PLI and SPIE0002.PLI present, a rising
// profile gets SPIE0003.PLI. The name is not reserved, so a second call before the file is written
// returns the same one.
Str255 NumberedProfileName(int16_t kind) {
    const char* prefix = kind == ProfileKindRising ? "SPIE" : "LINE";
    Str255 name;
    for (int i = 1; i <= 10000; ++i) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%04d", i);
        name = Program.WorkFolder + "PROJECT\\" + prefix + digits + ".PLI";
        if (!FileExistsWild(name.view())) break;
    }
    return name;
}

// ---- The dialog --------------------------------------------------------------------------------

namespace {

constexpr int16_t kDialogWidth = 328;
constexpr int kParams = 5;

// The state of one dialog run. The curve is not stored but rebuilt from p and kind at every
// drawing, so changing p is enough before a redraw. Place must run first, as it sets both the
// popup's frame and the panel the other methods draw in and test against.
struct TProfileDialog {
    Str255 name;
    TProfileChooserParams p{};
    int16_t kind = ProfileKindFalling;
    TPopupWindow popup;
    TMirrorShapePanel panel;

    void Place() {
        // Rounds the right edge to an 8 pixel boundary. A ScreenMaxX of 1023 gives x2 = 1015 and
        // x1 = 688; as the width is a multiple of 8 too, both edges line up.
        const int16_t x2 = static_cast<int16_t>(Win.ScreenMaxX / 8 * 8 - 1);
        const int16_t x1 = static_cast<int16_t>(x2 - kDialogWidth + 1);
        const int16_t top = ScreenLayout.GraphicArea.top;
        const int16_t y1 = static_cast<int16_t>(top + 15), y2 = static_cast<int16_t>(top + 350);
        popup.x1 = x1, popup.x2 = x2, popup.y1 = y1, popup.y2 = y2;
        popup.lineCount = static_cast<int16_t>((y2 - y1) / 16 + 2);
        PlaceMirrorShapePanel(panel, x1, y1, x2, y2);
    }
    void DrawPreview() { DrawMirrorShapePreview(panel, ParametricProfileShape(p, kind), p); }
    void DrawRow(int i, bool current) { ShowMirrorShapeValue(panel, p, i, current); }
    void DrawAll() { DrawMirrorShapePanel(panel, name, ParametricProfileShape(p, kind), p); }
    static bool In(const TButtonRect& r, int x, int y) {
        return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
    }
    // The parameter row under the mouse, or -1.
    int RowAt(int x, int y) const {
        // Panel rows count in text lines of 16 pixels: row 10 covers y from 160 to 175.
        if (x < panel.x1 || x > panel.x2) return -1;
        for (int i = 0; i < kParams; ++i)
            if (y >= 16 * panel.Row(i) && y < 16 * (panel.Row(i) + 1)) return i;
        return -1;
    }
};

} // namespace

// Runs until result is no longer 0. name and p are written back on every exit, a cancelled one
// included, so the caller must look at result before using them.
void RunProfileCurveDialog(Str255& name, TProfileChooserParams& p, uint8_t& result, int16_t kind) {
    result = 0;
    TProfileDialog d;
    d.name = name, d.kind = kind;
    d.p = ClampProfileParams(p, kind);
    // Parameters found in the named file take precedence over those passed in. They are clamped
    // again because a file may hold values outside the ranges.
    if (ReadProfileHeader(d.p, kind, name.view())) d.p = ClampProfileParams(d.p, kind);
    HideMouseCursor();
    d.Place();
    OpenPopup(d.popup);
    d.DrawAll();
    SetArrowCursor();
    bool importedWithHeader = false;
    int current = 0;
    while (result == 0) {
        uint8_t code = EndGoOn;
        // Kept to see whether this pass changed anything; the preview is rebuilt only then.
        const TProfileChooserParams before = d.p;
        const TProfileParamRange range = ProfileParamRange(kind, current);
        d.DrawRow(current, true);
        EditFloatField(ProfileParam(d.p, current), d.panel.FieldColumn, d.panel.Row(current),
                       range.Max, range.Min, 3, code);
        if (code == EndF2) {
            uint8_t stepped = 0;
            StepperDialogFloat(GetText(static_cast<int16_t>(2169 + current), -39),
                               d.panel.Row(current), ProfileParam(d.p, current), range.Min,
                               range.Max, 0.05f, stepped);
            code = EndGoOn;
        }
        // Clamped after both ways of input, before the row and the preview are drawn from the
        // values.
        d.p = ClampProfileParams(d.p, kind);
        d.DrawRow(current, false);
        if (std::memcmp(&before, &d.p, sizeof before) != 0) d.DrawPreview();
        if (ScreenFrame.ScreenState != 0) {
            ScreenFrame.ScreenState = 0;
            d.DrawAll();
        }
        int16_t mx = 0, my = 0;
        ReadMouse(mx, my);
        if (GetMouseButtons() == 2) {
            WaitMouseRelease();
            code = EndGoOn; // a click is no Enter
            int button = -1;
            for (int k = 0; k < 5; ++k)
                if (TProfileDialog::In(d.panel.Buttons[k], mx, my)) button = k;
            if (button == 0) result = ProfileCancelled;
            if (button == 1) result = ProfileAccepted;
            if (button == 2) {
                Str255 path;
                if (AskSaveProfileName(path)) {
                    WriteParametricProfile(path.view(), d.p, kind);
                    // The saved copy becomes the current name, so a later accept writes to this
                    // file and not to the one the dialog was opened with.
                    d.name = path;
                }
                d.DrawAll();
            }
            if (button == 3) {
                Str255 imported;
                if (ImportProfileFile(ImportScratch().view(), imported)) {
                    RememberImportedProfile(imported);
                    d.name = imported;
                    // With readable parameters the import counts as an accepted curve that can be
                    // edited again. Without them only its points exist, and the caller is told to
                    // take those from the scratch file.
                    if (ReadProfileHeader(d.p, kind, imported.view())) {
                        d.p = ClampProfileParams(d.p, kind);
                        importedWithHeader = true;
                        result = ProfileAccepted;
                    } else {
                        result = ProfileImported;
                    }
                } else {
                    d.DrawAll();
                }
            }
            if (button == 4) {
                SharedDialogs.ShowHelpTopic(kHelpTopic);
                d.DrawAll();
            }
            if (button < 0 && TProfileDialog::In(d.panel.Shapes, mx, my)) {
                // The popup is closed while the shape tool runs. If the tool leaves at least two
                // records, the loop ends without reopening it; otherwise the dialog is built up
                // again.
                ClosePopup(d.popup);
                SharedDialogs.ProfileShapeTool(2);
                const TProfileShape shape = ReadGroup<TProfileShape>();
                if (shape.Kind != 0 && VectorFileRecordCount(ImportScratch().view()) >= 2) {
                    d.name = StoredProfileName(shape);
                    result = ProfileImported;
                    continue;
                }
                OpenPopup(d.popup);
                d.DrawAll();
            }
            const int row = button < 0 ? d.RowAt(mx, my) : -1;
            // The clicked row is edited from the next pass on. code was set to EndGoOn, so the
            // switch below does not move the row further.
            if (row >= 0) current = row;
        }
        switch (code) {
        case EndCancel:
            result = ProfileCancelled;
            break;
        case EndF1:
            result = ProfileAccepted;
            break;
        // Enter moves to the next row and stops at the last one; it does not close the dialog. F1
        // or the accept button does that.
        case EndAccept:
        case EndDown:
            current = std::min(current + 1, kParams - 1);
            break;
        case EndUp:
            current = std::max(current - 1, 0);
            break;
        default:
            break;
        }
    }
    // After the shape tool the popup may already be closed, so it is closed only while it still
    // holds a background.
    if (d.popup.background != 0) ClosePopup(d.popup);
    WaitMouseRelease();
    // A file imported with its parameters is left as it is, since writing would replace its points
    // with a rebuilt curve. If it has gone in the meantime, it is written after all.
    if (result == ProfileAccepted && !(importedWithHeader && FileExistsWild(d.name.view()))) {
        // A bare name belongs in "PROJECT".
        if (d.name.view().find_first_of("\\/") == std::string_view::npos)
            d.name = Program.WorkFolder + "PROJECT\\" + d.name;
        WriteParametricProfile(d.name.view(), d.p, kind);
    }
    name = d.name;
    p = d.p;
}

bool ChooseProfileCurve(Str255& name, int16_t kind) {
    // Accepting writes to the named file, so an empty, standard or ".000" name is first exchanged
    // for a free numbered one; the built-in profile is thus not overwritten.
    if (IsShapeKind(kind) && IsBuiltInName(name)) name = NumberedProfileName(kind);
    if (!IsShapeKind(kind)) return false;
    TProfileShape shape = ReadGroup<TProfileShape>();
    TProfileChooserParams p = ChooserParamsOfKind(shape, kind);
    // A group never set holds zeros: a small profile to start from.
    if (!(p.Height > 0) && !(p.Width > 0))
        p = TProfileChooserParams{2, 0, 3, kind == ProfileKindRising ? 45.0f : -45.0f, 45};
    uint8_t result = 0;
    RunProfileCurveDialog(name, p, result, kind);
    if (result == ProfileImported) {
        // The copy read before the dialog is out of date here, because the import stored name and
        // kind in the group. Fewer than two records make no curve, and the choice then fails.
        shape = ReadGroup<TProfileShape>();
        if (shape.Kind == 0 || VectorFileRecordCount(ImportScratch().view()) < 2) return false;
        name = StoredProfileName(shape);
        return true;
    }
    if (result != ProfileAccepted) return false;
    // Read again for the same reason: writing back the old copy would undo a name remembered
    // during the dialog.
    shape = ReadGroup<TProfileShape>();
    SetChooserParamsOfKind(shape, kind, p);
    WriteGroup(shape);
    return true;
}

bool ChooseProfileCurve(Str255& name, const TPopupWindow& previewBox, int16_t kind) {
    if (!ChooseProfileCurve(name, kind)) return false;
    // A box without width means there is no place for a preview; the choice still succeeds.
    if (previewBox.x1 < previewBox.x2) ShowProfilePreview(name.view(), previewBox);
    return true;
}

} // namespace vumo
