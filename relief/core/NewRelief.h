// A new, empty working relief over the work area (the full dialog, the short form and the plain
// call without a dialog), the relief vector layer, the working relief's header replaced after a
// backup copy, and the view fitted to the working relief. The arithmetic of the proposal, the
// pitch fit and the grid sizes is pure and comes first.
#pragma once

#include "state/VecRecords.h"
#include "state/VumoPar.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>

namespace vumo {

// ---- The arithmetic -----------------------------------------------------------------------------

// The proposal over a work area: its lower left corner and size, and one pitch for both
// directions, the coarser of the two that divide the spans into about 1500 x 840 cells.
struct TNewReliefProposal {
    float OriginX = 0, OriginY = 0, Width = 0, Height = 0;
    float PitchX = 0, PitchY = 0;
};
TNewReliefProposal ProposeNewRelief(const TAreaRect& area);

// The pitches fitted to the spans: the adjusted ones divide each span into whole steps. Ask is
// set when the user's pitches neither are the proposal nor give the same sizes as the adjusted
// ones to three decimals: then the user chooses between the adjusted pitches and a fitted size.
struct TReliefPitchFit {
    float AdjustedX = 0, AdjustedY = 0;
    int64_t StepsX = 0, StepsY = 0; // whole steps of the user's pitches over the spans
    bool Ask = false;
};
TReliefPitchFit FitReliefPitches(float width, float height, float pitchX, float pitchY,
                                 float proposed);

// A new relief's grid and header values.
struct TNewReliefGeometry {
    int64_t Rows = 0, Columns = 0;
    int16_t Lowest = 0, Highest = 0; // the fill value is the lowest
    float PitchX = 1, PitchY = 1, ZStep = 1, OriginX = 0, OriginY = 0, ZOffset = 0;
};
// The full form: trunc(span / pitch) + 1 points; centred puts the middle of the depth at Z (the
// empty relief just below it), otherwise the relief starts at Z.
TNewReliefGeometry FullFormGeometry(float originX, float originY, float width, float height,
                                    float depth, float pitchX, float pitchY, float z, bool centred);
// The short form: the pitch is made to divide each span exactly, at most 21844 steps each.
TNewReliefGeometry ShortFormGeometry(float originX, float originY, float width, float height,
                                     float depth, float pitch, float zOffset);
// The finest pitch the short form accepts.
float ShortFormMinimumPitch(float width, float height);
// A grid a relief file can hold: 1 .. 65534 rows and columns, a height range within int16.
bool NewReliefFits(const TNewReliefGeometry& g);

// ---- The working relief -------------------------------------------------------------------------

// Writes "RELAR0.TMR": the header, then its rows of the fill value. False when it could not be
// created (the file layer reported it) or not written whole.
bool CreateWorkRelief(const TReliefHeader& header, int16_t fill);
// Deletes the generator caches and writes the working relief of the geometry, filled with its
// lowest value. False for a grid no relief file can hold (nothing written).
bool CreateNewRelief(const TNewReliefGeometry& g);
// A new relief over the work area without a dialog, heights from 0.
bool CreateReliefForWorkArea(float zOffset, float depth, float pitchX, float pitchY);

// The new-relief command: the short form or the full dialog by the relief settings; the depth
// entered stays there. PendingErrorCode is 1 when the user cancelled.
void NewReliefCommand();
// The full dialog. extraItems: 0 none, 1 the relief vector layer, 2 two whole numbers (first,
// second) below the pitches. pitchMode: 0 the coarse proposal, 1 a quarter of it, 2 the given
// pitches. Cancel leaves the working relief as it was.
void NewReliefDialog(float& depth, uint8_t extraItems, bool centred, float z, int16_t pitchMode,
                     float pitchX, float pitchY, int16_t& first, int16_t& second);
// The short form: shows each change live; a cancel puts the user's relief back as it was.
void NewReliefShortForm(float& depth, bool quarterPitch, float zOffset);

// The drawing layer whose contours the relief generators use; the view is redrawn when asked.
// Nothing happens when the layer is already that layer.
void SetReliefVectorLayer(int16_t layer, bool redraw);
// The header written over the working relief's start after a copy to "RELAR0.BAK"; when the copy
// fails, message 8 and the old header stays.
void UpdateWorkReliefHeader(const TReliefHeader& header);
// The header written over the working relief's start; its rows stay.
void WriteWorkReliefHeader(const TReliefHeader& header);
// The working relief's box (X, Y in mm, Z of its heights, the Z offset added when asked); false
// when there is no working relief or its spans are too small to use.
bool GetWorkReliefExtents(TExtentsPair& pair, bool addZOffset);
// The work area becomes the working relief's box and is saved; the view is fitted to it (and
// redrawn when asked).
void ZoomToWorkRelief();
void FitViewToWorkRelief(bool redraw);

} // namespace vumo
