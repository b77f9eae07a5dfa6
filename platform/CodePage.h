// The program's own code page: the Windows code page with eleven characters at their DOS
// positions (umlauts, sharp s, degree, plus-minus, superscript two, pilcrow).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vumo {

constexpr uint8_t kAnsiDosPairs[11][2] = {
    {176, 248}, {177, 241}, {178, 253}, {182, 227}, {196, 142}, {214, 153},
    {220, 154}, {223, 225}, {228, 132}, {246, 148}, {252, 129},
};

constexpr uint8_t MapAnsiToDos(uint8_t c) {
    for (const auto& p : kAnsiDosPairs)
        if (p[0] == c) return p[1];
    return c;
}
constexpr uint8_t MapDosToAnsi(uint8_t c) {
    for (const auto& p : kAnsiDosPairs)
        if (p[1] == c) return p[0];
    return c;
}

inline std::string DosToAnsiText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(MapDosToAnsi(static_cast<uint8_t>(c)));
    return out;
}
inline std::string AnsiToDosText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(MapAnsiToDos(static_cast<uint8_t>(c)));
    return out;
}

} // namespace vumo
