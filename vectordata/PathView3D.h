// The oblique parallel projection of paths into the CAD view: a point (X, Y, Z) is turned about
// the centre of a box by the rotation and tilted, so that depth shows as a vertical offset.
// The 3D path view and the machine's run view draw with it.
#pragma once

#include "platform/H3SYS_draw.h"
#include "platform/RunTime.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"

#include <cstdint>
#include <vector>

namespace vumo {

struct T3DProjection {
    TColourCode ColourA = 7; // lines at or below the level
    TColourCode TravelColour = 7;
    TColourCode ColourB = 8;      // lines with an end above the level
    float Rotation = 0, Tilt = 0; // radians
    TVectorRecord Centre{};
    float LevelZ = 10000.0f; // 10000: no level
    float LastZ = 0;
    bool DrawTravels = true;
    float CosTilt = 1, SinTilt = 0;
    std::vector<TVectorRecord> Records; // projected output waiting for the file
    TFile OutputFile;
    bool WriteFile = false;
    bool BoxShown = false;
    TH2RRecord Corners[8]{};
};

// The world window around the 8 projected corners of a box, widened on its short side to the
// aspect of the CAD view.
TAreaRect FitProjectedBox(const TH2RRecord (&corners)[8]);
// The 12 edges of a box from its projected corners (corner i: bit 0 X max, bit 1 Y max, bit 2 Z
// max), in the current colour.
void DrawBoxEdges(const TH2RRecord (&corners)[8]);

// The drawn world point of a 3D point.
void Project3D(const T3DProjection& p, float x, float y, float z, float& wx, float& wy);
void Begin3DProjection(const TExtentsPair& extents, T3DProjection& p, char travelKey, bool fit,
                       bool writeFile, float tiltDegrees, float rotationDegrees);
void MoveTo3D(T3DProjection& p, float x, float y, float z);
void TravelTo3D(T3DProjection& p, float x, float y, float z);
void LineTo3D(T3DProjection& p, float x, float y, float z);
// A line to the point in the colour already chosen.
void DrawLineTo3D(T3DProjection& p, float x, float y, float z);
void End3DProjection(T3DProjection& p);

// False (after the warning box) when the Z-above-zero warning is on and either Z of the pair is
// above 0.
bool CheckPathsBelowZero(const TExtentsPair& extents);

} // namespace vumo
