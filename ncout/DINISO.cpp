// The frame of the NC writer: a run, its state, the output buffer, block numbers and block
// ends, the number formats, the first pass and the main record loop.
#include "ncout/DINISO.h"

#include "kernel/ToolTable.h"
#include "kernel/paths/PathOptimise.h"
#include "kernel/paths/PathRebuild.h"
#include "ncout/DINISO_tables.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_draw.h"
#include "platform/H3SYS_files.h"
#include "platform/H3SYS_services.h"
#include "platform/HCursor.h"
#include "platform/HDialogs.h"
#include "platform/HFields.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "platform/Rounding.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/ModuleState.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/LayerWork.h"
#include "vectordata/RamFile.h"
#include "vectordata/VecUtils.h"
#include "vectordata/ViewRedraw.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace vumo {

// ---- The window's answers -------------------------------------------------------------------

namespace {

bool WindowAskYesNo(const std::string& text) {
    return AskYesNo(Str255(text));
}
void WindowShowNote(const std::string& text) {
    ShowInfo(Str255(text));
}
// Esc between two blocks of records asks message 29; yes ends the run.
bool WindowAbortRequested() {
    return CheckEscCancel();
}
void WindowPreviewMove(float x, float y) {
    MoveToWorld(x, y);
}
void WindowPreviewLine(float x, float y) {
    LineToWorld(x, y);
}
void WindowPreviewArcEnd(float x, float y) {
    DrawWorldBox(1, x, y);
    MoveToWorld(x, y);
}
void WindowProgress(int32_t done, int32_t total) {
    if (done == 0)
        StartProgress(total);
    else
        UpdateProgress(done);
    SetDrawModeColour(13, 13);
}
void WindowPause(int32_t ms) {
    Delay(static_cast<uint32_t>(ms));
}

} // namespace

bool DefaultTurretDialog(uint8_t& turretType); // DINISO_presteps.cpp

NcWriterUi NcUi;
VUMO_STATE_RESET(NcUi, Program, ResetNcWriterUi);
TNcDialectAnswers NcDialectAnswers;
VUMO_STATE(NcDialectAnswers, Command);

void ShowDialectNote(const NcWriterState& s, const std::string& text) {
    if (!s.Auto && NcUi.ShowNote) NcUi.ShowNote(text);
}

void ResetNcWriterUi() {
    NcUi.AskYesNo = WindowAskYesNo;
    NcUi.ShowNote = WindowShowNote;
    NcUi.AbortRequested = WindowAbortRequested;
    NcUi.PreviewMove = WindowPreviewMove;
    NcUi.PreviewLine = WindowPreviewLine;
    NcUi.PreviewArcEnd = WindowPreviewArcEnd;
    NcUi.Progress = WindowProgress;
    NcUi.Pause = WindowPause;
    NcUi.TurretDialog = DefaultTurretDialog;
    InstallToolLifeMark(NcUi);
}

namespace {
struct NcUiInstaller {
    NcUiInstaller() { ResetNcWriterUi(); }
} installNcUi;

} // namespace

// ---- Settings -------------------------------------------------------------------------------

void ReadNcOutputSettings(TNcOutputSettings& settings) {
    ReadParamGroup(kNcSettingsGroup, settings);
}
void WriteNcOutputSettings(const TNcOutputSettings& settings) {
    WriteParamGroup(kNcSettingsGroup, settings);
}

// ---- Output buffer and blocks --------------------------------------------------------------

void FlushNcBuffer(NcWriterState& s) {
    if (s.OutFill == 0) return;
    if (s.WriteBehind) {
        int err = 0;
        if (!s.WriteError && !s.WriteBehind->Submit(s.OutBuffer, s.OutFill, err)) {
            ReportFailedBlockWrite(err);
            s.WriteError = 1;
        }
    } else if (s.OutFileOpen) {
        // A block write takes at most 65535 bytes.
        for (uint32_t done = 0; done < s.OutFill && !s.WriteError;) {
            const auto n = static_cast<uint16_t>(std::min<uint32_t>(s.OutFill - done, 65000));
            uint16_t written = 0;
            BlockWriteChecked(s.OutFile, s.OutBuffer.data() + done, n, written);
            if (written != n) s.WriteError = 1;
            done += n;
        }
    } else {
        s.MemoryOutput.append(s.OutBuffer.data(), s.OutFill);
    }
    s.OutFill = 0;
}

void FinishNcOutput(NcWriterState& s) {
    FlushNcBuffer(s);
    if (!s.WriteBehind) return;
    int err = 0;
    if (!s.WriteBehind->Drain(err) && !s.WriteError) {
        ReportFailedBlockWrite(err);
        s.WriteError = 1;
    }
    s.WriteBehind.reset();
}

void AppendNcText(NcWriterState& s, std::string_view text) {
    if (text.empty()) return;
    if (s.OutFill + text.size() < static_cast<size_t>(kNcOutBufferSize)) {
        std::memcpy(s.OutBuffer.data() + s.OutFill, text.data(), text.size());
        s.OutFill = static_cast<uint32_t>(s.OutFill + text.size());
        s.BytesWritten += static_cast<int32_t>(text.size());
        return;
    }
    while (!text.empty()) {
        if (s.OutFill + std::min<size_t>(text.size(), kNcOutBufferSize) >=
            static_cast<size_t>(kNcOutBufferSize))
            FlushNcBuffer(s);
        const size_t n =
            std::min<size_t>(text.size(), static_cast<size_t>(kNcOutBufferSize - s.OutFill));
        std::memcpy(s.OutBuffer.data() + s.OutFill, text.data(), n);
        s.OutFill = static_cast<uint32_t>(s.OutFill + n);
        s.BytesWritten += static_cast<int32_t>(n);
        text.remove_prefix(n);
    }
}

namespace {

// The block ends, each in a word of four characters: a block takes its end with one store of
// constant bytes (only size of them count). A word put together on the stack and read back at
// once would stall on its pieces.
struct TBlockEndText {
    char text[4];
    size_t size;
    std::string_view view() const { return {text, size}; }
};
constexpr TBlockEndText kPlainEnd{{'\r', '\n', 0, 0}, 2}, kStarEnd{{' ', '*', '\r', '\n'}, 4},
    kSemicolonEnd{{';', '\r', '\n', 0}, 3};

const TBlockEndText& BlockEndText(int32_t code) {
    switch (DialectValue(NcTable::BlockEnd, code)) {
    case BeStar:
        return kStarEnd;
    case BeSemicolon:
        return kSemicolonEnd;
    default:
        return kPlainEnd;
    }
}

} // namespace

std::string_view NcBlockEnd(int32_t code) {
    return BlockEndText(code).view();
}

