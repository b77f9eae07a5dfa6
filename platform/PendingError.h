// The pending error display: what the user sees and the journal records of PendingErrorCode
// after a command.
#pragma once

#include <cstdint>
#include <string>

namespace vumo {

// Shows and journals PendingErrorCode: 0 nothing; 1 marks the journal's last line of the
// current command as cancelled; the engines' codes show their fixed texts; file errors
// (1000-1100) are cleared after they were shown; every other code stays set.
void ShowPendingError();
// The journal text of an error code: the word for an error or, for file errors, for a file
// error ("Fehler ", "IOFehler " in German), and the code.
std::string PendingErrorJournalText(int32_t code);
// The message that ShowPendingError shows for a code, 0 when it shows a fixed text or nothing.
uint16_t PendingErrorMessage(int32_t code);

} // namespace vumo
