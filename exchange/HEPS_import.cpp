// The AI and EPS import: a line reader of the path operators of Illustrator and EPS files.
#include "exchange/HEPS.h"

#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "platform/DefaultRecords.h"
#include "platform/Geometry.h"
#include "platform/HMessages.h"
#include "platform/SharedDialogs.h"
#include "state/ErrorCodes.h"
#include "vectordata/LayerFiles.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vumo {

namespace {

// Counts the numbers waiting on one line. The 51st ends the whole import with EpsStackError.
constexpr size_t kMaxOperands = 50;
// A longer run of letters is cut here, and its rest is scanned as a name of its own.
constexpr size_t kMaxName = 32;
constexpr float kMmPerPoint = 0.35277778f; // 25.4 / 72

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
bool StartsWithNoCase(std::string_view text, std::string_view head) {
    if (text.size() < head.size()) return false;
    for (size_t i = 0; i < head.size(); ++i)
        if (Lower(text[i]) != Lower(head[i])) return false;
    return true;
}
// A digit, sign or bracket directly behind a name ends it, so "L10" gives the name "L" and leaves
// "10" to be scanned next. '%' is in the list so that a comment glued to an operator is still
// seen.
bool EndsName(char c) {
    return c == ' ' || c == '%' || c == '(' || c == ')' || c == '+' || c == '-' || c == '/' ||
           (c >= '0' && c <= '9') || c == '[' || c == ']' || c == '{' || c == '}';
}

// Run skips the prolog and hands line after line to Scan, which collects number texts in stack_
// and passes names to Operator. Path operators append to path_, and Paint moves path_ to the
// output; a path that is not painted by the end is left out. The lines and operands are views into
// the caller's text, which must outlive the reader.
class TAiEpsReader {
  public:
    TAiEpsReader(std::string_view text, int curves, int16_t active, int16_t highest,
                 TEpsImport& out)
        : text_(text), curves_(curves), layer_(active), highest_(std::max<int16_t>(highest, 0)),
          out_(out) {}

    // Without an "%%EndProlog" line the first loop uses up the text, and the run ends as
    // EpsEndOfFile with nothing painted.
    void Run() {
        std::string_view line;
        // Everything up to the end of the prolog is definitions.
        while (NextLine(line))
            if (StartsWithNoCase(line, "%%EndProlog")) break;
        while (out_.EndState == EpsReading) {
            if (!NextLine(line)) {
                out_.EndState = EpsEndOfFile;
                break;
            }
            Scan(line);
        }
    }

  private:
    // A line ends at CR or LF, or after 255 characters; a CR or LF right after its end goes
    // with it.
    bool NextLine(std::string_view& line) {
        // An empty line still returns true with an empty view; false means that the text is used
        // up.
        if (pos_ >= text_.size()) return false;
        const size_t start = pos_;
        while (pos_ < text_.size() && pos_ - start < kMaxLine && text_[pos_] != '\r' &&
               text_[pos_] != '\n')
            ++pos_;
        line = text_.substr(start, pos_ - start);
        if (pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n')) {
            ++pos_;
            // Takes CR LF as one line end. Two LFs in a row are taken together as well, which
            // loses just an empty line.
            if (pos_ < text_.size() && (text_[pos_] == '\r' || text_[pos_] == '\n')) ++pos_;
        }
        return true;
    }

    void Scan(std::string_view line) {
        // Operands do not carry over to the next line, so an operator needs its numbers on its own
        // line. The path and the current point do carry over.
        stack_.clear();
        size_t i = 0;
        while (out_.EndState == EpsReading && i < line.size()) {
            const char c = line[i];
            if (c == ' ' || c == '\t') {
                ++i;
            } else if (c == '%') {
                if (i + 1 < line.size() && line[i + 1] == '%') {
                    const std::string_view rest = line.substr(i);
                    if (StartsWithNoCase(rest, "%%BeginSetup")) {
                        std::string_view skipped;
                        // The skip moves the shared read position, so Run goes on behind
                        // "%%EndSetup". If that line is missing, the skip reaches the end of the
                        // text and Run then sets EpsEndOfFile.
                        while (NextLine(skipped))
                            if (StartsWithNoCase(skipped, "%%EndSetup")) break;
                        return;
                    }
                    if (StartsWithNoCase(rest, "%%Trailer")) {
                        out_.EndState = EpsEndOfFile;
                        return;
                    }
                    // Steps to the second '%', which the next round handles as a single one:
                    // "%%BoundingBox" is dropped there, while "%%AI5_EndLayer--" still counts as a
                    // layer end.
                    ++i;
                    continue;
                }
                if (StartsWithNoCase(line.substr(i + 1), "AI5_EndLayer--")) {
                    EndLayer();
                    i += 1 + std::strlen("AI5_EndLayer--");
                    continue;
                }
                return;
            } else if (c == '(' || c == '/' || c == '[' || c == '@') {
                return; // strings, names, arrays and procedures are not read
            } else if (IsNumberChar(c)) {
                const size_t start = i;
                while (i < line.size() && IsNumberChar(line[i])) ++i;
                if (stack_.size() >= kMaxOperands) {
                    out_.EndState = EpsStackError;
                    return;
                }
                // Just the text is kept. It is converted when an operator takes it, so a malformed
                // number that no operator uses raises no error.
                stack_.push_back(line.substr(start, i - start));
            } else {
                const size_t start = i;
                while (i < line.size() && i - start < kMaxName && !EndsName(line[i])) ++i;
                // Characters such as ')' or '}' end a name but start no token; without this step
                // the loop would stay on them forever.
                if (i == start) {
                    ++i;
                    continue;
                }
                if (!Operator(line.substr(start, i - start))) return;
            }
        }
    }

