// Drawing files for the tests: a drawing in work with layers, text lines, tools, a frame,
// feature sections and the layer correction table, and ".SLD" files of any version built
// straight from the byte layout.
#pragma once

#include "drawing/DrawingFile.h"
#include "fonts/HZE_index.h"
#include "platform/DefaultRecords.h"
#include "platform/ParamDefaults.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/vectordata/DrawingFixture.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/TextLineStore.h"

#include <cstring>
#include <string>
#include <vector>

namespace vumo::test {

// The parts of a drawing file; BuildSld lays them out as the given version has them.
struct TSldParts {
    uint8_t Version = 10;
    TTextHeader Header;
    std::vector<TTextLine> Lines;
    std::vector<TVectorRecord> A;
    std::string B, C, D, E, F;
};

inline std::string BuildSld(const TSldParts& p) {
    TTextHeader h = p.Header;
    h.Version = p.Version;
    h.LineCount = static_cast<int16_t>(p.Lines.size());
    std::string out(kTextHeaderSize, '\0');
    for (const auto& l : p.Lines) out.append(reinterpret_cast<const char*>(&l), 160);
    auto at = [&] { return static_cast<int32_t>(out.size()); };
    h.SectionA = at();
    out.append(reinterpret_cast<const char*>(p.A.data()), p.A.size() * 13);
    h.SectionB = at();
    out += p.B;
    h.SectionC = at();
    out += p.C;
    // What a version does not have is left as stray values that a reader must not use.
    h.SectionD = h.SectionE = 7;
    h.SectionF = h.SectionEnd = 123456;
    if (p.Version >= 5) {
        h.SectionD = at();
        out += p.D;
        h.SectionE = at();
    }
    if (p.Version >= 8) {
        out += p.E;
        h.SectionF = at();
        out += p.F;
        h.SectionEnd = at();
    }
    std::memcpy(out.data(), static_cast<const void*>(&h), kTextHeaderSize);
    return out;
}

class DrawingFileTest : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        SetDefaultParams();
        RebuildFontIndex(true);
        LoadTextHeader();
    }

    static TTextLine Line(const char* text, uint16_t layer, float x, float y) {
        TTextLine l;
        l.Text = text;
        l.Layer = layer;
        l.X = x;
        l.Y = y;
        return l;
    }
    // "HS01.TMP" with these lines (zero frames) under the header in memory.
    void PutTextLines(const std::vector<TTextLine>& lines) {
        TTextHeader& h = TextStore.DrawingHeader;
        h.LineCount = static_cast<int16_t>(lines.size());
        std::string bytes(reinterpret_cast<const char*>(&h), kTextHeaderSize);
        for (TTextLine l : lines) {
            ClearTextLineExtra(l.Frame);
            bytes.append(reinterpret_cast<const char*>(&l), kTextLineSize);
        }
        WriteFile(kTextLinesFile, bytes);
    }
    static TToolRecord Tool(int layer, const char* name, float depth) {
        TToolRecord t;
        InitToolRecord(t, LayerColour(static_cast<int16_t>(layer)));
        t.Name = name;
        t.FEt = depth;
        t.WSt = static_cast<uint16_t>(layer + 1);
        return t;
    }
    void PutTools(const std::vector<TToolRecord>& tools) {
        auto g = ReadParamGroupBytes(15);
        std::memcpy(g.data(), tools.data(), tools.size() * sizeof(TToolRecord));
        WriteParamGroup(15, g.data(), static_cast<uint16_t>(g.size()));
    }
    static std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
        std::vector<uint8_t> v(n);
        for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
        return v;
    }
    static std::string Bytes(const std::vector<uint8_t>& v) {
        return std::string(v.begin(), v.end());
    }
    static std::string Group(int16_t n, size_t size) {
        auto g = ReadParamGroupBytes(n);
        return std::string(g.begin(), g.begin() + static_cast<long>(std::min(size, g.size())));
    }

    // A drawing with every kind of content: paths with feature links, arc, ellipse and rectangle
    // elements, a tool block, text lines on two layers, tools, a frame, feature sections, guide
    // lines and layer corrections.
    void MakeRichDrawing() {
        PutLayer(0, Join({Square(1, 1, 5, -1005),
                          {R(11, 10, 10), R(13, 4, 0, 1.5f), R(0, 14, 10)},
                          {R(11, 20, 20, -1), R(20, 3, 2, -1), R(21, 0, 6.28f)}}));
        PutLayer(1, Join({{R(11, 30, 5, -1), R(24, 8, 4, -1)},
                          Square(40, 5, 2, -1009),
                          {R(27, 3, 3, -2)}}));
        PutLayer(
            3, Join({{R(1, 0, 0), R(5, 1, 1), R(6, 1, 0), R(7, 1, 0), R(150, 1, 2, 3), R(151, 0, 0),
                      R(152), R(153), R(154), R(155), R(156, 1, 0.5f), R(157, 1000, 0, 3)},
                     Square(2, 2, 3, -1005),
                     {R(9), R(131, 0.1f, 0.2f, 0.3f), R(132, 45, 1, 2)}}));
        PutTextLines({Line("Hello", 0, 10, 20), Line("World", 2, 30, 40)});
        PutTools({Tool(0, "V-bit 60", 0.2f), Tool(1, "End mill 3", 1.5f), Tool(2, "", 0),
                  Tool(3, "Drill 2", 4)});
        WriteRecords(kFrameFile, Square(0, 0, 100));
        View.WorkArea.lowerLeft.op = 1;
        WriteFile(kFeatureStoreFile, "#000005\r\nBOHRUN 1 2 3\r\n#000009\r\nTASCHE \"a b\" 4\r\n");
        WriteParamGroup(1, Pattern(443, 3).data(), 443);
        WriteParamGroup(80, Pattern(3825, 11).data(), 3825);
        TextStore.DrawingHeader.Note[0] = "first note";
        TextStore.DrawingHeader.Note[3] = "last note";
    }

    // The work files of the drawing, for comparing.
    struct TWorkFiles {
        std::vector<std::string> Layers;
        std::string Text, Features, Frame, Guides, Tools, Corrections;
        bool operator==(const TWorkFiles&) const = default;
    };
    TWorkFiles Capture() {
        TWorkFiles w;
        for (int n = 0; n <= LayerFiles.HighestLayer; ++n) w.Layers.push_back(ReadFile(Layer(n)));
        w.Text = ReadFile(kTextLinesFile);
        w.Features = ReadFile(kFeatureStoreFile);
        w.Frame = ReadFile(kFrameFile);
        w.Guides = Group(1, 443);
        w.Tools = Group(15, size_t(LayerFiles.HighestLayer + 1) * 140);
        w.Corrections = Group(80, 3825);
        return w;
    }
};

} // namespace vumo::test
