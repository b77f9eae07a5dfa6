// The tables of fields behind the relief object parameter lines, shared by the files that hold the
// kinds: how each field kind is written, how a reader takes it from what the previous field left,
// and how a writer stamps the vector file's paths with the line.
#pragma once

#include "platform/HFields.h"
#include "platform/Rounding.h"
#include "state/ShortString.h"
#include "state/VecRecords.h"
#include "vectordata/FeatureStore.h"
#include "vectordata/ReliefObjectParams.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace vumo::relief_lines {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Builds the values text: fields in line order, one blank between.
class TFieldWriter {
  public:
    TFieldWriter& Number(double x) { return Put(FormatFloat(0, 3, static_cast<float>(x)).view()); }
    TFieldWriter& Int(int32_t v) { return Put(std::to_string(v)); }
    // Texts go in double quotes; a quote inside would end the field early and shift every later
    // field of the line, so it is left out.
    TFieldWriter& Text(std::string_view t) {
        std::string clean;
        for (char c : t)
            if (c != '"') clean += c;
        return Put(QuoteText(clean).view());
    }
    // A word ("leer", "*") stands for an empty name in the lines that need one there.
    TFieldWriter& TextOr(std::string_view t, std::string_view word) {
        return Text(t.empty() ? word : t);
    }
    TFieldWriter& Letter(char c) {
        const bool bare = c > ' ' && c != '"' && static_cast<unsigned char>(c) < 0x7F;
        return Put(std::string(1, bare ? c : 'a'));
    }
    TFieldWriter& Point3(const TVectorRecord& p) { return Number(p.X).Number(p.Y).Number(p.Z); }
    TFieldWriter& Point2(const TH2RRecord& p) { return Number(p.X).Number(p.Y); }
    std::string Done() { return std::move(s_); }

  private:
    TFieldWriter& Put(std::string_view t) {
        if (!s_.empty()) s_ += ' ';
        s_ += t;
        return *this;
    }
    std::string s_;
};

// The line of a section; empty for no id or no section.
Str255 SectionLine(int32_t id);

// Stamps every path of the vector file with the line; see the public header for ownGrid.
void Stamp(std::string_view file, std::string_view key, const std::string& values, bool ownGrid);

// ---- The lines as tables of fields
// ----------------------------------------------------------------

// How a field is taken from a line that is there; without a line every field keeps its default.
enum class TTake : uint8_t {
    Plain,     // by its type: a number (none: 0), a byte, a 16-bit integer, a text, a letter, a
               // point of three numbers (op 10) or of two (op 0)
    OrDefault, // a number; none gives the field's default (a 16-bit field: rounded, and written
               // as a number)
    InRange,   // a byte of 0 .. Max; a number outside it, or none, gives Out
    AsByte,    // a 16-bit field read as a byte
    IfAnyLeft, // the optional last field: a rounded number kept to its low 16 bits (none: 0),
               // 0 when nothing but blanks is left
    Dropped,   // a number taken and dropped: the field keeps its default (it is still written)
    Word,      // a text written as "leer" when it is empty
    Degrees,   // an angle in radians, which the line holds in degrees
    AsLine,    // a point of two numbers that reads as op 10
    Star,      // a text written as "*" when it is empty; "*" reads as empty
    LowByte,   // a byte taken as a 16-bit integer and kept to its low 8 bits
    Flat,      // a point of two numbers, op 10 and Z 0
};

template <class T>
using TMember = std::variant<float T::*, uint8_t T::*, int16_t T::*, char T::*, Str255 T::*,
                             TVectorRecord T::*, TH2RRecord T::*>;

template <class T> struct TField {
    TMember<T> Member;
    TTake Take = TTake::Plain;
    uint8_t Max = 0, Out = 0; // InRange only
};

// One kind of line: its key, its fields in line order, and the corrections of a line that is
// there after every field is taken.
template <class T> struct TLineKind {
    const char* Key;
    std::span<const TField<T>> Fields;
    void (*Correct)(T&) = nullptr;
};

