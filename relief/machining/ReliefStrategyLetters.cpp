/*
 * Answers questions about strategy letters from one constant table and a few letter strings.
 * Building the menu and finding a caption both go through FindReliefLetter, so a letter with two
 * rows resolves the same way in each. The menu hands out pointers into the table, which
 * ReliefLetterMenuText turns into lines. Conversion and checks use the letter strings instead of
 * the table and change the letter in place. When the family changes, conversion has to run before
 * the check, or letters with a counterpart end at the family's default instead.
 */
#include "relief/machining/ReliefStrategyLetters.h"

#include "platform/HFields.h"
#include "platform/HMessages.h"

#include <cstring>
#include <string>

namespace vumo {

namespace {

using Ask = TReliefLetterAsk;
using Roles = TReliefLetterRoles;
constexpr bool kContour = true, kArea = false;

// Every letter the job knows. Letters without a menu entry come from older jobs or from the
// layer machining; they keep a builder but are not offered.
constexpr TReliefLetterEntry kLetters[] = {
    {'A', kContour, Roles::Any, 1, 2052, "_ABRINNENMITR", Ask::HatchAngle, 3784},
    {'a', kContour, Roles::Any, 2, 3719, "_ABRINNENOHNER", Ask::HatchAngle, 3785},
    {'Z', kContour, Roles::Any, 3, 2053, "_ZEILENMITR", Ask::HatchAngle, 3786},
    {'z', kContour, Roles::Any, 4, 3720, "_ZEILENOHNER", Ask::HatchAngle, 3787},
    {'D', kContour, Roles::Any, 5, 2054, "_FrParAbr", Ask::Nothing, 3788},
    {'E', kContour, Roles::Any, 6, 2756, "_KombiAbraeum", Ask::HatchAngle, 3789},
    {'F', kContour, Roles::Any, 7, 2757, "_KombiZeilen", Ask::HatchAngle, 3790},
    {'G', kContour, Roles::Any, 8, 3766, "_ABRIMBLOCKZ", Ask::Nothing, 3791},
    {'Q', kContour, Roles::Any, 9, 3767, "_ABRIMBLOCKR", Ask::Nothing, 3792},
    {'q', kContour, Roles::Any, 10, 3768, "_ABRIMBLOCKK", Ask::Nothing, 3793},
    {'U', kContour, Roles::Any, 11, 3769, "_ABRIMBLOCKK", Ask::Nothing, 3794},
    {'y', kContour, Roles::Any, 12, 4254, "_ABRIMBLOCKK", Ask::Nothing, -1},
    {'R', kArea, Roles::Role3, 1, 3765, "_FRZEILABR", Ask::Nothing, 3772},
    {'R', kArea, Roles::NotRole3, 1, 1830, "_FrParAbr", Ask::Nothing, 3773},
    {'K', kArea, Roles::Any, 2, 1831, "_FAbrKreise", Ask::Nothing, 3774},
    {'L', kArea, Roles::Any, 3, 1832, "_FAbrKrEck", Ask::Nothing, 3775},
    {'B', kArea, Roles::Any, 4, 2150, "_AbraemWink", Ask::HatchAngle, 3776},
    {'b', kArea, Roles::Any, 5, 2151, "_SCHRINNEN", Ask::HatchAngle, 3777},
    {'M', kArea, Roles::Any, 6, 1837, "_AbrVerbRadial", Ask::Nothing, 3778},
    {'N', kArea, Roles::Any, 7, 1838, "_ABRAEMRADIAL", Ask::Nothing, 3779},
    {'O', kArea, Roles::Any, 8, 1839, "_AbrRadRecht", Ask::Nothing, 3780},
    {'P', kArea, Roles::Any, 9, 1840, "_ZeilRadRecht", Ask::Nothing, 3781},
    {'T', kArea, Roles::Any, 10, 2479, "_ReSpirRund", Ask::CornerRadius, 3782},
    {'C', kArea, Roles::Any, 11, 2606, "_ReSpirRund", Ask::Nothing, 3783},
    {'Y', kArea, Roles::Any, 0, 0, "", Ask::Nothing, 3777},
    {'H', kArea, Roles::Any, 0, 0, "", Ask::Nothing, 3776},
    {'V', kArea, Roles::Any, 0, 0, "", Ask::Nothing, 3776},
};

// The caption shown for the letter of the one-role dialog's paths of the work clipboard.
constexpr const char* kStoreCaption = "Wege ArbZwi ";
// Width passed to GetText and length of the blank caption; the literal caption above ends in a
// blank to reach the same 12 characters.
constexpr int16_t kCaptionWidth = 12;

// strchr also finds a string's terminating zero, so without the first test a letter of 0 would
// count as allowed in every list.
bool Has(const char* allowed, char letter) {
    return letter != 0 && std::strchr(allowed, letter) != nullptr;
}

} // namespace

// Takes the first row whose letter matches and whose role condition holds. Only 'R' has two rows:
// role 3 gets the one with caption 3772, the other roles the one with 3773. The pointer leads into
// the constant table, so it stays valid and can be compared by address.
const TReliefLetterEntry* FindReliefLetter(char letter, bool role3) {
    for (const TReliefLetterEntry& e : kLetters) {
        if (e.letter != letter) continue;
        if (e.roles == Roles::Role3 && !role3) continue;
        if (e.roles == Roles::NotRole3 && role3) continue;
        return &e;
    }
    return nullptr;
}

std::vector<const TReliefLetterEntry*> ReliefLetterMenu(bool contourFamily, bool role3,
                                                        bool offerY) {
    std::vector<const TReliefLetterEntry*> menu;
    // The outer loop sets the order of the menu, whatever the order of the rows. Rows with entry 0
    // never match and so stay out of it.
    for (int entry = 1; entry <= 12; ++entry)
        for (const TReliefLetterEntry& e : kLetters) {
            if (e.menuEntry != entry || e.contourFamily != contourFamily) continue;
            // Drops the 'R' row of the other role: both rows carry entry 1, and the lookup returns
            // only the fitting one.
            if (FindReliefLetter(e.letter, role3) != &e) continue;
            if (e.letter == 'y' && !offerY) continue;
            menu.push_back(&e);
        }
    return menu;
}

Str255 ReliefLetterMenuText(const TReliefLetterEntry& entry, const TReliefMillingRole& role) {
    Str255 text = GetText(entry.menuText, -39);
    // An angle of 45 appends ": 45.000" and the degree sign, written as the single byte B0 rather
    // than as UTF-8.
    if (entry.asks == Ask::HatchAngle)
        text = text + ": " + Str255(Fixed(0, 3, role.HatchAngle)) + "\xB0";
    else if (entry.asks == Ask::CornerRadius)
        text = text + ": " + Str255(Fixed(0, 3, role.CornerRadius)) + "mm";
    return text;
}

// The replacement goes into the caller's letter before the lookup, so merely asking for the
// caption changes a stored 'H' or 'V'. A letter without a row gives twelve blanks.
Str255 ReliefStrategyCaption(char& letter, bool role3) {
    if (letter == 'H' || letter == 'V') letter = 'B';
    const TReliefLetterEntry* e = FindReliefLetter(letter, role3);
    if (!e || e->caption == 0) return Str255(std::string(kCaptionWidth, ' '));
    if (e->caption < 0) return Str255(kStoreCaption);
    return GetText(e->caption, kCaptionWidth);
}

Str255 ReliefDirectionCaption(char direction) {
    return GetText(direction == 'I' ? 3771 : 3770, kCaptionWidth);
}

// Letters outside the two lists pass unchanged and are left to the checks. Going to the area
// family, 'A' becomes 'R' here, while 'E' stays and the check then turns it into 'B'.
void ConvertStrategyLetterForFamily(bool contourFamily, char& letter) {
    if (contourFamily ? Has("CHIJKLMNOPRTVWX", letter) : Has("ADZaz", letter))
        letter = contourFamily ? 'A' : 'R';
}

void CheckReliefStrategyLetters(TReliefMillingJob& job, bool contourFamily) {
    for (TReliefMillingRole& role : job.Role)
        if (!Has(contourFamily ? kContourLetters : kAreaLetters, role.Letter))
            role.Letter = contourFamily ? kContourDefaultLetter : kAreaDefaultLetter;
}

// The area list for one role lacks 'b', so a 'b' that passes the check of the whole job becomes
// 'B' here.
void CheckOneReliefStrategyLetter(TReliefMillingRole& role, bool contourFamily) {
    if (!Has(contourFamily ? kContourLetters : kAreaLettersOneRole, role.Letter))
        role.Letter = contourFamily ? kContourDefaultLetter : kAreaDefaultLetter;
}

bool ReliefDirectionActive(char letter, bool role3) {
    return Has("CKLMNOPT", letter) || (letter == 'R' && !role3);
}

bool ReliefOutlineActive(char letter, char direction, bool contourFamily) {
    return !contourFamily && direction == 'A' && Has("BCKLMNOPRTY", letter);
}

// Accepts role 1 alone, role 3 alone, roles 1 and 3, or all three; any other combination, such as
// roles 1 and 2 without 3, is refused. Equal sizes pass: 6, 3, 3 is valid, 3, 6, 1 is not.
bool ReliefToolRolesValid(const bool (&present)[3], const float (&size)[3]) {
    const float s1 = present[0] ? size[0] : 0, s2 = present[1] ? size[1] : 0,
                s3 = present[2] ? size[2] : 0;
    if (present[0] && !present[1] && !present[2]) return s1 > 0;
    if (!present[0] && !present[1] && present[2]) return s3 > 0;
    if (present[0] && !present[1] && present[2]) return s3 <= s1;
    if (present[0] && present[1] && present[2]) return s2 <= s1 && s3 <= s2;
    return false;
}

} // namespace vumo
