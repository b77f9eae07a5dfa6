/*
 * Turns a text of point coordinates into move and 3D line records and writes them as a vector
 * file. Each line goes through ParsePointLine, which takes up to three numbers and reports control
 * lines; ParsePointText then lets Breaks compare the point with the previous one to decide whether
 * a new path starts. A path break stays pending across lines until a complete point uses it up.
 * ImportPointTextFile wraps this with reading the text and writing the records.
 */
#include "relief/exchange/PointTextFile.h"

#include "relief/exchange/ExchangeBytes.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace vumo {

namespace {

constexpr float kSamePoint = 0.001f;

bool IsNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// The first run of number characters, converted; the line loses the run and the one character
// behind it.
bool ReadNumberToken(std::string_view& line, double& value) {
    // Anything before the number is passed over, so "X12.5" gives 12.5.
    size_t start = 0;
    while (start < line.size() && !IsNumberChar(line[start])) ++start;
    if (start >= line.size()) {
        line = {};
        return false;
    }
    size_t end = start;
    while (end < line.size() && IsNumberChar(line[end])) ++end;
    std::string_view run = line.substr(start, end - start);
    line.remove_prefix(std::min(end + 1, line.size()));
    // from_chars takes no leading plus, so "+5" is cut to "5"; "+-5" is left whole and fails to
    // convert.
    if (run.size() > 1 && run[0] == '+' && run[1] != '+' && run[1] != '-') run.remove_prefix(1);
    const auto r = std::from_chars(run.data(), run.data() + run.size(), value);
    // The whole run must convert: "1-2" is one run, conversion stops at the second sign, and the
    // token is refused.
    if (r.ec != std::errc() || r.ptr != run.data() + run.size() || !std::isfinite(value)) {
        value = 0;
        return false;
    }
    return true;
}

// X, Y and Z of a point line, scaled; control lines mark a break. Fewer than three numbers
// without a break is a bad line.
bool ParsePointLine(std::string_view line, const TPointTextRules& rules, float xyz[3],
                    bool& pathBreak, bool& bad) {
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    // Kept apart from pathBreak, which may still be set from an earlier line: only a marker on
    // this line excuses missing numbers.
    bool marked = false;
    if (line.substr(0, 6) == "NEWROW") {
        line.remove_prefix(6);
        marked = true;
    } else if (!line.empty() && line.front() == 'M') {
        // The two characters behind the M go as well, so that the digits of "M03" are not taken
        // for a coordinate.
        line.remove_prefix(std::min<size_t>(3, line.size()));
        marked = true;
    } else if (!line.empty() && line.front() == 'N') {
        line.remove_prefix(1);
    }
    if (marked) pathBreak = true;
    const float factors[3] = {rules.FactorX, rules.FactorY, rules.FactorZ};
    int k = 0;
    // Text behind the third number is ignored.
    while (!line.empty() && k < 3) {
        double v = 0;
        if (!ReadNumberToken(line, v)) break;
        xyz[k] = float(v * factors[k]);
        ++k;
    }
    if (k < 3 && !marked) bad = true;
    return k == 3;
}

bool Breaks(const TPointTextRules& rules, float px, float py, float x, float y) {
    if (rules.RowWise) {
        // The negated comparison makes a NaN difference a break as well.
        if (rules.Rule == 1) return !(std::fabs(y - py) < kSamePoint);
        return !(std::fabs(x - px) < kSamePoint);
    }
    // Rules 2 and 3 break when X falls or rises, 4 and 5 when Y does; equal values do not break.
    // Rule 1 ends in the default, so only control lines split its paths.
    switch (rules.Rule) {
    case 2:
        return !(px <= x);
    case 3:
        return x > px;
    case 4:
        return !(py <= y);
    case 5:
        return y > py;
    default:
        return false;
    }
}

} // namespace

TPointTextResult ParsePointText(std::string_view text, const TPointTextRules& rules,
                                std::vector<TVectorRecord>& records, TProgress& progress) {
    TPointTextResult result;
    records.clear();
    if (text.size() < 2) {
        result.Error = TPointTextError::TooShort;
        return result;
    }
    // With a rule outside these ranges, only points that follow a pending path break are recorded.
    const bool known =
        rules.RowWise ? rules.Rule == 1 || rules.Rule == 2 : rules.Rule >= 1 && rules.Rule <= 5;
    // Starts as true so that the first point opens a path.
    bool pathBreak = true, bad = false;
    float px = 0, py = 0;
    int64_t done = 0;
    const int64_t total = int64_t(text.size());
    progress.Begin(1000000);
    std::string line;
    TExchangeLines lines(text);
    while (lines.Next(line)) {
        // Empty lines and lines of blanks hold nothing.
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        // The 2 stands for a CR LF end. A text with bare LF ends is overcounted, which is why the
        // progress below is capped at the total.
        done += int64_t(line.size()) + 2;
        float xyz[3] = {};
        if (ParsePointLine(line, rules, xyz, pathBreak, bad)) {
            const float x = xyz[0], y = xyz[1], z = xyz[2];
            if (pathBreak) {
                records.push_back({11, x, y, 0});
                records.push_back({12, x, y, z});
                ++result.Paths;
                pathBreak = false;
                px = x, py = y;
            } else if (std::fabs(x - px) > kSamePoint || std::fabs(y - py) > kSamePoint) {
                if (known) {
                    if (Breaks(rules, px, py, x, y)) {
                        records.push_back({11, x, y, 0});
                        ++result.Paths;
                    }
                    records.push_back({12, x, y, z});
                }
                px = x, py = y;
            }
        }
        if (bad) {
            result.Error = TPointTextError::BadLine;
            break;
        }
        progress.Step(int32_t(std::min<int64_t>(done, total) * 1000000 / total));
        if (progress.Cancelled()) {
            result.Error = TPointTextError::Cancelled;
            break;
        }
    }
    // After an error only the counts go to 0; the records read so far stay in the vector, so
    // callers must go by Error.
    result.Records = result.Error == TPointTextError::None ? int32_t(records.size()) : 0;
    if (result.Error != TPointTextError::None) result.Paths = 0;
    return result;
}

TPointTextResult ImportPointTextFile(std::string_view textFile, std::string_view vectorFile,
                                     const TPointTextRules& rules, TProgress& progress) {
    TPointTextResult result;
    // These early returns come before Create, so an existing vector file is left untouched.
    if (FileSizeBytesQ(textFile) < 2) {
        result.Error =
            FileExistsQ(textFile) ? TPointTextError::TooShort : TPointTextError::CannotOpen;
        ResultCode = 0;
        return result;
    }
    std::string text;
    if (!ReadExchangeFile(textFile, text)) {
        result.Error = TPointTextError::CannotOpen;
        return result;
    }
    std::vector<TVectorRecord> records;
    result = ParsePointText(text, rules, records, progress);
    // Reached after a bad line or a cancel too: the vector file is then still created, with the
    // records read up to that point.
    TExchangeWriter out;
    if (!out.Create(vectorFile)) {
        result.Error = TPointTextError::WriteFailed;
        result.Records = result.Paths = 0;
        return result;
    }
    // The records go out as raw memory, so padding in the struct would change the file's layout.
    static_assert(sizeof(TVectorRecord) == 13);
    out.Write(records.data(), records.size() * sizeof(TVectorRecord));
    // An error from parsing takes precedence over a failed write.
    if (!out.Close() && result.Error == TPointTextError::None) {
        result.Error = TPointTextError::WriteFailed;
        result.Records = result.Paths = 0;
    }
    return result;
}

} // namespace vumo
