/*
 * Writes a machining job as a DIN/ISO program to a file instead of driving a machine. IsoStartJob
 * creates the state and opens the file, and the driver operations in between mostly record values
 * such as tool, speed and feed. Moves turn these into words only where something changed since the
 * last output. Blocks pass through IsoWriteBlock into a buffer that FlushIsoBuffer empties into
 * the file. IsoEndJob retracts, flushes, closes and drops the state, after which the operations do
 * nothing. The dialect record decides the wording throughout.
 */
#include "machine/MaschISO.h"

#include "kernel/NcNumbers.h"
#include "machine/MachineJob.h"
#include "platform/DefaultRecords.h"
#include "platform/H3SYS_files.h"
#include "platform/HFields.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"
#include "state/ModuleState.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vumo {

TIsoDriverModule IsoDriverModule;
VUMO_STATE_RESET(IsoDriverModule, Program, [] { IsoDriverModule.State.reset(); });

namespace {

// Whole numbers from values that may come from a damaged file: NaN gives 0, values beyond
// the type its limit.
int32_t WholeNumber(double v) {
    // NaN is the only value unequal to itself. The limits are tested before the cast, because
    // converting a value beyond int32_t is undefined in C++.
    if (!(v == v)) return 0;
    const double r = RoundHalfEven(v);
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(r);
}

// Coordinates are compared and written at 0.001 mm.
float RoundedToMicrometres(float v) {
    // Stored positions have gone through the same rounding, so they can be compared exactly:
    // 12.34567 becomes 12.346, and a later 12.3461 is no movement. NaN and infinity give 0.
    if (!std::isfinite(v)) return 0.0f;
    const float r = static_cast<float>(RoundHalfEven(static_cast<double>(v) * 1000.0) / 1000.0);
    return r == 0.0f ? 0.0f : r; // no negative zero
}

// Null outside a job; the driver operations test for it and then do nothing.
TIsoDriverState* RunningIso() {
    return IsoDriverModule.State.get();
}

void FlushIsoBuffer(TIsoDriverState& s) {
    if (s.BufferFill == 0) return;
    if (s.FileOk) {
        uint16_t written = 0;
        BlockWriteChecked(s.OutputFile, s.Buffer.data(), s.BufferFill, written);
        // A program that cannot be written completely stops the job.
        if (written != s.BufferFill) {
            s.FileOk = false;
            MachineError = MachineErrorOutput;
        }
    }
    // The buffer is emptied even when the file has failed. The rest of the job can then go on
    // producing blocks, which are dropped here without a second error.
    s.BufferFill = 0;
}

std::string Header(float v, int decimals) {
    return FormatFloat(6, static_cast<uint8_t>(decimals), v).str();
}

// Each tool takes four comment blocks. The list ends at the first entry with WSt 0, and at 199
// tools at the latest.
void WriteToolListHeader(TIsoDriverState& s, const TMachineJob& job) {
    const TIsoDialect& d = IsoDialectOf(s.Dialect);
    const std::string open(d.commentOpen), close(d.commentClose);
    IsoWriteBlock(s, open + " " + DateTimeText().str() + " " + close);
    for (int i = 0; i < 199 && i < static_cast<int>(job.Tools.size()); ++i) {
        const TToolRecord& t = job.Tools[static_cast<size_t>(i)];
        if (t.WSt == 0) break;
        IsoWriteBlock(s, open + " WSt=" + Header(t.WSt, 0) + "  Weg=" + Header(t.Weg, 0) +
                             "  FrText=" + t.Name.str() + "  ---" + close);
        IsoWriteBlock(s, open + " FEt=" + Header(t.FEt, 3) + "  Off=" + Header(t.Off, 3) +
                             "  FrS=" + Header(t.FrS, 3) + "  FWi=" + Header(t.FWi, 3) + close);
        IsoWriteBlock(s, open + " FrK=" + Header(t.FrK, 3) + "  VXY=" + Header(t.VXY, 3) +
                             "  EVZ=" + Header(t.EVZ, 3) + "  Spd=" + Header(t.Spd, 0) + close);
        std::string steps = open;
        for (int k = 0; k < 5; ++k)
            steps += std::string(k ? "  " : " ") + "Zu" + std::to_string(k + 1) + "=" +
                     Header(t.StepDepths[k], 3);
        IsoWriteBlock(s, steps + close);
    }
}

// With spindle switching off the speed is 0 whatever the tool asks for, which also keeps
// IsoProgramStop from writing M03.
int32_t SpindleSpeedOf(const TMachineSettings& settings, float rpm) {
    return IsYes(settings.SpindleSwitching) ? WholeNumber(rpm) : 0;
}

// ---- The driver's operations -----------------------------------------------------------------

void IsoStartJob(TMachineSettings& settings, const TMachineJob& job) {
    IsoDriverModule.State = std::make_unique<TIsoDriverState>();
    TIsoDriverState& s = *IsoDriverModule.State;
    // The buffer and the dialect must be set before the first IsoWriteBlock, which uses both.
    s.Buffer.assign(kIsoBufferSize, '\0');
    // A dialect the driver does not know is written as dialect 0.
    s.Dialect =
        settings.IsoDialect < kIsoDialectCount ? static_cast<int16_t>(settings.IsoDialect) : 0;
    const int32_t before = PendingErrorCode;
    // The code is cleared so that an error found afterwards belongs to opening this file. Success
    // puts the earlier code back; failure leaves the new one and sets MachineError. The state is
    // still filled in, and its output is then discarded.
    PendingErrorCode = Code(ErrorCode::None);
    AssignFileChecked(s.OutputFile, settings.IsoOutputFile.view());
    if (PendingErrorCode == 0) RewriteWholeChecked(s.OutputFile, 1);
    s.FileOk = PendingErrorCode == 0;
    if (!s.FileOk) {
        MachineError = MachineErrorOutput;
    } else {
        PendingErrorCode = before;
    }

    const TIsoDialect& d = IsoDialectOf(s.Dialect);
    if (d.startBlock) IsoWriteBlock(s, "IMF_PBL");
    // A dialect with no comment sign cannot carry the tool list, so it gets none.
    if (*d.commentOpen) WriteToolListHeader(s, job);

    // The program starts with the tool of the run's first section, which is not the job's
    // first tool when the run starts part way through.
    const int startTool = std::clamp<int>(job.StartTool, 1, std::max<int>(job.ToolCount, 1));
    const TToolRecord* first =
        static_cast<int>(job.Tools.size()) >= startTool ? &job.Tools[startTool - 1] : nullptr;
    s.SpindleSpeed = first ? SpindleSpeedOf(settings, first->Spd) : 0;
    s.Tool = first ? first->WSt : 0;
    s.CoolantOn = IsYes(settings.CoolantSpray) ? 1 : 0;
    s.ToolChangeCode = settings.ToolChanger == 'J' ? 1 : 0;
    s.ProgramName = PathPart(settings.IsoOutputFile.view(), 'N').view();
    s.RetractHeight = IsoRetractHeight(settings);
    s.ParkAtEnd = IsYes(settings.ParkAtEnd) ? 1 : 0;
    s.ParkX = settings.ParkX;
    s.ParkY = settings.ParkY;
    s.WorkAreaX = settings.WorkAreaX;
    s.WorkAreaY = settings.WorkAreaY;
    s.WorkAreaZ = settings.WorkAreaZ;

    const TClampingDevice& device = CurrentClampingDevice(settings);
    s.StartX = RoundedToMicrometres(device.X);
    s.StartY = RoundedToMicrometres(device.Y);
    // A new count gives the next block written a number of its own.
    s.BlockCounter += 1;
    RunIsoScript(s, IsoScript::Start, "");
    // Moves write only axes that differ from LastPosition, so after the start script it is set to
    // the work zero point of the current clamping device.
    s.LastPosition.X = s.StartX;
    s.LastPosition.Y = s.StartY;

    if (settings.IsoRotaryRadius > 0) {
        // Degrees of rotation for each millimetre along the surface: at radius 50 the factor is
        // about 1.146, so 10 mm of Y turns the axis by 11.459 degrees.
        s.RotaryFactor = static_cast<float>(57.295779513082320877 / settings.IsoRotaryRadius);
        s.RotaryOn = 1;
    } else {
        s.RotaryFactor = 1.0f;
        s.RotaryOn = 0;
    }
}

void IsoMoveAxes(TMachineSettings&, bool rapid, float x, float y, float z) {
    if (TIsoDriverState* s = RunningIso()) {
        if (rapid)
            IsoRapidMove(*s, x, y, z);
        else
            IsoLinearMove(*s, x, y, z);
    }
}

void IsoSetSpindleSpeed(TMachineSettings& settings, float rpm) {
    if (TIsoDriverState* s = RunningIso()) s->SpindleSpeed = SpindleSpeedOf(settings, rpm);
}

// Only records the tool; the next rapid move sees the difference from LastTool and runs the tool
// change script.
void IsoSelectTool(int16_t tool, TMachineSettings&) {
    if (TIsoDriverState* s = RunningIso()) s->Tool = static_cast<uint16_t>(tool);
}

void IsoSetFeed(TMachineSettings&, float feed) {
    // Converts mm/s into the m/min that IsoFeedWord expects: 20 becomes 1.2.
    if (TIsoDriverState* s = RunningIso()) s->Feed = feed * 60.0f / 1000.0f;
}

// The next block gets a new number, also in a dialect that does not number each one.
void IsoCountPath(TMachineSettings&) {
    if (TIsoDriverState* s = RunningIso()) s->BlockCounter += 1;
}

void IsoInsertProgramStop(TMachineSettings&) {
    if (TIsoDriverState* s = RunningIso()) IsoProgramStop(*s);
}

void IsoEndJob(TMachineSettings&) {
    TIsoDriverState* s = RunningIso();
    if (!s) return;
    // From here on a Y is no longer scaled to degrees, so the park position goes out as set.
    s->RotaryFactor = 1.0f;
    RunIsoScript(*s, IsoScript::BeforeRetract, "");
    // Z is a depth in these calls, so a retract height of 20 is passed as -20 and appears as +20
    // in the program.
    IsoRapidMove(*s, s->LastPosition.X, s->LastPosition.Y, -s->RetractHeight);
    // The park move is made only when the settings ask for one.
    if (s->ParkAtEnd) IsoRapidMove(*s, s->ParkX, s->ParkY, -s->RetractHeight);
    RunIsoScript(*s, IsoScript::End, "");
    // Blocks still in the buffer have to reach the file before it is closed.
    FlushIsoBuffer(*s);
    if (s->OutputFile.state != FileState::Closed) {
        const int32_t before = PendingErrorCode;
        PendingErrorCode = Code(ErrorCode::None);
        CloseFileChecked(s->OutputFile);
        // A failed close means an incomplete program. If writing had already failed, MachineError
        // is set and is left alone.
        if (PendingErrorCode != 0 && s->FileOk) MachineError = MachineErrorOutput;
        if (PendingErrorCode == 0) PendingErrorCode = before;
    }
    IsoDriverModule.State.reset();
}

bool IsoSupports(TMachineSettings&, int16_t) {
    return false;
}

} // namespace