size_t WriteNumberedBlockPrefix(NcWriterState& s, char* out, uint16_t mode) {
    char number[32];
    size_t length = 0;
    bool numbered = false;
    auto take = [&](const std::string& t) {
        length = std::min(t.size(), sizeof number);
        std::memcpy(number, t.data(), length);
    };
    auto plainOr87 = [&](int32_t n) {
        if (s.Has(NcTrait::FourDigitBlockNumbers))
            take(FormatZeroPadded(static_cast<int16_t>(n), 4));
        else
            length =
                static_cast<size_t>(std::to_chars(number, number + sizeof number, n).ptr - number);
    };
    switch (mode) {
    case 1:
        if (!s.Has(NcTrait::UncountedBlocks)) {
            if (s.Has(NcTrait::SixDigitBlockCount)) {
                std::string t = Fixed(6, 0, s.BlockCounter);
                std::replace(t.begin(), t.end(), ' ', '0');
                take(t);
            } else {
                plainOr87(s.BlockCounter);
            }
            ++s.BlockCounter;
        }
        numbered = true;
        break;
    case 2:
        if (s.NumberNextBlock) {
            s.NumberNextBlock = 0;
            plainOr87(s.BlockCounter);
            ++s.BlockCounter;
            numbered = true;
        }
        break;
    case 3:
        plainOr87(s.BlockCounter * 10);
        ++s.BlockCounter;
        numbered = true;
        break;
    case 4:
        if (s.NumberToolBlock) {
            s.NumberToolBlock = 0;
            plainOr87(s.BlockCounter);
            ++s.BlockCounter;
            numbered = true;
        }
        break;
    default:
        break;
    }
    length = std::min<size_t>(length, 10);
    size_t n = 0;
    auto put = [&](std::string_view t) {
        std::memcpy(out + n, t.data(), t.size());
        n += t.size();
    };
    if (numbered) {
        switch (s.Value(NcTable::BlockPrefix)) {
        case PrefixNone:
            break;
        case PrefixBare:
            put({number, length});
            put(" ");
            break;
        case PrefixColon:
            put(":");
            put({number, length});
            put(mode == 3 ? " " : "0 ");
            break;
        default:
            put("N");
            put({number, length});
            put(" ");
            break;
        }
    }
    if (s.BlockCounter > s.BlockNumberMax) s.BlockCounter = 1;
    return n;
}

std::string BlockNumberPrefix(NcWriterState& s) {
    char prefix[kPrefixCapacity];
    return std::string(prefix, WriteBlockNumberPrefix(s, prefix));
}

namespace {

// A block that must be cut to the limit of 255 characters, or that fills the buffer: its parts
// one after the other. The limit cuts the text, never the block end.
void WriteBlockInParts(NcWriterState& s, std::string_view end, std::string_view head,
                       std::string_view text) {
    char prefix[kPrefixCapacity];
    const size_t prefixLength = WriteBlockNumberPrefix(s, prefix);
    size_t room = 255 - end.size();
    const std::string_view number = std::string_view(prefix, prefixLength).substr(0, room);
    room -= number.size();
    head = head.substr(0, room);
    text = text.substr(0, room - head.size());
    for (const std::string_view part : {number, head, text, end}) AppendNcText(s, part);
}

// The block of the two texts one after the other, its leading blank already gone.
void WriteBlock(NcWriterState& s, std::string_view head, std::string_view text) {
    const NcWriterState::TDialectRow& row = s.Row();
    const std::string_view end(row.End.data(), row.EndSize);
    // The common case, put together in place: the block fits the buffer as it stands and is
    // short enough that nothing is cut (the block end is at most 4 characters).
    if (s.OutFill + kPrefixCapacity + head.size() + text.size() + 4 >=
            static_cast<size_t>(kNcOutBufferSize) ||
        kPrefixCapacity + head.size() + text.size() + end.size() > 255)
        return WriteBlockInParts(s, end, head, text);
    char* const start = s.OutBuffer.data() + s.OutFill;
    char* p = start + WriteBlockNumberPrefix(s, start);
    if (!head.empty()) std::memcpy(p, head.data(), head.size()), p += head.size();
    if (!text.empty()) std::memcpy(p, text.data(), text.size()), p += text.size();
    std::memcpy(p, row.End.data(), row.End.size()); // only end.size() of them count
    p += end.size();
    const auto total = static_cast<uint32_t>(p - start);
    s.OutFill = static_cast<uint32_t>(s.OutFill + total);
    s.BytesWritten += total;
}

} // namespace

void ChooseDirectMoves(NcWriterState& s) {
    s.DirectMove = TNcBlockHead();
    s.DirectArcFamily = -1;
    s.DirectPositions = false;
    s.PositioningCommand = TNcBlockHead();
    if (s.GeneralBlocksOnly) return;
    s.PositioningCommand = TNcBlockHead(NcPlainPositioningCommand(s.Code));
    // The words of the plain forms only: no rotary or cylinder words, no axis written where it
    // stays, no angles.
    if (s.RotaryActive || s.CylinderSurface || s.Value(NcTable::NumberFormat) != NfDefault ||
        s.Value(NcTable::XWord) != XwX || s.Value(NcTable::YWord) != YwY ||
        s.Value(NcTable::ZWord) != ZwNegated || s.Has(NcTrait::SkipsStandingPositions) ||
        s.Has(NcTrait::WritesEveryAxis) || s.Has(NcTrait::ToolAngles))
        return;
    s.DirectPositions = true;
    // The feed in its plain word.
    if (s.Value(NcTable::FeedWord) != FwMmMin) return;
    // The arcs of the families whose words are the end point and the centre in the plain
    // forms, their feed word in the block, their command without a block before it.
    int32_t family = s.Value(NcTable::ArcFamily);
    if (family == FamAOrC) family = s.Group14.ArcCentreAbsolute == 1 ? FamA : FamC;
    const int32_t direction = s.Value(NcTable::ArcDirection);
    if (direction != AdCir && direction != AdCirc && !s.Has(NcTrait::ArcFeedOwnBlock) &&
        (family == FamA || family == FamB || family == FamC || family == FamD || family == FamE ||
         family == FamG || family == FamJ))
        s.DirectArcFamily = family;
    // Moves with no extra words or blocks around them, the feed word appended.
    if (s.Value(NcTable::FeedRule) != FrAppend || s.Has(NcTrait::FeedMovesKeepZ) ||
        s.Has(NcTrait::SciBlock) || s.Has(NcTrait::BareFeedAndMWords))
        return;
    // The templates whose block is the command and the words as they stand.
    struct TTemplateCommand {
        int32_t kind;
        std::string_view command;
    };
    static constexpr TTemplateCommand kPlainTemplates[] = {
        {MtG1, "G1"}, {MtG01, "G01"}, {MtLin, "LIN"}, {MtMoveAbs, "MOVEABS"}};
    const int32_t kind = s.Value(NcTable::MoveTemplate);
    for (const TTemplateCommand& t : kPlainTemplates)
        if (t.kind == kind) s.DirectMove = TNcBlockHead(t.command);
}

