// Mirror profile shapes: the cross-section of the mirror-profile generators as a cubic Bezier
// curve between a start and an end height over a width, with a start and an end tangent angle;
// its five numbers kept in four leading records of a profile file and read back; the shape
// written as a profile file; and the shape panel of the profile dialog (buttons, preview, the
// five number rows).
#pragma once

#include "platform/HButtons.h"
#include "state/ConstructSettings.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The five numbers in their order: end height E (Height), start height D (Offset), width W,
// start angle a and end angle b (degrees).
using TMirrorShapeParams = TProfileChooserParams;
// Parameter i (0 height, 1 offset, 2 width, 3 start angle, 4 end angle) of a shape.
float& ProfileParam(TProfileChooserParams& p, int i);

// Shape types: 0 rises from (0, D) to (W, E), 1 falls from (D, E) to (W, 0), 2 falls from (0, E)
// to (W, D). The parameter records know type 3 too, marked as type 0.
enum : uint8_t { MirrorShapeReady = 2, MirrorShapeNone = 3 };

struct TMirrorShape {
    uint8_t Status = MirrorShapeNone;
    TVectorRecord P[4]{}; // the Bezier control points: a move, then three draws
    double Handle = 0, HandleX = 0, HandleY = 0; // sqrt(E^2 + W^2) / 3 and the two handle lengths
    std::vector<TVectorRecord> Records;          // the lead-in, 40 curve draws, the foot of type 2
};

// The shape of the type; handle lengths hX = min(L, W), hY = min(L, E - D).
TMirrorShape BuildMirrorProfileShape(int16_t type, const TMirrorShapeParams& p);
// The same with the caller's handle lengths.
TMirrorShape BuildMirrorProfileShapeWithHandles(int16_t type, const TMirrorShapeParams& p,
                                                double hX, double hY);

// The four parameter records of types 0, 1 and 3 (Z 0); false for other types.
bool MakeMirrorShapeRecords(const TMirrorShapeParams& p, int16_t type,
                            std::array<TVectorRecord, 4>& records);
// Takes the numbers of four records; false when a record of op 135 carries an old format mark
// (below 7) or the mark of another type, which is said ("Falscher Spiegelverlauf!"). Numbers read
// before such a record stay.
bool ParseMirrorShapeRecords(TMirrorShapeParams& p, int16_t type,
                             const std::array<TVectorRecord, 4>& records);
// The parameter records at the start of a profile file (13-byte ".RO1" and ".TMP", 9-byte ".H2R"
// and ".PLI"). A missing file, one of another extension or one without such records is usable
// and changes nothing.
bool LoadMirrorShapeParams(TMirrorShapeParams& p, int16_t type, std::string_view file);

// The records written as a new profile file: the parameter records (when asked) before the
// shape, in 9-byte records when pointRecords is set, else in 13-byte records. False when the shape
// holds fewer than 3 records or the file cannot be written.
bool WriteMirrorShapeRecords(std::string_view file, const std::vector<TVectorRecord>& shape,
                             const TMirrorShapeParams& p, int16_t recordType, bool withParams,
                             bool pointRecords);
// The shape of the type as a 9-byte profile file; type 3 is the falling shape with the records
// of type 3.
bool WriteMirrorShapeH2R(const TMirrorShapeParams& p, int16_t type, bool withParams,
                         std::string_view file);
// The same in the record size of the file's extension (9-byte ".H2R" and ".PLI", else 13-byte).
bool WriteMirrorShapeFile(const TMirrorShapeParams& p, int16_t type, bool withParams,
                          std::string_view file);

// ---- The shape panel of the profile dialog ----------------------------------------------------

struct TMirrorShapePanel {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // the dialog window
    TButtonRect Buttons[5];                 // cancel, OK, save as, open, help
    TButtonRect Preview;
    TButtonRect Shapes; // the text button of the profile drawing panel
    int16_t FirstRow = 0, FieldColumn = 0;
    int16_t Row(int i) const { return static_cast<int16_t>(FirstRow + i); }
};
// The panel's places inside the dialog window.
void PlaceMirrorShapePanel(TMirrorShapePanel& panel, int16_t x1, int16_t y1, int16_t x2,
                           int16_t y2);
// The scale that fits a box of the world size (w, h) into an area of the pixel size (aw, ah),
// 5 pixels to spare in height.
double FitViewToBox(double w, double h, double aw, double ah);
// The whole panel: title, buttons, the file name (name and extension when it lies in "PROJECT"),
// the preview, the five rows and the text button.
void DrawMirrorShapePanel(const TMirrorShapePanel& panel, const Str255& name,
                          const TMirrorShape& shape, const TMirrorShapeParams& p);
// Row i (label and value, 3 decimals; the current row inverted).
void ShowMirrorShapeValue(const TMirrorShapePanel& panel, const TMirrorShapeParams& p, int i,
                          bool current);
void ShowMirrorShapeValues(const TMirrorShapePanel& panel, const TMirrorShapeParams& p);
// The preview: the shape scaled into the box with its handle lines, the closing line along its
// foot and the size W + "mm x " + E + "mm" at the box's top right.
void DrawMirrorShapePreview(const TMirrorShapePanel& panel, const TMirrorShape& shape,
                            const TMirrorShapeParams& p);

} // namespace vumo
