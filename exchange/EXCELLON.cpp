// The Excellon drill import and the file side of both drill imports.
#include "exchange/EXCELLON.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "platform/DefaultRecords.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "vectordata/LayerFiles.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace vumo {

namespace {

// A text shorter than the head never matches: substr stops at the end of the text and the
// comparison then fails.
bool StartsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

// The next run of number characters at or after i; i moves behind it.
std::string_view NextNumber(std::string_view line, size_t& i) {
    while (i < line.size() && !IsNumberChar(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && IsNumberChar(line[i])) ++i;
    return line.substr(start, i - start);
}

// Accepts a number only when the whole text is used up, so "1.2.3" fails. The limit of 1.0e9 also
// keeps the result within int32_t, which the cast for the tool number relies on. On failure v may
// already have been changed, so callers must look at the result first.
bool ToDouble(std::string_view t, double& v) {
    // from_chars does not take a leading plus sign.
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return !t.empty() && ec == std::errc() && end == t.data() + t.size() && std::isfinite(v) &&
           std::fabs(v) < 1.0e9;
}

// Turns the lines of one drill file into vector records. Unit, digit format, header state, route
// mode and the last position carry over from line to line, so one reader must get all lines of a
// file in order. It writes straight into the TDrillImport it was given, which has to outlive it.
class TExcellonReader {
  public:
    // A negative highest layer counts as 0, so the layer number that Tool works out can't fall
    // below 0.
    TExcellonReader(int16_t highest, TDrillImport& out)
        : highest_(std::max<int16_t>(highest, 0)), out_(out) {}

    // Walks through the commands of one line from left to right. A branch that uses continue lets
    // further commands follow on the same line, as in "G00X1.0Y2.0"; one that uses break drops the
    // rest. A hole is added only at the end, when both coordinates have been read.
    void Line(std::string_view line, int32_t number) {
        size_t i = 0;
        bool given = false, first = true, slot = false;
        // The first command may be a single character, as with "%". Later on, one left-over
        // character can't hold a command with its number and is not looked at.
        while (i < line.size() && (first || line.size() - i >= 2)) {
            first = false;
            const std::string_view rest = line.substr(i);
            const char c = rest[0];
            if (c == '%') {
                header_ = false;
                break;
            }
            // Has to come before the test for 'M', which would otherwise take METRIC for an M
            // code.
            if (StartsWith(rest, "METRIC") || StartsWith(rest, "INCH")) {
                Units(rest);
                break;
            }
            if (c == 'M') {
                ++i;
                double m = 0;
                if (ToDouble(NextNumber(line, i), m)) {
                    if (m == 71) SetUnit(false);
                    if (m == 72) SetUnit(true);
                    if (m == 95) header_ = false; // the end of the header
                    // The router goes down: a slot from the point that G00 moved to.
                    if (m == 15) {
                        Slot(route_ && routeStart_ > 0 ? routeStart_ : number);
                        routeStart_ = 0;
                    }
                }
                break;
            }
            if (c == 'G') {
                ++i;
                double g = -1;
                if (!ToDouble(NextNumber(line, i), g)) break;
                if (g >= 0 && g <= 3) {
                    // Route mode: the coordinates are the router's moves, no holes.
                    route_ = true;
                    if (g == 0) routeStart_ = number;
                    continue;
                }
                if (g == 5) {
                    route_ = false; // back to drilling
                    continue;
                }
                if (g == 85) {
                    // A slot drilled from the point before G85 to the point after it.
                    slot = true;
                    // The coordinates after G85 are still read, so that the position is right for
                    // the next line, but the slot flag keeps them from becoming a hole.
                    Slot(number);
                    continue;
                }
                break; // other G codes (absolute, zero set ...): the rest of the line is ignored
            }
            if (c == 'T') {
                // In the header a line such as "T1C0.8" defines a tool and must not switch the
                // layer.
                if (header_) break;
                ++i;
                double n = 0;
                if (ToDouble(NextNumber(line, i), n)) Tool(static_cast<int32_t>(n));
                continue;
            }
            if (c == 'X' || c == 'Y') {
                ++i;
                const double v = Coordinate(NextNumber(line, i));
                (c == 'X' ? x_ : y_) = v;
                given = true;
                continue;
            }
            if (c == ';') {
                Comment(rest);
                break;
            }
            break; // "I" and every other command: the rest of the line is ignored
        }
        // One coordinate is enough, since the other keeps its last value: "X1.0Y2.0" followed by
        // "Y3.0" gives holes at 1.0/2.0 and 1.0/3.0.
        if (given && !route_ && !slot) Hole();
    }

  private:
    // Also puts the digit format back to the default of the unit, 2.4 for inch and 3.3 for metric.
    // A format given on the same line must therefore be applied after this call. The zero
    // alignment stays as it was.
    void SetUnit(bool inch) {
        inch_ = inch;
        integers_ = inch ? 2 : 3;
        decimals_ = inch ? 4 : 3;
    }
    // METRIC or INCH with their options: LZ (leading zeros kept, so trailing ones may be left
    // out), TZ (trailing zeros kept) and the number format.
    void Units(std::string_view rest) {
        SetUnit(StartsWith(rest, "INCH"));
        size_t start = rest.find(',');
        while (start != std::string_view::npos) {
            const size_t end = rest.find(',', start + 1);
            const std::string_view option =
                rest.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
            if (option == "LZ") leftAligned_ = true;
            if (option == "TZ") leftAligned_ = false;
            const size_t point = option.find('.');
            // Only a pattern of zeros and a point counts as a format: "000.00" has its point at 3
            // and a size of 6, which gives 3 integer and 2 decimal digits.
            if (point != std::string_view::npos && option.find_first_not_of("0.") == option.npos) {
                integers_ = static_cast<int>(point);
                decimals_ = static_cast<int>(option.size() - point - 1);
            }
            start = end;
        }
    }
    // ";FILE_FORMAT=3:3" gives the digits before and after the point.
    void Comment(std::string_view rest) {
        const size_t at = rest.find("FILE_FORMAT=");
        if (at == std::string_view::npos) return;
        const std::string_view f = rest.substr(at + 12);
        if (f.size() >= 3 && f[0] >= '0' && f[0] <= '9' && f[1] == ':' && f[2] >= '0' &&
            f[2] <= '9')
            integers_ = f[0] - '0', decimals_ = f[2] - '0';
    }

    // Gives the coordinate in millimetres. A number with a point is taken as written; without one,
    // the digit format decides where the point belongs. Text that isn't a number gives 0.
    double Coordinate(std::string_view t) const {
        const double unit = inch_ ? 25.4 : 1.0;
        double v = 0;
        if (t.find('.') != std::string_view::npos) return ToDouble(t, v) ? v * unit : 0;
        if (!ToDouble(t, v)) return 0;
        // The sign takes no place in the digit format, so it must not count as a digit.
        size_t digits = t.size();
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) --digits;
        // Leading zeros kept: the digits stand from the left of the format; trailing zeros
        // kept: from its right.
        const int exponent = leftAligned_ ? integers_ - static_cast<int>(digits) : -decimals_;
        // In inch 2.4, "0125" with leading zeros kept has 4 digits, so the exponent is 2 - 4 = -2
        // and the value 1.25 inch or 31.75 mm. With trailing zeros kept, "12500" and the exponent
        // -4 give the same.
        return v * std::pow(10.0, exponent) * unit;
    }

    // Each tool gets a layer of its own, counted from 0: T1 goes to layer 0. Tools beyond the
    // highest layer share that last one, and numbers below 1 change nothing.
    void Tool(int32_t n) {
        if (n < 1) return;
        const int32_t k = std::min<int32_t>(n - 1, highest_);
        out_.Records.push_back(TVectorRecord{OpLayer, static_cast<float>(k), 0, 0});
    }

    // Counts every slot but keeps only the first line numbers. SlotsLeftOutText compares the two
    // to see whether lines are missing from its list.
    void Slot(int32_t line) {
        ++out_.Slots;
        if (out_.SlotLines.size() < kSlotLinesKept) out_.SlotLines.push_back(line);
    }

    // A hole is stored as a move and a line to the same point, a line of length zero on the layer
    // chosen last.
    void Hole() {
        const auto x = static_cast<float>(x_), y = static_cast<float>(y_);
        out_.Records.push_back(TVectorRecord{OpMove, x, y, 0});
        out_.Records.push_back(TVectorRecord{OpLine, x, y, 0});
        ++out_.Holes;
    }

    int16_t highest_;
    TDrillImport& out_;
    // Without INCH or METRIC the format's default holds: inch, 2.4 digits.
    bool header_ = true, inch_ = true, leftAligned_ = false, route_ = false;
    int integers_ = 2, decimals_ = 4;
    // 0 means that no G00 is waiting for its M15; line numbers start at 1.
    int32_t routeStart_ = 0; // the line of the last G00
    double x_ = 0, y_ = 0;
};

// Names the slots that were left out: how many, and the lines where the first ones begin.
Str255 SlotsLeftOutText(const TDrillImport& r) {
    // Two kept lines out of five slots read " 12, 40 ...".
    std::string lines;
    for (const int32_t n : r.SlotLines) lines += (lines.empty() ? " " : ", ") + std::to_string(n);
    if (r.Slots > static_cast<int32_t>(r.SlotLines.size())) lines += " ...";
    return Str255(GetText(4650, -39).str() + " " + std::to_string(r.Slots) + "\r\n" +
                  GetText(4651, -39).str() + lines);
}

} // namespace

