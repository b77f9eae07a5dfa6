// Sign series: the settings, the running number, the list lines and the generation.
#include "text/SerText.h"

#include "text/PlainText.h"
#include "text/TextViewer.h"
#include "vectordata/TextLineStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

// Lays a series of signs out on a work area and fills a text line set with their lines, numbering
// them or feeding them from a list. GenerateSeriesSigns drives it: it takes the sign rectangles in
// order, readies the slot texts of each sign and has SetOneSign place and measure them. One
// TSeriesRun passes through all the steps and carries the counter, the read position in the list
// and the tally of lines that are too wide, so signs must be made in order. The line template is
// kept in the settings as raw bytes and copied out whenever it is needed.
TTextLine SeriesTemplate(const TSeriesSettings& s) {
    TTextLine l;
    std::memcpy(static_cast<void*>(&l), s.Template, sizeof s.Template);
    ClearTextLineExtra(l.Frame);
    return l;
}

void SetSeriesTemplate(TSeriesSettings& s, const TTextLine& line) {
    std::memcpy(s.Template, static_cast<const void*>(&line), sizeof s.Template);
}

// A pitch of zero or more is in tenths of the text height, a negative one is a fixed gap between
// lines. With height 4 and 3 lines, pitch 15 gives 4 + 2 * 6 = 16 and pitch -1 gives 4 + 2 * 5 =
// 14. Zero lines count as one.
float SeriesBlockHeight(const TTextLine& t, int32_t n) {
    const float h = t.Height, p = t.LinePitch;
    const auto more = static_cast<float>(std::max(0, n - 1));
    return p >= 0 ? h + more * h * p / 10 : h + more * (h - p);
}

bool SeriesLinesFit(const TSeriesSettings& s) {
    // The margins are percentages of the sign height, so a height of 50 with 10 and 10 leaves 40.
    const float inner = s.Height - s.Height * (s.MarginBottom + s.MarginTop) / 100;
    return inner >= SeriesBlockHeight(SeriesTemplate(s), s.LinesPerSign);
}

std::vector<TSeriesRect> SeriesSignPositions(const TSeriesSettings& s, const TAreaRect& wa) {
    std::vector<TSeriesRect> out;
    const float stepX = s.Width + s.GapX, stepY = s.Height + s.GapY;
    // Keeps the divisions below from a zero step; a negative gap is accepted as long as the step
    // stays positive.
    if (stepX <= 0 || stepY <= 0) return out;
    const float waW = wa.upperRight.X - wa.lowerLeft.X, waH = wa.upperRight.Y - wa.lowerLeft.Y;
    // At most the 900 signs of a series in each direction, whatever the sizes say.
    auto whole = [](double n) {
        n = std::floor(n);
        // The limit is applied while the value is still a double, because casting one that is out
        // of range is undefined. NaN and infinity become 0, which yields no signs.
        return std::isfinite(n) && n > 0 ? static_cast<int32_t>(std::min(n, 900.0)) : 0;
    };
    const int32_t cols = whole(double(waW) / stepX), rows = whole(double(waH) / stepY);
    for (int32_t b = 0; b < rows; ++b)
        for (int32_t e = 0; e < cols; ++e) {
            TSeriesRect r;
            r.Left = wa.lowerLeft.X + static_cast<float>(e) * stepX;
            // Rows count up from the lower edge or down from the upper one. Going up, the gap lies
            // below each sign: with height 20 and gap 2 the first sign runs from 2 to 22.
            r.Top = s.BottomUp ? wa.lowerLeft.Y + static_cast<float>(b + 1) * stepY
                               : wa.upperRight.Y - static_cast<float>(b) * stepY;
            r.Right = r.Left + s.Width;
            r.Bottom = r.Top - s.Height;
            out.push_back(r);
        }
    return out;
}

int32_t SeriesNumberStep(const TTextHeader& header) {
    const int32_t step = header.SerialNumber;
    // A zero or out-of-range step falls back to 1; a negative step within the range counts down.
    return step == 0 || step > 100000 || step < -100000 ? 1 : step;
}

