// The setup pages of the machine, tool and job setup windows: parameter dialogs on the machine
// output menu's working copy of the settings. A page lists its rows; a mask chosen by the machine
// type says which rows appear (bit k = row k, -1 all, 0 the page does nothing). Length values
// are shown divided by the unit factor and stored multiplied by it. Rows that a type hides keep
// their stored values.
#pragma once

#include "machine/MachineSettings.h"
#include "platform/HCommandBar.h"
#include "platform/HParamDialog.h"

#include <cstdint>

namespace vumo {

struct TMachineJob;

// ---- The page mechanism -------------------------------------------------------------------------

// Appends the item when bit 0 of the mask is set; the mask moves on by one row in any case.
void AddSetupItem(TDialogItem* items, int16_t& count, uint16_t& mask, const Str255& label,
                  float value, float maximum, float minimum, float scale, char kind, uint8_t width,
                  uint8_t decimals);
// True (and the index one further) when bit 0 of the mask is set; the mask moves on in any case.
bool NextSetupItem(int16_t& index, uint16_t& mask);

// One row of a page: its label text, how it is edited and where its value lives.
struct TSetupRow {
    int16_t label;
    char kind; // 'I' integer, 'S' number, 'B' yes/no
    uint8_t width, decimals;
    float minimum, maximum;
    bool unit; // a length: scaled by the unit factor
    float (*get)(const TMachineSettings&);
    void (*set)(TMachineSettings&, float);
};
struct TSetupPage {
    int16_t title;
    const TSetupRow* rows;
    int16_t count;
    int16_t (*mask)(uint8_t type);
};

// The rows' items for the machine type; the number of items.
int16_t BuildSetupItems(const TSetupPage& page, uint8_t type, const TMachineSettings& s,
                        TDialogItem* items);
// The shown rows' values back into the settings (hidden rows stay as they are).
void TakeSetupItems(const TSetupPage& page, uint8_t type, TMachineSettings& s,
                    const TDialogItem* items);
// The row of item k (0-based) of the page for the type; -1 past the shown rows.
int16_t SetupRowOfItem(const TSetupPage& page, uint8_t type, int16_t item);
// The item (0-based) that shows the row for the type; -1 when the type hides the row.
int16_t SetupItemOfRow(const TSetupPage& page, uint8_t type, int16_t row);
// The unit factor of the lengths (1 when the stored one is not usable).
float SetupUnit(const TMachineSettings& s);

// The end code and the changed flag of the last dialog (EndCancel: left with Esc, EndF2: middle
// button).
struct TSetupDialogResult {
    uint8_t endCode = 0;
    bool changed = false;
    // The state of each item (EndF2: its field was left with the middle button).
    uint8_t itemState[20] = {};
};
TSetupDialogResult RunSetupDialog(const Str255& title, TDialogItem* items, int16_t count);
inline bool DialogConfirmed(const TSetupDialogResult& r) {
    return r.endCode != EndCancel && r.changed;
}

// ---- The pages ---------------------------------------------------------------------------------

extern const TSetupPage kMachinePage, kAxesPage, kParkPage, kStepRepeatPage, kRunViewPage,
    kJobOptionsPage, kToolMeasurePage;
// The rows of the run view page; the last one sets nothing, it asks for the view angles.
enum TRunViewRow : int16_t { kShowRunRow, kMachineCoordsRow, kRecordRunRow, kViewAnglesRow };
// The rows of the tool measuring page.
enum TToolMeasureRow : int16_t {
    kLengthMethodRow,
    kFlapOnPauseRow,
    kReferenceToolRow,
    kMaxMeasureTravelRow,
    kMeasuringLiftRow,
    kMeasureFeedRow,
    kSpindleOnWhileMeasuringRow,
    kSensorXRow,
    kSensorYRow,
    kSensorStartZRow,
    kLengthReferenceRow
};
int16_t AxisAssignmentMask(uint8_t type);

// The resolution a machine type suggests for a current value (mm per step); the LANG MCG and the
// Kuhlmann ask in a menu of leadscrews or motors (a cancel keeps the value).
float SuggestResolution(uint8_t type, float current);
// "+X" for 'X', "-X" for 'x' and so on; false when the text names no axis (letter blank).
Str255 AxisLetterText(char letter);
bool ParseAxisLetterText(const Str255& text, char& letter);
// The axis assignment of the first n machine axes is usable.
bool AxisAssignmentValid(const char* letters, int n);
// The fixed line values of a machine type, applied whenever the port page opens.
void SetPortDefaultsByType(TMachineSettings& s, uint8_t type);

// Every page takes the menu's working settings, its current machine type and the job record.
struct TSetupContext {
    TMachineSettings& s;
    uint8_t type;
    TMachineJob& job;
};

void EditMachinePage(TSetupContext& c);
void EditAxesPage(TSetupContext& c);
void EditParkPage(TSetupContext& c);
void EditAxisAssignmentPage(TSetupContext& c);
void EditSerialPortPage(TSetupContext& c);
void EditStepAndRepeatPage(TSetupContext& c);
void EditRunViewPage(TSetupContext& c);
void EditJobOptionsPage(TSetupContext& c);
void EditToolMeasurePage(TSetupContext& c);
void EditToolLengthsPage(TSetupContext& c);
// The first tool shown after a scroll button (2 one up, 3 page up, 4 page down, 5 one down) of
// the tool lengths page (tools n .. n + 7) and (3 .. 6) of the tool changer's place box.
int ScrollToolLengths(int n, int button);
int ScrollToolPlaces(int n, int button);
void EditToolChangerPage(TSetupContext& c);

// The machine parameter files menu (load, save, defaults; the vhf initialisation or the Kuhlmann
// option string).
void RunParameterFileMenu(TSetupContext& c);
// Loads a machine parameter file into the settings: the whole file is checked first; false (and
// the settings untouched) when it is not a settings record.
bool LoadMachineParameterFile(const Str255& path, TMachineSettings& s);
bool SaveMachineParameterFile(const Str255& path, const TMachineSettings& s);
// The settings record is one this program can work with (sizes, options, ranges).
bool MachineSettingsPlausible(const TMachineSettings& s);
// A small popup that edits a text of up to 20 characters; true when it ended with Enter or OK.
bool EditShortTextPopup(const Str255& title, const Str255& prompt, Str255& text, int16_t width,
                        int16_t maximum);

// The machine digitises points into a layer.
void RunPointInput(TSetupContext& c);

} // namespace vumo
