// The services around the relief milling engines: the result class taken from ResultCode once,
// the reduced copy of the working relief, the mark for the 3D path view.
#include "relief/workspace/ReliefMillingServices.h"
#include "platform/HCursor.h"
#include "platform/HGRAF.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/relief/ReliefFilterGrids.h"
#include "vectordata/VecStatus.h"

#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

class ReliefMillingServices : public SessionTest {};

TEST_F(ReliefMillingServices, TheErrorClassIsTakenOnce) {
    struct TCase {
        int16_t code;
        int errorClass;
    };
    for (const TCase c :
         {TCase{0, 0}, TCase{1011, 1}, TCase{1105, 3}, TCase{1, 4}, TCase{1102, 4}}) {
        ResultCode = c.code;
        EXPECT_EQ(TakeReliefErrorClass(), c.errorClass) << c.code;
        EXPECT_EQ(ResultCode, 0);
        EXPECT_EQ(TakeReliefErrorClass(), 0);
    }
}

TEST_F(ReliefMillingServices, TheWorkReliefIsReducedIntoItsMillingCopy) {
    // 1200 x 1200 points at 0.1 x 0.2 mm, cell 0.45 mm: 4 x 2 limited to 2 x 2.
    const TRows rows = MakeRows(1200, 1200, [](int r, int c) { return (r * 31 + c * 17) % 997; });
    WriteFile(kWorkReliefFile, ReliefBytes(rows, 0.1f));
    MakeReducedWorkRelief(0.45f);
    EXPECT_EQ(ResultCode, 0);
    TReliefHeader h;
    ASSERT_TRUE(ReadReducedReliefHeader(h));
    EXPECT_EQ(h.Columns, 600);
    EXPECT_EQ(h.Rows, 600);
    EXPECT_EQ(std::string(h.Description.view()), "reduziert mit rx= 2 ry= 2");
    const TReliefFileContents out = ReadRelief(ReadFile(kRelief1File));
    for (int r = 0; r < 1200; r += 37)
        for (int c = 0; c < 1200; c += 41)
            EXPECT_GE(out.Rows[size_t(r / 2)][size_t(c / 2)], rows[size_t(r)][size_t(c)]);

    MakeReducedWorkRelief(0); // no cell: a copy
    EXPECT_EQ(ReadFile(kRelief1File), ReadFile(kWorkReliefFile));
}

TEST_F(ReliefMillingServices, ThePathViewLearnsOfReliefPaths) {
    StartProgramWithoutLoop(); // the parameter image
    EXPECT_FALSE(ClearingOptionEquals(1));
    SetReliefPathViewValue(2.5f);
    EXPECT_TRUE(ClearingOptionEquals(1));
    const TPathViewSettings g = ReadGroup<TPathViewSettings>();
    float value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&g) + 13, sizeof value);
    EXPECT_EQ(value, 2.5f);
}

TEST_F(ReliefMillingServices, TheCorrectionMenuSetsTheModeOrLeavesIt) {
    StartProgramWithoutLoop();
    struct TCase {
        int entry; // 0: Esc
        int mode;
    };
    for (const TCase c : {TCase{0, 7}, TCase{2, 3}, TCase{1, 2}}) {
        SCOPED_TRACE(c.entry);
        Cursor.MouseX = 300, Cursor.MouseY = 300;
        Host().ScriptWait(150); // the menu is drawn
        if (c.entry > 0)
            ScriptIconMenuClick(c.entry);
        else
            ScriptEscapes(1);
        int mode = 7;
        ChooseToolCorrectionMode(10, mode);
        EXPECT_EQ(mode, c.mode);
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
