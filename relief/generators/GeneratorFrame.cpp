/*
 * Runs one edit of a relief object from the selected contours to the stored object.
 * RunGeneratorEdit checks the selection, fills the values, loops in RunMenu and, once confirmed,
 * has the kernel and the parameter line written through the callbacks of a TGeneratorDialog. The
 * steps share state through work files: kVekAR1 holds the contours, kGeneratorGridFile the grid of
 * the last kernel run, and the working relief has a snapshot beside it. Their order therefore
 * matters: the old grid goes before the menu opens, the snapshot comes back before the confirming
 * run, and WriteLine follows once the grid's owner is known.
 */
#include "relief/generators/GeneratorFrame.h"

#include "platform/FileUtils.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "platform/PendingError.h"
#include "platform/SharedDialogs.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/GeneratorServices.h"
#include "relief/core/ReliefDisplay.h"
#include "relief/core/ReliefInspect.h"
#include "relief/core/ReliefUndo.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/ProfileChooser.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "state/ErrorCodes.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/FeatureExamine.h"
#include "vectordata/LayerWork.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/VecStatus.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <string>

namespace vumo {

namespace {

constexpr int16_t kEntryState = 257;
constexpr int16_t kOkState = 33;
constexpr int16_t kObjectColour = 13;
constexpr int16_t kClipboardColour = 11;
constexpr int16_t kReliefView = 7;
constexpr int16_t kNoProfileText = 2693;

void RedrawReliefView() {
    RedrawFile(Str255(), kReliefView);
}

// Entries count from 1 and the menu's arrays from 0, so entry 0 (an entry the layout leaves out)
// must never get here; FillMenu tests for it first. Texts are cut to 49 characters and icon keys
// to 20.
void SetEntry(TIconMenu& menu, int entry, const Str255& text, std::string_view key, int16_t state) {
    menu.texts[entry - 1] = text.view().substr(0, 49);
    menu.keys[entry - 1] = key.substr(0, 20);
    menu.states[entry - 1] = state;
}

Str255 RowText(const TGeneratorRow& row) {
    std::string text = GetText(row.Text, -39).str();
    if (row.Value) text += std::string(1, row.Separator) + FormatFloat(0, 3, *row.Value).str();
    return Str255(text);
}

// Called again on each pass of RunMenu, so a value changed by a row's Act shows in the next menu.
void FillMenu(const TGeneratorDialog& d, const TGeneratorMember& m, TIconMenu& menu,
              bool creating) {
    const TGeneratorMenuLayout l = GeneratorMenuLayout(d.Rows.size(), m.Preview, d.LogicEntry);
    menu.title = d.TitleText ? d.TitleText().view() : GetText(d.Title, -39).view();
    for (size_t i = 0; i < d.Rows.size(); ++i) {
        const TGeneratorRow& row = d.Rows[i];
        Str255 text = RowText(row);
        const char* icon = row.Icon;
        // Describe receives the default text and icon by reference and may replace either one or
        // both.
        if (row.Describe) row.Describe(text, icon);
        SetEntry(menu, int(i) + 1, text, icon, row.State ? row.State() : kEntryState);
    }
    if (l.Logic) {
        Str255 logicText, logicIcon;
        GetReliefLogicText(*d.Logic, logicText);
        GetReliefLogicIcon(*d.Logic, logicIcon);
        SetEntry(menu, l.Logic, Str255(GetText(4249, -39).str() + ":" + logicText.str()),
                 logicIcon.view(), kEntryState);
    }
    if (l.Preview) SetEntry(menu, l.Preview, GetText(3297, -39), "1_VTRANSICHT32", kEntryState);
    SetEntry(menu, l.Ok, GetText(creating ? 1950 : 787, -39), d.OkIcon, kOkState);
}

// The preview: the object alone on a cleared working relief. An inactive object is previewed in
// its mode (bit 7 would make the combine clear the relief around it). True when the grid it left
// is its own kernel's.
bool RunPreview(const TGeneratorDialog& d) {
    if (IsReliefLogicInactive(*d.Logic)) ShowInfo(GetText(4244, -39));
    if (!d.PreviewOnRelief)
        ClearWorkRelief();
    else if (FileExistsQ(WorkFile(kWorkReliefSnapshotFile).view()))
        CopyFileBlocks(WorkFile(kWorkReliefSnapshotFile).view(), WorkFile(kWorkReliefFile).view());
    TScreenProgress progress;
    const TGeneratorEnd end = d.Kernel(progress, TReliefLogic(*d.Logic & ~kLogicInactive), false);
    if (end.Combine.Error == TCombineError::Cancelled)
        PendingErrorCode = Code(ErrorCode::Cancelled);
    RedrawReliefView();
    DrawSelectionOutline();
    if (d.AfterPreview) d.AfterPreview();
    // A cancelled or failed run gives false here, so RunMenu does not count its grid as the
    // object's.
    return end.CacheWritten && end.Combine.Error == TCombineError::None;
}

// The menu until OK (true) or cancel (false). previewFresh tells whether the last thing done was
// a preview whose grid is the object's with the values as they stand.
bool RunMenu(const TGeneratorDialog& d, const TGeneratorMember& m, TIconMenu& menu, bool creating,
             bool& previewFresh) {
    // These must be the same arguments as in FillMenu, since the numbers compared below are the
    // positions filled there.
    const TGeneratorMenuLayout l = GeneratorMenuLayout(d.Rows.size(), m.Preview, d.LogicEntry);
    previewFresh = false;
    for (;;) {
        FillMenu(d, m, menu, creating);
        menu.result = 1;
        ShowGeneratorMenu(menu);
        const int chosen = menu.result;
        // With three rows, combine mode and preview, OK is entry 6, so 0, negative results and 7
        // or more all count as a cancel.
        if (chosen <= 0 || chosen > l.Ok) {
            if (d.CancelAsked && !d.CancelAsked()) continue;
            return false;
        }
        // AcceptOk can refuse and bring the menu back; only after it agrees can OkCancels turn the
        // OK into a cancel.
        if (chosen == l.Ok) {
            if (d.AcceptOk && !d.AcceptOk()) continue;
            return !(d.OkCancels && d.OkCancels());
        }
        // Without a preview l.Preview is 0, which chosen can no longer be at this point.
        if (chosen == l.Preview) {
            if (d.AcceptPreview && !d.AcceptPreview()) continue;
            previewFresh = RunPreview(d);
            continue;
        }
        // Cleared for every row or combine mode choice, even one that leaves the values as they
        // were, because the preview's grid may no longer match them.
        previewFresh = false;
        if (l.Logic && chosen == l.Logic) {
            ReliefLogicChoice(m.LogicFlags, *d.Logic, 1);
        } else {
            // Cancel, OK, preview and combine mode are dealt with above, so chosen lies between 1
            // and the number of rows.
            const TGeneratorRow& row = d.Rows[size_t(chosen - 1)];
            if (row.Act) row.Act();
        }
    }
}

// A kind whose Failure is neither of the two values is refused without a message.
void ShowSelectionRefused(const TGeneratorMember& m) {
    if (m.Failure == FailureError)
        ShowError(GetText(1289, -39));
    else if (m.Failure == FailureInfo)
        ShowInfo(GetText(1289, -39));
}

float FirstRecordZ(std::string_view file) {
    std::vector<TVectorRecord> records;
    LoadRecords(file, records);
    return records.empty() ? 0.0f : records.front().Z;
}

void JoinSelection() {
    JoinOrSplitPathsAtMarks(WorkFile(kVekAR1), 1);
}

} // namespace

// Optional entries take numbers only when present: four rows with both give Logic 5, Preview 6 and
// Ok 7, while without the combine mode Preview is 5 and Ok 6.
TGeneratorMenuLayout GeneratorMenuLayout(size_t rows, bool preview, bool logic) {
    TGeneratorMenuLayout l;
    int last = int(rows);
    if (logic) l.Logic = ++last;
    if (preview) l.Preview = ++last;
    l.Ok = last + 1;
    return l;
}

// Logic, Kernel and WriteLine are required and a dialog lacking one ends at once; the other
// callbacks are optional and tested before each call. Any create value other than 1 is a re-edit.
void RunGeneratorEdit(const TGeneratorDialog& d, uint8_t create) {
    const TGeneratorMember* m = FindGeneratorMember(d.Code);
    if (m == nullptr || d.Logic == nullptr || !d.Kernel || !d.WriteLine) return;
    const bool creating = create == 1;
    const Str255 selection = WorkFile(kVekAR1);
    if (creating) {
        if (!CheckWorkReliefPresent()) return;
        PrepareGeneratorSelection(static_cast<int16_t>(m->Help));
        if (Drawing.MarkActive == 0) return;
        DrawSelectionOutline();
        if (d.PrepareNew) d.PrepareNew();
        // A preparation that ends with no selection (a second path not picked) ends the entry.
        if (Drawing.MarkActive == 0) return;
    }
    // A re-edited object keeps its second file behind its contours.
    if (!creating) SplitObjectNetFile(d.Code);
    TIconMenu menu;
    InitGeneratorMenu(menu);
    int32_t n = 0;
    // n receives the object's number, which ReadValues later uses to find its parameter line;
    // below 1 the path carries no object yet.
    const uint8_t scan = ScanPathFeatureIds(selection.view(), m->SelectionMode, n);
    bool confirmed = false;
    // Read before ZeroFirstSelectionZ can run, so the write-back at the end gets the Z that the
    // contours had when the edit began.
    const float key = FirstRecordZ(selection.view());
    // The kind's own AcceptSelection is asked only when the scan result passes. A refusal leaves
    // confirmed false and goes on to the hand-over below like a cancel.
    if (!SelectionAccepted(*m, scan, creating) || (d.AcceptSelection && !d.AcceptSelection())) {
        ShowSelectionRefused(*m);
    } else {
        // A new object takes new values even if its path already carries a number.
        if (n < 1 || creating) {
            ZeroFirstSelectionZ();
            if (d.NewValues) d.NewValues();
        } else if (d.ReadValues) {
            d.ReadValues(n);
        }
        // A grid left by an earlier run is never taken for this object's.
        DeleteFileIfExists(WorkFile(kGeneratorGridFile).view());
        if (d.BeforeMenu) d.BeforeMenu();
        if (m->Snapshot) SnapshotWorkRelief();
        menu.x = Win.ScreenMaxX;
        menu.y =
            static_cast<int16_t>(ScreenLayout.GraphicArea.top +
                                 (d.BelowInfoBox ? kGeneratorMenuBelowInfoBox : kGeneratorMenuTop));
        bool previewFresh = false;
        confirmed = RunMenu(d, *m, menu, creating, previewFresh);
        if (d.AfterMenu) d.AfterMenu(confirmed);
        // Done after a cancel as well as an OK, and before the confirming kernel, which would
        // otherwise work on a relief that still holds the last preview.
        if (m->Snapshot) RestoreWorkReliefSnapshot();
        if (confirmed) {
            // A re-edit runs no kernel here: the grid counts as its own only if a good preview was
            // the last thing done before OK. For a new object the run below decides instead.
            bool ownGrid = previewFresh && !creating;
            if (creating) {
                // The kind chooses whether its kernel reads the contours already joined or still
                // separate; both cases change the same selection file.
                if (m->Joining == JoinBeforeKernel) JoinSelection();
                TScreenProgress progress;
                // A cancelled preview leaves its code behind, so it is cleared before the run that
                // counts.
                PendingErrorCode = Code(ErrorCode::None);
                const TGeneratorEnd end = d.Kernel(progress, *d.Logic, true);
                if (end.Combine.Error == TCombineError::Cancelled)
                    PendingErrorCode = Code(ErrorCode::Cancelled);
                // A run that is cancelled or fails does not stop the edit; the line is still
                // written, but with ownGrid false.
                ownGrid = end.CacheWritten && end.Combine.Error == TCombineError::None;
                RedrawReliefView();
                if (m->Joining == JoinAfterKernel) JoinSelection();
            }
            if (m->Joining == JoinNet && m->NetFile != nullptr)
                AppendMarkedPathFile(selection.view(), WorkFile(m->NetFile).view());
            // A grid that is not this object's must be gone before WriteLine, which is told by
            // ownGrid whether there is one to take as cache.
            if (!ownGrid) DeleteFileIfExists(WorkFile(kGeneratorGridFile).view());
            if (d.Confirmed) d.Confirmed();
            d.WriteLine(ownGrid);
        }
    }
    if (creating) {
        // Contours of a new object that was cancelled or refused go to the clipboard file instead
        // of the object layer.
        const Str255 target = confirmed ? ReliefObjectLayerFile() : WorkFile(kVekArZw);
        // The first object of a layer makes its file.
        const uint8_t create = FileExistsQ(target.view()) ? 0 : CopyCreate;
        // The create used here is the copy flag just computed, not the parameter of the same name.
        CopyVectorFileEx(selection.view(), target.view(), uint8_t(CopyDraw | create),
                         confirmed ? kObjectColour : kClipboardColour);
        WarnReliefRangeFull();
    } else {
        // A cancelled re-edit leaves the object as it was.
        if (confirmed && d.WriteBackOnReEdit)
            WriteSelectionToObjectStore(ReliefObjectLayerFile().view(), selection.view(), key);
        DrawSelection();
    }
    DropSelection();
}

// The row keeps a pointer and a reference to base, so base must outlive the dialog; in return a
// height entered by Act shows at the next menu pass.
TGeneratorRow BaseHeightRow(float& base) {
    return {1969,
            "1_VTRGRUNDH32",
            ':',
            &base,
            [&base] { AskReliefHeight(12, GetText(1969, -39), base); },
            {},
            {}};
}

// Reads, begins, fills and ends in that order, and each failure returns before the next step
// starts.
TGeneratorEnd RunSelectionGridKernel(TReliefLogic logic, TProgress& progress,
                                     const TSelectionGridFill& fill, int32_t backup) {
    TGeneratorEnd none; // no grid made: nothing combined, no cache
    std::vector<TVectorRecord> records;
    TExtentsPairH2R bounds{};
    const TGeneratorInputError read =
        ReadSelectionWithBounds(WorkFile(kVekAR1).view(), records, bounds);
    if (read == TGeneratorInputError::TooManyRecords) ShowInfo(GetText(1097, -39));
    if (read != TGeneratorInputError::None) return none;
    TReliefHeader header;
    TGeneratorGrid grid;
    if (!BeginReliefGenerator(header, grid)) return none;
    const TGeneratorInputError e = fill(grid, records, bounds);
    if (e != TGeneratorInputError::None) {
        // From BeginReliefGenerator on the grid is held here, so a failed fill must free it; a
        // filled one is handed to EndReliefGenerator.
        FreeGeneratorGrid(grid);
        // Only a cancel is passed on to the caller; other fill errors return the same empty result
        // as a failed read.
        if (e == TGeneratorInputError::Cancelled) none.Combine.Error = TCombineError::Cancelled;
        return none;
    }
    return EndReliefGenerator(grid, backup, logic, WorkGeneratorFiles(), progress);
}

bool GeneratorProfileChosen(const Str255& profile) {
    if (!profile.Empty()) return true;
    ShowInfo(GetText(kNoProfileText, -39));
    return false;
}

// The callbacks hold references to profile and box, so both must outlive the dialog. BeforeMenu,
// AfterMenu, AcceptPreview and AcceptOk are overwritten, so a kind with its own versions must set
// them after this call. The row is only returned; the caller puts it into Rows.
TGeneratorRow UseProfileInDialog(TGeneratorDialog& d, Str255& profile, TPopupWindow& box,
                                 uint8_t create, std::function<void()> shown, int16_t kind) {
    d.BelowInfoBox = true;
    d.BeforeMenu = [&profile, &box, shown, kind] {
        OpenGeneratorInfoBox(2, box);
        EnsureProfileFile(profile, 255, box, kind);
        if (shown) shown();
    };
    d.AfterMenu = [&profile, &box, create](bool confirmed) {
        ClosePopup(box);
        DeleteTempProfile(create == 1, confirmed ? 1 : 0, profile.view());
    };
    d.AcceptPreview = [&profile] { return GeneratorProfileChosen(profile); };
    d.AcceptOk = d.AcceptPreview;
    return TGeneratorRow{1951,
                         "1_VTRSVERLAUF32",
                         ' ',
                         nullptr,
                         [&profile, &box, shown, kind] {
                             // When no profile is chosen, the box keeps its picture and shown does
                             // not run.
                             if (!ChooseProfileCurve(profile, kind)) return;
                             ShowProfilePreview(profile.view(), box);
                             if (shown) shown();
                         },
                         {},
                         {}};
}

// Only the count and the XY places are tested, so a straight path with a third point on it is
// refused. The markers are drawn only on success.
bool SelectionIsOneLine() {
    std::vector<TVectorRecord> r;
    LoadRecords(WorkFile(kVekAR1).view(), r);
    if (r.size() != 2 || SamePointXY(r[0], r[1])) return false;
    DrawPointMarker(TH2RRecord{OpMove, r[0].X, r[0].Y});
    DrawPointMarker(TH2RRecord{OpLine, r[1].X, r[1].Y});
    return true;
}

// The first member with a matching command decides: if its kind has no Edit, the result is false
// and the search does not go on.
bool RunGeneratorCommand(uint16_t command) {
    for (const TGeneratorMember& m : GeneratorMembers()) {
        if (m.Command != command && m.SecondCommand != command) continue;
        const TReliefObjectKind* k = FindReliefObjectKind(m.Code);
        if (k == nullptr || k->Edit == nullptr) return false;
        k->Edit(1);
        return true;
    }
    return false;
}

} // namespace vumo
