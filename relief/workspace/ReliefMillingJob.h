// The relief milling job: up to three tool roles turn the working relief into tool paths, each
// role into its own path layer file behind its tool block, and the output of those files through
// the NC output route.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/ReliefSettings.h"

#include <cstdint>
#include <string_view>

namespace vumo {

// The contour store holds closed paths, so the contour letters are in force. Hidden links are
// offered to be turned into moves; open paths are told about.
bool ContourStoreHasPaths();

// What a role mills with, beside its tool.
struct TReliefRoleRun {
    std::string_view Relief;       // the working relief
    std::string_view ContourStore; // the contours of the contour letters
    float Tolerance = 0.01f;
    TCorrectionSettings Correction{};
    float Angle = 0; // degrees
    float CornerRadius = 5;
    float AngleStep = 0; // radians
    int16_t Layers = 1;
    float RampAngle = 90;
    float ZOffset = 0;
    int16_t OutlinePercent = 0;
    char Direction = 'A';
    char Letter = 'R';
    int OffsetMode = 2;
    bool DepthFromZero = false; // the depth reference of the laid-on pattern
    bool Reduced = false;       // roles 1 and 2: mill a reduced copy of the relief
    bool SkipTop = false;       // role 3
    bool RemoveSpikes = false;  // role 3
    bool Role1Absent = false;   // role 3: role 1 has no tool (role 3 makes the outline pre-pass)
    int16_t StepPercent = 50;
};

// The roles; each returns its class (0 success, 1 read or write failed, 3 mode refused, 4
// cancelled or other). Role 1 writes "PLayer2.TMP", role 2 "PLayer1.TMP", role 3 "PLayer0.TMP".
int MillReliefRole1(const TReliefRoleRun& run, const TToolRecord& tool);
int MillReliefRole2(const TReliefRoleRun& run, const TToolRecord& tool);
int MillReliefRole3(const TReliefRoleRun& run, const TToolRecord& tool);

// The finishing role as a first job has it: the tool with the strategy letter and hatch angle,
// half the ball's width between passes, one layer, and whether the top layer is skipped.
void PresetFinishingRole(TReliefMillingRole& role, int16_t tool, char letter, float angle,
                         uint8_t skipTop);

// Commands 1757 (all roles), 1788 (role 1) and 1787 (role 3).
void MillReliefWithTools();
void MillReliefToolRole1();
void MillReliefToolRole3();
// Command 9926: the path layer files merged and offered to the output; true when they were.
bool OutputReliefPaths();

} // namespace vumo