const TMachineDriver IsoDriver = [] {
    TMachineDriver d;
    d.StartJob = IsoStartJob;
    d.InsertProgramStop = IsoInsertProgramStop;
    d.MoveAxes = IsoMoveAxes;
    d.SetSpindleSpeed = IsoSetSpindleSpeed;
    d.SelectTool = IsoSelectTool;
    d.CountPath = IsoCountPath;
    // Both feeds go to one field, so the last one set applies to the next linear move, whatever
    // its direction.
    d.SetFeedXY = IsoSetFeed;
    d.SetFeedZ = IsoSetFeed;
    d.EndJob = IsoEndJob;
    d.Supports = IsoSupports;
    return d;
}();

// The greater of the two heights counts: 5 and 20 give 20. Values that are not finite count as 0,
// since std::max gives no dependable result with NaN.
float IsoRetractHeight(const TMachineSettings& s) {
    const float retract = std::isfinite(s.IsoRetractHeight) ? s.IsoRetractHeight : 0.0f;
    const float safe = std::isfinite(s.SafeHeight) ? s.SafeHeight : 0.0f;
    return std::max(retract, safe);
}

// ---- Blocks and words ------------------------------------------------------------------------

void IsoWriteBlock(TIsoDriverState& s, std::string_view text) {
    if (text.empty()) return;
    const TIsoDialect& d = IsoDialectOf(s.Dialect);
    // A block carries a number only when the counter has moved since the last one. After N7,
    // further blocks stay without a number until the counter is raised; a dialect that numbers
    // every block raises it here and goes on with N8.
    if (d.numbersEveryBlock && s.BlockCounter == s.LastBlockNumber) s.BlockCounter += 1;
    std::string block;
    if (s.BlockCounter != s.LastBlockNumber) {
        block = "N" + std::to_string(s.BlockCounter) + " ";
        s.LastBlockNumber = s.BlockCounter;
    }
    block += text;
    block += d.blockEnd;
    size_t at = 0;
    while (at < block.size()) {
        // If the rest of the block does not fit, the buffer is flushed first and then takes up to
        // its size less one. The fill therefore stays below the buffer size, and a block longer
        // than the buffer is split over several passes.
        if (s.BufferFill + (block.size() - at) >= static_cast<size_t>(kIsoBufferSize))
            FlushIsoBuffer(s);
        const size_t n = std::min(block.size() - at, static_cast<size_t>(kIsoBufferSize - 1));
        std::memcpy(s.Buffer.data() + s.BufferFill, block.data() + at, n);
        s.BufferFill = static_cast<uint16_t>(s.BufferFill + n);
        at += n;
    }
}

