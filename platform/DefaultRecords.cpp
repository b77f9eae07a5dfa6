#include "platform/DefaultRecords.h"
#include "state/ErrorCodes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <cstring>

namespace vumo {

int32_t PendingErrorCode = Code(ErrorCode::None);
uint8_t ProgressEnabled = 0;

void InitToolRecord(TToolRecord& r, int16_t colour) {
    uint8_t keep[4];
    std::memcpy(keep, r.reserved134, sizeof keep);
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    std::memcpy(r.reserved134, keep, sizeof keep);
    r.Version = 53;
    r.Off = 1.0f;
    r.SnR = 2.0f;
    r.VXY = 2.0f;
    r.EVZ = 1.0f;
    r.Far = colour;
}

void InitCorrectionSettings(TCorrectionSettings& r) {
    std::memset(&r, 0, sizeof r);
    r.A2 = 25.0f;
    r.A3 = 25.0f;
    r.UeZ = 30.0f;
    r.UeO = 10.0f;
    r.value16 = 1.0f;
    r.GL = 0;
    r.PN = 2;
    r.DC = 1;
    r.BL = 2;
    r.SI = 1;
    r.AZ = 1;
    r.AV = 1;
    r.AN = 0;
    r.byte28 = 0;
    r.byte29 = 1;
    r.value30 = 0.2f;
    r.value38 = 3;
    r.value42 = 1.0f;
    const uint8_t pairs[6] = {1, 20, 1, 30, 1, 50};
    std::memcpy(r.pairs46, pairs, sizeof pairs);
    std::memset(r.switches54, 1, sizeof r.switches54);
    r.value70 = 0.5f;
    r.byte74 = 1;
    r.value75 = 0;
    r.value77 = 10.0f;
    r.value81 = 10.0f;
    r.value85 = 2.5f;
    r.value89 = 4;
    r.value91 = 1.0f;
    r.value99 = 90.0f;
    r.char103 = 'Z';
    r.byte104 = 2;
    r.byte105 = 1;
    r.char106 = 'V';
}

uint32_t ToolColourToRgb(int16_t code) {
    // Platform colours keep red in the lowest byte; stored tool blocks carry them as they are.
    static const uint8_t table[14][3] = {
        {0, 0, 128},   {0, 128, 0},     {0, 128, 128},   {128, 0, 0},   {128, 0, 128},
        {128, 0, 0},   {192, 192, 192}, {128, 128, 128}, {0, 0, 255},   {0, 255, 0},
        {0, 255, 255}, {255, 0, 0},     {255, 0, 255},   {255, 255, 0},
    };
    int c = code;
    if (c >= 15 && c <= 28)
        c -= 14;
    else if (c >= 29 && c <= 31)
        c -= 28;
    if (c < 1 || c > 14) return 0;
    const uint8_t* t = table[c - 1];
    return static_cast<uint32_t>(t[0]) | (static_cast<uint32_t>(t[1]) << 8) |
           (static_cast<uint32_t>(t[2]) << 16);
}

float ToolWidthAtDepth(TToolRecord& tool) {
    tool.Mark = 0;
    if (tool.FEt < 0.0f) tool.FEt = 0.0f;
    const double d = tool.FEt, w0 = tool.FrS, angle = tool.FWi, r = tool.FrK, m = tool.SnR;
    double w = w0;
    double a = 0.0;
    if (r > 0.0) {
        const double c = (m - w0) / r;
        const double e = (90.0 - angle) * std::numbers::pi / 180.0;
        const double phi = c >= 1.0 ? e : std::min(e, std::asin(std::max(c, 0.0)));
        a = (1.0 - std::cos(phi)) * r;
        if (a > d) { // the depth lies inside the rounding
            const double inside = w0 + std::sqrt(r * r - (r - d) * (r - d));
            return static_cast<float>(std::min(inside, m));
        }
        w = w0 + r * std::sin(phi);
    }
    if (angle > 0.0) w = w + std::tan(angle * std::numbers::pi / 180.0) * (d - a);
    if (w > m) {
        w = m;
        tool.Mark = 1;
    }
    return static_cast<float>(w);
}

} // namespace vumo
