// The construction context and the operations that the constructions share: point input with
// snapping and typed coordinates, the rubber band, writing records to the layer file, the curve
// writer and the path flash. Used by the construction files only.
#pragma once

#include "construct/Construction.h"
#include "platform/H3SYS_draw.h"
#include "platform/HIconMenu.h"
#include "platform/HPointInput.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vumo {

// Room of the point buffer: a curve's start and up to 1000 points.
constexpr int kPointBufferSize = 1001;
// Two points closer than this are the same point to the constructions.
constexpr float kSamePointTolerance = 0.00005f;

struct TConstructionContext {
    Str255 LayerFileName;
    uint16_t Command = 0;
    TDataFileType FileType = 0;
    uint16_t Handle = 0;
    int32_t RecordCount = 0;
    TVectorRecord CurrentPoint{}; // op, X, Y of the last record; op 0 for an empty file
    TVectorRecord PathStart{};    // the last move of the file
    int32_t PathStartIndex = 0;
    uint8_t LastPathClosed = 0;
    uint8_t SnapByte = 0;
    uint8_t SnappedToStart = 0;
    uint8_t ClosedByWrite = 0;
    int16_t LayerColour = 0;
    Str255 CommandLine;
    TParsedPoints Parsed{};
    uint8_t ParsedCount = 0;
    uint8_t Buttons = 0;
    std::vector<TVectorRecord> PointBuffer = std::vector<TVectorRecord>(kPointBufferSize);
    uint16_t PointCount = 0;
    float PreviewStepFactor = 1.0f;
    // The snap-point chooser gave the point: it is taken as it is.
    bool ChosenPoint = false;
    // The rubber band on the screen: shown, and its end.
    bool BandShown = false;
    TVectorRecord BandEnd{};
    // The mouse point the input loop saw last.
    float LastMouseX = 0, LastMouseY = 0;
};

// ---- Points and the input loop ---------------------------------------------------------------
// The mouse point as the loops see it.
TVectorRecord MousePoint();
bool SamePoint(const TVectorRecord& a, const TVectorRecord& b);
// Starts a point input: the prompt, an empty key buffer, the status-toggle state.
void BeginInput(TConstructionContext& c, const Str255& prompt);
// One step of a point input: the command-line editor (the middle button opens the snap-point
// chooser), the start snap (without it only the guide lines) and the status toggles. Returns the
// buttons that end the input.
uint8_t InputStep(TConstructionContext& c, bool startSnap = true);
// True when the mouse point moved since the last call (and notes it).
bool MouseMoved(TConstructionContext& c);
// True once when a repaint asks for the previews again.
bool RepaintRequested();
// The numbers typed into the command line (without the question on a wrong count).
uint8_t ParseCommandLine(TConstructionContext& c);
// The point that ends an input: two typed numbers, else the snapped mouse point.
TVectorRecord TakeInputPoint(TConstructionContext& c);
// The mouse point snapped as a taken point is (without typed values).
TVectorRecord SnappedMousePoint(TConstructionContext& c);
// A whole point input; rubber: the band from CurrentPoint follows the mouse (left on screen).
TVectorRecord GetConstructionPoint(TConstructionContext& c, const Str255& prompt,
                                   bool rubber = false);
inline TVectorRecord GetConstructionPointRubber(TConstructionContext& c, const Str255& prompt) {
    return GetConstructionPoint(c, prompt, true);
}
// Prompt n read at 39 characters.
Str255 Prompt39(uint16_t n);

// ---- The rubber band --------------------------------------------------------------------------
void DrawRubberBand(TConstructionContext& c, const TVectorRecord& p);
// Removes the band left on the screen (drawing it again).
void RemoveRubberBand(TConstructionContext& c);
// The band from CurrentPoint to p (replacing the one shown).
void MoveRubberBand(TConstructionContext& c, const TVectorRecord& p);
void EraseSegment(TConstructionContext& c, const TVectorRecord& p);

