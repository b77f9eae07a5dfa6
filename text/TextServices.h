// Text, signs and scales: the services the frame calls. Help topics are shown from the help
// text file; the sign, series and type plate commands are not part of this version yet.
#pragma once

#include "fonts/HZE_layout.h"
#include "platform/D_Fenster.h"
#include "state/ShortString.h"
#include "text/TextLineStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vumo {

// A small popup with the text of a help topic, shown near the mouse while it rests on a menu
// entry; open until CloseHelpPopup.
struct THelpPopup {
    TPopupWindow popup;
    uint8_t open = 0;
};

// The working drawing's header in memory (the store keeps it).
inline TTextHeader& DrawingHeader() {
    return TextStore.DrawingHeader;
}

// The lines of help topic n of "H4HELP.TXT"; empty when the topic is missing.
// title, when given, receives the topic's header line.
std::vector<std::string> ReadHelpTopic(int16_t topic, std::string* title = nullptr);
void ShowHelpTopic(int16_t topic);
// Opens the popup of a topic near the mouse; the open flag stays clear when the topic has no
// text. mode is 0.
void OpenHelpPopup(int16_t topic, THelpPopup& help, uint8_t mode);
void CloseHelpPopup(THelpPopup& help);
void ShowHelp(int16_t topic);
void ShowHelpByNumber(int16_t number);
// Installed as the help hook: the topic of the current command word.
void ShowCurrentCommandHelp();
void ViewTextFileIfPresent(const Str255& name);
// The layer list in pick mode starting at the given layer (shown as the active one while the
// list runs); true and the picked layer in place when one was picked.
bool ChooseLayer(int16_t& layer);
void OpenSystemTextFile(); // 3098

void LoadCurrentTextLine(int16_t n);
void CountDamagedTextRecords(int32_t& count);
void DropSignLayout();
void LogTextSettings();

void NewSeriesSignCommand();       // 36
void NewSignCommand(int16_t mode); // 37
void MarkSearchCommand();          // 41
void SignMarkCommand(int16_t layer);
void TypePlateCommand();   // 1318
void RunSignWorkspace();   // 1319, 1381, 1382, 1384, 9912, 9920
void GraphicTextCommand(); // 1383

} // namespace vumo
