// The laser output (command 3115): a path file as the command stream of a Trotec laser
// engraver (Speedy or Professional), to a file or the serial port. The paths are moved into the
// laser's coordinates (origin top left of the work area, Y downwards, shifted by the clamping
// offsets) and tested against the work area first; each tool selects one of sixteen laser
// parameter sets, sent whenever the set changes.
#pragma once

#include "state/HpglSettings.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// One laser model.
struct TLaserType {
    int16_t type;
    const char* name;
    float step;        // mm per laser unit
    float speedLimit;  // laser units per second
    const char* axisX; // its axis commands
    const char* axisY;
    bool extraSwitches; // the ED13/ED14 switches
};
const TLaserType* FindLaserType(int16_t type);
// "Trotec Speedy", "Trotec Professional"; "unbekannt" for any other type.
std::string LaserTypeName(int16_t type);

// The paths in laser coordinates: X + clamp X - work area left, clamp Y + work area top - Y.
// False at the first point outside the work area (moved by the clamping offsets); the records
// before it are converted, the rest left as they were.
bool MoveIntoLaserCoordinates(std::vector<TVectorRecord>& records, const THpglSettings& s,
                              const TAreaRect& workArea);

class TLaserWriter {
  public:
    using TOut = std::function<void(std::string_view)>;
    TLaserWriter(const THpglSettings& s, int16_t type, TOut out);
    void Header();
    void Take(const TVectorRecord& r);
    void End();
    void WriteParameters(int16_t set);
    void SelectSet(int32_t n);
    void Point(uint8_t op, float x, float y);
    void Arc();

    uint8_t pen = 0;
    float curX = 0, curY = 0;
    TVectorRecord pendingArc{};
    int16_t currentSet = -1;

  private:
    void Line(const std::string& text);
    const THpglSettings& s_;
    const TLaserType* type_;
    TOut out_;
};

// The whole stream of records already in laser coordinates (start, records, end).
std::string LaserTextOfRecords(const std::vector<TVectorRecord>& records, const THpglSettings& s,
                               int16_t type);

void RunLaserMenu(std::string_view input);
void RunLaserAuto(std::string_view input);
// One output run; false when nothing or not all was written.
bool WriteLaserFile(std::string_view input, std::string_view output, int16_t type);
void ChooseLaserParameterSet();
// The dialog of one set; false when cancelled.
bool EditLaserParameterSet(TLaserParameterSet& set, int16_t n);
void EditLaserInterface();
void EditClampingOffsets();

} // namespace vumo