// ---- Writing -----------------------------------------------------------------------------------
// A record that lands on the path's start takes its exact point and closes the path (the path
// flashes unless flash is false; ClosedByWrite tells).
void AppendConstructionRecord(TConstructionContext& c, const TVectorRecord& r, bool flash = true);
// Writes the record as it is.
void AppendRecordPlain(TConstructionContext& c, const TVectorRecord& r);
void AppendConstructionRecordZ(TConstructionContext& c, uint8_t op, float x, float y, float z);
void AppendAndDrawSegment(TConstructionContext& c, const TVectorRecord& r, int16_t colour);
void ConstructSegment(TConstructionContext& c, const TVectorRecord& p, uint8_t op);
void FlashLastPath(TConstructionContext& c);
void DrawPlusMarker(const TVectorRecord& p);
// The layer file's records from first on (at most count).
std::vector<TVectorRecord> ReadLayerRecords(TConstructionContext& c, int32_t first, int32_t count);
int32_t LayerRecordTotal(TConstructionContext& c);
// Closes and opens the layer file's handle around work that reads files itself.
void SuspendLayerFile(TConstructionContext& c);
void ResumeLayerFile(TConstructionContext& c);

// ---- The curve writer
// ---------------------------------------------------------------------------- Fills PointBuffer
// after its start point with the preview points of the curve.
void BuildCurvePreview(TConstructionContext& c, float steps, float sweep, float a, float ry,
                       float rx);
// Writes the curve from PointBuffer's start as line records (drawn as they are written).
void WriteCurveLines(TConstructionContext& c, float sweep, float a, float ry, float rx);
void DrawCurvePoints(TConstructionContext& c);
void ToggleCurvePreview(TConstructionContext& c);
// Mode 1 lines, 0 the element; the input's buttons decide between writing and erasing.
void CommitArc(TConstructionContext& c, int mode, float sweep, float a, float ry, float rx);
void CommitEllipse(TConstructionContext& c, int mode, float ry, float rx);
// The input loop of a curve preview: on every mouse move the preview is rebuilt by update (from
// the mouse point) and shown again. Returns the ending buttons; the preview stays shown.
uint8_t CurveInputLoop(TConstructionContext& c, const Str255& prompt,
                       const std::function<void(const TVectorRecord&)>& update);
// An icon menu at the mouse with the title message (read at 20 characters).
TIconMenu MenuAtMouse(int16_t title);
// Shows a readout at the right end of the command bar.
void ShowReadout(const Str255& text);
Str255 Num3(float v);

// ---- The constructions -----------------------------------------------------------------------
void DeleteLastPath(TConstructionContext& c);                       // 90
void DeleteLastRecord(TConstructionContext& c, bool withEndRecord); // 91, 229
void ClosePath(TConstructionContext& c);                            // 108, 236
void NewStartPoint(TConstructionContext& c, uint8_t op);            // 102, 103
void NewStartWithPreview(TConstructionContext& c);                  // 104
void SinglePoint(TConstructionContext& c);                          // 94
void OneLine(TConstructionContext& c);                              // 106
void Polyline(TConstructionContext& c);                             // 123
void LineOrMoveByButton(TConstructionContext& c);                   // 93
void LineOrMoveByLetter(TConstructionContext& c);                   // 105
void PointWithZ(TConstructionContext& c);                           // 131
void LineByValues(TConstructionContext& c, int kind, uint8_t op);   // 113-117
void LinesByValuesMenu(TConstructionContext& c);                    // 135
void FreehandPath(TConstructionContext& c);                         // 107
void CircleByCentre(TConstructionContext& c, int mode);             // 100, 227
void EllipseByCentre(TConstructionContext& c, int mode);            // 96, 234
void CircleByDiameter(TConstructionContext& c, int mode);           // 101, 228
void EllipseInBox(TConstructionContext& c, int mode);               // 97, 235
void ArcThroughThreePoints(TConstructionContext& c, int mode);      // 98, 219
void TangentArcConstruction(TConstructionContext& c, int mode);     // 99, 220
void ArcByValues(TConstructionContext& c, int kind, int mode);      // 125-130, 221-226
void ArcsByValuesMenu(TConstructionContext& c);                     // 133
void ArcsByTwoPointsMenu(TConstructionContext& c);                  // 134
void RegularPolygon(TConstructionContext& c, int kind);             // 109-112
void Star(TConstructionContext& c);                                 // 122
void Rectangle(TConstructionContext& c, int kind, int mode);        // 118-121, 230-233
void ShapeMenu(TConstructionContext& c);                            // 132
void SplineThroughPoints(TConstructionContext& c, bool elements);   // 95, 218
void SlotConstruction(TConstructionContext& c);                     // 136
// Appends a finished shape: each record written and drawn in the layer colour.
void AppendShapeRecords(TConstructionContext& c, const std::vector<TVectorRecord>& recs);

} // namespace vumo
