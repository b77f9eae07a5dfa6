/*
 * Draws paths as a tilted view in the CAD window and can write the projected lines to a work file
 * at the same time. Begin3DProjection fills a T3DProjection with angles, colours and box corners;
 * the move, travel and line calls then project a point through Project3D, draw it and queue a flat
 * record; End3DProjection writes the rest and closes the file. The calls must come in that order,
 * because the struct carries the cached sine and cosine, the last Z and the open file from one to
 * the next.
 */
#include "vectordata/PathView3D.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_files.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/HScreenLayout.h"
#include "state/ProgramState.h"
#include "state/WorkFiles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vumo {

namespace {

// Has to stay within 65535, because FlushRecords passes the count as a uint16_t.
constexpr size_t kRecordBuffer = 1000;

void FlushRecords(T3DProjection& p) {
    if (p.WriteFile && !p.Records.empty()) {
        uint16_t written = 0;
        BlockWriteChecked(p.OutputFile, p.Records.data(), static_cast<uint16_t>(p.Records.size()),
                          written);
    }
    p.Records.clear();
}

// Without an output file nothing is queued, so plain screen drawing holds no records. Z is stored
// as 0 because the depth is already part of wy.
void Buffer(T3DProjection& p, uint8_t op, float wx, float wy) {
    if (!p.WriteFile) return;
    p.Records.push_back(TVectorRecord{op, wx, wy, 0.0f});
    if (p.Records.size() >= kRecordBuffer) FlushRecords(p);
}

void Edge(const T3DProjection& p, int a, int b) {
    MoveToWorld(p.Corners[a].X, p.Corners[a].Y);
    LineToWorld(p.Corners[b].X, p.Corners[b].Y);
}

} // namespace

TAreaRect FitProjectedBox(const TH2RRecord (&corners)[8]) {
    float x1 = corners[0].X, x2 = x1, y1 = corners[0].Y, y2 = y1;
    // The brace lists compare copies of the values; fields of a packed record cannot be bound to
    // references.
    for (const TH2RRecord& c : corners) {
        x1 = std::min({x1, c.X}), x2 = std::max({x2, c.X});
        y1 = std::min({y1, c.Y}), y2 = std::max({y2, c.Y});
    }
    const TAreaRecord& a = ScreenLayout.GraphicArea;
    const double pw = std::max(1, a.right - a.left), ph = std::max(1, a.bottom - a.top);
    // The floor of 0.001 keeps the divisions below defined for a box that projects to a line or a
    // point.
    double w = std::max(x2 - x1, 0.001f), h = std::max(y2 - y1, 0.001f);
    // A box of 100 x 50 in a square view has w / h = 2 against 1, so Y grows by (100 - 50) / 2 =
    // 25 on both sides and the box stays centred.
    if (w / h < pw / ph) {
        const double grow = (h * pw / ph - w) / 2;
        x1 = static_cast<float>(x1 - grow), x2 = static_cast<float>(x2 + grow);
    } else {
        const double grow = (w * ph / pw - h) / 2;
        y1 = static_cast<float>(y1 - grow), y2 = static_cast<float>(y2 + grow);
    }
    return TAreaRect{{0, x1, y1}, {0, x2, y2}};
}

void DrawBoxEdges(const TH2RRecord (&corners)[8]) {
    static const int kEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7},
                                      {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& edge : kEdges) {
        MoveToWorld(corners[edge[0]].X, corners[edge[0]].Y);
        LineToWorld(corners[edge[1]].X, corners[edge[1]].Y);
    }
}

// Rotation turns the point about Centre, then the tilt shortens Y and adds depth as an offset.
// With Centre (50, 50), 90 degrees of rotation and 60 of tilt, the point (60, 50, -10) turns to
// (50, 60) and is drawn at X 50, Y 60 * 0.5 + 10 * 0.866 = 38.66.
void Project3D(const T3DProjection& p, float x, float y, float z, float& wx, float& wy) {
    const double dx = static_cast<double>(x) - p.Centre.X, dy = static_cast<double>(y) - p.Centre.Y;
    const double c = std::cos(p.Rotation), s = std::sin(p.Rotation);
    const double rx = p.Centre.X + dx * c - dy * s, ry = p.Centre.Y + dx * s + dy * c;
    wx = static_cast<float>(rx);
    wy = static_cast<float>(ry * p.CosTilt - static_cast<double>(z) * p.SinTilt);
}

