// The relief as VDA-FS Bezier surfaces: the 80-column cards, the headers, and every patch read back
// from its power form and evaluated at the grid points it covers, boundary rows and columns
// included, against the relief.
#include "relief/exchange/ReliefVdaFs.h"
#include "tests/support/Session.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

// Cuts the file into pieces of 82 bytes: 80 columns, then CR and LF. A remainder shorter than that
// still becomes a last card, so a wrong length shows in the size checks.
std::vector<std::string> Cards(const std::string& file) {
    std::vector<std::string> cards;
    for (size_t at = 0; at < file.size(); at += 82) cards.push_back(file.substr(at, 82));
    return cards;
}

// One bicubic patch: for each axis a polynomial in s and t, both running from 0 to 1 across the
// patch.
struct TPatch {
    std::array<std::array<std::array<double, 4>, 4>, 3> a; // [axis][power of s][power of t]
    double Value(int axis, double s, double t) const {
        double v = 0;
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k)
                v += a[size_t(axis)][size_t(i)][size_t(k)] * std::pow(s, i) * std::pow(t, k);
        return v;
    }
};

// Takes up only SURF cards that announce a single patch with 4 by 4 coefficients; a surface with
// any other layout is passed over and shows as a missing patch.
std::vector<TPatch> Patches(const std::vector<std::string>& cards) {
    std::vector<TPatch> patches;
    for (size_t i = 0; i < cards.size(); ++i) {
        if (cards[i].find("= SURF / 1,1,0.,1.,0.,1.,4,4,") == std::string::npos) continue;
        std::string numbers;
        // 48 numbers at four to a card fill 12 cards. The cut at 71 columns keeps the card numbers
        // from being read as coefficients.
        for (size_t j = i + 1; j < cards.size() && j <= i + 12; ++j)
            numbers += cards[j].substr(0, 71);
        TPatch p;
        const char* at = numbers.c_str();
        for (int n = 0; n < 48; ++n) {
            char* end = nullptr;
            // The power of t runs fastest, then s, then the axis: n = 21 gives axis 1, s to the 1,
            // t to the 1. Once the text runs out, strtod returns 0 and stays in place, so missing
            // numbers read as 0.
            p.a[size_t(n / 16)][size_t(n % 16 / 4)][size_t(n % 4)] = std::strtod(at, &end);
            at = end;
            while (*at == ',' || *at == ' ') ++at;
        }
        patches.push_back(p);
    }
    return patches;
}

TReliefGrid Relief(int columns, int rows, bool flat) {
    TReliefGrid g;
    // The pitches differ, 0.5 in X and 0.25 in Y, so swapped axes cannot go unnoticed.
    BuildReliefHeader(g.Header, uint16_t(rows), uint16_t(columns), 0, 0, 0.5f, 0.25f, 0.001f, 4.0f,
                      -2.0f, 1.0f, "vda test");
    for (int r = 0; r < rows; ++r) {
        g.Rows.emplace_back(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            // Fractions of the grid, so the shape is the same at any size. The bump peaks at 40 %
            // of the rows, which makes a relief turned upside down differ.
            const double x = double(c) / columns - 0.5, y = double(r) / rows - 0.4;
            const double mm = flat ? 2.0 : 3 * std::exp(-(x * x + y * y) * 9) + 0.8 * x * y;
            g.Rows.back()[size_t(c)] = int16_t(std::lround(mm / 0.001));
        }
    }
    return g;
}

class ReliefVdaFs : public SessionTest {
  protected:
    TNoProgress none;
    // A failed write is reported but does not end the test, so callers check that there are cards
    // or patches before relying on them.
    std::vector<std::string> Write(const TReliefGrid& g, float tolerance,
                                   const TVdaSender& sender = {}) {
        EXPECT_EQ(WriteReliefVdaFs(g, Path("R.VDA").string(), 6, none, sender, tolerance),
                  TVdaError::None);
        return Cards(ReadFile("R.VDA"));
    }
};

