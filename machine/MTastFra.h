// Surface probing with the machine's probe: the surface grid probe that turns a probed field into
// the working relief, and probe-and-mill, which probes the surface under each tool block of a
// job (on a grid, or along a probe line for surfaces that depend only on the distance from a
// centre), lowers the block's paths onto it and mills the projected job.
#pragma once

#include "machine/MachineSettings.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "state/WorkFiles.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vumo {

struct TMachineJob;

// Parameter group 16: the probe field and the probe settings (lengths in mm). Fifteen floats
// without padding: the record keeps the floats' own alignment.
struct TProbeGridSettings {
    static constexpr int16_t kGroup = 16;
    float FieldLeftX, FieldBottomY;
    float LowZ; // taught at the bottom-left corner; while probing the smallest depth
    float FieldRightX, FieldTopY;
    float HighZ;       // taught at the top-right corner; while probing the largest depth
    float ResolutionX; // grid step; also the grid pitch of probe-and-mill
    float ResolutionY;
    float MinTravel, MaxTravel;   // the probe's travel below its start height is kept in between
    float PointsPerRow, RowCount; // computed by the grid probe
    float ProfileCentreX, ProfileCentreY; // centre of the probe line profile
    float ProbeLength;                    // must not be 0 for probe-and-mill
};
static_assert(sizeof(TProbeGridSettings) == 60, "parameter group 16 is 60 bytes");
static_assert(offsetof(TProbeGridSettings, ResolutionX) == 24 &&
                  offsetof(TProbeGridSettings, ProfileCentreX) == 48 &&
                  offsetof(TProbeGridSettings, ProbeLength) == 56,
              "field offsets of parameter group 16");

TProbeGridSettings ReadProbeGridSettings();
void WriteProbeGridSettings(const TProbeGridSettings& g);

// The work files.
inline constexpr const char* kGridProbeFile = kVekAR2;
inline constexpr const char* kProjectionFile = kVekAR10;

// ---- Machine steps shared by the probing functions -------------------------------------------
// A probe job is opened on a LANG MCG machine only (the others have nothing to open for it).
void StartProbeJob(TMachineSettings& s);
void EndProbeJob(TMachineSettings& s);
void RapidMove(TMachineSettings& s, float x, float y, float z);
// Clears the error, lifts to Z 0 over (x, y) and goes to the park position at Z 0.
void LiftAndPark(TMachineSettings& s, float x, float y);

// ---- Surface grid probe ----------------------------------------------------------------------
// The points of one axis of the field: the span divided by the resolution, rounded up.
int32_t GridPointCount(float lower, float upper, float resolution);
// Probes the field into the grid file; false when cancelled or there was nothing to probe. The
// start height follows the surface: a travel below the minimum raises the next start, one above
// the maximum lowers it.
bool ProbeGrid(TMachineSettings& s, TProbeGridSettings& g);
// The grid file as the working relief; false when the file cannot be read.
bool GridFileToRelief();
// Command 3229: the field, its corners and the run, on the configured machine.
void RunSurfaceGridProbe();
// The two dialogs: the field limits (on the caller's record) and the probe settings (group 16).
void EditProbeGridLimits(TProbeGridSettings& g);

// An icon menu of the probe functions at (8, 100): each entry a message with a 16-pixel icon
// that fits its row, and optionally a picture file with message lines beside it. The entry
// chosen (from 1; current shows as chosen before), 0 when none was.
struct TProbeMenuEntry {
    int16_t text;
    const char* key;
};
int ProbeMenuChoice(int16_t title, std::initializer_list<TProbeMenuEntry> entries, int current,
                    const char* picture = nullptr, int16_t pictureWidth = 0,
                    int16_t pictureHeight = 0, std::initializer_list<int16_t> lines = {});
void EditProbeSettings();

// ---- Probe points and the grid method of probe-and-mill ---------------------------------------
constexpr int kProbePointCapacity = 10000;
struct TProbePoint {
    float X = 0, Y = 0, Z = 0;
};
// At most kProbePointCapacity points; Append refuses beyond.
struct TProbePointList {
    std::vector<TProbePoint> Points;
    bool Append(float x, float y, float z = 0);
    size_t Count() const { return Points.size(); }
};

// A drawing point in machine coordinates: the axis letters, the current clamping device and the
// tool length of the tool in the spindle.
void MapToMachine(const TMachineSettings& s, float& x, float& y, float& z);
void SetLastMachinePosition(TMachineSettings& s, float x, float y);
// Probes every point of the list; its Z becomes the surface depth there. The settings' low and
// high Z follow the depths.
void ProbePointList(TMachineSettings& s, TProbeGridSettings& g, TProbePointList& list);

