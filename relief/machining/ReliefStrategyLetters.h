// The strategy letters of the relief milling job: which letters each family offers, their menu
// entries, icons, the value each asks, their captions, and the conversion and checks that make a
// stored letter fit the family in force. One table holds all of it.
#pragma once

#include "state/ReliefSettings.h"
#include "state/ShortString.h"

#include <cstdint>
#include <vector>

namespace vumo {

// The value asked after a letter is chosen from its menu.
enum class TReliefLetterAsk : uint8_t { Nothing, HatchAngle, CornerRadius };
// Which roles a row of the table is for (the letter 'R' differs in role 3).
enum class TReliefLetterRoles : uint8_t { Any, Role3, NotRole3 };

struct TReliefLetterEntry {
    char letter;
    bool contourFamily;
    TReliefLetterRoles roles;
    int8_t menuEntry;    // entry within the family's menu; 0: not in a menu
    int16_t menuText;    // message of the menu line; 0: none
    const char* iconKey; // picture key of the menu line; empty: none
    TReliefLetterAsk asks;
    int16_t caption; // message of the job dialog's caption; 0: none, -1: the literal text
};

// The row of the table for a letter in a role (null when the letter has no row).
const TReliefLetterEntry* FindReliefLetter(char letter, bool role3);
// The menu of a family in entry order: entries 1 .. 11, and 12 ('y', contour family only) when
// offered.
std::vector<const TReliefLetterEntry*> ReliefLetterMenu(bool contourFamily, bool role3,
                                                        bool offerY);
// The text of a menu line: the message, and for a letter that asks a value ": ", the role's
// value with 3 decimals and "°" or "mm".
Str255 ReliefLetterMenuText(const TReliefLetterEntry& entry, const TReliefMillingRole& role);

// The caption of a letter in the job dialog (width 12). 'H' and 'V' show the caption of 'B' and
// become 'B'.
Str255 ReliefStrategyCaption(char& letter, bool role3);
// 'A' inside (message 3770), 'I' outside (message 3771), width 12.
Str255 ReliefDirectionCaption(char direction);

// The letters allowed by the checks, and each family's default.
constexpr const char* kContourLetters = "AaZzDEFGQqU";
constexpr const char* kAreaLetters = "RKLBbYMNOPTC";
constexpr const char* kAreaLettersOneRole = "RKLBYMNOPTC";
constexpr char kContourDefaultLetter = 'A', kAreaDefaultLetter = 'B';

// Letters of the other family that have a counterpart become it.
void ConvertStrategyLetterForFamily(bool contourFamily, char& letter);
// A letter the family does not allow becomes the family's default.
void CheckReliefStrategyLetters(TReliefMillingJob& job, bool contourFamily);
void CheckOneReliefStrategyLetter(TReliefMillingRole& role, bool contourFamily);

// Whether the direction cell counts for a letter, and the outline cell for a letter and
// direction, in the job dialogs.
bool ReliefDirectionActive(char letter, bool role3);
bool ReliefOutlineActive(char letter, char direction, bool contourFamily);

// The tools of the roles can work together: each later role's tool no larger than the one
// before it, and the job starts with role 1 or is role 3 alone. A missing role has no tool
// (present false, size ignored).
bool ReliefToolRolesValid(const bool (&present)[3], const float (&size)[3]);

} // namespace vumo