std::string IsoFormatNumber(const TIsoDriverState& s, float v) {
    // Rounding comes before the limit, so an infinite value is written as 0 and not as 999999.
    v = RoundedToMicrometres(v);
    // Far beyond any machine: kept in the range that the number formats write.
    v = std::clamp(v, -999999.0f, 999999.0f);
    std::string out;
    switch (IsoDialectOf(s.Dialect).numbers) {
    case TIsoNumbers::Micrometres:
        AppendNcNumberOfKind(out, NfMicro, v);
        break;
    case TIsoNumbers::Dot:
        AppendNcNumberOfKind(out, NfDefaultDot, v);
        break;
    default:
        AppendNcNumberOfKind(out, NfDefault, v);
        break;
    }
    return out;
}

std::string IsoToolWord(TIsoDriverState& s) {
    // Building the word counts as writing it: LastTool is what stops the next rapid move from
    // changing the tool again, so the result must go into the program.
    s.LastTool = s.Tool;
    const TIsoDialect& d = IsoDialectOf(s.Dialect);
    // Numbers from 1000 up stand for head tools in such a dialect: 1003 gives "TT3".
    if (d.headTools && s.Tool >= 1000) return "TT" + std::to_string(s.Tool - 1000);
    return d.toolPrefix + std::to_string(s.Tool);
}

