/*
 * Measures a line of text, computes the frame it fills, straight or along an arc, and places its
 * glyphs in that frame. Measuring and layout walk the text with the same TTextRun, so the advances
 * they add up agree. ComputeTextLineFrame measures first, which may change the length or width
 * factor of the line, and then sets the corners and arcs; layout starts from P1 of that frame, so
 * the frame has to be computed before the line is rendered. Output goes through the global
 * FontRender state, and the optional outline through ViewHooks.
 */
#include "kernel/fonts/HZE_layout.h"

#include "kernel/fonts/HZE_font.h"
#include "kernel/fonts/HZE_kerning.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_draw.h"
#include "platform/HGRAF.h"
#include "platform/ViewHooks.h"
#include "state/ModuleState.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vumo {

TTextLayoutState TextLayout;
VUMO_STATE(TextLayout, Program);

namespace {

constexpr double kDeg = kPi / 180.0;
constexpr int kMaxTextLength = 100;

// These codes occupy bytes of the text but draw nothing. All are below 32, so the walks must test
// for them before they skip the remaining codes below 32.
bool IsStyleCode(uint8_t c) {
    switch (c) {
    case 4:
    case 15:
    case 19:
    case 24:
    case 25:
    case 26:
    case 27:
    case 29:
    case 30:
    case 31:
        return true;
    default:
        return false;
    }
}

// The character after position i that is not a style code; false when there is none.
bool NextCharacter(const TTextLine& line, int i, uint8_t& next) {
    for (int j = i + 1; j < line.Text.len; ++j) {
        auto c = static_cast<uint8_t>(line.Text.s[j]);
        if (!IsStyleCode(c)) {
            next = c;
            return true;
        }
    }
    return false;
}

// A size percentage of 0 would lose the size for good when switched off again.
double Percent(float value) {
    return value != 0.0f ? value / 100.0 : 1.0;
}

// The running values of a line walk, shared by measuring and layout.
struct TTextRun {
    const TTextHeader& H;
    double LineWidth;   // the width factor the line starts with
    double CurrentSize; // running base size
    // Unlike CurrentSize this includes the reduction of a small capital, so the kerning and half
    // steps that follow a character scale with the size it was drawn in.
    double Size;        // size of the last character set
    double Width;
    double Spacing;
    double SavedSpacing = 0;
    // Sheared, Slanted, Raised and Lowered are switched by LayoutTextLine alone; they do not
    // change an advance, so measuring passes over them.
    bool Sheared = false, Slanted = false, Widened = false, Spaced = false, Larger = false,
         Smaller = false, Raised = false, Lowered = false;

    TTextRun(const TTextHeader& h, const TTextLine& line, double baseWidth)
        : H(h), LineWidth(baseWidth), CurrentSize(line.Height / 10.0), Size(line.Height / 10.0),
          Width(baseWidth), Spacing(line.Spacing) {}

    // The toggles of size, spacing and width.
    void Toggle(uint8_t c) {
        switch (c) {
        case 19:
            // Widened spacing, and back to exactly the spacing it replaced.
            Spaced = !Spaced;
            if (Spaced) {
                SavedSpacing = Spacing;
                Spacing = Spacing * H.WidenPercent / 100.0;
            } else {
                Spacing = SavedSpacing;
            }
            break;
        case 24:
            Larger = !Larger;
            // Switching off divides by the same factor instead of restoring a saved size, so codes
            // 24 and 25 may overlap in any order. With 120 and 50 percent, size 10 goes to 12,
            // then 6, then 5 when larger ends, and back to 10.
            CurrentSize =
                Larger ? CurrentSize * Percent(H.LargerSize) : CurrentSize / Percent(H.LargerSize);
            break;
        case 25:
            Smaller = !Smaller;
            CurrentSize = Smaller ? CurrentSize * Percent(H.SmallerSize)
                                  : CurrentSize / Percent(H.SmallerSize);
            break;
        case 29:
            Widened = !Widened;
            // The width is derived from the starting factor each time, so repeated toggles cannot
            // drift.
            Width = Widened ? LineWidth * H.WidenPercent / 100.0 : LineWidth;
            break;
        default:
            break;
        }
    }
    double HalfStep() const { return 0.5 * Size * Width; }

