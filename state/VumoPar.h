// The parameter image: all settings of the program in one image of 84 numbered groups, the
// content of "Vumo.PAR" byte for byte. Features copy their group out, change the copy and write
// it back; the image reaches the disk only through the verified save (platform/ParamFile.h).
#pragma once

#include "state/ShortString.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vumo {

constexpr int32_t kParamHeaderSize = 152;
constexpr int32_t kParamImageSize = 69490;
constexpr int16_t kParamGroupCount = 84;

// The fixed sizes of groups 0 .. 83: the only description of the file layout.
inline constexpr uint16_t kParamGroupSizes[kParamGroupCount] = {
    165, 443, 846, 126,  197, 2862, 12,  107,  31,  256, 256, 256, 256,  256,  8331, 28000, 60,
    49,  217, 51,  256,  560, 4075, 28,  34,   87,  256, 369, 287, 23,   22,   7,    119,   206,
    256, 88,  12,  4002, 160, 256,  512, 512,  117, 81,  443, 420, 262,  11,   21,   256,   256,
    256, 517, 261, 10,   8,   204,  42,  121,  25,  20,  256, 15,  17,   2560, 470,  26,    256,
    162, 3,   160, 6,    4,   256,  350, 1659, 18,  586, 10,  150, 3825, 4,    36,   274,
};

#pragma pack(push, 1)
// The whole parameter file in memory.
struct TParamImage {
    uint8_t bytes[kParamImageSize];
};

// A corner of the work area as the parameter file and the view keep it.
struct TAreaPoint {
    uint8_t op;
    float X;
    float Y;
};
struct TAreaRect {
    TAreaPoint lowerLeft;
    TAreaPoint upperRight;
};

// One parameter group: a byte range of the image.
struct TParamGroup {
    int16_t number;
    int32_t offset;
    int32_t size;
};

// The display name of one controller dialect, padded with blanks to 21 characters.
using TControllerEntry = ShortString<21>;

// The options of one controller dialect (one row per code in parameter group 14).
struct TControllerOptions {
    uint8_t ToolChangeCode;   // 1 "M6", 2 "M66", 3 the dialect's own form, 4 "M00"
    uint8_t RotaryAxisLetter; // 1 A, 2 B, 3 C, 4 none
    uint8_t RotaryWrapAxis;   // 1 X, 2 Y, 3 none
    uint8_t NoRotaryAxis;     // not 0: the dialect has no rotary axis
    uint8_t CompensationSide; // 1 none, 2 G41, 3 G42
    float Unused5;
    float AxisSign1;
    float AxisSign2;
    float KuhlmannValue; // dwell time of the Kuhlmann dwell block
    uint8_t CoolantExtraA;
    uint8_t CoolantExtraB;
    uint8_t CommentBlockOption;  // 1 yes, 2 no
    uint8_t ToolVariablesOption; // 1 yes, 2 no
};
#pragma pack(pop)

static_assert(sizeof(TParamImage) == kParamImageSize, "the parameter image is 69,490 bytes");
static_assert(sizeof(TAreaPoint) == 9 && sizeof(TAreaRect) == 18, "work area points are 9 bytes");
static_assert(sizeof(TControllerEntry) == 22, "a controller name is 22 bytes");
static_assert(sizeof(TControllerOptions) == 25, "controller options are 25 bytes");

// Layout of parameter group 14 (NC output with the controller table).
constexpr int16_t kControllerCount = 125;
constexpr int16_t kControllerOptionRecords = 126;
constexpr int32_t kControllerNamesOffset = 2404;
constexpr int32_t kControllerOptionsOffset = 5176;

// The pending error code that a load leaves when the file did not hold a usable image (wrong
// size, short read or values that had to be replaced); start-up turns it into warning bit 4.
constexpr int32_t kParamFileRepaired = 1011;

struct TParamState {
    std::unique_ptr<TParamImage> Image; // absent until LoadParamFile