std::string IsoSpindleWord(TIsoDriverState& s) {
    s.LastSpindleSpeed = s.SpindleSpeed;
    const TIsoDialect& d = IsoDialectOf(s.Dialect);
    if (d.spindlePercentOf > 0) {
        const int32_t top = d.spindlePercentOf;
        // The percentage is held at 100. With a top speed of 24000, 18000 gives 75, and 30000
        // gives 100.
        const int32_t speed = std::min<int32_t>(s.SpindleSpeed, top);
        s.LastSpindleSpeed = speed;
        return d.spindlePrefix +
               std::to_string(WholeNumber(static_cast<double>(speed) * 100.0 / top)) +
               d.spindleSuffix;
    }
    return d.spindlePrefix + std::to_string(s.SpindleSpeed) + d.spindleSuffix;
}

std::string IsoFeedWord(TIsoDriverState& s, float feed) {
    // Written as a negated test so that NaN also ends at the smallest feed, 0.01 m/min.
    if (!(feed > 0.01f)) feed = 0.01f;
    s.LastFeed = feed;
    const TIsoDialect& d = IsoDialectOf(s.Dialect);
    // A feed of 1.2 m/min is written as 1.2 in metres per minute, 20000 in microns per second, 20
    // in mm per second and 1200 in the default, mm per minute.
    switch (d.feedUnit) {
    case TIsoFeedUnit::MetresPerMinute:
        return d.feedPrefix + IsoFormatNumber(s, feed);
    case TIsoFeedUnit::MicronsPerSecond:
        return d.feedPrefix +
               std::to_string(WholeNumber(static_cast<double>(feed) * 1000000.0 / 60.0));
    case TIsoFeedUnit::MmPerSecond:
        return d.feedPrefix + IsoFormatNumber(s, static_cast<float>(feed / 0.06));
    default:
        return d.feedPrefix + IsoFormatNumber(s, feed * 1000.0f);
    }
}

std::string IsoCoolantWord(TIsoDriverState& s) {
    // The word is given out once for each change; a second call returns nothing until
    // CoolantPending is set again.
    if (!s.CoolantPending) return {};
    s.CoolantPending = 0;
    const TIsoDialect& d = IsoDialectOf(s.Dialect);
    return s.CoolantOn != 0 ? d.coolantOn : d.coolantOff;
}

