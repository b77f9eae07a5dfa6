/*
 * Fills tool records and correction settings with defaults, turns tool colour codes into platform
 * colours and computes the radius a tool cuts at its depth. The two fill functions work on a
 * record the caller owns and clear it before setting single fields. The colour and radius
 * functions need no set-up call, though the radius function also writes to the record it is given.
 */
#include "platform/DefaultRecords.h"
#include "state/ErrorCodes.h"

#include "state/ModuleState.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <cstring>

namespace vumo {

int32_t PendingErrorCode = Code(ErrorCode::None);
VUMO_STATE(PendingErrorCode, Command);
uint8_t ProgressEnabled = 0;
VUMO_STATE(ProgressEnabled, Command);

void InitToolRecord(TToolRecord& r, int16_t colour) {
    uint8_t keep[4];
    // These four bytes survive the clearing, so in a fresh record they hold whatever the caller's
    // memory held.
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
    r.reserved16 = 1.0f;
    r.GL = 0;
    r.PN = 2;
    r.DC = 1;
    r.BL = 2;
    r.SI = 1;
    r.AZ = 1;
    r.AV = 1;
    r.AN = 0;
    r.JoinClearingWithLastTool = 0;
    r.RoundClearingCorners = 1;
    r.ProfileStep = 0.2f;
    r.ProfileKind = 3;
    r.ProfileWidth = 1.0f;
    r.ProfileLayerRules[0] = {1, 20};
    r.ProfileLayerRules[1] = {1, 30};
    r.ProfileLayerRules[2] = {1, 50};
    std::memset(r.SlotInUse, 1, sizeof r.SlotInUse);
    r.reserved70 = 0.5f;
    r.reserved74 = 1;
    r.CutTool = 0;
    r.CutHeight = 10.0f;
    r.CutAngle = 10.0f;
    r.ChipDepth = 2.5f;
    r.ChipCount = 4;
    r.CutTipOffset = 1.0f;
    r.ChipEntryAngle = 90.0f;
    r.ClearingLetter = 'Z';
    r.ClearingDepths = kClearAtFinalDepth;
    r.ChipMode = kChipDepthGiven;
    r.RaisedSunken = kSunkenCut;
}

uint32_t ToolColourToRgb(int16_t code) {
    // Platform colours keep red in the lowest byte; stored tool blocks carry them as they are.
    static const uint8_t table[14][3] = {
        {0, 0, 128},   {0, 128, 0},     {0, 128, 128},   {128, 0, 0},   {128, 0, 128},
        {128, 0, 0},   {192, 192, 192}, {128, 128, 128}, {0, 0, 255},   {0, 255, 0},
        {0, 255, 255}, {255, 0, 0},     {255, 0, 255},   {255, 255, 0},
    };
    // Codes 15 to 28 and 29 to 31 fold onto the table's 1 to 14: 17 becomes 3 and 30 becomes 2.
    // Other codes outside 1 to 14 give 0.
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
        // The rounding ends where it meets the flank or reaches the cutter radius, whichever comes
        // first; treating c >= 1 apart keeps asin in its range.
        const double phi = c >= 1.0 ? e : std::min(e, std::asin(std::max(c, 0.0)));
        a = (1.0 - std::cos(phi)) * r;
        if (a > d) { // the depth lies inside the rounding
            const double inside = w0 + std::sqrt(r * r - (r - d) * (r - d));
            return static_cast<float>(std::min(inside, m));
        }
        w = w0 + r * std::sin(phi);
    }
    // Below the rounding the flank widens the cut: with FrS 0, FrK 1, FWi 45, SnR 2 and depth 1, a
    // is 0.293 and w 0.707, giving 0.707 + 1 * 0.707 = 1.414.
    if (angle > 0.0) w = w + std::tan(angle * std::numbers::pi / 180.0) * (d - a);
    if (w > m) {
        w = m;
        tool.Mark = 1;
    }
    return static_cast<float>(w);
}

} // namespace vumo
