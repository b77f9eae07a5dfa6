/*
 * Lets the user choose how the working relief is drawn. Both menus store the choice through
 * StoreDisplayMode in the relief settings group, while the overlay switches live in the shared
 * ReliefDisplay and ScreenLayout state. RenderRelief redraws after each choice and opens again;
 * EditRenderSettings journals each action and leaves the final redraw to its caller, told by its
 * return value.
 */
#include "relief/workspace/ReliefDisplayModes.h"

#include "platform/DisplaySettings.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HStepper.h"
#include "platform/HTrack.h"
#include "platform/LanguageWords.h"
#include "platform/Rounding.h"
#include "relief/core/GeneratorMenu.h"
#include "relief/core/ReliefDisplay.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {

constexpr int16_t kReliefView = 7;
// Slope contrast steps run from 1 to 5, so 0 is free to mean that the stored step stays as it is.
constexpr uint8_t kKeepSubMode = 0;

Str255 Text(int16_t n, int16_t length) {
    return GetText(n, static_cast<int16_t>(-length));
}

void Redraw() {
    RedrawFile(Str255(), kReliefView);
}

// Gives Redraw the signature the colour dialog wants for its callback; both arguments are ignored
// and the whole view is drawn.
void RedrawForColours(const Str255&, uint8_t) {
    Redraw();
}

// The group is read, changed and written back so that its other fields survive. With kKeepSubMode
// the contrast step is kept too: going from mode 2 with step 4 to mode 30 still leaves 4 for the
// next slope picture.
void StoreDisplayMode(uint8_t mode, uint8_t subMode) {
    TReliefSettings s = ReadGroup<TReliefSettings>();
    s.DisplayMode = mode;
    if (subMode != kKeepSubMode) s.SlopeContrastStep = subMode;
    WriteGroup(s);
}

// A journal line of the settings menu under the current command: the time and what was done.
void Journal(TLanguageWord what) {
    WriteLogEntry(Program.CurrentCommand, FormatTime().str() + " " + LanguageWord(what).str());
}

// ReliefVecShown mirrors the flag of the relief's vector layer and must be set along with it: flag
// 0 becomes 1 and shown, 1 becomes 0 and hidden. A layer number outside the table changes nothing.
void ToggleReliefObjectOverlay() {
    const int16_t layer = Params.ReliefVectorLayer;
    if (layer < 0 || layer >= kLayerCount) return;
    ScreenLayout.LayerReliefFlags[layer] ^= 1;
    ReliefDisplay.ReliefVecShown = ScreenLayout.LayerReliefFlags[layer] != 0 ? 1 : 0;
}

} // namespace

void RenderRelief() {
    struct TEntry {
        const char* key;
        uint8_t mode, subMode;
    };
    // Runs parallel to texts below: entry i supplies the icon and the modes for text i, so both
    // must be changed together. Result 8, for example, takes entry 7, which is mode 2 with
    // contrast step 2, labelled as slope 2.
    static constexpr TEntry kEntries[11] = {
        {"1_RENDERBAER32", 3, kKeepSubMode},
        {"1_RENDERBAER32", 30, kKeepSubMode},
        {"1_RENDERBAER32", 31, kKeepSubMode},
        {"1_DZBAERGRAU32", 1, kKeepSubMode},
        {"1_DZBAERGRAU32", 10, kKeepSubMode},
        {"1_DZBAERGRAU32", 11, kKeepSubMode},
        {"1_DZBAER1", 2, 1},
        {"1_DZBAER2", 2, 2},
        {"1_DZBAER3", 2, 3},
        {"1_DZBAER4", 2, 4},
        {"1_DZBAER5", 2, 5},
    };
    const std::string render = Text(1037, 16).str(), grey = Text(2915, 29).str(),
                      slope = Text(2918, 29).str();
    const std::string texts[11] = {
        render + " usual", render + " white", render + " black", grey + " usual",
        grey + " white",   grey + " black",   slope + " 1",      slope + " 2",
        slope + " 3",      slope + " 4",      slope + " 5",
    };
    // Taken once before the loop, so the menu comes back at the same place however far the mouse
    // has moved since.
    const int16_t x = Cursor.MouseX, y = static_cast<int16_t>(Cursor.MouseY - 32);
    for (;;) {
        TIconMenu menu;
        InitGeneratorMenu(menu);
        menu.x = x, menu.y = y;
        menu.title = Text(2915, 29).view().substr(0, 49);
        for (int i = 0; i < 11; ++i) {
            menu.texts[i] = std::string_view(texts[i]).substr(0, 49);
            menu.keys[i] = kEntries[i].key;
        }
        ShowGeneratorMenu(menu);
        WaitMouseRelease();
        // Ends the menu on any other result and also guards the table index below.
        if (menu.result < 1 || menu.result > 11) return;
        const TEntry& e = kEntries[menu.result - 1];
        StoreDisplayMode(e.mode, e.subMode);
        Redraw();
    }
}

