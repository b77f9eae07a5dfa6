#include "relief/exchange/MeasuredPointFiles.h"

#include "platform/Geometry.h"
#include "relief/exchange/ExchangeBytes.h"
#include "vectordata/QuietFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vumo {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsIntegerChar(char c) {
    return IsDigit(c) || c == '+' || c == '-';
}
bool IsDecimalChar(char c) {
    return IsIntegerChar(c) || c == '.';
}

// The first run of the set's characters; when none starts before the last character, the run
// starts at the last one (and is empty unless that one belongs to the set). The text loses the
// run and the separator behind it.
template <class InSet> std::string_view TakeRun(std::string_view& text, InSet inSet) {
    if (text.empty()) return {};
    size_t start = 0;
    while (start + 1 < text.size() && !inSet(text[start])) ++start;
    size_t end = start;
    while (end < text.size() && inSet(text[end])) ++end;
    const std::string_view run = text.substr(start, end - start);
    text.remove_prefix(std::min(end + 1, text.size()));
    return run;
}

// A sign of its own is part of the number ("+5"), but from_chars does not take "+".
std::string_view WithoutPlus(std::string_view run) {
    if (run.size() > 1 && run[0] == '+' && run[1] != '+' && run[1] != '-') run.remove_prefix(1);
    return run;
}

// The state of one text reader: the current and the previous point and whether the next point
// starts a path.
struct TPointState {
    float x = 0, y = 0, z = 0, px = 0, py = 0;
    bool newPath = true;
};

constexpr float kIblSamePoint = 0.0005f;

// A point of an IBL or MF line: a path's start, a line to it, or nothing when it did not move.
void PutIblPoint(TPointState& s, std::vector<TVectorRecord>& records) {
    if (s.newPath) {
        records.push_back({OpMove, s.x, s.y, 0});
        records.push_back({OpLine3D, s.x, s.y, s.z});
        s.newPath = false;
    } else if (std::fabs(s.x - s.px) > kIblSamePoint || std::fabs(s.y - s.py) > kIblSamePoint) {
        records.push_back({OpLine3D, s.x, s.y, s.z});
    }
    s.px = s.x, s.py = s.y;
}

// X, Y and the depth (given positive, kept negative) of the rest of an IBL or MF line.
void TakeIblNumbers(std::string_view text, TPointState& s) {
    float v[3];
    for (float& k : v) {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        k = float(TakeDecimal(text));
    }
    s.x = v[0], s.y = v[1], s.z = -v[2];
}

// Walks the lines still to come with progress and cancel; `handle` gets each non-empty line and
// says whether it counted towards the progress.
template <class Handle>
bool WalkLines(TExchangeLines& lines, size_t size, TProgress& progress, Handle handle) {
    int64_t done = int64_t(lines.Position());
    const int64_t total = std::max<int64_t>(int64_t(size), 1);
    std::string line;
    while (lines.Next(line)) {
        if (line.empty()) continue;
        if (handle(std::string_view(line))) done += int64_t(line.size()) + 2;
        progress.Step(int32_t(std::min(done, total) * 1000000 / total));
        if (progress.Cancelled()) return false;
    }
    return true;
}

// The end of a reader: no records after an error or a cancel.
TMeasureFileResult Finish(TMeasureFileResult r, bool whole, std::vector<TVectorRecord>& records) {
    if (!whole) r.Error = TMeasureFileError::Cancelled;
    if (r.Error != TMeasureFileError::None) records.clear();
    r.Records = int32_t(records.size());
    return r;
}

TMeasureFileResult ParseKuhlmann(std::string_view text, std::vector<TVectorRecord>& records,
                                 TProgress& progress, bool letters) {
    TMeasureFileResult r;
    records.clear();
    if (text.size() < 2) {
        r.Error = TMeasureFileError::TooShort;
        return r;
    }
    progress.Begin(1000000);
    TPointState s;
    TExchangeLines lines(text);
    const bool whole = WalkLines(lines, text.size(), progress, [&](std::string_view line) {
        const char c = line.front();
        if (letters) {
            if (c != 'm' && c != 'd') return false;
            if (c == 'm') s.newPath = true;
            line.remove_prefix(1);
        } else if (!IsDecimalChar(c)) {
            // A header or comment line: the points after it are a new path.
            s.newPath = true;
            return false;
        }
        TakeIblNumbers(line, s);
        PutIblPoint(s, records);
        return true;
    });
    return Finish(r, whole, records);
}

using TParser = TMeasureFileResult (*)(std::string_view, std::vector<TVectorRecord>&, TProgress&);

TMeasureFileResult ReadWith(TParser parse, std::string_view file, std::string_view lineFile,
                            TProgress& progress) {
    TMeasureFileResult r;
    std::vector<TVectorRecord> records;
    std::string text;
    if (FileSizeBytesQ(file) < 2) {
        r.Error = FileExistsQ(file) ? TMeasureFileError::TooShort : TMeasureFileError::CannotOpen;
        ResultCode = 0;
    } else if (!ReadExchangeFile(file, text)) {
        r.Error = TMeasureFileError::CannotOpen;
    } else {
        r = parse(text, records, progress);
    }
    if (!WriteLineRecordFile(lineFile, records) && r.Error == TMeasureFileError::None) {
        r.Error = TMeasureFileError::WriteFailed;
        r.Records = 0;
    }
    return r;
}

} // namespace

int32_t TakeMesInteger(std::string_view& text) {
    const std::string_view run = WithoutPlus(TakeRun(text, IsIntegerChar));
    int32_t value = 0;
    const auto c = std::from_chars(run.data(), run.data() + run.size(), value);
    if (run.empty() || c.ec != std::errc() || c.ptr != run.data() + run.size()) return 0;
    return value;
}

