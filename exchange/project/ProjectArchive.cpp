/*
 * Carries the project folder through the commands close, open and save. Each first saves the
 * drawing in work into the folder, so that the folder holds the project; close and open then ask
 * what to do with files found there. Saving packs the listed files into an LHA archive behind a
 * fixed 280-byte head; opening takes that file apart, unpacks it in memory and only then replaces
 * the folder's files. The note travels through TextStore, names and folders through numbered
 * string groups. The inner steps report failure by their result and a reason, which the commands
 * turn into messages.
 */
#include "exchange/project/ProjectArchive.h"

#include "exchange/project/LhaArchive.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HMessages.h"
#include "platform/SharedDialogs.h"
#include "platform/WindowTitle.h"
#include "platform/host/HostFiles.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "vectordata/ContentChecks.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace vumo {

namespace {

constexpr int16_t kDrawingFolderGroup = 9;
// Folder of the last chosen file; the file dialogs of both save and open start from it.
constexpr int16_t kProjectFileFolderGroup = 20;
// Name of the drawing in work. SaveProjectDrawing changes it when the drawing lies outside the
// project folder.
constexpr int16_t kDrawingNameGroup = 26;
const char* const kProjectDrawing = "_Project.SLD";

// Changes the ASCII letters alone, independent of the locale; umlauts and other bytes stay as they
// are.
std::string Upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return u;
}

std::string Extension(std::string_view name) {
    const size_t dot = name.rfind('.'), sep = name.find_last_of("\\/");
    // A dot left of the last separator belongs to a folder: "A.B\C" has no extension, while
    // "X\a.sld" gives ".SLD".
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return {};
    return Upper(name.substr(dot));
}

// Keeps the closing separator, so a file name can be appended directly: "C:\X\A.PRO" gives
// "C:\X\". A bare name gives an empty folder.
std::string FolderOf(std::string_view name) {
    const size_t sep = name.find_last_of("\\/");
    return sep == std::string_view::npos ? std::string() : std::string(name.substr(0, sep + 1));
}

bool SameFolder(std::string_view a, std::string_view b) {
    return host::RealPath(a) == host::RealPath(b);
}

// The ordinary files of the project folder, in the program's spelling.
std::vector<std::string> ProjectFiles() {
    std::vector<std::string> names;
    TSearchRec rec;
    // The attributes are tested again on each record found, so a hidden file or a folder is left
    // out even if the search reports one in spite of the mask.
    for (int32_t r =
             FindFirstChecked(ProjectFolder() + "*.*", faAnyFile & ~(faHidden | faDirectory), rec);
         r == 0; r = FindNextChecked(rec))
        if ((rec.Attr & (faHidden | faDirectory)) == 0) names.push_back(rec.Name.str());
    FindCloseChecked(rec);
    return names;
}

// DOS umlauts in a name (not its extension) become the Windows ones.
std::string RepairedName(std::string name) {
    static constexpr uint8_t kDos[] = {129, 132, 142, 148, 153, 154, 225};
    static constexpr uint8_t kWin[] = {252, 228, 196, 246, 214, 220, 223};
    const size_t dot = name.rfind('.');
    const size_t end = dot == std::string::npos ? name.size() : dot;
    // The two tables go together by index: 129 becomes 252. The inner loop runs on after a hit,
    // which works because no new value occurs among the old ones; a pair added to the tables must
    // keep that, or a character could be changed twice.
    for (size_t i = 0; i < end; ++i)
        for (size_t k = 0; k < std::size(kDos); ++k)
            if (static_cast<uint8_t>(name[i]) == kDos[k]) name[i] = static_cast<char>(kWin[k]);
    return name;
}

// Project archives hold drawings, reliefs and fonts: none comes near this size.
constexpr uintmax_t kMaxProjectFileBytes = uintmax_t{1} << 30;

