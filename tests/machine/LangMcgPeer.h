// A LANG MCG controller played on the other side of a pseudo-terminal. It reads the byte
// protocol as the real one does: it follows the absolute and relative moves to know where its
// axes stand, answers the status query, the inputs, the position and the measuring run, and
// writes what it understood as a readable transcript.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vumo::test {

struct Controller {
    int64_t x = 0, y = 0, z = 0; // steps
    std::vector<std::string> log;
    std::string busyAnswers;       // answers to "l" before the ready "$"
    int32_t contactZ = 1 << 30;    // the probe input E5 closes from this Z (steps) on
    int32_t measuredTravel = 1234; // the answer to "7"
    bool silentMeasure = false;    // "7" gets no answer
    bool silentPosition = false;   // "5" gets no answer
    // A part on the table: the probe input closes where this says (steps); unset, it closes
    // from contactZ down.
    std::function<bool(int64_t x, int64_t y, int64_t z)> contactAt;
    // The measuring run's travel (steps) from where the probe stands; unset, measuredTravel.
    std::function<int32_t(int64_t x, int64_t y, int64_t z)> travelAt;

    static int32_t S24(const std::string& u, size_t at) {
        const uint32_t v = (uint8_t(u[at]) << 16) | (uint8_t(u[at + 1]) << 8) | uint8_t(u[at + 2]);
        return static_cast<int32_t>(v << 8) >> 8;
    }
    static std::string P24(int64_t v) {
        const uint32_t u = static_cast<uint32_t>(v) & 0xFFFFFF;
        return {char(u >> 16), char(u >> 8), char(u)};
    }

    // Takes complete commands from the front of the bytes; returns the answers.
    std::string operator()(std::string& u) {
        std::string answer;
        for (;;) {
            if (u.empty()) return answer;
            const uint8_t c = uint8_t(u[0]);
            size_t args = 0;
            if (std::string("Aab`fhg{t").find(char(c)) != std::string::npos) args = 1;
            if (c == 128) args = 2;
            if (c == '0') args = 9;
            if (c >= 24 && c <= 31) args = 3;
            if (c >= 40 && c <= 47) args = 6;
            if (u.size() < 1 + args) return answer;
            const std::string a = u.substr(1, args);
            u.erase(0, 1 + args);
            const auto arg = [&](size_t i) { return int(uint8_t(a[i])); };
            switch (c) {
            case 'h':
                log.push_back("on " + std::to_string(arg(0) - 48));
                break;
            case 'g':
                log.push_back("off " + std::to_string(arg(0) - 48));
                break;
            case '{':
                log.push_back("third " + std::to_string(arg(0)));
                break;
            case 'f':
                log.push_back("channel " + std::string(1, a[0]));
                break;
            case '`':
                log.push_back("speed " + std::to_string(arg(0)));
                break;
            case 't':
                log.push_back("wait " + std::to_string(arg(0)));
                break;
            case 'a':
            case 'b':
                log.push_back(std::string(1, char(c)) + " " + std::to_string(arg(0)));
                break;
            case 'A':
                log.push_back("zero");
                x = y = z = 0;
                break;
            case 128:
                log.push_back("rpm " + std::to_string(arg(0) * 256 + arg(1)));
                break;
            case '0':
                x = S24(a, 0), y = S24(a, 3), z = S24(a, 6);
                log.push_back("goto " + std::to_string(x) + " " + std::to_string(y) + " " +
                              std::to_string(z));
                break;
            case 'l':
                log.push_back("status");
                if (!busyAnswers.empty()) {
                    answer += busyAnswers[0];
                    busyAnswers.erase(0, 1);
                } else {
                    answer += '$';
                }
                break;
            case 142:
                answer += char((contactAt ? contactAt(x, y, z) : z >= contactZ) ? 0x20 : 0);
                break;
            case '5':
                log.push_back("position");
                if (!silentPosition) answer += P24(x) + P24(y) + P24(z);
                break;
            case '7':
                log.push_back("measure");
                if (!silentMeasure) {
                    const int32_t t = travelAt ? travelAt(x, y, z) : measuredTravel;
                    answer += std::string{char(t >> 8), char(t & 255)};
                }
                break;
            default:
                if ((c >= 24 && c <= 31) || (c >= 40 && c <= 47)) {
                    const bool isLong = c >= 40;
                    const int dir = c - (isLong ? 32 : 16) - 8;
                    int64_t d[3];
                    for (int i = 0; i < 3; ++i)
                        d[i] = isLong ? arg(2 * i) * 256 + arg(2 * i + 1) : arg(i);
                    if (dir & 4) d[0] = -d[0];
                    if (dir & 2) d[1] = -d[1];
                    if (dir & 1) d[2] = -d[2];
                    x += d[0], y += d[1], z += d[2];
                    log.push_back(std::string(isLong ? "long " : "short ") + std::to_string(d[0]) +
                                  " " + std::to_string(d[1]) + " " + std::to_string(d[2]));
                } else {
                    log.push_back(std::string(1, char(c)));
                }
            }
        }
    }
};

} // namespace vumo::test
