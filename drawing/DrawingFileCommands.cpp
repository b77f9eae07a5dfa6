// Opening, merging and saving drawings: the file choice, the recent files, the questions that
// protect unsaved work, the file note and the export of a path file as a drawing.
#include "drawing/DrawingFileCommands.h"

#include "drawing/DrawingFile.h"
#include "drawing/VectorFiles.h"
#include "platform/D_Fenster.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HToolBar.h"
#include "platform/HTrack.h"
#include "platform/ParamFile.h"
#include "platform/WindowTitle.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace vumo {

namespace {
constexpr int kRecentFiles = 10;
constexpr int16_t kRecentGroup = 64;
constexpr int16_t kDrawingFolderGroup = 9;
constexpr int16_t kDrawingNameGroup = 26;

Str255 GroupString(int16_t group, size_t offset = 0) {
    return ReadGroupString(group, offset);
}

void PutGroupString(int16_t group, const Str255& text, size_t offset = 0) {
    WriteGroupString(group, text, offset);
}

// The dot belongs to the result. A dot in front of the last separator is part of a folder name, so
// "C:\A.B\PLAN" gives an empty string and not ".B\PLAN".
Str255 ExtensionOf(std::string_view name) {
    const size_t dot = name.rfind('.'), sep = name.find_last_of("\\/:");
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep))
        return Str255();
    return Str255(name.substr(dot));
}

// The closing separator stays on the result. A name without a slash or backslash gives an empty
// string, and so does "C:PLAN.SLD", because the colon counts as a separator only in ExtensionOf.
Str255 FolderOf(std::string_view name) {
    const size_t sep = name.find_last_of("\\/");
    return sep == std::string_view::npos ? Str255() : Str255(name.substr(0, sep + 1));
}

// True only for a name that can be saved to without asking: it has a folder, something after the
// last separator and the extension ".SLD". The stored name of an imported ".RO1" file fails here,
// so the next save asks for a name instead of writing over the source.
bool DrawingNameKnown(const Str255& name) {
    const size_t sep = name.view().find_last_of("\\/");
    return sep != std::string_view::npos && sep + 1 < name.view().size() &&
           ExtensionOf(name.view()) == ".SLD";
}

bool AnythingToSave() {
    return AnyLayerFileNotEmpty(0) || HasTextLines();
}

bool AskSaveQuestion() {
    return AskYesNo(GetText(605, -39) + "\r\n" + GetText(40, -39).view());
}

// The entries lie one after another in a single parameter group, 256 bytes apart, so entry 3
// starts at byte 768. An empty entry marks the end of the list.
Str255 RecentEntry(int i) {
    return GroupString(kRecentGroup, static_cast<size_t>(i) * 256);
}
} // namespace

// RecentFilesMenu tests this before it opens a name, because OpenDrawingFile takes everything that
// is not ".SLD" for a vector file.
bool IsDrawingOrVectorFile(std::string_view name) {
    const Str255 ext = ExtensionOf(name);
    return ext == ".SLD" || ext == ".RO1" || ext == ".H2R";
}

// The result is false only when LoadDrawing gives up; the import branch goes on to true without
// testing anything. The name of an imported vector file is stored as the drawing name too, and
// SaveDrawingAs later builds its proposal from it.
bool OpenDrawingFile(const Str255& name, uint8_t flags) {
    Str255 ext = ExtensionOf(name.view());
    UpperCaseUmlauts(ext);
    if (ext == ".SLD") {
        // Returning here, before the name is stored, keeps the drawing in work under its own name
        // and title when the new file was refused or the user cancelled.
        if (!LoadDrawing(name.view(), flags)) return false;
    } else {
        ClearDrawingFileNote();
        ImportVectorFile(name.view(), 5);
    }
    PutGroupString(kDrawingNameGroup, name);
    UpdateWindowTitle(kProgramVersion);
    LoadDefaultTextLine();
    SaveParamFile();
    return true;
}

// Moves the name to the front of the list without making a duplicate.
void AddRecentFile(const Str255& name, bool mustExist) {
    if (!IsDrawingOrVectorFile(name.view())) return;
    if (mustExist && !FileExistsWild(name.view())) return;
    int n = 0;
    // The search stops at the first free entry, at the name itself or at the last entry. With A,
    // B, C stored, adding C stops at n = 2 and gives C, A, B. With ten other names stored it stops
    // at n = 9, and the oldest one drops out.
    while (n < kRecentFiles - 1) {
        const Str255 e = RecentEntry(n);
        if (e.Empty() || e == name) break;
        ++n;
    }
    // This runs from the back to the front so that each entry is read before it is overwritten;
    // the other way round would copy entry 0 into all of them.
    for (int i = n; i >= 1; --i)
        PutGroupString(kRecentGroup, RecentEntry(i - 1), static_cast<size_t>(i) * 256);
    PutGroupString(kRecentGroup, name, 0);
}

