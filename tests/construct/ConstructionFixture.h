// Headless sessions of the constructions: a drawing with a CAD view of 8 pixels per millimetre,
// the construction dispatcher run on the active layer, and helpers that script typed coordinates,
// clicks and mouse moves at world points.
#pragma once

#include "construct/Construction.h"
#include "frame/ParamLoad.h"
#include "platform/Geometry.h"
#include "platform/H3SYS.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "state/VumoPar.h"
#include "tests/vectordata/DrawingFixture.h"

#include <cmath>
#include <string>
#include <vector>

namespace vumo::test {

class ConstructionTest : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        View.WorkArea = TAreaRect{{0, 0.0f, 0.0f}, {0, 100.0f, 50.0f}};
        Params.PickRadius = 0;
        Params.ReferenceLayer = -1;
        Params.GuideLineSnap = 0;
        Geo = TGeometryState{};
        Geo.ArcResolution = 26;
        Geo.CurveQuality = 10;
    }
    // Types a line into the command bar and ends it with Enter.
    void Type(const std::string& text) {
        Host().ScriptWait(20);
        Host().ScriptText(text);
        Host().ScriptWait(20);
        Enter();
    }
    void Enter() { Host().ScriptKey(Key(host::VkReturn, 28)); }
    void Esc() {
        Host().ScriptWait(20);
        Host().ScriptKey(Key(host::VkEscape, 1));
    }
    void MoveTo(float x, float y) {
        int sx, sy;
        Screen(x, y, sx, sy);
        Host().ScriptWait(20);
        Host().ScriptMouseMove(sx, sy);
        Host().ScriptWait(20);
    }
    // The world point where a click at the screen point of (x, y) lands.
    static TVectorRecord Landed(float x, float y) {
        int sx, sy;
        Screen(x, y, sx, sy);
        return R(10, static_cast<float>(sx - View.ViewPort[0]) / View.ViewScaleX + View.ViewOriginX,
                 static_cast<float>(View.ViewPort[3] - sy) / View.ViewScaleY + View.ViewOriginY);
    }
    // Runs the construction; the script must be used up.
    void Run(uint16_t code) {
        ConstructionDispatcher(CurrentLayerFileName(), code);
        EXPECT_TRUE(Host().ScriptDone()) << "the construction left script steps unread";
    }
    // Clicks entry n of the icon menu that is open by then (found where it was drawn).
    void ChooseEntry(int n) {
        Host().ScriptWait(30);
        Host().ScriptCall([this, n] {
            const TButtonRect r = IconMenuEntryRect(n);
            entryX_ = (r.x1 + r.x2) / 2, entryY_ = (r.y1 + r.y2) / 2;
            Host().Input().MouseMove(entryX_, entryY_);
        });
        Host().ScriptWait(20);
        Host().ScriptCall([this] {
            Host().Input().MouseButtonEvent(host::MouseButton::Left, true, entryX_, entryY_);
        });
        Host().ScriptWait(20);
        Host().ScriptCall([this] {
            Host().Input().MouseButtonEvent(host::MouseButton::Left, false, entryX_, entryY_);
        });
    }
    std::vector<TVectorRecord> LayerRecords() { return ReadRecords(Layer(0)); }
    static void ExpectRecord(const TVectorRecord& got, uint8_t op, float x, float y, float z = 0,
                             float tolerance = 1e-4f) {
        EXPECT_EQ(got.Op, op);
        EXPECT_NEAR(got.X, x, tolerance);
        EXPECT_NEAR(got.Y, y, tolerance);
        EXPECT_NEAR(got.Z, z, tolerance);
    }
    int entryX_ = 0, entryY_ = 0;
};

} // namespace vumo::test
