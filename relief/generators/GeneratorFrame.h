// The edit entry that every relief object generator shares: taking the selection (create) or the
// object's contours (re-edit), the selection test of the kind, the generator menu with its value
// entries, combine mode, preview and OK, the working relief kept while the dialog runs, the
// confirming kernel run, the parameter line with the object's number and cache, and the contours
// handed to the relief object layer or back to the clipboard. A generator is its kernel, its
// parameter line and the rows of its menu, described once in a TGeneratorDialog.
#pragma once

#include "platform/D_Fenster.h"
#include "platform/SharedDialogs.h"
#include "relief/core/GeneratorInput.h"
#include "relief/core/ReliefCombine.h"
#include "state/Progress.h"
#include "state/ShortString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vumo {

// One value or action entry of a generator menu.
struct TGeneratorRow {
    int16_t Text = 0;               // message text
    const char* Icon = "";          // icon key
    char Separator = ' ';           // between the text and the value
    const float* Value = nullptr;   // shown with three decimals at most; none: the text alone
    std::function<void()> Act;      // what choosing the entry does
    std::function<int16_t()> State; // the entry's state word; none: 257
    // A text and icon that follow the values (a switch's setting); none: Text and Icon.
    std::function<void(Str255& text, const char*& icon)> Describe = {};
};

struct TGeneratorDialog {
    int16_t Code = 0;  // the kind, whose row of the member table gives the frame's choices
    int16_t Title = 0; // message text
    // A title that follows the values (a kind that switches its form); none: Title.
    std::function<Str255()> TitleText;
    const char* OkIcon = "";
    bool BelowInfoBox = false; // the menu lies 160 pixels below the graphic area's top, not 32
    TReliefLogic* Logic = nullptr;
    std::vector<TGeneratorRow> Rows;
    // The preview runs on the working relief as the dialog found it rather than on a cleared one
    // (a kind that works on the relief below it); with the snapshot each preview starts afresh.
    bool PreviewOnRelief = false;
    // A re-edit can change the contours: confirmed, they replace the object's records in the
    // relief object layer.
    bool WriteBackOnReEdit = false;
    // The menu offers the combine mode (a kind with a fixed mode has no such entry).
    bool LogicEntry = true;

    // A new selection made fit for the kind before its path test; one that leaves no selection
    // ends the entry.
    std::function<void()> PrepareNew;
    // The values of a new object (also of a re-edited path that carries no object yet).
    std::function<void()> NewValues;
    // The values of object n from its parameter line.
    std::function<void(int32_t n)> ReadValues;
    // The kernel on "VekAR1.TMP" with the values and the combine mode, from BeginReliefGenerator
    // to EndReliefGenerator; confirming is set for the run that makes a new object.
    std::function<TGeneratorEnd(TProgress& progress, TReliefLogic logic, bool confirming)> Kernel;
    // Whether OK may close the menu now (false: the menu stays, after the kind's message).
    std::function<bool()> AcceptOk;
    // Asked once OK has been accepted: true ends the menu as a cancel instead.
    std::function<bool()> OkCancels;
    // Asked before a cancel ends the menu: false goes back to it.
    std::function<bool()> CancelAsked;
    // After a preview has redrawn the view, and once the menu has closed (before the working
    // relief is put back): the kind's own marks in the view.
    std::function<void()> AfterPreview;
    std::function<void()> MenuClosed;
    // Confirmed, before the parameter line: the kind's settings group and the like.
    std::function<void()> Confirmed;
    // The parameter line for the paths of "VekAR1.TMP"; ownGrid: "ROSICH.TMR" is the grid of this
    // object's own kernel run with these values and becomes its cache.
    std::function<void(bool ownGrid)> WriteLine;
    // A further test of the selection after its scan result (false: refused like a wrong result).
    std::function<bool()> AcceptSelection;
    // Around the menu: after the values are taken (an info box opened, a profile made usable),
    // and once it closed, confirmed or not, before the working relief goes back.
    std::function<void()> BeforeMenu;
    std::function<void(bool confirmed)> AfterMenu;
    // Whether the preview may run now (false: the menu stays, after the kind's message).
    std::function<bool()> AcceptPreview;
};

// A kernel on the contours of "VekAR1.TMP" (pen-up marks moves): the selection read with its
// bounds (more than 200,000 records: text 1097 and nothing), a grid of the working relief begun,
// filled by fill and combined by the logic code. A fill that fails or is cancelled combines
// nothing (a cancel says so in the result). backup -1 keeps no cache of the grid (a kind whose
// result depends on the relief below it).
using TSelectionGridFill = std::function<TGeneratorInputError(
    TGeneratorGrid& grid, std::vector<TVectorRecord>& records, const TExtentsPairH2R& bounds)>;
TGeneratorEnd RunSelectionGridKernel(TReliefLogic logic, TProgress& progress,
                                     const TSelectionGridFill& fill, int32_t backup = 0);

// The base height row that generators share, asked for in the command bar.
TGeneratorRow BaseHeightRow(float& base);
// Whether a profile is chosen; without one the user is told (text 2693).
bool GeneratorProfileChosen(const Str255& profile);
// The parts of a profile generator's dialog: the info box at text row 2 showing the profile, the
// menu below it, the profile made usable before the menu and a temporary one deleted after it,
// preview and OK only with a profile. Returns the row that chooses the profile (of the kind);
// shown runs whenever the profile shown is set or chosen.
TGeneratorRow UseProfileInDialog(TGeneratorDialog& d, Str255& profile, TPopupWindow& box,
                                 uint8_t create, std::function<void()> shown = {},
                                 int16_t kind = ProfileKindFalling);
// Whether the selection is one straight line: two records at distinct points, then marked.
bool SelectionIsOneLine();

// The edit entry: create 1 makes a new object from the selection, 0 re-edits the object whose
// contours are in "VekAR1.TMP".
void RunGeneratorEdit(const TGeneratorDialog& d, uint8_t create);

// The entries of the menu after the kind's rows: the combine mode when offered, the preview when
// the kind has one, and OK; their numbers counted from 1 (0: no such entry).
struct TGeneratorMenuLayout {
    int Logic = 0, Preview = 0, Ok = 0;
};
TGeneratorMenuLayout GeneratorMenuLayout(size_t rows, bool preview, bool logic = true);

// The workspace commands that create relief objects: the kind whose command it is runs its edit
// entry with 1. False for a command of no kind.
bool RunGeneratorCommand(uint16_t command);

} // namespace vumo
