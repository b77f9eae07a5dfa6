// The Trotec laser output: the models, the move into laser coordinates, the stream writer and
// the run with its menu and dialogs.
#include "machine/HLaser.h"

#include "kernel/paths/PathRebuild.h"
#include "machine/HpglNumbers.h"
#include "machine/SerCom.h"
#include "platform/FrameServices.h"
#include "platform/Geometry.h"
#include "platform/H3SYS_services.h"
#include "platform/H3SYS_window.h"
#include "platform/HCommandBar.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HIconMenu.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/PendingError.h"
#include "platform/Rounding.h"
#include "platform/TextBlockOut.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/WorkFiles.h"
#include "vectordata/CurveLines.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vumo {

namespace {

// "Attention!" and the reason a job is refused when a point falls outside the bed.
constexpr int16_t kAttention = 2955;
constexpr int16_t kOutsideLaserRange = 4820;

constexpr TLaserType kLaserTypes[] = {
    {1, "Trotec Speedy", 0.005f, 200000.0f, "AX9", "AY4", false},
    {2, "Trotec Professional", 0.001047f, 955000.0f, "AX3", "AY3", true},
};

void LaserStatus(int16_t type) {
    ShowStatusMessage(0, Str255(GetText(193, -8).str() + " Laser " + LaserTypeName(type)), 261, 12);
}

} // namespace

// A null result is a valid state for the writer: with an unknown type it puts out no text at all.
const TLaserType* FindLaserType(int16_t type) {
    for (const TLaserType& t : kLaserTypes)
        if (t.type == type) return &t;
    return nullptr;
}

std::string LaserTypeName(int16_t type) {
    const TLaserType* t = FindLaserType(type);
    return t ? t->name : "unbekannt";
}

// Shifts the points to the laser's origin and turns Y round, so that the top edge of the work area
// lies at the Y offset. With an area from 0,0 to 600,300 and offsets 10 and 5, the point 100,300
// becomes 110,5 and 0,0 becomes 10,305, the bed ending at 610,305. On false the points before the
// offending one are already moved, so the list is no longer usable.
bool MoveIntoLaserCoordinates(std::vector<TVectorRecord>& records, const THpglSettings& s,
                              const TAreaRect& area) {
    const double dx = double(s.ClampOffsetX) - area.lowerLeft.X;
    const double dy = double(s.ClampOffsetY) + area.upperRight.Y;
    // The work area, moved by the clamping offsets, is the laser's bed: both in millimetres.
    const double maxX = double(s.ClampOffsetX) + (double(area.upperRight.X) - area.lowerLeft.X);
    const double maxY = double(s.ClampOffsetY) + (double(area.upperRight.Y) - area.lowerLeft.Y);
    constexpr double kSlack = 1e-4; // float rounding of points on the edge
    for (TVectorRecord& r : records) {
        // Layer and tool records must pass unchanged, since the writer reads a parameter set
        // number from their fields: a shifted X of a layer record would select another set.
        if (r.Op != OpLine && r.Op != OpMove && r.Op != OpLine3D && r.Op != OpPoint) continue;
        const double x = r.X + dx, y = dy - r.Y;
        // Written as negated comparisons so that a NaN coordinate, for which each comparison is
        // false, is refused as well.
        if (!(x >= -kSlack) || !(y >= -kSlack) || !(x <= maxX + kSlack) || !(y <= maxY + kSlack))
            return false;
        r.X = float(x);
        r.Y = float(y);
    }
    return true;
}

// ---- The stream ------------------------------------------------------------------------------

TLaserWriter::TLaserWriter(const THpglSettings& s, int16_t type, TOut out)
    : s_(s), type_(FindLaserType(type)), out_(std::move(out)) {}

void TLaserWriter::Line(const std::string& text) {
    if (out_) out_(text + "\r\n");
}

// Has to come before the first record: it sends set 1 and notes it in currentSet, and sets the pen
// to match the PU just sent, so that the first line puts out its PD.
void TLaserWriter::Header() {
    if (!type_) return;
    Line("IN");
    Line("AP");
    WriteParameters(1);
    currentSet = 1;
    Line("PU");
    pen = OpMove;
}