bool EditRenderSettings() {
    bool changed = false;
    for (;;) {
        // Read anew in each round, so the contrast step in the label and the on/off icons show
        // what the last action did.
        const TReliefSettings s = ReadGroup<TReliefSettings>();
        const bool objects = ReliefDisplay.ReliefVecShown != 0,
                   parked = ReliefDisplay.ReliefVec2Shown != 0;
        TIconMenu menu;
        InitIconMenuBox(menu);
        menu.x = Cursor.MouseX;
        menu.y = static_cast<int16_t>(Cursor.MouseY - 32);
        menu.title = Text(2915, 39).view().substr(0, 49);
        const Str255 texts[7] = {
            Text(2916, 39),
            Str255(Text(2918, 39).str() + " = " + std::to_string(+s.SlopeContrastStep)),
            Text(1037, 39),
            Text(2360, 20),
            Text(1919, 39),
            Text(1087, 10),
            Text(787, 39),
        };
        // Texts, keys and states are parallel, and entry i comes back as result i + 1, the case
        // number in the switch. The fourth and fifth entries change icon and state with their
        // overlay.
        const char* keys[7] = {"_DZBAERGRAU",
                               "_DZBAER16",
                               "RenderLicht",
                               objects ? "Eingabe" : "Abbruch",
                               parked ? "Eingabe" : "Abbruch",
                               "PaletteAusw",
                               "OK"};
        const int16_t states[7] = {1, 1, 1, int16_t(objects ? 5 : 3), int16_t(parked ? 6 : 3),
                                   1, 33};
        for (int i = 0; i < 7; ++i) {
            menu.texts[i] = texts[i].view().substr(0, 49);
            menu.keys[i] = keys[i];
            menu.states[i] = states[i];
        }
        ShowIconMenu(menu);
        WaitMouseRelease();
        switch (menu.result) {
        case 1:
            StoreDisplayMode(1, kKeepSubMode);
            Journal(kWordStandardGrey);
            break;
        case 2: {
            // The stored step is brought into the stepper's range first; a stored 0 starts the
            // dialog at 1.
            float value = std::clamp<float>(s.SlopeContrastStep, 1, 5);
            uint8_t result = 0;
            StepperDialog(Text(1041, 16), Wrap16(Win.ScreenMaxX / 8), Wrap16(Cursor.MouseY / 16),
                          true, value, 1, 5, 1, 0, result);
            // Result 3 is the cancel: mode and step stay as stored, but the journal line is still
            // written and the round still counts as a change. Otherwise the float is rounded and
            // clamped before it is narrowed to a byte.
            if (result != 3)
                StoreDisplayMode(2, static_cast<uint8_t>(std::clamp(Round32(value), 1, 5)));
            Journal(kWordContrastGraphics);
            break;
        }
        case 3:
            StoreDisplayMode(3, kKeepSubMode);
            Journal(kWordRender);
            break;
        case 4:
            ToggleReliefObjectOverlay();
            Journal(kWordReliefObjects);
            break;
        case 5:
            // Uses the state read at the top of this round, the same one the menu has just shown.
            ReliefDisplay.ReliefVec2Shown = parked ? 0 : 1;
            Journal(kWordClipboard);
            break;
        case 6:
            DisplaySettingsDialog(RedrawForColours);
            Journal(kWordColours);
            break;
        // OK, the seventh entry, has no case of its own and leaves here together with a cancel;
        // actions already done stay in force.
        default:
            return changed;
        }
        // Reached after each of the six actions but not by the default branch, which returns
        // first.
        changed = true;
    }
}

} // namespace vumo