bool ReadWhole(std::string_view programName, std::string& bytes) {
    const std::string real = host::RealPath(programName);
    std::error_code ec;
    // The size is asked before reading, so an oversized file is refused without being loaded. With
    // the error code a missing file gives false here instead of an exception.
    const uintmax_t size = std::filesystem::file_size(real, ec);
    if (ec || size > kMaxProjectFileBytes) return false;
    std::ifstream in(real, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteWhole(std::string_view programName, std::string_view bytes) {
    return SaveWholeFile(programName, bytes.data(), bytes.size());
}

void ShowArchiveError(const std::string& why) {
    ShowInfo(Str255("Error LHA " + why + "!"));
}

bool DrawingHasContent() {
    return AnyLayerFileNotEmpty(0) || HasTextLines();
}

// Saves the drawing in work into the project folder (under its name when it already lies
// there, else as "_Project.SLD") without asking.
void SaveProjectDrawing() {
    // Must come before the content test, so that selected objects count as part of the active
    // layer. An empty drawing then leaves the folder and the drawing's name untouched.
    MergeSelectionIntoActiveLayer();
    if (!DrawingHasContent()) return;
    const Str255 name = ReadGroupString(kDrawingNameGroup);
    const bool inProject =
        Extension(name.view()) == ".SLD" && SameFolder(FolderOf(name.view()), ProjectFolder());
    // The new name has to be set before the save. A drawing "C:\D\A.SLD" is saved as
    // "_Project.SLD" in the project folder and goes on under that name.
    if (!inProject) WriteGroupString(kDrawingNameGroup, Str255(ProjectFolder() + kProjectDrawing));
    SharedDialogs.SaveDrawingAs(0);
}

// The question of close and open while the folder holds files: 1 save the project first,
// 2 go on without saving, 0 or 3 cancel.
int16_t AskAboutProjectFolder() {
    FrameServices.ShowProjectFolderList();
    const std::string text =
        std::string(GetText(2455, -39).view()) + " PROJECT \r\n" + GetText(40, -39).str();
    // Starts at 0, so a dialog that sets no answer counts as cancel.
    int16_t answer = 0;
    ShowChoiceDialog(Str255("Project"), text, GetText(739, -20), Str255("SpeichUnter"),
                     GetText(134, -20), Str255("LOESCHEN"), GetText(609, -20), Str255("Abbruch"), 0,
                     0, answer);
    FrameServices.CloseProjectFolderList();
    return answer;
}

void OpenProjectDrawing() {
    const std::string folder = ProjectFolder();
    Str255 drawing;
    // The fixed name wins over other drawings. Without it a single ".SLD" file is opened directly,
    // several lead to the question, and none leaves the drawing in work as it is.
    if (host::FileExists(folder + kProjectDrawing)) {
        drawing = Str255(folder + kProjectDrawing);
    } else {
        std::vector<std::string> drawings;
        for (const std::string& n : ProjectFiles())
            if (Extension(n) == ".SLD") drawings.push_back(n);
        if (drawings.size() > 1) {
            SharedDialogs.ImportDrawingFile(0); // the drawing question opens in the project folder
            return;
        }
        if (drawings.empty()) return;
        drawing = Str255(folder + drawings.front());
    }
    if (!SharedDialogs.OpenDrawingFile(drawing, 0)) return;
    RefreshAllLayerCounts();
    ZoomToExtents(Str255(), 2);
}

} // namespace

std::string ProjectHeaderLine(std::string_view versionLine) {
    std::string line = std::string(" Tolvan-Project \r\n") + std::string(versionLine);
    // Pads or cuts to 76 characters before the closing CR LF makes 78. The title with its own line
    // end takes 18 of them, which leaves 58 for the version line.
    line.resize(kProjectHeaderLine - 2, ' ');
    return line + "\r\n";
}

std::string ProjectNoteBlock(const TFileNoteLines& note) {
    std::string block;
    for (int i = 0; i < kFileNoteLines; ++i) {
        if (i > 0) block += "\r\n";
        block += note[i].view();
    }
    // The block must be exactly 200 bytes whatever the note's length, because the archive is found
    // behind it by a fixed offset.
    block.resize(kProjectNoteBlock, ' ');
    return block;
}

void NoteLinesOfBlock(std::string_view block, TFileNoteLines& note) {
    // A block with fewer line ends than expected leaves the later lines empty instead of keeping
    // old text.
    for (auto& line : note) line = std::string_view();
    int line = 0;
    std::string text;
    for (const char c : block) {
        // In the last line a CR no longer splits and goes into the text. For "A", CR LF, "B" and
        // blanks the first line becomes "A", and the second takes "B" with the padding.
        if (c == '\r' && line < kFileNoteLines - 1) {
            note[line++] = std::string_view(text).substr(0, kFileNoteLineLength);
            text.clear();
        } else if (c != '\n' || line == kFileNoteLines - 1) {
            if (c != '\n') text += c;
        }
    }
    // The last text has no CR behind it, so it is stored after the loop.
    note[line] = std::string_view(text).substr(0, kFileNoteLineLength);
}

std::string ProjectFileBytes(std::string_view archive, std::string_view versionLine,
                             const TFileNoteLines& note) {
    std::string bytes;
    bytes.reserve(kProjectHeaderSize + archive.size());
    bytes += '\x02';
    bytes += '\0';
    bytes += ProjectHeaderLine(versionLine);
    bytes += ProjectNoteBlock(note);
    bytes += archive;
    return bytes;
}

bool SplitProjectFile(std::string_view file, std::string& archive, TFileNoteLines& note) {
    for (auto& line : note) line = std::string_view();
    archive.clear();
    // The results are cleared before this first test, so a refused file hands back neither an old
    // archive nor an old note.
    if (file.size() < 2 || file[1] != '\0') return false;
    if (file[0] == '\x01') {
        // The older form has no head: its archive starts at byte 2 and the note stays empty.
        archive = file.substr(2);
        return true;
    }
    // The full head of 2 + 78 + 200 = 280 bytes must be there, since the cuts below rely on it. A
    // file of exactly that length passes with an empty archive, which is left to the unpacking to
    // judge.
    if (file[0] != '\x02' || file.size() < kProjectHeaderSize) return false;
    NoteLinesOfBlock(file.substr(2 + kProjectHeaderLine, kProjectNoteBlock), note);
    archive = file.substr(kProjectHeaderSize);
    return true;
}

std::string ProjectFolder() {
    // Ends with the separator; callers append names and "*.*" directly.
    return Program.WorkFolder.str() + "PROJECT\\";
}

bool SaveProjectFolder(std::string_view projectFile, std::string& why) {
    std::vector<TLhaSource> sources;
    for (const std::string& n : ProjectFiles())
        sources.push_back({n, host::RealPath(ProjectFolder() + n)});
    std::string archive;
    // The archive is complete in memory before the target is touched, so an unreadable source
    // leaves an existing project file as it was.
    if (!PackLhaArchive(sources, archive, why)) return false;
    const std::string bytes =
        ProjectFileBytes(archive, GetVersionLine().view(), TextStore.DrawingHeader.Note);
    if (!WriteWhole(projectFile, bytes)) {
        why = "cannot write " + std::string(projectFile);
        return false;
    }
    return true;
}

int OpenProjectFile(std::string_view projectFile, std::string& why) {
    std::string bytes, archive;
    if (!ReadWhole(projectFile, bytes)) {
        why = "cannot read " + std::string(projectFile);
        return 58;
    }
    TFileNoteLines note;
    if (!SplitProjectFile(bytes, archive, note)) {
        why = "not a project file";
        return 58;
    }
    std::vector<TLhaFile> files;
    if (!UnpackLhaArchive(archive, files, why)) return -1;
    // Only now, with every file in hand, the old project goes.
    const std::string folder = ProjectFolder();
    ForceDirectoriesChecked(folder);
    DeleteFilesInFolder(folder);
    for (const TLhaFile& f : files) {
        // Unpacking has refused names with a separator or colon, and the repair adds neither, so
        // the joined path names a file directly in the project folder.
        if (!WriteWhole(folder + RepairedName(f.Name), f.Data)) {
            why = "cannot write " + RepairedName(f.Name);
            return -1;
        }
    }
    // The note in work is replaced last, only after the files have been written.
    for (int i = 0; i < kFileNoteLines; ++i) TextStore.DrawingHeader.Note[i] = note[i];
    return 0;
}

bool SaveProject() {
    // Comes before the folder is listed, so that the current state of the drawing goes into the
    // archive.
    SaveProjectDrawing();
    if (ProjectFiles().empty()) return false;
    ShowBarInfoText(Str255(TextStore.DrawingHeader.Note[0].view()));
    ShowStatusMessage(1, Str255("PROJECT ") + GetText(606, -30).view(), 274, 261);
    FrameServices.ShowProjectFolderList();
    Str255 path;
    FrameServices.ChooseFile(ReadGroupString(kProjectFileFolderGroup), ".PRO", 0, 1, path);
    // Stays false when the user cancels, the target is refused or the writing fails. Close and
    // open depend on this to keep the project.
    bool saved = false;
    if (!path.Empty()) {
        if (SameFolder(FolderOf(path.view()), ProjectFolder())) {
            // Refused before anything is written: a file the user keeps there stays as it is.
            ShowInfo(GetText(2311, -39) + "\r\n" + GetText(2312, -39).view());
        } else {
            WriteGroupString(kProjectFileFolderGroup, Str255(FolderOf(path.view())));
            std::string why;
            saved = SaveProjectFolder(path.view(), why);
            if (!saved) ShowArchiveError(why);
        }
    }
    FrameServices.CloseProjectFolderList();
    RestoreCommandBar();
    return saved;
}

void CloseProject() {
    SaveProjectDrawing();
    if (ProjectFiles().empty()) {
        DeleteFilesInFolder(ProjectFolder());
        return;
    }
    const int16_t answer = AskAboutProjectFolder();
    // Nothing is cleared unless the project was saved or the user chose to drop it.
    if (answer == 1 && !SaveProject()) return;
    if (answer != 1 && answer != 2) return;
    ResetDrawingData(0xFFFF);
    DeleteFilesInFolder(ProjectFolder());
    RefreshAllLayerCounts();
    ZoomToExtents(Str255(), 2);
}

void OpenProject() {
    SaveProjectDrawing();
    if (!ProjectFiles().empty()) {
        const int16_t answer = AskAboutProjectFolder();
        // As in closing, a save that was cancelled or failed ends the command. Answer 2 clears
        // nothing yet: the old files go only once OpenProjectFile has the new ones unpacked.
        if (answer == 1 && !SaveProject()) return;
        if (answer != 1 && answer != 2) return;
    }
    ShowStatusMessage(1, Str255("PROJECT ") + GetText(598, -30).view(), 274, 261);
    Str255 path;
    FrameServices.ChooseFile(ReadGroupString(kProjectFileFolderGroup), Str255(), 14, 0, path);
    if (path.Empty()) {
        RestoreCommandBar();
        return;
    }
    WriteGroupString(kProjectFileFolderGroup, Str255(FolderOf(path.view())));
    // Another extension is opened as a plain drawing, without emptying the project folder.
    if (Extension(path.view()) != ".PRO") {
        SharedDialogs.OpenDrawingFile(path, 0);
        RefreshAllLayerCounts();
        ZoomToExtents(Str255(), 2);
        RefreshGraphicsToolbar();
        return;
    }
    // Opening empties the project folder, so a project file lying in it would be deleted along
    // with the rest.
    if (SameFolder(FolderOf(path.view()), ProjectFolder())) {
        ShowInfo(GetText(2309, -39) + "\r\n" + GetText(2310, -39).view());
        return;
    }
    std::string why;
    const int refused = OpenProjectFile(path.view(), why);
    // This code is also the number of the text to show, so the reason in why is left aside; the
    // other refusals show why itself.
    if (refused == 58) {
        ShowInfo(GetText(58, -39));
    } else if (refused != 0) {
        ShowArchiveError(why);
    } else {
        // Set before the drawing is opened, because with several drawings in the project the user
        // is asked to choose one from this folder.
        WriteGroupString(kDrawingFolderGroup, Str255(ProjectFolder()));
        DrawCommandBar();
        OpenProjectDrawing();
    }
    RefreshGraphicsToolbar();
}

} // namespace vumo
