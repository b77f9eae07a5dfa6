// What the journal "MENUREC.TXT" says of the commands of a session: their lines, and whether a
// command was journaled as cancelled or failed (its line marked, or the pending error's line
// written), in whatever words the journal uses.
#pragma once

#include "platform/PendingError.h"

#include <cstdio>
#include <string>
#include <vector>

namespace vumo::test {

// The journal lines of one command number.
inline std::vector<std::string> JournalLinesOf(const std::string& journal, int command) {
    char head[16];
    std::snprintf(head, sizeof head, "#%04d : ", command);
    std::vector<std::string> out;
    for (size_t at = 0; (at = journal.find(head, at)) != std::string::npos; ++at)
        out.push_back(journal.substr(at, journal.find("\r\n", at) - at));
    return out;
}

// A cancel marks the command's line with a further " : " and its word; an error code left
// pending writes its own line.
inline bool JournalTellsFailure(const std::string& journal, int command) {
    for (const std::string& line : JournalLinesOf(journal, command))
        if (line.find(" : ", 8) != std::string::npos) return true;
    return journal.find(PendingErrorJournalText(1)) != std::string::npos;
}

} // namespace vumo::test
