/*
 * Covers a grid of heights with bicubic patches and writes them as numbered VDA-FS text cards.
 * WriteReliefVdaFs checks the grid, writes the header cards and hands one block after another to
 * Fit, which writes a block as one patch or splits it and tries again. An attempt goes from
 * samples to a 4 by 4 control net, then through check and correction passes, and ends in
 * polynomial coefficients. Card, surface and patch counters live in the writer and run on across
 * blocks, so the order of calls is the order in the file. The output must be created before the
 * first card and closed after the END card.
 */
#include "relief/exchange/ReliefVdaFs.h"

#include "relief/exchange/ExchangeBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vumo {

namespace {

// Upper limit, in grid intervals, for the side of a starting block: 3000 columns with divisor 6
// would give 500 and are cut to 200.
constexpr int32_t kLargestBlock = 200;
constexpr int kFitPasses = 21;

using TNet = std::array<std::array<double, 4>, 4>; // [control row][control column], mm

// The cubic weight of control value i at s in 0..1. The four weights add up to 1, so equal control
// values give a level curve.
double Bernstein(int i, double s) {
    const double r = 1 - s;
    switch (i) {
    case 0:
        return r * r * r;
    case 1:
        return 3 * s * r * r;
    case 2:
        return 3 * s * s * r;
    default:
        return s * s * s;
    }
}

// How the four control values of one direction come from samples of the grid along it: the
// sample positions (grid intervals from the block's start) and the weights of each control value.
// Up to three intervals the curve passes through every grid point (linear, quadratic raised to
// cubic, cubic through the thirds); longer spans take samples at the thirds and pass through them.
struct TDirection {
    std::array<double, 4> at{};
    std::array<std::array<double, 4>, 4> weight{};
    int samples = 4;
};

// Each row of weights adds up to 1, so a level stretch stays level. For n = 6 the samples lie at
// 0, 2, 4 and 6; heights 0, 1, 2, 3 there give the second control value 0 + 3 - 3 + 1 = 1, so a
// straight slope stays straight.
TDirection Direction(int32_t n) {
    TDirection d;
    if (n == 1) {
        d.samples = 2;
        d.at = {0, 1, 0, 0};
        d.weight = {
            {{1, 0, 0, 0}, {2 / 3.0, 1 / 3.0, 0, 0}, {1 / 3.0, 2 / 3.0, 0, 0}, {0, 1, 0, 0}}};
    } else if (n == 2) {
        // The quadratic through the three points, raised to degree three.
        d.samples = 3;
        d.at = {0, 1, 2, 0};
        d.weight = {
            {{1, 0, 0, 0}, {0, 4 / 3.0, -1 / 3.0, 0}, {-1 / 3.0, 4 / 3.0, 0, 0}, {0, 0, 1, 0}}};
    } else {
        // For n not divisible by three the inner positions fall between grid points (n = 5: 1.67
        // and 3.33), which is why Sample interpolates.
        d.at = {0, n / 3.0, 2 * n / 3.0, double(n)};
        d.weight = {{{1, 0, 0, 0},
                     {-5 / 6.0, 3, -3 / 2.0, 1 / 3.0},
                     {1 / 3.0, -3 / 2.0, 3, -5 / 6.0},
                     {0, 0, 0, 1}}};
    }
    return d;
}

class TVdaWriter {
  public:
    // Grid and header are held by reference, so the grid must outlive the writer.
    TVdaWriter(const TReliefGrid& grid, float tolerance)
        : grid_(grid), h_(grid.Header), tolerance_(tolerance) {}

    bool Create(std::string_view name) { return out_.CreateKept(name); }
    void Card(std::string_view text) { out_.Write(VdaCard(text, cards_++)); }
    bool Close(bool complete) { return out_.Close(complete); }
    int32_t Patches() const { return patches_; }

