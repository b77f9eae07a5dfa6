// The number formats of the NC words: a value written as the controller of a dialect reads it
// (whole micrometres, a point kept or added, zeros cut to a field, inches). The NC writer and the
// DIN/ISO driver of the machine control write their numbers with them.
#pragma once

#include "platform/FixedDigits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

enum NumberFormatKind {
    NfDefault,
    NfDefaultDot,
    NfDefaultDotZero,
    NfMicro,
    NfSignedMicro,
    Nf23,
    Nf25,
    Nf26,
    Nf31,
    Nf48,
    NfInch
};

// A zero is written without a sign: a depth of 0 negated into a Z word (-0.0) must not read
// "Z-0". A value that rounds to zero from below keeps its minus sign.
inline float WithoutNegativeZero(float v) {
    return v == 0.0f ? 0.0f : v;
}

// The letter and Fixed's text of x with its zeros cut as CutFixedBefore cuts them, appended to
// out; false (nothing appended) where Fixed would ask printf.
// Inline: with its numbers known at the call it is as short as the plain format allows.
inline bool AppendNcFixedWord(std::string& out, std::string_view letter, double x, int decimals,
                              int zeros, bool pointGoes) {
    char text[32];
    char* const end = text + sizeof text;
    char* start = CutFixedBefore(end, x, decimals, zeros, pointGoes);
    if (!start) return false;
    // The letter goes in front of the text, so that both are appended at once.
    if (letter.size() <= static_cast<size_t>(start - text)) {
        start -= letter.size();
        letter.copy(start, letter.size());
    } else {
        out += letter;
    }
    out.append(start, static_cast<size_t>(end - start));
    return true;
}
// The room PutNcThousandthsWord needs after its letter (Fixed's text is at most 22 characters).
constexpr size_t kNcNumberRoom = 24;
// AppendNcFixedWord's characters of (letter, v, 3, 3, true) for a float: the plain format, which
// most controllers take and which the writer writes millions of, with the text of the
// thousandths taken from a table. Written from to on (letter.size() + kNcNumberRoom characters
// of room); returns its end, or nullptr (nothing written) where Fixed would ask printf.
char* PutNcThousandthsWord(char* to, std::string_view letter, float v);
// The same word appended to out; false (nothing appended) where Fixed would ask printf.
bool AppendNcThousandthsWord(std::string& out, std::string_view letter, float v);
// The value in one of the number formats (NfDefault, NfMicro, ...), appended to out.
void AppendNcNumberOfKind(std::string& out, int32_t kind, float v);

} // namespace vumo
