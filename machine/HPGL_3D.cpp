// The HP-GL writer of the machine dialects: the record loop with its tool data, the start, moves,
// feeds, tool changes and end of the plain two-dimensional dialect.
#include "machine/HPGL_3D.h"

#include "cam/tools/ToolTable.h"
#include "exchange/ExchangeIo.h"
#include "exchange/ExchangeServices.h"
#include "exchange/TextBlockOut.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_draw.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/PendingError.h"
#include "platform/Rounding.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace vumo {

namespace {

constexpr size_t kOutBuffer = 5000;

int32_t Whole(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(RoundEven(std::clamp(v, -2.0e9, 2.0e9)));
}

// One run of the writer.
class THpglDialectWriter {
  public:
    THpglDialectWriter(const THpglSettings& s, TTextBlockOut& out,
                       std::function<void(std::string_view)> include)
        : s_(s), out_(out), include_(std::move(include)) {
        const float scale = s.Scale;
        step_ = scale > 0 && std::isfinite(scale) ? scale : 0.025f;
    }

    void Header() { out_.Line("IN;PA;"); }

    void Take(const TVectorRecord& r) {
        switch (r.Op) {
        case OpLine:
            if (penUp_) {
                penUp_ = false;
                Speed(plungeFeed_);
                Move(OpLine, cur_.X, cur_.Y);
            }
            Speed(xyFeed_);
            if (arcPending_) Arc();
            Move(OpLine, r.X, r.Y);
            break;
        case OpLine3D: {
            TVectorRecord z = r;
            z.Z += depthOffset_;
            if (arcPending_) {
                if (penUp_) {
                    Speed(plungeFeed_);
                    Move(OpLine3D, cur_.X, cur_.Y);
                }
                Speed(xyFeed_);
                Arc();
            }
            penUp_ = false;
            Speed(IsSteepRetract(z, cur_) ? plungeFeed_ : xyFeed_);
            Move(OpLine, r.X, r.Y);
            curZ_ = z.Z;
            break;
        }
        case OpMove:
            if (!penUp_) Move(OpMove, cur_.X, cur_.Y);
            ToolChange(tool_);
            if (firstMove_) {
                Move(OpMove, r.X, r.Y);
                firstMove_ = false;
            }
            Move(OpMove, r.X, r.Y);
            // The pen of the plain dialect goes down with the first line itself.
            penUp_ = false;
            break;
        case OpPoint:
            ToolChange(tool_);
            break;
        case 19:
            arcPending_ = true;
            break;
        case OpLayer:
            if (!(r.X >= 0)) break;
            if (Whole(r.X) == 0 && (Whole(r.Y) == 1 || Whole(r.Y) == 2)) {
                include_(Whole(r.Y) == 1 ? "ErgaenzStart.plt" : "ErgaenzEnde.plt");
                break;
            }
            tool_ = static_cast<int16_t>(std::clamp(Whole(r.X) + 1, -32768, 32767));
            break;
        default:
            if (r.Op >= OpTool1 && r.Op <= OpTool8) ToolRecord(r);
            break;
        }
    }

    void End() {
        Move(OpMove, cur_.X, cur_.Y);
        Move(OpMove, s_.ParkX, s_.ParkY);
        out_.Line("SP0;");
    }

  private:
    std::string Point(float x, float y) const {
        return std::to_string(Whole(double(x) / step_)) + s_.Separator +
               std::to_string(Whole(double(y) / step_));
    }
    // A point within a step of the current one with the same operation is passed over.
    void Move(uint8_t op, float x, float y) {
        const uint8_t kind = op == OpMove ? OpMove : OpLine;
        if (kind == curOp_ && std::fabs(x - cur_.X) <= step_ && std::fabs(y - cur_.Y) <= step_)
            return;
        out_.Line((kind == OpMove ? "PU" : "PD") + Point(x, y) + ";");
        curOp_ = kind;
        cur_ = TVectorRecord{kind, x, y, cur_.Z};
    }
    void Speed(float feed) {
        if (feed == lastFeed_) return;
        lastFeed_ = feed;
        out_.Line("VS" + std::to_string(Whole(feed)) + ";");
    }
    // This dialect writes no arcs: the end point that follows is a straight line.
    void Arc() { arcPending_ = false; }
    void ToolChange(int16_t n) {
        if (n == lastTool_) return;
        lastTool_ = n;
        out_.Line("SP" + std::to_string(n) + ";");
    }
    void ToolRecord(const TVectorRecord& r) {
        ApplyToolBlockRecord(r, toolRecord_);
        if (r.Op == OpTool6) plungeFeed_ = r.Z;
        if (r.Op == OpTool7) {
            xyFeed_ = r.X;
            depthOffset_ = r.Z;
        }
        if (r.Op == OpTool8) tool_ = static_cast<int16_t>(std::clamp(Whole(r.Z), -32768, 32767));
    }

