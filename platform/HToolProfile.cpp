/*
 * Turns a tool record's radii, angle and depth into a side view and paints it to scale beside a
 * column of values. ToolOutline works in tool units with the tip at 0 and y upwards; its width and
 * top let DrawToolProfileBox choose one scale for both axes, so the shape is not distorted. The
 * box is painted back to front: material band, step lines, tool, axis, then text. ReadToolRecord
 * fetches a record from the stored tool table by number.
 */
#include "platform/HToolProfile.h"

#include "platform/D_Fenster.h"
#include "platform/H3SYS_draw.h"
#include "platform/HCursor.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "state/VumoPar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

namespace {

constexpr double kPiValue = 3.14159265358979323846;
// The values end this far right of their column's start; a tool beside them needs this much room.
constexpr int kToolValueColumnWidth = 74, kToolRoomRightOfValues = 48;

// The clamp keeps the result in 32-bit range even after a box coordinate is added to it.
int64_t RoundPixels(double v) {
    return RoundEven(std::clamp(v, -1.0e9, 1.0e9));
}

} // namespace

TToolOutline ToolOutline(TToolRecord tool) {
    TToolOutline out;
    std::vector<TToolOutlinePoint> right;
    const double big = tool.SnR;
    if (!(big > 0)) return out;
    const double r = std::min<double>(tool.FrS, big);
    const double angle = tool.FWi, ball = tool.FrK, depth = tool.FEt;
    // With neither flank angle nor ball, the width comes from ToolWidthAtDepth. The floor of 0.01
    // keeps the later division by the outline width finite.
    double w = angle > 0 || ball > 0 ? big : static_cast<double>(ToolWidthAtDepth(tool));
    w = std::max(w, 0.01);
    out.width = static_cast<float>(w);
    auto add = [&](double x, double y) {
        right.push_back({static_cast<float>(x), static_cast<float>(y)});
    };
    add(0, 0);
    if (r > 0) add(r, 0);
    if (ball > 0) {
        const double t = (w - r) / ball;
        const double m = (90 - angle) * kPiValue / 180;
        // The arc ends where it meets the radius w or where its slope equals the flank's,
        // whichever comes first. The test t < 1 also keeps asin within its domain.
        const double p = std::min(t < 1 ? std::asin(t) : m, m);
        const double x = right.back().x, y = right.back().y;
        auto arcPoint = [&](double g) {
            add(x + ball * std::cos(g), y + ball + ball * std::sin(g));
        };
        // The arc is cut into steps of 0.1 rad, with its exact end added afterwards: p = 0.5 gives
        // points at 0.1 to 0.4, then 0.5. Arcs up to 0.2 rad get one midpoint instead.
        const double tenP = std::fabs(10 * p);
        const int64_t k = RoundEven(tenP);
        if (tenP > 2) {
            for (int64_t i = 1; i <= k - 1; ++i)
                arcPoint(3 * kPiValue / 2 + 0.1 * static_cast<double>(i));
        } else {
            arcPoint(3 * kPiValue / 2 + p / 2);
        }
        arcPoint(3 * kPiValue / 2 + p);
    }
    const double limit = std::max(5 * w, depth);
    const double x = right.back().x, y = right.back().y;
    // The floor on the sine avoids dividing by zero at angle 0; the flank then becomes so steep
    // that the height limit cuts it.
    const double s = std::max(std::sin(angle * kPiValue / 180), 0.0001);
    const double dy = std::cos(angle * kPiValue / 180) * (w - x) / s;
    // A long flank is cut at the limit so that the tip stays readable. With w = 3, no tip radius
    // or ball and 10 degrees, the flank would rise 17.0; at the limit of 15 it has reached x =
    // 2.65.
    if (y + dy > limit) {
        add(x + (w - x) * limit / (y + dy), limit);
        out.top = static_cast<float>(limit);
    } else {
        add(w, y + dy);
        out.top = static_cast<float>(std::max(y + dy + 2 * w, limit));
    }
    // The shank runs far past top; DrawToolProfileBox flattens it at the upper margin.
    add(w, 1000);
    out.points = right;
    for (auto it = right.rbegin(); it != right.rend(); ++it) out.points.push_back({-it->x, it->y});
    return out;
}

