// Sign series: equal sign plates in rows and columns over the work area, each carrying a few
// text lines taken from the list "SERTXT.TXT" (each sign the next lines of the list, or one
// template sign repeated with a running number and list lines put in at marked places), with an
// optional border of every sign in a border layer.
#pragma once

#include "kernel/fonts/HZE_layout.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"
#include "text/SignLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
// Parameter group 33.
struct TSeriesSettings {
    static constexpr int16_t kGroup = 33;
    float Width = 25, Height = 20;
    uint8_t Corner1 = 0;
    float MarginLeft = 10, MarginBottom = 11; // percent of the sign's width / height
    uint8_t Corner2 = 0;
    float MarginRight = 10, MarginTop = 9;
    int16_t SignCount = 20; // 1..900
    float GapX = 0, GapY = 0;
    int16_t LinesPerSign = 3; // 1..20
    uint8_t BottomUp = 0;
    uint8_t Unused39 = 0;
    uint8_t BorderStyle = 0; // 0..3
    uint8_t Unused41 = 0;
    int16_t BorderLayer = 0;
    uint8_t Template[160] = {}; // the parameter part of a text line
    uint8_t NumberMarker = 179;
    uint8_t ListMarker = '~';
};
static_assert(sizeof(TSeriesSettings) == 206 && offsetof(TSeriesSettings, MarginLeft) == 9 &&
                  offsetof(TSeriesSettings, MarginRight) == 18 &&
                  offsetof(TSeriesSettings, SignCount) == 26 &&
                  offsetof(TSeriesSettings, LinesPerSign) == 36 &&
                  offsetof(TSeriesSettings, BorderStyle) == 40 &&
                  offsetof(TSeriesSettings, BorderLayer) == 42 &&
                  offsetof(TSeriesSettings, Template) == 44 &&
                  offsetof(TSeriesSettings, NumberMarker) == 204,
              "TSeriesSettings is parameter group 33");
#pragma pack(pop)

constexpr const char* kSeriesListFile = "SERTXT.TXT";
constexpr int kSeriesSlots = 20;
constexpr size_t kSeriesTextMax = 100;
// At most this many fields are taken from one tab-separated line.
constexpr int kMaxSeparatedFields = 41;

TTextLine SeriesTemplate(const TSeriesSettings& s);
void SetSeriesTemplate(TSeriesSettings& s, const TTextLine& line);

// Height of a block of n lines of the template (a negative pitch is an absolute gap).
float SeriesBlockHeight(const TTextLine& t, int32_t n);
// The lines fit the inner height of a sign.
bool SeriesLinesFit(const TSeriesSettings& s);

struct TSeriesRect {
    float Left = 0, Bottom = 0, Right = 0, Top = 0;
};
// The sign positions over the work area, row by row, each row from left to right.
std::vector<TSeriesRect> SeriesSignPositions(const TSeriesSettings& s, const TAreaRect& workArea);

// One generation run's state.
struct TSeriesRun {
    int32_t Counter = 0, Width = 0;
    int32_t Step = 1;
    int32_t Made = 0;
    int32_t TooWide = 0;
    float WorstRatio = 1.0f;
    size_t ListAt = 0;
};

// The running number after marker m in the line (see the series rules); the counter and width
// carry on from line to line and sign to sign.
void ApplyRunningNumber(std::string& line, char marker, TSeriesRun& run, bool increment);
// Each list-line marker is replaced by the next list line ("..": skipped, ".": empty).
void InsertListLines(std::string& line, char marker, const std::vector<std::string>& list,
                     TSeriesRun& run);
// The step of the running number from the serial-number step of the header.
int32_t SeriesNumberStep(const TTextHeader& header);

struct TSeriesResult {
    int32_t Made = 0;
    int32_t TooWide = 0;
    float WorstRatio = 1.0f;
    std::vector<TSeriesRect> Signs;     // the signs made
    std::vector<TVectorRecord> Borders; // the border records of every sign
};
// Generates the signs of mode 1 (each sign the next list lines) or 2 (template with running
// numbers and inserted list lines) into the set, which is emptied first. The list lines are in
// the program's code page.
TSeriesResult GenerateSeriesSigns(const TSeriesSettings& s, int mode,
                                  const std::vector<std::string>& list, const TAreaRect& workArea,
                                  TTextLineSet& set);

// The list file's lines split at tabulators, each field a line; fields beyond 41 of a line are
// left out and counted.
std::vector<std::string> SplitSeparatedLines(const std::vector<std::string>& lines, char separator,
                                             int32_t& dropped);

// ---- Commands ------------------------------------------------------------------------------
void RunSignSeriesMenu(); // 1381
bool EditSeriesLayout(TSeriesSettings& s);
// The signs of the layout on the work area; message 1169 when not all of them fit.
void PreviewSeriesLayout(const TSeriesSettings& s);
void EditSeriesMarkers(TSeriesSettings& s);
// Runs the generation until no line comes out too wide; false when the menu is to stay.
bool RunSeriesGeneration(TSeriesSettings& s, int mode);

} // namespace vumo