void ImportDrawingFile(uint8_t flags) {
    ShowStatusMessage(1, GetText(598, -39), 274, 261);
    Str255 path;
    FrameServices.ChooseFile(GroupString(kDrawingFolderGroup), "", 4, 0, path);
    if (path.Empty()) {
        RestoreCommandBar();
        return;
    }
    PutGroupString(kDrawingFolderGroup, FolderOf(path.view()));
    if (VectorFileRecordCount(path.view()) <= 0) return;
    AddRecentFile(path, true);
    // A pending selection goes back into its layer first; dropping it would lose it.
    MergeSelectionIntoActiveLayer();
    // Only opening stores a new drawing name. After a merge the drawing keeps the name it had, and
    // a later save goes to that file.
    if ((flags & 1) == 0) {
        OpenDrawingFile(path, flags);
    } else {
        Str255 ext = ExtensionOf(path.view());
        UpperCaseUmlauts(ext);
        if (ext == ".SLD")
            LoadDrawing(path.view(), flags);
        else
            ImportVectorFile(path.view(), 4);
        DeleteFileIfExists(WorkFile(kLdpFile).view());
    }
    RefreshAllLayerCounts();
    ZoomToExtents(Str255(), 2);
}

// askName 1 always asks for a name; other values ask only when the stored one cannot be used as it
// stands. The result is true only when the file was written: nothing to save, a cancelled choice
// and a failed write all give false, and the callers take that as a reason to stop.
bool SaveDrawingAs(uint8_t askName) {
    MergeSelectionIntoActiveLayer();
    if (!AnythingToSave()) return false;
    Str255 name = GroupString(kDrawingNameGroup);
    if (askName == 1 || !DrawingNameKnown(name)) {
        DrawCommandBar();
        ShowStatusMessage(1, GetText(606, -39), 274, 261);
        Str255 proposed;
        if (!name.Empty()) {
            const Str255 ext = ExtensionOf(name.view());
            // Only the extension is exchanged: "C:\P\TEIL.RO1" has 13 characters, 4 of them
            // extension, so the first 9 are kept and the proposal is "C:\P\TEIL.SLD". A name
            // without an extension is kept whole.
            proposed = Str255(name.view().substr(0, name.len - ext.len)) + ".SLD";
        }
        Str255 path = proposed;
        FrameServices.ChooseFile(GroupString(kDrawingFolderGroup), ".SLD", 0, 1, path);
        name = path;
        if (!name.Empty()) {
            AddRecentFile(name, false);
            PutGroupString(kDrawingFolderGroup, FolderOf(name.view()));
            PutGroupString(kDrawingNameGroup, name);
        }
    }
    bool written = false;
    if (!name.Empty()) {
        MergeSelectionIntoActiveLayer();
        RefreshCurrentLayerCount();
        UpdateWindowTitle(kProgramVersion);
        if (askName == 0) ShowBarInfoText(GetText(739, -39));
        written = WriteDrawingFile("", name.view(), 255);
        LoadDefaultTextLine();
        SaveParamFile();
        if (askName == 0) Delay(200);
    }
    WaitMouseRelease();
    RefreshGraphicsToolbar();
    CheckEscCancel();
    return written;
}

// There is no changed flag to maintain: the drawing is compared with its file each time. A drawing
// without a usable name counts as unsaved, and so does one whose file can no longer be read.
bool DrawingHasUnsavedChanges() {
    if (!AnythingToSave()) return false;
    const Str255 name = GroupString(kDrawingNameGroup);
    return !DrawingNameKnown(name) || !DrawingMatchesFile(name.view());
}

// False means either that nothing is unsaved or that the user declined; in both cases the caller
// may go on without saving.
bool AskSaveDrawing() {
    return DrawingHasUnsavedChanges() && AskSaveQuestion();
}

// True tells the caller to stop: the user wanted to save, but the save did not take place. Note
// that this is the opposite sense to SaveDrawingAs.
bool AskSaveBeforeOpen() {
    RefreshAllLayerCounts();
    ZoomToExtents(Str255(), 2);
    if (!DrawingHasUnsavedChanges()) return false;
    return AskSaveQuestion() && !SaveDrawingAs(1);
}

void OpenDrawingCommand() {
    // The file choice follows when nothing is unsaved, when the user declines to save, or when the
    // save succeeded. A cancelled or failed save ends the command, so the unsaved work is not
    // replaced.
    if (!AskSaveDrawing() || SaveDrawingAs(1)) ImportDrawingFile(0);
    PressMarkButton();
    RefreshGraphicsToolbar();
}

// The text of a recent name in the menu: short names whole behind the character 136, long ones
// by their end.
Str255 RecentMenuText(const Str255& stored) {
    // Shown as the system writes it (no drive letter); a long name keeps its end.
    const Str255 name = ShownPath(stored.view());
    // Both forms come to at most 49 characters: up to 48 plus the leading character, or the last
    // 49. A name of 60 characters loses its first 11.
    if (name.len <= 48) return Str255("\x88") + name.view();
    std::string_view t = name.view();
    if (t.size() >= 50) t = t.substr(t.size() - 49);
    return Str255(t);
}

