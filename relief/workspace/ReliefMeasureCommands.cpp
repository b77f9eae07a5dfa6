/*
 * Commands on the working relief: measuring its volume and area, moving its zero level, adding
 * draft to its flanks and foot, and a menu that returns the number of a projection. The relief
 * lives in a file named by WorkReliefName, so a change either rewrites its header or turns the
 * file into a new one, with the backup name as source. Steps that return nothing report failure
 * through PendingErrorCode, which the draft command clears first and tests between steps. That
 * command uses the backup name for its intermediate files, so it keeps the original relief under a
 * third name until it ends.
 */
#include "relief/workspace/ReliefMeasureCommands.h"

#include "kernel/paths/PathOptimise.h"
#include "platform/FileUtils.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "relief/core/NewRelief.h"
#include "relief/core/ReliefCoreServices.h"
#include "relief/core/ReliefGenerator.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/ReliefMeasure.h"
#include "relief/core/ReliefSlicing.h"
#include "relief/core/ReliefTransforms.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/LineSweep.h"
#include "relief/workspace/ReliefFilterMenus.h"
#include "relief/workspace/ReliefMillingServices.h"
#include "state/ErrorCodes.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

constexpr int16_t kReliefView = 7;
// These two are message numbers for ShowErrorByNumber, whereas kDraftFailed is a value for
// PendingErrorCode, where anything above zero stops the remaining draft steps.
constexpr uint16_t kNoRelief = 42, kWriteError = 8;
constexpr int16_t kDraftFailed = 10;
// The text of the zero level menu's third entry.
constexpr int16_t kPickedHeightText = 2350;

Str255 Text(int16_t n, int16_t length = 39) {
    return GetText(n, static_cast<int16_t>(-length));
}

// Source and target are the same file, so a second call turns the relief back. Failure shows only
// in PendingErrorCode, which the caller has to test.
void InvertWorkRelief() {
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    if (TransformReliefFile(WorkReliefName().view(), WorkReliefName().view(),
                            TReliefTransform::Invert, progress) != TReliefKernelError::None)
        PendingErrorCode = kDraftFailed;
}

} // namespace

// A run cancelled by the user ends silently; any other failure shows a message instead of figures.
void ShowReliefVolume() {
    if (!WorkReliefValid()) return;
    TReliefVolumeArea m;
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    const TReliefKernelError e = ComputeReliefVolumeArea(WorkReliefName().view(), m, progress);
    if (e == TReliefKernelError::Cancelled) return;
    if (e != TReliefKernelError::None) {
        ShowErrorByNumber(kNoRelief);
        return;
    }
    // The bytes B3 and B2 are the superscript three and two of the Western single-byte character
    // set, so this source must not be converted to UTF-8 literals without changing them.
    ShowInfo(Text(2348) + " = " + FormatFloat(10, 3, float(m.Volume)) + " mm\xB3\r\n" + Text(2349) +
             " = " + FormatFloat(10, 3, float(m.Area)) + " mm\xB2");
}

// Rewrites the header alone, with the values ShiftedZeroLevel derives from the old one. An
// unreadable header leaves the relief as it is, without a message.
void ShiftReliefZeroLevel(uint8_t mode) {
    TReliefHeader h;
    if (!ReadReliefFileHeader(WorkReliefName().view(), h)) return;
    UpdateWorkReliefHeader(ShiftedZeroLevel(h, mode));
}

