/*
 * Maps the parameter lines of nineteen relief object kinds to typed structs and back. For each
 * kind, a table of member pointers lists the fields in their order on the line, and a TLineKind
 * joins that table to the kind's key. Parsing, formatting and the lookup of a line's logic all
 * work from that one description, so they cannot disagree about a position. The store readers and
 * writers wrap the same pure parse and format steps. EINFUEG is written out by hand because its
 * default layer depends on program state; the other kinds go through one macro.
 */
#include "vectordata/ReliefObjectParams_set2.h"

#include "state/VumoPar.h"
#include "vectordata/ReliefObjectParams_lines.h"

#include <utility>

namespace vumo {

namespace {

using namespace relief_lines;
using enum TTake;

// ---- The kinds, in the order of their codes -975 .. -957 ----------------------------------------

using TKn = TFeatureKONTUR;
// The order of the entries is the order of the values on the stored line, here and in the tables
// below. Moving, inserting or removing an entry shifts the meaning of lines already saved, so a
// new field must not displace an old one.
constexpr TField<TKn> kKONTURFields[] = {
    {&TKn::Profile}, {&TKn::SharpCorners}, {&TKn::Offset2D}, {&TKn::Logic}, {&TKn::BaseHeight}};
constexpr TLineKind<TKn> kKONTUR{"KONTUR", kKONTURFields};

using TEi = TFeatureEINFUEG;
constexpr TField<TEi> kEINFUEGFields[] = {{&TEi::Layer}, {&TEi::Logic}};
// The key comes from a shared constant because the stored name is spelled with an umlaut, unlike
// the ASCII identifier.
constexpr TLineKind<TEi> kEINFUEG{kKeyEINFUEG, kEINFUEGFields};

using TF3 = TFeatureFLAE3D;
// Form and LayFlat are 16-bit members but are read as bytes, hence the explicit AsByte; the other
// fields are taken according to their member types.
constexpr TField<TF3> kFLAE3DFields[] = {
    {&TF3::ZScale},    {&TF3::BaseHeight}, {&TF3::Logic},        {&TF3::HeightFactor},
    {&TF3::TurnAngle}, {&TF3::TiltAngle},  {&TF3::Form, AsByte}, {&TF3::LayFlat, AsByte}};
constexpr TLineKind<TF3> kFLAE3D{"FLAE3D", kFLAE3DFields};

using TPr = TFeaturePOLYRA;
constexpr TField<TPr> kPOLYRAFields[] = {
    {&TPr::Profile}, {&TPr::BaseHeight}, {&TPr::Logic}, {&TPr::ScaleZ}};
constexpr TLineKind<TPr> kPOLYRA{"POLYRA", kPOLYRAFields};

using TSr = TFeatureSURFAR;
// Star applies to Name2 alone: an empty second name goes out as "*", which keeps its place on the
// line occupied.
constexpr TField<TSr> kSURFARFields[] = {{&TSr::Direction},   {&TSr::BaseHeight}, {&TSr::Profile},
                                         {&TSr::Name2, Star}, {&TSr::Logic},      {&TSr::Byte1},
                                         {&TSr::Byte2}};
constexpr TLineKind<TSr> kSURFAR{"SURFAR", kSURFARFields};

using TPl = TFeaturePOLYLA;
constexpr TField<TPl> kPOLYLAFields[] = {{&TPl::BaseHeight}, {&TPl::Logic}, {&TPl::Byte1, AsByte},
                                         {&TPl::Byte2},      {&TPl::Byte3}, {&TPl::Byte4}};
// The extra step turns a Byte2 of 0 into 1. The struct's own default is 2, so 1 results from a 0
// on the line, not from an absent value.
constexpr TLineKind<TPl> kPOLYLA{"POLYLA", kPOLYLAFields, [](TPl& p) {
                                     if (p.Byte2 == 0) p.Byte2 = 1;
                                 }};

using TKd = TFeatureKORDEL;
constexpr TField<TKd> kKORDELFields[] = {{&TKd::Profile},      {&TKd::CrossCourse},
                                         {&TKd::CrossSpacing}, {&TKd::CrossAngle},
                                         {&TKd::BaseHeight},   {&TKd::Logic}};
constexpr TLineKind<TKd> kKORDEL{"KORDEL", kKORDELFields};

using TBa = TFeatureBALLFL;
constexpr TField<TBa> kBALLFLFields[] = {
    {&TBa::Height},  {&TBa::Transition}, {&TBa::Reserved}, {&TBa::Width},   {&TBa::BaseHeight},
    {&TBa::CentreX}, {&TBa::CentreY},    {&TBa::RadiusX},  {&TBa::RadiusY}, {&TBa::Logic}};
constexpr TLineKind<TBa> kBALLFL{"BALLFL", kBALLFLFields};

using TL3 = TFeatureLINE3D;
// Word makes an empty profile go out as "leer". OrDefault rounds Int1 and falls back to 1 when the
// line has no number there.
constexpr TField<TL3> kLINE3DFields[] = {{&TL3::Profile, Word}, {&TL3::StartHeight},
                                         {&TL3::EndHeight},     {&TL3::RoundEnds},
                                         {&TL3::Logic},         {&TL3::Int1, OrDefault}};
constexpr TLineKind<TL3> kLINE3D{"LINE3D", kLINE3DFields};

using TKe = TFeatureRKETTE;
constexpr TField<TKe> kRKETTEFields[] = {{&TKe::Radius},     {&TKe::Stretch}, {&TKe::Strength},
                                         {&TKe::Middle},     {&TKe::Link},    {&TKe::Balancing},
                                         {&TKe::BaseHeight}, {&TKe::Logic},   {&TKe::ChainType}};
constexpr TLineKind<TKe> kRKETTE{"RKETTE", kRKETTEFields};

using TMf = TFeatureMUSTFL;
// Logic is carried here as a full 16-bit value, as in MUSTLI and SCULPT; whoever needs the combine
// mode must take its low byte.
constexpr TField<TMf> kMUSTFLFields[] = {
    {&TMf::Int1},     {&TMf::SpacingX},   {&TMf::SpacingY}, {&TMf::Number1}, {&TMf::Number2},
    {&TMf::Int2},     {&TMf::Angle},      {&TMf::Number3},  {&TMf::Number4}, {&TMf::Number5},
    {&TMf::FileName}, {&TMf::BaseHeight}, {&TMf::Logic},    {&TMf::Int3},    {&TMf::Number6},
    {&TMf::Number7},  {&TMf::Int4}};
constexpr TLineKind<TMf> kMUSTFL{"MUSTFL", kMUSTFLFields};

using TWv = TFeatureRWEAVE;
// Point is a whole vector record, but Flat stores only its plane position; reading sets op 10 and
// Z 0. The struct's comparison therefore uses SameParamPoint.
constexpr TField<TWv> kRWEAVEFields[] = {
    {&TWv::Profile},      {&TWv::Int1},        {&TWv::Int2},       {&TWv::Int3},
    {&TWv::Point, Flat},  {&TWv::CrossHeight}, {&TWv::CrossWidth}, {&TWv::CrossInner},
    {&TWv::RunOutLength}, {&TWv::Int4},        {&TWv::Int5},       {&TWv::BaseHeight},
    {&TWv::Logic}};
constexpr TLineKind<TWv> kRWEAVE{"RWEAVE", kRWEAVEFields};

using TSc = TFeatureRSCHNE;
constexpr TField<TSc> kRSCHNEFields[] = {{&TSc::Profile}, {&TSc::Centre, Flat}, {&TSc::Number1},
                                         {&TSc::Number2}, {&TSc::Number3},      {&TSc::Number4},
                                         {&TSc::Number5}, {&TSc::Number6},      {&TSc::Number7},
                                         {&TSc::Letter},  {&TSc::BaseHeight},   {&TSc::Logic}};
constexpr TLineKind<TSc> kRSCHNE{"RSCHNE", kRSCHNEFields};

using THa = TFeatureHAMMER;
// LowByte reads an integer and keeps its lowest eight bits, so a stored 260 gives Logic 4.
constexpr TField<THa> kHAMMERFields[] = {
    {&THa::Level},    {&THa::Number1},    {&THa::BaseHeight},     {&THa::RadiusX},
    {&THa::RadiusY},  {&THa::VariationX}, {&THa::VariationY},     {&THa::Int1},
    {&THa::SpacingX}, {&THa::SpacingY},   {&THa::Logic, LowByte}, {&THa::Random, LowByte},
    {&THa::Int2}};
constexpr TLineKind<THa> kHAMMER{"HAMMER", kHAMMERFields};

using TW1 = TFeatureRWEAS1;
constexpr TField<TW1> kRWEAS1Fields[] = {
    {&TW1::Profile},          {&TW1::CrossInner},   {&TW1::TransitionStart}, {&TW1::HeightStart},
    {&TW1::TransitionMiddle}, {&TW1::HeightMiddle}, {&TW1::TransitionEnd},   {&TW1::HeightEnd},
    {&TW1::BaseHeight},       {&TW1::Logic}};
constexpr TLineKind<TW1> kRWEAS1{"RWEAS1", kRWEAS1Fields};

using TMl = TFeatureMUSTLI;
constexpr TField<TMl> kMUSTLIFields[] = {{&TMl::Int1},      {&TMl::FileName},   {&TMl::Number1},
                                         {&TMl::Balancing}, {&TMl::Number2},    {&TMl::Number3},
                                         {&TMl::Number4},   {&TMl::Int2},       {&TMl::Number5},
                                         {&TMl::Rotate},    {&TMl::BaseHeight}, {&TMl::Logic}};
constexpr TLineKind<TMl> kMUSTLI{"MUSTLI", kMUSTLIFields};

using TLk = TFeatureLEITKU;
constexpr TField<TLk> kLEITKUFields[] = {{&TLk::Int1}, {&TLk::ScaleZ}, {&TLk::BaseHeight},
                                         {&TLk::Int2}, {&TLk::Logic},  {&TLk::FileName}};
constexpr TLineKind<TLk> kLEITKU{"LEITKU", kLEITKUFields};

using TSp = TFeatureSCULPT;
// This kind has no BaseHeight; LowerLimit stands just before Logic, where many other kinds keep
// the base height.
constexpr TField<TSp> kSCULPTFields[] = {
    {&TSp::Int1},    {&TSp::Name},      {&TSp::Number1},   {&TSp::Int2},       {&TSp::RadiusX},
    {&TSp::RadiusY}, {&TSp::Number2},   {&TSp::Number3},   {&TSp::Angle},      {&TSp::Int3},
    {&TSp::Int4},    {&TSp::PositionX}, {&TSp::PositionY}, {&TSp::LowerLimit}, {&TSp::Logic}};
constexpr TLineKind<TSp> kSCULPT{"SCULPT", kSCULPTFields};

using TDb = TFeatureDREHBA;
constexpr TField<TDb> kDREHBAFields[] = {
    {&TDb::Int1},       {&TDb::Number1},    {&TDb::Number2},        {&TDb::Angle},
    {&TDb::Resolution}, {&TDb::BaseHeight}, {&TDb::Logic, LowByte}, {&TDb::TargetHeight}};
constexpr TLineKind<TDb> kDREHBA{"DREHBA", kDREHBAFields};

} // namespace

// ---- The readers and writers of every kind ------------------------------------------------------

TFeatureEINFUEG ParseFeatureEINFUEG(std::string_view line, int16_t reliefVectorLayer) {
    // ParseLine reports through this flag whether there was a line at all. A default-filled struct
    // alone would not tell a missing line from one that really says layer 1.
    bool present = false;
    TFeatureEINFUEG p = ParseLine(line, kEINFUEG, &present);
    // The fallback applies only when the line is missing, so a stored layer is never overridden.
    // Relief layer 5 gives 4, and 0 gives 1 instead of -1.
    if (!present)
        p.Layer = reliefVectorLayer == 0 ? 1 : static_cast<int16_t>(reliefVectorLayer - 1);
    return p;
}
std::string FormatFeatureEINFUEG(const TFeatureEINFUEG& p) {
    return FormatLine(p, kEINFUEG);
}
TFeatureEINFUEG ReadFeatureEINFUEG(int32_t id) {
    // The program state is read here and passed on as an argument, which leaves the parser free of
    // globals.
    return ParseFeatureEINFUEG(SectionLine(id).view(), Params.ReliefVectorLayer);
}
void WriteFeatureEINFUEG(std::string_view file, const TFeatureEINFUEG& p, bool ownGrid) {
    Stamp(file, kEINFUEG.Key, FormatLine(p, kEINFUEG), ownGrid);
}

// EINFUEG is absent from this list because its parser takes a second argument. A new kind needs
// its table above, an entry here and a row in SecondSetLineLogic.
VUMO_RELIEF_LINE(KONTUR)
VUMO_RELIEF_LINE(FLAE3D)
VUMO_RELIEF_LINE(POLYRA)
VUMO_RELIEF_LINE(SURFAR)
VUMO_RELIEF_LINE(POLYLA)
VUMO_RELIEF_LINE(KORDEL)
VUMO_RELIEF_LINE(BALLFL)
VUMO_RELIEF_LINE(LINE3D)
VUMO_RELIEF_LINE(RKETTE)
VUMO_RELIEF_LINE(MUSTFL)
VUMO_RELIEF_LINE(RWEAVE)
VUMO_RELIEF_LINE(RSCHNE)
VUMO_RELIEF_LINE(HAMMER)
VUMO_RELIEF_LINE(RWEAS1)
VUMO_RELIEF_LINE(MUSTLI)
VUMO_RELIEF_LINE(LEITKU)
VUMO_RELIEF_LINE(SCULPT)
VUMO_RELIEF_LINE(DREHBA)

namespace relief_lines {

int16_t SecondSetLineLogic(int16_t code, std::string_view line) {
    // Each code is paired with the logic reader for its own table, since the position of Logic
    // differs from kind to kind: second in EINFUEG, last in KONTUR. The codes must match the
    // kinds' codes in the header.
    static constexpr std::pair<int16_t, int16_t (*)(std::string_view)> kLogic[] = {
        {-975, LineLogic<kKONTUR>}, {-974, LineLogic<kEINFUEG>}, {-973, LineLogic<kFLAE3D>},
        {-972, LineLogic<kPOLYRA>}, {-971, LineLogic<kSURFAR>},  {-970, LineLogic<kPOLYLA>},
        {-969, LineLogic<kKORDEL>}, {-968, LineLogic<kBALLFL>},  {-967, LineLogic<kLINE3D>},
        {-966, LineLogic<kRKETTE>}, {-965, LineLogic<kMUSTFL>},  {-964, LineLogic<kRWEAVE>},
        {-963, LineLogic<kRSCHNE>}, {-962, LineLogic<kHAMMER>},  {-961, LineLogic<kRWEAS1>},
        {-960, LineLogic<kMUSTLI>}, {-959, LineLogic<kLEITKU>},  {-958, LineLogic<kSCULPT>},
        {-957, LineLogic<kDREHBA>}};
    for (const auto& [c, logic] : kLogic)
        if (c == code) return logic(line);
    // A code outside -975 .. -957 belongs to no kind of this set; -1 tells the caller so.
    return -1;
}

} // namespace relief_lines

} // namespace vumo