// Sends a whole set, not the differences to the previous one. Numbers outside 1 to 16 are held to
// that range before they index the sets.
void TLaserWriter::WriteParameters(int16_t n) {
    if (!type_) return;
    const TLaserParameterSet& p = s_.LaserSets[std::clamp<int16_t>(n, 1, 16) - 1];
    const auto speed = [this](float v) {
        return HpglWholeText(std::min(double(v) * 1000.0 / type_->step, double(type_->speedLimit)));
    };
    Line("VL" + speed(p.VL));
    Line("VS" + speed(p.VS));
    Line(type_->axisX);
    Line(type_->axisY);
    Line("AV" + std::to_string(p.AV));
    Line("AC" + std::to_string(p.AC));
    // Sent in hundredths as a whole number: 12.5 goes out as 1250. The same holds for LC, LP and
    // TC.
    Line("CA" + HpglWholeText(double(p.CA) * 100.0));
    // The switches have one command for on and another for off, and one of the two is sent each
    // time, so a set does not depend on the one before it.
    Line(p.CM ? "CM" : "CO");
    Line("LC" + HpglWholeText(double(p.LC) * 100.0));
    Line("LF" + std::to_string(p.LF));
    Line("LP" + HpglWholeText(double(p.LP) * 100.0));
    Line("TA" + std::to_string(p.TA));
    Line("TB" + std::to_string(p.TB));
    Line("TC" + HpglWholeText(double(p.TC) * 100.0));
    Line(p.ED3 ? "ED3" : "EO3");
    Line(p.ED4 ? "ED4" : "EO4");
    if (type_->extraSwitches) {
        Line(p.ED13 ? "ED13" : "EO13");
        Line(p.ED14 ? "ED14" : "EO14");
    }
}

void TLaserWriter::SelectSet(int32_t n) {
    // Limited before the cast, so a large 32-bit number ends as set 16 rather than as whatever its
    // low 16 bits give. Choosing the current set again sends nothing.
    n = std::clamp(n, 1, 16);
    if (n == currentSet) return;
    WriteParameters(static_cast<int16_t>(n));
    currentSet = static_cast<int16_t>(n);
}

void TLaserWriter::Point(uint8_t op, float x, float y) {
    if (!type_) return;
    const double step = type_->step;
    if (op == pen && std::fabs(double(x) - curX) <= step && std::fabs(double(y) - curY) <= step)
        return;
    const int32_t ux = HpglWhole(x / step), uy = HpglWhole(y / step);
    // The pen command goes out just on a change of state and before the PA, because PA travels
    // with the pen as it then is.
    if (op == OpLine && (pen == 0 || pen == OpMove || pen == OpPoint)) Line("PD");
    if (op == OpMove && (pen == OpLine || pen == OpLine3D)) Line("PU");
    Line("PA" + std::to_string(ux) + "," + std::to_string(uy));
    pen = op;
    curX = float(ux * step);
    curY = float(uy * step);
}

// Sends the pending arc from the current position: centre in units, sweep in hundredths of a
// degree, so a sweep of 1.5708 radians goes out as 9000.
void TLaserWriter::Arc() {
    if (type_) {
        const double step = type_->step;
        if (pen == OpMove) Line("PD");
        const int32_t cx = HpglWhole(pendingArc.X / step), cy = HpglWhole(pendingArc.Y / step);
        const int32_t a = HpglWhole(double(pendingArc.Z) * 180.0 / M_PI * 100.0);
        Line("AA" + std::to_string(cx) + "," + std::to_string(cy) + "," + std::to_string(a));
        // The end is worked out from the rounded centre and angle that were sent, not from the
        // exact ones, so curX and curY follow the position the laser really reaches.
        const TVectorRecord centre{OpLine, float(cx * step), float(cy * step), 0};
        const TVectorRecord from{OpLine, curX, curY, 0};
        const float radius = float(std::hypot(double(curX) - centre.X, double(curY) - centre.Y));
        const float start = AngleOnCircle(from, centre, radius);
        const TVectorRecord end = ArcEndPoint(from, radius, start, float(a / 100.0 * M_PI / 180.0));
        curX = end.X;
        curY = end.Y;
        pen = OpLine;
    }
    pendingArc = TVectorRecord{};
}