void EditReliefHeightLimits() {
    if (!WorkReliefValid()) return;
    const int entry =
        ChooseIconMenuEntry(Text(2333, 20), Cursor.MouseX, int16_t(Cursor.MouseY - 32),
                            {{Text(2334, 20), "GrenzeOben"},
                             {Text(2335, 20), "GrenzeUnten"},
                             {Text(kPickedHeightText, 20), "VerschiebeZ"}},
                            1);
    WaitMouseRelease();
    if (entry < 1 || entry > 3) return;
    SaveReliefUndo();
    // The menu order is the reverse of the mode numbers: the first entry passes mode 2, the second
    // mode 1.
    if (entry == 1 || entry == 2) {
        ShiftReliefZeroLevel(entry == 1 ? 2 : 1);
        RedrawFile(Str255(), kReliefView);
        return;
    }
    float x = 0, y = 0;
    // The column starts at -1 so that a pick which reports success but sets no cell is still
    // treated as no pick below.
    int32_t column = -1, row = -1;
    int16_t value = 0, grey = 0;
    if (!PickReliefPoint(Str255(), x, y, false, true, Params.ReliefInvert != 0, column, row, value,
                         grey) ||
        column < 0) {
        RefreshGraphicsToolbar();
        return;
    }
    TReliefHeader h;
    if (!ReadReliefFileHeader(WorkReliefName().view(), h)) return;
    // Stored heights are whole steps. With a value of 200, a step of 0.01 and an offset of -1, the
    // picked point lies at 1.0 mm.
    const float current = float(value) * h.ZStep + h.ZOffset;
    TDialogItem items[20];
    SetDialogItem(items[0], Text(2911, 29), 'S', current, -9999, 9999, 8, 3);
    ParamDialogHelp(Text(2912) + " " + FormatFloat(8, 3, current), items, 1, Str255(), 0, 0);
    // Only the Z offset moves: the heights keep their steps.
    if (DialogEndCode(items) != EndCancel && items[0].value != current) {
        // The offset moves by the entered height minus the current one. Entering 3.0 for a point
        // at 1.0 takes an offset of -1 to 1, and 200 steps of 0.01 then give 3.0; all other points
        // rise by the same 2 mm.
        h.ZOffset = items[0].value + h.ZOffset - current;
        UpdateWorkReliefHeader(h);
    }
    RefreshGraphicsToolbar();
}

namespace {

// The sloped wall of the draft: the outline of the relief just above its floor, a border of the
// wall's width when asked for, and the wall's profile swept along the outline, kept where it
// stands higher than the relief.
void AddDraftWall(const TDraftSettings& s) {
    TReliefHeader h;
    if (!ReadReliefFileHeader(WorkReliefName().view(), h)) {
        PendingErrorCode = kDraftFailed;
        return;
    }
    const float floor = float(h.MinHeight) * h.ZStep + h.ZOffset;
    // Despite its name this is in mm, measured without the Z offset. A lowest height of -300 steps
    // of 0.01 with an offset of 1 gives a floor of -2 and a value of -3 here. Both the border fill
    // and the sweep below take this form, not the floor itself.
    const float floorSteps = floor - h.ZOffset;
    const Str255 outline = WorkFile(kVekAR1);
    // The contour is taken one height step above the floor, so that it separates the floor from
    // whatever rises out of it.
    WriteReliefLevelContours(WorkReliefName().view(), floor + h.ZStep, outline.view());
    if (PendingErrorCode > 0) return;
    // The tolerances for thinning the outline follow the cell size: a pitch of 0.3 mm gives a grid
    // of 0.01 and a squared term of 0.0002.
    const float grid = h.PitchX / 30;
    OptimizePathPoints(outline.view(), 4, 1, 256, 0.001f, 0.001f, 2 * grid * grid, grid, grid);
    DrawVectorFile(outline, 13, 12, 0);
    // The angle is measured from the vertical, so the wall widens by its tangent times the depth:
    // 10 mm deep at 45 degrees needs 10 mm, at 10 degrees about 1.76 mm. A depth or angle of zero
    // gives no width and hence no border.
    const float width = std::tan(s.Angle * std::numbers::pi_v<float> / 180) * s.Depth;
    if (s.AddBorder > 0 && width > 0) {
        // The border is written from the backup name to the working name, so a failure has to move
        // the old relief back before leaving.
        MoveWorkReliefToBackup();
        const TReliefKernelError e =
            AddReliefBorder(TBorderMode::Fill, WorkReliefBackupName().view(),
                            WorkReliefName().view(), width, floorSteps);
        if (e != TReliefKernelError::None) {
            RestoreWorkReliefBackup();
            PendingErrorCode = kDraftFailed;
            return;
        }
    }
    const Str255 profile = WorkFile(kDraftWallProfileFile);
    if (!SaveRecords(profile.view(), DraftWallProfile(s.Depth, s.Angle), false)) {
        PendingErrorCode = kDraftFailed;
        return;
    }
    TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
    const TGeneratorEnd end =
        RasterizeLineSweep(profile.view(), SweepBothSides, 1, kLogicOr, floorSteps, 0, 0, progress);
    // The profile is a temporary file and is removed before the result is examined, so a failed
    // sweep leaves none behind.
    DeleteFileIfExists(profile.view());
    if (end.Combine.Error != TCombineError::None) PendingErrorCode = kDraftFailed;
}

} // namespace

