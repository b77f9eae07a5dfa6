// The Gerber NC drill import.
#include "exchange/EXCELLON.h"

#include <algorithm>
#include <string>

namespace vumo {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsCoordinateChar(char c) {
    return IsDigit(c) || c == '.';
}

// The next coordinate at or after i: a sign, three digits of whole millimetres and up to four of
// their fraction. A part that is no whole number gives 0.
double NextCoordinate(std::string_view line, size_t& i) {
    while (i < line.size() && !IsCoordinateChar(line[i]) && line[i] != '-' && line[i] != '+') ++i;
    double sign = 1;
    while (i < line.size() && (line[i] == '-' || line[i] == '+')) {
        if (line[i] == '-') sign = -sign;
        ++i;
    }
    const size_t start = i;
    while (i < line.size() && IsCoordinateChar(line[i])) ++i;
    const std::string_view run = line.substr(start, i - start);
    const std::string_view whole = run.substr(0, 3),
                           fraction = run.substr(std::min<size_t>(run.size(), 3), 4);
    const auto allDigits = [](std::string_view t) {
        return !t.empty() && std::all_of(t.begin(), t.end(), IsDigit);
    };
    if (!allDigits(whole) || !allDigits(fraction)) return 0;
    double value = std::stoi(std::string(whole));
    double scale = 0.1;
    for (char c : fraction) {
        value += (c - '0') * scale;
        scale /= 10;
    }
    return sign * value;
}

} // namespace

void ReadGerberDrillText(std::string_view text, int16_t highestLayer, TDrillImport& out) {
    out = TDrillImport{};
    out.Kind = DrillFileKindOf(text);
    if (out.Kind != TDrillFileKind::Drill) return;
    if (IsExcellonText(text)) {
        // This import puts the holes before any tool on layer 0, whatever the file.
        ReadExcellonText(text, highestLayer, out);
        out.Records.insert(out.Records.begin(), TVectorRecord{OpLayer, 0, 0, 0});
        return;
    }
    const int32_t highest = std::max<int16_t>(highestLayer, 0);
    bool header = true;
    out.Records.push_back(TVectorRecord{OpLayer, 0, 0, 0});
    ForEachDrillLine(text, [&](std::string_view line, int32_t) {
        size_t i = 1;
        switch (line[0]) {
        case '%':
            header = false;
            break;
        case 'T': {
            if (header) break;
            while (i < line.size() && !IsDigit(line[i])) ++i;
            int32_t n = 0;
            while (i < line.size() && IsDigit(line[i]) && n < 100000)
                n = n * 10 + (line[i++] - '0');
            const int32_t k = std::clamp(n - 1, 0, highest);
            out.Records.push_back(TVectorRecord{OpLayer, static_cast<float>(k), 0, 0});
            break;
        }
        case 'X': {
            const auto x = static_cast<float>(NextCoordinate(line, i));
            const auto y = static_cast<float>(NextCoordinate(line, i));
            out.Records.push_back(TVectorRecord{OpMove, x, y, 0});
            out.Records.push_back(TVectorRecord{OpLine, x, y, 0});
            ++out.Holes;
            break;
        }
        default:
            break; // "M" words and everything else
        }
    });
}

} // namespace vumo
