// Scales and dials: a straight scale or a dial with up to five levels of tick marks, labels at
// the ticks and an arcsine division of both; the scale record, the 400 label slots, the tick walk
// with its merging of coinciding ticks, the label placement, the scale files ".SKA" and the
// generation into the active layer.
#pragma once

#include "kernel/fonts/HZE_layout.h"
#include "state/VecRecords.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

#pragma pack(push, 1)
struct TScaleTickLevel {
    float Spacing = 0; // mm, or degrees on a dial; 0: the level is not used
    float Length = 3.5f;
    float Width = 0;
    uint8_t Shape = 1; // 0 none, 1 stroke, 2 rectangle, 3 ellipse, 4 and 5 triangles
    char Label = 'N';  // 'J' or 'Y': the ticks of the level are labelled
};
static_assert(sizeof(TScaleTickLevel) == 14, "TScaleTickLevel is 14 bytes");

struct TScaleRecord {
    float OriginX = 0, OriginY = 0;
    float Length = 100;
    float Angle = 0;
    char LinearPosition = 'O'; // 'O' above, 'U' below, 'Z' centred
    float Radius = 50;
    float StartAngle = 180, EndAngle = 0;
    char DialPosition = 'A'; // 'A' outside, 'I' inside, 'Z' centred
    TScaleTickLevel Levels[5] = {{10, 8, 0, 1, 'J'},
                                 {5, 5, 0, 1, 'N'},
                                 {1, 3.5f, 0, 1, 'N'},
                                 {0, 3.5f, 0, 1, 'N'},
                                 {0, 3.5f, 0, 1, 'N'}};
    float LabelOffset = 10;
    char LabelDirection = 'N';
    char LabelOrientation = 'H'; // 'H', 'V', 'K' along the arc, 'Z' along the tick, 'S' radial
    int32_t NumberStart = 1, NumberStep = 1;
    int16_t Mark = 0;      // 440 once saved
    uint8_t Kind = 0;      // 1 linear, 2 dial, once saved
    int16_t ScaleType = 0; // 0 linear division, 1 arcsine
    int16_t ArcsineDivisions = 0;
};
static_assert(sizeof(TScaleRecord) == 121 && offsetof(TScaleRecord, Levels) == 30 &&
                  offsetof(TScaleRecord, LabelOffset) == 100 &&
                  offsetof(TScaleRecord, NumberStart) == 106 &&
                  offsetof(TScaleRecord, Mark) == 114 && offsetof(TScaleRecord, Kind) == 116 &&
                  offsetof(TScaleRecord, ScaleType) == 117 &&
                  offsetof(TScaleRecord, ArcsineDivisions) == 119,
              "TScaleRecord is bytes 9-129 of parameter group 4");
#pragma pack(pop)

constexpr int32_t kScaleLabelSlots = 400;
constexpr size_t kScaleFileHead = 500; // record and header

// The label slots: a header whose line count is the slots in use, and 400 slots (the parameter
// part of a text line; the line pitch field holds the angle of the slot's tick in radians).
struct TScaleLabels {
    TTextHeader Header;
    std::vector<TTextLine> Slots = std::vector<TTextLine>(kScaleLabelSlots);
};
void SetDefaultScaleLabel(TTextLine& line);
void ResetScaleLabels(TScaleLabels& labels);

// The ticks of one drawing of the scale: their records (move, lines) and the labelled places.
struct TScaleTicks {
    std::vector<TVectorRecord> Records;
    int32_t Ticks = 0;
    struct TTick {
        int Level;
        float X, Y;  // the base point before rotation about the origin
        float Angle; // radians
    };
    std::vector<TTick> Placed;
};

// The tick outline of a level in tick coordinates (base at the origin, length along +Y).
std::vector<TVectorRecord> TickShape(const TScaleTickLevel& level);
// The spacing of the finest level in use, 1.0 when none.
float FinestTickSpacing(const TScaleRecord& r);
int CountUsedTickLevels(const TScaleRecord& r);

// Walks the tick levels of a linear scale (kind 1) or a dial (kind 2), in its linear or arcsine
// division; label slots are filled in tick order (their texts and formats are kept). A dial
// whose end angle lies above its start has its end angle moved down by 360 degrees.
TScaleTicks BuildScale(TScaleRecord& r, int kind, TScaleLabels& labels, int16_t activeLayer);

// The label's anchor moved out of the tick for horizontal and vertical labels.
void AdjustScaleLabel(TTextLine& slot, TTextFrame& frame, char orientation, float offset);

// ---- Files ---------------------------------------------------------------------------------
std::string ScaleFileBytes(const TScaleRecord& r, int kind, const TScaleLabels& labels);
// Takes a scale file only when it is exactly a record, a header and the header's count of label
// slots, at most 400; false leaves record and labels as they were.
bool LoadScaleFileBytes(std::string_view bytes, TScaleRecord& r, TScaleLabels& labels);

// Slot i gets the number start + step x i, formed in full.
void NumberScaleLabels(TScaleLabels& labels, int32_t start, int32_t step);
// The first and last number that numbering gives count labels (at least one), formed in full.
struct TLabelNumbering {
    int64_t First = 0, Last = 0;
};
TLabelNumbering LabelNumberRange(int32_t start, int32_t step, int32_t count);
// Every slot in use takes the format (not the text or position) of the slot k.
void CopyLabelFormat(TScaleLabels& labels, int32_t k);
// A format change of slot k that also goes to every slot whose text is still empty, so that
// labels not yet typed take it.
template <class Change> void ChangeLabelFormat(TScaleLabels& labels, int32_t k, Change change) {
    for (size_t i = 0; i < labels.Slots.size(); ++i)
        if (static_cast<int32_t>(i) == k || labels.Slots[i].Text.len == 0) change(labels.Slots[i]);
}

// The four corners of the rectangle that the scale covers, relative to its origin: a ruler from
// its start (an arcsine ruler centred) along its angle, as high as the ticks of level 1 on their
// side; a dial the square around its circle and those ticks.
std::array<TAreaPoint, 4> ScaleOutline(const TScaleRecord& r, int kind);

// ---- The workspace -------------------------------------------------------------------------
struct TScaleWorkspaceState {
    TScaleRecord Record;
    TScaleLabels Labels;
    int Kind = 1;             // 1 linear, 2 dial
    bool Generated = false;   // engraved: no longer drawn as a preview
    int32_t CurrentLabel = 0; // the label whose text and format are edited, from 0
    int16_t Menu = 12;        // the menu of the ruler or the dial, come back to from the labels
};
extern TScaleWorkspaceState ScaleWorkspace;

// The ticks and labels of the workspace's scale in the colour code.
void DrawScale(int16_t colour);
void RedrawScaleView();
// "HS07.TMP": false when missing or not a sound scale file (the record and labels stay).
bool LoadScaleWorkFile();
void SaveScaleWorkFile();
// Writes the ticks and labels into the layer's file after an undo snapshot of the active layer.
void WriteScaleIntoLayer(TScaleRecord& r, int kind, TScaleLabels& labels, int16_t layer);
void RunScaleWorkspace(int kind); // 9912
// The numbering dialog: start and step edited for count labels, the count and the first and last
// number shown as they change; false when cancelled (start and step stay).
bool EditLabelNumbering(int32_t& start, int32_t& step, int32_t count);
// What the numbering dialog that is open shows: the count, the first and the last number joined
// by "|"; empty when none is open.
std::string OpenLabelNumberingText();

} // namespace vumo
