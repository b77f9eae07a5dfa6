/*
 * Shows a modal file dialog drawn in character cells and returns the chosen path. ChooseFileDialog
 * turns a file class and mode into a request, and RunFileDialog shows a TDialog for it until a
 * file is accepted or the dialog is cancelled; a detour through the library may end it or bring it
 * back. TDialog::Run loops over the name field, and mouse clicks and end codes change the folder,
 * filter, selection or name and redraw what depends on them. The functions that return points use
 * the same layout constants as the drawing and the hit test, so all three have to change together.
 */
#include "frame/FileDialog.h"

#include "frame/FileLibrary.h"
#include "frame/KTextDlg.h"
#include "frame/pVumo.h"
#include "platform/CodePage.h"
#include "platform/D_Fenster.h"
#include "platform/FileClasses.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/HButtons.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/HScreenCells.h"
#include "platform/HTrack.h"
#include "platform/Rounding.h"
#include "platform/host/HostFiles.h"
#include "platform/host/HostFolders.h"
#include "text/TextServices.h"

#include <algorithm>
#include <cctype>

namespace vumo {

namespace {

// The dialog in 8 x 16 cells, relative to its top left cell.
constexpr int16_t kColumns = 80, kLines = 26;
// The list fills rows 3 to 16 and ends right above the note caption in row 17, so a change to
// kListRows means moving the rows below as well.
constexpr int16_t kFolderRow = 2, kListRow = 3, kListRows = 14, kListColumns = 54;
constexpr int16_t kNoteRow = 17, kNameRow = 23, kTypeRow = 24;
constexpr int16_t kLabelColumns = 12, kFieldColumn = 14, kFieldWidth = 64;
// The column is counted in cells but the size in pixels: 57 * 8 + 174 = 630, which stays within
// the dialog's 640 pixels.
constexpr int16_t kPreviewColumn = 57, kPreviewWidth = 174, kPreviewHeight = 130;
constexpr int16_t kPanelColour = 260, kWhite = 261, kBlack = 1;

// Message numbers of the labels; 739 serves as the save mode's folder label as well.
constexpr int16_t kLookInLabel = 3304, kNameLabel = 3296, kTypeLabel = 3295, kNoteLabel = 2824,
                  kProjectCaption = 3299, kOverwriteQuestion = 4490, kFileNotFound = 4491;
constexpr int16_t kButtonWidth = 103, kButtonHeight = 25;

// How one showing of the dialog ended.
enum class TOutcome { Cancelled, Accepted, Library };

std::string Lower(std::string_view text) {
    std::string r(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // letters above 127 have where char is signed.
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Accept and LeaveForLibrary put the current folder in front of a name unless this returns true.
// "\DATA", "/DATA" and "C:PART" all count as absolute, the last because of its colon alone.
bool IsAbsolute(std::string_view name) {
    return (!name.empty() && (name[0] == '\\' || name[0] == '/')) ||
           (name.size() >= 2 && name[1] == ':');
}

// A folder in the program's spelling: backslashes, "." and ".." resolved, a closing "\".
std::string NormalFolder(std::string_view folder) {
    std::string f(ExpandPath(folder).view());
    // The closing backslash lets the dialog join folder and entry without a separator, and it
    // makes two folders comparable in Run.
    if (f.empty() || f.back() != '\\') f += '\\';
    return f;
}

// Where the user keeps files, in the program's spelling; empty when there is no such folder.
std::string UserFilesFolder() {
    const std::string real = host::UserFilesFolder();
    if (real.empty()) return {};
    const std::string folder = AnsiToDosText(host::ProgramPath(real));
    // A path of 255 characters or more is treated as no folder, and Run then falls back to its
    // other choices.
    return folder.size() < 255 ? folder : std::string();
}

std::string Cut(std::string_view text, size_t width, bool keepEnd) {
    // With width 3, "abcdef" becomes "def" when the end is kept and "abc" otherwise. The folder
    // line keeps the end, where the innermost folder stands.
    if (text.size() <= width) return std::string(text);
    return keepEnd ? std::string(text.substr(text.size() - width))
                   : std::string(text.substr(0, width));
}

// The top left cell of the dialog: centred on the screen.
void DialogOrigin(int16_t& column, int16_t& row) {
    int16_t cx = 0, cy = 0;
    GetScreenCentreCell(cx, cy);
    // A screen centre at pixel (640, 360) gives column 80 - 40 = 40 and row 22 - 13 = 9. On a
    // screen smaller than the dialog the origin stays at 0.
    column = Wrap16(std::max(0, cx / 8 - kColumns / 2));
    row = Wrap16(std::max(0, cy / 16 - kLines / 2));
}

// The state of one showing of the dialog. What has to outlast it, such as the filter index and the
// file name, is written to the request, which is held by reference and must outlive the object.
struct TDialog {
    TFileDialogRequest& request;
    std::vector<TFileFilter> filters;
    // From Run's call of NormalFolder on, this ends in a backslash, and the code adds entry names
    // to it directly.
    std::string folder;
    // Folders carry a closing backslash and files do not; clicks, preview and note tell them apart
    // by that last character.
    std::vector<std::string> entries;
    // selected is an index into entries, with -1 for none, and top is the entry shown in the first
    // list row. Both lose their meaning when entries is read again.
    int selected = -1, top = 0;
    Str255 name;
    std::string noteText; // the memo: the note to write in save mode, else the selected file's
    TPopupWindow popup;
    TButtonRect ok, cancel, project, library, edit;
    int16_t col0 = 0, row0 = 0;

    explicit TDialog(TFileDialogRequest& r) : request(r) {}

    const TFileFilter* Filter() const {
        if (filters.empty()) return nullptr;
        // filterIndex counts from 1 and is clamped, so with three filters 0 gives the first and 9
        // the third. Without filters the result is null, and the callers fall back to "*.*" or an
        // empty text.
        return &filters[static_cast<size_t>(
            std::clamp(request.filterIndex, 1, int(filters.size())) - 1)];
    }

    void ReadFolder() {
        entries = FileDialogEntries(folder, Filter() ? Filter()->pattern : "*.*");
        selected = -1;
        top = 0;
    }

    bool ProjectUsable() const {
        std::string f = request.projectFolder;
        // The closing backslash is removed for the existence check, but not from a root such as
        // "C:\", since "C:" alone means the current folder of that drive.
        if (f.size() > 3 && f.back() == '\\') f.pop_back();
        return !f.empty() && DirectoryExistsChecked(f);
    }

    void DrawText(int16_t column, int16_t row, std::string_view text, int16_t width,
                  bool inverse = false) {
        std::string padded(text.substr(0, static_cast<size_t>(width)));
        // Padding with blanks to the full width overwrites what a longer text left in the cells.
        padded.resize(static_cast<size_t>(width), ' ');
        WriteCellText(Wrap16(col0 + column), Wrap16(row0 + row), Str255(padded),
                      inverse ? kWhite : kPanelColour, kBlack, inverse);
    }

    void DrawList() {
        const int16_t x1 = Wrap16(8 * (col0 + 1) - 2), y1 = Wrap16(16 * (row0 + kListRow) + 2);
        DrawInputBox(x1, y1, Wrap16(8 * (col0 + 1 + kListColumns) + 2),
                     Wrap16(16 * (row0 + kListRow + kListRows) + 3), 0);
        // All 14 rows are written, with blanks past the last entry, so a shorter list covers the
        // one before it.
        for (int i = 0; i < kListRows; ++i) {
            const int n = top + i;
            const std::string text =
                n < int(entries.size()) ? ShownPath(entries[size_t(n)]).str() : std::string();
            WriteCellText(Wrap16(col0 + 1), Wrap16(row0 + kListRow + i),
                          Str255(Cut(text + std::string(kListColumns, ' '), kListColumns, false)),
                          kWhite, kBlack, n == selected);
        }
    }

    void DrawNote() {
        std::vector<std::string> lines(kFileNoteLines);
        size_t at = 0;
        for (auto& line : lines) {
            if (at > noteText.size()) break;
            // The last line has no line break, so the search result is limited to the length of
            // the text. For "a\r\nb" the lines are "a" and "b", after which at is 6, past the
            // length 4, and the loop stops. Lines beyond kFileNoteLines are not shown.
            const size_t end = std::min(noteText.find("\r\n", at), noteText.size());
            line = noteText.substr(at, end - at);
            at = end + 2;
        }
        for (int i = 0; i < kFileNoteLines; ++i)
            WriteCellText(Wrap16(col0 + 1), Wrap16(row0 + kNoteRow + 1 + i),
                          Str255(Cut(lines[size_t(i)] + std::string(kFileNoteLineLength, ' '),
                                     kFileNoteLineLength, false)),
                          kWhite, kBlack);
    }

    // The preview panel: white with a single border, and inside it the preview of the selected
    // file, drawn on the panel's own bitmap as on a paint box of its own.
    void DrawPreview() {
        const int16_t px = Wrap16(8 * (col0 + kPreviewColumn)),
                      py = Wrap16(16 * (row0 + kListRow) + 4);
        FillRectangleRgb(px, py, Wrap16(px + kPreviewWidth - 1), Wrap16(py + kPreviewHeight - 1),
                         0xFFFFFF);
        SetPenRgb(0);
        DrawFrame(px, py, Wrap16(px + kPreviewWidth - 1), Wrap16(py + kPreviewHeight - 1));
        if (!request.previewChecked || selected < 0 || selected >= int(entries.size())) return;
        const std::string& e = entries[size_t(selected)];
        if (e.back() == '\\') return;
        // The bitmap is 2 pixels smaller each way than the panel, which leaves the border free
        // when it is copied to px + 1, py + 1. Its own origin lets the preview be painted from
        // (0,0).
        const int w = kPreviewWidth - 2, h = kPreviewHeight - 2;
        const TBitmap box = CreateMemoryBitmap(w, h);
        host::Framebuffer* surface = BitmapSurface(box);
        if (!surface) return;
        // What the preview does not paint has to come out white like the panel around it.
        std::fill(surface->pixels.begin(), surface->pixels.end(), 0xFFFFFFu);
        PaintFilePreview(BitmapDC(box), TButtonRect{1, 0, 0, Wrap16(w), Wrap16(h)}, folder + e);
        BlitToGlobal(px + 1, py + 1, w, h, *surface, 0, 0, host::RopSrcCopy);
        DeleteBitmap(box);
    }

    // Besides drawing, this sets the button rectangles that Click tests, so it has to run before
    // the first click is handled.
    void DrawAll() {
        HideMouseCursor();
        DrawOkCancelTitle(popup.x1, popup.y1, popup.x2, popup.y2, request.title, ok, cancel);
        DrawText(1, kFolderRow, GetText(request.saveMode ? 739 : kLookInLabel, -12).view(),
                 kLabelColumns);
        DrawText(kFieldColumn, kFolderRow,
                 Cut(ShownPath(folder).str(), kColumns - kFieldColumn - 2, true),
                 kColumns - kFieldColumn - 2);
        DrawList();
        DrawPreview();
        ButtonRects(project, library, edit);
        // A button that doesn't apply gets an empty rectangle after ButtonRects has placed all
        // three. Its flag then keeps it from being drawn here and from being hit in Click.
        if (!ProjectUsable()) project = TButtonRect{};
        if (!request.libraryChooser) library = TButtonRect{};
        if (!request.saveMode || !request.note) edit = TButtonRect{};
        if (project.flag)
            DrawTextButton(GetText(kProjectCaption, -12), project, kPanelColour, kBlack, false);
        if (library.flag) DrawTextButton(GetText(2044, -20), library, kPanelColour, kBlack, false);
        if (edit.flag) DrawTextButton(GetText(3298, -12), edit, kPanelColour, kBlack, false);
        DrawText(1, kNoteRow, GetText(kNoteLabel, -29).view(), 29);
        DrawNote();
        DrawText(1, kNameRow, GetText(kNameLabel, -12).view(), kLabelColumns);
        DrawCellInputBox(Wrap16(col0 + kFieldColumn), Wrap16(row0 + kNameRow), kFieldWidth);
        DrawText(1, kTypeRow, GetText(kTypeLabel, -12).view(), kLabelColumns);
        DrawText(kFieldColumn, kTypeRow, Filter() ? Filter()->description : std::string(),
                 kFieldWidth);
    }

    void ShowEntry(int n) {
        // An empty list must leave here, because clamp needs an upper limit that is not below the
        // lower one.
        if (entries.empty()) return;
        selected = std::clamp(n, 0, int(entries.size()) - 1);
        if (selected < top) top = selected;
        // Scrolls just far enough: with top at 0, entry 20 sets top to 20 - 14 + 1 = 7 and appears
        // in the last row.
        if (selected >= top + kListRows) top = selected - kListRows + 1;
        const std::string& e = entries[size_t(selected)];
        name = e;
        // In save mode the note belongs to the drawing to be saved, so looking at another file
        // must not replace it.
        if (!request.saveMode) {
            noteText.clear();
            if (e.back() != '\\') noteText = ReadFileNoteText(folder + e, Lower(NameExtension(e)));
        }
        DrawList();
        DrawNote();
        DrawPreview();
    }

    void OpenFolder(const std::string& to) {
        folder = NormalFolder(to);
        // The name belonged to the old folder and is cleared, in save mode too, while the note to
        // be saved is kept.
        name = "";
        if (!request.saveMode) noteText.clear();
        ReadFolder();
        DrawAll();
    }

    void ChangeFilter(int step) {
        if (filters.empty()) return;
        const int n = int(filters.size());
        // Steps through the filters in a ring. With three filters, a step of 1 from 3 gives (3 - 1
        // + 1 + 3) % 3 + 1 = 1; adding n keeps the sum from going negative when stepping back from
        // 1.
        request.filterIndex = (request.filterIndex - 1 + step + n) % n + 1;
        // In save mode the typed name follows the filter's default extension.
        if (request.saveMode && !name.Empty() && !Filter()->defaultExtension.empty()) {
            std::string typed(name.view());
            const std::string_view ext = NameExtension(typed);
            typed.resize(typed.size() - ext.size());
            name = typed + "." + Filter()->defaultExtension;
        }
        // The pattern has changed, so the list is read again, which also drops the selection.
        ReadFolder();
        DrawAll();
    }

    // The typed name accepted: a folder opens, a file ends the dialog (true).
    bool Accept() {
        Str255 typed = TrimTrailingSpaces(TrimLeadingBlanks(name.view()).view());
        if (typed.Empty()) {
            SignalAttention();
            return false;
        }
        std::string full = IsAbsolute(typed.view()) ? std::string(typed.view())
                                                    : folder + std::string(typed.view());
        // Folders are tested before the default extension is added; otherwise a typed folder name
        // would be looked for as a file.
        if (DirectoryExistsChecked(full)) {
            OpenFolder(full);
            return false;
        }
        full = WithDefaultExtension(full, Filter() ? Filter()->defaultExtension : std::string());
        const size_t sep = full.find_last_of("\\/");
        // A typed name may contain folders of its own, so the parent is taken from the full path:
        // "SUB\A" in "C:\DATA\" needs "C:\DATA\SUB\" to exist before it can be saved.
        const std::string parent = sep == std::string::npos ? folder : full.substr(0, sep + 1);
        if (!request.saveMode && !FileExistsChecked(full)) {
            ShowInfo(GetText(kFileNotFound, -39));
            DrawAll();
            return false;
        }
        if (request.saveMode) {
            if (!DirectoryExistsChecked(parent)) {
                ShowInfo(GetText(kFileNotFound, -39));
                DrawAll();
                return false;
            }
            // The question comes up only for an existing file. Any answer but yes returns to the
            // dialog with the typed name unchanged.
            if (FileExistsChecked(full) && !AskYesNo(GetText(kOverwriteQuestion, -39))) {
                DrawAll();
                return false;
            }
        }
        request.fileName = std::string(ExpandPath(full).view());
        // The note reaches the drawing only here, after all checks have passed, so a cancelled
        // dialog leaves the drawing's note as it was.
        if (request.saveMode && request.note) SetFileNoteText(*request.note, noteText);
        return true;
    }

    // The note editor on the memo, with the dialog's captions.
    void EditNote() {
        auto caption = [](int16_t n, int16_t length) {
            return std::string(GetText(n, length).view());
        };
        // The captions are kept in local strings because the editor is given bare pointers, which
        // have to stay valid for the whole call.
        const std::string okText = caption(192, -8), cancelText = caption(668, -12),
                          questionCaption = caption(1170, -39), formCaption = caption(3305, -39),
                          question = caption(3306, -39);
        EditFileNoteText(noteText, okText.c_str(), cancelText.c_str(), questionCaption.c_str(),
                         formCaption.c_str(), question.c_str());
        DrawAll();
    }

    // The library button: the dialog closes with its folder and typed name.
    void LeaveForLibrary() {
        std::string typed(TrimTrailingSpaces(TrimLeadingBlanks(name.view()).view()).view());
        std::string full = IsAbsolute(typed) ? typed : folder + typed;
        // RunFileDialog cuts the path after its last separator. Without the added backslash a
        // typed folder "C:\DATA" would open the library in "C:\".
        if (DirectoryExistsChecked(full) && (full.empty() || full.back() != '\\')) full += '\\';
        request.fileName = full;
    }

    // A left click: true when it ends the dialog, with outcome telling how.
    bool Click(int16_t mx, int16_t my, TOutcome& outcome) {
        auto on = [&](const TButtonRect& b) {
            // The edges themselves don't count as hits, and a rectangle without its flag can't be
            // hit.
            return b.flag && mx > b.x1 && mx < b.x2 && my > b.y1 && my < b.y2;
        };
        // A refused name returns false, so the dialog stays open and outcome keeps its value.
        auto accept = [&] {
            if (!Accept()) return false;
            outcome = TOutcome::Accepted;
            return true;
        };
        if (mx > ok.x1 && mx < ok.x2 && my > ok.y1 && my < ok.y2) return accept();
        if (mx > cancel.x1 && mx < cancel.x2 && my > cancel.y1 && my < cancel.y2) {
            outcome = TOutcome::Cancelled;
            return true;
        }
        if (on(project)) {
            OpenFolder(request.projectFolder);
            return false;
        }
        if (on(library)) {
            LeaveForLibrary();
            outcome = TOutcome::Library;
            return true;
        }
        if (on(edit)) {
            EditNote();
            return false;
        }
        // Pixels become cells relative to the dialog: with col0 at 10, x = 100 gives 12 - 10 = 2.
        // Rows and columns can then be compared with the layout constants.
        const int column = mx / 8 - col0, row = my / 16 - row0;
        if (row >= kListRow && row < kListRow + kListRows && column >= 1 &&
            column <= kListColumns) {
            const int n = top + row - kListRow;
            if (n >= int(entries.size())) return false;
            const std::string e = entries[size_t(n)];
            if (e.back() == '\\') {
                // The parent entry is turned into "folder\..", which NormalFolder in OpenFolder
                // resolves to the folder above.
                OpenFolder(e == "..\\" ? folder + ".." : folder + e);
                return false;
            }
            // A second click on the selected file takes it.
            if (n == selected) return accept();
            // The first click copies the entry into the name field. The second one runs Accept on
            // that field, so a name edited in between is what gets taken.
            ShowEntry(n);
            return false;
        }
        if (row == kTypeRow && column >= kFieldColumn && column < kFieldColumn + kFieldWidth)
            ChangeFilter(1);
        return false;
    }

    TOutcome Run() {
        filters = SplitFileFilter(request.filter);
        noteText = request.saveMode && request.note ? FileNoteText(*request.note) : std::string();
        // The start folder and name: a name without a file part, or with "*", names a folder.
        std::string given = request.fileName;
        const size_t sep = given.find_last_of("\\/");
        std::string part = sep == std::string::npos ? given : given.substr(sep + 1);
        // A path that is itself a folder is taken whole. Otherwise "C:\DATA\A.SLD" is split into
        // the folder "C:\DATA\" and the name "A.SLD", and for "C:\DATA\*.SLD" the name is cleared
        // below.
        if (!given.empty() && DirectoryExistsChecked(given)) {
            folder = given;
            part.clear();
        } else {
            folder = sep == std::string::npos ? std::string() : given.substr(0, sep + 1);
        }
        if (part.find('*') != std::string::npos) part.clear();
        // Given no folder, or asked to save into the program's own folder (where the settings
        // point until the user chose a folder), the dialog opens where the user keeps files,
        // not among the program's journal, help and work files.
        const std::string work(Program.WorkFolder.view());
        if (folder.empty() || (request.saveMode && NormalFolder(folder) == NormalFolder(work))) {
            const std::string user = UserFilesFolder();
            if (!user.empty()) folder = user;
        }
        // The work folder is the last resort, when neither the request nor the user's folder gave
        // one.
        if (folder.empty()) folder = work;
        folder = NormalFolder(folder);
        name = part;
        ReadFolder();

        // The origin must be known before the popup is opened and drawn, since all positions are
        // counted from it.
        DialogOrigin(col0, row0);
        popup.x1 = Wrap16(8 * col0);
        popup.x2 = Wrap16(8 * (col0 + kColumns) - 1);
        popup.y1 = Wrap16(16 * row0);
        popup.lineCount = kLines;
        popup.y2 = Wrap16(popup.y1 + 16 * kLines - 1);
        popup.cellAligned = 1;
        OpenPopup(popup);
        DrawAll();
        // Leaving the loop through EndCancel keeps this value; the other exits set their own.
        TOutcome outcome = TOutcome::Cancelled;
        for (;;) {
            uint8_t end = EndGoOn;
            EditTextField(Wrap16(col0 + kFieldColumn), Wrap16(row0 + kNameRow), kFieldWidth, 0,
                          name, kWhite, kBlack, end);
            const uint8_t buttons = GetMouseButtons();
            // The mouse is looked at before the end code. A click is handled by its position, and
            // the loop then goes back to the name field unless Click ended the dialog.
            if (buttons == 2) {
                int16_t mx = 0, my = 0;
                ReadMouse(mx, my);
                if (Click(mx, my, outcome)) break;
                continue;
            }
            if (end == EndCancel) break;
            // The end code for accepting counts only while no mouse button is reported, so another
            // button can't confirm the name.
            if (end == EndAccept && buttons == 0) {
                if (Accept()) {
                    outcome = TOutcome::Accepted;
                    break;
                }
            } else if (end == EndUp) {
                // With nothing selected, up and down both go to the first entry. Steps past either
                // end are limited in ShowEntry.
                ShowEntry(selected < 0 ? 0 : selected - 1);
            } else if (end == EndDown) {
                ShowEntry(selected + 1);
            } else if (end == EndPgUp) {
                ShowEntry(std::max(0, selected - kListRows));
            } else if (end == EndPgDn) {
                ShowEntry(selected + kListRows);
            } else if (end == EndCtrlRight || end == EndCtrlLeft) {
                ChangeFilter(end == EndCtrlRight ? 1 : -1);
            }
        }
        // The popup is closed for every outcome, so the library doesn't open on top of it.
        ClosePopup(popup);
        return outcome;
    }

    std::string CurrentPattern() const { return Filter() ? Filter()->pattern : "*.*"; }

    // The project, library and edit buttons: the first two below the preview, the edit button
    // beside the note.
    void ButtonRects(TButtonRect& projectButton, TButtonRect& libraryButton,
                     TButtonRect& editButton) const {
        // The places depend only on col0 and row0, so FileDialogButtonPoint can ask for them
        // without showing the dialog. With the origin at cell (0,0) the project button starts at
        // (456, 190) and the library button at y = 190 + 25 + 5 = 220.
        const int16_t px = Wrap16(8 * (col0 + kPreviewColumn)),
                      py = Wrap16(16 * (row0 + kListRow) + 4 + kPreviewHeight + 8);
        projectButton =
            TButtonRect{1, px, py, Wrap16(px + kButtonWidth), Wrap16(py + kButtonHeight)};
        libraryButton = TButtonRect{1, px, Wrap16(py + kButtonHeight + 5),
                                    Wrap16(px + kButtonWidth), Wrap16(py + 2 * kButtonHeight + 5)};
        const int16_t ey = Wrap16(16 * (row0 + kNoteRow + 1) + 4);
        editButton = TButtonRect{1, px, ey, Wrap16(px + kButtonWidth), Wrap16(ey + kButtonHeight)};
    }
};

} // namespace

std::vector<std::string> FileDialogEntries(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> folders, files;
    TSearchRec rec;
    // The search asks for all names and the pattern is applied to files alone, so subfolders stay
    // reachable under any filter.
    for (int32_t r = FindFirstChecked(folder + "*.*", faAnyFile, rec); r == 0;
         r = FindNextChecked(rec)) {
        const std::string n(rec.Name.view());
        if (n == "." || n == "..") continue;
        if (rec.Attr & faDirectory)
            folders.push_back(n + "\\");
        else if (NameMatchesPattern(pattern, n))
            files.push_back(n);
    }
    FindCloseChecked(rec);
    auto byName = [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    std::vector<std::string> result;
    // The parent entry comes first, then the folders, then the files. It is left out only when the
    // folder resolves to a bare backslash.
    if (NormalFolder(folder) != "\\") result.push_back("..\\");
    result.insert(result.end(), folders.begin(), folders.end());
    result.insert(result.end(), files.begin(), files.end());
    return result;
}

void FileDialogListPoint(int line, int16_t& x, int16_t& y) {
    int16_t column = 0, row = 0;
    DialogOrigin(column, row);
    x = Wrap16(8 * (column + 1) + 40);
    y = Wrap16(16 * (row + kListRow + line) + 10);
}

void FileDialogTypePoint(int16_t& x, int16_t& y) {
    int16_t column = 0, row = 0;
    DialogOrigin(column, row);
    // The point lies inside the type field, where Click steps to the next filter.
    x = Wrap16(8 * (column + kFieldColumn) + 40);
    y = Wrap16(16 * (row + kTypeRow) + 10);
}

void FileDialogButtonPoint(TFileDialogButton button, int16_t& x, int16_t& y) {
    TFileDialogRequest request;
    // The dialog object serves only to compute the layout: no folder is read and nothing is drawn.
    // The result is a button's place even if the dialog would not show that button.
    TDialog dialog(request);
    DialogOrigin(dialog.col0, dialog.row0);
    TButtonRect project, library, edit;
    dialog.ButtonRects(project, library, edit);
    const TButtonRect& b = button == TFileDialogButton::Project   ? project
                           : button == TFileDialogButton::Library ? library
                                                                  : edit;
    x = Wrap16((b.x1 + b.x2) / 2);
    y = Wrap16((b.y1 + b.y2) / 2);
}

bool RunFileDialog(TFileDialogRequest& request) {
    for (;;) {
        // Each round builds a new dialog from the request. After a library visit without a choice,
        // it opens with the folder, name and filter the user left.
        TDialog dialog(request);
        const TOutcome outcome = dialog.Run();
        if (outcome != TOutcome::Library) return outcome == TOutcome::Accepted;
        // The library chooses in the dialog's folder with its filter; when it chooses nothing
        // the dialog comes back.
        const std::string& given = request.fileName;
        const size_t sep = given.find_last_of("\\/");
        const std::string folder =
            sep == std::string::npos ? std::string() : given.substr(0, sep + 1);
        std::string chosen;
        // The chooser is called without a test because the library button, the one way to this
        // outcome, is hidden when there is no chooser.
        if (request.libraryChooser(folder, dialog.CurrentPattern(), chosen)) {
            request.fileName = chosen;
            return true;
        }
    }
}

bool ChooseFromLibrary(const std::string& folder, const std::string& pattern, std::string& result) {
    // The click on the library button must be over before the browser reads the mouse.
    WaitMouseRelease();
    Str255 path;
    const bool chosen =
        BrowseFileLibrary(Str255(folder.substr(0, 255)), Str255(pattern.substr(0, 255)), path, 255);
    result = chosen ? std::string(path.view()) : std::string();
    return chosen;
}

void ChooseFileDialog(const Str255& defaultName, const Str255& extension, uint8_t fileClass,
                      uint8_t mode, Str255& path) {
    TFileDialogRequest request;
    request.saveMode = mode == 1;
    // When saving, a path passed in by the caller is offered before the default name; when
    // opening, the default name is used even if path is filled.
    request.fileName = std::string((request.saveMode && !path.Empty() ? path : defaultName).view());
    request.title = GetText(FileDialogTitle(mode), -39);
    request.filter = FileClassFilter(fileClass, extension.view());
    request.previewEnabled = request.previewChecked =
        PreviewAllowed(fileClass, extension.view(), request.saveMode);
    request.projectFolder = std::string(Program.WorkFolder.view()) + "PROJECT\\";
    // Saving a drawing, tool library or compensation set writes the note of the current drawing.
    const std::string& filter = request.filter;
    // The filter text is compared exactly, including the case of its letters. For other filters no
    // note is attached here, and without one the edit button stays hidden.
    if (request.saveMode &&
        (filter == "SLD|*.SLD|" || filter == "WZB|*.wzb|" || filter == "AKV|*.akv|"))
        request.note = &DrawingHeader().Note;
    request.libraryChooser = ChooseFromLibrary;
    DimScreen(80);
    const bool chosen = RunFileDialog(request);
    UndimScreen();
    // path serves as input and result: it is emptied on cancel, so the caller sees an empty path
    // when nothing was chosen.
    path = chosen ? Str255(request.fileName) : Str255();
    if (!CheckChosenExtension(path, FileClassExtensionList(fileClass, extension.view())))
        ShowInfo(GetText(1091, -39));
    // The click that closed the dialog must not reach the program.
    WaitMouseRelease();
    // Keys typed ahead are dropped too, and the second wait covers a button pressed during the
    // delay.
    ClearKeyBuffer();
    Delay(20);
    WaitMouseRelease();
}

} // namespace vumo