// Applies the flank limit, the lowered floor and the wall in that order, each only while no error
// is pending. False means the command ended before changing the relief; true also covers a failed
// run, which leaves its code in PendingErrorCode and the original relief put back.
bool AddReliefDraft() {
    if (!CheckWorkReliefPresent()) return false;
    PendingErrorCode = Code(ErrorCode::None);
    TReliefHeader h;
    if (ReadReliefFileHeader(WorkReliefName().view(), h)) {
        // The reader only goes forward, so each request opens the file again and reads up to the
        // wanted row: row 9 costs ten reads. The span must hold a full row, because Read is given
        // no length. It stays untouched when reading fails.
        const TReliefRowRead read = [&](int32_t row, std::span<int16_t> out) {
            TReliefRowReader reader;
            if (reader.Open(WorkReliefName().view()) != TReliefKernelError::None) return false;
            std::vector<int16_t> buffer(out.size());
            for (int32_t r = 0; r <= row; ++r)
                if (!reader.Read(buffer.data())) return false;
            std::copy(buffer.begin(), buffer.end(), out.begin());
            return true;
        };
        if (DraftFloorScore(read, h) < 6 && !AskYesNo(Text(2344) + "\r\n" + Text(15))) return false;
    }
    TDraftSettings s = ReadDraftSettings();
    TDialogItem items[20];
    SetDialogItem(items[0], Text(2338), 'S', s.Angle, 0, 45, 8, 3);
    SetDialogItem(items[1], Text(2339), 'B', s.LimitFlanks ? 1.0f : 0.0f, 0, 1, 5);
    SetDialogItem(items[2], Text(2341), 'S', s.Depth, 0, 1000, 8, 3);
    SetDialogItem(items[3], Text(2342), 'B', s.BuildWall ? 1.0f : 0.0f, 0, 1, 5);
    SetDialogItem(items[4], Text(2343), 'B', s.AddBorder ? 1.0f : 0.0f, 0, 1, 5);
    ParamDialogHelp(Text(2337), items, 5, Str255("ENTFSCHRAEGE"), 192, 100);
    if (DialogEndCode(items) == EndCancel) return false;
    // The results are held to the dialog's own ranges again. With at most 45 degrees the tangent
    // does not exceed 1, so the wall is never wider than it is deep.
    s.Angle = std::clamp(items[0].value, 0.0f, 45.0f);
    s.LimitFlanks = int16_t(std::lround(items[1].value));
    s.Depth = std::clamp(items[2].value, 0.0f, 1000.0f);
    s.BuildWall = int16_t(std::lround(items[3].value));
    s.AddBorder = int16_t(std::lround(items[4].value));
    // The offset mode is fixed here whatever the stored settings held, and is saved with them.
    s.OffsetMode = 2;
    WriteDraftSettings(s);
    DeleteFeatureReliefFiles();
    // A separate copy is needed because the steps below overwrite the backup name with their own
    // input. A nonzero result means the copy failed, and the command stops while the relief is
    // still unchanged.
    const Str255 before = WorkFile(kRelief1BackupFile);
    if (CopyFileBlocks(WorkReliefName().view(), before.view())) {
        ShowErrorByNumber(kWriteError);
        return false;
    }
    // Flanks: the inverted relief offset by a cone of the draft angle, so that no flank of the
    // relief is steeper than the angle.
    if (s.Angle > 0 && s.LimitFlanks > 0) {
        InvertWorkRelief();
        if (PendingErrorCode <= 0) {
            MoveWorkReliefToBackup();
            TToolShape cone;
            cone.FlankAngle = s.Angle;
            cone.CutterRadius = 5.0f;
            OffsetReliefForToolCommand(WorkReliefBackupName().view(), WorkReliefName().view(),
                                       s.OffsetMode, cone);
            // The offset's outcome is fetched here as an error class and only then turned into a
            // pending error, so the later steps are skipped.
            const int errorClass = TakeReliefErrorClass();
            if (errorClass > 0) {
                ShowReliefMillingError(errorClass);
                DeleteFileIfExists(WorkReliefName().view());
                RenameFileIfExists(WorkReliefBackupName().view(), WorkReliefName().view());
                PendingErrorCode = kDraftFailed;
            }
            // This also runs after a failed offset, since the file put back in that case is still
            // the inverted relief.
            InvertWorkRelief();
        }
    }
    // The floor goes down before the wall is built, because AddDraftWall reads its starting height
    // from the header as it stands at that point.
    if (PendingErrorCode <= 0 && s.Depth > 0) {
        MoveWorkReliefToBackup();
        TScreenProgress progress(CheckEscCancel, TProgressBar::Whole);
        const TReliefKernelError e = LowerReliefFloor(WorkReliefBackupName().view(),
                                                      WorkReliefName().view(), s.Depth, progress);
        if (e != TReliefKernelError::None) PendingErrorCode = kDraftFailed;
    }
    if (PendingErrorCode <= 0 && s.Angle > 0 && s.BuildWall > 0) AddDraftWall(s);
    // The undo copy holds the relief from before the command.
    DeleteFileIfExists(WorkReliefBackupName().view());
    RenameFileIfExists(before.view(), WorkReliefBackupName().view());
    // Copying instead of renaming leaves the original under both names after a failure, so the
    // undo copy remains in place.
    if (PendingErrorCode > 0)
        CopyFileBlocks(WorkReliefBackupName().view(), WorkReliefName().view());
    RedrawFile(Str255(), kReliefView);
    return true;
}

} // namespace vumo

