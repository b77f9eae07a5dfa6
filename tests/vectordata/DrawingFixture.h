// The drawing in work: a program folder with a CAD view of 800 x 400 pixels over a work area of
// 100 x 50 mm, empty layer files 0 .. 3, and helpers that script clicks and drags at world points.
#pragma once

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"
#include "platform/HTrack.h"
#include "state/HScreenLayout.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/VecFixture.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/Selection.h"
#include "vectordata/Undo.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vumo::test {

class DrawingTest : public VecTest {
  protected:
    void SetUp() override {
        VecTest::SetUp();
        LoadBasePalette();
        ScreenLayout = TScreenLayoutState{};
        Track = TTrackState{};
        SetViewPortRect(100, 100, 900, 500);
        ResetViewPort();
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 50.0f}};
        // No grid, as the factory settings start the program (the view's own start value is
        // replaced by the settings before the program draws).
        View.GridStepX = View.GridStepY = 0;
        SetWorldWindow(View.WorkArea);
        LayerFiles.HighestLayer = 3;
        SetActiveLayer(0);
        CreateMissingLayerFiles();
        DropSelection();
        AllocUndoBlocks();
    }
    void TearDown() override {
        FreeUndoBlocks();
        VecTest::TearDown();
    }
    using VecTest::WriteRecords;
    void WriteRecords(const std::string& name, const std::vector<TVectorRecord>& v) {
        VecTest::WriteRecords<TVectorRecord>(name, v);
    }
    static std::string Layer(int n) { return DrawingLayerFileName(n); }
    static std::string Sel() { return kVekAR1; }
    void PutLayer(int n, const std::vector<TVectorRecord>& v) {
        WriteRecords(Layer(n), v);
        RefreshAllLayerCounts();
    }
    // Screen point of a world point.
    static void Screen(float x, float y, int& sx, int& sy) {
        int16_t a, b;
        WorldToScreen(x, y, a, b);
        sx = a, sy = b;
    }
    // Presses the middle button of the next choice dialog, a box of that many text lines in the
    // middle of the graphic area (as it will be then) with its buttons along its bottom.
    void ScriptMiddleChoice(int lines = 1) {
        ScriptMiddleChoiceIn(ScreenLayout.GraphicArea, lines);
    }
    // Returns the point clicked.
    std::pair<int, int> ScriptMiddleChoiceIn(const TAreaRecord& a, int lines = 1) {
        const int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
        const int h = 22 + 16 * (lines + 2) + 24 + 16;
        const int y = cy + h / 2 - 1 - 20;
        const int x = cx;
        Host().ScriptWait(20);
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, true, x, y);
        Host().ScriptWait(20);
        Host().ScriptMouseButton(host::MouseButton::Left, false, x, y);
        return {x, y};
    }
    void ScriptClick(float x, float y, host::MouseButton b = host::MouseButton::Left) {
        int sx, sy;
        Screen(x, y, sx, sy);
        Host().ScriptMouseMove(sx, sy);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(b, true, sx, sy);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(b, false, sx, sy);
    }
    void ScriptDrag(float x0, float y0, float x1, float y1) {
        int ax, ay, bx, by;
        Screen(x0, y0, ax, ay);
        Screen(x1, y1, bx, by);
        Host().ScriptMouseMove(ax, ay);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(host::MouseButton::Left, true, ax, ay);
        Host().ScriptWait(30);
        Host().ScriptMouseMove((ax + bx) / 2, (ay + by) / 2);
        Host().ScriptWait(250); // a drag holds the button for more than 200 ms
        Host().ScriptMouseMove(bx, by);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(host::MouseButton::Left, false, bx, by);
    }
    // A square path: a move and four lines back to its start.
    static std::vector<TVectorRecord> Square(float x, float y, float s, float z = 0) {
        return {R(11, x, y, z), R(10, x + s, y, z), R(10, x + s, y + s, z), R(10, x, y + s, z),
                R(10, x, y, z)};
    }
    static std::vector<TVectorRecord>
    Join(std::initializer_list<std::vector<TVectorRecord>> parts) {
        std::vector<TVectorRecord> v;
        for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
        return v;
    }
    static bool SameRecords(const std::vector<TVectorRecord>& a,
                            const std::vector<TVectorRecord>& b) {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * 13) == 0);
    }
};

} // namespace vumo::test
