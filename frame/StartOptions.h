// Start options and help pages.
#pragma once

#include "platform/WindowTitle.h"
#include "state/ShortString.h"

namespace vumo {

// Command 7901: program-wide options, help, the journal and the maker's web pages.
void RunStartOptions();
// The menu itself; true when the menus must be rebuilt (language changed, settings reset).
bool StartOptionsMenu();
// The texts of the menu's entries, the heading first, in the interface's language.
void StartOptionsTexts(bool startSelectionOn, Str255 (&texts)[10]);
// Command 7940: the manual page of the language in the browser.
void ShowHelpPage();
// A file of the help folder in the browser, or a box naming the folder when it is missing.
void ShowHelpFile(const Str255& name);
// Asks the desktop to open a file or web address; an empty name does nothing.
void OpenWithShell(const Str255& name);

} // namespace vumo