void TLaserWriter::Take(const TVectorRecord& r) {
    switch (r.Op) {
    case OpLine:
    case OpLine3D:
        // An arc record only waits; the next line record sends it and then goes through Point
        // itself, which adds a PA if the arc ended more than a step away from that record's point.
        if (pendingArc.Op == 19) Arc();
        Point(OpLine, r.X, r.Y);
        break;
    case OpMove:
        Point(OpMove, r.X, r.Y);
        break;
    case 19:
        pendingArc = r;
        break;
    case OpLayer:
        // Layers count from 0 and sets from 1: layer 0 selects set 1. A tool record's number is
        // used as it is, so tool 3 selects set 3. The finite tests keep NaN away from the
        // conversion to a whole number.
        if (std::isfinite(r.X)) SelectSet(HpglWhole(r.X) + 1);
        break;
    case OpTool8:
        if (std::isfinite(r.Z)) SelectSet(HpglWhole(r.Z));
        break;
    default:
        break;
    }
}

// The pen goes up before the return to 0,0, which would otherwise be drawn. The switches of the
// parameter sets are turned off before EC, 13 and 14 just on the model that has them.
void TLaserWriter::End() {
    if (!type_) return;
    Line("PU");
    Line("VS" + HpglWholeText(type_->speedLimit));
    Line("PA0,0");
    Line("EO3");
    Line("EO4");
    if (type_->extraSwitches) {
        Line("EO13");
        Line("EO14");
    }
    Line("EC");
}

std::string LaserTextOfRecords(const std::vector<TVectorRecord>& records, const THpglSettings& s,
                               int16_t type) {
    // Works in memory, with neither the shift into laser coordinates nor the corner rebuild of
    // WriteLaserFile, so the records must be in laser coordinates already.
    std::string text;
    TLaserWriter w(s, type, [&text](std::string_view t) { text.append(t); });
    w.Header();
    const auto curves = std::make_unique<TCurveLineStream>();
    for (const TVectorRecord& r : records)
        PassCurvesAsLines(*curves, r, [&w](const TVectorRecord& q) { w.Take(q); });
    w.End();
    return text;
}

// ---- The run ---------------------------------------------------------------------------------

bool WriteLaserFile(std::string_view inputName, std::string_view output, int16_t type) {
    // Both codes decide below whether the run goes on, so values left from an earlier action would
    // stop it at the start.
    SerCom.ComStatus = 0;
    PendingErrorCode = Code(ErrorCode::None);
    THpglSettings s{};
    ReadHpglSettings(s);
    // The model is stored so that RunLaserAuto can use it again without the menu.
    if (s.LaserType != type) {
        s.LaserType = type;
        WriteHpglSettings(s);
    }
    Str255 input(inputName);
    if (FindLaserType(type)) {
        std::vector<TVectorRecord> recs;
        LoadRecords(input.view(), recs);
        const bool inside = MoveIntoLaserCoordinates(recs, s, View.WorkArea);
        if (!inside) {
            ShowInfo(Str255(GetText(kAttention, -11).str() + " " +
                            GetText(kOutsideLaserRange, -39).str()));
            PendingErrorCode = Code(ErrorCode::Cancelled);
        }
        const Str255 moved = WorkFile(kVekAR3);
        SaveRecords(moved.view(), recs, false);
        input = moved;
        // Leaves before an output file or the port is opened, both for a refused job and for any
        // other error pending by now.
        if (PendingErrorCode != 0) return false;
        const TGeneralSettings g = ReadGroup<TGeneralSettings>();
        if (g.ArcTolerance > 0) {
            const Str255 rebuilt = WorkFile(kVekAR2);
            TScreenProgress rebuildProgress;
            PutPendingError(CleanAndRebuildPathCorners(input.view(), rebuilt.view(),
                                                       RebuildCentreSweep, 6.2831855f,
                                                       g.ArcTolerance, 10000.0f, rebuildProgress));
            input = rebuilt;
        }
    }
    const bool toFile = s.OutputMode == 'J';
    Str255 name(output);
    if (toFile && name.Empty()) {
        name = ChooseFileInGroupFolder(11, ("." + s.Extension.str()).substr(0, 4), 0, 1);
        if (name.Empty()) return false;
    }
    TFile file;
    std::unique_ptr<TTextBlockOut> out;
    if (toFile) {
        if (!CreateOutputFile(file, name.view())) return false;
        out = std::make_unique<TTextBlockOut>(5000, TTextBlockOut::FileSink(file));
    } else {
        OpenComPort(s.Serial);
        Delay(80);
        if (ComReady())
            Delay(200);
        else
            PendingErrorCode = Code(ErrorCode::Cancelled);
    }
    TLaserWriter w(s, type, [&](std::string_view text) {
        if (out) {
            out->Text(text);
            return;
        }
        for (char c : text) {
            // Once the port has failed, the rest of the text and the later texts are dropped here.
            if (SerCom.ComStatus != 0) return;
            SendComByteChecked(static_cast<uint8_t>(c));
        }
    });
    LaserStatus(type);
    w.Header();
    std::vector<TVectorRecord> body;
    LoadRecords(input.view(), body);
    StartProgress(std::max<int32_t>(static_cast<int32_t>(body.size()), 1));
    // Arcs and curves of the path file reach the laser as the lines that follow them.
    const auto curves = std::make_unique<TCurveLineStream>();
    for (size_t i = 0; i < body.size() && PendingErrorCode <= 0; ++i) {
        UpdateProgress(static_cast<int32_t>(i));
        PassCurvesAsLines(*curves, body[i], [&w](const TVectorRecord& q) { w.Take(q); });
        if (CheckEscCancel() || SerCom.ComStatus > 0) PendingErrorCode = Code(ErrorCode::Cancelled);
    }
    if (PendingErrorCode <= 0) w.End();
    bool ok = PendingErrorCode <= 0;
    if (out) {
        // Flush writes what is still held in the block, so Failed is asked after it.
        out->Flush();
        if (out->Failed()) ok = false;
        CloseFileChecked(file);
    } else {
        CloseComPort();
        if (SerCom.ComStatus > 0) {
            ShowInfo(GetText(1612, -39));
            ok = false;
        }
    }
    return ok;
}

