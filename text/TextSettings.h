// Parameter group 4, the settings of the text workspace: the fit options, the scale record, the
// fonts by height, the spreadsheet import's progress and the cylinder scale list's sizes.
#pragma once

#include "state/VumoPar.h"
#include "text/Scales.h"
#include "text/TextFit.h"
#include "text/TextObjects.h"

#include <cstddef>
#include <cstdint>

namespace vumo {

#pragma pack(push, 1)
struct TTextSettings {
    static constexpr int16_t kGroup = 4;
    TTextFitOptions Fit;
    TScaleRecord Scale; // the scale workspace's record between runs
    TFontsByHeight Fonts;
    int32_t SpreadsheetRecords;           // the records of the spreadsheet list
    int32_t SpreadsheetLast;              // the last record taken
    float ScaleListLarge, ScaleListSmall; // cap heights of the cylinder scale list, mm
    float ScaleListDiameter;              // its cylinder's diameter, mm
};
#pragma pack(pop)
static_assert(sizeof(TTextSettings) == 197 && offsetof(TTextSettings, Scale) == 9 &&
                  offsetof(TTextSettings, Fonts) == 130 &&
                  offsetof(TTextSettings, SpreadsheetRecords) == 177 &&
                  offsetof(TTextSettings, SpreadsheetLast) == 181 &&
                  offsetof(TTextSettings, ScaleListLarge) == 185 &&
                  offsetof(TTextSettings, ScaleListDiameter) == 193,
              "TTextSettings is parameter group 4");
static_assert(kTextFitGroup == TTextSettings::kGroup);

} // namespace vumo