    // Pops n operands in points (the last one last), in millimetres; false on an error.
    bool Operands(size_t n, float* v) {
        if (stack_.size() < n) {
            out_.EndState = EpsStackError;
            return false;
        }
        // Reads the operands in the order they were written: "10 20 m" gives v[0] = 3.53 and v[1]
        // = 7.06 mm.
        for (size_t k = 0; k < n; ++k) {
            std::string_view t = stack_[stack_.size() - n + k];
            // std::from_chars accepts a minus sign but no leading plus.
            if (!t.empty() && t[0] == '+') t.remove_prefix(1);
            double d = 0;
            const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), d);
            // The conversion must use up the whole token: "1.2.3" stops behind "1.2" and is an
            // error. The limit also keeps the value well within the range of a float.
            if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(d) ||
                std::fabs(d) > 1.0e9) {
                out_.EndState = EpsNumberError;
                return false;
            }
            v[k] = static_cast<float>(d) * kMmPerPoint;
        }
        // Numbers below the ones taken stay for a later operator of the same line.
        stack_.resize(stack_.size() - n);
        return true;
    }

    // False when the rest of the line is dropped.
    bool Operator(std::string_view name) {
        float v[6];
        // Every painting operator ends its path, so that no path runs into the next.
        if (name == "F" || name == "B" || name == "N" || name == "n") {
            Paint();
            return true;
        }
        // From here the first letter decides, so "moveto", "lineto" and "curveto" act like "m",
        // "l" and "c". Scan passes no empty name, so name[0] exists.
        switch (name[0]) {
        case 'm':
            if (!Operands(2, v)) return false;
            Add(OpMove, v[0], v[1]);
            start_ = cur_;
            return true;
        case 'L':
        case 'l':
            // Names such as "Lb" and "LB" draw nothing and need no operands; without this test
            // they would be read as lines.
            if (name.size() > 1 && (name[1] == 'B' || name[1] == 'b')) return true;
            if (!Operands(2, v)) return false;
            Add(OpLine, v[0], v[1]);
            return true;
        case 'C':
        case 'c':
            if (!Operands(6, v)) return false;
            Curve(v[0], v[1], v[2], v[3], v[4], v[5]);
            return true;
        case 'V':
        case 'v':
            if (!Operands(4, v)) return false;
            // "v" gives no first control point; the current point takes its place.
            Curve(cur_.X, cur_.Y, v[0], v[1], v[2], v[3]);
            return true;
        case 'Y':
        case 'y':
            if (!Operands(4, v)) return false;
            // "y" gives no second control point; the end point serves as both.
            Curve(v[0], v[1], v[2], v[3], v[2], v[3]);
            return true;
        case 'R':
            // An "R" with fewer than four numbers is passed over instead of ending the import with
            // a stack error.
            if (stack_.size() < 4) return true;
            if (!Operands(4, v)) return false;
            Add(OpMove, v[0], v[1]);
            Add(OpLine, v[2], v[1]);
            Add(OpLine, v[2], v[3]);
            Add(OpLine, v[0], v[3]);
            Add(OpLine, v[0], v[1]);
            cur_ = TVectorRecord{OpLine, v[2], v[3], 0};
            return true;
        case 'S':
        case 'U':
        case 'b':
        case 'f':
        case 's':
            // Filling and stroking leave the same records, as the kind of painting is not kept.
            // With an empty path this adds nothing.
            Paint();
            return true;
        default:
            return false;
        }
    }

    // The record added is also the new current point, from which the next curve starts.
    void Add(uint8_t op, float x, float y) {
        cur_ = TVectorRecord{op, x, y, 0};
        path_.push_back(cur_);
    }

    void Curve(float x1, float y1, float x2, float y2, float x3, float y3) {
        const TVectorRecord p0 = cur_;
        if (curves_ <= 0) {
            // A kept curve is three records; its start is the point before them and is not
            // repeated.
            path_.push_back(TVectorRecord{OpBezier1, x1, y1, 0});
            path_.push_back(TVectorRecord{OpBezier2, x2, y2, 0});
            Add(OpBezierEnd, x3, y3);
            return;
        }
        // Starts at 1 because the start point is already in the path. With 4 steps, t runs 0.25,
        // 0.5, 0.75, 1; at 0.5 the weights are 0.125, 0.375, 0.375, 0.125, so x values 0, 10, 20,
        // 30 give 15. The last step lands on the end point.
        for (int i = 1; i <= curves_; ++i) {
            const double t = double(i) / curves_, u = 1 - t;
            const double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
            path_.push_back(
                TVectorRecord{OpLine, static_cast<float>(a * p0.X + b * x1 + c * x2 + d * x3),
                              static_cast<float>(a * p0.Y + b * y1 + c * y2 + d * y3), 0});
        }
        cur_ = TVectorRecord{OpLine, x3, y3, 0};
    }

    void Paint() {
        out_.Records.insert(out_.Records.end(), path_.begin(), path_.end());
        // Counts path records without layer markers, so that EndLayer and ImportAiEps can tell
        // whether anything was painted.
        out_.Written += static_cast<int32_t>(path_.size());
        path_.clear();
    }

    void EndLayer() {
        // A layer without painted paths uses up no target layer.
        if (out_.Written == writtenAtChange_) return;
        // Wraps to layer 0 behind the highest one: starting at layer 2 with highest 3, the markers
        // are 3, 0, 1.
        layer_ = layer_ >= highest_ ? 0 : static_cast<int16_t>(layer_ + 1);
        out_.Records.push_back(TVectorRecord{OpLayer, static_cast<float>(layer_), 0, 0});
        writtenAtChange_ = out_.Written;
    }

    std::string_view text_;
    size_t pos_ = 0;
    int curves_;
    int16_t layer_, highest_;
    TEpsImport& out_;
    std::vector<std::string_view> stack_;
    std::vector<TVectorRecord> path_;
    // A curve that comes before any move starts at the origin.
    TVectorRecord cur_{OpMove, 0, 0, 0}, start_{OpMove, 0, 0, 0};
    int32_t writtenAtChange_ = 0;
};

} // namespace

