#include "text/TextServices.h"

#include "text/TextLineStore.h"
#include "text/TextWorkspace.h"

#include "platform/H3SYS.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCommandBar.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/GeneralSettings.h"
#include "state/ProgramState.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vumo {

std::vector<std::string> ReadHelpTopic(int16_t topic, std::string* title) {
    std::vector<std::string> lines;
    const Str255 name = Program.ProgramFolder + "H4HELP.TXT";
    if (!FileExistsChecked(name.view())) return lines;
    TTextFile t;
    AssignFileChecked(t, name.view());
    if (!ResetTextChecked(t)) return lines;
    char head[8];
    std::snprintf(head, sizeof head, "#%04d", static_cast<int>(topic));
    bool inTopic = false;
    while (!Eof(t)) {
        std::string line;
        ReadLnLongChecked(t, line);
        if (!line.empty() && line[0] == '#') {
            if (inTopic) break;
            inTopic = line.compare(0, 5, head) == 0;
            if (inTopic && title) *title = line;
            continue;
        }
        if (inTopic) lines.push_back(line);
    }
    CloseFileChecked(t);
    return lines;
}

void ShowHelpTopic(int16_t topic) {
    std::string title;
    std::vector<std::string> lines = ReadHelpTopic(topic, &title);
    if (lines.empty()) {
        ShowInfo("Help not found!");
        return;
    }
    if ((ReadGroup<TGeneralSettings>().StartAndHelpOptions & 1) == 0) {
        // The list window; include lines are not expanded in this version and are left out.
        std::vector<ShortString<100>> shown;
        for (const auto& l : lines) {
            if (!l.empty() && l[0] == '$') continue;
            if (shown.size() == kListWindowLines - 1) break;
            shown.emplace_back(std::string_view(l).substr(0, 100));
        }
        InitListWindow(Str255(std::string_view(title).substr(0, 255)),
                       static_cast<int32_t>(shown.size()), shown.data());
        ShowFensterModal(0);
        FreeListWindow();
        return;
    }
    // The text viewer is not part of this version: the topic is shown in a box.
    // The display marks of a line (highlight, fixed font, popup end) are left out of the box.
    std::string text;
    for (auto& l : lines) {
        if (!l.empty() && (l[0] == '!' || l[0] == '%')) l.erase(0, 1);
        if (l == "|" || (!l.empty() && (l[0] == '&' || l[0] == '$'))) continue;
        if (!text.empty()) text += "\r\n";
        text += l;
    }
    AskMessageBoxLong(GetProductName(), text.c_str(), MbOk);
}

void OpenHelpPopup(int16_t topic, THelpPopup& help, uint8_t) {
    help.open = 0;
    // The popup shows the topic's first lines without their display marks.
    std::vector<Str255> lines;
    for (auto& l : ReadHelpTopic(topic)) {
        if (!l.empty() && (l[0] == '!' || l[0] == '%')) l.erase(0, 1);
        if (l == "|" || (!l.empty() && (l[0] == '&' || l[0] == '$'))) continue;
        lines.emplace_back(std::string_view(l).substr(0, 60));
        if (lines.size() == 12) break;
    }
    while (!lines.empty() && lines.back().Empty()) lines.pop_back();
    if (lines.empty()) return;
    int16_t width = 0;
    for (const Str255& l : lines) width = std::max(width, TextWidthSmall(l));
    width = static_cast<int16_t>(width + 16);
    const int16_t height = static_cast<int16_t>(16 * lines.size() + 8);
    // Left of the mouse, since the menus lie at the right edge; right of it when there is no room.
    TPopupWindow& p = help.popup;
    p.x2 = static_cast<int16_t>(Cursor.MouseX - 12);
    p.x1 = static_cast<int16_t>(p.x2 - width);
    if (p.x1 < 0) {
        p.x1 = static_cast<int16_t>(Cursor.MouseX + 16);
        p.x2 = static_cast<int16_t>(p.x1 + width);
    }
    p.y1 = static_cast<int16_t>(std::min<int>(Cursor.MouseY + 4, Win.ScreenMaxY - height - 1));
    p.y2 = static_cast<int16_t>(p.y1 + height);
    p.lineCount = static_cast<int16_t>(height / 16 + 1);
    p.cellAligned = 0;
    HideMouseCursor();
    OpenPopup(p);
    DrawFramedBox(p.x1, p.y1, p.x2, p.y2, RgbColour(255, 255, 225));
    SetDrawMode(0);
    SetPenAndTextRgb(0);
    for (size_t i = 0; i < lines.size(); ++i)
        DrawTextSmall(static_cast<int16_t>(p.x1 + 8), static_cast<int16_t>(p.y1 + 6 + 16 * i),
                      lines[i]);
    help.open = 1;
}

