// A CAD view of 800 x 400 pixels over 100 x 50 mm with a working relief in it: a dome with a
// flat rim at height 0 and a step on its right, 60 x 30 mm from (20, 10), 0.5 mm pitch; the grey
// ramp loaded and the relief drawing installed in the view.
#pragma once

#include "tests/vectordata/DrawingFixture.h"

#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/ViewHooks.h"
#include "relief/core/ReliefDisplay.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vumo::test {

using TRows = std::vector<std::vector<int16_t>>;

inline TReliefHeader HeaderFor(const TRows& rows, float pitch, float originX, float originY,
                               int16_t lo, int16_t hi) {
    TReliefHeader h;
    std::memset(static_cast<void*>(&h), 0, sizeof h);
    BuildReliefHeader(h, static_cast<uint16_t>(rows.size()),
                      static_cast<uint16_t>(rows.empty() ? 0 : rows[0].size()), lo, hi, pitch,
                      pitch, 0.01f, originX, originY, 0, "test");
    return h;
}

inline std::string Bytes(const TReliefHeader& h, const TRows& rows) {
    std::string f(reinterpret_cast<const char*>(&h), sizeof h);
    for (const auto& r : rows) f.append(reinterpret_cast<const char*>(r.data()), r.size() * 2);
    return f;
}

// A dome with a flat rim at height 0 and a plateau on its right: 121 x 61 points.
inline TRows DomeRows() {
    TRows rows(61, std::vector<int16_t>(121, 0));
    for (int r = 0; r < 61; ++r)
        for (int c = 0; c < 121; ++c) {
            const double dx = (c - 50) / 40.0, dy = (r - 30) / 25.0;
            const double d = dx * dx + dy * dy;
            if (d < 1) rows[r][c] = static_cast<int16_t>(std::lround(1500 * std::sqrt(1 - d)));
            if (c > 100 && r > 10 && r < 50) rows[r][c] = 800;
        }
    return rows;
}

class ReliefView : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        InitDibHeader();
        LoadGreyRamp(1);
        if (!Params.Image) Params.Image = std::make_unique<TParamImage>();
        ReliefDisplay = TReliefDisplayState{};
        ViewHooks.Relief.DrawWorkRelief = DrawWorkRelief;
        ViewHooks.Relief.DrawBackgroundRelief = DrawBackgroundRelief;
        // 60 x 30 mm from (20, 10).
        const TRows rows = DomeRows();
        relief_ = rows;
        header_ = HeaderFor(rows, 0.5f, 20, 10, 0, 1500);
        WriteFile(kWorkReliefFile, Bytes(header_, rows));
    }
    void SetMode(uint8_t mode) {
        TReliefSettings s = ReadGroup<TReliefSettings>();
        s.DisplayMode = mode;
        WriteGroup(s);
    }
    // The colour on the screen at a world point, and the colour a raster index shows in.
    uint32_t PixelAt(float x, float y) {
        int sx, sy;
        Screen(x, y, sx, sy);
        return Host().Fb().At(sx, sy) & 0xFFFFFF;
    }
    static uint32_t RasterRgb(int index) {
        return Gfx.GreyDibColours[static_cast<size_t>(index)] & 0xFFFFFF;
    }
    static int Red(uint32_t rgb) { return static_cast<int>((rgb >> 16) & 0xFF); }
    void Clear() { SetWorldWindow(View.WorkArea); }
    TRows relief_;
    TReliefHeader header_{};
};

} // namespace vumo::test
