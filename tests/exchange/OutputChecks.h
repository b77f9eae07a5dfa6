// Checks of what the exports write and the imports read: the lines of a text whose lines end
// with CR LF, and record lists compared within a tolerance.
#pragma once

#include "state/VecRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vumo::test {

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    for (size_t end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2)
        lines.push_back(text.substr(pos, end - pos));
    EXPECT_EQ(pos, text.size()) << "every line ends with CR LF";
    return lines;
}

// Op the same, X, Y and Z within tol.
inline ::testing::AssertionResult SameRecs(const std::vector<TVectorRecord>& got,
                                           const std::vector<TVectorRecord>& want,
                                           double tol = 1e-4) {
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); ++i)
        same = got[i].Op == want[i].Op && std::fabs(got[i].X - want[i].X) < tol &&
               std::fabs(got[i].Y - want[i].Y) < tol && std::fabs(got[i].Z - want[i].Z) < tol;
    if (same) return ::testing::AssertionSuccess();
    auto show = [](const std::vector<TVectorRecord>& v) {
        std::string s;
        for (const auto& r : v)
            s += "{" + std::to_string(r.Op) + ", " + std::to_string(r.X) + ", " +
                 std::to_string(r.Y) + ", " + std::to_string(r.Z) + "} ";
        return s;
    };
    return ::testing::AssertionFailure() << "got " << show(got) << "\nwant " << show(want);
}

} // namespace vumo::test
