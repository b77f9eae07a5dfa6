// The dialect words of the NC writer: coordinates, tool calls, spindle, feed and coolant words
// and the short fixed blocks that several block kinds share.
#include "ncout/DINISO.h"

#include "ncout/DINISO_tables.h"
#include "platform/Geometry.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

namespace vumo {

namespace {

// n right-aligned in two characters with a leading blank turned into "0".
std::string TwoDigits(int32_t n) {
    // Only the first character can be a padding blank, so 7 becomes "07" while a two-character
    // number passes through unchanged.
    std::string t = Fixed(2, 0, n);
    if (t[0] == ' ') t[0] = '0';
    return t;
}

std::string Decimal(int64_t n) {
    return std::to_string(n);
}

} // namespace

// The step size comes from the dialect table, so the same value can round differently from one
// dialect code to the next.
float RoundedToDialectStep(int32_t code, float v) {
    return RoundedToSteps(DialectValue(NcTable::DialectStep, code), v);
}

void RoundToDialectStep(int32_t code, float& v) {
    v = RoundedToDialectStep(code, v);
}

// The value goes through a clamped 64-bit rounding, so an oversized float cannot overflow the
// conversion. The text is limited to fifteen characters, a minus sign included.
std::string FormatNcInteger(float v) {
    std::string t = Decimal(RoundClamped<int64_t>(v));
    if (t.size() > 15) t.resize(15);
    return t;
}

// Turns the blanks of a right-aligned field into zeros: n = 7 with width 3 goes from "  7" to
// "007". The loop is bounded by the text length as well as by width, and the result is cut to ten
// characters whatever width asks for.
std::string FormatZeroPadded(int16_t n, int16_t width) {
    std::string t = Fixed(width, 0, n);
    for (size_t i = 0; i < t.size() && i < static_cast<size_t>(width); ++i)
        if (t[i] == ' ') t[i] = '0';
    if (t.size() > 10) t.resize(10);
    return t;
}

// Picks the M word in two steps: the option row gives the form of the tool change, then the
// dialect tables give its spelling. The words start with a blank so that they can be appended to a
// block. Unknown forms give an empty text.
std::string NcToolChangeMWord(const NcWriterState& s) {
    // The dialects without the M word of form 1 stop for no tool change at all.
    const bool silent = s.Value(NcTable::ToolChangeM1) == M1Empty;
    switch (s.OwnRow().ToolChangeCode) {
    case 1:
        switch (s.Value(NcTable::ToolChangeM1)) {
        case M1M06:
            return " M06";
        case M1LM06:
            return " L M06";
        case M1Empty:
            return "";
        default:
            return " M6";
        }
    case 2:
        return silent ? "" : " M66";
    // Form 3 has its own table column, so the silent flag taken from the form 1 column has no
    // effect here.
    case 3:
        switch (s.Value(NcTable::ToolChangeM3)) {
        case M3M:
            return " M";
        case M3LM:
            return " L M";
        default:
            return "";
        }
    case 4:
        return silent ? "" : " M00";
    default:
        return "";
    }
}

std::string NcTwoDigitWord(int32_t n) {
    return " D+" + TwoDigits(n);
}

// For machines that take the depth as a spindle value: the depth is limited to 0 to 1 and scaled
// to 0 to 15000, so 0.5 gives " S7500" and anything deeper than 1 stays at " S15000".
std::string NcDepthAsSpindleWord(float depth) {
    const float d = std::clamp(depth, 0.0f, 1.0f);
    return " S" + Decimal(RoundClamped<int64_t>(static_cast<double>(d) * 15000.0));
}

// Appends words for the axes that changed and records the new position in s as it goes. Calling it
// therefore has a side effect: a second call with the same point normally appends nothing, and
// text that is built but thrown away leaves s ahead of the program.
void AppendNcPositionWords(std::string& out, NcWriterState& s, const TVectorRecord& p) {
    const int32_t code = s.Code;
    // This test comes before everything else, so it also wins over the trait that writes every
    // axis. The stored position is left alone on return, so a series of tiny steps is measured
    // from the last recorded point and is written once the sum reaches 0.001.
    if (s.Has(NcTrait::SkipsStandingPositions) && std::fabs(p.X - s.CurrentX()) < 0.001f &&
        std::fabs(p.Y - s.CurrentY()) < 0.001f && std::fabs(p.Z - s.CurrentZ()) < 0.001f)
        return;
    // The caller may pass a string that already holds text. This offset marks where the words of
    // this call begin, which the spaced forms need to tell whether a word is the first one.
    const size_t start = out.size();
    auto word = [&](std::string_view letter, float v) { AppendNcWord(out, letter, code, v); };
    const float x = StepRounded(s, 0, p.X);
    const bool everyAxis = s.Has(NcTrait::WritesEveryAxis);
    // A spaced word ("X 1") loses its leading blank where it opens the words.
    const bool spacedX = s.Value(NcTable::XWord) == XwSpaced;
    const bool spacedY = s.Value(NcTable::YWord) == YwSpaced;
    // The rounded value is both compared and stored, so a move smaller than the dialect step
    // produces no word, and the exact float comparison works on values of the same grid.
    if (x != s.CurrentX() || everyAxis) {
        s.CurrentX() = x;
        // On a cylinder surface the drawing's X runs along the Z letter, Y becomes a rotation
        // under H, and the Zw32 form below moves the depth to X.
        if (s.CylinderSurface) {
            word(" Z", x);
        } else if (spacedX) {
            AppendNcXWord(out, s, x);
            out.erase(start, 1);
        } else {
            AppendNcXWord(out, s, x);
        }
    }
    const float y = StepRounded(s, 1, p.Y), z = StepRounded(s, 2, p.Z);
    // This branch puts Z ahead of Y and then leaves, so the table-driven Z forms, the cylinder
    // handling and the write-every-axis trait do not apply to these two axes.
    if (s.Has(NcTrait::ZBeforeRotaryY) && s.RotaryActive) {
        if (z != s.CurrentZ()) s.CurrentZ() = z, word(" Z", -z);
        if (y != s.CurrentY()) s.CurrentY() = y, AppendNcYWord(out, s, y);
        return;
    }
    // With an active rotary axis some dialects want the Y word repeated even when the value has
    // not changed.
    if (y != s.CurrentY() || everyAxis || (s.RotaryActive && s.Has(NcTrait::RotaryWritesY))) {
        if (s.CylinderSurface) {
            // H is incremental, so the difference is rounded rather than the target. CurrentY
            // advances by the rounded difference, not to y, so any remainder stays in the next
            // difference and rounding errors do not pile up. With a factor of 2, a step of 1.5
            // gives H -3.
            float d = y - s.CurrentY();
            RoundToDialectStep(code, d);
            if (d != 0) {
                s.CurrentY() += d;
                word(" H", -s.RotaryFactor * d);
            }
        } else {
            s.CurrentY() = y;
            if (spacedY) {
                // Must be read before the Y word is appended. The word brings its own leading
                // blank: as the first word it loses it ("Y 2"), after an X word it gets a comma in
                // front (", Y 2").
                const bool first = out.size() == start;
                const size_t at = out.size();
                AppendNcYWord(out, s, y);
                if (first)
                    out.erase(at, 1);
                else
                    out.insert(at, 1, ',');
            } else {
                AppendNcYWord(out, s, y);
            }
        }
    }
    if (z != s.CurrentZ() || everyAxis) {
        // The depth is recorded before the form is chosen, so it stays current even for ZwNone,
        // which writes nothing.
        s.CurrentZ() = z;
        // Depth counts positive into the material, so the usual forms print it negated: a depth of
        // 2 becomes Z-2. ZwDepth is the form that keeps the sign.
        switch (s.Value(NcTable::ZWord)) {
        case ZwY11:
            word(" Y", -z);
            break;
        case ZwDepth:
            word(" Z", z);
            break;
        case Zw32:
            word(s.CylinderSurface ? " X" : " Z", -z);
            break;
        case ZwNone:
            break;
        case Zw44:
            // These letters carry their own blanks and comma, since the first word must open
            // without a blank and later ones are separated by a comma.
            word(out.size() == start ? "Z " : ", Z ", -z);
            break;
        case ZwX74:
            word(" X", -z);
            break;
        case Zw87:
            word(" Z", -z);
            out += NcTwoDigitWord(s.CurrentTool);
            break;
        case Zw102:
            // Here the depth is measured from the diameter: with a diameter of 50 and a depth of 2
            // the word carries 48.
            word(" X", s.Group14.RotaryDiameter - z);
            break;
        case ZwSpindle:
            out += NcDepthAsSpindleWord(z);
            break;
        default:
            word(" Z", -z);
            break;
        }
    }
}

std::string NcPositionWords(NcWriterState& s, const TVectorRecord& p) {
    std::string words;
    AppendNcPositionWords(words, s, p);
    return words;
}

// Unlike the position words above, X and Y are both written even if they have not changed. The
// stored X and Y are updated along the way, while the stored Z stays as it was.
std::string NcXYWords(NcWriterState& s, const TVectorRecord& p) {
    float x = p.X, y = p.Y;
    RoundToDialectStep(s.Code, x);
    s.CurrentX() = x;
    std::string words = NcXWord(s, x);
    RoundToDialectStep(s.Code, y);
    s.CurrentY() = y;
    return words + NcYWord(s, y);
}

// The retract height is negated because depth counts downwards: a height of 5 becomes a depth of
// -5, which the default Z form prints as plus 5.
std::string NcStartPositionWords(NcWriterState& s) {
    TVectorRecord p = s.PathStart;
    p.Z = -s.Group14.RetractHeight;
    return NcPositionWords(s, p);
}

void EmitRapidXYBlock(NcWriterState& s, const TVectorRecord& p) {
    EmitNcBlock(s, "G0" + NcXYWords(s, p));
}
void EmitLinearFmaxBlock(NcWriterState& s, const TVectorRecord& p) {
    EmitNcBlock(s, "L" + NcXYWords(s, p) + " FMAX");
}

// Angles are held in radians and written in degrees, so pi/2 with a factor of 1 gives 90. Each
// word appears only when its angle changes. The unscaled radian value is what gets stored, so the
// comparison does not depend on the factor or the sign.
std::string NcAngleWords(NcWriterState& s, const TVectorRecord& a) {
    if (!s.Has(NcTrait::ToolAngles)) return "";
    std::string words;
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    if (a.X != s.CurrentAngles.X) {
        words += " A" + FormatNcNumber(s, static_cast<float>(s.AngleFactorA * a.X / kDegree));
        s.CurrentAngles.X = a.X;
    }
    if (a.Y != s.CurrentAngles.Y) {
        words += " B" + FormatNcNumber(s, static_cast<float>(s.AxisSignA * a.Y / kDegree));
        s.CurrentAngles.Y = a.Y;
    }
    return words;
}

namespace {

// Tool numbers above 1000 select a head, whose number is n - 1000; ToolState25 remembers the
// active one, with 0 for none. Starting from 0, tool 1003 gives "M38" and "G98 P300 D3", and a
// second 1003 gives an empty text. Tool 5 after that gives "M48" and "G00 T5" and clears the
// state.
std::string HeadToolCall(NcWriterState& s, int32_t n) {
    std::string text;
    if (n > 1000) {
        if (s.ToolState25 == 0) text = "M38";
        if (s.ToolState25 != n - 1000) {
            s.ToolState25 = n - 1000;
            text += "\r\nG98 P300 D" + Decimal(s.ToolState25);
        }
        return text;
    }
    text = "G00 T" + Decimal(n);
    // The state has to be tested before it is cleared below, or the M48 that ends the head mode
    // would be lost.
    if (s.ToolState25 != 0) text = "M48\r\n" + text;
    s.ToolState25 = 0;
    return text;
}

// The type byte is a set of bit fields: bits 0 and 1 select two or three digits, bits 2 and 3
// repeat the number instead of adding zeros, bits 4 and 5 add a suffix. For tool 7, type 0 gives
// "T0700" and type 21 (1 + 4 + 16) gives "T007007.0".
std::string TurretToolCall(const NcWriterState& s, int32_t n) {
    const uint8_t t = s.TurretType;
    const bool doubled = (t & 12) != 0;
    std::string number;
    switch (t & 3) {
    case 0:
    case 2: {
        const std::string two = FormatZeroPadded(static_cast<int16_t>(n), 2);
        number = two + (doubled ? two : "00");
        break;
    }
    case 1: {
        const std::string three = FormatZeroPadded(static_cast<int16_t>(n), 3);
        // In the three-digit form the number is repeated only below 256; from there on zeros
        // follow even when repetition is set.
        number = three + (doubled && n < 256 ? three : "000");
        break;
    }
    default:
        break; // never stored by the turret dialog: no number part
    }
    if ((t & 48) == 16)
        number += ".0";
    else if ((t & 48) == 32)
        number += ".1";
    return "T" + number;
}

std::string NamedToolCall(NcWriterState& s, int32_t n) {
    std::string name(TrimTrailingSpaces(s.ToolName.view()).view());
    // A tool without a name gets a substitute built from its number. The user is told about it
    // once, and ToolNoteShown suppresses the note for the tools that follow.
    if (name.empty()) {
        name = "Werkzeug" + Decimal(n);
        if (!s.ToolNoteShown) {
            s.ToolNoteShown = 1;
            ShowDialectNote(s, GetText(542, -40).str() + "= " + name + "\r\n" +
                                   GetText(2610, -40).str());
        }
    }
    return "T=\"" + name + "\"";
}

} // namespace

// Besides building the text, this marks the tool block for numbering and restarts the path length,
// even for dialects whose text is empty. Some forms also change state of their own, so call it
// once per tool change.
std::string NcToolCall(NcWriterState& s) {
    s.NumberToolBlock = 1;
    const int32_t n = s.CurrentTool;
    const std::string dn = Decimal(n);
    std::string text;
    switch (s.Value(NcTable::ToolCall)) {
    case TcKoerner:
        // The option row is looked up through ToolChangeOptionRow, not taken from the writer's own
        // row. Tool change form 2 calls T0 instead of the real tool.
        text = OptionRowOf(s.Group14, ToolChangeOptionRow(s.Code)).ToolChangeCode == 2 ? "T0"
                                                                                       : "T" + dn;
        break;
    case Tc6:
        // Numbers from 1000 on move to the TT range: 999 gives "T999", 1000 gives "TT0" and 1005
        // gives "TT5".
        text = n < 1000 ? "T" + dn : "TT" + Decimal(n - 1000);
        break;
    case TcGetTool:
        text = "GETTOOL " + dn;
        break;
    case Tc12:
        text = "T" + dn;
        s.G27Pending = 1;
        break;
    case Tc18:
        text = "T" + dn + " D" + dn;
        break;
    case TcToolCallZ:
        text = "TOOL CALL " + dn + " Z";
        break;
    case TcToolCallW:
        text = "TOOL CALL " + dn + " W";
        break;
    case TcHead:
        text = HeadToolCall(s, n);
        break;
    case TcTurret:
        text = TurretToolCall(s, n);
        break;
    case TcName:
        text = NamedToolCall(s, n);
        break;
    case Tc40:
        text = "TT=" + dn;
        break;
    case TcTwoDigits:
        text = "T" + TwoDigits(n);
        break;
    case Tc60:
        text = "(Werkzeug: T" + dn + ")";
        break;
    case Tc80:
        text = "G0 C" + dn;
        break;
    case Tc81:
        text = "G00 T" + dn;
        break;
    case Tc98:
        text = "G17 T" + dn;
        break;
    case TcTwice:
        text = "T" + TwoDigits(n) + TwoDigits(n);
        break;
    case TcEmpty:
        break;
    default:
        text = "T" + dn;
        break;
    }
    s.PathLength = 0;
    return text;
}

// The numbering flag and the path length are set even when the dialect preselects nothing and the
// text is empty.
std::string NcToolPreselect(NcWriterState& s) {
    s.NumberToolBlock = 1;
    s.PathLength = 0;
    if (!s.Has(NcTrait::PreselectsNextTool)) return "";
    const int32_t next = s.ToolBlockCount + 1;
    // After the last tool the preselection wraps to the first entry: with three tools, block count
    // 1 picks entry 2 and block count 2 picks entry 0. Without a table the word is "T0".
    const int32_t entry = next >= 0 && next < s.ToolCount ? next : 0;
    return "T" + Decimal(s.ToolTable ? s.ToolTable[entry].WSt : 0);
}

// Limits are written back into the state, so later words and blocks that read CurrentSpindleSpeed
// see the reduced speed. Some forms carry a leading blank and others do not, so the caller's block
// text has to fit the dialect.
std::string NcSpindleWord(NcWriterState& s) {
    if (s.CurrentSpindleSpeed > 100000.0f) s.CurrentSpindleSpeed = 100000.0f;
    if (s.CurrentSpindleSpeed == 0.0f) return s.Has(NcTrait::SpindleStopWord) ? "S0 M22" : "";
    // Kept as a function because the Sw5 form lowers the speed afterwards and must round again; sp
    // holds the value from before such a form-specific limit.
    auto rounded = [&] { return static_cast<float>(RoundClamped<int64_t>(s.CurrentSpindleSpeed)); };
    const float sp = rounded();
    switch (s.Value(NcTable::SpindleWord)) {
    case Sw4:
        if (s.CurrentSpindleSpeed > 54000.0f) s.CurrentSpindleSpeed = 54000.0f;
        // The word is a percentage of 54000, so a speed of 27000 gives " S50".
        return " S" + Decimal(RoundClamped<int64_t>(static_cast<double>(s.CurrentSpindleSpeed) *
                                                    100.0 / 54000.0));
    case Sw5:
        if (s.CurrentSpindleSpeed > 127.0f) {
            // SpindleState makes the note about the limit of 127 appear only once, while the limit
            // itself is applied each time.
            if (!s.SpindleState) {
                s.SpindleState = 1;
                ShowDialectNote(s, GetText(2425, -40).str() + "\r\n" + GetText(2426, -40).str());
            }
            s.CurrentSpindleSpeed = s.RequestedSpindleSpeed = 127.0f;
        }
        return " S" + FormatNcNumber(s, rounded());
    case SwBlankNumber:
        return " S" + FormatNcNumber(s, sp);
    case SwIsel:
        return " SPINDLE CW RPM" + FormatNcInteger(s.CurrentSpindleSpeed) + " TIME2000";
    case SwP2000:
        return " P2000=" + FormatNcNumber(s, sp);
    case Sw31:
        return "SEV VV99 " + FormatNcInteger(sp) +
               "\r\nSEO 99\r\nWTT 99\r\nSEO 110\r\nWTT 110\r\nTIM 2500";
    case Sw37:
        // The variable number counts from 1, whereas ToolBlockCount counts from 0. The feed word
        // builds its variable names the same way.
        if (s.StoredRow().ToolVariablesOption == 1)
            return "S[SpdDrehz__" + Decimal(s.ToolBlockCount + 1) + "]";
        return "S" + FormatNcInteger(sp);
    case Sw48:
        // The speed is raised or lowered into 4800 to 60000, then written in units of 2400 with
        // one decimal: 25000 / 240 rounds to 104, which gives 10.4.
        s.CurrentSpindleSpeed = std::clamp(s.CurrentSpindleSpeed, 4800.0f, 60000.0f);
        return "U" +
               FormatNcNumber(s, static_cast<float>(
                                     RoundClamped<int64_t>(s.CurrentSpindleSpeed / 240.0) / 10.0));
    case SwE:
        return " E" + FormatNcNumber(s, sp);
    case SwS2:
        return "S2=" + FormatNcInteger(sp);
    case Sw76:
        return "M3 S" + FormatNcNumber(s, sp);
    case SwSPlus:
        return "S+" + FormatNcInteger(sp);
    case Sw101:
        return " E=P713";
    case SwS0:
        return "S0";
    case SwEmpty:
        return "";
    case SwInteger:
        return "S" + FormatNcInteger(sp);
    default:
        return "S" +
               FormatNcNumber(s, sp); // dialect 80 too: its number format divides by 25.4 once
    }
}

void AppendNcFeedWord(std::string& out, const NcWriterState& s) {
    const float f = s.CurrentFeed;
    // Feeds up to 0.01 give no word at all. Written as a negated comparison, the test also rejects
    // a NaN.
    if (!(f > 0.01f)) return;
    auto word = [&](std::string_view letter, float v) { AppendNcWord(out, letter, s.Code, v); };
    switch (s.Value(NcTable::FeedWord)) {
    case FwMetres:
        return word(" F", f);
    case FwMmMinInteger:
        out += " F" + FormatNcInteger(f * 1000.0f);
        return;
    case FwIsel:
        // The stored feed is in metres per minute; this form wants micrometres per second, so 0.6
        // becomes 10000.
        out += " VEL " + FormatNcInteger(static_cast<float>(f * 1000000.0 / 60.0));
        return;
    case FwMmPerSecond:
        // Dividing by 0.06 turns metres per minute into millimetres per second: 0.6 becomes 10.
        return word(" F", static_cast<float>(f / 0.06));
    case FwMmPerSecondInteger:
        out += " F" + FormatNcInteger(static_cast<float>(f / 0.06));
        return;
    case Fw31:
        out += " FED " + FormatNcInteger(f * 1000.0f);
        return;
    case Fw37:
        // With tool variables on, the number is replaced by a variable reference, and the plunge
        // flag decides between the XY and the Z feed. The flag has no influence on the other
        // forms.
        if (s.StoredRow().ToolVariablesOption == 1)
            out += (s.PlungeMoveFlag == 0 ? " F[VorschubXY" : " F[VorschubZ_") +
                   Decimal(s.ToolBlockCount + 1) + "]";
        else
            out += " F" + FormatNcInteger(f * 1000.0f);
        return;
    case Fw48:
        // Tenths of a millimetre per second: a feed of 0.6 gives " F100".
        out += " F" + FormatNcInteger(static_cast<float>(f / 0.06 * 10.0));
        return;
    case Fw101:
        out += " F=P711";
        return;
    case FwEmpty:
        return;
    // mm per second; the number format turns it into inches per second (one division by 25.4).
    case Fw80:
        return word(" F", static_cast<float>(f * 1000.0 / 60.0));
    default:
        return word(" F", f * 1000.0f);
    }
}

std::string NcFeedWord(const NcWriterState& s) {
    std::string word;
    AppendNcFeedWord(word, s);
    return word;
}

// The two extra coolant outputs are added independently, each with its own on and off code, so
// with both set switching on gives "M8 M50 M52".
std::string NcCoolantWord(const NcWriterState& s, bool on) {
    const TControllerOptions& row = s.OwnRow();
    std::string word = on ? "M8" : "M9";
    if (row.CoolantExtraA == 1) word += on ? " M50" : " M51";
    if (row.CoolantExtraB == 1) word += on ? " M52" : " M53";
    return word;
}

// The word covers the coolant and, in some dialects, the spindle start too; those forms still
// return a spindle word when the coolant is off. Some others return nothing in that case.
std::string NcSpindleOnWord(NcWriterState& s) {
    const bool on = s.Group14.CoolantOn != 0;
    const uint8_t cc = s.Group14.CoolantCode;
    std::string word;
    switch (s.Value(NcTable::SpindleOnWord)) {
    case CoM8:
        word = on ? "M8" : "";
        break;
    case CoM13:
        word = on ? "M13" : "M03";
        break;
    case CoCode7:
        // Coolant code 2 selects M7 here, and any other code falls back to M8. The next form also
        // knows code 3.
        word = on ? (cc == 2 ? "M7" : "M8") : "M9";
        break;
    case CoCode88:
        word = on ? (cc == 2 ? "M7" : cc == 3 ? "M50" : "M8") : "M9";
        break;
    case CoM3M8:
        word = on ? "M3 M8" : "M3";
        break;
    case CoM3M7:
        word = on ? "M3 M7" : "M3";
        break;
    case CoIsel:
        // This form writes only on a change and shares CoolantState with EmitCoolantOff and
        // EmitCoolantOn, so a command already given by one of them is not repeated here.
        if (on && s.CoolantState != 1)
            s.CoolantState = 1, word = "COOLANT ON";
        else if (!on && s.CoolantState != 0)
            s.CoolantState = 0, word = "COOLANT OFF";
        break;
    case CoM36:
        word = on ? "M36" : "";
        break;
    case CoM08:
        word = on ? "M08" : "M09";
        break;
    case Co48:
        word = on ? "M10 O4.1" : "M10 O4.0";
        break;
    case Co57:
        word = NcCoolantWord(s, on);
        break;
    case Co74:
        word = on ? "M7" : "M27";
        break;
    case Co92:
        word = on ? "M12" : "M22";
        break;
    case Co98:
        word = on ? "M8 G4 F4" : "M9";
        break;
    case Co101:
        word = on ? "M70" : "M71";
        break;
    case Co102:
        word = on ? "M7" : "M9";
        break;
    case Co114:
        word = on ? "L M8" : "";
        break;
    case Co116:
        word = on ? "M8\r\nM83\r\nM59 P90\r\nM59 P91" : "M9\r\nM84\r\nM69 P90\r\nM69 P91";
        break;
    case CoEmpty:
        break;
    default:
        word = on ? "M8" : "M9";
        break;
    }
    // Cleared for every form, including those with an empty word, so the pending request counts as
    // handled once this has been called.
    s.CoolantPending = 0;
    return word;
}

void EmitCoolantOff(NcWriterState& s) {
    if (s.CoolantState != 0) {
        EmitNcBlock(s, "COOLANT OFF");
        s.CoolantState = 0;
    }
}

void EmitCoolantOn(NcWriterState& s) {
    if (s.CoolantState != 1) {
        EmitNcBlock(s, "COOLANT ON");
        s.CoolantState = 1;
    }
}

// The wrap axis is set to zero and the rotary letter carries the radius, half the stored diameter:
// wrap axis 1, letter 1 and a diameter of 50 give "G115 Y0 A" followed by 25. Nothing is written
// when the job uses no rotary axis.
void EmitCylinderAxisBlock(NcWriterState& s) {
    if (!s.RotaryAxisUsed) return;
    const char* letter = s.RotaryAxisLetter == 1   ? " A"
                         : s.RotaryAxisLetter == 2 ? " B"
                         : s.RotaryAxisLetter == 3 ? " C"
                                                   : "  ";
    EmitNcBlock(s, std::string(s.RotaryWrapAxis == 1 ? "G115 Y0" : "G115 X0") + letter +
                       FormatNcNumber(s, s.Group14.RotaryDiameter / 2));
}

void EmitSpindleRangeBlock(NcWriterState& s) {
    const int64_t speed = RoundClamped<int64_t>(s.CurrentSpindleSpeed);
    // The G4 value grows with the speed: 2 up to 15000, 3 up to 30000, 4 above that. The speed is
    // rounded to an integer first, so the limits have no gap between 15000 and 15001.
    EmitNcBlock(s, speed < 15001 ? "G4 X2" : speed <= 30000 ? "G4 X3" : "G4 X4");
}

void EmitDwellBlock(NcWriterState& s) {
    const float v = s.StoredRow().KuhlmannValue;
    if (v > 0) EmitNcBlock(s, "G04 X" + FormatFloat(0, 3, v).str());
}

void EmitPartLoopBlock(NcWriterState& s) {
    // Counted up before use, so a counter starting at 0 names its first variable $nutze1. Each
    // call moves on to the next number.
    ++s.PartCounter;
    EmitNcBlock(s, "if $nutze" + Decimal(s.PartCounter) + "==1");
}

void EmitToolVariablesBlock(NcWriterState& s) {
    if (!s.ToolTable || s.ToolBlockCount < 0 || s.ToolBlockCount > s.ToolCount) return;
    TToolRecord& e = s.ToolTable[s.ToolBlockCount];
    // The variables are written only if the table entry really belongs to the tool in use;
    // otherwise the block is left out without a message.
    if (e.WSt != s.CurrentTool) return;
    auto value = [](float v) { return FormatFloat(0, 3, v).str(); };
    EmitNcBlock(s, "//");
    // FrS and the width at depth are half widths, so both are doubled to give diameters.
    EmitNcBlock(s, "$Tooldia=" + value(e.FrS * 2));
    EmitNcBlock(s, "$Tooltip=" + value(e.FrK));
    EmitNcBlock(s, "$Toolangle=" + value(e.FWi));
    EmitNcBlock(s, "$Tooldia2=" + value(ToolWidthAtDepth(e) * 2));
    EmitNcBlock(s, "$ZTIEFE=" + value(e.FEt));
}

void EmitG188Block(NcWriterState& s) {
    // The same 0.01 threshold as in the feed word: a smaller value leaves out the F word, so the
    // block sets no feed of its own. Otherwise metres per minute become millimetres per minute
    // before formatting.
    if (s.Group14.G188Feed > 0.01f)
        EmitNcBlock(s, "F" + FormatNcNumber(s, s.Group14.G188Feed * 1000.0f) + " G188 G79");
    else
        EmitNcBlock(s, "G188 G79");
}

} // namespace vumo
