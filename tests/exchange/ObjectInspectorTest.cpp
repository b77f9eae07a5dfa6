// The object inspector: the list texts of the records, the change of direction at a point, the
// edit line, and a visit that steps, picks and edits through scripted keys.
#include "tests/vectordata/DrawingFixture.h"

#include "exchange/exporthelper/ObjectInspector.h"
#include "frame/ParamLoad.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "vectordata/DrawingIo.h"

#include <cmath>
#include <cstring>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

TVectorRecord WithZInt(uint8_t op, float x, float y, int32_t z) {
    TVectorRecord r{op, x, y, 0};
    std::memcpy(&r.Z, &z, sizeof z);
    return r;
}

TVectorRecord NameRecord(uint8_t op, const std::string& text) {
    TVectorRecord r{op, 0, 0, 0};
    uint8_t bytes[12] = {};
    bytes[0] = static_cast<uint8_t>(text.size());
    std::memcpy(bytes + 1, text.data(), std::min<size_t>(text.size(), 11));
    std::memcpy(&r.X, bytes, 12);
    return r;
}

TEST(ObjectInspectorRows, EachRecordKindShowsItsCodeAndValues) {
    const float pi = 3.14159265f;
    TVectorRecord stop{255, 1, 2, 0};
    uint8_t halt = 200;
    std::memcpy(&stop.Z, &halt, 1);
    struct Case {
        TVectorRecord r;
        const char* text;
    };
    const Case cases[] = {
        {{10, 1.5f, -2.25f, 0}, "PE   1.500  -2.250  0"},
        {{10, 12.5f, 3, -916}, "PE  12.500   3.000  AkS"},
        {{10, 12.5f, 3, -901}, "PE  12.500   3.000  ReP"},
        {{10, 12.5f, 3, -918}, "PE  12.500   3.000 -918.0"},
        {{11, 1234.5678f, 0, 2.5f}, "PA 1234.56   0.000  2.500"},
        {{12, -5, 5, -1.25f}, "P3  -5.000   5.000 -1.250"},
        {{131, pi / 2, pi, 0}, "W5  90.000 180.000  0"},
        {WithZInt(7, 1, 0, 3), "O3   1.000   0.000        3"},
        {WithZInt(1, 0, 0, 13), "R0   0.000   0.000     13"},
        {{1, 0, 0, 0}, "R0   0.000   0.000  0"},
        {NameRecord(152, "V-Nut 60mm "), "T3   \"V-Nut 60mm\""},
        {{157, 12000.4f, 5, 2}, "T8    12000   5.000  2.000"},
        {stop, "PP   1.000   2.000 HaltS"},
        {{200, 1, 1, 1}, "200   1.000   1.000  1.000"},
    };
    for (const Case& c : cases) {
        Str255 t = InspectorRowText(c.r);
        EXPECT_EQ(t.str(), c.text) << +c.r.Op;
    }
}

TEST(ObjectInspectorRows, TheDirectionChangeAtAPoint) {
    const TVectorRecord origin{11, 0, 0, 0};
    // Straight on: no change.
    EXPECT_EQ(RecordDirectionText(origin, {10, 10, 0, 0}, {10, 20, 0, 0}),
              "dfx=0.00000 dfy=0.00000 dfz=0.00000");
    // A right-angle turn from +X to +Y.
    EXPECT_EQ(RecordDirectionText(origin, {10, 10, 0, 0}, {12, 10, 10, 0}),
              "dfx=0.84090 dfy=0.84090 dfz=0.00000");
    // A move after the point or at it: nothing to show.
    EXPECT_EQ(RecordDirectionText(origin, {10, 10, 0, 0}, {11, 10, 10, 0}), "");
    EXPECT_EQ(RecordDirectionText(origin, {11, 10, 0, 0}, {10, 10, 10, 0}), "");
}

TEST(ObjectInspectorRows, AnEditedLineMakesItsRecord) {
    struct Case {
        const char* text;
        bool changed;
        TVectorRecord result;
    };
    const TVectorRecord before{10, 1, 2, 3};
    const Case cases[] = {
        {"PA = 10 20", true, {11, 10, 20, 0}}, {"PE =  -1.5  2.25", true, {10, -1.5f, 2.25f, 0}},
        {"P3 = 1 2 3", true, {12, 1, 2, 3}},   {"pe = 4 5", true, {10, 4, 5, 0}},
        {"P3 = 1 2", false, before},           {"PE = 5", false, before},
        {"XY = 1 2", false, before},           {"", false, before},
    };
    for (const Case& c : cases) {
        TVectorRecord r = before;
        EXPECT_EQ(ParseInspectorEdit(c.text, r), c.changed) << c.text;
        EXPECT_EQ(std::memcmp(&r, &c.result, sizeof r), 0) << c.text;
    }
    EXPECT_EQ(InspectorEditText({12, 1, 2, 3}).str(), "P3 = " + FormatFloat(10, 4, 1).str() +
                                                          FormatFloat(10, 4, 2).str() + " " +
                                                          FormatFloat(10, 4, 3).str());
    EXPECT_EQ(InspectorEditText({11, 1, 2, 0}).view().substr(0, 5), "PA = ");
}