bool PutRoundedPositionBlock(NcWriterState& s, const TNcBlockHead& command, float x, float y,
                             float z, const float* feed) {
    const bool newX = x != s.CurrentX(), newY = y != s.CurrentY(), newZ = z != s.CurrentZ();
    // A position where the tool stands has no words and no block; the feed stays as it was.
    if (!newX && !newY && !newZ) return true;
    if (!(InDirectRange(x) && InDirectRange(y) && InDirectRange(z) &&
          (!feed || InDirectRange(*feed * 1000.0f))))
        return false;
    // The command and four words.
    char* p = BeginDirectBlock(s, command.Text.size() + 4 * (2 + kNcNumberRoom));
    p = PutBlockHead(p, command);
    if (newX) s.CurrentX() = x, p = PutNcThousandthsWord(p, " X", WithoutNegativeZero(x));
    if (newY) s.CurrentY() = y, p = PutNcThousandthsWord(p, " Y", WithoutNegativeZero(y));
    if (newZ) s.CurrentZ() = z, p = PutNcThousandthsWord(p, " Z", WithoutNegativeZero(-z));
    if (feed && s.CurrentFeed != *feed) {
        s.CurrentFeed = *feed;
        if (*feed > 0.01f) p = PutNcThousandthsWord(p, " F", *feed * 1000.0f);
    }
    EndDirectBlock(s, p);
    return true;
}

void EmitNcBlock(NcWriterState& s, std::string_view text) {
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) return;
    WriteBlock(s, {}, text);
}

void EmitNcBlock(NcWriterState& s, std::string_view head, std::string_view text) {
    if (head.empty()) return EmitNcBlock(s, text);
    if (head.front() == ' ') head.remove_prefix(1);
    if (head.empty() && text.empty()) return;
    WriteBlock(s, head, text);
}

// ---- Numbers ------------------------------------------------------------------------------

void AppendNcWord(std::string& out, std::string_view letter, int32_t code, float v) {
    v = WithoutNegativeZero(v);
    const int32_t kind = DialectValue(NcTable::NumberFormat, code);
    // The plain format, which most controllers take, in one piece.
    if (kind == NfDefault && AppendNcThousandthsWord(out, letter, v)) return;
    out += letter;
    AppendNcNumberOfKind(out, kind, v);
}

void AppendNcNumber(std::string& out, int32_t code, float v) {
    AppendNcWord(out, {}, code, v);
}

std::string FormatNcNumber(int32_t code, float v) {
    std::string t;
    AppendNcNumber(t, code, v);
    return t;
}

std::string FormatNcNumberNegated(const NcWriterState& s, float v) {
    return FormatNcNumber(s.Code, -v);
}

namespace {
std::string_view RotaryLetter(uint8_t letter) {
    switch (letter) {
    case 1:
        return " A";
    case 2:
        return " B";
    case 3:
        return " C";
    default:
        return "";
    }
}

void AppendWord(std::string& out, std::string_view letter, const NcWriterState& s, float v) {
    AppendNcWord(out, letter, s.Code, v);
}
} // namespace

void AppendNcXWord(std::string& out, const NcWriterState& s, float x) {
    // A wrapped axis without a rotary letter keeps its own word rather than losing it.
    if (s.RotaryActive && s.RotaryWrapAxis == 1) {
        const std::string_view letter = RotaryLetter(s.RotaryAxisLetter);
        if (!letter.empty()) return AppendWord(out, letter, s, x * s.RotaryFactor);
    }
    switch (s.Value(NcTable::XWord)) {
    case XwNegated:
        return AppendWord(out, " X", s, -x);
    case XwSpaced:
        return AppendWord(out, " X ", s, x);
    case XwZ:
        return AppendWord(out, " Z", s, x);
    case XwDiameter:
        return AppendWord(out, " X", s, 2 * x);
    default:
        return AppendWord(out, " X", s, x);
    }
}

void AppendNcYWord(std::string& out, const NcWriterState& s, float y) {
    if (s.RotaryActive && s.RotaryWrapAxis == 2) {
        if (s.RotaryAxisLetter == 100) return AppendWord(out, " Z", s, y);
        const std::string_view letter = RotaryLetter(s.RotaryAxisLetter);
        if (!letter.empty()) return AppendWord(out, letter, s, y * s.RotaryFactor);
    }
    switch (s.Value(NcTable::YWord)) {
    case YwZ:
        return AppendWord(out, " Z", s, y);
    case YwSpaced:
        return AppendWord(out, " Y ", s, y);
    case YwNegated:
        return AppendWord(out, " Y", s, -y);
    case YwRotaryC:
        return AppendWord(out, " C", s, y * s.RotaryFactor);
    case YwC:
        return AppendWord(out, " C", s, y);
    default:
        return AppendWord(out, " Y", s, y);
    }
}

std::string NcXWord(const NcWriterState& s, float x) {
    std::string word;
    AppendNcXWord(word, s, x);
    return word;
}

std::string NcYWord(const NcWriterState& s, float y) {
    std::string word;
    AppendNcYWord(word, s, y);
    return word;
}

void NcWriterState::FillDialectRow() const {
    DialectRow.Code = Code;
    DialectRow.Traits = 0;
    for (int t = 0; t < static_cast<int>(NcTrait::Count); ++t)
        if (DialectHas(static_cast<NcTrait>(t), Code)) DialectRow.Traits |= uint64_t{1} << t;
    for (size_t t = 0; t < DialectRow.Values.size(); ++t)
        DialectRow.Values[t] = DialectValue(static_cast<NcTable>(t), Code);
    const TBlockEndText& end = BlockEndText(Code);
    std::memcpy(DialectRow.End.data(), end.text, sizeof end.text);
    DialectRow.EndSize = static_cast<uint8_t>(end.size);
    DialectRow.ApproachKind = ApproachKindOf(Code);
    DialectRow.RetractKind = RetractKindOf(Code);
    DialectRow.PlungeKind = PlungeKindOf(Code);
}

// ---- Start of a run -------------------------------------------------------------------------