    // The end indices are inclusive grid points and may lie beyond the grid. Neighbouring blocks
    // share their border points, so no strip of cells is left between them.
    void Fit(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
        c1 = std::min(c1, int32_t(h_.Columns) - 1);
        r1 = std::min(r1, int32_t(h_.Rows) - 1);
        // A block without extent would be a patch on a line.
        if (c1 <= c0 || r1 <= r0) return;
        if (TryFit(c0, r0, c1, r1)) return;
        const int32_t W = c1 - c0, H = r1 - r0;
        // Also ends the recursion: at this size the net already meets the grid points, and
        // splitting further would gain nothing.
        if (W <= 3 && H <= 3) return; // an empty point: left out
        const int32_t w = (W + 1) / 2, h = (H + 1) / 2, cm = c0 + w, rm = r0 + h;
        // Halves of fewer than three intervals are avoided by splitting only the other direction,
        // unless both are that short. A 4 by 1 block has rm equal to r1, so its lower two calls
        // return at the extent check.
        if (w < 3 && h < 3) {
            Fit(c0, r0, cm, rm), Fit(cm, r0, c1, rm), Fit(c0, rm, cm, r1), Fit(cm, rm, c1, r1);
        } else if (w < 3) {
            Fit(c0, r0, c1, rm), Fit(c0, rm, c1, r1);
        } else if (h < 3) {
            Fit(c0, r0, cm, r1), Fit(cm, r0, c1, r1);
        } else if (TryFit(c0, r0, c1, rm)) {
            // A successful TryFit has already written its half, so from here on only the other
            // half may be covered. Halves are tried in the order top, left, bottom, right before
            // falling back to quarters.
            if (!TryFit(c0, rm, c1, r1)) Fit(c0, rm, cm, r1), Fit(cm, rm, c1, r1);
        } else if (TryFit(c0, r0, cm, r1)) {
            if (!TryFit(cm, r0, c1, r1)) Fit(cm, r0, c1, rm), Fit(cm, rm, c1, r1);
        } else if (TryFit(c0, rm, c1, r1)) {
            Fit(c0, r0, cm, rm), Fit(cm, r0, c1, rm);
        } else if (TryFit(cm, r0, c1, r1)) {
            Fit(c0, r0, cm, rm), Fit(c0, rm, cm, r1);
        } else {
            Fit(c0, r0, cm, rm), Fit(cm, r0, c1, rm), Fit(c0, rm, cm, r1), Fit(cm, rm, c1, r1);
        }
    }

  private:
    // Reads without a range check; callers keep c and r inside the grid, whose row lengths were
    // checked before the writer was made.
    int32_t H(int32_t c, int32_t r) const { return grid_.Rows[size_t(r)][size_t(c)]; }

    // The height in mm (without the Z offset) between grid points, bilinear; false at an empty
    // point.
    bool Sample(int32_t c0, int32_t r0, double dc, double dr, double& z) const {
        const int32_t ca = c0 + int32_t(std::floor(dc)), ra = r0 + int32_t(std::floor(dr));
        // On the last column or row the fraction is 0 and the second neighbour has no weight; the
        // clamp keeps the read inside the grid.
        const int32_t cb = std::min(ca + 1, int32_t(h_.Columns) - 1);
        const int32_t rb = std::min(ra + 1, int32_t(h_.Rows) - 1);
        const double fc = dc - std::floor(dc), fr = dr - std::floor(dr);
        const int32_t v[4] = {H(ca, ra), H(cb, ra), H(ca, rb), H(cb, rb)};
        for (int32_t x : v)
            if (x <= kEmptyReliefHeight) return false;
        // Heights 10, 20 above 30, 40 at the middle of the cell give 25 steps, then scaled to mm.
        z = ((v[0] * (1 - fc) + v[1] * fc) * (1 - fr) + (v[2] * (1 - fc) + v[3] * fc) * fr) *
            double(h_.ZStep);
        return true;
    }

    // The control heights of the block; false when a sample is an empty point.
    bool Net(int32_t c0, int32_t r0, int32_t W, int32_t Hh, TNet& net) const {
        const TDirection cols = Direction(W), rows = Direction(Hh);
        double s[4][4] = {};
        for (int a = 0; a < rows.samples; ++a)
            for (int b = 0; b < cols.samples; ++b)
                if (!Sample(c0, r0, cols.at[size_t(b)], rows.at[size_t(a)], s[a][b])) return false;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                // The row and column weights are multiplied, so each control height is a weighted
                // sum of up to 16 samples.
                double z = 0;
                for (int a = 0; a < rows.samples; ++a)
                    for (int b = 0; b < cols.samples; ++b)
                        z += rows.weight[size_t(j)][size_t(a)] * cols.weight[size_t(i)][size_t(b)] *
                             s[a][b];
                net[size_t(j)][size_t(i)] = z;
            }
        return true;
    }