// Calls f for each line that isn't empty after its leading blanks are removed, so f may read
// line[0] unchecked. CR, LF and CR LF each end one line. Empty lines are not passed on but still
// count, which keeps the numbers equal to those in an editor. Only the first 255 characters of a
// line are used.
void ForEachDrillLine(std::string_view text,
                      const std::function<void(std::string_view, int32_t)>& f) {
    size_t pos = 0;
    int32_t number = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, std::min<size_t>(end - pos, 255));
        pos = end + 1;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++pos;
        if (number < INT32_MAX) ++number;
        while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
        if (!line.empty()) f(line, number);
    }
}

// A single matching line anywhere in the text is enough. Parameter blocks outweigh draw codes,
// because a file with both is RS-274X.
TDrillFileKind DrillFileKindOf(std::string_view text) {
    bool parameters = false, artwork = false;
    ForEachDrillLine(text, [&](std::string_view line, int32_t) {
        const auto upper = [&](size_t k) {
            return k < line.size() && line[k] >= 'A' && line[k] <= 'Z';
        };
        // "%FSLAX24Y24*%": a parameter block; a drill file's "%" stands alone.
        if (line[0] == '%' && upper(1) && upper(2) && line.find('*') != line.npos)
            parameters = true;
        // "X1000Y2000D01*": a draw, move or flash, which no drill file holds.
        if (line[0] != ';')
            for (const std::string_view code : {"D01*", "D02*", "D03*", "D1*", "D2*", "D3*"})
                if (line.find(code) != line.npos) artwork = true;
    });
    if (parameters) return TDrillFileKind::GerberRs274X;
    return artwork ? TDrillFileKind::GerberRs274D : TDrillFileKind::Drill;
}