void InitNcWriterState(NcWriterState& s, int32_t code, const TNcOutputSettings& settings) {
    s.Code = code;
    s.Group14 = settings;
    s.CoolantState = 255;
    s.CAxisWarning = 0;

    // Rotary axis: degrees of turn per mm of the unwrapped axis on a cylinder of diameter D.
    const float d = s.Group14.RotaryDiameter;
    if (std::fabs(d) <= 0.001f) {
        s.RotaryFactor = 1.0f;
        s.RotaryActive = s.RotaryAxisUsed = 0;
    } else {
        switch (DialectValue(NcTable::RotaryAxis, code)) {
        case RaScaledDegrees:
            s.RotaryFactor = static_cast<float>(57.29577951308232 / d * 2 * s.Group14.RotaryScale);
            s.RotaryActive = s.RotaryAxisUsed = 1;
            break;
        case RaTurnedC:
            s.RotaryFactor = static_cast<float>(-57.29577951308232 / d * 2);
            s.RotaryActive = s.RotaryAxisUsed = 0;
            s.Group14.RotaryDiameter = std::fabs(d);
            break;
        case RaDiameterC:
            s.RotaryFactor = 1.0f;
            s.RotaryActive = s.RotaryAxisUsed = 0;
            s.Group14.RotaryDiameter = std::fabs(d);
            break;
        default:
            s.RotaryFactor = static_cast<float>(57.29577951308232 / d * 2);
            s.RotaryActive = s.RotaryAxisUsed = 1;
            break;
        }
    }

    s.CompensationSide = s.StoredRow().CompensationSide;
    s.ActiveDepthReduction = s.Has(NcTrait::ReducesDepth) ? s.Group14.DepthReduction : 0.0f;
    if (s.Has(NcTrait::NoBlockNumbers)) s.Group14.BlockNumbering = 0;
    s.BlockNumberMax = DialectValue(NcTable::BlockNumberMax, code);

    s.CurrentPos = s.PathStart = s.FirstMove =
        TVectorRecord{0, kUnknownPosition, kUnknownPosition, 0};
    s.NumberNextBlock = 1;
    s.NumberToolBlock = 0;
    s.AngleFactorA = 1.0f;
    const TControllerOptions& row = s.OwnRow();
    s.AxisSignA = row.AxisSign1;
    s.RotaryAxisLetter = row.RotaryAxisLetter;
    s.RotaryWrapAxis = row.RotaryWrapAxis;
    s.BytesWritten = 0;
    if (s.Has(NcTrait::NumbersEveryBlock) && s.Group14.BlockNumbering == 0)
        s.Group14.BlockNumbering = 1;
    s.OutFill = 0;
    s.WriteError = 0;
    s.BlockCounter = DialectValue(NcTable::BlockCounterStart, code);

    s.RequestedTool = s.CurrentTool = 0;
    s.RequestedSpindleSpeed = s.CurrentSpindleSpeed = 1000.0f;
    s.CuttingFeed = s.PlungeFeed = 1.0f;
    s.CurrentFeed = 0.0f;
    s.PlungeMoveFlag = 0;
    s.ToolLifeLength = kNoToolLife;
    s.PathLength = 0;
    s.ToolLifeChange = 0;
    s.ApproachPending = 1;
    s.Op131Point = s.PrevAngles = s.CurrentAngles = TVectorRecord{};
    s.PartShiftY = 0;
    s.CoolantPending = 1;
    s.G27Pending = 1;
    s.SpindleState = 0;
    s.CompensationActive = 0;
    s.ToolDownActive = 0;
    s.SciWritten = 0;
    s.M14Written = 255;
    s.G41OnApproach = 0;
    s.PartCounter = 0;
    s.ToolNoteShown = 0;
    s.ToolState25 = 0;
    s.SkipFirstChangeWord = 1;
    s.SkipFirstUnload = 1;
    s.TurretType = static_cast<uint8_t>(s.Group14.TurretSetting & 0xFF);
    s.CylinderSurface = 0;
    s.ToolTable.reset(new TToolRecord[kNcToolTableSize]);
    for (int i = 0; i < kNcToolTableSize; ++i)
        InitToolRecord(s.ToolTable[i], LayerColour(static_cast<int16_t>(i)));
    s.ToolCount = 0;
    s.ToolBlockCount = 0;
}

// ---- First pass ------------------------------------------------------------------------------

namespace {

// A tool name record read as the tool blocks are read everywhere: 152 starts the name, 153
// continues it (at most 40 characters).
void TakeToolNameRecord(Str255& name, const TVectorRecord& r) {
    TToolRecord scratch{};
    scratch.Name = name.view().substr(0, 40);
    ApplyToolBlockRecord(r, scratch);
    name = scratch.Name.view();
}

} // namespace

namespace {

// Every whole record of the path file (a torn last record left out), a block at a time through
// one buffer, so that no copy of the whole file is held; fn(records, count) returns false to
// stop. False when the file cannot be opened.
template <class Fn> bool ForEachNcInputBlock(std::string_view fileName, Fn&& fn) {
    TFile f;
    AssignFileChecked(f, fileName);
    ResetFileChecked(f, 13, 0);
    if (f.state == FileState::Closed) return false;
    std::vector<TVectorRecord> block(kTransferBlock);
    for (uint16_t n = kTransferBlock; n == kTransferBlock;) {
        n = 0;
        BlockReadChecked(f, block.data(), kTransferBlock, n);
        if (n > 0 && !fn(static_cast<const TVectorRecord*>(block.data()), static_cast<size_t>(n)))
            break;
    }
    CloseFileChecked(f);
    return true;
}

} // namespace

bool NcRecordInRange(const TVectorRecord& r) {
    auto ok = [](float v) { return std::fabs(v) <= kNcValueLimit; }; // false for NaN
    switch (r.Op) {
    case OpToolName1:
    case OpToolName2:
        return true; // characters
    case OpExtentsMin:
    case OpToolNumber:
    case OpTool2:
        return ok(r.X) && ok(r.Y); // Z holds an integer
    default:
        return ok(r.X) && ok(r.Y) && ok(r.Z);
    }
}

namespace {

// The first record (from 1) out of range in the blocks of a file taken in turn; 0 while none.
struct TFirstOutOfRange {
    int32_t before = 0, bad = 0;
    void Take(const TVectorRecord* r, size_t n) {
        if (bad) return;
        const TVectorRecord* const found = std::find_if_not(r, r + n, NcRecordInRange);
        if (found != r + n) bad = before + static_cast<int32_t>(found - r) + 1;
        before += static_cast<int32_t>(n);
    }
};

} // namespace