    // Sets the size for character c (after the capitals conversion) and returns its advance.
    double Advance(uint8_t c, bool smallCapital) {
        // Call this before Step or HalfStep for the same character, as both read the Size set
        // here. A line height of 100 gives size 10, and with SmallerSize 70 a small capital gets
        // size 7.
        Size = smallCapital ? CurrentSize * H.SmallerSize / 100.0 : CurrentSize;
        double a = GetCharWidth(c) * Size * Width;
        if (c == 32) a *= H.SpaceFactor;
        return a;
    }
    double Step(const TTextLine& line, int i, uint8_t c) const {
        uint8_t next = 0;
        if (!NextCharacter(line, i, next)) return 0.0;
        // Kerning is in tenths of the spacing unit: kerning -5, spacing 1, size 10 and width 1
        // give (-0.5 + 1) * 10 = 5.
        return (KerningValue(c, next) / 10.0 + Spacing) * Size * Width;
    }
};

bool TextUsable(const TTextLine& line) {
    return line.Text.len >= 1 && line.Text.len <= kMaxTextLength;
}

// The font name of a line; a length byte beyond the field (a damaged record) is not followed.
std::string_view FontNameOf(const TTextLine& line) {
    return std::string_view(line.FontName.s,
                            std::min<size_t>(line.FontName.len, sizeof line.FontName.s));
}

void Rotate(double& x, double& y, double c, double s) {
    double rx = x * c - y * s, ry = x * s + y * c;
    x = rx;
    y = ry;
}

// Writes the paths of the records to the target, each in reverse point order: a mirrored line
// then runs in the sense that the same text has unmirrored.
void WriteReversedPaths(const TRecordArray& recs, const TRecordTarget& target) {
    std::vector<TVectorRecord> path, out;
    auto flush = [&] {
        if (path.empty()) return;
        // The last point becomes the first after reversal and so must be the move. Move A, line B,
        // line C turns into move C, line B, line A.
        path.back().Op = OpMove;
        out.insert(out.end(), path.rbegin(), path.rend());
        path.clear();
    };
    for (int32_t i = 0; i < recs.Count; ++i) {
        TVectorRecord r = recs.Items[i];
        if (r.Op == OpMove) {
            flush();
            path.push_back(MakeRecord(OpLine, r.X, r.Y));
        } else if (r.Op == OpLine || r.Op == OpLine3D) {
            path.push_back(MakeRecord(OpLine, r.X, r.Y));
        } else if (r.Op == OpLayer) {
            // Closing the path first keeps the layer marker between the same two paths as before.
            flush();
            out.push_back(r);
        }
    }
    flush();
    WriteToTarget(target, out.data(), static_cast<int32_t>(out.size()));
}

// An arc of the frame as a polyline from its start point: n = R x view scale / 30 points per
// radian, within the arc step limits.
void DrawFrameArc(double cx, double cy, double r, double start, double sweep) {
    // n is the number of steps per radian. The start point is not drawn, so the caller must
    // already have the pen there.
    double n = std::fabs(r) * View.ViewScaleX / 30.0;
    n = std::clamp<double>(n, Geo.ArcStepsMin, Geo.ArcStepsMax);
    auto line = [&](double a) {
        ViewHooks.Font.LineToWorld(static_cast<float>(cx + r * std::cos(a)),
                                   static_cast<float>(cy + r * std::sin(a)));
    };
    const double t = std::fabs(sweep) * n;
    if (t > 2) {
        // With n = 10 and a sweep of 1.57, t is 15.7 and k is 15: fifteen points 0.1 radian apart,
        // then the exact end point, which makes the last step shorter. Very short arcs get one
        // middle point instead.
        const int64_t k = static_cast<int64_t>(std::nearbyint(t)) - 1;
        const double step = (sweep < 0 ? -1.0 : 1.0) / n;
        for (int64_t i = 1; i <= k; ++i) line(start + i * step);
    } else {
        line(start + sweep / 2);
    }
    line(start + sweep);
}

} // namespace