void CloseHelpPopup(THelpPopup& help) {
    if (!help.open) return;
    ClosePopup(help.popup);
    help.open = 0;
}

void ShowHelp(int16_t topic) {
    ShowHelpTopic(topic);
}
void ShowHelpByNumber(int16_t number) {
    ShowHelpTopic(number);
}

void ShowCurrentCommandHelp() {
    ShowHelpTopic(static_cast<int16_t>(Program.CurrentCommand));
    Win.RawMouseX = 0;
}

void ViewTextFileIfPresent(const Str255& name) {
    if (!FileExistsChecked(name.view())) return;
    TTextFile t;
    AssignFileChecked(t, name.view());
    if (!ResetTextChecked(t)) return;
    std::string text;
    while (!Eof(t) && text.size() < 1000) {
        std::string line;
        ReadLnLongChecked(t, line);
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    CloseFileChecked(t);
    AskMessageBoxLong(GetProductName(), text.c_str(), MbOk);
}

void OpenSystemTextFile() {
    ReportFeatureMissing(3098);
}

void LoadCurrentTextLine(int16_t n) {
    TextStore.CurrentTextObject = static_cast<uint16_t>(std::max<int16_t>(n, 1));
    LoadTextHeader();
    const int32_t pos = kTextHeaderSize + TextLineOffset(TextStore.CurrentTextObject - 1);
    TTextLine& line = TextStore.TextFontRecord;
    if (FileSizeBytes(TextLineFileName().view()) >= pos + kTextLineSize &&
        TextStore.CurrentTextObject <= TextStore.DrawingHeader.LineCount) {
        LoadTextLineParams(TextStore.CurrentTextObject, line);
        std::string bytes;
        if (LoadBytes(TextLineFileName().view(), bytes) &&
            bytes.size() >= static_cast<size_t>(pos + kTextLineSize))
            std::memcpy(static_cast<void*>(&line.Frame), bytes.data() + pos + 160,
                        sizeof line.Frame);
        return;
    }
    // The line's slot holds the default line; the count is not raised.
    SetDefaultTextLine(line);
    ClearTextLineExtra(line.Frame);
    WriteTextLine(TextStore.CurrentTextObject, line, line.Frame);
}
void CountDamagedTextRecords(int32_t& count) {
    CheckTextLineStore(count);
}
void DropSignLayout() {}
void LogTextSettings() {
    JournalTextStyle();
}

void NewSeriesSignCommand() {
    ReportFeatureMissing(36);
}
void NewSignCommand(int16_t) {
    ReportFeatureMissing(37);
}
void MarkSearchCommand() {
    ReportFeatureMissing(41);
}
void SignMarkCommand(int16_t) {}
void TypePlateCommand() {
    ReportFeatureMissing(1318);
}
void RunSignWorkspace() {
    if (Program.CurrentCommand != 9920) {
        ReportFeatureMissing(Program.CurrentCommand);
        return;
    }
    Program.MainFrameActive = 0;
    Program.Workspace = 5;
    RedrawGraphicsToolbar();
    EnterTextWorkspace();
    Program.Workspace = 0;
    RedrawGraphicsToolbar();
    Program.MainFrameActive = 1;
}
void GraphicTextCommand() {
    ReportFeatureMissing(1383);
}

bool ChooseLayer(int16_t& layer) {
    const int16_t active = LayerFiles.ActiveLayer;
    LayerFiles.ActiveLayer = std::clamp<int16_t>(layer, 0, LayerFiles.HighestLayer);
    const int16_t picked = PickLayerFromList(1511, layer);
    LayerFiles.ActiveLayer = active;
    if (picked < 0) return false;
    layer = picked;
    return true;
}

} // namespace vumo
