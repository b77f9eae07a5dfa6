/*
 * Lets the user edit the correction settings group in a parameter dialog and writes its values to
 * the journal. EditCorrectionSettings works on one local record: it fills the dialog items from
 * it, takes the entries back, settles switches that exclude each other, and only then writes the
 * group. The small helpers translate between the record's bytes and the float value of a dialog
 * item. LogCorrectionSettings reads the stored group itself, so it shows new values only when it
 * runs after the write.
 */
#include "cam/CorrectionSettings.h"

#include "platform/H3SYS_files.h"
#include "platform/HButtons.h"
#include "platform/HFields.h"
#include "platform/HMessages.h"
#include "platform/HParamDialog.h"
#include "platform/LanguageWords.h"
#include "state/ScreenState.h"
#include "state/VumoPar.h"

#include <cmath>
#include <memory>
#include <string>

namespace vumo {

void LogCorrectionSettings() {
    TCorrectionSettings c;
    ReadParamGroup(kCorrectionGroup, c);
    auto f = [](float v) { return FormatTrimmed(v, 3); };
    // A nonzero byte is logged as 1, whatever its value.
    auto b = [](uint8_t v) { return std::string(v ? "1" : "0"); };
    // The overlaps' names follow the menu language (German "ÜZ=", "ÜO=").
    std::string a = "AKor A2=" + f(c.A2) + " A3=" + f(c.A3) + " GL=" + b(c.GL) + " " +
                    LanguageWord(kWordOverlapZ).str() + f(c.UeZ) + " " +
                    LanguageWord(kWordOverlapO).str() + f(c.UeO);
    std::string d = "AKor DC=" + b(c.DC) + " AZ=" + b(c.AZ) + " AV=" + b(c.AV) + " AN=" + b(c.AN) +
                    " PN=" + std::to_string(c.PN) + " BL=" + std::to_string(c.BL) +
                    " SI=" + std::to_string(c.SI);
    // Both entries are cut to 80 characters; if long overlap words overfill the first line, the
    // value of UeO at its end is lost first.
    WriteLogEntry(9803, a.substr(0, 80));
    WriteLogEntry(9804, d.substr(0, 80));
}

namespace {
void NumberItem(TDialogItem& it, int16_t label, float value, float lo, float hi, uint8_t width) {
    it.label = ShortString<39>(GetText(label, -39).view());
    it.kind = 'I';
    it.value = value;
    it.minimum = lo, it.maximum = hi;
    it.width = width;
}
// A switch travels as 1.0 or 0.0 in the item's float, and SwitchOf accepts exactly 1.0 as on.
void SwitchItem(TDialogItem& it, int16_t label, uint8_t value) {
    it.label = ShortString<39>(GetText(label, -39).view());
    it.kind = 'B';
    it.value = value ? 1.0f : 0.0f;
    it.width = 8;
}
// Entries are numbered from 1, so the stored byte is the entry number and not its meaning: a PN of
// 4 stands for the fourth entry, 500.
void ChoiceItem(TDialogItem& it, int16_t label, uint8_t value,
                std::initializer_list<Str255> entries) {
    it.label = ShortString<39>(GetText(label, -39).view());
    it.kind = 'A';
    NewDropDownList(it.list);
    int n = 0;
    for (const Str255& e : entries) it.list->entries[n++] = ShortString<20>(e.view().substr(0, 20));
    it.value = value;
    it.minimum = 1, it.maximum = static_cast<float>(n);
    it.width = 8;
}
uint8_t SwitchOf(const TDialogItem& it) {
    return it.value == 1.0f ? 1 : 0;
}
uint8_t ChoiceOf(const TDialogItem& it) {
    return static_cast<uint8_t>(std::lrint(it.value));
}
// A break is added only once s holds something, so an empty first text leaves no blank line at the
// top.
Str255 Joined(std::initializer_list<int16_t> texts) {
    std::string s;
    for (int16_t n : texts) s += (s.empty() ? "" : "\r\n") + GetText(n, -39).str();
    return Str255(s);
}
} // namespace

void EditCorrectionSettings(uint8_t dialogFlags, int16_t helpValue) {
    TCorrectionSettings c;
    ReadParamGroup(kCorrectionGroup, c);
    bool cancelled = false;
    // The items are rebuilt from c in each round, so a repeated dialog shows what the user entered
    // last.
    for (;;) {
        enum Item : int {
            kA2,
            kA3,
            kGL,
            kUeZ,
            kUeO,
            kPN,
            kDC,
            kBL,
            kSI,
            kAZ,
            kAV,
            kAN,
            kJoinClearingWithLastTool,
            kRoundClearingCorners,
            kItemCount
        };
        TDialogItem items[20];
        NumberItem(items[kA2], 515, c.A2, 5, 180, 3);
        NumberItem(items[kA3], 516, c.A3, 5, 180, 3);
        SwitchItem(items[kGL], 517, c.GL);
        NumberItem(items[kUeZ], 518, c.UeZ, 0, 90, 2);
        NumberItem(items[kUeO], 519, c.UeO, 0, 90, 2);
        ChoiceItem(items[kPN], 2839, c.PN,
                   {"      50", "     100", "     200", "     500", "    1000", "  999999"});
        SwitchItem(items[kDC], 1521, c.DC);
        ChoiceItem(items[kBL], 2225, c.BL,
                   {Str255("   ") + GetText(101, -5), GetText(2482, -8), GetText(2483, -8)});
        ChoiceItem(items[kSI], 2484, c.SI,
                   {GetText(2783, -8), GetText(2784, -8), GetText(2785, -8)});
        SwitchItem(items[kAZ], 1522, c.AZ);
        SwitchItem(items[kAV], 1929, c.AV);
        SwitchItem(items[kAN], 1866, c.AN);
        SwitchItem(items[kJoinClearingWithLastTool], 2449, c.JoinClearingWithLastTool);
        SwitchItem(items[kRoundClearingCorners], 2618, c.RoundClearingCorners);
        // The low part 0x0E is 14, the number of items filled above, and must change with them;
        // with the flag 128 the argument becomes 0x8E.
        ParamDialogNoDim(GetText(514, -39), items, static_cast<uint16_t>(dialogFlags | 0x0E),
                         Str255(), 0, 0, helpValue);
        if (DialogEndCode(items) == 3) {
            cancelled = true;
            break;
        }
        c.A2 = items[kA2].value;
        c.A3 = items[kA3].value;
        c.GL = SwitchOf(items[kGL]);
        c.UeZ = items[kUeZ].value;
        c.UeO = items[kUeO].value;
        c.PN = ChoiceOf(items[kPN]);
        c.DC = SwitchOf(items[kDC]);
        c.BL = ChoiceOf(items[kBL]);
        c.SI = ChoiceOf(items[kSI]);
        c.AZ = SwitchOf(items[kAZ]);
        c.AV = SwitchOf(items[kAV]);
        c.AN = SwitchOf(items[kAN]);
        c.JoinClearingWithLastTool = SwitchOf(items[kJoinClearingWithLastTool]);
        c.RoundClearingCorners = SwitchOf(items[kRoundClearingCorners]);
        // These two switches exclude each other: a yes turns AN off, a no opens the dialog again.
        if (c.AN && c.JoinClearingWithLastTool) {
            if (!AskYesNo(Joined({1505, 2450, 2451, 2452, 2453})))
                continue; // shown again as entered
            c.AN = 0;
        }
        break;
    }
    // After a refused question c may hold entries of an earlier round; leaving before the write
    // drops them too.
    if (cancelled) return;
    // Joined clearing wins over rounded corners here without a question: the user is told, and the
    // corner switch is stored as 0.
    if (c.JoinClearingWithLastTool && c.RoundClearingCorners) {
        ShowInfo(Joined({3877, 3878, 2452}));
        c.RoundClearingCorners = 0;
    }
    WriteParamGroup(kCorrectionGroup, c);
    LogCorrectionSettings();
}

} // namespace vumo