bool ScanNcInput(NcWriterState& s, int32_t* firstOutOfRange) {
    s.ToolCount = 0;
    s.Extents.Min = TVectorRecord{1, 10000.0f, 10000.0f, 0};
    s.Extents.Max = TVectorRecord{5, -10000.0f, -10000.0f, 0};
    s.ResumeDepth = 0;
    s.FirstToolClearance = 0;
    s.FirstToolSpeed = s.CurrentSpindleSpeed;
    s.FirstToolNumber = static_cast<int16_t>(s.CurrentTool & 0xFFFF);
    s.Op131Seen = 0;
    s.ToolAtSurface = s.ToolWithoutSpeed = -1;
    bool firstTool = true, firstMove = true;
    float deepest = 0;
    // The extents as they grow, kept apart from the state's packed records until the end.
    float minX = s.Extents.Min.X, minY = s.Extents.Min.Y, maxX = s.Extents.Max.X,
          maxY = s.Extents.Max.Y;
    int16_t lastTool = -1; // the entry of the tool whose paths follow
    // The entry's depth and speed are asked about at the next line only after a tool record
    // changed them (a 2D line asks both, a 3D line the speed): not at every line of a path.
    bool surfaceOpen = false, speedOpen = false;
    // The range check goes with the pass (the first record out of range ends it: the run is
    // refused), so that each record is read once.
    const bool check = firstOutOfRange != nullptr;
    int32_t before = 0, bad = 0;
    auto inLimit = [](float v) { return std::fabs(v) <= kNcValueLimit; }; // false for NaN
    auto takeBlock = [&](const TVectorRecord* records, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const TVectorRecord& r = records[i];
            const uint8_t op = r.Op;
            switch (op) {
            case OpLine:
            case OpMove:
            case OpLine3D:
            case OpPoint:
            case OpDisplayMove: {
                const float x = r.X, y = r.Y, z = r.Z;
                if (check && !(inLimit(x) && inLimit(y) && inLimit(z))) {
                    bad = before + static_cast<int32_t>(i) + 1;
                    return false;
                }
                // A line of a path cuts: in 2D at the tool's depth, in 3D at its own.
                if ((surfaceOpen || speedOpen) && (op == OpLine || op == OpLine3D)) {
                    const TToolRecord& t = s.ToolTable[lastTool];
                    if (op == OpLine && surfaceOpen) {
                        if (s.ToolAtSurface < 0 && !(t.FEt > 0)) s.ToolAtSurface = lastTool;
                        surfaceOpen = false;
                    }
                    if (speedOpen) {
                        if (s.ToolWithoutSpeed < 0 && !(t.Spd > 0)) s.ToolWithoutSpeed = lastTool;
                        speedOpen = false;
                    }
                }
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
                deepest = std::max(deepest, z);
                if (firstMove && op != OpLine && op != OpLine3D) s.FirstMove = r, firstMove = false;
                continue;
            }
            default:
                break;
            }
            if (check && !NcRecordInRange(r)) {
                bad = before + static_cast<int32_t>(i) + 1;
                return false;
            }
            TToolRecord& e = s.ToolTable[s.ToolCount];
            switch (op) {
            case OpAngles:
                s.Op131Seen = 1;
                continue;
            case OpCarried158:
                s.Op158Z = r.Z;
                continue;
            case OpTool1:
            case OpTool2:
            case OpToolName1:
            case OpToolName2:
            case OpTool6:
                ApplyToolBlockRecord(r, e);
                break;
            case OpTool7:
                ApplyToolBlockRecord(r, e);
                if (firstTool) s.ResumeDepth = r.Y, s.FirstToolClearance = r.Z;
                deepest = std::max(deepest, +r.Y);
                break;
            case OpTool8:
                ApplyToolBlockRecord(r, e);
                if (firstTool) {
                    s.FirstToolSpeed = r.X;
                    s.FirstToolNumber = static_cast<int16_t>(RoundClamped<int32_t>(r.Z));
                    s.ToolName = e.Name.view();
                    firstTool = false;
                }
                lastTool = s.ToolCount;
                if (s.ToolCount < kNcToolTableSize - 1) ++s.ToolCount;
                break;
            default:
                continue;
            }
            // A tool record: the entry of the paths that follow may have changed (the last
            // entry of a full table takes the records of every tool after it).
            surfaceOpen = speedOpen = lastTool >= 0;
        }
        before += static_cast<int32_t>(n);
        return true;
    };
    const bool opened = ForEachNcInputBlock(s.InputName.view(), takeBlock);
    if (firstOutOfRange) *firstOutOfRange = bad;
    s.Extents.Min.X = minX, s.Extents.Min.Y = minY, s.Extents.Max.X = maxX, s.Extents.Max.Y = maxY;
    if (firstMove) s.FirstMove.X = s.FirstMove.Y = s.FirstMove.Z = 0;
    deepest = std::max(deepest, +s.ResumeDepth);
    s.Extents.Min.Z = -deepest;
    s.Extents.Max.Z = 0;
    return opened;
}

std::string ToolValuesQuestion(const NcWriterState& s) {
    if (s.ToolAtSurface < 0 && s.ToolWithoutSpeed < 0) return std::string();
    auto toolLine = [&](int16_t i) {
        const TToolRecord& t = s.ToolTable[i];
        std::string name(t.Name.view());
        name = name.substr(0, name.find('\0'));
        name.erase(name.find_last_not_of(' ') + 1);
        return "T" + std::to_string(t.WSt) + "  " + name;
    };
    std::string text;
    if (s.ToolAtSurface >= 0)
        text += GetText(6150, -40).str() + "\r\n" + toolLine(s.ToolAtSurface) + "\r\n";
    if (s.ToolWithoutSpeed >= 0)
        text += GetText(6151, -40).str() + "\r\n" + toolLine(s.ToolWithoutSpeed) + "\r\n";
    return text + GetText(6152, -40).str();
}

// ---- Path preparation ----------------------------------------------------------------------

NcPathPreparation::NcPathPreparation(float step, float maxSweep, float tolerance,
                                     const TPathPostSettings& settings)
    : Snapper(1, step), Rebuilder(Paths, 1, maxSweep, tolerance, 10000.0f, settings) {}

void NcPathPreparation::Take(TVectorRecord* records, size_t count, bool last) {
    Paths.clear();
    TVectorRecord* const snapped = records - 1;
    TVectorRecord* end = Snapper.Take(records, count, snapped);
    if (last) end = Snapper.Finish(end);
    Rebuilder.Take(snapped, static_cast<size_t>(end - snapped));
    if (last) Rebuilder.Finish();
}

void PrepareNcPaths(NcWriterState& s, int32_t inputRecords) {
    s.Preparation.reset();
    if (s.RotaryActive || s.OwnRow().NoRotaryAxis == 1 || s.Has(NcTrait::KeepsInputPaths)) return;
    const TGeneralSettings group0 = ReadGroup<TGeneralSettings>();
    const float tolerance = group0.ArcTolerance;
    if (!(tolerance > 0)) return;
    // An empty input has nothing to prepare.
    if (inputRecords <= 0) return;
    const bool fine = s.Has(NcTrait::FinePathGrid);
    // The prepared paths go straight to the main loop; the work file is emptied, so that no
    // paths of an earlier operation stand in it while the program is written (the views of the
    // work file draw it), and a work file that cannot be made stops the run as before.
    TFile work;
    AssignFileChecked(work, WorkFile(kVekAR2).view());
    RewriteFileChecked(work, 13);
    if (work.state == FileState::Closed) {
        s.PreparationFailed = true;
        return;
    }
    CloseFileChecked(work);
    // The largest sweep of one arc: below a quarter turn where the controller asks for it, a
    // whole turn for all others.
    const float maxSweep = s.Has(NcTrait::QuarterTurnArcs) ? 1.5629814f : 6.2831855f;
    TPathPostSettings settings{};
    ReadParamGroup(42, settings);
    PendingErrorCode = Code(ErrorCode::None); // as every rebuild of paths starts
    s.Preparation =
        std::make_unique<NcPathPreparation>(fine ? 0.0001f : 0.001f, maxSweep, tolerance, settings);
}

