/*
 * Moves a handful of scattered fields between parameter group 5 and a TPathViewExtras. Reading and
 * writing share one table of byte offsets, so both sides agree on where a field lies. Neither
 * function keeps a copy between calls; the group itself is the only state.
 */
#include "toolpath/view3d/PathViewSettings.h"

#include "platform/HGRAF.h"
#include "state/VumoPar.h"

#include <vector>

namespace vumo {

namespace {

// The places of the fields in group 5; the panel's fields lie between them (87 .. 120).
enum : size_t {
    // Offsets count from 0 at the start of the group, as offsetof does. Some floats start at odd
    // bytes, such as 17 and 121, so an ordinary aligned struct could not overlay them.
    AtProjectionDepth = 4,
    AtGridStepX = 17,
    AtGridStepY = 21,
    AtSourceKind = 25,
    AtLevelZ = 121,
    AtSetToDepth = 2773,
    AtSafetyHeight = 2774,
    AtSourceAtDepth = 2778,
    AtProjectionState = 2845,
    AtProjectionWord1 = 2846,
    AtProjectionWord2 = 2850,
};
static_assert(AtLevelZ == offsetof(TPathViewSettings, ProjectionMode) + 1,
              "the level follows the display mode");
// Word2 is the field furthest back, so its end, 2850 + 4 = 2854, bounds all the others too.
static_assert(AtProjectionWord2 + sizeof(int32_t) <= sizeof(TPathViewSettings),
              "the projection fields lie inside group 5");

} // namespace

TPathViewExtras ReadPathViewExtras() {
    const std::vector<uint8_t> g = ReadParamGroupBytes(TPathViewSettings::kGroup);
    TPathViewExtras e;
    e.ProjectionDepth = GetGroupField<float>(g, AtProjectionDepth);
    e.GridStepX = GetGroupField<float>(g, AtGridStepX);
    e.GridStepY = GetGroupField<float>(g, AtGridStepY);
    e.SourceKind = GetGroupField<char>(g, AtSourceKind);
    e.LevelZ = GetGroupField<float>(g, AtLevelZ);
    e.SetToDepth = GetGroupField<uint8_t>(g, AtSetToDepth);
    e.SafetyHeight = GetGroupField<float>(g, AtSafetyHeight);
    e.SourceAtDepth = GetGroupField<uint8_t>(g, AtSourceAtDepth);
    e.ProjectionState = GetGroupField<uint8_t>(g, AtProjectionState);
    e.ProjectionWord1 = GetGroupField<int32_t>(g, AtProjectionWord1);
    e.ProjectionWord2 = GetGroupField<int32_t>(g, AtProjectionWord2);
    return e;
}

// Every field of e is stored, so a caller changing one should start from ReadPathViewExtras; a
// fresh struct would put its defaults over the rest.
void WritePathViewExtras(const TPathViewExtras& e) {
    // The group is read anew because the whole image is written back below.
    std::vector<uint8_t> g = ReadParamGroupBytes(TPathViewSettings::kGroup);
    PutGroupField<float>(g, AtProjectionDepth, e.ProjectionDepth);
    PutGroupField<float>(g, AtGridStepX, e.GridStepX);
    PutGroupField<float>(g, AtGridStepY, e.GridStepY);
    PutGroupField<char>(g, AtSourceKind, e.SourceKind);
    PutGroupField<float>(g, AtLevelZ, e.LevelZ);
    PutGroupField<uint8_t>(g, AtSetToDepth, e.SetToDepth);
    PutGroupField<float>(g, AtSafetyHeight, e.SafetyHeight);
    PutGroupField<uint8_t>(g, AtSourceAtDepth, e.SourceAtDepth);
    PutGroupField<uint8_t>(g, AtProjectionState, e.ProjectionState);
    PutGroupField<int32_t>(g, AtProjectionWord1, e.ProjectionWord1);
    PutGroupField<int32_t>(g, AtProjectionWord2, e.ProjectionWord2);
    // The length goes out as 16 bits, so the group must stay within 65535 bytes.
    WriteParamGroup(TPathViewSettings::kGroup, g.data(), static_cast<uint16_t>(g.size()));
}

} // namespace vumo
