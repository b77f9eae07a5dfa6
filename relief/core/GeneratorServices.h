// What the generator dialogs share beside their files: numbered point markers in the CAD view
// with the screen saved below them, point marks, the profile files of the "PROJECT" folder
// (fresh names, the built-in default, previews, deletion), the undo step of the object layer,
// the clearing steps held to the relief's pitch, the distance between two picks and the small
// information panel of the working relief at the foot of the side panel.
#pragma once

#include "platform/D_Fenster.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vumo {

struct TPathViewSettings;

// ---- View markers -------------------------------------------------------------------------
constexpr int kViewMarkerCount = 4;
struct TViewMarker {
    int16_t left = -1, top = -1, right = -1, bottom = -1; // screen pixels; left or top < 0: empty
    uint32_t bitmap = 0;                                  // the saved screen below it
};
static_assert(sizeof(TViewMarker) * kViewMarkerCount == 48, "the marker buffer is 48 bytes");

struct TViewMarkerState {
    std::unique_ptr<std::array<TViewMarker, kViewMarkerCount>> Buffer; // on first use
};
extern TViewMarkerState ViewMarkers;

void FreeViewMarkers();
// Entry n (a negative n is entry 0; n beyond the buffer is never stored) saves the screen around
// the point's place in the view, or is marked empty when the point lies outside it.
void SaveViewMarkerBackground(const TH2RRecord& point, int n);
void RestoreViewMarker(int n);
// An arrow cross at the point with, for n >= 0, the digit n + 1 and the height (3 decimals; "?"
// for z at or below -9999).
void PlotViewMarker(const TH2RRecord& point, TColourCode colour, int n, float z);
// The user moves the point: a click (snapped through the snap-point choice when snap >= -2) or
// two typed numbers; the point changes only then.
void EditMarkerPoint(TVectorRecord& point, int n, int16_t snap);
// The screen position of a world point by the view's transform.
void MarkerScreenPoint(float x, float y, int16_t& sx, int16_t& sy);
bool PointInView(float x, float y);

// A box (ops 11 and 27) or a triangle at a point strictly inside the view.
void DrawPointMarker(const TH2RRecord& point);
// A one-line box beside the point (above it, below when the graphic area's top is near) and its
// Z written in it with three decimals.
void OpenPointZBox(const TVectorRecord& point, TPopupWindow& box);
void DrawPointZBox(const TPopupWindow& box, float z);

// ---- Segments picked in the view -----------------------------------------------------------
// The segment a-b in the colour (12 is the rubber-band colour in exclusive-or mode) with the
// drawing mode (7 exclusive-or, 13 copy); a long crosshair at a when the points coincide.
void DrawGeneratorSegment(const TH2RRecord& a, const TH2RRecord& b, int mode, TColourCode colour);
// The first point of a segment: typed, or clicked and snapped. False without a point.
bool InputSegmentStart(const Str255& prompt, TH2RRecord& point);
// The second point of a segment from its first, a: the prompt in the bar, then the rubber segment
// (exclusive-or, in the colour) follows the mouse while the bar takes typed input, until a
// button. Two typed numbers give b (1); a left click b snapped at the mouse (1); a right click
// 2, b then a; anything else 0 with b a. The rubber segment is taken off the screen.
uint8_t InputSegmentEnd(const Str255& prompt, const TH2RRecord& a, TH2RRecord& b,
                        TColourCode colour);

// ---- Profile files ------------------------------------------------------------------------
// A name that is empty, "Standard.RO1" or of the extension ".000" becomes the first free
// "SPIE" + 4 digits + ".PLI" (kind 0), "LINE" ... (kind 1) or "LEITK" ... (kind 2, the two-sided
// profiles of the guide-curve surface) of the "PROJECT" folder.
void MakeUniqueProfileName(Str255& name, int maxLength, int16_t kind);
// A built-in name (or an empty one, the first) writes its profile to "Standard.RO1" in the work
// folder and becomes that name; any other name stays and nothing is written.
void ResolveBuiltinProfile(Str255& name, int maxLength, int resolution);
// A missing profile (or an empty name) becomes a copy of the built-in default under a fresh
// name; the profile is shown in the box in either case.
void EnsureProfileFile(Str255& name, int maxLength, const TPopupWindow& box, int16_t kind);
// A built-in name written as its profile and shown in the box.
void ShowBuiltinProfile(const Str255& name, int maxLength, const TPopupWindow& box);
// The outline of profile points fitted into the rectangle, heights upwards (moves not drawn).
void DrawProfileInRect(const std::vector<TVectorRecord>& points, int16_t x1, int16_t y1, int16_t x2,
                       int16_t y2);
// The profile drawn into the box below a caption with its (shortened) name.
void ShowProfilePreview(std::string_view file, const TPopupWindow& box);
// A profile made only for the dialog (created, not chosen) is deleted when it lies in "PROJECT".
void DeleteTempProfile(bool created, uint8_t choice, std::string_view file);
// The user chooses a file of the "PROJECT" folder, which is deleted.
void DeleteChosenProjectFile(Str255& name, int maxLength);
// The parametric profile of the shape code into "VekAR2.TMP".
bool LoadProfileToWork(uint8_t code, float h, float w);
// "<text 1704> <file> <text 1809>".
void ShowFileProblem(std::string_view file);
Str255 FileProblemText(std::string_view file);

// ---- Object layer, clearing steps -----------------------------------------------------------
// An undo step of the relief object layer, with the clipboard when withClipboard is set.
bool SaveWorkFileUndo(bool withClipboard);
// Clearing steps finer than the relief's pitch are raised to it, at once when the settings say
// so, else when the user agrees. True when they were changed (and written back).
bool CheckClearingStepsAgainstPitch(TPathViewSettings& settings);

// ---- Measuring and the info panel -----------------------------------------------------------
// The distance in mm between two points the user picks, 0 when cancelled.
float MeasureDistance();
// The figures of the working relief at the foot of the side panel (screens of 616 rows or more).
void ShowReliefInfoPanel();
// The colour of the panel's inner area by its thousands of points.
uint32_t ReliefInfoPanelColour(int32_t kiloPoints);

// ---- Small drawing helpers of the panels ----------------------------------------------------
void DrawSmallText(int16_t x, int16_t y, const Str255& text);
void DrawSmallTextRight(int16_t x, int16_t y, const Str255& text);
void DrawCellLabel(int16_t column, int16_t row, const Str255& text, TColourCode textColour,
                   TColourCode background);
void DrawInfoPanelFrame(int16_t left, int16_t top, int16_t right, const Str255& caption,
                        int16_t bottom);

} // namespace vumo