double TakeDecimal(std::string_view& text) {
    const std::string_view run = WithoutPlus(TakeRun(text, IsDecimalChar));
    double value = 0;
    const auto c =
        std::from_chars(run.data(), run.data() + run.size(), value, std::chars_format::fixed);
    if (run.empty() || c.ec != std::errc() || c.ptr != run.data() + run.size() ||
        !std::isfinite(value) || std::fabs(value) > 3.0e38)
        return 0;
    return value;
}

TMeasureFileResult ParseWinPcNcMes(std::string_view text, std::vector<TVectorRecord>& records,
                                   TProgress& progress) {
    TMeasureFileResult r;
    records.clear();
    if (text.size() < 2) {
        r.Error = TMeasureFileError::TooShort;
        return r;
    }
    TExchangeLines lines(text);
    std::string header;
    if (!lines.Next(header) || header.empty()) {
        r.Error = TMeasureFileError::NoHeader;
        return r;
    }
    // Nine integers; the last three are the steps and the Z reference in thousandths of a mm.
    std::string_view h = header;
    int64_t n[9];
    for (int64_t& k : n) k = TakeMesInteger(h);
    const int64_t stepX = n[6], stepY = n[7], zReference = n[8];
    r.StepX = float(double(stepX) * 0.001);
    r.StepY = float(double(stepY) * 0.001);
    r.ZReference = float(double(zReference) * 0.001);
    progress.Begin(1000000);
    // The point in thousandths of a mm, so that "moved by more than 0.001" is exact.
    int64_t x = 0, y = 0, z = 0, px = 0, py = 0;
    bool first = true;
    const auto mm = [](int64_t units) { return float(double(units) * 0.001); };
    const bool whole = WalkLines(lines, text.size(), progress, [&](std::string_view w) {
        while (!w.empty()) {
            const char c = w.front();
            w.remove_prefix(1);
            // Blanks and anything else that begins no coordinate (a tab, another letter, the
            // digits behind a decimal point) are passed over one character at a time.
            if (c == 'X')
                x = TakeMesInteger(w);
            else if (c == 'Y')
                y = TakeMesInteger(w);
            else if (c == 'Z')
                z = zReference - TakeMesInteger(w);
        }
        const int64_t dx = std::llabs(x - px), dy = std::llabs(y - py);
        if (first) {
            records.push_back({OpMove, mm(x), mm(y), 0});
            records.push_back({OpLine3D, mm(x), mm(y), mm(z)});
            first = false;
        } else if (dx > 1 || dy > 1) {
            if (double(dx) > 1.9 * double(stepX) || double(dy) > 1.9 * double(stepY))
                records.push_back({OpMove, mm(x), mm(y), 0});
            records.push_back({OpLine3D, mm(x), mm(y), mm(z)});
        }
        px = x, py = y;
        return true;
    });
    return Finish(r, whole, records);
}

TMeasureFileResult ParseKuhlmannIbl(std::string_view text, std::vector<TVectorRecord>& records,
                                    TProgress& progress) {
    return ParseKuhlmann(text, records, progress, false);
}

TMeasureFileResult ParseKuhlmannMf(std::string_view text, std::vector<TVectorRecord>& records,
                                   TProgress& progress) {
    return ParseKuhlmann(text, records, progress, true);
}

TMeasureFileResult ReadWinPcNcMesFile(std::string_view mesFile, std::string_view lineFile,
                                      TProgress& progress) {
    return ReadWith(ParseWinPcNcMes, mesFile, lineFile, progress);
}

TMeasureFileResult ReadKuhlmannIblFile(std::string_view file, std::string_view lineFile,
                                       TProgress& progress) {
    return ReadWith(ParseKuhlmannIbl, file, lineFile, progress);
}

TMeasureFileResult ReadKuhlmannMfFile(std::string_view file, std::string_view lineFile,
                                      TProgress& progress) {
    return ReadWith(ParseKuhlmannMf, file, lineFile, progress);
}

bool WriteLineRecordFile(std::string_view lineFile, const std::vector<TVectorRecord>& records) {
    static_assert(sizeof(TVectorRecord) == 13);
    TExchangeWriter out;
    if (!out.Create(lineFile)) return false;
    for (size_t k = 0; k < records.size(); k += kLineRecordBuffer) {
        const size_t n = std::min(kLineRecordBuffer, records.size() - k);
        out.Write(records.data() + k, n * sizeof(TVectorRecord));
    }
    return out.Close();
}

std::vector<TVectorRecord> ChainDxfSupportPoints(const std::vector<TVectorRecord>& source,
                                                 float pitchX, float pitchY) {
    std::vector<TVectorRecord> target;
    target.reserve(source.size());
    const float reach = 2 * std::sqrt(pitchX * pitchX + pitchY * pitchY);
    const auto put = [&](uint8_t op, const TVectorRecord& p) {
        target.push_back({op, p.X, p.Y, -p.Z});
    };
    bool supportDue = false, havePrevious = false, newChain = true;
    TVectorRecord previous{};
    for (const TVectorRecord& r : source) {
        if (r.Op == OpMove) {
            supportDue = true;
            continue;
        }
        if ((r.Op != OpLine && r.Op != OpLine3D) || !supportDue) continue;
        supportDue = false;
        if (havePrevious) {
            if (!(DistanceXY(previous, r) < reach)) {
                newChain = true;
            } else {
                if (newChain) {
                    put(OpMove, previous);
                    put(OpLine3D, previous);
                    newChain = false;
                }
                put(OpLine3D, r);
            }
        }
        previous = r;
        havePrevious = true;
    }
    return target;
}

} // namespace vumo
