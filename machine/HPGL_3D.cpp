// The HP-GL output run of the machine dialects: the menu, the automatic output, the settings
// check, the option dialogs, and the channels (serial port, file, printer) the writer's stream
// goes to.
#include "machine/HPGL_3D.h"

#include "kernel/paths/PathRebuild.h"
#include "machine/SerCom.h"
#include "platform/FileUtils.h"
#include "platform/FrameServices.h"
#include "platform/H3SYS_draw.h"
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
#include "platform/SharedDialogs.h"
#include "platform/TextBlockOut.h"
#include "state/ErrorCodes.h"
#include "state/GeneralSettings.h"
#include "state/ProgramState.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "vectordata/CurveLines.h"
#include "vectordata/DrawingIo.h"
#include "vectordata/LayerWork.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vumo {

namespace {

// Sends a path file to a machine in one of the HP-GL dialects. RunHpglMenu lets the user pick the
// dialect and checks the settings for it, RunHpglAuto takes the stored one; both end in
// WriteHpglFile. That asks for the dialect's options, opens the channel and feeds the records
// through THpglWriter, whose text comes back to the channel by a callback while a preview is
// drawn. SerCom.ComStatus, PendingErrorCode and the writer's stop flag carry failures and
// cancelling through the run, so the first two are cleared at its start.
constexpr size_t kRecordBlock = 5000;

void StatusLine(const std::string& text) {
    ShowStatusMessage(0, Str255(text), 261, 12);
}

// The arcs of the paths, for the dialects that write arcs: the paths rebuilt with arc records
// into a work file that becomes the run's input.
void PrepareArcPaths(Str255& input) {
    const TGeneralSettings g = ReadGroup<TGeneralSettings>();
    // Without a positive tolerance there is no rebuild and the run reads the caller's file.
    // Otherwise input is changed to name the work file, so the caller must pass its own copy of
    // the name.
    if (!(g.ArcTolerance > 0)) return;
    const Str255 rebuilt = WorkFile(kVekAR2);
    TScreenProgress rebuildProgress;
    PutPendingError(CleanAndRebuildPathCorners(input.view(), rebuilt.view(), RebuildCentreSweep,
                                               6.2831855f, g.ArcTolerance, 10000.0f,
                                               rebuildProgress));
    input = rebuilt;
}

// The settings keep switches as 'J' or 'N', the dialogs as 1 or 0. CheckValue is the way back,
// where any character but 'J' counts as off.
char YesNo(float v) {
    return Round32(v) == 1 ? 'J' : 'N';
}
float CheckValue(char c) {
    return c == 'J' ? 1.0f : 0.0f;
}
// The dialog leaves its end code in the decimals field of the item at kDialogResultItem, which is
// why the item arrays here have kDialogResultItem + 1 elements. Every end other than cancel counts
// as confirmed.
bool Confirmed(const TDialogItem* items) {
    const TDialogItem& result = items[kDialogResultItem];
    return result.decimals != EndCancel;
}

// The stream's way out: the serial port, or a file (also the print file), buffered.
class THpglChannel {
  public:
    int mode = 1; // 0 port, 1 file, 2 printer
    // The mode must be set before this call. A port that isn't ready raises stop but still returns
    // true, so that the caller goes on to Close and the port is closed again. False means only
    // that the output file could not be created.
    bool Open(const THpglSettings& s, const Str255& name, bool& stop) {
        if (mode == 0) {
            OpenComPort(s.Serial);
            Delay(80);
            if (ComReady())
                Delay(200);
            else
                stop = true;
            return true;
        }
        if (!CreateOutputFile(file_, name.view())) return false;
        out_ = std::make_unique<TTextBlockOut>(kOutBuffer, TTextBlockOut::FileSink(file_));
        return true;
    }
    void Text(std::string_view text) {
        if (mode != 0) {
            if (out_) out_->Text(text);
            return;
        }
        for (char c : text) {
            // Tested before each byte, so after a port error the rest of this text and of all
            // later ones is dropped instead of being tried byte by byte.
            if (SerCom.ComStatus != 0) return;
            SendComByteChecked(static_cast<uint8_t>(c));
        }
    }
    void Close() {
        if (mode == 0) {
            CloseComPort();
            return;
        }
        if (!out_) return;
        // The buffer is flushed before Failed is asked, because the last block may be the one that
        // cannot be written. The error is only noted here; WriteHpglFile shows it after closing.
        out_->Flush();
        if (out_->Failed()) PendingErrorCode = Code(ErrorCode::ChainPieceLeftOver);
        CloseFileChecked(file_);
        out_.reset();
    }