void RunLaserMenu(std::string_view input) {
    ShowStatusMessage(0, Str255(GetText(193, -8).str() + " Laser"), 261, 12);
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Win.RawMouseX;
    menu.y = static_cast<int16_t>(Win.RawMouseY - 32);
    menu.title = GetText(3271, -40).view();
    menu.texts[0] = "Trotec Speedy";
    menu.keys[0] = "_TROTECLASER";
    menu.texts[1] = "Trotec Professional";
    menu.keys[1] = "_TROTECLASER";
    menu.texts[2] = GetText(3250, -40).view();
    menu.keys[2] = "Parameter";
    menu.texts[3] = GetText(3269, -40).view();
    menu.keys[3] = "Schnittstelle";
    menu.texts[4] = GetText(3270, -40).view();
    menu.keys[4] = "Spannmittel";
    menu.result = 1;
    while (true) {
        ShowIconMenu(menu);
        switch (menu.result) {
        case 1:
        case 2:
            // The menu results 1 and 2 are the type numbers of the laser table, and the empty name
            // makes file output ask for one. The settings entries break out of the switch and show
            // the menu again.
            WriteLaserFile(input, "", menu.result);
            return;
        case 3:
            ChooseLaserParameterSet();
            break;
        case 4:
            EditLaserInterface();
            break;
        case 5:
            EditClampingOffsets();
            break;
        default:
            return;
        }
    }
}

void RunLaserAuto(std::string_view input) {
    THpglSettings s{};
    ReadHpglSettings(s);
    if (s.LaserType < -1 || s.LaserType > 100) {
        RunLaserMenu(input);
        return;
    }
    LaserStatus(s.LaserType);
    WriteLaserFile(input, "", s.LaserType);
}

// ---- Dialogs ---------------------------------------------------------------------------------

void ChooseLaserParameterSet() {
    THpglSettings s{};
    ReadHpglSettings(s);
    enum Item : int { kLaserSetEdited, kItemCount };
    TDialogItem items[kDialogResultItem + 1];
    // The plus sign makes a temporary copy, so that the reference parameter of clamp does not bind
    // to the field of the settings record itself.
    SetDialogItem(items[kLaserSetEdited], GetText(3251, -39), 'I',
                  std::clamp<int16_t>(+s.LaserSetEdited, 1, 16), 1, 16, 3);
    ShowParamDialog(GetText(3250, -39), items, kItemCount);
    if (DialogEndCode(items) == EndCancel) return;
    const int16_t n =
        static_cast<int16_t>(std::clamp(Round32(items[kLaserSetEdited].value), 1, 16));
    s.LaserSetEdited = n;
    // A cancel in this second dialog leaves the set as it was, yet the chosen number is still
    // saved below.
    EditLaserParameterSet(s.LaserSets[n - 1], n);
    WriteHpglSettings(s);
}