// ---- Main record loop ----------------------------------------------------------------------

namespace {

bool PartShiftOn(const NcWriterState::TDialectRow& row, const NcWriterState& s) {
    return row.Has(NcTrait::PartMode) && s.Group14.PartMode == 1;
}
bool PartShiftOn(const NcWriterState& s) {
    return PartShiftOn(s.Row(), s);
}

void PreviewMove(float x, float y) {
    if (NcUi.PreviewMove) NcUi.PreviewMove(x, y);
}
void PreviewLine(float x, float y) {
    if (NcUi.PreviewLine) NcUi.PreviewLine(x, y);
}

// The dialect's row is taken once per record: its traits are asked at nearly every step.
void HandleRecord(NcWriterState& s, TVectorRecord& r, bool& arcPending) {
    const NcWriterState::TDialectRow& row = s.Row();
    switch (r.Op) {
    case OpLine:
        if (!arcPending) PreviewLine(r.X, r.Y);
        if (PartShiftOn(row, s)) ShiftPartY(s, r);
        if (arcPending) {
            ApproachPathStart(s, s.CuttingDepth);
            s.PlungeMoveFlag = 0;
            WriteArc(s, r, s.CuttingFeed);
            arcPending = false;
            return;
        }
        r.X = StepRounded(s, 0, r.X);
        r.Y = StepRounded(s, 1, r.Y);
        // The head offset moves the rounded point off the step; the move rounds it again then.
        if (row.Has(NcTrait::HeadOffsetOnLines)) ApplyHeadOffset(s, r);
        if (!s.ApproachPending && r.X == s.CurrentX() && r.Y == s.CurrentY() &&
            s.CurrentZ() == s.CuttingDepth)
            return;
        if (row.Has(NcTrait::CycleAtPathStart) && s.ApproachPending) {
            float sx = s.PathStart.X, sy = s.PathStart.Y;
            RoundToDialectStep(s.Code, sx);
            RoundToDialectStep(s.Code, sy);
            if (r.X == sx && r.Y == sy) {
                ApproachPathStart(s, s.CuttingDepth);
                InsertNcSnippetFile(s, "Zyklus.PGM");
                return;
            }
        }
        ApproachPathStart(s, s.CuttingDepth);
        r.Z = s.CuttingDepth;
        if (row.Has(NcTrait::SkipsStandingMoves) && r.X == s.CurrentX() && r.Y == s.CurrentY() &&
            r.Z == s.CurrentZ())
            return;
        AddLineLength(s, r);
        s.PlungeMoveFlag = 0;
        if (row.Has(NcTrait::HeadOffsetOnLines))
            WriteFeedMove(s, r, s.Op131Point, s.CuttingFeed);
        else
            WriteSteppedFeedMove(s, r, s.Op131Point, s.CuttingFeed);
        CheckToolLife(s);
        return;
    case OpLine3D:
        if (!arcPending) PreviewLine(r.X, r.Y);
        if (row.Has(NcTrait::ReducesDepth)) r.Z = std::max(0.0f, r.Z - s.ActiveDepthReduction);
        if (PartShiftOn(row, s)) ShiftPartY(s, r);
        if (row.Has(NcTrait::ToolAngles)) {
            s.PlungeMoveFlag = 0;
            WriteFeedMove(s, r, s.Op131Point, s.CuttingFeed);
            CheckToolLife(s);
        } else if (arcPending) {
            ApproachPathStart(s, s.CurrentZ());
            s.PlungeMoveFlag = 0;
            WriteArc(s, r, s.CuttingFeed);
            arcPending = false;
        } else {
            r.X = RoundedToDialectStep(s.Code, r.X);
            r.Y = RoundedToDialectStep(s.Code, r.Y);
            if (row.Has(NcTrait::HeadOffset)) ApplyHeadOffset(s, r);
            r.Z += s.SurfaceDepth;
            if (s.ApproachPending) ApproachPathStart(s, s.ResumeDepth);
            AddLineLength(s, r);
            if (!s.ApproachPending && r.X == s.CurrentX() && r.Y == s.CurrentY() &&
                r.Z == s.CurrentZ() && r.Z != s.SurfaceDepth) {
                // nothing moves
            } else if (IsSteepRetract(r, s.CurrentPos)) {
                s.PlungeMoveFlag = 1;
                WriteFeedMove(s, r, s.Op131Point, s.PlungeFeed);
            } else {
                s.PlungeMoveFlag = 0;
                WriteFeedMove(s, r, s.Op131Point, s.CuttingFeed);
            }
            CheckToolLife(s);
        }
        s.ZChangePending = 1;
        return;
    case 19:
        if (PartShiftOn(row, s)) ShiftPartY(s, r);
        s.ArcRecord = r;
        arcPending = true;
        return;
    case OpMove:
        PreviewMove(r.X, r.Y);
        if (row.Has(NcTrait::HeadOffset)) ApplyHeadOffset(s, r);
        if (PartShiftOn(row, s)) ShiftPartY(s, r);
        s.PathStart = r;
        s.PrevAngles = s.Op131Point;
        if (row.Has(NcTrait::ToolAngles)) {
            s.ApproachPending = 0;
            const std::string words =
                NcPositionWords(s, s.PathStart) + NcAngleWords(s, s.PrevAngles);
            WriteToolChange(s, words);
        } else {
            s.ApproachDepth() = -s.ClearanceHeight;
            s.ApproachPending = 1;
        }
        s.ResumeDepth = s.SurfaceDepth;
        return;
    case OpPoint:
        if (s.PathStart.Op == 0) s.PathStart = r;
        PreviewMove(r.X, r.Y);
        if (row.Has(NcTrait::ReducesDepth)) r.Z = std::max(0.0f, r.Z - s.ActiveDepthReduction);
        if (row.Has(NcTrait::HeadOffset)) ApplyHeadOffset(s, r);
        if (PartShiftOn(row, s)) ShiftPartY(s, r);
        if (s.ApproachPending) ApproachPathStart(s, s.ApproachDepth());
        s.PathStart = r;
        s.PrevAngles = s.Op131Point;
        WriteToolChange(s, NcPositionWords(s, s.PathStart));
        s.ResumeDepth = s.SurfaceDepth;
        return;
    case OpDisplayMove:
        PreviewMove(r.X, r.Y);
        s.PathStart = r;
        s.PrevAngles = s.Op131Point;
        s.ApproachDepth() = -s.ClearanceHeight;
        s.ApproachPending = 0;
        s.ResumeDepth = s.SurfaceDepth;
        return;
    case OpLayer: {
        const int32_t x = RoundClamped<int32_t>(r.X);
        if (x == -1 || x == 999) {
            s.ApproachPending = 0;
            return;
        }
        const int32_t y = RoundClamped<int32_t>(r.Y);
        if (y == 1) {
            InsertNcSnippetFile(s, "ErgaenzStart.TXT");
            s.CurrentX() = s.CurrentY() = kUnknownPosition;
        } else if (y == 2) {
            InsertNcSnippetFile(s, "ErgaenzEnde.TXT");
        }
        return;
    }
    case 130:
        if (PartShiftOn(row, s)) InsertNcSnippetFile(s, "ErgaenzEnde.DIN");
        return;
    case OpAngles:
        s.Op131Point.X = r.X, s.Op131Point.Y = r.Y, s.Op131Point.Z = r.Z;
        if (row.Has(NcTrait::WarnsOfCAxis) && std::fabs(r.Z) > 0.01f) s.CAxisWarning = 1;
        return;
    case OpAnglePosition:
        EmitNcBlock(s, "G0 Z" + FormatNcNumber(s, s.Group14.RetractHeight));
        s.CurrentZ() = s.ApproachDepth() = -s.Group14.RetractHeight;
        WriteRotaryRapid(s, r);
        return;
    case 134:
        PreviewMove(r.X, r.Y);
        if (PartShiftOn(row, s)) ShiftPartY(s, r);
        s.PathStart.X = r.X, s.PathStart.Y = r.Y;
        s.ApproachPending = 0;
        WriteToolChange(s, NcPositionWords(s, s.PathStart));
        s.ResumeDepth = s.SurfaceDepth;
        if (PartShiftOn(row, s)) InsertNcSnippetFile(s, "ErgaenzStart.DIN");
        return;
    case OpTool1:
        s.G41OnApproach = s.ApproachCompensationAnswer && (r.Y > 0 || r.Z > 0);
        return;
    case OpToolName1:
    case OpToolName2:
        TakeToolNameRecord(s.ToolName, r);
        return;
    case OpTool6:
        if (r.Z >= 0) s.PlungeFeed = r.Z;
        return;
    case OpTool7:
        s.CuttingFeed = r.X;
        s.CuttingDepth = r.Y;
        s.SurfaceDepth = 0;
        s.ClearanceHeight = r.Z;
        if (row.Has(NcTrait::ReducesDepth))
            s.CuttingDepth = std::max(0.0f, s.CuttingDepth - s.ActiveDepthReduction);
        s.ResumeDepth = s.SurfaceDepth;
        return;
    case OpTool8:
        s.RequestedSpindleSpeed = r.X;
        s.ToolLifeLength = r.Y > 1.0f ? r.Y : kNoToolLife;
        s.RequestedTool = RoundClamped<int32_t>(r.Z);
        ++s.ToolBlockCount;
        return;
    default:
        return;
    }
}

// Reads the input through a numbered handle in blocks of 5000 records, each block prepared as
// it comes: Written, Cancelled, or InputUnreadable when the input could not be opened or the
// preparation could not start.
NcRunResult RunMainLoop(NcWriterState& s) {
    uint16_t handle = 0;
    OpenDataFile(s.InputName.view(), 1, handle, 0);
    const int32_t total = handle != 0 ? DataFileSize(handle) : 0;
    PrepareNcPaths(s, total);
    if (s.PreparationFailed) {
        if (handle != 0) CloseDataFile(handle);
        return NcRunResult::InputUnreadable;
    }
    if (NcUi.Progress) NcUi.Progress(0, total);
    if (handle == 0) return NcRunResult::InputUnreadable;
    s.ApproachPending = 1;
    s.ZChangePending = 0;
    s.ResumeDepth = s.SurfaceDepth;
    s.ToolBlockCount = -1;
    ChooseDirectMoves(s);
    bool arcPending = false, cancelled = false;
    int32_t done = 0;
    // A block of the input behind the room of one record: the preparation snaps it in place.
    std::vector<TVectorRecord> block(kTransferBlock + 1);
    uint16_t n = kTransferBlock;
    while (n == kTransferBlock && !s.WriteError) {
        n = 0;
        ReadDataRecordsTo(handle, block.data() + 1, kTransferBlock, n);
        if (n > 0) {
            done += n;
            if (NcUi.Progress) NcUi.Progress(done, total);
        }
        TVectorRecord* records = block.data() + 1;
        size_t count = n;
        if (s.Preparation) {
            s.Preparation->Take(block.data() + 1, n, n < kTransferBlock);
            records = s.Preparation->Paths.data();
            count = s.Preparation->Paths.size();
        }
        for (size_t i = 0; i < count && !s.WriteError; ++i) HandleRecord(s, records[i], arcPending);
        if (n > 0 && NcUi.AbortRequested && NcUi.AbortRequested()) {
            cancelled = true;
            break;
        }
    }
    if (handle != 0) CloseDataFile(handle);
    return cancelled ? NcRunResult::Cancelled : NcRunResult::Written;
}

} // namespace