void RecentFilesMenu() {
    if (RecentEntry(0).Empty()) {
        OpenDrawingCommand();
        return;
    }
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Win.RawMouseX;
    menu.y = static_cast<int16_t>(Win.RawMouseY - 32);
    menu.title = GetText(3115, -40).view();
    Str255 names[kRecentFiles];
    int count = 0;
    // The menu counts from 1 and the stored list from 0, so names[0] stands at texts[1] and the
    // choice is reduced by one afterwards. The full names are kept in names because the menu texts
    // may be shortened.
    for (; count < kRecentFiles; ++count) {
        names[count] = RecentEntry(count);
        if (names[count].Empty()) break;
        menu.texts[count + 1] = RecentMenuText(names[count]).view();
        menu.keys[count + 1] = "OEFFNEN";
        menu.states[count + 1] = 1;
    }
    menu.result = 1;
    ShowIconMenu(menu);
    const int choice = menu.result;
    if (choice < 1 || choice > count) return;
    const Str255 name = names[choice - 1];
    // This is tested before the save question, so that an entry whose file is gone does not first
    // make the user save.
    if (!IsDrawingOrVectorFile(name.view()) || !FileExistsWild(name.view())) {
        ShowInfo(GetText(49, -39));
        return;
    }
    if (AskSaveDrawing() && !SaveDrawingAs(1)) return;
    if (!OpenDrawingFile(name, 0)) return;
    RefreshAllLayerCounts();
    ZoomToExtents(Str255(), 2);
    PressMarkButton();
    // The name moves to the front only after it was opened; an entry that was refused keeps its
    // place.
    AddRecentFile(name, true);
}

// Edits the four note lines directly in the header of the drawing in work. F1 or OK keeps them and
// writes the header; Cancel puts the earlier header back.
void EditFileNote() {
    HideMouseCursor();
    TPopupWindow popup;
    TButtonRect ok, cancel;
    constexpr int16_t kRow = 3;
    OpenOkCancelPopup(popup, kRow, 52, 7, GetText(2824, -39), cancel, ok);
    DrawInputBox(static_cast<int16_t>(popup.x1 + 4), static_cast<int16_t>(popup.y1 + 27),
                 static_cast<int16_t>(popup.x2 - 4), static_cast<int16_t>(popup.y2 - 4), 0);
    TTextHeader& h = TextStore.DrawingHeader;
    auto rowOf = [&](int line) { return static_cast<int16_t>(kRow + 1 + line); };
    for (int i = 0; i < 4; ++i) {
        Str255 t(h.Note[i].view());
        WriteCellText(2, rowOf(i + 1), t, 0, 261, 274);
    }
    // The copy must be taken before the loop, since each pass writes the edited text straight into
    // h, cut to 50 characters.
    const TTextHeader copy = h;
    int32_t line = 1;
    uint8_t code = 0;
    while (code != EndCancel && code != EndF1) {
        Str255 text(h.Note[line - 1].view());
        EditTextField(2, rowOf(line), 50, 0, text, 261, 274, code);
        h.Note[line - 1] = text.view().substr(0, 50);
        if (GetMouseButtons() != 0) {
            // A click: OK, Cancel or another line.
            uint8_t clicked = 0;
            int32_t target = line;
            // The area covers the four text rows, 16 pixels each: rowOf(1) is 5 and starts at 80,
            // rowOf(4) is 8 and ends at 143.
            PollDialogClick(popup.x1, static_cast<int16_t>(16 * (kRow + 2)), popup.x2,
                            static_cast<int16_t>(16 * (kRow + 5) + 15), 1, 4, ok, cancel, target,
                            clicked);
            // Without this wait, a button still held down would count as a new click in the next
            // pass.
            WaitMouseRelease();
            if (clicked == EndCancel || clicked == EndF1)
                code = clicked;
            else if (target >= 1 && target <= 4) {
                line = target;
                code = 0;
            } else {
                code = 0;
            }
            continue;
        }
        // The line stays within 1 to 4. Accepting the last line therefore stays on it and does not
        // close the window; only OK, Cancel or their keys do.
        if (code == EndAccept || code == EndDown || code == EndPgDn)
            line = std::min(line + 1, 4);
        else if (code == EndUp || code == EndPgUp)
            line = std::max(line - 1, 1);
    }
    ClosePopup(popup);
    if (code == EndF1)
        WriteTextHeader(h, 0);
    else
        h = copy;
}

// The stored drawing name and the recent files are not touched, and the folder is remembered apart
// from that of the drawings. Cancel in the note window only restores the note; the export still
// follows. A note that is accepted there also becomes the note of the drawing in work.
void ExportPathFileAsDrawing(const Str255& pathFile, uint8_t mode) {
    if (VectorFileRecordCount(pathFile.view()) < 2) return;
    Str255 target;
    FrameServices.ChooseFile(GroupString(kExportFolderGroup), ".SLD", 0, 1, target);
    if (target.Empty()) return;
    PutGroupString(kExportFolderGroup, FolderOf(target.view()));
    EditFileNote();
    WriteDrawingFile(pathFile.view(), target.view(), mode);
}

} // namespace vumo