// Rewrites the number behind the first marker in the line. The marker itself stays, so the next
// call on the same text finds it again and goes on from the number written here.
void ApplyRunningNumber(std::string& line, char m, TSeriesRun& run, bool increment) {
    const size_t at = line.find(m);
    if (at == std::string::npos) return;
    size_t end = at + 1;
    while (end < line.size()) {
        const char c = line[end];
        // A marker that is itself a digit ends the number instead of becoming part of it.
        const bool digit = c >= '0' && c <= '9' && c != m;
        if (!digit && c != '-' && c != '+') break;
        ++end;
    }
    const std::string runText = line.substr(at + 1, end - at - 1);
    size_t digits = 0;
    for (char c : runText)
        if (c >= '0' && c <= '9') ++digits;
    if (!runText.empty()) {
        char* stop = nullptr;
        const long long v = std::strtoll(runText.c_str(), &stop, 10);
        // Text that does not parse as a whole, such as "5-3" or a lone "+", and values beyond 32
        // bits count as 0.
        const bool valid = stop && *stop == '\0' && v >= INT32_MIN && v <= INT32_MAX;
        const auto value = valid ? static_cast<int32_t>(v) : 0;
        run.Counter = value;
        const bool sign = runText[0] == '-' || runText[0] == '+';
        run.Width = value > 0 ? static_cast<int32_t>(runText.size() - (sign ? 1 : 0)) : 1;
        if (increment) run.Counter += run.Step;
    } else {
        // A bare marker goes on from the shared counter whatever the increment flag says. With
        // step 1, "#5" followed by two bare "#" gives 5, 6, 7.
        run.Counter += run.Step;
    }
    std::string number = std::to_string(run.Counter);
    if (static_cast<int32_t>(number.size()) < run.Width)
        number.insert(0, static_cast<size_t>(run.Width) - number.size(), ' ');
    // Positive numbers are padded with zeros to the width they were written in: "#007" with an
    // increment of 1 becomes "  8" and then "#008".
    if (run.Counter > 0)
        for (size_t i = 0; i + 1 < number.size(); ++i)
            if (number[i] == ' ') number[i] = '0';
    // A value of 0 sets the width to 1, so the digit count restores the length: "#000" stays "000"
    // and counts on to "001".
    if (number.size() < digits) number.insert(0, digits - number.size(), '0');
    line = line.substr(0, at + 1) + number + line.substr(end);
}

// Each marker takes the next list line. Lines starting with ".." are skipped, another line
// starting with "." is used up and gives an empty text, and so does an exhausted list. An inserted
// text may hold the marker again; the loop still ends, since either the list runs out or the
// length limit is reached.
void InsertListLines(std::string& line, char marker, const std::vector<std::string>& list,
                     TSeriesRun& run) {
    for (;;) {
        const size_t at = line.find(marker);
        if (at == std::string::npos || line.size() >= kSeriesTextMax) return;
        std::string text;
        while (run.ListAt < list.size()) {
            const std::string& next = list[run.ListAt++];
            if (next.compare(0, 2, "..") == 0) continue;
            if (!next.empty() && next[0] == '.') break;
            text = next;
            break;
        }
        line = line.substr(0, at) + text + line.substr(at + 1);
    }
}

namespace {
// The next lines of the list into the slots: control lines are no texts, ".p" ends the sign.
void ReadSignSlots(const std::vector<std::string>& list, TSeriesRun& run, int32_t lines,
                   std::string (&slots)[kSeriesSlots]) {
    for (std::string& slot : slots) slot.clear();
    int32_t filled = 0;
    while (filled < lines && run.ListAt < list.size()) {
        const std::string& next = list[run.ListAt++];
        if (!next.empty() && next[0] == '.') {
            if (next.size() >= 2 && (next[1] == 'p' || next[1] == 'P')) break;
            continue;
        }
        // An empty list line uses up a slot too. The caller keeps the line count within
        // kSeriesSlots.
        slots[filled++] = next.substr(0, kSeriesTextMax);
    }
}

void RemoveAll(std::string& s, char c) {
    s.erase(std::remove(s.begin(), s.end(), c), s.end());
}

void SetOneSign(const TSeriesSettings& s, const TSeriesRect& r, std::string (&slots)[kSeriesSlots],
                bool insertList, const std::vector<std::string>& list, TSeriesRun& run,
                TTextLineSet& set) {
    const TTextLine tpl = SeriesTemplate(s);
    const int32_t lines = std::clamp<int32_t>(+s.LinesPerSign, 1, kSeriesSlots);
    int32_t n = 0;
    for (int32_t j = 0; j < lines; ++j)
        if (!slots[j].empty()) ++n;
    // Without any text the sign takes nothing from the list and adds no lines, though the caller
    // still counts it and draws its border.
    if (n == 0) return;
    const float w = s.Width, hgt = s.Height;
    const float il = r.Left + w * s.MarginLeft / 100, ir = r.Right - w * s.MarginRight / 100;
    const float ib = r.Bottom + hgt * s.MarginBottom / 100, it = r.Top - hgt * s.MarginTop / 100;
    const float h = tpl.Height, p = tpl.LinePitch;
    const float block = SeriesBlockHeight(tpl, n);
    const int vertical = tpl.Alignment & 192, horizontal = tpl.Alignment & 63;
    // The start value lies one height above the first line, as the loop subtracts h before placing
    // it. With inner edges 0 and 20, height 4, pitch 15 and two lines, the block is 10: 64 puts
    // the lines at 6 and 0, 192 at 20 and 14, anything else at 13 and 7, evenly about the middle.
    float y = vertical == 64 ? ib + block : vertical == 192 ? it + h : (ib + it + block + h) / 2;
    const float x = horizontal == 12 ? il : horizontal == 18 ? ir : (il + ir) / 2;
    bool first = true;
    for (int32_t j = 0; j < lines; ++j) {
        if (slots[j].empty()) continue;
        std::string text = slots[j].substr(0, kSeriesTextMax);
        if (insertList) InsertListLines(text, static_cast<char>(s.ListMarker), list, run);
        // Markers come out only now, after the list texts are in, so those lose theirs as well.
        // The slots keep their markers for the numbering of the next sign.
        RemoveAll(text, static_cast<char>(s.NumberMarker));
        RemoveAll(text, static_cast<char>(s.ListMarker));
        if (text.size() > kSeriesTextMax) text.resize(kSeriesTextMax);
        y -= first ? h : (p >= 0 ? p * h / 10 : h - p);
        first = false;
        TTextLine l = tpl;
        l.X = x, l.Y = y;
        l.Text = text;
        ClearTextLineExtra(l.Frame);
        if (!text.empty()) {
            ComputeTextLineFrame(set.Header, l, l.Frame, 13, 0, false);
            // The distance between the two frame points is the text width even when the line is
            // rotated.
            const float fw = std::hypot(l.Frame.P2X - l.Frame.P1X, l.Frame.P2Y - l.Frame.P1Y);
            const float inner = ir - il;
            if (fw > inner) {
                ++run.TooWide;
                run.WorstRatio = std::max(run.WorstRatio, (fw + 0.001f) / inner);
            }
        }
        // A single space holds its place in the block, since y has already moved, but adds no
        // line.
        if (text == " ") continue;
        if (set.Lines.size() < static_cast<size_t>(kMaxTextLines)) set.Lines.push_back(l);
    }
}
} // namespace

