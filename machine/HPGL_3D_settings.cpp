// The settings dialogs of parameter group 2 that the HP-GL menu of the machine dialects opens:
// the output settings and the serial line.
#include "machine/HPGL_3D.h"

#include "platform/HCommandBar.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/Rounding.h"

namespace vumo {

// A "D" is what SetRolandPrinterMode stores. The group is written back even when nothing changed,
// and EditHpglSettings calls this before its dialog opens, so the "D" is gone even if the user
// then cancels.
void UpgradeHpglOutputFlag() {
    THpglSettings s{};
    ReadHpglSettings(s);
    if (s.OutputMode == 'D') s.OutputMode = 'J';
    WriteHpglSettings(s);
}

void EditSerialSettings() {
    THpglSettings s{};
    ReadHpglSettings(s);
    TSerialSettings& c = s.Serial;
    enum Item : int {
        kPort,
        kBaud,
        kParity,
        kStopBits,
        kDataBits,
        kHandshake,
        kByteDelay,
        kItemCount
    };
    // One item more than the last field index needs: the item at kDialogResultItem tells how the
    // dialog ended, so the fields must stay below it.
    TDialogItem items[kDialogResultItem + 1];
    SetDialogItem(items[kPort], GetText(143, -39), 'I', c.Port, 1, 4, 1);
    SetDialogItem(items[kBaud], GetText(886, -39), 'I', static_cast<float>(c.Baud), 1200, 57600, 5);
    SetDialogItem(items[kParity], GetText(887, -39), 'T', 0, 0, 0, 1);
    // Parity is a single character without a terminator, so the view is given its length of one.
    items[kParity].text = std::string_view(&c.Parity, 1);
    SetDialogItem(items[kStopBits], GetText(888, -39), 'I', c.StopBits, 1, 2, 1);
    SetDialogItem(items[kDataBits], GetText(889, -39), 'I', c.DataBits, 7, 8, 1);
    SetDialogItem(items[kHandshake], GetText(890, -39), 'A', c.Handshake, 1, 4, 8);
    items[kHandshake].list = std::make_unique<TDropDownList>();
    const char* const handshakes[4] = {" RTS/CTS", " DTR/DSR", "XON/XOFF", "      NO"};
    for (int i = 0; i < 4; ++i) items[kHandshake].list->entries[i] = handshakes[i];
    SetDialogItem(items[kByteDelay], GetText(1077, -39), 'I', c.ByteDelay, 0, 255, 3);
    ShowParamDialog(GetText(150, -39), items, kItemCount);
    const TDialogItem& result = items[kDialogResultItem];
    // A cancelled dialog leaves before WriteHpglSettings, so the stored group keeps its old
    // values.
    if (result.decimals == EndCancel || result.width == 0) return;
    c.Port = static_cast<uint8_t>(std::clamp(Round32(items[kPort].value), 1, 4));
    // The rate is held within its range but not matched to a list of rates: 100 becomes 1200,
    // while 10000 is stored as it is.
    c.Baud = std::clamp(Round32(items[kBaud].value), 1200, 57600);
    // Characters of the short string count from 1. An empty field or a letter other than N, E and
    // O keeps the old parity; a small "e" is stored as "E".
    if (items[kParity].text.Length() > 0) {
        const char p = UpperCaseChar(items[kParity].text[1]);
        if (p == 'N' || p == 'E' || p == 'O') c.Parity = p;
    }
    c.StopBits = static_cast<uint8_t>(std::clamp(Round32(items[kStopBits].value), 1, 2));
    c.DataBits = static_cast<uint8_t>(std::clamp(Round32(items[kDataBits].value), 7, 8));
    c.Handshake = static_cast<uint8_t>(std::clamp(Round32(items[kHandshake].value), 1, 4));
    // Clamping comes before the cast to a byte: 300 becomes 255, where the bare cast would give
    // 44.
    c.ByteDelay = static_cast<uint8_t>(std::clamp(Round32(items[kByteDelay].value), 0, 255));
    WriteHpglSettings(s);
}

void EditHpglSettings() {
    UpgradeHpglOutputFlag();
    THpglSettings s{};
    ReadHpglSettings(s);
    enum Item : int {
        kOutputMode,
        kExtension,
        kSeparator,
        kParkX,
        kParkY,
        kLiftHeight,
        kScale,
        kItemCount
    };
    TDialogItem items[kDialogResultItem + 1];
    SetDialogItem(items[kOutputMode], GetText(1814, -39), 'B', s.OutputMode == 'J' ? 1.0f : 0.0f, 0,
                  1, 5);
    SetDialogItem(items[kExtension], GetText(1112, -39), 'T', 0, 0, 0, 3);
    items[kExtension].text = s.Extension.view();
    SetDialogItem(items[kSeparator], GetText(1113, -39), 'T', 0, 0, 0, 1);
    items[kSeparator].text = std::string_view(&s.Separator, 1);
    SetDialogItem(items[kParkX], GetText(220, -39), 'S', s.ParkX, -10000, 10000, 8, 3);
    SetDialogItem(items[kParkY], GetText(221, -39), 'S', s.ParkY, -10000, 10000, 8, 3);
    SetDialogItem(items[kLiftHeight], GetText(227, -39), 'S', s.LiftHeight, -10000, 10000, 8, 3);
    SetDialogItem(items[kScale], GetText(144, -39), 'S', s.Scale, 0.0001f, 0.1f, 8, 5);
    ShowParamDialog(GetText(1935, -39), items, kItemCount);
    const TDialogItem& result = items[kDialogResultItem];
    if (result.decimals == EndCancel || result.width == 0) return;
    // The field has two states, so any stored letter other than "J" becomes "N" on confirmation.
    s.OutputMode = items[kOutputMode].value == 1.0f ? 'J' : 'N';
    Str255 ext(items[kExtension].text.view().substr(0, 3));
    UpperCaseUmlauts(ext);
    s.Extension = ext.view();
    if (items[kSeparator].text.Length() > 0) s.Separator = items[kSeparator].text[1];
    s.ParkX = items[kParkX].value;
    s.ParkY = items[kParkY].value;
    s.LiftHeight = items[kLiftHeight].value;
    // The writer divides coordinates by this step, so it must stay above zero: 1 mm is 10000 units
    // at 0.0001 and 10 units at 0.1.
    s.Scale = std::clamp(items[kScale].value, 0.0001f, 0.1f);
    WriteHpglSettings(s);
}

} // namespace vumo