// Callers pass the changed flag on to TTextRun::Advance, so converted letters come out as small
// capitals while original capitals keep the full size. A code without a mapping here is returned
// as it is.
uint8_t ToUpperCP437(uint8_t code, bool& changed) {
    changed = true;
    if (code >= 'a' && code <= 'z') return static_cast<uint8_t>(code - 32);
    switch (code) {
    case 129:
        return 154;
    case 130:
        return 144;
    case 132:
        return 142;
    case 134:
        return 143;
    case 145:
        return 146;
    case 148:
        return 153;
    default:
        changed = false;
        return code;
    }
}

void MeasureTextLine(const TTextHeader& header, TTextLine& line, float& height, float& length) {
    height = line.Height;
    // Mode B measures at factor 1, because the factor is the result there; the other modes measure
    // with the factor the line already has.
    const double base = line.WidthMode == 'B' ? 1.0 : line.WidthFactor;
    double sum = 0.0;
    if (TextUsable(line)) {
        SelectTextFont(FontNameOf(line));
        TTextRun run(header, line, base);
        double lastStep = 0.0;
        for (int i = 0; i < line.Text.len; ++i) {
            uint8_t c = static_cast<uint8_t>(line.Text.s[i]);
            if (c == 26 || c == 27) {
                // Codes 26 and 27 move half a step forward or back, so unlike the toggles they
                // count towards the length.
                sum += (c == 26 ? 1 : -1) * run.HalfStep();
                continue;
            }
            if (IsStyleCode(c)) {
                run.Toggle(c);
                continue;
            }
            bool changed = false;
            if (line.CaseMode == 'G') c = ToUpperCP437(c, changed);
            if (c < 32) continue;
            double a = run.Advance(c, changed);
            lastStep = run.Step(line, i, c);
            sum += a + lastStep;
        }
        // Step already gives 0 when nothing follows. The subtraction matters when the rest of the
        // text holds just skipped control codes: the last drawn character then took a step towards
        // one of them, which must not lengthen the line.
        sum -= lastStep;
    }
    // Keeps the measured length away from zero, since it is a divisor below and LayoutTextLine
    // refuses a length of 0.
    if (std::fabs(sum) < 0.01) sum = 0.01;
    const auto measured = static_cast<float>(sum);
    switch (line.WidthMode) {
    case 'B':
        // Stretches or squeezes to the given length: length 50 over a measured 40 gives factor
        // 1.25.
        line.WidthFactor = measured > 0 ? line.Length / measured : 1.0f;
        length = line.Length;
        break;
    case 'T':
        // Squeezes but does not stretch: measured 80 against length 60 turns factor 1 into 0.75,
        // while shorter text keeps its factor.
        if (measured > line.Length) line.WidthFactor = line.WidthFactor * line.Length / measured;
        length = line.Length;
        break;
    case 'V':
        line.Length = measured;
        length = measured;
        break;
    default:
        length = measured;
        break;
    }
}