// The header must be filled in beforehand, as it supplies the number step and is used to measure
// the texts. Existing lines are discarded.
TSeriesResult GenerateSeriesSigns(const TSeriesSettings& s, int mode,
                                  const std::vector<std::string>& list, const TAreaRect& workArea,
                                  TTextLineSet& set) {
    TSeriesResult out;
    TSeriesRun run;
    run.Step = SeriesNumberStep(set.Header);
    set.Lines.clear();
    const auto positions = SeriesSignPositions(s, workArea);
    const int32_t wanted = std::clamp<int32_t>(+s.SignCount, 1, 900);
    const int32_t lines = std::clamp<int32_t>(+s.LinesPerSign, 1, kSeriesSlots);
    const char m = static_cast<char>(s.NumberMarker);
    std::string slots[kSeriesSlots];
    std::string templateSlots[kSeriesSlots];
    // The template uses up the first list lines; list markers then draw from those that follow. In
    // modes other than 1 and 2 the template stays empty and only rectangles and borders result.
    if (mode == 2) ReadSignSlots(list, run, lines, templateSlots);
    for (const TSeriesRect& r : positions) {
        if (run.Made >= wanted) break;
        if (mode == 1) {
            // The first sign is made even from an empty list; later ones need a list line left.
            if (run.Made > 0 && run.ListAt >= list.size()) break;
            ++run.Made;
            ReadSignSlots(list, run, lines, slots);
            for (int32_t j = 0; j < lines; ++j) ApplyRunningNumber(slots[j], m, run, false);
            SetOneSign(s, r, slots, false, list, run, set);
        } else {
            // Must be read before Made goes up, so that the first sign shows the number as
            // written: "#7" with step 1 gives 7, 8, 9.
            const bool increment = run.Made > 0;
            ++run.Made;
            for (int32_t j = 0; j < lines; ++j)
                ApplyRunningNumber(templateSlots[j], m, run, increment);
            for (int32_t j = 0; j < kSeriesSlots; ++j) slots[j] = templateSlots[j];
            SetOneSign(s, r, slots, true, list, run, set);
        }
        out.Signs.push_back(r);
        const auto b = SignBorderRecords(s.BorderStyle, r.Left, r.Bottom, r.Right, r.Top);
        out.Borders.insert(out.Borders.end(), b.begin(), b.end());
    }
    set.Header.LineCount = static_cast<int16_t>(set.Lines.size());
    out.Made = run.Made;
    out.TooWide = run.TooWide;
    out.WorstRatio = run.WorstRatio;
    return out;
}

std::vector<std::string> SplitSeparatedLines(const std::vector<std::string>& lines, char separator,
                                             int32_t& dropped) {
    std::vector<std::string> out;
    dropped = 0;
    for (const std::string& line : lines) {
        // Spreadsheets pad their rows with empty cells: only fields with a text count as lost.
        int32_t field = 0;
        bool text = false;
        for (char c : line) {
            if (c == separator) {
                if (text && field >= kMaxSeparatedFields) ++dropped;
                ++field;
                text = false;
            } else {
                text = true;
            }
        }
        // The last field has no separator after it and is checked here. With a limit of 3,
        // "a;b;c;;d" counts one dropped field, the "d".
        if (text && field >= kMaxSeparatedFields) ++dropped;
        for (std::string& p : SplitAtChar(line, separator)) out.push_back(std::move(p));
    }
    return out;
}

} // namespace vumo
