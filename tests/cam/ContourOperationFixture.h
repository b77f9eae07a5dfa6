// A small drawing for the sessions of the contour operations: a complete tool 5 of radius 0.5,
// the operation settings (group 32) set for it, two squares in layer 0, and helpers that answer
// the dialogs, run a command by its number and read the path behind a tool block.
#pragma once

#include "construct/ConstructServices.h"
#include "frame/EditDispatcher.h"
#include "kernel/CamOpRecords.h"
#include "kernel/ToolBlocks.h"
#include "kernel/ToolTable.h"
#include "state/ProgramState.h"
#include "tests/construct/ConstructionFixture.h"
#include "tests/toolpath/OffsetGeometry.h"
#include "vectordata/CAMeditDB.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vumo::test {

inline constexpr int16_t kTool = 5;
inline constexpr float kRadius = 0.5f;

class ContourOperationTest : public ConstructionTest {
  protected:
    void SetUp() override {
        ConstructionTest::SetUp();
        TToolRecord t;
        InitToolRecord(t, 1);
        t.FEt = 1;
        t.FrS = kRadius;
        t.FWi = 0;
        t.WSt = 1;
        t.VXY = 10;
        t.EVZ = 5;
        PutTool(t, kTool);
        ReadParamGroup(kCamOpGroup, settings);
        settings.ToolNumber = kTool;
        settings.TargetLayer = 2;
        settings.PathOffset = 0;
        settings.CorrectionMode = 1;
        settings.RaisedSunk = 2; // sunk: the tool runs inside the contours
        settings.MillingDirection = 1;
        settings.ClearingMethod = 4;
        settings.RoundingAngle = 20;
        settings.DeleteOriginal = 'N';
        settings.SaveWithTool = 'J';
        settings.DialogForm = 1; // tool, target layer, raised or sunk, clearing method
        WriteParamGroup(kCamOpGroup, settings);
        PutLayer(0, Join({Square(10, 10, 20), Square(50, 10, 10)}));
    }
    // Every layer file and the selection, as bytes.
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> d;
        for (int n = 0; n <= LayerFiles.HighestLayer; ++n) d[Layer(n)] = ReadFile(Layer(n));
        if (Drawing.MarkActive) d[Sel()] = ReadFile(Sel());
        return d;
    }
    // Answers the short form: the tool and the target layer typed, the two choices kept, F1
    // confirms.
    void AnswerDialog(const std::string& layer) {
        Type(std::to_string(kTool));
        Type(layer);
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkF1, 59));
    }
    void Run(uint16_t command) {
        Program.CurrentCommand = command;
        EditCamDispatcher(command);
        EXPECT_TRUE(Host().ScriptDone()) << "the command left script steps unread";
    }
    // The path behind the tool block of the layer, with the block's records checked.
    std::vector<TVectorRecord> PathOfBlock(int layer, int32_t& link, float kind = PathKindContour) {
        const auto recs = ReadRecords(Layer(layer));
        EXPECT_GT(recs.size(), 13u);
        if (recs.size() <= 13) return {};
        EXPECT_EQ(recs.back().Op, OpToolEnd);
        link = GetCamOperationLink(Layer(layer), 0);
        for (const TVectorRecord& r : recs) {
            if (r.Op == OpTool6) {
                EXPECT_FLOAT_EQ(r.X, kind) << "path kind";
            }
        }
        return {recs.begin() + kToolBlockHead, recs.end() - 1};
    }
    TCamOpSettings settings{};
};

} // namespace vumo::test