    // Filled from the groups by ApplyParamsToGlobals (which also sets the sound mode of the event
    // sounds, the highest layer of the layer files and the angle factor of typed numbers).
    float GridStepX = 0, GridStepY = 0;
    uint8_t GridSnap = 0;
    int16_t ArcResolution = 0;
    uint8_t CurveQuality = 0;
    float ArcStepsMin = 0, ArcStepsMax = 0;
    uint8_t ViewOptionFlags = 0;
    int16_t BackPictureMode = 0;
    uint8_t StripCheck3DRecords = 0;
    uint8_t StripCheckToolRecords = 0;
    uint8_t SelectionGripsOn = 0;
    TAreaRect WorkArea{};
    TAreaRect WorkAreaGuides{};
    float ToolRadius = 0;
    int16_t ToolCircleRadius = 0;
    uint16_t PickRadius = 0;
    int16_t ReferenceLayer = 0;
    uint8_t SidePanelLayout = 0;
    uint8_t ReliefInvert = 0;
    int16_t ReliefVectorLayer = 0;
    uint8_t FillMode = 0;
    uint8_t GuideLineSnap = 0;
    int32_t ScreenCoordLimit = 0;
    int32_t MaxPolylinePoints = 0;
    int16_t LanguageNumber = 0;
    // Copies that the view and the layers keep up to date: the view scale (pixels per
    // millimetre) for the tool circle and the active layer. The workspace is Program.Workspace.
    float ViewScaleX = 1.0f;
    int16_t ActiveLayer = 0;

    // What the last load found wrong; empty after a clean load. One text per replaced value.
    std::vector<std::string> LoadRepairs;
    // The backup copy that the last load took in place of a missing "Vumo.PAR"; empty when the
    // file was there.
    std::string RestoredFrom;
};
extern TParamState Params;

// ---- The image ---------------------------------------------------------------------------
int32_t GetParamGroupOffset(int16_t n);
int32_t GetParamGroupSize(int16_t n); // 0 outside 0 .. 83
TParamGroup GetParamGroup(int16_t n);
// Copy count bytes between the image and the caller's buffer. Callers pass the group's size;
// a copy that would leave the image is cut at its end (the rest of the buffer is zeroed on
// reading), and before the image exists a read gives zeros and a write is dropped.
void ReadParamGroup(int16_t n, void* buffer, uint16_t count);
void WriteParamGroup(int16_t n, const void* buffer, uint16_t count);
template <class T> void ReadParamGroup(int16_t n, T& record) {
    ReadParamGroup(n, &record, static_cast<uint16_t>(sizeof(T)));
}
template <class T> void WriteParamGroup(int16_t n, const T& record) {
    WriteParamGroup(n, &record, static_cast<uint16_t>(sizeof(T)));
}
// The group's bytes as a copy.
std::vector<uint8_t> ReadParamGroupBytes(int16_t n);
// A group as its record: the record names its group (T::kGroup) and has the group's size.
template <class T> T ReadGroup() {
    static_assert(sizeof(T) == kParamGroupSizes[T::kGroup], "the record is the whole group");
    T record;
    ReadParamGroup(T::kGroup, record);
    return record;
}
template <class T> void WriteGroup(const T& record) {
    static_assert(sizeof(T) == kParamGroupSizes[T::kGroup], "the record is the whole group");
    WriteParamGroup(T::kGroup, record);
}

// Little-endian field access inside a group's bytes.
template <class T> T GetGroupField(const std::vector<uint8_t>& group, size_t offset) {
    T v{};
    if (offset + sizeof(T) <= group.size()) std::memcpy(&v, group.data() + offset, sizeof(T));
    return v;
}
template <class T> void PutGroupField(std::vector<uint8_t>& group, size_t offset, T value) {
    if (offset + sizeof(T) <= group.size()) std::memcpy(group.data() + offset, &value, sizeof(T));
}

// The groups that keep the last folders of the export and of the import file dialogs.
constexpr int16_t kExportFolderGroup = 11;
constexpr int16_t kImportFolderGroup = 50;

// A folder or file name kept as a 256-byte short string at an offset of a group (empty when the
// group is shorter).
Str255 ReadGroupString(int16_t group, size_t offset = 0);
void WriteGroupString(int16_t group, const Str255& text, size_t offset = 0);

// ---- The output route (parameter group 69) ----------------------------------------------
uint8_t GetOutputRoute();
void SetOutputRoute(uint8_t route);
void SetOutputRouteDefault();

} // namespace vumo