void ReadAiEpsText(std::string_view text, int curveResolution, int16_t activeLayer,
                   int16_t highestLayer, TEpsImport& out) {
    out = TEpsImport{};
    // A negative resolution becomes 0 and keeps the curves; the upper limit bounds the records one
    // curve can produce.
    TAiEpsReader(text, std::clamp(curveResolution, 0, 1000), activeLayer, highestLayer, out).Run();
}

bool IsNotPdfFile(std::string_view file) {
    std::string bytes;
    if (!LoadImportFileOrTell(file, bytes)) {
        return false;
    }
    // For a file shorter than four bytes, compare uses what is there, so it counts as not PDF.
    if (bytes.compare(0, 4, "%PDF") != 0) return true;
    // The first eight bytes show the version too, as in "%PDF-1.4".
    ShowInfo(Str255(bytes.substr(0, 8) + "\r\n" + GetText(3142, -39).str() + "\r\n" +
                    GetText(4073, -39).str() + "\r\n" + GetText(4074, -39).str()));
    return false;
}

void ImportAiEps(std::string_view file, std::string_view target, int curveResolution) {
    PendingErrorCode = Code(ErrorCode::None);
    std::string bytes;
    if (!LoadImportFileOrTell(file, bytes)) {
        return;
    }
    TEpsImport result;
    ReadAiEpsText(bytes, curveResolution, LayerFiles.ActiveLayer, LayerFiles.HighestLayer, result);
    // Appended before the end state is looked at, so paths painted ahead of an error are kept.
    const bool whole = AppendImportedRecords(target, result.Records);
    int16_t message = 0;
    if (result.EndState == EpsStackError)
        message = 764;
    else if (result.EndState == EpsNumberError)
        message = 58;
    else if (result.Written == 0)
        message = 42;
    if (message != 0) {
        ShowErrorByNumber(static_cast<uint16_t>(message));
        SharedDialogs.ShowHelpByNumber(3006);
    }
    // Set for an incomplete append too, even though no message is shown here for it.
    if (message != 0 || !whole) PendingErrorCode = Code(ErrorCode::Cancelled);
    FinishImport();
}

void ImportAiEpsCommand(std::string_view target) {
    const Str255 name = ChooseFileInGroupFolder(50, "", 9, 0);
    // The order matters: a cancelled dialog gives an empty name, which must not reach the file
    // check.
    if (name.Empty() || !IsNotPdfFile(name.view())) return;
    ImportAiEps(name.view(), target, Geo.CurveQuality);
}

} // namespace vumo