bool EditLaserParameterSet(TLaserParameterSet& p, int16_t n) {
    enum Item : int {
        kVL,
        kVS,
        kAV,
        kAC,
        kCA,
        kCM,
        kLC,
        kLF,
        kLP,
        kTA,
        kTB,
        kTC,
        kED3,
        kED4,
        kED13,
        kED14,
        kItemCount
    };
    TDialogItem items[kDialogResultItem + 1];
    // The label texts are numbered from 3253 onwards in the order of the enum, so kVL has 3253 and
    // kED14 has 3268; moving an entry changes its label.
    const auto label = [](int i) { return GetText(static_cast<int16_t>(3253 + i), -39); };
    SetDialogItem(items[kVL], label(kVL), 'R', p.VL, 0.001f, 1, 8, 3);
    SetDialogItem(items[kVS], label(kVS), 'R', p.VS, 0.001f, 1, 8, 3);
    SetDialogItem(items[kAV], label(kAV), 'I', p.AV, 1, 9, 3);
    SetDialogItem(items[kAC], label(kAC), 'I', p.AC, 1, 9, 3);
    SetDialogItem(items[kCA], label(kCA), 'R', p.CA, 0, 45, 8, 2);
    SetDialogItem(items[kCM], label(kCM), 'B', p.CM ? 1.0f : 0.0f, 0, 1, 5);
    SetDialogItem(items[kLC], label(kLC), 'R', p.LC, 0, 100, 8, 2);
    SetDialogItem(items[kLF], label(kLF), 'I', p.LF, 1, 10000, 6);
    SetDialogItem(items[kLP], label(kLP), 'R', p.LP, 0, 100, 8, 2);
    SetDialogItem(items[kTA], label(kTA), 'I', p.TA, 1, 1000, 5);
    SetDialogItem(items[kTB], label(kTB), 'I', p.TB, 1000, 10000, 6);
    SetDialogItem(items[kTC], label(kTC), 'R', p.TC, 0, 10, 8, 2);
    SetDialogItem(items[kED3], label(kED3), 'B', p.ED3 ? 1.0f : 0.0f, 0, 1, 5);
    SetDialogItem(items[kED4], label(kED4), 'B', p.ED4 ? 1.0f : 0.0f, 0, 1, 5);
    SetDialogItem(items[kED13], label(kED13), 'B', p.ED13 ? 1.0f : 0.0f, 0, 1, 5);
    SetDialogItem(items[kED14], label(kED14), 'B', p.ED14 ? 1.0f : 0.0f, 0, 1, 5);
    ShowParamDialog(Str255(GetText(3252, -30).str() + " [WSt = " + std::to_string(n) + "]"), items,
                    16);
    if (DialogEndCode(items) == EndCancel) return false;
    // Dialog values are floats, so whole numbers are rounded and limited again. The limits repeat
    // those of the items above and have to be changed in both places.
    const auto whole = [&](int i, int lo, int hi) {
        return static_cast<int16_t>(std::clamp(Round32(items[i].value), lo, hi));
    };
    const auto yes = [&](int i) { return static_cast<uint8_t>(items[i].value > 0.5f ? 1 : 0); };
    p.VL = std::clamp(items[kVL].value, 0.001f, 1.0f);
    p.VS = std::clamp(items[kVS].value, 0.001f, 1.0f);
    p.AV = whole(kAV, 1, 9);
    p.AC = whole(kAC, 1, 9);
    p.CA = std::clamp(items[kCA].value, 0.0f, 45.0f);
    p.CM = yes(kCM);
    p.LC = std::clamp(items[kLC].value, 0.0f, 100.0f);
    p.LF = whole(kLF, 1, 10000);
    p.LP = std::clamp(items[kLP].value, 0.0f, 100.0f);
    p.TA = whole(kTA, 1, 1000);
    p.TB = whole(kTB, 1000, 10000);
    p.TC = std::clamp(items[kTC].value, 0.0f, 10.0f);
    p.ED3 = yes(kED3);
    p.ED4 = yes(kED4);
    p.ED13 = yes(kED13);
    p.ED14 = yes(kED14);
    return true;
}

