// The relief object sessions of the generator tests: a working relief of 81 x 61 points from
// (10, -5), 0.25 mm apart in X and 0.5 mm in Y, all 0, automark on and no rebuild after each
// edit; menu clicks, the framebuffer after a preview, re-editing the layer's object, and every
// point of a relief with its place.
#pragma once

#include "tests/relief/ReliefTestFiles.h"

#include "kernel/ProfileFiles.h"
#include "platform/H3SYS_window.h"
#include "relief/core/GeneratorFiles.h"
#include "state/HScreenLayout.h"
#include "state/ReliefSettings.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vumo::test {

class GeneratorObjectSession : public SessionTest {
  protected:
    // 81 x 61 points from (10, -5), 0.25 mm apart in X and 0.5 mm in Y, all 0; Z step 0.01 mm.
    static constexpr int kColumns = 81, kRows = 61;

    void SetUp() override {
        SessionTest::SetUp();
        StartProgramWithoutLoop();
        WriteFile(kWorkReliefFile,
                  ReliefBytes(TRows(kRows, std::vector<int16_t>(kColumns, 0)), 0.25f, 0.01f, "L"));
        ScreenLayout.AutomarkOn = 1;
        auto r = ReadGroup<TReliefSettings>();
        reinterpret_cast<uint8_t*>(&r)[120] = 0; // no rebuild after each edit
        WriteGroup(r);
    }
    void Click(int entry) {
        Host().ScriptWait(200);
        ScriptIconMenuClick(entry);
    }
    // The framebuffer once the menu shows again after a preview.
    void GrabAfterPreview(int preview, host::Framebuffer& fb) {
        Click(preview);
        Host().ScriptWait(300);
        Host().ScriptCall([&] {
            fb = Host().Fb();
            BlankInfoBoxCaption(fb);
        });
    }
    std::string Layer() const { return ReadFile(DrawingLayerFileName(Params.ReliefVectorLayer)); }
    void ReEdit(const std::function<void(uint8_t)>& edit) {
        WriteFile(kVekAR1, Layer()); // the object copied into the selection
        Drawing.MarkActive = 1;
        edit(0);
        Host().ClearScript();
    }
    static TProfileCurve Curve(Str255 name) {
        ResolveProjectFileName(name, 255);
        TProfileCurve c;
        LoadProfileCurve(name.view(), c);
        return c;
    }
    // Every point of the relief: value(x, y, relief value) checked; the count of points checked.
    static int ForEachPoint(const std::string& relief,
                            const std::function<bool(double, double, int16_t)>& check) {
        const TReliefFileContents r = ReadRelief(relief);
        EXPECT_EQ(r.Rows.size(), size_t(kRows));
        int checked = 0;
        for (int gr = 0; gr < int(r.Rows.size()); ++gr)
            for (int c = 0; c < kColumns; ++c)
                checked +=
                    check(10 + 0.25 * c, -5 + 0.5 * gr, r.Rows[size_t(kRows - 1 - gr)][size_t(c)]);
        return checked;
    }
    // The profile's height at a distance, with the heights a little nearer and farther: scan lines
    // lie up to a few twentieths of a row off their row.
    static void ProfileRange(const TProfileCurve& c, double d, double& lo, double& hi) {
        lo = 1e9, hi = -1e9;
        for (double e : {-0.12, 0.0, 0.12}) {
            const double h = ProfileHeightAt(c, float(std::max(0.0, d + e)));
            lo = std::min(lo, h), hi = std::max(hi, h);
        }
    }
};

} // namespace vumo::test
