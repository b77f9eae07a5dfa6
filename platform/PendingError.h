// The pending error display: what the user sees and the journal records of PendingErrorCode
// after a command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vumo {

// Shows and journals PendingErrorCode: 0 nothing; 1 marks the journal's last line of the
// current command as cancelled; the engines' codes show their texts in the menu language; file
// errors (1000-1100) are cleared after they were shown; every other code stays set.
void ShowPendingError();
// The journal text of an error code: the word for an error or, for file errors, for a file
// error ("Fehler ", "IOFehler " in German), and the code.
std::string PendingErrorJournalText(int32_t code);
// The messages that ShowPendingError shows for a code (the lines of its box, or its numbered
// error message); none for file errors (their text is the I/O result's) and codes without a box.
std::vector<uint16_t> PendingErrorMessages(int32_t code);

} // namespace vumo