void LayoutTextLine(const TTextHeader& header, const TTextLine& line, const TTextFrame& frame,
                    const TRecordTarget& target) {
    // The length is a divisor for the arc scale below, so a line of length 0 draws nothing.
    if (!TextUsable(line) || line.Length == 0.0f) return;
    TGlyphPlacement pl;
    pl.OutputHandle = target.Handle;
    pl.OutputArray = target.Array;
    pl.Size = line.Height / 10.0f;
    pl.Width = line.WidthFactor;
    pl.Slant = static_cast<float>(std::tan(line.Slant * kDeg));
    pl.Shear = 0;
    const double rotation = line.Angle * kDeg + (line.Direction == 'N' ? kPi : 0.0);
    pl.Rotation = static_cast<float>(rotation);
    pl.Centring = frame.ArcFlag;
    pl.Screen = 1;
    const bool arc = frame.ArcFlag != 0;
    // Angle per unit of text length, with the sign of the sweep, so the whole line spans exactly
    // the arc of the frame.
    const double k = arc ? frame.Sweep1 / line.Length : 0.0;
    SelectTextFont(FontNameOf(line));

    double px = frame.P1X, py = frame.P1Y; // running point of straight text
    const double cr = std::cos(rotation), sr = std::sin(rotation);
    auto moveAlong = [&](double dx, double dy) {
        Rotate(dx, dy, cr, sr);
        px += dx;
        py += dy;
    };
    // On an arc, g is the distance run along the text and o the offset across it; they take the
    // place of px and py.
    double g = 0, o = 0;
    TTextRun run(header, line, line.WidthFactor);
    // The flag is global and spans the whole line. It has to be cleared again before the flush
    // below, so leave no early exit between the two.
    FontRender.HoldOutput = true;
    // Both shifts depend on the line height, not on the running size, so switching off undoes
    // exactly the same amount even if the size changed in between.
    const double shift30 = line.Height * header.RaisePercent / 100.0;
    const double shift31 = line.Height * header.LowerPercent / 100.0;
    for (int i = 0; i < line.Text.len; ++i) {
        uint8_t c = static_cast<uint8_t>(line.Text.s[i]);
        if (IsStyleCode(c)) {
            double along = 0, up = 0;
            switch (c) {
            case 4:
                run.Sheared = !run.Sheared;
                pl.Shear =
                    run.Sheared ? static_cast<float>(std::tan(header.ShearAngle * kDeg)) : 0.0f;
                break;
            case 15:
                run.Slanted = !run.Slanted;
                // The added slant is summed as an angle before the tangent is taken; adding two
                // tangents would give another slope.
                pl.Slant = static_cast<float>(
                    std::tan((line.Slant + (run.Slanted ? header.AddedSlant : 0.0f)) * kDeg));
                break;
            case 26:
                along = run.HalfStep();
                break;
            case 27:
                along = -run.HalfStep();
                break;
            case 30:
                run.Raised = !run.Raised;
                up = run.Raised ? shift30 : -shift30;
                break;
            case 31:
                run.Lowered = !run.Lowered;
                up = run.Lowered ? -shift31 : shift31;
                break;
            default:
                run.Toggle(c);
                break;
            }
            if (arc) {
                g += along;
                o += up;
            } else if (along != 0 || up != 0) {
                moveAlong(along, up);
            }
            continue;
        }
        bool changed = false;
        if (line.CaseMode == 'G') c = ToUpperCP437(c, changed);
        if (c < 32) continue;
        const double a = run.Advance(c, changed);
        pl.Code = c;
        pl.Width = static_cast<float>(run.Width);
        pl.Size = static_cast<float>(run.Size);
        if (arc) {
            // The angle belongs to the middle of the glyph. With k = -0.1, g = 4 and advance 2 it
            // lies 0.5 radian clockwise of Start1.
            const double phi = frame.Start1 + (g + a / 2) * k;
            const double rot = line.Direction == 'N' ? phi - kPi / 2 : phi + kPi / 2;
            const double cs = std::cos(rot), sn = std::sin(rot);
            // The point on the arc is found from P1 by the difference of two radius vectors, so
            // the centre is not needed.
            double qx = frame.P1X + frame.R1 * (std::cos(phi) - std::cos(frame.Start1));
            double qy = frame.P1Y + frame.R1 * (std::sin(phi) - std::sin(frame.Start1));
            // Goes back half an advance along the tangent, so that the glyph is centred on phi;
            // the raise or lower offset is then added at right angles to the tangent.
            double dx = -a / 2, dy = 0;
            Rotate(dx, dy, cs, sn);
            double ox = 0, oy = o;
            Rotate(ox, oy, cs, sn);
            pl.X = static_cast<float>(qx + dx + ox);
            pl.Y = static_cast<float>(qy + dy + oy);
            pl.Rotation = static_cast<float>(rot);
        } else {
            pl.X = static_cast<float>(px);
            pl.Y = static_cast<float>(py);
        }
        RenderGlyph(pl);
        const double step = run.Step(line, i, c);
        if (arc)
            g += a + step;
        else
            moveAlong(a + step, 0);
    }
    FontRender.HoldOutput = false;
    FlushGlyphOutput();
    CloseGlyphSource();
}

