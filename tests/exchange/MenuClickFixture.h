// Tests that answer the icon menus of the exchange features by clicks: the menus open at the
// mouse (or at a given top) and end at the screen's right edge. MenuClicks adds the clicks to a
// program folder test; MenuClickTest is a drawing in work with the parameter file loaded.
#pragma once

#include "tests/vectordata/DrawingFixture.h"

#include "frame/ParamLoad.h"
#include "platform/H3SYS_window.h"
#include "platform/HCursor.h"
#include "state/VumoPar.h"
#include "vectordata/LayerFiles.h"

#include <algorithm>
#include <array>

namespace vumo::test {

template <class Base> class MenuClicks : public Base {
  public:
    void Type(const std::string& text) {
        this->Host().ScriptWait(20);
        this->Host().ScriptText(text);
    }
    void Enter() {
        this->Host().ScriptWait(20);
        this->Host().ScriptKey(Key(host::VkReturn, 28));
    }
    // Where a menu is asked to open: at the mouse, or at the right edge of the screen.
    static constexpr int kAtMouse = -1, kRightEdge = -2;
    // Entry n of the next titled menu of that many entries. A menu opens at left (its right edge
    // kept on the screen) and at top, or 32 pixels above the mouse, not above the limit beside
    // the side panel and with its bottom on the screen; its rows lie under the title, 21 pixels
    // each, right of its picture. Scripted once the window has its size.
    void ClickEntry(int n, int left = kAtMouse, int top = kAtMouse, int entries = 4) {
        if (left == kAtMouse) left = lastX_;
        if (left == kRightEdge) left = Win.ScreenMaxX;
        if (top == kAtMouse) top = lastY_ - 32;
        top = std::max(top, left + 10 < ScreenLayout.SidePanelLeft ? 16 : 66);
        top = std::min(top, Win.ScreenMaxY - (entries * 21 + 8 + 24));
        const int x = std::min(left + 90, Win.ScreenMaxX - 12);
        const int y = top + 24 + 4 + (n - 1) * 21 + 10;
        Click(x, y, host::MouseButton::Left);
        lastX_ = x;
        lastY_ = y;
    }
    // The layer list at the screen's right edge, 592 pixels wide: a layer's row (two columns of
    // rows 20 pixels high from 48 down), and its action button at the top.
    void ClickLayerRow(int layer) {
        const int perColumn = (LayerFiles.HighestLayer + 2) / 2;
        const int x = Win.ScreenMaxX - 592 + (35 * (layer / perColumn) + 2) * 8 + 100;
        const int y = 48 + 20 * (layer % perColumn) + 10;
        Click(x, y, host::MouseButton::Left);
        lastX_ = x, lastY_ = y;
    }
    void ClickLayerListAction() {
        const int x = Win.ScreenMaxX - 200, y = 26;
        Click(x, y, host::MouseButton::Left);
        lastX_ = x, lastY_ = y;
    }
    void Cancel() { Click(lastX_, lastY_, host::MouseButton::Right); }
    void Click(int x, int y, host::MouseButton b) {
        this->Host().ScriptWait(20);
        this->Host().ScriptMouseMove(x, y);
        this->Host().ScriptWait(20);
        this->Host().ScriptMouseButton(b, true, x, y);
        this->Host().ScriptWait(20);
        this->Host().ScriptMouseButton(b, false, x, y);
    }
    // The recent import (at 285) or export (at 291) commands of parameter group 21.
    static void SetRecent(size_t at, std::array<int16_t, 3> commands) {
        auto g = ReadParamGroupBytes(21);
        for (size_t i = 0; i < 3; ++i) PutGroupField<int16_t>(g, at + 2 * i, commands[i]);
        WriteParamGroup(21, g.data(), static_cast<uint16_t>(g.size()));
    }

  protected:
    int lastX_ = 0, lastY_ = 50; // where the mouse was last clicked
};

class MenuClickTest : public MenuClicks<DrawingTest> {
  public:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 50.0f}};
        LayerFiles.HighestLayer = 3;
        auto g71 = ReadParamGroupBytes(71);
        g71[5] = 0; // no 3D question for ".RO1"
        WriteParamGroup(71, g71.data(), static_cast<uint16_t>(g71.size()));
        lastX_ = Cursor.MouseX = Win.ScreenMaxX;
        Cursor.MouseY = static_cast<int16_t>(lastY_);
    }
};

} // namespace vumo::test
