// A dispatcher's table: one row per command number (or per range of numbers) with the routine
// that runs it. The dispatcher finds the row of the command word and runs it; the tests walk the
// rows. A number that another dispatcher's table holds too names that dispatcher in `alsoIn`, so
// that the same number never means two things unsaid (3113 saves the drawing in the main
// dispatcher and hands the output over in the file dispatcher).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vumo {

template <class Run> struct TCommandRow {
    constexpr TCommandRow(uint16_t command, Run routine, const char* otherDispatcher = nullptr)
        : first(command), last(command), run(routine), alsoIn(otherDispatcher) {}
    constexpr TCommandRow(uint16_t from, uint16_t to, Run routine,
                          const char* otherDispatcher = nullptr)
        : first(from), last(to), run(routine), alsoIn(otherDispatcher) {}

    uint16_t first, last; // the numbers first .. last
    Run run;
    const char* alsoIn = nullptr;
};

// The row that holds the command, or none.
template <class Run>
const TCommandRow<Run>* FindCommandRow(std::span<const TCommandRow<Run>> rows, uint16_t command) {
    for (const TCommandRow<Run>& row : rows)
        if (command >= row.first && command <= row.last) return &row;
    return nullptr;
}

// One number of a table as the tests read it: the number, its row and the dispatcher that
// shares it.
struct TCommandListing {
    uint16_t command;
    int row;
    const char* alsoIn;
};

// Every number of the table, row by row.
template <class Run>
std::vector<TCommandListing> ListCommands(std::span<const TCommandRow<Run>> rows) {
    std::vector<TCommandListing> out;
    for (size_t i = 0; i < rows.size(); ++i)
        for (uint32_t c = rows[i].first; c <= rows[i].last; ++c)
            out.push_back({static_cast<uint16_t>(c), static_cast<int>(i), rows[i].alsoIn});
    return out;
}

} // namespace vumo