void RenderTextLine(const TTextHeader& header, TTextLine& line, TTextFrame& frame,
                    const TRecordTarget& target) {
    uint8_t saved[kTextLineParamSize];
    // The line is borrowed: its parameters are restored at the end because the frame computation
    // below changes the mode and length. The frame is not restored and keeps the new values.
    std::memcpy(saved, &line, kTextLineParamSize);
    if (line.WidthMode == 'T') {
        // Mode V makes the length follow the text at its fitted width, so text shorter than its
        // limit is aligned by its real extent. Mode and colour have no effect here since draw is
        // false.
        line.WidthMode = 'V';
        ComputeTextLineFrame(header, line, frame, 13, 0, false);
    }
    // A negative width factor mirrors the text. Its paths are collected in a work array and
    // reversed when records are wanted; without a handle or array the line is laid out directly.
    if (line.WidthFactor < 0 && (target.Handle > 0 || target.Array)) {
        TRecordArray work;
        LayoutTextLine(header, line, frame, TRecordTarget{0, &work});
        WriteReversedPaths(work, target);
        FreeRecordArray(work);
    } else {
        LayoutTextLine(header, line, frame, target);
    }
    std::memcpy(static_cast<void*>(&line), saved, kTextLineParamSize);
}

void RenderTextLine(const TTextHeader& header, TTextLine& line, TTextFrame& frame,
                    int16_t outputHandle) {
    RenderTextLine(header, line, frame, TRecordTarget{outputHandle, nullptr});
}

void ComputeTextLineFrame(const TTextHeader& header, TTextLine& line, TTextFrame& frame,
                          int rasterMode, int16_t colour, bool draw) {
    // The old frame is drawn before it is replaced and the new one at the end, so with an
    // inverting raster mode the first call removes the old outline.
    if (draw) DrawTextFrame(frame, rasterMode, colour);
    float h = 0, len = 0;
    MeasureTextLine(header, line, h, len);
    const double H = h, L = len;
    const double a = line.Angle * kDeg;
    const bool north = line.Direction == 'N';
    // The top two bits hold the vertical and the low six the horizontal alignment. 154 is 128 +
    // 26: half the height and centred.
    const uint8_t vertical = line.Alignment & 0xC0, horizontal = line.Alignment & 0x3F;
    const double d = vertical == 128 ? H / 2 : vertical == 192 ? H : 0.0;
    double qx = line.X, qy = line.Y, R = line.ArcRadius;
    // A negative radius means that X, Y is the centre of the arc. With angle 0, radius -100,
    // height 10 and half-height alignment, the edges end up at radii 95 and 105 around that point.
    if (line.ArcRadius < 0) {
        const double r = north ? std::fabs(line.ArcRadius) : line.ArcRadius;
        qx += r * -std::sin(a);
        qy += r * std::cos(a);
        R = std::fabs(line.ArcRadius) - d;
    }
    const bool arc = R != 0.0;
    // Turns the shift by d against the up direction of the text, which is reversed for straight
    // text with direction N and for arcs without it. At angle 0, plain text with d = 5 moves its
    // base line from y 20 to 15.
    const double s = ((!arc && north) || (arc && !north)) ? -1.0 : 1.0;
    qx += s * d * std::sin(a);
    qy += s * d * -std::cos(a);

    TTextFrame f = frame;
    auto set = [](float& x, float& y, double vx, double vy) {
        x = static_cast<float>(vx);
        y = static_cast<float>(vy);
    };
    if (!arc) {
        // With qx = 100 and length 40 the base runs from 100 to 140, for alignment 18 from 60 to
        // 100, and for 26 from 80 to 120.
        double x1 = qx, x2 = qx + L;
        if (horizontal == 18)
            x1 = qx - L, x2 = qx;
        else if (horizontal == 26)
            x1 = qx - L / 2, x2 = qx + L / 2;
        const double slant = H * std::tan(line.Slant * kDeg);
        double p[4][2] = {{x1, qy}, {x2, qy}, {x2 + slant, qy + H}, {x1 + slant, qy + H}};
        // The corners are built unrotated and then turned about the anchor, so the aligned point
        // stays in place.
        if (a != 0.0 || north) {
            const double rot = a + (north ? kPi : 0.0), c = std::cos(rot), sn = std::sin(rot);
            for (auto& pt : p) {
                double dx = pt[0] - qx, dy = pt[1] - qy;
                Rotate(dx, dy, c, sn);
                pt[0] = qx + dx;
                pt[1] = qy + dy;
            }
        }
        set(f.P1X, f.P1Y, p[0][0], p[0][1]);
        set(f.P2X, f.P2Y, p[1][0], p[1][1]);
        set(f.P3X, f.P3Y, p[2][0], p[2][1]);
        set(f.P4X, f.P4Y, p[3][0], p[3][1]);
        f.R1 = f.Start1 = f.Sweep1 = f.R2 = f.Start2 = f.Sweep2 = 0;
        f.ArcFlag = 0;
    } else {
        // The length is laid out on radius R, the inner edge in both directions: length 50 on
        // radius 100 spans 0.5 radian.
        const double k = L / R;
        const double beta = north ? a + kPi / 2 : a - kPi / 2;
        const double cx = qx - R * std::cos(beta), cy = qy - R * std::sin(beta);
        double r1, r2, sweep1, start1;
        // With direction N the base line is the inner edge and runs clockwise; otherwise it is the
        // outer edge and runs counter-clockwise. The start is moved back against the sweep by all
        // or half of k for alignments 18 and 26.
        if (north) {
            r1 = R, r2 = R + H, sweep1 = -k;
            start1 = horizontal == 18 ? beta + k : horizontal == 26 ? beta + k / 2 : beta;
        } else {
            r1 = R + H, r2 = R, sweep1 = k;
            start1 = horizontal == 18 ? beta - k : horizontal == 26 ? beta - k / 2 : beta;
        }
        const double start2 = start1 + sweep1;
        set(f.P1X, f.P1Y, cx + r1 * std::cos(start1), cy + r1 * std::sin(start1));
        set(f.P2X, f.P2Y, cx + r1 * std::cos(start2), cy + r1 * std::sin(start2));
        set(f.P3X, f.P3Y, cx + r2 * std::cos(start2), cy + r2 * std::sin(start2));
        set(f.P4X, f.P4Y, cx + r2 * std::cos(start1), cy + r2 * std::sin(start1));
        f.R1 = static_cast<float>(r1);
        f.Start1 = static_cast<float>(start1);
        f.Sweep1 = static_cast<float>(sweep1);
        f.R2 = static_cast<float>(r2);
        f.Start2 = static_cast<float>(start2);
        // The second arc runs from P3 back to P4, so that the outline can be drawn in one stroke.
        f.Sweep2 = static_cast<float>(-sweep1);
        f.ArcFlag = 1;
    }
    // The reserved bytes are not the frame's to write.
    f.Reserved[0] = frame.Reserved[0];
    f.Reserved[1] = frame.Reserved[1];
    frame = f;
    if (draw) DrawTextFrame(frame, rasterMode, colour);
}

