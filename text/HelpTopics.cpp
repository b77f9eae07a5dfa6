/*
 * Finds numbered topics in a help text file and presents them through the text viewer, a modal
 * list window or a small popup. Each path starts with ReadHelpTopic, which scans the file afresh,
 * so no topic text is kept between calls. ShowHelpTopic expands include lines and then chooses
 * viewer or list by a settings bit, while the popup path takes the lines as read and passes them
 * through LayoutHelpPopup. A popup outlives the call that opened it, so its THelpPopup record must
 * be kept and handed to CloseHelpPopup.
 */
#include "text/HelpTopics.h"

#include "platform/H3SYS.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCursor.h"
#include "platform/HMessages.h"
#include "state/GeneralSettings.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/PlainText.h"
#include "text/TextViewer.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/Extents.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/PathSearch.h"
#include "vectordata/Paths.h"
#include "vectordata/QuietFiles.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewFiles.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cstdlib>

namespace vumo {

namespace {

constexpr const char* kHelpFile = "H4HELP.TXT";
constexpr const char* kFallbackHelpFile = "H4Helpde.txt";
// Vertical step of the popup rows in pixels; the popup height and the number of rows that fit the
// screen both derive from it.
constexpr int16_t kPopupRow = 14;

Str255 ProgramFile(const char* name) {
    return Program.ProgramFolder + name;
}

// The topic number of a header line, -1 when characters 2-5 are no number.
int TopicNumberOf(std::string_view line) {
    // The length test keeps the digit loop inside the line. Text after the fourth digit is
    // ignored, so "#0123 Print" gives 123.
    if (line.size() < 5 || line[0] != '#') return -1;
    int value = 0;
    for (size_t i = 1; i < 5; ++i) {
        const char c = line[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

std::string HelpTopicTitle(std::string_view header) {
    // substr throws when its start lies past the end, hence the length test; a header of six
    // characters or fewer has an empty title.
    std::string t(header.size() > 6 ? header.substr(6, 18) : std::string_view());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
}

bool ReadHelpTopic(std::string_view file, int16_t topic, std::string& title,
                   std::vector<std::string>& lines) {
    // Both results are cleared before the file is touched. ShowHelpTopic relies on this when it
    // reads the fallback file into the same variables.
    lines.clear();
    title.clear();
    std::string bytes;
    if (!FileExistsChecked(file) || !LoadBytes(file, bytes)) return false;
    bool inTopic = false, found = false;
    for (std::string& line : SplitFileLines(bytes)) {
        if (!line.empty() && line[0] == '#') {
            // The next header line ends the topic whatever follows the "#", so of two topics with
            // the same number only the first is read.
            if (inTopic) break;
            if (TopicNumberOf(line) == topic) {
                inTopic = found = true;
                title = line;
            }
            continue;
        }
        // The last line of the file belongs to its topic as every other line does.
        if (!inTopic) continue;
        if (static_cast<int>(lines.size()) >= kHelpTopicLines) break;
        if (line.size() > 100) line.resize(100);
        lines.push_back(std::move(line));
    }
    // True also for a header without lines, which is why callers that need text test lines.empty()
    // as well.
    return found;
}

std::vector<std::string> ExpandHelpIncludes(const std::vector<std::string>& lines) {
    const bool any = std::any_of(lines.begin(), lines.end(),
                                 [](const std::string& l) { return !l.empty() && l[0] == '$'; });
    if (!any) return lines;
    std::vector<std::string> out;
    const Str255 help = ProgramFile(kHelpFile);
    for (const std::string& line : lines) {
        if (out.size() >= kListWindowLines) break;
        if (line.empty() || line[0] != '$') {
            out.push_back(line);
            continue;
        }
        // A number that does not read, 0, 9999 and above, or a missing topic: the line goes.
        const std::string digits = line.substr(1, 4);
        char* end = nullptr;
        const long n = std::strtol(digits.c_str(), &end, 10);
        if (digits.empty() || *end != '\0' || n <= 0 || n >= 9999) continue;
        std::string title;
        std::vector<std::string> included;
        if (!ReadHelpTopic(help.view(), static_cast<int16_t>(n), title, included)) continue;
        for (std::string& l : included) {
            if (out.size() >= kListWindowLines) break;
            // Included lines go straight to the output and are not examined for "$" again, so two
            // topics that include each other cannot loop.
            out.push_back(std::move(l));
        }
    }
    return out;
}

void ShowHelpTopic(int16_t topic) {
    HideMouseCursor();
    std::string title;
    std::vector<std::string> lines;
    const Str255 help = ProgramFile(kHelpFile), fallback = ProgramFile(kFallbackHelpFile);
    // The fallback is read when the topic is missing and also when it has no lines. Title and
    // lines then both come from the fallback file.
    if (!ReadHelpTopic(help.view(), topic, title, lines) || lines.empty())
        ReadHelpTopic(fallback.view(), topic, title, lines);
    if (lines.empty()) {
        title.clear();
        lines = {"Help not found!"};
    }
    // Runs after the fallback, and looks up includes in kHelpFile even when the topic itself came
    // from the fallback file.
    lines = ExpandHelpIncludes(lines);
    if (ReadGroup<TGeneralSettings>().StartAndHelpOptions & HelpInTextViewer) {
        // In the text viewer: the title, then the lines without their display marks.
        std::string text = HelpTopicTitle(title) + "\r\n";
        for (const std::string& l : lines) {
            // Lines marked "&" are left out whole, while "!", "%" and "|" lose just the mark:
            // "!Note" becomes "Note".
            if (!l.empty() && l[0] == '&') continue;
            const bool marked = !l.empty() && (l[0] == '!' || l[0] == '%' || l[0] == '|');
            text += (marked ? l.substr(1) : l) + "\r\n";
        }
        const Str255 file = WorkFile(kHelpTopicFile);
        SaveBytes(file.view(), text.data(), text.size());
        ViewTextFile(ExpandPath(file.view()).view());
        // The current command is zeroed on the viewer route; the list route below has no such
        // step.
        Program.CurrentCommand = 0;
        return;
    }
    std::vector<ShortString<100>> shown;
    for (const std::string& l : lines) {
        if (shown.size() >= kListWindowLines) break;
        shown.emplace_back(std::string_view(l).substr(0, 100));
    }
    // The list gets a pointer into shown, which lives until after FreeListWindow, so the pointer
    // holds for the whole modal run. Display marks are passed on unchanged.
    InitListWindow(Str255(std::string_view(title).substr(0, 255)),
                   static_cast<int32_t>(shown.size()), shown.data());
    ShowFensterModal(0);
    FreeListWindow();
}

void ShowHelpForCommand(int16_t number, bool show) {
    if (!show) return;
    ShowHelpTopic(number);
    Win.RawMouseX = 0;
}

void ShowHelpByNumber(int16_t number) {
    ShowHelpForCommand(number, true);
}

void ShowHelpForCurrentCommand() {
    ShowHelpForCommand(static_cast<int16_t>(Program.CurrentCommand), true);
}

std::string GetHelpTopicText(int16_t topic) {
    std::string title;
    std::vector<std::string> lines;
    // A topic that exists but has no lines gives an empty string, not "no data". Marks and include
    // lines stay in the text.
    if (!ReadHelpTopic(ProgramFile(kHelpFile).view(), topic, title, lines)) return "no data";
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

// ---- The help popup ------------------------------------------------------------------------

THelpPopupLayout LayoutHelpPopup(const std::string& title, const std::vector<std::string>& lines) {
    THelpPopupLayout layout;
    // The title counts towards the width but is not put among the rows.
    int width = TextWidthSmall(Str255("'" + HelpTopicTitle(title) + "'")) + 48;
    width = std::max(width, 208);
    // The entry after the last line counts as an empty line: it ends the text.
    size_t end = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (!l.empty() && l[0] == '&') continue;
        if (l.empty() || l[0] == '|') {
            end = i;
            break;
        }
        layout.rows.push_back(l);
        // "%" lines are measured at 8 pixels a character without the mark, so "%abcd" needs 32;
        // the others are measured in the small font. l[0] is valid because an empty line has
        // already ended the loop.
        width = std::max<int>(width, l[0] == '%' ? 8 * static_cast<int>(l.size() - 1)
                                                 : TextWidthSmall(Str255(l)));
    }
    // Of three lines with the second empty, end is 1 and 2 < 3 reports more. If no line ends the
    // text, end is 3 and nothing follows.
    layout.more = end + 1 < lines.size();
    layout.width = static_cast<int16_t>(width);
    return layout;
}

void OpenHelpPopup(int16_t topic, THelpPopup& help, uint8_t atTopRight) {
    // Cleared before the early returns, so CloseHelpPopup ignores a popup that was not opened. A
    // popup still open must be closed before its record is passed in again, or it is lost.
    help.open = 0;
    help.popup.lineCount = 0;
    std::string title;
    std::vector<std::string> lines;
    if (!ReadHelpTopic(ProgramFile(kHelpFile).view(), topic, title, lines) || lines.empty()) return;
    const THelpPopupLayout layout = LayoutHelpPopup(title, lines);
    int rows = static_cast<int>(layout.rows.size()) + (layout.more ? 1 : 0);
    if (rows == 0) return;
    HideMouseCursor();
    const int screenRows = (Win.ScreenMaxY + 1) / kPopupRow;
    // With ScreenMaxY 1079 there are 77 screen rows and the limit is 40; with 599 there are 42 and
    // the limit is 38.
    rows = std::min(rows, screenRows > 44 ? 40 : screenRows - 4);
    const int width = std::min<int>(layout.width, Win.ScreenMaxX - 8);
    const int w = width + 16, h = rows * kPopupRow + 13;
    int x = 0, y = 0;
    if (atTopRight) {
        x = Win.ScreenMaxX - width;
        y = 64;
    } else {
        x = std::max(0, Cursor.MouseX - width);
        y = Cursor.MouseY + 32;
        // A popup that would pass the bottom of the graphic area moves above the mouse instead.
        if (y + h > ScreenLayout.GraphicArea.bottom) y = Cursor.MouseY - 32 - h;
    }
    TPopupWindow& p = help.popup;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    p.x1 = static_cast<int16_t>(std::clamp(x, 0, std::max(0, Win.ScreenMaxX - w)));
    p.y1 = static_cast<int16_t>(std::max(0, y));
    p.x2 = static_cast<int16_t>(std::min<int>(p.x1 + w - 1, Win.ScreenMaxX));
    p.y2 = static_cast<int16_t>(std::min<int>(p.y1 + h - 1, Win.ScreenMaxY));
    // Counted in steps of 16 pixels, not popup rows: ten rows are 153 pixels high and give 10. The
    // value is at least 1, which CloseHelpPopup tests.
    p.lineCount = static_cast<int16_t>((p.y2 - p.y1) / 16 + 1);
    p.cellAligned = 0;
    OpenPopup(p);
    DrawSunkenPanel(p.x1, p.y1, p.x2, p.y2);
    ShowProgramPicture(p.x1, p.y1, p.x2, p.y2, Str255("_TolvanG.BMP"), 2.8f, 97, 60, 6);
    SetDrawMode(0);
    SetBackgroundOpaque(false);
    const int16_t tx = static_cast<int16_t>(p.x1 + 8);
    int16_t ty = static_cast<int16_t>(p.y1 + 8);
    // The last row is kept for the note when more text follows.
    const int shownRows = rows - (layout.more ? 1 : 0);
    for (int i = 0; i < shownRows && i < static_cast<int>(layout.rows.size()); ++i) {
        const std::string& l = layout.rows[static_cast<size_t>(i)];
        if (l[0] == '!') {
            SetColour(12);
            DrawTextSmall(tx, ty, Str255(l.substr(1)));
        } else if (l[0] == '%') {
            SetColour(274);
            DrawTextAt(tx, ty, Str255(l.substr(1)));
        } else {
            SetColour(274);
            DrawTextSmall(tx, ty, Str255(l));
        }
        ty = static_cast<int16_t>(ty + kPopupRow);
    }
    if (layout.more) {
        SetColour(12);
        DrawTextSized(tx, ty, GetText(3111, -39), 6, 12);
    }
    help.open = 1;
}

void CloseHelpPopup(THelpPopup& help) {
    // Resetting both fields afterwards makes a second call do nothing.
    if (help.open && help.popup.lineCount > 0) ClosePopup(help.popup);
    help.popup.lineCount = 0;
    help.open = 0;
}

bool HelpPopupsEnabled() {
    return ReadGroup<TGeneralSettings>().HelpPopups != 0;
}

} // namespace vumo