void DrawToolProfileBox(int16_t x1, int16_t y1, int16_t x2, int16_t y2, TToolRecord tool,
                        uint8_t mode) {
    HideMouseCursor();
    ResetDrawMode();
    DrawInputBox(x1, y1, x2, y2, 0);
    int cx = (x1 + x2) / 2;
    const int yb = y2 - 10, xr = x2 - 10, yt = y1 + 10;
    const float big = tool.SnR;
    // Without a positive radius only the empty box remains, with no name or values.
    if (!(big > 0)) return;
    const TToolOutline outline = ToolOutline(tool);
    TToolRecord widthTool = tool;
    const float width = ToolWidthAtDepth(widthTool);
    const double height = static_cast<double>(yb - yt) / std::max(outline.top, 0.0001f);
    double scale = std::min(static_cast<double>(xr - cx) / outline.width, height);
    // The tool stands right of the value column when it would cover the values and the box
    // leaves room for it there; a narrow box keeps it on the centre line.
    const int valuesRight = x1 + 6 + kToolValueColumnWidth + 4;
    // In a box from x = 0 to 200 the values end at 84. A tool reaching left of that moves its axis
    // from 100 to 137 and is rescaled to at most 53 pixels each side. The move needs a box at
    // least 142 pixels wide.
    if (cx - scale * outline.width < valuesRight && xr - valuesRight >= kToolRoomRightOfValues) {
        cx = (valuesRight + xr) / 2;
        scale = std::min(static_cast<double>(xr - cx) / outline.width, height);
    }
    const float depth = tool.FEt;

    // The material down to the cutting depth.
    const int yd = static_cast<int>(std::max<int64_t>(yb - RoundPixels(depth * scale), yt));
    SetFillStyle(1, 7);
    SetLineStyle(0, 0, 1);
    SetColour(274);
    DrawRectangle(Clamp16(x1 + 2), Clamp16(yd), Clamp16(x2 - 2), Clamp16(y2 - 2));

    const float stepDepth = tool.SMX;
    // Steps that round to less than one pixel are left out, as their lines would merge and the
    // loop could run very long.
    if (mode == 2 && stepDepth > 0 && stepDepth < depth && RoundPixels(stepDepth * scale) >= 1) {
        SetColour(9);
        for (int k = 1;; ++k) {
            // h is the height above the tip, counted down from the material surface: depth 5 with
            // step 2 gives lines at 3 and 1, and -1 ends the loop.
            const double h = static_cast<double>(depth) - k * static_cast<double>(stepDepth);
            const int64_t y = yb - RoundPixels(h * scale);
            if (y >= yb) break;
            if (y >= y1) DrawLine(Clamp16(x1 + 2), Clamp16(y), Clamp16(x2 - 2), Clamp16(y));
        }
    }

    std::vector<TPoint32> points;
    points.reserve(outline.points.size() + 1);
    for (const TToolOutlinePoint& p : outline.points) {
        const double ys = std::clamp(static_cast<double>(p.y) * scale, -30000.0, 30000.0);
        TPoint32 q{static_cast<int32_t>(cx + RoundPixels(p.x * scale)),
                   static_cast<int32_t>(yb - RoundPixels(ys))};
        // Everything above the margin collapses onto it, which gives the tool its flat top edge.
        if (q.y < yt) q.y = yt;
        points.push_back(q);
    }
    points.push_back(points.front());
    SetSolidFillRgb(RgbColour(192, 221, 250));
    SetSolidPenRgb(1, RgbColour(100, 170, 255));
    DrawPolygon(static_cast<int>(points.size()), points.data());
    SetColour(12);
    SetLineStyle(4, 0xF18F, 1);
    DrawLine(Clamp16(cx), y2, Clamp16(cx), y1);
    SetLineStyle(0, 0, 1);
    SetColour(274);

    // The values.
    const int16_t x = Clamp16(x1 + 6);
    Str255 name(tool.Name.view()), shown;
    CutToWidth(name, Clamp16(x2 - x), shown);
    DrawTextSmall(x, Clamp16(y1 + 4), shown);
    int line = 0;
    // Each call takes the next row, 16 pixels lower, so the order of the calls is the layout.
    // Numbers are right-aligned, hence the trimming before their width is measured.
    auto value = [&](const char* label, float v) {
        const int16_t y = Clamp16(y1 + 4 + 16 * ++line);
        DrawTextSmall(x, y, Str255(label));
        const Str255 text = TrimLeadingBlanks(FormatFloat(6, 3, v).view());
        DrawTextSmall(Clamp16(x + kToolValueColumnWidth - TextWidthSmall(text)), y, text);
    };
    // Capped as in ToolOutline, so the text agrees with the drawing.
    value("FrS:", std::min(+tool.FrS, big));
    value("FWi:", tool.FWi);
    value("FrK:", tool.FrK);
    value("FEt:", tool.FEt);
    if (mode == 4) value("VXY:", tool.VXY);
    if (mode == 0 || mode == 1 || mode == 2 || mode == 4) {
        value("Off:", tool.Off);
        value("Res:", width);
    }
    if (mode == 2) {
        ++line;
        value("STi:", tool.SMX);
        value("BrZ:", tool.Sbh);
        value("Sof:", tool.Sof);
    }
}

void ReadToolRecord(TToolRecord& tool, int16_t n) {
    // The caller's record is overwritten even when n is out of range.
    tool = TToolRecord{};
    if (n < 0 || n >= kToolTableSize) return;
    tool = ReadGroup<TToolTable>().Tools[n];
}

} // namespace vumo
