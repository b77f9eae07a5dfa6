// Packed relief files written and read again: every kind of row, the exact bytes of small rows,
// and packed files that end early, carry too many rows or are stopped by the user.
#include "tests/relief/ReliefTestFiles.h"
#include "vectordata/HrpFile.h"

#include <filesystem>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Stops the run once it has been asked so many times.
class TStopAfter final : public TProgress {
  public:
    explicit TStopAfter(int asks) : asks_(asks) {}
    void Begin(int32_t) override {}
    void Step(int32_t) override {}
    bool Cancelled() override { return --asks_ < 0; }

  private:
    int asks_;
};

class HrpPack : public SessionTest {
  protected:
    TNoProgress none;
    // Packs the rows and returns the bytes after the tagged header.
    std::string PackedRows(const TRows& rows) {
        WriteFile("p.TMR", ReliefBytes(rows));
        EXPECT_EQ(PackHrpFile("p.TMR", "p.HRP", none), THrpError::None);
        const std::string packed = ReadFile("p.HRP");
        // The header's last tag is the description "test", then the end byte 60.
        return packed.substr(packed.find("test") + 5);
    }
};

std::vector<int16_t> Ramp(int n, int step) {
    std::vector<int16_t> r(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) r[size_t(i)] = int16_t((i * step) % 30000 - 15000);
    return r;
}

