// The guide-curve surface as a relief object, run headless over the dome relief: two curves
// picked from the clipboard (the centre curve declined), a two-sided profile made in the editor,
// previewed alone on a cleared relief, then added between the curves and nothing beside them;
// re-edited (the line changes, the relief does not); rebuilt alone on a cleared relief and again
// from its cache, and without its profile not at all; OK without a profile refused, the curves
// going back to the clipboard, and a single curve going back too.
#include "tests/relief/ReliefCommandFixture.h"

#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/SharedDialogs.h"
#include "relief/core/GeneratorFiles.h"
#include "relief/generators/GuideCurveSurface.h"
#include "state/ConstructSettings.h"
#include "state/HScreenLayout.h"
#include "tests/support/Reference.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Curve 1 along y = 20, curve 2 along y = 30, both from x 30 to 70.
constexpr float kY1 = 20, kY2 = 30, kXa = 30, kXb = 70;

class GuideCurveSession : public ReliefCommandSession {
  protected:
    void SetUp() override {
        ReliefCommandSession::SetUp();
        ScreenLayout.AutomarkOn = 0; // the curves are picked one by one
        RebuildOnlyOnRequest();
        WriteFile(
            kVekArZw,
            RecordBytes({TVectorRecord{OpMove, kXa, kY1, 0}, TVectorRecord{OpLine, kXb, kY1, 0},
                         TVectorRecord{OpMove, kXa, kY2, 0}, TVectorRecord{OpLine, kXb, kY2, 0}}));
    }
    static TFeatureLEITKU Line(int32_t n) {
        Str255 line;
        ReadFeatureSection(n, line);
        return ParseFeatureLEITKU(line.view());
    }
    // Picks both curves and declines the centre curve.
    void PickCurves() {
        Host().ScriptWait(150);
        ClickAt(50, kY1);
        Host().ScriptWait(150);
        ClickAt(50, kY2);
        Host().ScriptWait(150);
        ClickAt(50, 45, host::MouseButton::Right);
    }
    // The height of the profile file's polyline at x (its points in order of X).
    static double ProfileAt(const std::vector<TVectorRecord>& p, double x) {
        for (size_t k = 1; k < p.size(); ++k)
            if (x <= p[k].X && p[k].X > p[k - 1].X)
                return p[k - 1].Y +
                       (x - p[k - 1].X) / (p[k].X - p[k - 1].X) * (p[k].Y - p[k - 1].Y);
        return p.back().Y;
    }
    // Every relief point against the one before: between the curves the higher of it and the
    // profile laid across the 10 mm rung (its 6 mm width grown to 10, heights with it), times the
    // factor; beside them unchanged. A scan line may be moved down a little off a corner, so the
    // surface is taken over a tenth of a mm about the point. Returns the points checked between
    // the curves.
    static int CheckSurface(const TReliefFileContents& before, const TReliefFileContents& after,
                            const std::vector<TVectorRecord>& profile, double factor) {
        const TReliefHeader& h = after.Header;
        const double g = (kY2 - kY1) / 6.0;
        int inside = 0;
        for (size_t r = 0; r < after.Rows.size(); ++r)
            for (size_t c = 0; c < after.Rows[r].size(); ++c) {
                const double x = h.OriginX + c * h.PitchX;
                const double y = h.OriginY + (h.Rows - 1 - double(r)) * h.PitchY;
                const int16_t was = before.Rows[r][c], is = after.Rows[r][c];
                if (y < kY1 - 0.6 || y > kY2 + 0.6 || x < kXa - 0.6 || x > kXb + 0.6) {
                    EXPECT_EQ(is, was) << x << "," << y;
                } else if (y > kY1 + 0.6 && y < kY2 - 0.6 && x > kXa + 0.6 && x < kXb - 0.6) {
                    ++inside;
                    double lo = 1e9, hi = -1e9;
                    for (const double e : {-0.1, 0.0, 0.1}) {
                        const double s = ProfileAt(profile, (y + e - kY1) / g) * g * factor;
                        const double want = std::max(double(was) * h.ZStep, s);
                        lo = std::min(lo, want), hi = std::max(hi, want);
                    }
                    const double got = is * h.ZStep, tol = 2 * h.ZStep;
                    EXPECT_TRUE(got > lo - tol && got < hi + tol)
                        << x << "," << y << ": " << got << " not in " << lo << " .. " << hi;
                }
            }
        return inside;
    }
    // The editor's buttons from the right, 22 pixels apart at the top of its window.
    enum { kCancelButton, kOkButton, kSaveAsButton, kOpenButton, kHelpButton };
    void EditorButton(int k, host::MouseButton button = host::MouseButton::Left) {
        ClickPixel(Win.ScreenMaxX - 26 - 22 * k + 11, ScreenLayout.GraphicArea.top + 15 + 15,
                   button);
    }
    void ClickPixel(int x, int y, host::MouseButton button = host::MouseButton::Left) {
        Host().ScriptWait(150);
        Host().ScriptMouseMove(x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(button, true, x, y);
        Host().ScriptWait(30);
        Host().ScriptMouseButton(button, false, x, y);
    }
    void Press(uint8_t vk) {
        static const std::pair<uint8_t, uint8_t> kScans[] = {{host::VkReturn, 28},
                                                             {host::VkDown, 80},
                                                             {host::VkUp, 72},
                                                             {host::VkF1 + 1, 60},
                                                             {host::VkEscape, 1}};
        uint8_t scan = 0;
        for (const auto& [k, sc] : kScans)
            if (k == vk) scan = sc;
        Host().ScriptWait(100);
        Host().ScriptKey(Key(vk, scan, vk == host::VkDown || vk == host::VkUp));
    }
    // The cell row of the editor's fields: four on the left, three on the right, below the
    // preview.
    static int FieldRow(int k) {
        const int y1 = ScreenLayout.GraphicArea.top + 15;
        return (y1 + 56 + 171 + 6 + 15) / 16 + k;
    }
    static std::vector<TH2RRecord> FileRecords(const std::string& bytes) {
        std::vector<TH2RRecord> r(bytes.size() / sizeof(TH2RRecord));
        std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TH2RRecord));
        return r;
    }
    // The five header records of a two-sided profile: crest height, the heights and angles.
    static void ExpectHeader(const std::vector<TH2RRecord>& r, const float (&want)[5][3]) {
        ASSERT_GE(r.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(r[i].Op, want[i][0]) << i;
            EXPECT_NEAR(+r[i].X, want[i][1], 1e-5) << i;
            EXPECT_NEAR(+r[i].Y, want[i][2], 1e-5) << i;
        }
    }
    // "PROJECT/MINE.PLI": a two-sided profile whose header has the layout mark given.
    std::string WriteMine(float layout) {
        const std::vector<TH2RRecord> r = {{135, 7, layout}, {136, 5, 6},    {137, 2, 10},
                                           {138, 1, 20},     {139, -10, 15}, {11, 0, 2},
                                           {16, 3, 5},       {10, 6, 1}};
        std::string bytes(r.size() * sizeof(TH2RRecord), '\0');
        std::memcpy(bytes.data(), r.data(), bytes.size());
        WriteFile("PROJECT/MINE.PLI", bytes);
        return bytes;
    }
    bool wrote_ = false;
};

