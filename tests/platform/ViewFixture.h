// A CAD view of 800 x 400 pixels at (100, 100) - (900, 500) on a black headless screen.
#pragma once

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"
#include "state/FrameAreas.h"
#include "state/VumoPar.h"
#include "tests/support/Session.h"
#include "vectordata/RamFile.h"

#include <functional>
#include <string>
#include <vector>

namespace vumo::test {

class ViewTest : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        OpenWindow();
        LoadBasePalette();
        ScreenLayout = TScreenLayoutState{};
        Track = TTrackState{};
        SetViewPortRect(100, 100, 900, 500);
        ResetViewPort();
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 50.0f}};
        // No grid, as the factory settings start the program (the view's own start value is
        // replaced by the settings before the program draws).
        View.GridStepX = View.GridStepY = 0;
        Fit(0, 0, 100, 50);
        Clear();
    }
    static TAreaRect Box(float x0, float y0, float x1, float y1) {
        return TAreaRect{{0, x0, y0}, {0, x1, y1}};
    }
    void Fit(float x0, float y0, float x1, float y1) { SetWorldWindow(Box(x0, y0, x1, y1)); }
    void Clear(uint32_t colour = 0) {
        auto& fb = Host().Fb();
        std::fill(fb.pixels.begin(), fb.pixels.end(), colour);
    }
    // A cleared screen and fresh pens for drawing records one by one, in colour 14 with the
    // raster operation rop.
    void StartRecordDrawing(int rop) {
        Clear(0x203040);
        View.Curves.Reset();
        FreeFillBuffer();
        View.FillRun = 0;
        SetFillStyle(8, 14);
        SetDrawModeColour(rop, 14);
        MoveToWorld(0.0f, 0.0f);
    }
    uint32_t Px(int x, int y) { return Host().Fb().At(x, y); }
    int CountNot(uint32_t background, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) {
        auto& fb = Host().Fb();
        if (x1 < 0) x1 = fb.width - 1;
        if (y1 < 0) y1 = fb.height - 1;
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += fb.At(x, y) != background;
        return n;
    }
    // The framebuffer colour of a colour code.
    static uint32_t Fb(TColourCode code) { return SwapRedBlue(ColourCodeToRgb(code)); }
    void WriteRecords(const std::string& name, const std::vector<TVectorRecord>& recs) {
        WriteFile(name, std::string(reinterpret_cast<const char*>(recs.data()),
                                    recs.size() * sizeof(TVectorRecord)));
    }
    static TVectorRecord Rec(uint8_t op, float x, float y, float z = 0.0f) {
        return MakeRecord(op, x, y, z);
    }
    static TVectorRecord ToolColour(uint32_t rgb) {
        TVectorRecord r = MakeRecord(OpTool2, 0.0f, 0.0f);
        SetRecordZInt(r, static_cast<int32_t>(rgb));
        return r;
    }
};

} // namespace vumo::test