void DrawTextFrame(const TTextFrame& frame, int rasterMode, int16_t colour) {
    // Both hooks may be unset, in which case no outline is drawn.
    if (!TextLayout.TextOutline || !ViewHooks.Font.MoveToWorld || !ViewHooks.Font.LineToWorld)
        return;
    SetDrawModeColour(rasterMode, colour);
    auto& v = ViewHooks.Font;
    if (frame.ArcFlag) {
        // The centre from P1 on the first arc.
        const double cx = frame.P1X - frame.R1 * std::cos(frame.Start1),
                     cy = frame.P1Y - frame.R1 * std::sin(frame.Start1);
        v.MoveToWorld(frame.P1X, frame.P1Y);
        DrawFrameArc(cx, cy, frame.R1, frame.Start1, frame.Sweep1);
        v.LineToWorld(frame.P3X, frame.P3Y);
        DrawFrameArc(cx, cy, frame.R2, frame.Start2, frame.Sweep2);
        v.LineToWorld(frame.P1X, frame.P1Y);
        return;
    }
    // A straight frame whose base has no length is not drawn.
    if (frame.P1X == frame.P2X && frame.P1Y == frame.P2Y) return;
    v.MoveToWorld(frame.P1X, frame.P1Y);
    v.LineToWorld(frame.P2X, frame.P2Y);
    v.LineToWorld(frame.P3X, frame.P3Y);
    v.LineToWorld(frame.P4X, frame.P4Y);
    v.LineToWorld(frame.P1X, frame.P1Y);
}

} // namespace vumo