    const THpglSettings& s_;
    TTextBlockOut& out_;
    std::function<void(std::string_view)> include_;
    float step_ = 0.025f;
    TVectorRecord cur_{OpMove, 0, 0, 0};
    uint8_t curOp_ = OpMove;
    float curZ_ = 0;
    bool penUp_ = true, firstMove_ = true, arcPending_ = false;
    float plungeFeed_ = 1.0f, xyFeed_ = 1.0f, depthOffset_ = 0.5f, lastFeed_ = 0;
    int16_t tool_ = 0, lastTool_ = 0;
    TToolRecord toolRecord_{};
};

} // namespace

std::string HpglDialectName(int16_t dialect) {
    switch (dialect) {
    case -1:
        return "HPGL (2D)";
    case 2:
        return "PERITEC (2,5D)";
    case 0:
        return "PERITEC (3D)";
    case 4:
        return "PORTATEC";
    case 11:
        return "TEETZ Mimaki";
    case 5:
        return "TEETZ 3D";
    case 15:
        return "Z\xFCnd 2D";
    case 6:
        return "Z\xFCnd M-Line 3D";
    case 7:
        return "Mimaki 3D";
    case 9:
        return "MultiCam";
    case 12:
        return "Gravograph 2D";
    case 13:
        return "Gravograph 3D";
    case 14:
        return "VISION";
    case 10:
        return "vhf CNC 950";
    case 16:
        return "Roland 2D";
    case 8:
        return "Roland 3D";
    default:
        return "unbekannt";
    }
}

std::string HpglDialectTextOfRecords(const std::vector<TVectorRecord>& records,
                                     const THpglSettings& settings, int16_t dialect) {
    std::string text;
    if (dialect != kHpglDialect2D) return text;
    TTextBlockOut out(kOutBuffer, TTextBlockOut::StringSink(text));
    THpglDialectWriter w(settings, out, [](std::string_view) {});
    w.Header();
    if (records.size() > 1) {
        for (const TVectorRecord& r : records) w.Take(r);
        w.End();
    }
    out.Flush();
    return text;
}

bool WriteHpglFile(std::string_view input, std::string_view output, int16_t dialect) {
    PendingErrorCode = 0;
    THpglSettings s{};
    ReadHpglSettings(s);
    // Only the plain dialect written to a file is part of this version.
    if (dialect != kHpglDialect2D || s.OutputMode == 'N') {
        ReportFeatureMissing(3109);
        return false;
    }
    if (s.StoredDialect != dialect) {
        s.StoredDialect = dialect;
        WriteHpglSettings(s);
    }
    Str255 name(output);
    if (name.Empty()) {
        name = ChooseFileInGroupFolder(11, ("." + s.Extension.str()).substr(0, 4), 0, 1);
        if (name.Empty()) return false;
    }
    TFile f;
    if (!CreateOutputFile(f, name.view())) return false;
    TTextBlockOut out(kOutBuffer, TTextBlockOut::FileSink(f));
    // Include files: every line of the file, the first one even when the file is empty.
    const auto include = [&out](std::string_view file) {
        const Str255 path = WorkFile(file);
        if (!FileExistsWild(path.view())) return;
        std::string bytes;
        LoadBytes(path.view(), bytes);
        size_t pos = 0;
        do {
            size_t end = bytes.find_first_of("\r\n", pos);
            if (end == std::string::npos) end = bytes.size();
            out.Line(std::string_view(bytes).substr(pos, std::min<size_t>(end - pos, 255)));
            pos = end;
            if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
            if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
        } while (pos < bytes.size());
    };
    THpglDialectWriter w(s, out, include);
    w.Header();
    bool cancelled = false;
    if (FileSizeBytes(input) / 13 > 1) {
        SetDrawModeColour(13, 13);
        cancelled = StreamVectorFile(
            input,
            [&](const TVectorRecord& r) {
                w.Take(r);
                DrawExportedRecord(r);
            },
            [] { return false; });
        if (!cancelled) w.End();
    }
    out.Flush();
    if (out.Failed()) PendingErrorCode = 102;
    CloseFileChecked(f);
    ShowPendingError();
    return !cancelled && !out.Failed();
}

} // namespace vumo