template <class T> void TakeField(Str255& rest, const TField<T>& f, T& p) {
    if (f.Take == TTake::Dropped) {
        TakeNumber(rest, 0);
        return;
    }
    std::visit(
        [&](auto member) {
            auto& v = p.*member;
            using V = std::remove_reference_t<decltype(v)>;
            if constexpr (std::is_same_v<V, float>) {
                if (f.Take == TTake::Degrees)
                    v = static_cast<float>(TakeNumber(rest, 0) / kDegreesPerRadian);
                else
                    v = TakeNumber(rest, f.Take == TTake::OrDefault ? v : 0);
            } else if constexpr (std::is_same_v<V, uint8_t>) {
                if (f.Take == TTake::InRange) {
                    const double n = RoundHalfEven(TakeNumber(rest, f.Out));
                    v = n >= 0 && n <= f.Max ? static_cast<uint8_t>(n) : f.Out;
                } else if (f.Take == TTake::LowByte) {
                    v = static_cast<uint8_t>(TakeInt16(rest) & 0xFF);
                } else {
                    v = TakeByte(rest);
                }
            } else if constexpr (std::is_same_v<V, int16_t>) {
                if (f.Take == TTake::AsByte) {
                    v = TakeByte(rest);
                } else if (f.Take == TTake::IfAnyLeft) {
                    v = 0;
                    if (rest.view().find_first_not_of(' ') == std::string_view::npos) return;
                    const double n = RoundHalfEven(TakeNumber(rest, 0));
                    if (std::isfinite(n) && std::fabs(n) < 9.0e18)
                        v = Wrap16(static_cast<int64_t>(n));
                } else if (f.Take == TTake::OrDefault) {
                    const double n = RoundHalfEven(TakeNumber(rest, v));
                    v = std::isfinite(n) && std::fabs(n) < 9.0e18 ? Wrap16(static_cast<int64_t>(n))
                                                                  : 0;
                } else {
                    v = TakeInt16(rest);
                }
            } else if constexpr (std::is_same_v<V, char>) {
                v = TakeLetter(rest);
            } else if constexpr (std::is_same_v<V, Str255>) {
                v = TakeText(rest);
                if (f.Take == TTake::Star && v.view() == "*") v = Str255();
            } else if constexpr (std::is_same_v<V, TVectorRecord>) {
                v = TVectorRecord{};
                v.Op = OpLine;
                v.X = TakeNumber(rest, 0);
                v.Y = TakeNumber(rest, 0);
                if (f.Take != TTake::Flat) v.Z = TakeNumber(rest, 0);
            } else {
                v = TH2RRecord{};
                v.Op = f.Take == TTake::AsLine ? OpLine : 0;
                v.X = TakeNumber(rest, 0);
                v.Y = TakeNumber(rest, 0);
            }
        },
        f.Member);
}

template <class T> void PutField(TFieldWriter& w, const TField<T>& f, const T& p) {
    std::visit(
        [&](auto member) {
            const auto& v = p.*member;
            using V = std::remove_cvref_t<decltype(v)>;
            if constexpr (std::is_same_v<V, float>)
                w.Number(f.Take == TTake::Degrees ? v * kDegreesPerRadian : v);
            else if constexpr (std::is_same_v<V, int16_t>)
                f.Take == TTake::OrDefault ? w.Number(v) : w.Int(v);
            else if constexpr (std::is_same_v<V, uint8_t>)
                w.Int(v);
            else if constexpr (std::is_same_v<V, char>)
                w.Letter(v);
            else if constexpr (std::is_same_v<V, Str255>)
                f.Take == TTake::Word   ? w.TextOr(v.view(), "leer")
                : f.Take == TTake::Star ? w.TextOr(v.view(), "*")
                                        : w.Text(v.view());
            else if constexpr (std::is_same_v<V, TVectorRecord>)
                f.Take == TTake::Flat ? w.Number(v.X).Number(v.Y) : w.Point3(v);
            else
                w.Point2(v);
        },
        f.Member);
}

// The values of a line of the kind; present tells whether the line counts as there.
template <class T>
T ParseLine(std::string_view line, const TLineKind<T>& kind, bool* present = nullptr) {
    TFeatureLineRest r = FeatureLineRest(line, kind.Key);
    if (present) *present = r.Present;
    T p;
    if (!r.Present) return p;
    for (const TField<T>& f : kind.Fields) TakeField(r.Rest, f, p);
    if (kind.Correct) kind.Correct(p);
    return p;
}

template <class T> std::string FormatLine(const T& p, const TLineKind<T>& kind) {
    TFieldWriter w;
    for (const TField<T>& f : kind.Fields) PutField(w, f, p);
    return w.Done();
}

// The combine mode of a line of the kind: its mode field, or that field's low byte where the line
// holds the mode as an integer.
template <const auto& Kind> int16_t LineLogic(std::string_view line) {
    return static_cast<uint8_t>(ParseLine(line, Kind).Logic);
}

// The mode of a line of a kind of the second set (codes -975 .. -957); -1 for any other code.
int16_t SecondSetLineLogic(int16_t code, std::string_view line);

} // namespace vumo::relief_lines

// The four functions of a kind whose reader takes nothing but the line (used in namespace vumo,
// with the kind k<key> in sight).
#define VUMO_RELIEF_LINE(K)                                                                        \
    TFeature##K ParseFeature##K(std::string_view line) {                                           \
        return ParseLine(line, k##K);                                                              \
    }                                                                                              \
    std::string FormatFeature##K(const TFeature##K& p) {                                           \
        return FormatLine(p, k##K);                                                                \
    }                                                                                              \
    TFeature##K ReadFeature##K(int32_t id) {                                                       \
        return ParseLine(SectionLine(id).view(), k##K);                                            \
    }                                                                                              \
    void WriteFeature##K(std::string_view file, const TFeature##K& p, bool ownGrid) {              \
        Stamp(file, k##K.Key, FormatLine(p, k##K), ownGrid);                                       \
    }
