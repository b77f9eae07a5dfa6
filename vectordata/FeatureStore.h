// The feature property store "EIGENSCH.TMP": one text section per feature (a marker line "#"
// + six digits, then one parameter line that starts with the feature's 6-letter key), the link of
// a path to its feature in the Z of its start record, the reading and writing of values in a
// parameter line, and the sections that travel with a drawing file (section E).
#pragma once

#include "platform/RunTime.h"
#include "state/ShortString.h"
#include "state/WorkFiles.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vumo {

// Ids that a path start can carry: 1 .. 31999.
constexpr int32_t kMaxFeatureId = 31999;

struct TFeatureSection {
    int32_t Id = 0;
    Str255 Line; // empty when the section is missing or empty
};

// ---- Ids and links ---------------------------------------------------------------------------
Str255 FormatFeatureId(int32_t id); // six digits, leading zeros; more digits written whole
Str255 FeatureSectionMarker(int32_t id);
// True when the line is a marker whose id (characters 2-7) parses.
bool ParseFeatureMarker(std::string_view line, int32_t& id);
// The feature of a path start's Z, or -1.
int32_t DecodeFeatureId(float z);
void EncodeFeatureId(float& z, int32_t id);
Str255 MakeFeatureReliefName(int32_t id); // "RO" + six digits + ".TMR" in the work folder

// ---- Store operations --------------------------------------------------------------------------
void ReadFeatureSection(int32_t id, Str255& line);
void WriteFeatureSection(int32_t id, const Str255& line);
void DeleteFeatureSection(int32_t id);
// The highest marker id + 1 (1 for an empty store; an absent store is created empty). 0 when the
// store exists but cannot be read: an error is pending then, and no id may be handed out.
int32_t NextFeatureId();
int16_t FeatureCodeOfLine(std::string_view line);
int16_t GetFeatureCode(int32_t id);

// ---- Milling features -------------------------------------------------------------------------
// The drilling and pocket features of a path start: the kind (-999 drilling, -998 spiral
// drilling, -997 countersinking, -996 pocket, 0 none) and the values of the section's line in
// their order: drilling the radius; spiral drilling the radius, the depth per turn and the
// variant; countersinking the counterbore depth, the countersink radius, the half angle and the
// drill radius.
struct TDrillPocketFeature {
    int16_t Kind = 0;
    float Value[4] = {};
};
enum : int16_t {
    FeatureDrilling = -999,
    FeatureSpiralDrilling = -998,
    FeatureCountersink = -997,
    FeaturePocket = -996,
};
TDrillPocketFeature ReadDrillPocketFeature(float startZ);

// ---- Parameter lines -------------------------------------------------------------------------
void SetFeatureLine(Str255& line, std::string_view key, std::string_view values);
Str255 GetFeatureParams(std::string_view line, std::string_view key);
float TakeNumber(Str255& rest, float fallback);
uint8_t TakeByte(Str255& rest);
uint8_t TakeByteOr(Str255& rest, uint8_t fallback);
int16_t TakeInt16(Str255& rest);
Str255 TakeText(Str255& rest);
char TakeLetter(Str255& rest);
Str255 QuoteText(std::string_view text);

// Gives every path of the vector file a feature id and writes one section line (key, blank,
// values) for each. Paths that carry an id keep it. When no further id is free (31999 used) or
// the store cannot be read, it stops with a message; the paths stamped so far keep their ids.
void WriteFeatureLines(std::string_view file, std::string_view key, std::string_view values,
                       bool keepRelief);
void WriteInsertReliefSection(int32_t id, std::string_view values);
void KeepFeatureReliefBackup(int32_t id);

// ---- Sections in drawing files ---------------------------------------------------------------
// The ids met while a drawing is written, and on a merge the id under which each was stored.
// The table is not limited: every id that a path carries goes into the drawing, so no path loses
// its properties (a store holds at most 31999 ids).
struct TFeatureIdTable {
    bool Active = false;
    std::vector<int32_t> OldIds;
    std::vector<int32_t> NewIds;
};
extern TFeatureIdTable FeatureIds;

void BeginFeatureIdTable();
void EndFeatureIdTable();
void CollectFeatureId(float startZ);
// The sections of the collected ids in the store's text form (what section E holds).
std::string FeatureSectionsText();
// Writes FeatureSectionsText at the current position of an untyped file; false on a short write.
bool WriteFeatureSectionsToFile(TFile& file);
// Section E of a drawing into the store: opening replaces the store by it (the old one becomes
// "EIGENSCH.BAK"); a merge keeps a raw copy in "EIGENSCH.DAT" and adds each section, under a new
// id where its id is taken, filling the table.
void ReadFeatureSections(std::string_view sectionE, bool merge);
void ReadFeatureSectionsFromFile(TFile& file, int32_t from, int32_t to, bool merge);
// The id under which a merged section was stored: the new id of the first entry for the old id,
// the old id when none; 0 when the section could not be stored under any id.
int32_t MergedFeatureId(int32_t oldId);

} // namespace vumo