  private:
    TFile file_;
    std::unique_ptr<TTextBlockOut> out_;
};

// Include files: every line of the file, the first one even when the file is empty.
void CopyIncludeFile(THpglWriter& w, std::string_view name) {
    // A missing or unreadable include file adds nothing to the stream and does not stop the run.
    if (!FileExistsWild(name)) return;
    std::string bytes;
    if (!GuardedCall([&] { LoadBytes(name, bytes); })) return;
    size_t pos = 0;
    do {
        size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = bytes.size();
        // A line is cut at 255 characters; the rest is skipped, as pos moves on to the line's real
        // end.
        w.Line(std::string_view(bytes).substr(pos, std::min<size_t>(end - pos, 255)));
        pos = end;
        // CR, LF and CR LF each count as one line break. "A", CR LF, CR LF, "B" gives "A", an
        // empty line and "B"; a break at the very end of the file adds no further line.
        if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
        if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    } while (pos < bytes.size());
}

// False means the user cancelled and ends the run before any output. A dialect without options
// passes with no dialog.
bool AskDialectOptions(THpglOptions options, THpglSettings& s) {
    switch (options) {
    case THpglOptions::Portatec:
        return EditPortatecOptions(s);
    case THpglOptions::MultiCam:
        return EditMultiCamOptions(s);
    case THpglOptions::ZuendMLine:
        return EditZuendMLineOptions(s);
    case THpglOptions::Zuend2D:
        return EditZuend2DOptions(s);
    case THpglOptions::Vhf:
        return EditVhfOptions(s);
    case THpglOptions::None:
        break;
    }
    return true;
}

} // namespace

// ---- Option dialogs --------------------------------------------------------------------------

bool EditPortatecOptions(THpglSettings& s) {
    enum Item : int { kSwitch40, kSwitch41, kToolChanger, kToolData, kItemCount };
    TDialogItem items[kDialogResultItem + 1];
    SetDialogItem(items[kSwitch40], GetText(921, -39), 'B', CheckValue(s.Options40[0]), 0, 1, 5);
    SetDialogItem(items[kSwitch41], GetText(922, -39), 'B', CheckValue(s.Options40[1]), 0, 1, 5);
    // The clamp brings a stored value outside the list into range before it is shown, so 0 appears
    // as 1. The unary plus makes a temporary, so the clamp does not bind a reference to the field
    // itself.
    SetDialogItem(items[kToolChanger], GetText(2016, -39), 'A',
                  std::clamp<int16_t>(+s.Word47, 1, 11), 1, 11, 8);
    items[kToolChanger].list = std::make_unique<TDropDownList>();
    items[kToolChanger].list->entries[0] = GetText(2017, -20).view();
    items[kToolChanger].list->entries[1] = GetText(2018, -20).view();
    // "#1" to "#8" fill entries 2 to 9, between two texts before them and one after: eleven
    // entries for the range 1 to 11.
    for (int i = 1; i <= 8; ++i)
        items[kToolChanger].list->entries[1 + i] = "      #" + std::to_string(i);
    items[kToolChanger].list->entries[10] = GetText(2019, -20).view();
    SetDialogItem(items[kToolData], GetText(2020, -39), 'A', std::clamp<uint8_t>(+s.Byte49, 1, 3),
                  1, 3, 8);
    items[kToolData].list = std::make_unique<TDropDownList>();
    items[kToolData].list->entries[0] = GetText(2021, -20).view();
    items[kToolData].list->entries[1] = GetText(2022, -20).view();
    ShowParamDialog(GetText(931, -39), items, kItemCount);
    const TDialogItem& result = items[kDialogResultItem];
    // Three outcomes: cancel ends the run, accept stores the values, and any other end code lets
    // the run continue with the settings unchanged.
    if (result.decimals == EndCancel) return false;
    // Stored only when the dialog ended with its confirm code.
    if (result.decimals == EndAccept) {
        s.Options40[0] = YesNo(items[kSwitch40].value);
        s.Options40[1] = YesNo(items[kSwitch41].value);
        s.Word47 = static_cast<int16_t>(std::clamp(Round32(items[kToolChanger].value), 1, 11));
        s.Byte49 = static_cast<uint8_t>(std::clamp(Round32(items[kToolData].value), 1, 3));
        WriteHpglSettings(s);
    }
    return true;
}

