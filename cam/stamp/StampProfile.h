// The stamp profile: the dialog that chooses the profile curve of a stamp flank and the tool that
// cuts it, the profile sampled for the engines ("VekAR12.TMP": an op 11 at the origin, then op 10
// points of X the distance from the contour and Y the tool-centre depth below the profile top),
// and the engines that give hatch lines around the contours their heights from that profile by
// the distance to the contours.
#pragma once

#include "platform/DefaultRecords.h"
#include "state/VecRecords.h"
#include "state/WorkFiles.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The profile states of the dialog.
enum : uint8_t {
    StampProfileValid = 0,
    StampProfileEmpty = 10,
    StampProfileBackwards = 11,
    StampProfileManyPaths = 12,
    StampProfileOffOrigin = 27,
};
constexpr int kStampProfileRecords = 5000;
// The state of a profile (at most its first 5000 records) and its extents.
uint8_t JudgeStampProfile(const std::vector<TVectorRecord>& profile, TExtentsPairH2R& extents);

// The tool-centre path of a profile for a tool of that radius: a ball of the radius rolled over
// the profile (ball), or a flat bottom of that half width; 1001 points evenly spaced in X.
std::vector<TVectorRecord> OffsetProfileForTool(const std::vector<TVectorRecord>& profile,
                                                float radius, bool ball);
// The profile for the engines: the tool-centre path resampled evenly in X (at most 5000 points),
// for kinds whose low bits are 3 cut at X 0, walked in steps of the step value (from one step in
// for mode 0); Y of each point = (profile top + radius) - centre Y.
std::vector<TVectorRecord> SampleStampProfile(const std::vector<TVectorRecord>& centrePath,
                                              float profileTop, float radius, float step,
                                              int32_t kind, uint8_t mode);

// The dialog (StampProfileDialog.cpp): a popup with the fields and a live preview of the profile
// with the tool. answer 3 when cancelled or the profile is unusable, else 8; mode 0 for the
// profile cutting (kind and width), 1 for the profile relief paths (three layer rules).
void EditStampProfileParameters(uint8_t& answer, float& flankCosine, uint8_t mode);
// The start of both profile commands: message 42 without stamp contours, else the dialog; true
// when confirmed with a usable profile.
bool AskStampProfile(float& flankCosine, uint8_t mode);
// Its preview step without the drawing: "SPVERL.TMP" judged, "VekAR12.TMP" written. The state.
uint8_t PrepareStampProfile(TCorrectionSettings& settings, uint8_t mode, const TToolRecord& tool);
// Its closing step on OK: the file of the new profile paths written with the tool's block (the
// engines append to it); nothing for an unusable profile. False for an unusable profile or tool.
bool ConfirmStampProfile(const TCorrectionSettings& settings, uint8_t state, float& flankCosine);
// The file of the new profile paths, and its end: when the engines put paths into it, the
// tool-path layer files are emptied and it becomes file 11; otherwise they stay as they were.
// The file is gone either way; true when the paths were taken.
Str255 NewProfilePathsFile();
bool CommitProfilePaths();

// Command 2013.
void RunStampProfile();
void HatchStampContours(std::string_view contours, float step);
void BuildStampProfilePaths(std::string_view output);
void ConvertContoursAlongProfile(std::string_view contours, std::string_view pathFile,
                                 std::string_view output, float step);

} // namespace vumo
