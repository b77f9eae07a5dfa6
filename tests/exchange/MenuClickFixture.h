// Drawing tests that answer the icon menus of the exchange features by clicks: the menus open
// at the mouse (or at a given top) and end at the screen's right edge.
#pragma once

#include "tests/vectordata/DrawingFixture.h"

#include "frame/VumoPar.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"

#include <algorithm>
#include <array>

namespace vumo::test {

class MenuClickTest : public DrawingTest {
  public:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 50.0f}};
        LayerFiles.HighestLayer = 3;
        auto g71 = ReadParamGroupBytes(71);
        g71[5] = 0; // no 3D question for ".RO1"
        WriteParamGroup(71, g71.data(), static_cast<uint16_t>(g71.size()));
        Cursor.MouseX = Win.ScreenMaxX;
        Cursor.MouseY = static_cast<int16_t>(lastY_);
    }
    void Type(const std::string& text) {
        Host().ScriptWait(20);
        Host().ScriptText(text);
    }
    void Enter() {
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkReturn, 28));
    }
    // Entry n of the next titled menu. A menu asked for at top (or, with top < 0, 32 pixels above
    // the mouse) does not start above the limit beside the side panel; its rows lie under the
    // title, 21 pixels each.
    void ClickEntry(int n, int top = -1) {
        const int x = Win.ScreenMaxX - 12;
        if (top < 0) top = lastY_ - 32;
        top = std::max(top, x + 10 < ScreenLayout.SidePanelLeft ? 16 : 66);
        const int y = top + 24 + 4 + (n - 1) * 21 + 10;
        Click(x, y, host::MouseButton::Left);
        lastY_ = y;
    }
    void Cancel() { Click(Win.ScreenMaxX - 12, lastY_, host::MouseButton::Right); }
    void Click(int x, int y, host::MouseButton b) {
        Host().ScriptWait(20);
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(b, true, x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(b, false, x, y);
    }
    // The recent import (at 285) or export (at 291) commands of parameter group 21.
    static void SetRecent(size_t at, std::array<int16_t, 3> commands) {
        auto g = ReadParamGroupBytes(21);
        for (size_t i = 0; i < 3; ++i) PutGroupField<int16_t>(g, at + 2 * i, commands[i]);
        WriteParamGroup(21, g.data(), static_cast<uint16_t>(g.size()));
    }

  private:
    int lastY_ = 50;
};

} // namespace vumo::test
