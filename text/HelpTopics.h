// Help topics by number from the help file "H4HELP.TXT" (a line "#" and four digits opens a
// topic; the topic number is usually the command number): shown in the text viewer or the list
// window, or as a small help popup beside the mouse that the caller closes again.
#pragma once

#include "platform/D_Fenster.h"
#include "state/ShortString.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

constexpr int kHelpTopicLines = 800;

// A help popup owned by the caller: open while its flag is set.
struct THelpPopup {
    TPopupWindow popup;
    uint8_t open = 0;
};

// One topic of a help file: its header line and its lines (at most 800 of 100 characters); false
// when the file cannot be read or has no such topic.
bool ReadHelpTopic(std::string_view file, int16_t topic, std::string& title,
                   std::vector<std::string>& lines);
// The lines of a topic with its include lines ("$" and a topic number) replaced by the lines of
// those topics of "H4HELP.TXT", one level deep; at most 801 lines.
std::vector<std::string> ExpandHelpIncludes(const std::vector<std::string>& lines);
// The title of a topic's header line: characters 7 to 24, trailing blanks removed.
std::string HelpTopicTitle(std::string_view header);

void ShowHelpTopic(int16_t topic);
inline void ShowHelp(int16_t topic) {
    ShowHelpTopic(topic);
}
void ShowHelpForCommand(int16_t number, bool show);
void ShowHelpByNumber(int16_t number);
void ShowHelpForCurrentCommand();
// Installed as the help hook: the topic of the current command word.
inline void ShowCurrentCommandHelp() {
    ShowHelpForCurrentCommand();
}
// The lines of a topic of "H4HELP.TXT", each followed by CR LF; "no data" when there is none.
std::string GetHelpTopicText(int16_t topic);

// The popup's rows and width as the topic gives them: the lines up to the first empty or "|"
// line, and whether further lines follow (shown as a note).
struct THelpPopupLayout {
    std::vector<std::string> rows;
    bool more = false;
    int16_t width = 0;
};
THelpPopupLayout LayoutHelpPopup(const std::string& title, const std::vector<std::string>& lines);
// Opens the popup of a topic beside the mouse, or at the top right with atTopRight; it stays
// open (redrawn after repaints) until CloseHelpPopup. Not opened when the topic has no row.
void OpenHelpPopup(int16_t topic, THelpPopup& help, uint8_t atTopRight);
void CloseHelpPopup(THelpPopup& help);
bool HelpPopupsEnabled();

} // namespace vumo
