/*
 * Puts text files into the editor form and moves text between files and lists of lines. The
 * routines that open a file all end in ShowTextFileViewer, which dims the screen, fills the form's
 * parameters with captions from the message files, runs the form and undims again.
 * EditTextLinesAsPlainText wraps that in an export before and an import after, so the sign's lines
 * can be edited as a text file. The remaining routines need no form: they split strings at a
 * separator, rewrite a separated file with one part to a line, and look for a program in the
 * Windows folder.
 */
#include "text/TextViewer.h"

#include "platform/FrameServices.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_areas.h"
#include "platform/H3SYS_services.h"
#include "platform/HMessages.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/PlainText.h"
#include "text/TextEdit.h"
#include "text/TextFrameHooks.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/ImportFiles.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Paths.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/Undo.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>

namespace vumo {

namespace {

// A message cut to its length, trailing blanks removed.
std::string Message(int16_t n, int16_t length) {
    return std::string(TrimTrailingSpaces(GetText(n, length).view()).view());
}

} // namespace

void TextViewerRect(int16_t w, int16_t n, int32_t& left, int32_t& top, int32_t& width,
                    int32_t& height) {
    // The main window's own edges lie at 0, 0 of the screen here.
    const TAreaRecord& g = ScreenLayout.GraphicArea;
    // A character counts as 8 pixels and a line as 16. With w = 75 the form is 600 wide and starts
    // 601 left of the side panel; on a narrow screen the left edge stops at 0.
    left = std::max<int32_t>(0, ScreenLayout.SidePanelLeft - 8 * w - 1);
    width = std::min<int32_t>(Win.ScreenMaxX, 8 * w);
    top = std::max<int32_t>(g.top + 4, 20);
    // Without a line count the form reaches 20 pixels below the graphic area; n = 10 gives 160,
    // but no more than the screen has left under the top edge.
    height = n < 1 ? g.bottom - top + 20 : std::min<int32_t>(Win.ScreenMaxY - top, 16 * n);
}

bool ShowTextFileViewer(std::string_view file, int16_t w, int16_t n) {
    DimScreen(80);
    TTextEditorParams p;
    // The texts are held in named locals because the parameters are filled from c_str(): the
    // characters must live until the form has returned.
    const std::string caption = Message(1651, 16) + " - [" + std::string(file) + "]";
    const std::string path(file);
    p.Caption = caption.c_str();
    p.FileName = path.c_str();
    p.FontName = "Courier New";
    p.FontSize = -12; // the form keeps its own size
    TextViewerRect(w, n, p.Left, p.Top, p.Width, p.Height);
    struct Caption {
        int16_t message, length;
    };
    // One pair per menu item, in the order of the form's item index: the message number and the
    // length it is cut to.
    static constexpr Caption kCaptions[MenuItemCount] = {
        {692, 19},  {747, 8},   {598, 29},  {597, 29},  {0, 0},     {0, 0},
        {3369, 20}, {3370, 20}, {3371, 20}, {3372, 20}, {3373, 20}, {3374, 20},
        {3375, 20}, {3376, 20}, {3377, 20}, {3378, 20}, {3379, 20}};
    std::string captions[MenuItemCount];
    for (int i = 0; i < MenuItemCount; ++i) {
        // Printer setup and print keep the form's own captions.
        if (kCaptions[i].message == 0) continue;
        captions[i] = Message(kCaptions[i].message, kCaptions[i].length);
        p.MenuCaptions[i] = captions[i].c_str();
    }
    // The filter alternates description and pattern, separated by bars, as Windows file dialogs
    // expect.
    const std::string closeCaption = Message(3380, 20), closeQuestion = Message(3381, 39),
                      errorCaption = Message(3382, 20), loadError = Message(3383, 20),
                      saveError = Message(3384, 20),
                      filter = Message(3385, 20) + " (*.txt)|*.txt|" + Message(3386, 20) + "|*.*";
    p.CloseCaption = closeCaption.c_str();
    p.CloseQuestion = closeQuestion.c_str();
    p.ErrorCaption = errorCaption.c_str();
    p.LoadError = loadError.c_str();
    p.SaveError = saveError.c_str();
    p.Filter = filter.c_str();
    const bool modified = RunTextEditorForm(p);
    UndimScreen();
    PumpAndUpdateButtons();
    return modified;
}

bool ViewTextFile(std::string_view file) {
    return ShowTextFileViewer(file, 75, 0);
}

// Six rows are added to the text's own: 10 lines give 16 rows. The cap of 100 is applied before
// the cast, so a count of 100000 cannot wrap in 16 bits.
bool ViewTextFileSized(int16_t w, int32_t lines, std::string_view file) {
    return ShowTextFileViewer(file, w, static_cast<int16_t>(std::min<int32_t>(lines + 6, 100)));
}

void ViewTextFileIfPresent(const Str255& file) {
    if (!FileExistsChecked(file.view())) return;
    ViewTextFile(ExpandPath(file.view()).view());
}

// Group string 11 holds the folder where the file dialog starts. An unknown kind, or a dialog that
// leaves the name empty, opens nothing.
void OpenSystemTextFile(int16_t kind) {
    const Str255 folder = ReadGroupString(11);
    Str255 name;
    switch (kind) {
    case 0:
        FrameServices.ChooseFile(folder, ".*", 10, 0, name);
        break;
    case 2:
        name = kLayerListingFile;
        break;
    case 5:
        name = "MENUREC.TXT";
        break;
    default:
        return;
    }
    if (name.Empty()) return;
    // Only a chosen file names a folder to remember; the work files would empty it.
    if (kind == 0) WriteGroupString(11, PathDirectory(name.view()));
    if (kind != 0) {
        name = WorkFile(name.view());
        // A work file not yet written is created empty, so the viewer has a file to open.
        if (!FileExistsChecked(name.view())) CreateEmptyFile(name.view());
    }
    ViewTextFile(ExpandPath(name.view()).view());
}

// Export and import must get the same numbered flag, as the second reads what the first wrote. The
// lines are taken back even when the form reports no change.
void EditTextLinesAsPlainText(bool numbered) {
    const Str255 store = TextLineFileName();
    const int32_t count = ExportTextLines(store.view(), numbered);
    ViewTextFileSized(75, count, ExpandPath(WorkFile(kPlainTextFile).view()).view());
    ImportTextLines(store.view(), true, numbered, kMaxTextLines - 1, 0);
}

std::vector<std::string> SplitAtChar(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : text) {
        if (c != separator) {
            // Characters beyond 255 are dropped, not carried into the next part.
            if (current.size() < 255) current += c;
            continue;
        }
        parts.push_back(current);
        current.clear();
        // Checked after the push, so the 41st part is still kept and the rest of the text is
        // dropped. Empty parts in the middle stay: "a;;b" gives "a", "" and "b".
        if (parts.size() > 40) return parts;
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

// With the lines "a;b" and "c" and the record line "*" the target holds a, b, *, c, *. An empty
// source line adds just the record line. The target is written once at the end, so a source that
// fails to load leaves it untouched.
void ConvertSeparatedFile(std::string_view source, std::string_view target, char separator,
                          std::string_view recordLine) {
    std::string bytes;
    if (!FileExistsChecked(source) || !LoadBytesUpTo(source, bytes, kMaxImportFileBytes)) return;
    std::string out;
    for (const std::string& line : SplitFileLines(bytes)) {
        for (const std::string& part : SplitAtChar(line, separator)) out += part + "\r\n";
        if (!recordLine.empty()) out += std::string(recordLine) + "\r\n";
    }
    SaveBytes(target, out.data(), out.size());
}

void FindWriteExe(Str255& path) {
    Str255 windows = GetWindowsDir();
    if (windows.Empty()) return;
    // Added only where missing, since a root folder already ends in a backslash.
    if (windows.view().back() != '\\') windows += '\\';
    for (const char* sub : {"", "SYSTEM32\\", "SYSTEM\\"}) {
        const Str255 candidate = windows + sub + "WRITE.EXE";
        if (FileExistsChecked(candidate.view())) {
            path = candidate;
            return;
        }
    }
}

} // namespace vumo