TEST(VdaFsCards, NumbersAndCardsHaveTheirColumns) {
    EXPECT_EQ(VdaNumber(1.5), " 1.5000000E+0000");
    EXPECT_EQ(VdaNumber(-0.00123), "-1.2300000E-0003");
    EXPECT_EQ(VdaNumber(0), " 0.0000000E+0000");
    EXPECT_EQ(VdaNumber(12345.678), " 1.2345678E+0004");
    const std::string card = VdaCard("VDADAT    = END", 3);
    EXPECT_EQ(card.size(), 82u);
    // Column 72 stays blank; the card number follows as seven digits and a closing 0, so card 3
    // reads 00000030.
    EXPECT_EQ(card.substr(71), " 00000030\r\n");
    EXPECT_EQ(VdaCard(std::string(90, 'x'), 1).substr(0, 72), std::string(71, 'x') + " ");
}

TEST_F(ReliefVdaFs, AFlatReliefGivesOnePatchPerBlockOnNumberedCards) {
    const std::vector<std::string> cards = Write(Relief(601, 601, true), 0.01f);
    ASSERT_GE(cards.size(), 6u);
    // The number after HEADER counts the cards that follow it, so with 3 the first surface begins
    // at cards[4].
    EXPECT_EQ(cards[0].substr(0, 22), "VDADAT    = HEADER / 3");
    EXPECT_EQ(cards[1].substr(0, 70), std::string(70, '*'));
    EXPECT_EQ(cards[2].substr(0, 24), "VDAFS Version      : 2.0");
    for (size_t i = 0; i < cards.size(); ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%07d0", int(i + 1));
        ASSERT_EQ(cards[i].size(), 82u);
        EXPECT_EQ(cards[i].substr(72, 8), number);
        EXPECT_EQ(cards[i][71], ' ');
        EXPECT_EQ(cards[i].substr(80), "\r\n");
    }
    EXPECT_EQ(cards.back().substr(0, 15), "VDADAT    = END");
    // 36 patches of one SURF card and 12 cards of four numbers; the last number has no comma.
    EXPECT_EQ(cards.size(), 4 + 36 * 13 + 1u);
    EXPECT_EQ(Patches(cards).size(), 36u);
    EXPECT_EQ(cards[4].substr(0, 39), "S0000001  = SURF / 1,1,0.,1.,0.,1.,4,4,");
    // Four numbers of 16 characters and three commas make 67, so the patch's last digit stands at
    // index 66. The card before it carries a fourth comma at index 67.
    EXPECT_EQ(cards[16].substr(0, 71).find_last_not_of(' '), 66u);
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(cards[16][66])));
    EXPECT_EQ(cards[15][67], ',');
}