std::string IsoSecondAxisWord(const TIsoDriverState& s, float y) {
    const TIsoDialect& d = IsoDialectOf(s.Dialect);
    if (!s.RotaryOn) return (d.swapsYZ ? " Z" : " Y") + IsoFormatNumber(s, y);
    // With the rotary axis on but no word for it in the dialect, the Y movement leaves no trace in
    // the block.
    if (!*d.rotaryWord) return {};
    return d.rotaryWord + IsoFormatNumber(s, y * s.RotaryFactor);
}

// Returns words for the changed axes only and at once records the new position. A caller that
// drops the result leaves the program behind LastPosition, and the missing axis would not be
// written again.
std::string IsoAxisWords(TIsoDriverState& s, float x, float y, float z) {
    x = RoundedToMicrometres(x);
    y = RoundedToMicrometres(y);
    z = RoundedToMicrometres(z);
    std::string w;
    if (x != s.LastPosition.X) {
        s.LastPosition.X = x;
        w += " X" + IsoFormatNumber(s, x);
    }
    if (y != s.LastPosition.Y) {
        s.LastPosition.Y = y;
        w += IsoSecondAxisWord(s, y);
    }
    if (z != s.LastPosition.Z) {
        s.LastPosition.Z = z;
        // Z is a depth: the block carries the height.
        w += (IsoDialectOf(s.Dialect).swapsYZ ? " Y" : " Z") + IsoFormatNumber(s, -z);
    }
    return w;
}

void IsoRapidMove(TIsoDriverState& s, float x, float y, float z) {
    const std::string w = IsoAxisWords(s, x, y, z);
    if (s.Tool != s.LastTool) {
        // The axis words go into the script, even when empty, so a tool change can happen without
        // a movement.
        RunIsoScript(s, IsoScript::ToolChange, w);
    } else if (!w.empty()) {
        IsoWriteBlock(s, IsoDialectOf(s.Dialect).rapid + w);
    }
}

void IsoLinearMove(TIsoDriverState& s, float x, float y, float z) {
    std::string w = IsoAxisWords(s, x, y, z);
    // Spindle, feed and coolant changes wait for a move that goes somewhere.
    if (w.empty()) return;
    const TIsoDialect& d = IsoDialectOf(s.Dialect);
    if (s.SpindleSpeed != s.LastSpindleSpeed) {
        // Words in blocks of their own go out before the move, so they take effect ahead of it;
        // otherwise they are added to the move's block.
        if (d.ownBlocks)
            IsoWriteBlock(s, IsoSpindleWord(s));
        else
            w += " " + IsoSpindleWord(s);
    }
    if (s.Feed != s.LastFeed) {
        if (d.ownBlocks)
            IsoWriteBlock(s, IsoFeedWord(s, s.Feed));
        else
            w += " " + IsoFeedWord(s, s.Feed);
    }
    if (s.CoolantPending) {
        if (d.coolantOwnBlock) {
            IsoWriteBlock(s, IsoCoolantWord(s));
        } else if (d.coolantWithRapid) {
            const std::string coolant = IsoCoolantWord(s);
            if (!coolant.empty()) IsoWriteBlock(s, "G0 " + coolant);
            IsoWriteBlock(s, "G1" + w);
            // The movement has already been written with G1 here; the cleared text keeps the last
            // step from writing it twice.
            w.clear();
        } else {
            w += " " + IsoCoolantWord(s);
        }
    }
    // A dialect whose words stand in blocks of their own writes its move command alone too.
    if (d.ownBlocks || !w.empty()) IsoWriteBlock(s, d.linear + w);
}

void IsoProgramStop(TIsoDriverState& s) {
    IsoWriteBlock(s, "M05");
    IsoWriteBlock(s, "M09");
    // X and Y repeat the last position, so the move writes at most a Z word, and nothing when the
    // tool is already at the retract height. A tool change still waiting would be run here.
    IsoRapidMove(s, s.LastPosition.X, s.LastPosition.Y, -s.RetractHeight);
    IsoWriteBlock(s, "M01");
    if (s.CoolantPending) IsoWriteBlock(s, IsoCoolantWord(s));
    // M05 stopped the spindle above, so it is started again after the stop, unless the speed is 0.
    if (s.SpindleSpeed > 0) IsoWriteBlock(s, "M03");
}

} // namespace vumo
