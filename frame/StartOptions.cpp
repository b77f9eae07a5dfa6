/*
 * Runs the program's options menu in a loop and opens help and web pages through the desktop.
 * RunStartOptions starts StartOptionsMenu, which carries out the chosen entry and shows the menu
 * again until an entry or a closing result ends it. Its return value gathers over all rounds
 * whether the menu line and main screen need rebuilding. Help pages pass from ShowHelpPage through
 * ShowHelpFile to OpenWithShell, while web addresses go to OpenWithShell directly.
 */
#include "frame/StartOptions.h"

#include "frame/HMenue.h"
#include "frame/Languages.h"
#include "frame/ParamLoad.h"
#include "frame/PerformanceIndex.h"
#include "frame/ScreenFrame.h"
#include "frame/StartScreen.h"
#include "frame/pVumo.h"
#include "platform/H3SYS.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HTrack.h"
#include "state/GeneralSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "text/TextServices.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

namespace vumo {

namespace {

// The manual pages in the help folder and the maker's web pages.
constexpr const char* kManualGerman = "Vumo_Handbuch.html";
constexpr const char* kManualEnglish = "Vumo_Manual.html";
constexpr const char* kStartPage = "https://www.vumo.example/";
constexpr const char* kOffersPage = "https://www.vumo.example/angebote";

// The trailing separator is part of the result, so callers append a file name as it is.
Str255 HelpFolder() {
    return Program.ProgramFolder + "help\\";
}

// Factory settings: the parameter file and the text settings are emptied, so that loading them
// builds and saves the defaults.
bool ResetParameters() {
    // Answering no leaves both files untouched and reports no change.
    if (!AskYesNo(GetText(2635, -39) + "\r\n" + GetText(1019, -39))) return false;
    for (const char* name : {"Vumo.PAR", kScaleFile})
        CreateEmptyFile((Program.WorkFolder + name).view());
    LoadParamFile();
    RedrawViewKind(2);
    return true;
}

} // namespace

void OpenWithShell(const Str255& name) {
    if (name.Empty()) return;
    // The desktop's opener plays the part of the shell's "open" verb.
    RunProgram(Str255("xdg-open \"") + name.view() + "\"");
}

void ShowHelpFile(const Str255& name) {
    const Str255 path = HelpFolder() + name.view();
    if (FileExistsChecked(path.view())) {
        OpenWithShell(path);
        return;
    }
    ShowInfo(GetText(3900, -39) + "\r\n" + GetText(3901, -39) + "\r\n" + GetText(3902, -39) +
             "\r\n" + ShownPath(HelpFolder().view()).view());
}

void ShowHelpPage() {
    // Language numbers 0 and 1 get the German manual; 2 and above get the English one.
    ShowHelpFile(Params.LanguageNumber <= 1 ? kManualGerman : kManualEnglish);
}

// The entry at index k belongs to menu result k + 1, so the order here must match the switch in
// StartOptionsMenu. Index 1 carries the on or off word, trimmed so that the full stop follows it
// directly.
void StartOptionsTexts(bool startSelectionOn, Str255 (&texts)[10]) {
    const bool on = startSelectionOn;
    const Str255 read[10] = {
        GetText(1251, -20),
        GetText(1155, -39) + " " + TrimTrailingSpaces(GetText(on ? 363 : 364, -8).view()) + ".",
        GetText(2636, -39),
        GetText(2837, -39),
        GetText(1008, -39),
        GetText(4407, -39),
        GetText(1716, -39),
        GetText(3530, -39),
        GetText(4024, -39),
        GetText(4408, -39),
    };
    std::copy(std::begin(read), std::end(read), std::begin(texts));
}

bool StartOptionsMenu() {
    bool changed = false;
    TIconMenu menu;
    ShortString<39> lines[11];
    PrepareStartMenu(menu, lines, 32, 2188, {2189}, 20);
    for (;;) {
        // Settings and texts are read anew in each round, so the menu shows a flag just switched
        // or a language just chosen.
        auto g0 = ReadGroup<TGeneralSettings>();
        const bool on = (g0.StartAndHelpOptions & 2) != 0;
        Str255 texts[10];
        StartOptionsTexts(on, texts);
        const char* keys[10] = {"",           on ? "AUSWAHL" : "NOTAUSW",
                                "Parameter",  "HILFE_W",
                                "MenueRec",   "TEXEDIT",
                                "FlaggeDeut", "FlaggeDeut",
                                "_INTERNET",  "_INTERNET"};
        for (int k = 0; k < 10; ++k) {
            menu.texts[k] = TrimTrailingSpaces(texts[k].view()).view();
            menu.keys[k] = keys[k];
        }
        ShowIconMenu(menu);
        // Entry 1 is the heading line; the actions follow it.
        switch (menu.result) {
        case 2:
            // Flips this one bit and keeps the others: 3 becomes 1, and 1 becomes 3. The change
            // lasts only through the WriteGroup that follows.
            g0.StartAndHelpOptions ^= 2;
            WriteGroup(g0);
            break;
        case 3:
            // The |= keeps a change from an earlier round when the user now answers no.
            changed |= ResetParameters();
            break;
        case 4:
            ShowHelp(7905);
            break;
        case 5:
            WriteLogEntryWithTime("Edit: ");
            OpenSystemTextFile(5);
            WaitMouseRelease();
            ScreenFrame.ScreenState = 0;
            break;
        case 6:
            ShowPerformanceIndex();
            break;
        case 7:
            ChooseLanguage();
            // Set even when the user keeps the same language, which costs only a rebuild.
            changed = true;
            break;
        case 8:
            ChooseInterfaceVariant();
            break;
        case 9:
            // Opening a web page also ends the menu, and changes made in earlier rounds are still
            // reported.
            OpenWithShell(kStartPage);
            return changed;
        case 10:
            OpenWithShell(kOffersPage);
            return changed;
        case 1:
            break; // the heading
        default:
            return changed;
        }
    }
}

void RunStartOptions() {
    if (!StartOptionsMenu()) return;
    // The menu line is built before the main screen is restored.
    BuildTopMenuLine(0);
    RestoreMainScreen(2);
}

} // namespace vumo