TEST_F(ReliefVdaFs, EveryPatchLiesWithinTheToleranceAtEveryGridPointItCovers) {
    for (float tolerance : {0.05f, 0.005f}) {
        SCOPED_TRACE(tolerance);
        const TReliefGrid g = Relief(83, 71, false);
        const TReliefHeader& h = g.Header;
        const std::vector<TPatch> patches = Patches(Write(g, tolerance));
        ASSERT_FALSE(patches.empty());
        // Points on a seam belong to several patches, so the count may exceed 1 but must not be 0.
        std::vector<int> covered(size_t(h.Rows) * h.Columns, 0);
        int failures = 0;
        for (const TPatch& p : patches) {
            // X depends on s alone and Y on t alone, both linear.
            const double x0 = p.a[0][0][0], dx = p.a[0][1][0], y0 = p.a[1][0][0], dy = p.a[1][0][1];
            // The mapping from x back to s below divides by the linear term alone and holds only
            // if the higher powers vanish.
            EXPECT_NEAR(p.a[0][2][0], 0, 1e-6);
            EXPECT_NEAR(p.a[0][3][0], 0, 1e-6);
            EXPECT_GT(dx, 0);
            // Y falls as t grows, so y0 is the patch's upper edge and y0 + dy its lower one.
            EXPECT_LT(dy, 0);
            const double xa = x0, xb = x0 + dx, yb = y0, ya = y0 + dy;
            for (int r = 0; r < h.Rows; ++r)
                for (int c = 0; c < h.Columns; ++c) {
                    const double x = h.OriginX + double(c) * h.PitchX;
                    // Row 0 is the top row: with 71 rows it lies at -2 + 70 * 0.25 = 15.5, the
                    // last row at -2.
                    const double y = h.OriginY + double(h.Rows - 1 - r) * h.PitchY;
                    // The slack keeps edge points in despite rounded coefficients, yet is far
                    // below the pitch, so no neighbouring row or column slips in.
                    if (x < xa - 1e-4 || x > xb + 1e-4 || y < ya - 1e-4 || y > yb + 1e-4) continue;
                    ++covered[size_t(r) * h.Columns + size_t(c)];
                    const double z = p.Value(2, (x - x0) / dx, (y - y0) / dy);
                    const double expected = g.Rows[size_t(r)][size_t(c)] * 0.001 + h.ZOffset;
                    // The counter moves only for points that are off, which limits the messages to
                    // five per tolerance.
                    if (std::fabs(z - expected) > tolerance + 1e-5 && failures++ < 5)
                        ADD_FAILURE() << c << "," << r << " off by " << z - expected;
                }
        }
        for (size_t i = 0; i < covered.size(); ++i)
            ASSERT_GE(covered[i], 1) << "grid point " << i << " has no patch";
    }
}

TEST_F(ReliefVdaFs, TheLongHeaderNamesTheSender) {
    TVdaSender sender;
    sender.Company = "Firma";
    sender.Address = {"Strasse 1", "12345 Ort", "", "Land"};
    sender.System = "Vumo";
    sender.DateTime = "01.02.2003 04:05";
    const std::vector<std::string> cards = Write(Relief(10, 10, true), 0.01f, sender);
    ASSERT_GT(cards.size(), 13u);
    EXPECT_EQ(cards[0].substr(0, 23), "VDADAT    = HEADER / 12");
    EXPECT_EQ(cards[3].substr(0, 70),
              "-------- ANGABEN UEBER DEN ABSENDER " + std::string(34, '-'));
    // From here to the file name at cards[11] lie six cards, as many as four address lines, system
    // and date need with the empty line included.
    EXPECT_EQ(cards[4].substr(0, 26), "Sendefirma         : Firma");
    EXPECT_EQ(cards[6].substr(0, 30), "  Adresse          : 12345 Ort");
    // The name comes from the relief's header, not from the file written.
    EXPECT_EQ(cards[11].substr(0, 29), "Sende-Filename     : vda test");
    EXPECT_EQ(cards[12].substr(0, 70), std::string(70, '*'));
}

TEST_F(ReliefVdaFs, EmptyPointsGetNoPatch) {
    TReliefGrid g = Relief(40, 40, false);
    // A hole of 4 by 5 points inside the grid, with valid heights all around it.
    for (int r = 12; r < 16; ++r)
        for (int c = 20; c < 25; ++c) g.Rows[size_t(r)][size_t(c)] = kEmptyReliefHeight;
    // With the offset of 1 the lowest valid height is about 0.79, so a patch reaching 0 or below
    // does not follow the relief. Each is sampled at its corners, edge middles and centre.
    const std::vector<TPatch> patches = Patches(Write(g, 0.01f));
    ASSERT_FALSE(patches.empty());
    for (const TPatch& p : patches)
        for (double s : {0.0, 0.5, 1.0})
            for (double t : {0.0, 0.5, 1.0}) EXPECT_GT(p.Value(2, s, t), 0.0) << "a spike";
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