    // The patch's height at every grid point against the grid: per band of rows and half of the
    // columns the error of largest magnitude. True when all lie within the tolerance.
    bool Check(int32_t c0, int32_t r0, int32_t W, int32_t Hh, const TNet& net,
               double worst[4][2]) const {
        for (int b = 0; b < 4; ++b) worst[b][0] = worst[b][1] = 0;
        // The column weights are the same for every row, so they are computed once per block.
        std::vector<std::array<double, 4>> bs(size_t(W) + 1);
        for (int32_t k = 0; k <= W; ++k)
            for (int i = 0; i < 4; ++i) bs[size_t(k)][size_t(i)] = Bernstein(i, double(k) / W);
        bool fits = true;
        for (int32_t j = 0; j <= Hh; ++j) {
            const double t = double(j) / Hh;
            // The net reduced to the four control values of this one grid row; the loop over k
            // then evaluates a single cubic.
            double column[4];
            for (int i = 0; i < 4; ++i) {
                column[i] = 0;
                for (int r = 0; r < 4; ++r)
                    column[i] += Bernstein(r, t) * net[size_t(r)][size_t(i)];
            }
            // The bands belong to the four control rows. For Hh = 12 they are rows 0-1, 2-5, 6-9
            // and 10-12.
            const int band = j < std::max(Hh / 6, 1) ? 0 : j < Hh / 2 ? 1 : j < 5 * Hh / 6 ? 2 : 3;
            for (int32_t k = 0; k <= W; ++k) {
                const int32_t g = H(c0 + k, r0 + j);
                // Net sees only the points around its samples; an empty point elsewhere in the
                // block is found here and fails it whatever the tolerance.
                if (g <= kEmptyReliefHeight) return false;
                double z = 0;
                for (int i = 0; i < 4; ++i) z += bs[size_t(k)][size_t(i)] * column[i];
                // Positive where the patch lies too high. The sign is kept because TryFit
                // subtracts it; the Z offset is missing on both sides.
                const double d = z - double(g) * h_.ZStep;
                double& w = worst[band][k < W / 2 ? 0 : 1];
                if (std::fabs(d) > std::fabs(w)) w = d;
                if (std::fabs(d) > tolerance_) fits = false;
            }
        }
        return fits;
    }

    // Fits the block and writes it when it fits; the net written is the net checked.
    bool TryFit(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
        const int32_t W = c1 - c0, Hh = r1 - r0;
        TNet net;
        if (!Net(c0, r0, W, Hh, net)) return false;
        double worst[4][2];
        for (int pass = 0; pass < kFitPasses; ++pass) {
            const bool fits = Check(c0, r0, W, Hh, net, worst);
            if (fits) {
                Write(c0, r0, W, Hh, net);
                return true;
            }
            // Up to three intervals each way the patch passes through every grid point already.
            if (W <= 3 && Hh <= 3) return false;
            // Each inner control height moves against half the worst error of its band and side:
            // 0.4 mm too high lowers it by 0.2. Control columns 0 and 3 stay, so the left and
            // right edge curves do not change, and a block whose error lies there ends up split.
            for (int b = 0; b < 4; ++b) {
                net[size_t(b)][1] -= worst[b][0] / 2;
                net[size_t(b)][2] -= worst[b][1] / 2;
            }
        }
        return false;
    }

    void Write(int32_t c0, int32_t r0, int32_t W, int32_t Hh, const TNet& net) {
        // Control points in world coordinates, [control row][control column].
        double g[3][4][4];
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                // Control points spaced at even thirds make X and Y linear in the parameters, so
                // grid points lie at the even parameter steps Check uses.
                g[0][j][i] = h_.OriginX + (double(c0) + W * i / 3.0) * h_.PitchX;
                // Row 0 is the top row, so Y falls as the control row rises: with 101 rows, row 0
                // lies 100 pitches above the origin.
                g[1][j][i] = h_.OriginY + (double(h_.Rows) - 1 - r0 - Hh * j / 3.0) * h_.PitchY;
                g[2][j][i] = net[size_t(j)][size_t(i)] + h_.ZOffset;
            }
        // Turns control values into power coefficients, row = power, column = control value.
        // Values 0, 1, 2, 3 give 0, 3, 0, 0: a line of slope 3.
        static constexpr double M[4][4] = {
            {1, 0, 0, 0}, {-3, 3, 0, 0}, {3, -6, 3, 0}, {-1, 3, -3, 1}};
        char name[64];
        std::snprintf(name, sizeof name, "S%07d  = SURF / 1,1,0.,1.,0.,1.,4,4,", int(surfaces_++));
        Card(name);
        std::string text;
        int written = 0;
        for (int axis = 0; axis < 3; ++axis)
            for (int i = 0; i < 4; ++i)       // power of s (control columns)
                for (int k = 0; k < 4; ++k) { // power of t (control rows)
                    double a = 0;
                    for (int p = 0; p < 4; ++p)
                        for (int q = 0; q < 4; ++q) a += M[i][p] * g[axis][q][p] * M[k][q];
                    std::string number = VdaNumber(a);
                    // 3 axes of 16 coefficients make 48; the last takes no comma.
                    if (++written < 48) number += ',';
                    // A number with its comma has 17 characters, so four fit on a card (68) and a
                    // surface takes 12 coefficient cards.
                    if (text.size() + number.size() > 70) {
                        Card(text);
                        text.clear();
                    }
                    text += number;
                }
        if (!text.empty()) Card(text);
        ++patches_;
    }

    const TReliefGrid& grid_;
    const TReliefHeader& h_;
    double tolerance_;
    TExchangeWriter out_;
    // The card and surface counters hold the next number to use, hence the start at 1; patches_
    // counts those already written.
    int32_t cards_ = 1, surfaces_ = 1, patches_ = 0;
};

} // namespace

