// The profile chooser of the generators that sweep or turn a profile: a parametric profile of
// five numbers (height, offset, width, start and end angle) edited in a dialog with its preview,
// saved under a numbered name in the "PROJECT" folder, or a stored profile file imported instead.
// A profile written here carries its five numbers in four header records in front of its points.
#pragma once

#include "platform/D_Fenster.h"
#include "platform/SharedDialogs.h"
#include "relief/core/MirrorProfileShapes.h"
#include "state/ConstructSettings.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vumo {

// The kinds of profile (ProfileKindRising ...) are in platform/SharedDialogs.h, with the
// chooser's entry that other features call.

// Dialog results.
enum : uint8_t { ProfileImported = 1, ProfileAccepted = 2, ProfileCancelled = 3 };

struct TProfileParamRange {
    float Min, Max;
};
// The range of parameter i (0 height .. 4 end angle) for the kind.
TProfileParamRange ProfileParamRange(int16_t kind, int i);
// Every parameter held to its range.
TProfileChooserParams ClampProfileParams(TProfileChooserParams p, int16_t kind);
// The kind's parameter set in the profile shape record (group 45), read and written by value:
// the record is packed.
TProfileChooserParams ChooserParamsOfKind(const TProfileShape& shape, int16_t kind);
void SetChooserParamsOfKind(TProfileShape& shape, int16_t kind, const TProfileChooserParams& p);

// The points of the parametric profile: a move at its start, the flat part when the offset is
// above 0, then a cubic Bezier curve in 40 lines to its end (rising: from (0, D) to (W, H);
// falling: from (D, H) to (W, 0)); its handles follow the start and end angles.
std::vector<TVectorRecord> ParametricProfile(const TProfileChooserParams& p, int16_t kind);
// The same with its control points.
TMirrorShape ParametricProfileShape(const TProfileChooserParams& p, int16_t kind);
// The four header records that carry the parameters.
std::array<TVectorRecord, 4> ProfileHeaderRecords(const TProfileChooserParams& p, int16_t kind);
// Takes the parameters that the header of the file carries; false when the header is unusable
// (an old format, or a header of another kind, which is said). A missing file or one without a
// header is usable and changes nothing.
bool ReadProfileHeader(TProfileChooserParams& p, int16_t kind, std::string_view file);
// Writes the header and the points to the file: 9-byte records for kinds 0 and 1 and for ".H2R"
// and ".PLI" names, else 13-byte records. False when the profile has fewer than 3 points or the
// file cannot be written.
bool WriteParametricProfile(std::string_view file, const TProfileChooserParams& p, int16_t kind);
// The first free numbered name of the kind in the "PROJECT" folder ("LINE0001.PLI", ...).
Str255 NumberedProfileName(int16_t kind);

// The file dialog for a profile in "PROJECT"; a chosen file with records becomes the target as a
// path file (checked to run forward) and its name the name. False when nothing was imported.
bool ImportProfileFile(std::string_view target, Str255& name);
// The save dialog for a profile in "PROJECT"; an existing file of the chosen name is deleted.
// False when no name was given.
bool AskSaveProfileName(Str255& path);
// The profile chooser's settings (group 45) remember an imported profile as the last one.
void RememberImportedProfile(const Str255& name);

// The dialog: the name and the parameters change in place; result 1 imported, 2 accepted,
// 3 cancelled.
void RunProfileCurveDialog(Str255& name, TProfileChooserParams& p, uint8_t& result, int16_t kind);
// The entry of the generators: a built-in or empty name becomes a fresh numbered one; the
// kind's parameters come from and go back to group 45. True when a profile was accepted or
// imported; the name is then the profile's.
bool ChooseProfileCurve(Str255& name, int16_t kind);
// The same, and a chosen profile is shown in the generator's box (when it is not empty).
bool ChooseProfileCurve(Str255& name, const TPopupWindow& previewBox, int16_t kind);

} // namespace vumo