TEST_F(GuideCurveSession, MadeWithAProfileOfItsEditorReEditedAndRebuilt) {
    const TReliefFileContents before = Work();
    host::Framebuffer menu, editor;
    PickCurves();
    Menu(1);               // the profile editor
    Press(host::VkReturn); // the left height stays
    Press(host::VkDown);   // the left end angle too
    Type({"4"});           // the crest height
    Host().ScriptWait(300);
    Host().ScriptCall([&] { editor = Host().Fb(); });
    EditorButton(kOkButton);
    Menu(7); // a preview: the surface alone on a cleared relief
    Host().ScriptWait(300);
    std::string previewed;
    Host().ScriptCall([&] {
        previewed = ReadFile(kWorkReliefFile);
        menu = Host().Fb();
        BlankInfoBoxCaption(menu); // the caption names the test's own folder
    });
    Menu(8); // OK: the surface
    Run(1820);

    TFeatureLEITKU want;
    want.Int1 = 2;
    want.FileName = Str255("LEITK0001.PLI");
    EXPECT_EQ(Line(1), want);
    Str255 file = want.FileName;
    ResolveProjectFileName(file, 255);
    const std::vector<TVectorRecord> profile = ReadGuideProfile(file.view());
    ASSERT_GT(profile.size(), 40u);
    EXPECT_NEAR(profile.front().X, 0, 1e-6);
    EXPECT_NEAR(profile.back().X, 6, 1e-5);
    EXPECT_NEAR(ProfileAt(profile, 3), 4, 1e-4); // the crest in the middle
    // Its header holds the seven values: the layout mark, crest height and width, the heights
    // and angles of both sides.
    const std::string bytes = ReadFile("PROJECT/LEITK0001.PLI");
    ASSERT_GT(bytes.size(), 5 * sizeof(TH2RRecord));
    TH2RRecord head[5];
    std::memcpy(head, bytes.data(), sizeof head);
    const float header[5][3] = {{135, 7, 3}, {136, 4, 6}, {137, 0, 0}, {138, 0, 0}, {139, 0, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(head[i].Op, header[i][0]);
        EXPECT_EQ(+head[i].X, header[i][1]);
        EXPECT_EQ(+head[i].Y, header[i][2]);
    }
    // The preview showed the surface alone; OK made it on the relief as it was.
    TReliefFileContents cleared = before;
    for (auto& row : cleared.Rows) std::fill(row.begin(), row.end(), int16_t(0));
    ASSERT_FALSE(previewed.empty());
    EXPECT_GT(CheckSurface(cleared, ReadRelief(previewed), profile, 1), 1000);
    EXPECT_GT(CheckSurface(before, Work(), profile, 1), 1000);
    // The object: curve 1 with its number, curve 2 behind the join mark.
    const std::string layer = ObjectLayer();
    ASSERT_EQ(layer.size(), 6 * 13u);
    std::vector<TVectorRecord> rec(6);
    std::memcpy(rec.data(), layer.data(), layer.size());
    EXPECT_EQ(+rec[0].Z, -1001.0f);
    EXPECT_EQ(rec[1].Op, OpLine3D);
    EXPECT_EQ(rec[3].Op, OpLine);
    EXPECT_EQ(+rec[3].Z, kGuideCurveJoinZ);
    EXPECT_EQ(ReadFile(kVekArZw), "");

    // Re-edited: a finer raster and a target height; the line changes, the relief does not.
    const std::string made = ReadFile(kWorkReliefFile);
    WriteFile(kVekAR1, ObjectLayer());
    Drawing.MarkActive = 1;
    Menu(2);
    Menu(5);
    Type({"5"});
    Menu(8);
    EditGuideCurveSurfaceObject(0);
    Host().ClearScript();
    want.Int1 = 3, want.ScaleZ = 5;
    EXPECT_EQ(Line(1), want);
    EXPECT_EQ(ReadFile(kWorkReliefFile), made);
    EXPECT_EQ(ObjectLayer(), layer);

    // Rebuilt on a cleared relief: the surface alone, its crest (4 x 10 / 6) scaled to 5; from
    // its cache, the same.
    Rebuild();
    EXPECT_GT(CheckSurface(cleared, Work(), profile, 5 / (4 * 10 / 6.0)), 1000);
    const std::string once = ReadFile(kWorkReliefFile);
    Rebuild();
    EXPECT_EQ(ReadFile(kWorkReliefFile), once);

    // Without its profile file and cache the object adds nothing; the user is told.
    DeleteFileIfExists(file.view());
    DeleteFileIfExists(MakeFeatureReliefName(1).view());
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Rebuild();
    Host().ClearScript();
    EXPECT_EQ(Work().Rows, cleared.Rows);
    WriteFile(kWorkReliefFile, once); // the surface again for the picture

    RedrawFileInRect(Str255(""), View.WorkArea, 7);
    if (!MatchReferencePicture(Host().Fb(), "tests/relief/data/GuideCurveRelief.png"))
        wrote_ = true;
    ASSERT_GT(menu.width, 0);
    if (!MatchReferencePicture(menu, "tests/relief/data/GuideCurveMenu.png")) wrote_ = true;
    ASSERT_GT(editor.width, 0);
    if (!MatchReferencePicture(editor, "tests/relief/data/GuideCurveProfileEditor.png"))
        wrote_ = true;
    if (wrote_) GTEST_SKIP() << "wrote the references";
}

// The editor's fields edited in place: Enter and the arrows move between them, the stepper key
// opens a stepper box, a click makes a field current; OK writes both halves through their values
// and leaves the profile settings as they were.
TEST_F(GuideCurveSession, TheProfileEditorsFieldsMakeTheProfile) {
    const std::vector<uint8_t> group = ReadParamGroupBytes(TProfileShape::kGroup);
    Type({"1"});           // the left height, then on to the left end angle
    Press(host::VkDown);   // the crest height
    Press(host::VkF1 + 1); // its stepper box
    Type({"3"});
    Press(host::VkUp); // back to the left end angle
    Type({"30"});
    ClickPixel(Win.ScreenMaxX - 100, 16 * FieldRow(1) + 8); // the right height
    Type({"0.5"});
    EditorButton(kOkButton);
    Str255 name;
    EXPECT_TRUE(EditGuideProfile(name, TPopupWindow{}));
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(name.str(), (ProjectFolderPath() + "LEITK0001.PLI").str());
    const std::vector<TH2RRecord> r = FileRecords(ReadFile("PROJECT/LEITK0001.PLI"));
    const float header[5][3] = {
        {135, 7, 3}, {136, 3, 6}, {137, 1, 30}, {138, 0.5f, 0}, {139, 0, 0}};
    ExpectHeader(r, header);
    // The points: up the left edge to the left height, the crest (marked) at 3, down the right
    // edge from the right height at 6; never above the crest nor below the foot; the left half
    // leaving its edge at its angle.
    const std::vector<TVectorRecord> p = ReadGuideProfile(name.view());
    ASSERT_GT(p.size(), 80u);
    const float ends[4][2] = {{0, 0}, {0, 1}, {6, 0.5f}, {6, 0}};
    const size_t at[4] = {0, 1, p.size() - 2, p.size() - 1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(p[at[k]].X, ends[k][0], 1e-5) << k;
        EXPECT_NEAR(p[at[k]].Y, ends[k][1], 1e-5) << k;
    }
    const auto crest =
        std::find_if(p.begin() + 1, p.end(), [](const TVectorRecord& q) { return q.Op == 16; });
    ASSERT_NE(crest, p.end());
    EXPECT_NEAR(crest->X, 3, 1e-5);
    EXPECT_NEAR(crest->Y, 3, 1e-5);
    for (const TVectorRecord& q : p) EXPECT_TRUE(q.Y >= -1e-5 && q.Y <= 3 + 1e-5) << q.X;
    const double angle = std::atan2(p[2].Y - p[1].Y, p[2].X - p[1].X) * 180 / 3.14159265358979;
    EXPECT_NEAR(angle, 30, 2);
    EXPECT_EQ(ReadParamGroupBytes(TProfileShape::kGroup), group);
}

// Esc, the right button and the cancel button leave without writing anything.
TEST_F(GuideCurveSession, TheProfileEditorCancelsWithoutWriting) {
    const std::function<void()> cancels[] = {
        [&] { Press(host::VkEscape); },
        [&] { EditorButton(kOkButton, host::MouseButton::Right); },
        [&] { EditorButton(kCancelButton); },
    };
    for (const auto& cancel : cancels) {
        Type({"7"});
        cancel();
        Str255 name;
        EXPECT_FALSE(EditGuideProfile(name, TPopupWindow{}));
        EXPECT_TRUE(Host().ScriptDone());
        Host().ClearScript();
        EXPECT_FALSE(FileExistsWild((ProjectFolderPath() + "LEITK0001.PLI").view()));
    }
}

// A profile's values come from its header: OK without a change keeps the file, a change writes
// it again with the other values as they were read. A header of another layout is said and not
// read.
TEST_F(GuideCurveSession, TheProfileEditorReadsTheHeaderOfItsFile) {
    const auto write = [&](float layout) { return WriteMine(layout); };
    Str255 name = ProjectFolderPath() + "MINE.PLI";
    for (const float layout : {3.0f, 1.0f}) {
        const std::string bytes = write(layout);
        if (layout != 3) Press(host::VkReturn); // the wrong layout is said
        EditorButton(kOkButton);
        EXPECT_TRUE(EditGuideProfile(name, TPopupWindow{}));
        EXPECT_TRUE(Host().ScriptDone());
        Host().ClearScript();
        EXPECT_EQ(ReadFile("PROJECT/MINE.PLI"), bytes) << layout;
    }
    write(3);
    Press(host::VkDown);
    Press(host::VkDown);
    Type({"6"}, 20); // the crest height
    EditorButton(kOkButton);
    EXPECT_TRUE(EditGuideProfile(name, TPopupWindow{}));
    const float header[5][3] = {
        {135, 7, 3}, {136, 6, 6}, {137, 2, 10}, {138, 1, 20}, {139, -10, 15}};
    ExpectHeader(FileRecords(ReadFile("PROJECT/MINE.PLI")), header);
}

// Help shows the editor's topic; save as writes the profile under the chosen name, which it
// takes; open takes a profile of the folder as it is (values typed before do not overwrite it),
// remembers it in the profile settings and ends the editor.
TEST_F(GuideCurveSession, TheProfileEditorsHelpSaveAsAndOpen) {
    static std::vector<std::string> answers;
    static int16_t shown = 0;
    const std::string mine = WriteMine(3), other = (ProjectFolderPath() + "OTHER.PLI").str();
    WriteFile("PROJECT/OTHER.PLI", "old");
    answers = {other, (ProjectFolderPath() + "MINE.PLI").str()};
    const auto chooseFile = FrameServices.ChooseFile;
    const auto showHelp = SharedDialogs.ShowHelpTopic;
    FrameServices.ChooseFile = [](const Str255&, const Str255&, uint8_t, uint8_t, Str255& out) {
        out = Str255(answers.front());
        answers.erase(answers.begin());
    };
    SharedDialogs.ShowHelpTopic = [](int16_t topic) { shown = topic; };
    Type({"1"}); // the left height
    EditorButton(kHelpButton);
    EditorButton(kSaveAsButton);
    EditorButton(kOpenButton);
    Str255 name;
    const bool opened = EditGuideProfile(name, TPopupWindow{});
    FrameServices.ChooseFile = chooseFile;
    SharedDialogs.ShowHelpTopic = showHelp;
    EXPECT_TRUE(opened);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(shown, 7807);
    const float saved[5][3] = {{135, 7, 3}, {136, 2, 6}, {137, 1, 0}, {138, 0, 0}, {139, 0, 0}};
    ExpectHeader(FileRecords(ReadFile("PROJECT/OTHER.PLI")), saved);
    EXPECT_EQ(name.str(), (ProjectFolderPath() + "MINE.PLI").str());
    EXPECT_EQ(ReadFile("PROJECT/MINE.PLI"), mine);
    const TProfileShape shape = ReadGroup<TProfileShape>();
    EXPECT_EQ(shape.Kind, 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(shape.FileName + 1), shape.FileName[0]),
              name.str());
}

