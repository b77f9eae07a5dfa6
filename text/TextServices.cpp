#include "text/TextServices.h"

#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/HMessages.h"

#include <cstdio>

namespace vumo {

std::vector<std::string> ReadHelpTopic(int16_t topic) {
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
            continue;
        }
        if (inTopic) lines.push_back(line);
    }
    CloseFileChecked(t);
    return lines;
}

void ShowHelpTopic(int16_t topic) {
    std::vector<std::string> lines = ReadHelpTopic(topic);
    if (lines.empty()) {
        ShowInfo("Help not found!");
        return;
    }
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

void ShowHelp(int16_t topic) { ShowHelpTopic(topic); }
void ShowHelpByNumber(int16_t number) { ShowHelpTopic(number); }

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

void OpenSystemTextFile() { ReportFeatureMissing(3098); }

// The text-line store is not part of this version yet: there are no text lines to load.
void LoadCurrentTextLine(int16_t) {}
void LoadDefaultTextLine() {}
void LoadTextHeader() {}
void CountDamagedTextRecords(int32_t& count) { count = 0; }
void DropSignLayout() {}
void LogTextSettings() {}

void NewSeriesSignCommand() { ReportFeatureMissing(36); }
void NewSignCommand(int16_t) { ReportFeatureMissing(37); }
void MarkSearchCommand() { ReportFeatureMissing(41); }
void SignMarkCommand(int16_t) {}
void TypePlateCommand() { ReportFeatureMissing(1318); }
void RunSignWorkspace() { ReportFeatureMissing(Program.CurrentCommand); }
void GraphicTextCommand() { ReportFeatureMissing(1383); }

} // namespace vumo