namespace {
// option must be a field of the same s, as the two callers pass it: the new value is set through
// the reference and then saved with the whole of s.
bool OneYesNoDialog(THpglSettings& s, int16_t label, char& option) {
    enum Item : int { kOption, kItemCount };
    TDialogItem items[kDialogResultItem + 1];
    SetDialogItem(items[kOption], GetText(label, -39), 'B', CheckValue(option), 0, 1, 5);
    ShowParamDialog(GetText(931, -39), items, kItemCount);
    if (!Confirmed(items)) return false;
    option = YesNo(items[kOption].value);
    WriteHpglSettings(s);
    return true;
}
} // namespace

bool EditMultiCamOptions(THpglSettings& s) {
    return OneYesNoDialog(s, 945, s.Option50);
}

bool EditZuendMLineOptions(THpglSettings& s) {
    return OneYesNoDialog(s, 925, s.Option51);
}

bool EditZuend2DOptions(THpglSettings& s) {
    enum Item : int { kOptionPB2, kSwitch40, kDelay, kAcceleration, kItemCount };
    TDialogItem items[kDialogResultItem + 1];
    SetDialogItem(items[kOptionPB2], GetText(3437, -39), 'B', CheckValue(s.Options40[2]), 0, 1, 5);
    // Options40[0] is also edited by the Portatec and vhf dialogs, so a change made here shows up
    // for those dialects too.
    SetDialogItem(items[kSwitch40], GetText(921, -39), 'B', CheckValue(s.Options40[0]), 0, 1, 5);
    SetDialogItem(items[kDelay], GetText(3438, -39), 'I', std::clamp<int16_t>(+s.Word43, 0, 1000),
                  0, 1000, 5);
    SetDialogItem(items[kAcceleration], GetText(3439, -39), 'I',
                  std::clamp<int16_t>(+s.Word45, 11, 44), 11, 44, 5);
    ShowParamDialog(GetText(931, -39), items, kItemCount);
    if (!Confirmed(items)) return false;
    s.Options40[2] = YesNo(items[kOptionPB2].value);
    s.Options40[0] = YesNo(items[kSwitch40].value);
    // Rounded and clamped again after the dialog, so the stored values keep to the ranges 0 to
    // 1000 and 11 to 44 whatever was entered.
    s.Word43 = static_cast<int16_t>(std::clamp(Round32(items[kDelay].value), 0, 1000));
    s.Word45 = static_cast<int16_t>(std::clamp(Round32(items[kAcceleration].value), 11, 44));
    WriteHpglSettings(s);
    return true;
}

// Edits the same two fields as the switches of the Portatec dialog, Options40[0] and Options40[1].
bool EditVhfOptions(THpglSettings& s) {
    enum Item : int { kSwitch40, kSwitch41, kItemCount };
    TDialogItem items[kDialogResultItem + 1];
    SetDialogItem(items[kSwitch40], GetText(921, -39), 'B', CheckValue(s.Options40[0]), 0, 1, 5);
    SetDialogItem(items[kSwitch41], GetText(922, -39), 'B', CheckValue(s.Options40[1]), 0, 1, 5);
    ShowParamDialog(GetText(931, -39), items, kItemCount);
    if (!Confirmed(items)) return false;
    s.Options40[0] = YesNo(items[kSwitch40].value);
    s.Options40[1] = YesNo(items[kSwitch41].value);
    WriteHpglSettings(s);
    return true;
}

// ---- The output run --------------------------------------------------------------------------