namespace vumo {

namespace {
// The projection chooser's title, its two help lines and the texts of its entries.
constexpr int16_t kProjectionTitle = 5433, kProjectionHelp = 5432, kProjectionHelpEnd = 5431;
constexpr int16_t kCylinderText = 5434, kPolylineText = 5435, kSaddleText = 5451, kConeText = 5452;
} // namespace

// Returns the position of the chosen entry in kEntries, 1 to 6, or 0 when nothing was chosen.
// Reordering the table therefore changes what callers receive.
uint16_t ChooseReliefProjection() {
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Cursor.MouseX;
    menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
    menu.title = GetText(kProjectionTitle, -39).view();
    menu.picture = Str255("ProjBRing");
    menu.pictureWidth = menu.pictureHeight = 133;
    ShortString<39> help[11] = {ShortString<39>(GetText(kProjectionHelp, -39).view()),
                                ShortString<39>(GetText(kProjectionHelpEnd, -39).view())};
    // The menu holds only a pointer to this local array, so the array must live until ShowIconMenu
    // has returned. The nine lines not set here stay empty.
    menu.extraLines = &help;
    // The entries' texts: a message, or the name that every language shares.
    static constexpr struct {
        int16_t text;
        const char* name;
        const char* key;
    } kEntries[6] = {{kCylinderText, nullptr, "Projektionen"}, {0, "Polyradius", "PPolyRad"},
                     {kSaddleText, nullptr, "PSattel"},        {kConeText, nullptr, "PLiegKegel"},
                     {kPolylineText, nullptr, "PPolylinie"},   {0, "Polyring", "PPolyring"}};
    for (int i = 0; i < 6; ++i) {
        // A fixed name wins over the message number, which is why entries with a name carry 0 as
        // their text.
        menu.texts[i] =
            kEntries[i].name ? Str255(kEntries[i].name) : GetText(kEntries[i].text, -39);
        menu.keys[i] = kEntries[i].key;
        menu.states[i] = i == 0 ? 2 : 1;
    }
    ShowIconMenu(menu);
    WaitMouseRelease();
    return menu.result >= 1 && menu.result <= 6 ? uint16_t(menu.result) : uint16_t(0);
}

} // namespace vumo