void Begin3DProjection(const TExtentsPair& e, T3DProjection& p, char travelKey, bool fit,
                       bool writeFile, float tiltDegrees, float rotationDegrees) {
    const int16_t fg = Display.ForegroundColor;
    const bool dark = fg == 257 || fg == 260 || fg == 261;
    // Resets the whole struct, the file included, so a projection still in use must go through
    // End3DProjection first.
    p = T3DProjection{};
    p.ColourA = dark ? 8 : 7;
    p.ColourB = dark ? 7 : 8;
    p.DrawTravels = travelKey == 'J';
    p.Rotation = static_cast<float>(rotationDegrees * std::numbers::pi / 180.0);
    p.Tilt = static_cast<float>(tiltDegrees * std::numbers::pi / 180.0);
    p.CosTilt = std::cos(p.Tilt);
    p.SinTilt = std::sin(p.Tilt);
    p.Centre = TVectorRecord{0, (e.Min.X + e.Max.X) / 2, (e.Min.Y + e.Max.Y) / 2, 0};
    // Project3D reads Centre, Rotation and the cached sine and cosine, so these are set before the
    // corners are projected.
    for (int i = 0; i < 8; ++i) {
        const float x = (i & 1) ? e.Max.X : e.Min.X;
        const float y = (i & 2) ? e.Max.Y : e.Min.Y;
        const float z = (i & 4) ? e.Max.Z : e.Min.Z;
        float wx = 0, wy = 0;
        Project3D(p, x, y, z, wx, wy);
        p.Corners[i] = TH2RRecord{0, wx, wy};
    }
    if (writeFile) {
        AssignFileChecked(p.OutputFile, (Program.WorkFolder + kVekAR2).view());
        RewriteFileChecked(p.OutputFile, sizeof(TVectorRecord));
        p.WriteFile = p.OutputFile.state != FileState::Closed;
    }
    // The window is set before the first line, so the box and the origin marker are drawn to the
    // new scale. When a file is written the current window stays.
    if (fit && !writeFile) SetWorldWindow(FitProjectedBox(p.Corners));
    SetColour(11);
    DrawBoxEdges(p.Corners);
    p.BoxShown = true;
    float ox = 0, oy = 0;
    Project3D(p, 0, 0, 0, ox, oy);
    int16_t sx = 0, sy = 0;
    WorldToScreen(ox, oy, sx, sy);
    // The arrow marks the projected origin (0, 0, 0) and is left out when that lies outside the
    // window.
    if (ClipOutcode(ox, oy) == 0) DrawArrowMarker(sx, sy, 14);
}

void MoveTo3D(T3DProjection& p, float x, float y, float z) {
    float wx = 0, wy = 0;
    Project3D(p, x, y, z, wx, wy);
    p.LastZ = z;
    MoveToWorld(wx, wy);
    Buffer(p, OpMove, wx, wy);
}

void TravelTo3D(T3DProjection& p, float x, float y, float z) {
    float wx = 0, wy = 0;
    Project3D(p, x, y, z, wx, wy);
    p.LastZ = z;
    if (p.DrawTravels) {
        SetColour(p.TravelColour);
        LineToWorld(wx, wy);
        Buffer(p, OpLine, wx, wy);
    } else {
        // A hidden travel still moves the pen, otherwise the next line would start from the point
        // before the travel.
        MoveToWorld(wx, wy);
        Buffer(p, OpMove, wx, wy);
    }
}

void LineTo3D(T3DProjection& p, float x, float y, float z) {
    // LastZ is still the start of the line here; DrawLineTo3D overwrites it, so the colour is
    // chosen first. With LevelZ 0, a line from -2 to 1 takes ColourB and one from -2 to 0 takes
    // ColourA.
    SetColour(p.LastZ > p.LevelZ || z > p.LevelZ ? p.ColourB : p.ColourA);
    DrawLineTo3D(p, x, y, z);
}

void DrawLineTo3D(T3DProjection& p, float x, float y, float z) {
    p.LastZ = z;
    float wx = 0, wy = 0;
    Project3D(p, x, y, z, wx, wy);
    LineToWorld(wx, wy);
    Buffer(p, OpLine, wx, wy);
}

void End3DProjection(T3DProjection& p) {
    // The queued remainder must reach the file before it is closed; clearing WriteFile then stops
    // later calls from queueing.
    FlushRecords(p);
    if (p.WriteFile) CloseFileChecked(p.OutputFile);
    p.WriteFile = false;
    if (!p.BoxShown) return;
    SetColour(11);
    // These five edges are drawn again over the paths: three of the lower face and the two
    // uprights at Y min.
    Edge(p, 0, 1);
    Edge(p, 0, 2);
    Edge(p, 1, 3);
    Edge(p, 0, 4);
    Edge(p, 1, 5);
}

bool CheckPathsBelowZero(const TExtentsPair& extents) {
    if (!Params.ReliefInvert) return true;
    if (extents.Min.Z <= 0 && extents.Max.Z <= 0) return true;
    ShowInfo(GetText(2047, -40) + "\r\n" + GetText(2048, -40) + "\r\n" + GetText(2049, -40) +
             "\r\n" + GetText(2050, -40));
    return false;
}

} // namespace vumo