std::string VdaCard(std::string_view text, int32_t number) {
    // Longer text is cut at 71 characters. With the 9 characters of the tail each card has 80
    // columns before the line end.
    std::string card(text.substr(0, 71));
    card.resize(71, ' ');
    char tail[32];
    // The remainder keeps the number at seven digits, so the card width holds beyond 9999999
    // cards.
    std::snprintf(tail, sizeof tail, " %07d0\r\n", int(number % 10000000));
    return card + tail;
}

std::string VdaNumber(double value) {
    if (!std::isfinite(value)) value = 0;
    char buffer[64];
    // The exponent is taken from the printed text, so a mantissa rounded up to the next power of
    // ten is already accounted for. -12.5 becomes "-1.2500000E+0001", and a positive value gets a
    // blank for its sign, so the width stays 16.
    std::snprintf(buffer, sizeof buffer, "%.7E", std::fabs(value));
    const char* e = std::strchr(buffer, 'E');
    const int exponent = e ? std::atoi(e + 1) : 0;
    const std::string mantissa(buffer, e ? size_t(e - buffer) : 9);
    std::snprintf(buffer, sizeof buffer, "%c%sE%c%04d", value < 0 ? '-' : ' ', mantissa.c_str(),
                  exponent < 0 ? '-' : '+', std::abs(exponent));
    return buffer;
}

TVdaError WriteReliefVdaFs(const TReliefGrid& grid, std::string_view outputFile, int32_t divisor,
                           TProgress& progress, const TVdaSender& sender, float tolerance,
                           const std::function<void(int32_t)>& patches) {
    const TReliefHeader& h = grid.Header;
    // The negated comparison also refuses a step that is not a number.
    if (h.Kind == 10 || h.Rows < 1 || h.Columns < 1 || grid.Rows.size() < h.Rows || !(h.ZStep > 0))
        return TVdaError::NoRelief;
    for (size_t r = 0; r < h.Rows; ++r)
        if (grid.Rows[r].size() < h.Columns) return TVdaError::NoRelief;
    TVdaWriter vda(grid, tolerance);
    if (!vda.Create(outputFile)) return TVdaError::CannotCreate;
    const std::string stars(70, '*');
    if (!sender.Company.empty()) {
        // The count must match the cards that follow: eight fixed ones plus four address lines
        // make 12. Another number of address lines needs another count.
        vda.Card("VDADAT    = HEADER / 12");
        vda.Card(stars);
        vda.Card("VDAFS Version      : 2.0");
        std::string dashes = "-------- ANGABEN UEBER DEN ABSENDER ";
        dashes.resize(70, '-');
        vda.Card(dashes);
        vda.Card("Sendefirma         : " + sender.Company);
        for (const std::string& line : sender.Address) vda.Card("  Adresse          : " + line);
        vda.Card("Erzeugendes System : " + sender.System);
        vda.Card("Erzeugungsdatum    : " + sender.DateTime);
        vda.Card("Sende-Filename     : " + std::string(h.Description.view()));
        vda.Card(stars);
    } else {
        vda.Card("VDADAT    = HEADER / 3");
        vda.Card(stars);
        vda.Card("VDAFS Version      : 2.0");
        vda.Card(stars);
    }
    divisor = std::max(divisor, 1);
    const int32_t rows = h.Rows, columns = h.Columns;
    // Rounded up, so 1000 columns with divisor 6 give blocks of 167 intervals; never 0, which
    // would keep the loops below from advancing.
    const int32_t e = std::max(1, std::min((columns + divisor - 1) / divisor, kLargestBlock));
    const int32_t f = std::max(1, std::min((rows + divisor - 1) / divisor, kLargestBlock));
    progress.Begin(rows);
    bool finished = true;
    for (int32_t r = 0; r < rows && finished; r += f) {
        for (int32_t c = 0; c < columns; c += e) {
            vda.Fit(c, r, c + e, r + f);
            // Reports the running total after each starting block, not the patches of that block.
            if (patches) patches(vda.Patches());
            if (progress.Cancelled()) {
                finished = false;
                break;
            }
        }
        progress.Step(std::min(r + f, rows));
    }
    // A cancelled file is not written: one of the name stays as it was.
    if (!finished) {
        vda.Close(false);
        return TVdaError::Cancelled;
    }
    vda.Card("VDADAT    = END");
    return vda.Close(true) ? TVdaError::None : TVdaError::WriteFailed;
}

} // namespace vumo
