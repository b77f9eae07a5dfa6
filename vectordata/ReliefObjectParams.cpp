/*
 * Reads and writes the parameter lines of twenty kinds of relief object and finds the Logic value
 * of such a line. Each kind is described by a field table and a TLineKind that joins its key, the
 * table and, for some, a function correcting the values. Parsing, formatting and LineLogic work
 * from these same descriptions, so a change to a table reaches all of them. Writing goes through
 * Stamp, which also deletes relief files that no longer fit the new line. SCHRAEG has its own
 * hand-written functions, while the other kinds share one macro.
 */
#include "vectordata/ReliefObjectParams.h"

#include "platform/FileUtils.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/ReliefObjectParams_lines.h"
#include "vectordata/ReliefObjectParams_set2.h"

#include <utility>
#include <vector>

namespace vumo {

namespace relief_lines {

// An id of 0 or below names no section, so nothing is read and the line is returned as it was
// constructed.
Str255 SectionLine(int32_t id) {
    Str255 line;
    if (id > 0) ReadFeatureSection(id, line);
    return line;
}

// The lines are written first; then, unless the object brings its own grid, the same file is
// loaded to find the objects concerned. With ownGrid set the function stops after writing, since
// deleting would remove the very grid the caller wants to keep.
void Stamp(std::string_view file, std::string_view key, const std::string& values, bool ownGrid) {
    WriteFeatureLines(file, key, values, ownGrid);
    if (ownGrid) return;
    // A grid left by another object, a cancelled preview or an earlier run must not become the
    // cache of these objects; their old caches no longer fit the new line either.
    std::vector<TVectorRecord> recs;
    LoadRecords(file, recs);
    for (const TVectorRecord& r : recs) {
        // Object ids sit coded in the Z of move records; other records get -1 and are skipped. An
        // id met twice does no harm, because the second deletion finds no file.
        const int32_t id = r.Op == OpMove ? DecodeFeatureId(r.Z) : -1;
        if (id > 0) DeleteFileIfExists(MakeFeatureReliefName(id).view());
    }
}

} // namespace relief_lines

namespace {

// The other spelling of a key with an umlaut: Windows code page bytes for the DOS ones.
std::string OtherSpelling(std::string_view key) {
    std::string k(key);
    // Both code pages use one byte per letter, so the key keeps its length. Only the capital
    // letters Ä and Ü are exchanged; a key without them comes back unchanged, and the second
    // comparison in FeatureLineRest then simply repeats the first.
    for (char& c : k) {
        if (c == '\x8E')
            c = '\xC4';
        else if (c == '\x9A')
            c = '\xDC';
    }
    return k;
}

// Zero is tested first and means "not scaled"; after the next test it would have become 0.01.
// Other values are limited to 0.01 .. 100: -2 gives 0.01 and 250 gives 100.
float ScaleFactor(float v) {
    if (v == 0) return 1;
    if (v < 0.01f) return 0.01f;
    if (v > 100) return 100;
    return v;
}

using namespace relief_lines;
using enum TTake;

// ---- The kinds, in the order of their codes -995 .. -976 ----------------------------------------

using TS = TFeatureSCHRAEG;
// Reader and writer take their fields from this one table. Moving, adding or removing an entry
// therefore changes both, and parameter lines stored earlier have to be kept in mind.
constexpr TField<TS> kSCHRAEGFields[] = {{&TS::P1},    {&TS::P2},        {&TS::P3},
                                         {&TS::Logic}, {&TS::PointRule}, {&TS::P4}};
// PointRule is reduced to two values: 'r' stays and anything else, a blank included, becomes 'a'.
// Code using the result need not handle a third case.
constexpr TLineKind<TS> kSCHRAEG{kKeySCHRAEG, kSCHRAEGFields,
                                 [](TS& p) { p.PointRule = p.PointRule == 'r' ? 'r' : 'a'; }};

using TSp = TFeatureSPIEGF;
constexpr TField<TSp> kSPIEGFFields[] = {
    {&TSp::Profile}, {&TSp::Logic},  {&TSp::GapStep}, {&TSp::BaseHeight},   {&TSp::SmoothingPasses},
    {&TSp::Method},  {&TSp::ScaleZ}, {&TSp::ScaleX},  {&TSp::SurroundFrame}};
constexpr TLineKind<TSp> kSPIEGF{"SPIEGF", kSPIEGFFields, [](TSp& p) {
                                     // Both scales pass through ScaleFactor, so a 0 in the line
                                     // means scale 1 and does not flatten the profile.
                                     p.ScaleZ = ScaleFactor(p.ScaleZ);
                                     p.ScaleX = ScaleFactor(p.ScaleX);
                                 }};

using TRa = TFeatureRANDFL;
// Edge and Logic name their own way of being taken, with two numbers for it; the other entries
// rely on the defaults of TField. Keep the numbers with their field when entries are moved.
constexpr TField<TRa> kRANDFLFields[] = {{&TRa::Profile},
                                         {&TRa::PlaneHeight},
                                         {&TRa::Edge, InRange, 254, 4},
                                         {&TRa::Logic, InRange, 254, 4},
                                         {&TRa::AroundContour}};
constexpr TLineKind<TRa> kRANDFL{"RANDFL", kRANDFLFields};

using TSt = TFeatureSTRECK;
// Side is the one field in these tables taken with IfAnyLeft, and it stands last.
constexpr TField<TSt> kSTRECKFields[] = {{&TSt::Profile},
                                         {&TSt::RoundEnds, InRange, 254, 4},
                                         {&TSt::Logic, InRange, 254, 4},
                                         {&TSt::BaseHeight},
                                         {&TSt::Side, IfAnyLeft}};
constexpr TLineKind<TSt> kSTRECK{"STRECK", kSTRECKFields};

using TLi = TFeatureLINIEA;
constexpr TField<TLi> kLINIEAFields[] = {{&TLi::Logic}, {&TLi::P1, AsLine},        {&TLi::P2},
                                         {&TLi::Level}, {&TLi::CurveKind, AsByte}, {&TLi::Steps}};
constexpr TLineKind<TLi> kLINIEA{"LINIEA", kLINIEAFields, [](TLi& p) {
                                     // A step count of 0 is raised to 1, so code that divides by
                                     // Steps or loops over it has at least one.
                                     if (p.Steps == 0) p.Steps = 1;
                                 }};

using TRe = TFeatureRELIEF;
// Angle is the only field here taken as Degrees, and Mirror has its own InRange numbers, different
// from those of Logic.
constexpr TField<TRe> kRELIEFFields[] = {{&TRe::FileName},
                                         {&TRe::Position},
                                         {&TRe::Scale},
                                         {&TRe::Angle, Degrees},
                                         {&TRe::Logic, InRange, 254, 4},
                                         {&TRe::Mirror, InRange, 7, 0}};
constexpr TLineKind<TRe> kRELIEF{"RELIEF", kRELIEFFields};

using TEl = TFeatureELLIPS;
constexpr TField<TEl> kELLIPSFields[] = {
    {&TEl::Depth}, {&TEl::RadiusX}, {&TEl::RadiusY}, {&TEl::Logic, InRange, 254, 4}};
constexpr TLineKind<TEl> kELLIPS{"ELLIPS", kELLIPSFields};

using TVe = TFeatureVERLAU;
constexpr TField<TVe> kVERLAUFields[] = {
    {&TVe::ReferenceHeight}, {&TVe::ContourHeight}, {&TVe::Logic, InRange, 254, 4}};
constexpr TLineKind<TVe> kVERLAU{"VERLAU", kVERLAUFields};

using TKo = TFeatureKOZYLI;
constexpr TField<TKo> kKOZYLIFields[] = {
    {&TKo::Profile}, {&TKo::BaseHeight}, {&TKo::P1}, {&TKo::P2}, {&TKo::Logic, InRange, 255, 4}};
constexpr TLineKind<TKo> kKOZYLI{"KOZYLI", kKOZYLIFields};

using TLv = TFeatureLINVER;
constexpr TField<TLv> kLINVERFields[] = {
    {&TLv::Profile1}, {&TLv::Profile2}, {&TLv::BaseHeight}, {&TLv::Logic, InRange, 255, 4}};
constexpr TLineKind<TLv> kLINVER{"LINVER", kLINVERFields};

using TS2 = TFeatureSURFA2;
// SURFA2, SURFA3 and SURFAS share their first five letters, so their keys can only be told apart
// by all six.
constexpr TField<TS2> kSURFA2Fields[] = {{&TS2::MirrorRadius},
                                         {&TS2::MirrorSurface},
                                         {&TS2::PositionX},
                                         {&TS2::PositionY},
                                         {&TS2::ScaleX},
                                         {&TS2::ScaleY},
                                         {&TS2::BaseHeight},
                                         {&TS2::Shape, InRange, 255, 0},
                                         {&TS2::Direction, InRange, 255, 0},
                                         {&TS2::Logic, InRange, 255, 4}};
constexpr TLineKind<TS2> kSURFA2{"SURFA2", kSURFA2Fields};

using TGi = TFeatureGITTER;
// Profile is taken as Word here and in RMAUER, while the profile fields of the other kinds use the
// default. The difference matters when a table is copied for a new kind.
constexpr TField<TGi> kGITTERFields[] = {{&TGi::Profile, Word},
                                         {&TGi::Value1},
                                         {&TGi::Value2},
                                         {&TGi::Value3},
                                         {&TGi::Value4},
                                         {&TGi::Option, InRange, 255, 0},
                                         {&TGi::BaseHeight},
                                         {&TGi::RoundEnds, InRange, 255, 0},
                                         {&TGi::Logic, InRange, 255, 4}};
constexpr TLineKind<TGi> kGITTER{"GITTER", kGITTERFields};

using TLg = TFeatureLINGRA;
constexpr TField<TLg> kLINGRAFields[] = {
    {&TLg::Profile}, {&TLg::RoundEnds}, {&TLg::Logic}, {&TLg::BaseHeight}, {&TLg::Option}};
constexpr TLineKind<TLg> kLINGRA{"LINGRA", kLINGRAFields};

using TS3 = TFeatureSURFA3;
constexpr TField<TS3> kSURFA3Fields[] = {
    {&TS3::MirrorRadius}, {&TS3::MirrorSurface},  {&TS3::Reserved},
    {&TS3::BaseHeight},   {&TS3::TransitionType}, {&TS3::MeasuringRule},
    {&TS3::Logic},        {&TS3::Name},           {&TS3::ColumnStep}};
constexpr TLineKind<TS3> kSURFA3{"SURFA3", kSURFA3Fields, [](TS3& p) {
                                     // As with Steps in LINIEA, 0 becomes 1: advancing by a column
                                     // step of 0 would never reach the end of a row.
                                     if (p.ColumnStep == 0) p.ColumnStep = 1;
                                 }};

using TRm = TFeatureRMAUER;
constexpr TField<TRm> kRMAUERFields[] = {
    {&TRm::Profile, Word}, {&TRm::Value1},    {&TRm::Value2}, {&TRm::Value3},
    {&TRm::BaseHeight},    {&TRm::RoundEnds}, {&TRm::Logic}};
constexpr TLineKind<TRm> kRMAUER{"RMAUER", kRMAUERFields};

using TSu = TFeatureSURFAS;
constexpr TField<TSu> kSURFASFields[] = {
    {&TSu::BaseHeight}, {&TSu::NetColumns}, {&TSu::NetRows}, {&TSu::Interpolation}, {&TSu::Logic}};
constexpr TLineKind<TSu> kSURFAS{"SURFAS", kSURFASFields};

using TSa = TFeatureSAND__;
constexpr TField<TSa> kSAND__Fields[] = {
    {&TSa::BaseHeight}, {&TSa::ScatterHeight}, {&TSa::ScatterDensity}, {&TSa::Logic}};
// The two underscores belong to the key and bring it to six characters, the length of the other
// keys spelled out here.
constexpr TLineKind<TSa> kSAND__{"SAND__", kSAND__Fields};

using TOr = TFeatureORNPKT;
constexpr TField<TOr> kORNPKTFields[] = {
    {&TOr::Size}, {&TOr::Shape, AsByte}, {&TOr::Logic}, {&TOr::FileName}, {&TOr::BaseHeight}};
constexpr TLineKind<TOr> kORNPKT{"ORNPKT", kORNPKTFields};

using TSk = TFeatureSTREKA;
constexpr TField<TSk> kSTREKAFields[] = {
    {&TSk::Profile}, {&TSk::Option}, {&TSk::Logic}, {&TSk::BaseHeight}, {&TSk::Fill}};
constexpr TLineKind<TSk> kSTREKA{"STREKA", kSTREKAFields};

using TRs = TFeatureRSSKAL;
// The entries mix four ways of being taken, so the order of fields and their numbers must be kept
// together when this table is edited.
constexpr TField<TRs> kRSSKALFields[] = {
    {&TRs::Level, OrDefault},           {&TRs::Transition, InRange, 255, 5},
    {&TRs::SmoothRadius, OrDefault},    {&TRs::SurroundFrame, Dropped},
    {&TRs::Logic, InRange, 255, 0},     {&TRs::RunOut, OrDefault},
    {&TRs::RegionMode, InRange, 255, 1}};
constexpr TLineKind<TRs> kRSSKAL{"RSSKAL", kRSSKALFields, [](TRs& p) {
                                     // A level outside 0.1 .. 10 is replaced by 1, not moved to
                                     // the nearer limit: 12 becomes 1, not 10.
                                     if (p.Level < 0.1f || p.Level > 10) p.Level = 1;
                                     // Transition, in contrast, is limited: 9 becomes 5.
                                     if (p.Transition > 5) p.Transition = 5;
                                     // A radius too small, 0 included, falls back to 0.5; there is
                                     // no upper limit.
                                     if (p.SmoothRadius < 0.01f) p.SmoothRadius = 0.5f;
                                 }};

} // namespace

TFeatureLineRest FeatureLineRest(std::string_view line, std::string_view key) {
    TFeatureLineRest r;
    std::string_view k = key;
    // Kept as a named string outside the condition, because k may point into it until
    // GetFeatureParams has run.
    const std::string other = OtherSpelling(key);
    // The key as given wins; the other spelling is used only when the line really starts with it.
    // substr shortens itself on a line shorter than the key, so such a line just compares unequal.
    if (line.substr(0, key.size()) != key && line.substr(0, other.size()) == other) k = other;
    r.Rest = GetFeatureParams(line, k);
    // Presence is judged by the rest alone, so a line with an empty rest counts as absent, and
    // ParseFeatureSCHRAEG shows what hangs on it: the caller's rule applies.
    r.Present = !r.Rest.Empty();
    return r;
}

// ---- The readers and writers of every kind ------------------------------------------------------

TFeatureSCHRAEG ParseFeatureSCHRAEG(std::string_view line, char callerRule) {
    bool present = false;
    TFeatureSCHRAEG p = ParseLine(line, kSCHRAEG, &present);
    // Set after ParseLine, so the correction in kSCHRAEG cannot replace the caller's rule. When
    // the line is present, its own rule stands and callerRule is ignored.
    if (!present) p.PointRule = callerRule;
    return p;
}
std::string FormatFeatureSCHRAEG(const TFeatureSCHRAEG& p) {
    return FormatLine(p, kSCHRAEG);
}
TFeatureSCHRAEG ReadFeatureSCHRAEG(int32_t id, char callerRule) {
    return ParseFeatureSCHRAEG(SectionLine(id).view(), callerRule);
}
void WriteFeatureSCHRAEG(std::string_view file, const TFeatureSCHRAEG& p, bool ownGrid) {
    // Key and values come from the same description that parsing uses, so a written line can be
    // found again under the same key.
    Stamp(file, kSCHRAEG.Key, FormatLine(p, kSCHRAEG), ownGrid);
}

// SCHRAEG is missing from this list because its reader needs the caller's rule as a second
// argument and is written out above.
VUMO_RELIEF_LINE(SPIEGF)
VUMO_RELIEF_LINE(RANDFL)
VUMO_RELIEF_LINE(STRECK)
VUMO_RELIEF_LINE(LINIEA)
VUMO_RELIEF_LINE(RELIEF)
VUMO_RELIEF_LINE(ELLIPS)
VUMO_RELIEF_LINE(VERLAU)
VUMO_RELIEF_LINE(KOZYLI)
VUMO_RELIEF_LINE(LINVER)
VUMO_RELIEF_LINE(SURFA2)
VUMO_RELIEF_LINE(GITTER)
VUMO_RELIEF_LINE(LINGRA)
VUMO_RELIEF_LINE(SURFA3)
VUMO_RELIEF_LINE(RMAUER)
VUMO_RELIEF_LINE(SURFAS)
VUMO_RELIEF_LINE(SAND__)
VUMO_RELIEF_LINE(ORNPKT)
VUMO_RELIEF_LINE(STREKA)
VUMO_RELIEF_LINE(RSSKAL)

// ---- The mode of any line of the family ---------------------------------------------------------

int16_t ReliefLineLogic(std::string_view line) {
    // Pairs each code with the LineLogic made for its description. The descriptions are template
    // arguments, which is why they have to be constexpr. A new kind needs a row here as well;
    // without one its code falls through to the second set.
    static constexpr std::pair<int16_t, int16_t (*)(std::string_view)> kLogic[] = {
        {-995, LineLogic<kSCHRAEG>}, {-994, LineLogic<kSPIEGF>}, {-993, LineLogic<kRANDFL>},
        {-992, LineLogic<kSTRECK>},  {-991, LineLogic<kLINIEA>}, {-990, LineLogic<kRELIEF>},
        {-989, LineLogic<kELLIPS>},  {-988, LineLogic<kVERLAU>}, {-987, LineLogic<kKOZYLI>},
        {-986, LineLogic<kLINVER>},  {-985, LineLogic<kSURFA2>}, {-984, LineLogic<kGITTER>},
        {-983, LineLogic<kLINGRA>},  {-982, LineLogic<kSURFA3>}, {-981, LineLogic<kRMAUER>},
        {-980, LineLogic<kSURFAS>},  {-979, LineLogic<kSAND__>}, {-978, LineLogic<kORNPKT>},
        {-977, LineLogic<kSTREKA>},  {-976, LineLogic<kRSSKAL>}};
    const int16_t code = FeatureCodeOfLine(line);
    // Codes occur once each, so the first match decides: -993 leads to LineLogic<kRANDFL>. A code
    // not in the table is handed on together with the line, so SecondSetLineLogic need not work it
    // out again.
    for (const auto& [c, logic] : kLogic)
        if (c == code) return logic(line);
    return SecondSetLineLogic(code, line);
}

} // namespace vumo