// ---- A run ----------------------------------------------------------------------------------

int32_t FirstNcRecordOutOfRange(std::string_view fileName) {
    TFirstOutOfRange range;
    ForEachNcInputBlock(fileName, [&](const TVectorRecord* r, size_t n) {
        range.Take(r, n);
        return range.bad == 0;
    });
    return range.bad;
}

bool RefuseUnknownNcCode(int32_t code) {
    if (IsNcDialectCode(code)) return false;
    ShowError(GetText(4480, -40) + " " + std::to_string(code));
    PendingErrorCode = Code(ErrorCode::NcUnknownDialect);
    return true;
}

NcRunResult WriteNcProgram(std::string_view inputFile, std::string_view outputFile,
                           std::string_view programName, bool automatic, int32_t code,
                           bool ownOptionRow, NcBlockWay blocks) {
    // A code outside the table is refused before any of its rows is read.
    if (RefuseUnknownNcCode(code)) return NcRunResult::BadCode;
    auto state = std::make_unique<NcWriterState>();
    NcWriterState& s = *state;
    s.InputName = inputFile;
    s.InputNameCopy = inputFile;
    s.OutputName = outputFile;
    s.ProgramName = programName;
    s.Auto = automatic;
    s.GeneralBlocksOnly = blocks == NcBlockWay::General;
    TNcOutputSettings settings{};
    ReadNcOutputSettings(settings);
    if (ownOptionRow) settings.ControllerIndex = static_cast<int16_t>(code);
    InitNcWriterState(s, code, settings);

    // An input that cannot be read gives no program at all; the guarded open reports it.
    {
        TFile probe;
        AssignFileChecked(probe, s.InputName.view());
        ResetFileChecked(probe, 13, 0);
        if (probe.state == FileState::Closed) return NcRunResult::InputUnreadable;
        CloseFileChecked(probe);
    }

    // A number that no machine can reach (or none at all) is refused before anything is written:
    // it would give words that mean nothing, or none that can be formatted. The first pass over
    // the input finds it, so that the input is read once before the main loop; the dialects
    // that rewrite their input first pass over it again after the rewrite.
    const bool rewritesInput = s.Has(NcTrait::TurnsInput) || (PartShiftOn(s) && s.RotaryActive);
    int32_t bad = 0;
    bool opened = ScanNcInput(s, &bad);
    if (bad) {
        ShowError(GetText(4596, -40) + "\r\n" + GetText(4597, -40) + " " + std::to_string(bad));
        PendingErrorCode = Code(ErrorCode::NcNumberOutOfRange);
        return NcRunResult::InputOutOfRange;
    }

    // A tool that cuts nothing (depth 0) or with the spindle standing (speed 0) is most likely
    // a tool not yet set up: the user decides before anything is written.
    if (!automatic && NcUi.AskYesNo) {
        const std::string question = ToolValuesQuestion(s);
        if (!question.empty() && !NcUi.AskYesNo(question)) {
            PendingErrorCode = Code(ErrorCode::Cancelled);
            return NcRunResult::Cancelled;
        }
    }

    // These steps rewrite the input (or name another) before the first pass reads it.
    if (s.Has(NcTrait::TurnsInput)) {
        TurnInputQuarter(s);
    } else if (PartShiftOn(s) && s.RotaryActive) {
        InsertPartMarkers(s.InputName.view(), s.RotaryFactor);
    } else if (s.Has(NcTrait::NoRotaryWords)) {
        s.RotaryActive = 0;
    }

    HideMouseCursor();
    if (s.Has(NcTrait::AsksApproachCompensation)) {
        if (!automatic)
            NcDialectAnswers.ApproachCompensationAnswer =
                NcUi.AskYesNo(GetText(1247, -40).str() + "\r\n" + GetText(1248, -40).str()) ? 1 : 0;
        s.ApproachCompensationAnswer = NcDialectAnswers.ApproachCompensationAnswer;
    }
    if (s.Has(NcTrait::AsksOptionBlocks)) {
        if (!automatic)
            NcDialectAnswers.OptionBlocksAnswer = NcUi.AskYesNo(GetText(2432, -40).str()) ? 1 : 0;
        s.OptionBlocksAnswer = NcDialectAnswers.OptionBlocksAnswer;
    }

    // The program is written beside the old one of its name and takes its place only when it is
    // complete: a machine or a transfer never finds a part of one.
    AssignFileChecked(s.OutFile, s.OutputName.view());
    RewriteWholeChecked(s.OutFile, 1);
    s.OutFileOpen = s.OutFile.state != FileState::Closed;
    if (!s.OutFileOpen) s.WriteError = 1;
    if (s.OutFileOpen) s.WriteBehind = std::make_unique<TNcWriteBehind>(s.OutFile.fd);

    if (s.Has(NcTrait::Turret) && !automatic) TurretSetupDialog(s);
    s.CylinderSurface = (s.Has(NcTrait::Turret) && s.RotaryActive) ? 1 : 0;
    if (s.TurretType & 48)
        s.TurretType = static_cast<uint8_t>((s.TurretType & 0x0F) | (s.CylinderSurface ? 32 : 16));

    NcRunResult result = NcRunResult::Written;
    if (rewritesInput) opened = ScanNcInput(s);
    if (!opened) result = NcRunResult::InputUnreadable;
    if (s.Group14.RetractHeight < s.FirstToolClearance)
        s.Group14.RetractHeight = s.FirstToolClearance;
    bool headerWritten = false;
    if (result == NcRunResult::Written && !s.WriteError) {
        WriteNcHeader(s);
        headerWritten = true;
        s.CuttingDepth = s.ResumeDepth + s.FirstToolClearance;
        s.SurfaceDepth = s.FirstToolClearance;
        result = RunMainLoop(s);
        if (result == NcRunResult::Cancelled && PendingErrorCode <= 0)
            PendingErrorCode = Code(ErrorCode::Cancelled);
    }

    if (s.WriteError) {
        if (s.OutFileOpen) ShowErrorByNumber(8);
        result = NcRunResult::WriteFailed;
    } else if (headerWritten) {
        // A program cut short (Esc, or paths that could not be read) still ends the machine's
        // way (spindle off, retract, end code), so that running it stops safely; since it then
        // looks complete, the user is told what it lacks, and the run counts as failed.
        WriteNcEnd(s);
        FinishNcOutput(s);
        if (s.WriteError) {
            ShowErrorByNumber(8);
            result = NcRunResult::WriteFailed;
        } else if (result == NcRunResult::Cancelled && NcUi.ShowNote) {
            NcUi.ShowNote(GetText(4590, -40).str() + "\r\n" + GetText(4591, -40).str());
        } else if (result == NcRunResult::InputUnreadable && NcUi.ShowNote) {
            NcUi.ShowNote(GetText(4592, -40).str() + "\r\n" + GetText(4593, -40).str());
        }
    } else {
        FinishNcOutput(s);
    }
    if (s.CAxisWarning && NcUi.ShowNote) NcUi.ShowNote("Warnung: Achse C <> 0!");

    s.ToolTable.reset();
    s.WriteBehind.reset(); // the thread is done with the file before it is closed
    if (s.OutFileOpen) {
        const bool complete = headerWritten && !s.WriteError;
        if (!CloseWholeChecked(s.OutFile, complete) && complete) {
            ShowErrorByNumber(8);
            result = NcRunResult::WriteFailed;
        }
    }
    s.OutFileOpen = false;
    bool paused = false;
    if (s.ToolLifeChange && NcUi.Pause) NcUi.Pause(2000), paused = true;
    if (s.Has(NcTrait::TurnsInput)) {
        if (!paused && NcUi.Pause) NcUi.Pause(1000);
        if (NcUi.PreviewMove) RedrawFileInRect(s.InputNameCopy, Params.WorkArea, 2);
    }
    CreateEmptyFile(WorkFile(kVekAR2).view());
    CreateEmptyFile(WorkFile(kVekAR3).view());
    return result;
}

} // namespace vumo