TEST_F(HrpPack, EveryKindOfRowComesBackAsItWas) {
    std::vector<int16_t> mixed(300);
    for (int i = 0; i < 300; ++i)
        mixed[size_t(i)] = int16_t(i < 70    ? 7
                                   : i < 140 ? i * 3
                                   : i < 200 ? -32767
                                             : (i * 977) % 2000);
    const struct {
        const char* what;
        TRows rows;
    } cases[] = {
        {"repeated rows", TRows(6, std::vector<int16_t>(40, 12))},
        {"raw rows", {Ramp(50, 1000), Ramp(50, 1777)}},
        {"delta and repeat runs", {{0, 3, 3, 3, 10, 10, 10, 10, 9, 8, 8, 8, 8, 8, 8}, mixed}},
        {"empty points", {std::vector<int16_t>(20, -32767), {-32767, 5, -32767, 5, 6, -32767}}},
        {"one column", {{5}, {5}, {-32767}, {32767}, {-3}}},
        {"21,844 columns", {Ramp(21844, 3), Ramp(21844, 3), Ramp(21844, 301), mixed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TRows rows = c.rows;
        for (auto& r : rows) r.resize(rows[0].size(), 1);
        const std::string relief = ReliefBytes(rows, 0.25f, 0.002f, "NAME");
        WriteFile("a.TMR", relief);
        ASSERT_EQ(PackHrpFile("a.TMR", "a.HRP", none), THrpError::None);
        EXPECT_LT(ReadFile("a.HRP").size(), relief.size() + 100);
        ASSERT_EQ(UnpackHrpFile("a.HRP", "b.TMR", none), THrpError::None);
        const auto back = ReadRelief(ReadFile("b.TMR"));
        const auto before = ReadRelief(relief);
        EXPECT_EQ(back.Rows, rows);
        EXPECT_EQ(back.Size, relief.size());
        const TReliefHeader &h = back.Header, &o = before.Header;
        EXPECT_EQ(+h.Rows, +o.Rows);
        EXPECT_EQ(+h.Columns, +o.Columns);
        EXPECT_EQ(+h.MinHeight, +o.MinHeight);
        EXPECT_EQ(+h.MaxHeight, +o.MaxHeight);
        EXPECT_EQ(+h.Format, 2);
        EXPECT_EQ(+h.Kind, 0);
        EXPECT_FLOAT_EQ(+h.PitchX, 0.25f);
        EXPECT_FLOAT_EQ(+h.PitchY, 0.5f);
        EXPECT_FLOAT_EQ(+h.ZStep, 0.002f);
        EXPECT_FLOAT_EQ(+h.OriginX, 10.0f);
        EXPECT_FLOAT_EQ(+h.OriginY, -5.0f);
        EXPECT_FLOAT_EQ(+h.ZOffset, 1.5f);
        // Not stored, and back from the steps as the relief had it.
        EXPECT_FLOAT_EQ(+h.ZMin, +o.ZMin);
        EXPECT_FLOAT_EQ(+h.ZMax, +o.ZMax);
        EXPECT_EQ(h.Name.view(), "NAME");
        EXPECT_EQ(h.Description.view(), "test");
    }
}

TEST_F(HrpPack, SmallRowsPackToTheirRuns) {
    using B = std::string;
    auto bytes = [](std::initializer_list<int> b) {
        B s;
        for (int v : b) s += char(v);
        return s;
    };
    // Repeats, deltas with the zero delta before a repeat left for it, and a row whose packed form
    // would be longer than its raw form.
    EXPECT_EQ(PackedRows({{5, 5, 5, 5}}), bytes({0, 5, 0, 130}));
    EXPECT_EQ(PackedRows({{0, 3, 3, 10}}), bytes({0, 0, 0, 66, 3, 0, 7}));
    EXPECT_EQ(PackedRows({{0, 3, 3, 3, 10}}), bytes({0, 0, 0, 64, 3, 129, 64, 7}));
    EXPECT_EQ(PackedRows({{0, 200}}), bytes({10, 0, 0, 200, 0}));
    // 65 equal values after the first: a repeat of 64 and one of 1; equal rows are one byte 11.
    EXPECT_EQ(PackedRows({std::vector<int16_t>(66, 4), std::vector<int16_t>(66, 4)}),
              bytes({0, 4, 0, 191, 128, 11}));
    // A jump of more than 127 is an absolute value.
    EXPECT_EQ(PackedRows({{0, 0, 0, 0, 0, 500, 500, 500, 500}}),
              bytes({0, 0, 0, 131, 63, 0xF4, 1, 130}));
}

TEST_F(HrpPack, ARelieFileWithoutAWholeHeaderGivesNoPackedFile) {
    WriteFile("s.TMR", std::string(100, '\0'));
    EXPECT_EQ(PackHrpFile("s.TMR", "s.HRP", none), THrpError::NoRelief);
    EXPECT_FALSE(std::filesystem::exists(Path("s.HRP")));
    EXPECT_EQ(PackHrpFile("missing.TMR", "m.HRP", none), THrpError::CannotOpen);
}

// A packed file that ends within a row, one that ends before its last row, and a stop by the
// user: the relief written counts only its whole rows.
TEST_F(HrpPack, AnEarlyEndNeverLeavesRowsTheHeaderDeclares) {
    const TRows rows = {Ramp(40, 1000), Ramp(40, 7), Ramp(40, 9), Ramp(40, 11)};
    WriteFile("a.TMR", ReliefBytes(rows));
    ASSERT_EQ(PackHrpFile("a.TMR", "a.HRP", none), THrpError::None);
    const std::string packed = ReadFile("a.HRP");
    // Cut within each of the rows and at the row codes.
    for (size_t cut = packed.size() - 1; cut > packed.size() - 140; cut -= 7) {
        SCOPED_TRACE(cut);
        WriteFile("c.HRP", packed.substr(0, cut));
        const THrpError e = UnpackHrpFile("c.HRP", "c.TMR", none);
        EXPECT_EQ(e, THrpError::Truncated);
        const auto back = ReadRelief(ReadFile("c.TMR"));
        EXPECT_LT(back.Header.Rows, 4);
        EXPECT_EQ(back.Size, 128 + size_t(back.Header.Rows) * 80);
        for (size_t r = 0; r < back.Rows.size(); ++r) EXPECT_EQ(back.Rows[r], rows[r]);
    }
    // More rows than the header counts: the extra ones are dropped.
    WriteFile("d.HRP", packed + std::string(1, char(11)) + std::string(1, char(11)));
    EXPECT_EQ(UnpackHrpFile("d.HRP", "d.TMR", none), THrpError::None);
    EXPECT_EQ(ReadRelief(ReadFile("d.TMR")).Rows, rows);
    EXPECT_EQ(ReadFile("d.TMR").size(), 128 + 4 * 80u);
    // A stop after two rows.
    TStopAfter stop(1); // the raw first row, then a packed one, then the stop
    EXPECT_EQ(UnpackHrpFile("a.HRP", "e.TMR", stop), THrpError::Cancelled);
    const auto back = ReadRelief(ReadFile("e.TMR"));
    EXPECT_EQ(+back.Header.Rows, 2);
    EXPECT_EQ(back.Size, 128 + 2 * 80u);
}

TEST_F(HrpPack, AHeaderOfUnknownRangeIsPackedAsSuch) {
    std::string relief = ReliefBytes({{1, 2, 3}, {4, 5, 6}});
    TReliefHeader h;
    std::memcpy(&h, relief.data(), 128);
    h.MinHeight = 9, h.MaxHeight = 2; // highest below lowest
    std::memcpy(relief.data(), &h, 128);
    WriteFile("u.TMR", relief);
    ASSERT_EQ(PackHrpFile("u.TMR", "u.HRP", none), THrpError::None);
    ASSERT_EQ(UnpackHrpFile("u.HRP", "u2.TMR", none), THrpError::None);
    const auto back = ReadRelief(ReadFile("u2.TMR"));
    EXPECT_EQ(+back.Header.Kind, 0);
    EXPECT_EQ(+back.Header.MinHeight, 1);
    EXPECT_EQ(+back.Header.MaxHeight, 6);
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
