// The relief save menu and the cut-outs that are saved from it: the whole working relief, the part
// of it that holds data, a rectangle set in its own dialog, and the part inside selected
// contours. Every cut-out is written through the relief save command and the whole working relief
// is put back afterwards. Cut-outs keep their points where they lie in the drawing.
#pragma once

#include "state/ReliefSettings.h"
#include "vectordata/ReliefGrid.h"

#include <string_view>

namespace vumo {

void ReliefSaveMenu();
// The first and last column and row (rows from the top) of the relief file that hold a value
// other than 0 (empty points count as data); false when there is none or no relief.
bool FindReliefDataBox(std::string_view fileName, TGridIndexBox& box);
// Saves the data box of the working relief.
void SaveReliefWithoutBorder();
// The rectangle drawn in the view, adjusted in the cut-out dialog, then saved.
void ReliefCutOutCommand();
// The part inside contours the user selects, saved; the contours go back to "VekArZw.TMP".
void ExportReliefInFrame();
// The working relief cut to the selected contours ("VekAR1.TMP"): saved with the whole relief
// put back when save is set, else the cut stays the working relief.
void CutOutReliefInContours(bool save);

// The cut-out rectangle in mm (lower left, upper right) as the dialog holds it in a unit; the
// conversions between units keep the rectangle where it is.
struct TCutOutRect {
    float X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};
// From unit 0 (grid points) to the unit, and back.
TCutOutRect CutOutRectInUnit(const TCutOutRect& atPoints, int unit, const TReliefHeader& header);
TCutOutRect CutOutRectAtPoints(const TCutOutRect& inUnit, int unit, const TReliefHeader& header);
// The grid points a rectangle of the unit keeps, its edges included.
TGridIndexBox CutOutBox(const TCutOutRect& inUnit, int unit, const TReliefHeader& header);
// The dialog: false when cancelled; the rectangle and the settings as the user left them.
bool ReliefCutOutDialog(const TReliefHeader& header, TCutOutRect& atPoints,
                        TReliefCutOutSettings& settings);

} // namespace vumo