bool WriteHpglFile(std::string_view inputName, std::string_view output, int16_t dialect) {
    SerCom.ComStatus = 0;
    PendingErrorCode = Code(ErrorCode::None);
    const THpglDialect* d = FindHpglDialect(dialect);
    if (!d) return false;
    THpglSettings s{};
    ReadHpglSettings(s);
    // Remembered for RunHpglAuto. This happens before the option dialog, so a run cancelled there
    // has already changed the stored dialect.
    if (s.StoredDialect != dialect) {
        s.StoredDialect = dialect;
        WriteHpglSettings(s);
    }
    Str255 input(inputName);
    if (d->before & BeforeStepTest) {
        // Scales from about 0.002 to 0.003 pass. Others, such as 0.001, are replaced by 0.0025
        // after a message, and the new value is saved for later runs as well.
        if (std::fabs(s.Scale - 0.0025f) > 0.0005f) {
            ShowInfo(GetText(1611, -39));
            s.Scale = 0.0025f;
            WriteHpglSettings(s);
        }
    }
    if (!AskDialectOptions(d->options, s)) return false;
    // Done after the option dialog, so cancelling there costs no rebuild.
    if (d->before & BeforeArcPaths) PrepareArcPaths(input);

    THpglChannel channel;
    channel.mode = s.OutputMode == 'D' ? 2 : s.OutputMode == 'J' ? 1 : 0;
    // The output name: the caller's, else the file dialog's (file mode) or the print file.
    Str255 name(output);
    if (channel.mode == 1 && name.Empty()) {
        // The extension is limited to the dot and three characters: "hpgl" becomes ".hpg".
        name = ChooseFileInGroupFolder(11, ("." + s.Extension.str()).substr(0, 4), 0, 1);
        if (name.Empty()) return false;
    }
    // Decided before name is filled in, since afterwards the program's own file could not be told
    // from one the caller named, which must survive the printing.
    const bool ownPrintFile = channel.mode == 2 && name.Empty();
    if (ownPrintFile) name = Program.ProgramFolder + kHpglPrintFile;

    // The callbacks hold references to channel and w, so both must stay in place until the run is
    // over. The channel is declared first and therefore outlives the writer.
    THpglWriter w(s, dialect, [&channel](std::string_view t) { channel.Text(t); });
    w.previewMove = [](float x, float y) { MoveToWorld(x, y); };
    w.previewLine = [](float x, float y) { LineToWorld(x, y); };
    w.previewMark = [](float x, float y) { DrawWorldBox(1, x, y); };
    w.include = [&w](std::string_view file) { CopyIncludeFile(w, file); };
    if (!channel.Open(s, name, w.state.stop)) return false;
    w.Header();

    // A record takes 13 bytes. The body needs at least two of them: 13 bytes give 1 and are passed
    // over, 26 give 2 and are sent.
    if (FileSizeBytes(input.view()) / 13 > 1) {
        TRecordReader in(input.view());
        // At least 1, because the progress calculation divides by it.
        const int64_t total = std::max<int64_t>(in.Count(), 1);
        StartProgress(100);
        std::vector<TVectorRecord> block(kRecordBlock);
        // Arcs and curves of the path file reach the machine as the lines that follow them.
        const auto curves = std::make_unique<TCurveLineStream>();
        int64_t done = 0;
        // stop is tested before reading, so if the port was not ready no records are read at all.
        for (size_t got; !w.state.stop && (got = in.Next(block.data(), block.size())) > 0;) {
            SetDrawModeColour(13, 13);
            for (size_t i = 0; i < got && !w.state.stop; ++i) {
                PassCurvesAsLines(*curves, block[i], [&w](const TVectorRecord& q) { w.Take(q); });
                // Checked after every input record, so Esc or a port error takes effect within a
                // block and not only at its end.
                if (SerCom.ComStatus > 0 || CheckEscCancel()) {
                    w.state.stop = true;
                } else if (PendingErrorCode == Code(ErrorCode::Working)) {
                    // The port layer's waiting message covered the view.
                    SetDrawModeColour(13, 13);
                    // Puts the drawing position back to where the writer stands, so the next
                    // preview line starts there. The code is then cleared; otherwise this would be
                    // repeated for each record and the code would remain as an error.
                    MoveToWorld(w.state.curX, w.state.curY);
                    PendingErrorCode = Code(ErrorCode::None);
                }
            }
            done += static_cast<int64_t>(got);
            // With 12000 records the blocks report 41, 83 and 100 percent. The product is formed
            // in 64 bits, so large files do not overflow it.
            UpdateProgress(static_cast<int32_t>(std::min<int64_t>(done * 100 / total, 100)));
            // A block that is not full is the last one, which saves another read.
            if (got < block.size()) break;
        }
        // Also reached after a stop, so the writer can finish its stream in a cancelled run too.
        w.End();
    }

    // Must come before printing: until then part of the text may still be in the buffer and the
    // file is open.
    channel.Close();
    if (channel.mode == 2) {
        // The file just written is printed; only the program's own print file is removed.
        SharedDialogs.SendFileToConfiguredPrinter(name.view());
        if (ownPrintFile) DeleteFileIfExists(name.view());
    }
    // In port mode failures are told by the message on ComStatus below instead.
    if (channel.mode != 0) ShowPendingError();
    const bool portFailed = SerCom.ComStatus > 0;
    if (portFailed) ShowInfo(GetText(1612, -39));
    return !w.state.stop && !portFailed;
}

// ---- Menus -----------------------------------------------------------------------------------