// Looks for one line that marks the text as Excellon: a unit command, a tool with its diameter, an
// X coordinate with a decimal point, or a line that begins with Y.
bool IsExcellonText(std::string_view text) {
    bool excellon = false;
    ForEachDrillLine(text, [&](std::string_view line, int32_t) {
        const auto digit = [&](size_t k) {
            return k < line.size() && line[k] >= '0' && line[k] <= '9';
        };
        switch (line[0]) {
        case 'M':
            // M71, M72: metric or inch, but not M710.
            if (StartsWith(line, "METRIC") ||
                ((StartsWith(line, "M71") || StartsWith(line, "M72")) && !digit(3)))
                excellon = true;
            break;
        case 'I':
            if (StartsWith(line, "INCH")) excellon = true;
            break;
        case 'T': {
            size_t k = 1;
            while (digit(k)) ++k;
            if (k > 1 && k < line.size() && line[k] == 'C') excellon = true; // T1C0.8
            break;
        }
        case 'X':
            if (line.find('.') != line.npos) excellon = true;
            break;
        case 'Y':
            excellon = true;
            break;
        default:
            break;
        }
    });
    return excellon;
}

// Whatever out held before is discarded. Gerber artwork leaves only Kind set, with no records, and
// the caller has to check Kind before it uses the rest.
void ReadExcellonText(std::string_view text, int16_t highestLayer, TDrillImport& out) {
    out = TDrillImport{};
    out.Kind = DrillFileKindOf(text);
    if (out.Kind != TDrillFileKind::Drill) return;
    TExcellonReader reader(highestLayer, out);
    ForEachDrillLine(text,
                     [&](std::string_view line, int32_t number) { reader.Line(line, number); });
}

// Both drill imports end up here; gerber only selects the reader. Artwork is refused with a
// message before anything is appended to the target. PendingErrorCode is reset first, so that an
// earlier error isn't taken for one of this import.
void ImportDrillFile(std::string_view file, std::string_view target, bool gerber) {
    PendingErrorCode = Code(ErrorCode::None);
    std::string bytes;
    if (!LoadImportFileOrTell(file, bytes)) {
        return;
    }
    TDrillImport result;
    if (gerber)
        ReadGerberDrillText(bytes, LayerFiles.HighestLayer, result);
    else
        ReadExcellonText(bytes, LayerFiles.HighestLayer, result);
    if (result.Kind != TDrillFileKind::Drill) {
        const char* what =
            result.Kind == TDrillFileKind::GerberRs274X ? " (RS-274X)," : " (RS-274-D),";
        ShowInfo(Str255(GetText(4652, -39).str() + what + "\r\n" + GetText(4653, -39).str()));
        PendingErrorCode = Code(ErrorCode::Cancelled);
        return;
    }
    if (!AppendImportedRecords(target, result.Records))
        PendingErrorCode = Code(ErrorCode::Cancelled);
    FinishImport();
    // The import goes through without the slots, so the user is told which lines to look at.
    if (result.Slots > 0) ShowInfo(SlotsLeftOutText(result));
}

void ImportExcellon(std::string_view target) {
    const Str255 name = ChooseFileInGroupFolder(50, ".NCD", 0, 0);
    // An empty name means no file was chosen; nothing is imported and PendingErrorCode stays
    // untouched.
    if (!name.Empty()) ImportDrillFile(name.view(), target, false);
}

// Unlike ImportExcellon, which gets its target from the caller, this one adds to the current layer
// file.
void ImportGerberDrill() {
    const Str255 name = ChooseFileInGroupFolder(50, ".NCD", 0, 0);
    if (!name.Empty()) ImportDrillFile(name.view(), CurrentLayerFileName().view(), true);
}

} // namespace vumo