class ObjectInspectorSession : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        LoadParamFile();
        ScreenLayout.SidePanelLeft = 1100;
        WriteRecords("PATH.TMP", Path6());
    }
    static std::vector<TVectorRecord> Path6() {
        return {R(11, 0, 0),   R(10, 10, 0),  R(10, 10, 10),
                R(11, 20, 20), R(10, 30, 20), R(10, 30, 30)};
    }
    void Letter(const char* text) {
        Host().ScriptWait(20);
        Host().ScriptText(text);
    }
    void Check(std::function<void()> check) {
        Host().ScriptWait(20);
        Host().ScriptCall(std::move(check));
    }
};

// Stepping back at the first record and forward at the last does nothing; "A" runs to the next
// path start, and on the last path to the end; the direction text follows the current record.
TEST_F(ObjectInspectorSession, SteppingStopsAtTheEnds) {
    Check([] { EXPECT_EQ(Inspector.current, 0); });
    Letter("z");
    Check([] { EXPECT_EQ(Inspector.current, 0); });
    PressKey(host::VkDown, 80, true);
    Check([] {
        EXPECT_EQ(Inspector.current, 1);
        EXPECT_EQ(Inspector.direction, "dfx=0.84090 dfy=0.84090 dfz=0.00000");
    });
    Letter("a");
    Check([] { EXPECT_EQ(Inspector.current, 3); });
    Letter("a");
    Check([] { EXPECT_EQ(Inspector.current, 5); });
    Letter(" ");
    Check([] {
        EXPECT_EQ(Inspector.current, 5);
        EXPECT_EQ(Inspector.direction, "");
    });
    Letter("h");
    Check([] { EXPECT_EQ(Inspector.current, 4); });
    Host().ScriptKey(Key(host::VkEscape, 1));
    const auto before = Host().Fb().pixels;
    InspectVectorFile("PATH.TMP", 274);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Inspector.current, 4);
    // The screen under the panel is back as it was, and the file unchanged.
    const int16_t x = Inspector.panelX;
    int changed = 0;
    for (int y = 40; y < Host().Fb().height; ++y)
        for (int px = x; px < Host().Fb().width; ++px)
            changed +=
                Host().Fb().At(px, y) != before[static_cast<size_t>(y) * Host().Fb().width + px];
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(ReadRecords("PATH.TMP").size(), 6u);
}

// A record picked in the view becomes the current one.
TEST_F(ObjectInspectorSession, APickedRecordBecomesCurrent) {
    Letter("m");
    Host().ScriptWait(20);
    ScriptClick(30.2f, 20.1f);
    Check([] { EXPECT_EQ(Inspector.current, 4); });
    Host().ScriptKey(Key(host::VkEscape, 1));
    InspectVectorFile("PATH.TMP", 274);
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Inspector.current, 4);
}

// Editing a line to "PA = 10 20" turns it into a move there, written to the file at once; Esc in
// the edit line changes nothing.
TEST_F(ObjectInspectorSession, AnEditWritesTheRecordInPlace) {
    Letter("l");
    Letter("e");
    for (int i = 0; i < 30; ++i) PressKey(host::VkBack, 14);
    Letter("PA = 10 20");
    PressKey(host::VkReturn, 28);
    Check([] { EXPECT_TRUE(Inspector.modified); });
    Letter("z");
    Letter("e");
    PressKey(host::VkEscape, 1);
    Host().ScriptKey(Key(host::VkEscape, 1));
    InspectVectorFile("PATH.TMP", 274);
    EXPECT_TRUE(Host().ScriptDone());
    const auto recs = ReadRecords("PATH.TMP");
    ASSERT_EQ(recs.size(), 6u);
    const auto want = Path6();
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(std::memcmp(&recs[i], &want[i], 13), 0) << i;
    const TVectorRecord moved{11, 10, 20, 0};
    EXPECT_EQ(std::memcmp(&recs[5], &moved, 13), 0);
}

// What is inspected: the given file, else the marked selection, else the active layer; with
// nothing to inspect the user is told.
TEST_F(ObjectInspectorSession, NothingToInspectSaysSo) {
    WriteRecords("EMPTY.TMP", {});
    Host().ScriptKey(Key(host::VkReturn, 28));
    ShowObjectInspector("EMPTY.TMP");
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_NE(TakeBox(), "");
    PutLayer(0, Path6());
    Host().ScriptKey(Key(host::VkEscape, 1));
    ShowObjectInspector("EMPTY.TMP");
    EXPECT_TRUE(Host().ScriptDone());
    EXPECT_EQ(Inspector.file, CurrentLayerFileName().str());
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
