// A relief workspace command run headless over the dome relief of ReliefView: the view port
// set up as the workspace has it, the mouse, icon menu and typed input scripted ahead of the
// command, and the working relief as it was before, for undo to come back to.
#pragma once

#include "tests/relief/ReliefPathFiles.h"
#include "tests/relief/ReliefTestFiles.h"
#include "tests/relief/ReliefViewFixture.h"

#include "ncout/DINISO.h"
#include "relief/core/WorkRelief.h"
#include "relief/generators/ReliefObjects.h"
#include "relief/generators/ReliefRecompute.h"
#include "relief/workspace/ReliefWorkspace.h"
#include "state/ProgramState.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/Undo.h"
#include "vectordata/ViewRedraw.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace vumo::test {

class ReliefCommandSession : public ReliefView {
  protected:
    void SetUp() override {
        ReliefView::SetUp();
        SetViewPortRect(100, 120, 900, 500);
        ResetViewPort();
        ScreenLayout.GraphicArea = TAreaRecord{0, 100, 120, 900, 500};
        SetWorldWindow(View.WorkArea);
        SetMode(0);
        RedrawFileInRect(Str255(""), View.WorkArea, 7);
        original_ = ReadFile(kWorkReliefFile);
    }
    void MoveTo(float x, float y) {
        int sx, sy;
        Screen(x, y, sx, sy);
        for (int i = 0; i < 2; ++i) {
            Host().ScriptMouseMove(sx, sy);
            Host().ScriptWait(40);
        }
    }
    void Button(float x, float y, host::MouseButton button, bool down) {
        int sx, sy;
        Screen(x, y, sx, sy);
        Host().ScriptMouseButton(button, down, sx, sy);
        Host().ScriptWait(40);
    }
    void ClickAt(float x, float y, host::MouseButton button = host::MouseButton::Left) {
        MoveTo(x, y);
        Button(x, y, button, true);
        Button(x, y, button, false);
    }
    // An entry of the icon menu that the command shows next.
    void Menu(int entry) {
        Host().ScriptWait(100);
        ScriptIconMenuClick(entry);
    }
    // Values typed into what the command asks next, each ended by Enter.
    void Type(std::initializer_list<const char*> values, int gap = 20) {
        Host().ScriptWait(150);
        for (const char* v : values) {
            Host().ScriptText(v);
            Host().ScriptKey(Key(host::VkReturn, 28));
            Host().ScriptWait(gap);
        }
    }
    void Run(uint16_t command) {
        ASSERT_TRUE(RunReliefWorkspaceCommand(command));
        Host().ClearScript(); // the waits behind the command's last step
    }
    TReliefFileContents Work() const { return ReadRelief(ReadFile(kWorkReliefFile)); }
    // The relief milling job with its tools (1757, its dialog confirmed as it stands), its path
    // layer files merged by the output command with no route chosen, and the NC writer on them:
    // the NC program's text.
    std::string MillIntoNcProgram() {
        Host().ScriptWait(200);
        Host().ScriptKey(Key(host::VkF1, 59));
        Host().ScriptWait(50);
        Program.CurrentCommand = 1757;
        Run(1757);
        EXPECT_LE(PendingErrorCode, 0);
        SetOutputRoute(3);
        Program.CurrentCommand = 9926;
        Run(9926);
        EXPECT_LE(PendingErrorCode, 0);
        EXPECT_EQ(WriteNcProgram(kVekAR1, "RELIEF.NC", "RELIEF", true, 0), NcRunResult::Written);
        return ReadFile("RELIEF.NC");
    }
    // Every point of a relief's rows (top row first) with its place: f(row, column, x, y).
    template <class F> static void ForEachReliefPoint(const TReliefFileContents& relief, F f) {
        const TReliefHeader& h = relief.Header;
        for (size_t r = 0; r < relief.Rows.size(); ++r)
            for (size_t c = 0; c < relief.Rows[r].size(); ++c)
                f(r, c, h.OriginX + c * double(h.PitchX),
                  h.OriginY + (h.Rows - 1 - double(r)) * h.PitchY);
    }
    // The rebuild of every object of the layer on a relief of height 0.
    void Rebuild() {
        const std::string layer = ReliefObjectLayerFile().str();
        TRecomputeSettings s;
        s.Layer = layer;
        s.Selection = kVekAR1;
        s.Entry = RecomputeReliefObjectOfKind;
        s.ClearRelief = [] { return ClearWorkRelief(); };
        TNoProgress none;
        EXPECT_EQ(RebuildReliefObjects(s, none).Error, TRecomputeError::None);
    }
    // Objects are rebuilt only when a test asks (Rebuild): the settings' switch and the
    // workspace's flag for the automatic rebuild after a generator are both off.
    void RebuildOnlyOnRequest() {
        auto r = ReadGroup<TReliefSettings>();
        reinterpret_cast<uint8_t*>(&r)[kAutoRecomputeByte] = 0;
        WriteGroup(r);
        ReliefRecompute.AutoRecomputeFlag = 0;
    }
    // The relief object layer's file as it stands.
    std::string ObjectLayer() const {
        return ReadFile(DrawingLayerFileName(Params.ReliefVectorLayer));
    }
    // Undo gives the relief before the command back, byte for byte.
    void ExpectUndoneTo(const std::string& before) {
        ReliefUndo();
        EXPECT_EQ(ReadFile(kWorkReliefFile), before);
    }
    std::string original_;
};

} // namespace vumo::test
