// The settings records of the CAM operations: layouts and the defaults the parameter file gets.
#include "frame/ParamLoad.h"
#include "kernel/CamOpRecords.h"
#include "kernel/features/MillFeatureSettings.h"
#include "platform/ParamFile.h"
#include "state/VumoPar.h"
#include "tests/vectordata/VecFixture.h"

#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class CamRecords : public VecTest {};

TEST_F(CamRecords, DefaultsOfContourOperationRecords) {
    LoadParamFile();
    TCamOpSettings s;
    ReadParamGroup(kCamOpGroup, s);
    // The unary plus hands EXPECT_EQ a promoted copy instead of the field itself, since the macro
    // binds its arguments by reference and a packed record's field may not be aligned for that.
    EXPECT_EQ(+s.ToolNumber, 0);
    EXPECT_EQ(+s.PathOffset, 0.0f);
    EXPECT_EQ(+s.CorrectionMode, 1);
    EXPECT_EQ(+s.RaisedSunk, 1);
    EXPECT_EQ(+s.MillingDirection, 1);
    EXPECT_EQ(+s.ClearingMethod, 1);
    EXPECT_EQ(+s.OverlapPercent, 20.0f);
    EXPECT_EQ(+s.RoundingAngle, 20.0f);
    EXPECT_EQ(+s.TargetLayer, 16);
    EXPECT_EQ(+s.DeleteOriginal, 'N');
    EXPECT_EQ(+s.OffsetType, 1);
    EXPECT_EQ(+s.SaveWithTool, 'J');
    EXPECT_EQ(+s.InlayVariant, 0);
    EXPECT_EQ(+s.LaserParamSet, 1);
    EXPECT_EQ(+s.LaserLineSpacing, 0.05f);
    EXPECT_EQ(+s.DialogForm, 1);
    EXPECT_EQ(+s.RoundingSteps, 10);
    EXPECT_EQ(+s.ChamferExtraDepth, 0.2f);
    EXPECT_EQ(+s.FixedOffset, -1.0f);
    EXPECT_EQ(+s.value111, 1);
    EXPECT_EQ(+s.char118, 'N');

    TLayerCorrectionTable t;
    ReadParamGroup(kLayerCorrectionGroup, t);
    // Comparing every row with the first byte for byte lets the field checks on row 50 below stand
    // for the whole table.
    for (const auto& row : t.Rows) EXPECT_EQ(std::memcmp(&row, &t.Rows[0], sizeof row), 0);
    const TLayerCorrectionRow& r = t.Rows[50];
    EXPECT_EQ(+r.TargetLayer, -1);
    EXPECT_EQ(+r.RaisedSunk, 2);
    EXPECT_EQ(+r.HatchAngle, 20.0f);
    EXPECT_EQ(+r.LayeredMilling, 'N');
    EXPECT_EQ(+r.LayerValue2, 1.0f);
    EXPECT_EQ(+r.LayerValue3, 30.0f);
    EXPECT_EQ(+r.LayerChoice, 2);
    EXPECT_EQ(+r.value71, 150.0f);
}

TEST_F(CamRecords, SettingsRecordsRoundTripThroughTheParameterFile) {
    LoadParamFile();
    TMillFeatureSettings m;
    // Zeroed first, so that the fields not set below also have known bytes for the memcmp after
    // the reload.
    std::memset(&m, 0, sizeof m);
    m.CountersinkAngle = 90, m.ToolNumber = 17, m.TargetLayer = 3, m.CutOutDirection = 2,
    m.TabCount = 4;
    m.TabHeight = 0.75f;
    WriteParamGroup(kMillFeatureGroup, m);
    TCamOpSettings c;
    // This record starts from the loaded defaults, so the comparison also covers the fields left
    // unchanged.
    ReadParamGroup(kCamOpGroup, c);
    c.SecondTool = 77, c.ShoulderWidth = 0.4f, c.FinishAllowance = 12.5f;
    WriteParamGroup(kCamOpGroup, c);
    // Saving has to come before the reset, because the second load takes the values from the file.
    SaveParamFile();
    ResetProgramState();
    LoadParamFile();
    TMillFeatureSettings m2;
    ReadParamGroup(kMillFeatureGroup, m2);
    EXPECT_EQ(std::memcmp(&m, &m2, sizeof m), 0);
    TCamOpSettings c2;
    ReadParamGroup(kCamOpGroup, c2);
    EXPECT_EQ(std::memcmp(&c, &c2, sizeof c), 0);
    // At their offsets in the file's group.
    const auto g35 = ReadParamGroupBytes(35);
    // A round trip through the same struct would not notice a shifted field, so the raw bytes are
    // checked: 17 at offset 20, and 77 at offset 49 of group 32. memcpy is needed as 49 is odd,
    // where an int16_t pointer would be misaligned.
    int16_t tool;
    std::memcpy(&tool, g35.data() + 20, 2);
    EXPECT_EQ(tool, 17);
    const auto g32 = ReadParamGroupBytes(32);
    std::memcpy(&tool, g32.data() + 49, 2);
    EXPECT_EQ(tool, 77);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