void CheckHpglDialectSettings(int16_t dialect) {
    THpglSettings s{};
    ReadHpglSettings(s);
    const THpglDialect* d = FindHpglDialect(dialect);
    if (!d) return;
    bool output = false;
    // A dialect with separator 0 accepts any.
    if (d->separator && s.Separator != d->separator) output = true;
    // The scale in thousandths must round to 1: 0.001 and 0.0014 pass, 0.0025 gives a warning.
    if (d->micrometreStep && Round32(double(s.Scale) * 1000.0) != 1) output = true;
    const auto warn = [] {
        ShowInfo(Str255(GetText(3641, -39).str() + "\r\n" + GetText(3642, -39).str()));
    };
    if (output) {
        warn();
        EditHpglSettings();
        // Read again because the dialog may have changed the output mode and the serial settings
        // tested below.
        ReadHpglSettings(s);
    }
    if (s.OutputMode == 'J') return;
    const TSerialSettings& c = s.Serial;
    // A baud rate of 0 in the dialect table means no demands on the port. Otherwise all four
    // values must agree, with 8 data bits and handshake 1 the same for every dialect.
    const bool port = d->portBaud != 0 && (c.Baud != d->portBaud || c.Parity != d->portParity ||
                                           c.DataBits != 8 || c.Handshake != 1);
    if (port) {
        warn();
        EditSerialSettings();
    }
}

// The check comes first because WriteHpglFile reads the settings afresh and so picks up what was
// changed in its dialogs. The empty output name leaves the choice of file to the run.
void OutputHpglDialect(int16_t dialect, std::string_view input) {
    CheckHpglDialectSettings(dialect);
    WriteHpglFile(input, "", dialect);
}

void RunHpglMenu(std::string_view input) {
    UpgradeHpglOutputFlag();
    StatusLine(GetText(193, -8).str() + " HPGL");
    TIconMenu menu;
    InitIconMenuBox(menu);
    menu.x = Win.RawMouseX;
    menu.y = static_cast<int16_t>(Win.RawMouseY - 32);
    menu.title = (GetText(1107, -40).str() + " 3D").substr(0, 49);
    menu.picture = "MASCHINEHPGL";
    menu.pictureWidth = 170;
    menu.pictureHeight = 100;
    ShortString<39> lines[11];
    for (int i = 0; i < 4; ++i) lines[i] = GetText(static_cast<int16_t>(2210 + i), -20).view();
    // The menu only points to this local array, so it must live as long as the menu is shown.
    menu.extraLines = &lines;
    for (const THpglDialect& d : HpglDialects()) {
        // menuEntry counts from 1 and the arrays from 0. Dialects may use entries 1 to 18; slots
        // 18 to 20 are filled below and come back as choices 19 to 21.
        menu.texts[d.menuEntry - 1] = std::string_view(HpglDialectName(d.code)).substr(0, 49);
        menu.keys[d.menuEntry - 1] = d.iconKey;
    }
    menu.texts[18] = GetText(1935, -40).view();
    menu.keys[18] = "Parameter";
    menu.texts[19] = GetText(150, -40).view();
    menu.keys[19] = "Schnittstelle";
    menu.texts[20] = GetText(1154, -40).view();
    menu.keys[20] = "HILFE_W";
    menu.result = 1;
    // Settings and help return to the menu, so a dialect can be started right after changing them.
    // A dialect entry or any other result ends it.
    while (true) {
        ShowIconMenu(menu);
        const int16_t choice = menu.result;
        if (choice >= 1 && choice <= 18) {
            for (const THpglDialect& d : HpglDialects())
                if (d.menuEntry == choice) OutputHpglDialect(d.code, input);
            return;
        }
        if (choice == 19)
            EditHpglSettings();
        else if (choice == 20)
            EditSerialSettings();
        else if (choice == 21)
            SharedDialogs.ShowHelpTopic(3109);
        else
            return;
    }
}

void RunHpglAuto(std::string_view input) {
    UpgradeHpglOutputFlag();
    THpglSettings s{};
    ReadHpglSettings(s);
    // A stored number outside -1 to 100 is not taken as a dialect, and the user chooses from the
    // menu instead. A number inside the range that has no dialect makes WriteHpglFile return false
    // without output.
    if (s.StoredDialect < -1 || s.StoredDialect > 100) {
        RunHpglMenu(input);
        return;
    }
    StatusLine(GetText(193, -8).str() + " HPGL " + HpglDialectName(s.StoredDialect));
    // Unlike the menu's way, this goes straight to the run without CheckHpglDialectSettings, so no
    // warning about separator or port settings appears.
    WriteHpglFile(input, "", s.StoredDialect);
}

} // namespace vumo