void EditLaserInterface() {
    THpglSettings s{};
    ReadHpglSettings(s);
    TSerialSettings& c = s.Serial;
    enum Item : int {
        kOutputMode,
        kExtension,
        kPort,
        kBaud,
        kParity,
        kStopBits,
        kDataBits,
        kHandshake,
        kItemCount
    };
    TDialogItem items[kDialogResultItem + 1];
    SetDialogItem(items[kOutputMode], GetText(1814, -39), 'B', s.OutputMode == 'J' ? 1.0f : 0.0f, 0,
                  1, 5);
    SetDialogItem(items[kExtension], GetText(1112, -39), 'T', 0, 0, 0, 3);
    items[kExtension].text = s.Extension.view();
    SetDialogItem(items[kPort], GetText(143, -39), 'I', c.Port, 1, 4, 1);
    SetDialogItem(items[kBaud], GetText(886, -39), 'I', static_cast<float>(c.Baud), 1200, 38400, 5);
    SetDialogItem(items[kParity], GetText(887, -39), 'T', 0, 0, 0, 1);
    items[kParity].text = std::string_view(&c.Parity, 1);
    SetDialogItem(items[kStopBits], GetText(888, -39), 'I', c.StopBits, 1, 2, 1);
    SetDialogItem(items[kDataBits], GetText(889, -39), 'I', c.DataBits, 7, 8, 1);
    SetDialogItem(items[kHandshake], GetText(890, -39), 'A',
                  std::clamp<uint8_t>(+c.Handshake, 1, 4), 1, 4, 8);
    items[kHandshake].list = std::make_unique<TDropDownList>();
    // The order follows the stored handshake numbers 1 to 4, so moving a text would give existing
    // settings another meaning.
    const char* const handshakes[4] = {" RTS/CTS", " DTR/DSR", "XON/XOFF", "      NO"};
    for (int i = 0; i < 4; ++i) items[kHandshake].list->entries[i] = handshakes[i];
    ShowParamDialog(GetText(3269, -39), items, kItemCount);
    if (DialogEndCode(items) == EndCancel) return;
    s.OutputMode = Round32(items[kOutputMode].value) == 1 ? 'J' : 'N';
    Str255 ext(items[kExtension].text.view().substr(0, 3));
    UpperCaseUmlauts(ext);
    s.Extension = ext.view();
    c.Port = static_cast<uint8_t>(std::clamp(Round32(items[kPort].value), 1, 4));
    c.Baud = std::clamp(Round32(items[kBaud].value), 1200, 38400);
    // Position 1 is the first character. An empty entry or a letter other than N, E or O keeps the
    // old parity.
    if (items[kParity].text.Length() > 0) {
        const char p = UpperCaseChar(items[kParity].text[1]);
        if (p == 'N' || p == 'E' || p == 'O') c.Parity = p;
    }
    c.StopBits = static_cast<uint8_t>(std::clamp(Round32(items[kStopBits].value), 1, 2));
    c.DataBits = static_cast<uint8_t>(std::clamp(Round32(items[kDataBits].value), 7, 8));
    c.Handshake = static_cast<uint8_t>(std::clamp(Round32(items[kHandshake].value), 1, 4));
    c.ByteDelay = 0;
    WriteHpglSettings(s);
}

// A negative offset narrows the usable area: with X at -15, a point on the left edge of the work
// area comes out at -15 and MoveIntoLaserCoordinates refuses it, while one 15 mm further in lands
// on 0.
void EditClampingOffsets() {
    THpglSettings s{};
    ReadHpglSettings(s);
    enum Item : int { kClampOffsetX, kClampOffsetY, kItemCount };
    TDialogItem items[kDialogResultItem + 1];
    SetDialogItem(items[kClampOffsetX], GetText(947, -39), 'R', s.ClampOffsetX, -15, 10000, 8, 3);
    SetDialogItem(items[kClampOffsetY], GetText(948, -39), 'R', s.ClampOffsetY, -15, 10000, 8, 3);
    ShowParamDialog(GetText(3270, -39), items, kItemCount);
    if (DialogEndCode(items) == EndCancel) return;
    s.ClampOffsetX = std::clamp(items[kClampOffsetX].value, -15.0f, 10000.0f);
    s.ClampOffsetY = std::clamp(items[kClampOffsetY].value, -15.0f, 10000.0f);
    WriteHpglSettings(s);
}

} // namespace vumo