TEST_F(GuideCurveSession, OkWithoutAProfileIsRefusedAndTheCurvesGoBack) {
    const std::string relief = ReadFile(kWorkReliefFile);
    PickCurves();
    Menu(8); // OK without a profile: told, the menu stays
    Host().ScriptWait(200);
    Host().ScriptKey(Key(host::VkReturn, 28));
    Host().ScriptWait(200);
    ScriptClick(20, 20, host::MouseButton::Right); // then cancelled
    Run(1820);
    EXPECT_EQ(ObjectLayer(), "");
    Str255 line;
    ReadFeatureSection(1, line);
    EXPECT_TRUE(line.Empty());
    EXPECT_EQ(ReadFile(kWorkReliefFile), relief);
    // Both curves back in the clipboard, each with its start again as a line with height.
    std::vector<TVectorRecord> back(ReadFile(kVekArZw).size() / 13);
    ASSERT_EQ(back.size(), 6u);
    std::memcpy(back.data(), ReadFile(kVekArZw).data(), back.size() * 13);
    EXPECT_EQ(back[0].Op, OpMove);
    EXPECT_EQ(back[3].Op, OpMove);
    EXPECT_EQ(back[1].Op, OpLine3D);
    EXPECT_EQ(+back[5].X, kXb);
}

TEST_F(GuideCurveSession, ASingleCurveGoesBackToTheClipboard) {
    const std::string clipboard = ReadFile(kVekArZw);
    Host().ScriptWait(150);
    ClickAt(50, kY1);
    Host().ScriptWait(150);
    ClickAt(50, 45, host::MouseButton::Right); // no second curve
    Run(1820);
    EXPECT_EQ(ObjectLayer(), "");
    // Nothing lost: the picked curve is back (its start again as a line), the other untouched.
    const std::string now = ReadFile(kVekArZw);
    EXPECT_EQ(now.size(), clipboard.size() + 13);
    EXPECT_NE(now.find(clipboard.substr(26, 26)), std::string::npos);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