// The next multiple of the pitch above x, and one pitch more when x is not on one.
float RoundUpPitch(float x, float pitch);
// The grid around a block: origin one pitch below its smallest X and Y, every point empty.
TReliefGrid SizeProbeGrid(const std::vector<TVectorRecord>& block, float pitch);
constexpr int16_t kGridEmpty = -32768;
// Marks the grid points around (x, y) for probing: the cell's four corners, or only those on a
// grid line that the point lies within 0.05 mm of.
void MarkCellAt(TReliefGrid& grid, float x, float y);
// Marks the cells along the block's lines; false when cancelled.
bool MarkPathCells(TReliefGrid& grid, const std::vector<TVectorRecord>& block);
// The marked points, row by row in serpentine order; false when the list overflowed.
bool CollectProbePoints(const TReliefGrid& grid, TProbePointList& list);
// Probed depths into the grid, each also into its empty neighbours.
void StoreProbedHeights(TReliefGrid& grid, const TProbePointList& list);
// The surface depth at (x, y) by bilinear interpolation; 0 outside the grid.
float InterpolateSurface(const TReliefGrid& grid, float x, float y);

// The depth of the surface at a point, for the projection.
struct TSurfaceDepth {
    virtual ~TSurfaceDepth() = default;
    virtual float At(float x, float y) const = 0;
    virtual float PathKindCode() const = 0; // the new X of op-155 records
};
// The block's paths lowered onto the surface: lines split into sections of at most one pitch,
// runs of equal depth shrunk to their ends. Appends to out; false when cancelled.
bool ProjectPaths(const std::vector<TVectorRecord>& block, const TSurfaceDepth& surface,
                  float pitch, bool splitByLength, std::vector<TVectorRecord>& out);
// The whole grid method for one block of the path file; appends to the projection file.
// PendingErrorCode 1 when cancelled or the block needs more probe points than the list holds.
void ProjectBlockByGrid(TMachineSettings& s, const Str255& pathFile, const Str255& projectionFile,
                        int32_t first, int32_t last);

// ---- The probe line profile --------------------------------------------------------------------
// Length of the probe line; an op 11 after the start is an error shown once the line goes on.
double MeasureProbeLine(const std::vector<TVectorRecord>& line, bool& broken);
// Points along the line at an even spacing near the resolution, the end added when more than
// half a spacing is left. False (and no points) when the line is shorter than half the
// resolution or would need more points than the list holds.
bool ResampleProbeLine(const std::vector<TVectorRecord>& line, float resolution,
                       TProbePointList& list);
// Distance from the centre in X, height above the deepest probed point in Y.
std::vector<TVectorRecord> BuildRadialProfile(const TProbePointList& list, float centreX,
                                              float centreY);
struct TProfileSurface : TSurfaceDepth {
    std::vector<TVectorRecord> Profile;
    float CentreX = 0, CentreY = 0;
    float Left = 0, Bottom = 0, Right = 0, Top = 0; // where the profile counts
    float At(float x, float y) const override;
    float PathKindCode() const override { return 32.0f; }
};
// The work area widened by half the profile step: where the profile counts.
void ProfileArea(TProfileSurface& surface);
void ProjectBlockByProfile(TMachineSettings& s, const Str255& pathFile,
                           const Str255& projectionFile, int32_t first, int32_t last,
                           const std::vector<TVectorRecord>& probeLine);

// ---- Probe-and-mill
// ------------------------------------------------------------------------------
struct TProbeBlockEntry {
    int16_t Code = 0;
    int32_t First = 0, Last = 0;
};
struct TProbeLineEntry {
    int16_t Code = 0;
    int32_t First = 0, End = 0; // into the probe-line record list
};
struct TProbeBlockTable {
    std::vector<TProbeBlockEntry> Blocks;
    std::vector<TProbeLineEntry> Lines;
    std::vector<TVectorRecord> LineRecords; // at most kProbePointCapacity
    bool LineOverflow = false;              // the probe lines hold more records
};
// Reads the job's links between tool blocks and probe lines and reduces each milled block's code
// to its real value in records (the copy of the path file). Every tool block is entered, however
// many the job has.
TProbeBlockTable ScanProbeBlocks(std::vector<TVectorRecord>& records);
// The probe line of a block: the first with its code, else the last with code 999; -1 for none.
int FindProbeLine(const TProbeBlockTable& table, int16_t code);
// The 104-character header of "MaschPro.TMP" and its one-line form for the status bar.
std::string MakeProjectionHeader(float plungeOffset, const Str255& dateTime);
std::string FormatProjectionHeader(std::string_view header);
// The plunge offset stored in the header: the 8 characters after the first "*"; 0 when none.
float ProjectionHeaderOffset(std::string_view header);
// Command 3228 on the machine menu's settings copy and job.
void ProbeAndMill(TMachineSettings& s, TMachineJob& job);

} // namespace vumo
