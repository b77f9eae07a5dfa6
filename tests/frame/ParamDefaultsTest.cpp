// The factory settings byte for byte. The expected groups are written below in the notation of
// the settings tables ("offset type value; ..."), parsed here and compared with the whole group:
// every byte not listed must be 0.
#include "platform/ParamDefaults.h"
#include "frame/pVumo.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS.h"
#include "state/VumoPar.h"
#include "state/WorkFiles.h"
#include "tests/support/Session.h"

#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

using Bytes = std::vector<uint8_t>;

// Strips blanks, newlines and tabs from both ends. The raw-string tables need this because an
// entry that follows a line break still carries the break and the indentation of its row.
std::string Trim(std::string s) {
    size_t a = s.find_first_not_of(" \n\t"), b = s.find_last_not_of(" \n\t");
    // A text of nothing but blanks gives npos for the first position, so it must become an empty
    // text here before that value could be used in the length.
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Turns the value of an f32 entry into a double. The two pi spellings are compared as whole texts
// first, because std::stod throws on a text that does not begin with a number.
double Number(const std::string& v) {
    if (v == "pi/2") return std::numbers::pi / 2;
    if (v == "-pi/2") return -std::numbers::pi / 2;
    return std::stod(v);
}

// Applies "offset type value; ..." to the bytes, offsets counted from base.
void Apply(Bytes& b, size_t base, const std::string& layout) {
    // Writes a layout over bytes that already exist and touches nothing else, so several calls can
    // build up one expected group. Where two entries overlap, the later one wins. With base 194,
    // "+8 i16 1" goes to bytes 202 and 203.
    std::stringstream all(layout);
    std::string entry;
    // The split at ';' happens before quotes are looked at, so a quoted text must not contain a
    // semicolon. Two entries with no ';' between them would count as one, and the second would be
    // dropped without a message.
    while (std::getline(all, entry, ';')) {
        entry = Trim(entry);
        // The rest after a trailing ';' and a layout of "" both arrive here as an empty entry. A
        // layout of "" thus changes nothing, which is how the tables write a group of zeros.
        if (entry.empty()) continue;
        // The stream is read a word at a time: first the offset, then the type. The value is left
        // in the stream, because how it must be read depends on the type.
        std::istringstream in(entry);
        std::string off, type;
        in >> off >> type;
        // The plus sign marks an offset counted within a repeated record. It has no effect on the
        // sum: "+12" and "12" give the same place, and the record's start comes in through base.
        size_t at = base + std::stoul(off[0] == '+' ? off.substr(1) : off);
        // Copies n bytes to the current place. ASSERT_LE leaves just this lambda, so an entry that
        // reaches past the group is reported and not written, and the loop goes on with the next
        // entry. The place is captured by reference, which the text branch relies on.
        auto put = [&](const void* p, size_t n) {
            ASSERT_LE(at + n, b.size()) << entry;
            // memcpy is used because the tables put numbers at odd offsets, such as an f32 at 19,
            // where a write through a typed pointer would not be allowed. The bytes land in the
            // machine's own order, as in the settings image.
            std::memcpy(b.data() + at, p, n);
        };
        // A character is written as its own type, quotes included, so 'N' is a word of three
        // characters with the value in the middle. A quoted blank cannot be written this way,
        // because the stream would split it.
        if (type.size() == 3 && type[0] == '\'') {
            put(&type[1], 1);
        } else if (type == "text") {
            // The text is cut out of the whole entry between the first and the last quote, not
            // read from the stream, so blanks inside it survive. The text must not exceed 255
            // characters, since one byte holds its length.
            size_t q1 = entry.find('"'), q2 = entry.rfind('"');
            std::string t = entry.substr(q1 + 1, q2 - q1 - 1);
            uint8_t len = static_cast<uint8_t>(t.size());
            put(&len, 1);
            // Steps over the length byte. For the 14-character text at 54 of group 2, byte 54
            // becomes 14 and the characters fill 55 to 68. The rest of the field is left as it
            // was, so the expected bytes there stay 0.
            ++at;
            put(t.data(), t.size());
        } else {
            // The remaining types take one word as their value. Anything after that word in the
            // same entry is ignored.
            std::string v;
            in >> v;
            if (type == "byte") {
                // std::stoi reads an int first and the cast narrows it, so values above 127 such
                // as 179 can be written as plain unsigned numbers.
                uint8_t x = static_cast<uint8_t>(std::stoi(v));
                put(&x, 1);
            } else if (type == "i16") {
                int16_t x = static_cast<int16_t>(std::stoi(v));
                put(&x, 2);
            } else if (type == "i32") {
                int32_t x = std::stoi(v);
                put(&x, 4);
            } else if (type == "f32") {
                // The number is parsed as a double and then rounded to float. The decimals in the
                // tables therefore need to be exact only as far as they round to the same float,
                // as with 33.333333 or 2.3094011.
                float x = static_cast<float>(Number(v));
                put(&x, 4);
            } else {
                // A misspelt type fails the test and writes nothing. Without this, the entry would
                // pass unnoticed wherever the right value happens to be 0.
                ADD_FAILURE() << "unknown type in " << entry;
            }
        }
    }
}

// A run of equal records inside a group. Record i begins at start + i * stride, and the offsets in
// its layout count from there. In group 1, {0, 4, 110} puts floats at 0, 4 and so on up to 436,
// directly before byte 440.
struct Records {
    size_t start, stride, count;
    std::string layout;
};

// The expected contents of one group: single fields counted from the group's start, and any number
// of record runs.
struct GroupLayout {
    int16_t group;
    std::string fields;
    // The empty default lets a row without repeated records leave this member out.
    std::vector<Records> records = {};
};

// The tables, with the folder texts written as $CURRENT (current folder), $WORK, $PROGRAM.
const std::vector<GroupLayout>& Layouts() {
    // Built on the first call and then shared. Groups 7, 14, 15 and 70 have no row here, because
    // tests further down check them against shared default records or the controller table.
    // Entries that write 0, such as "440 byte 0", change nothing in the zeroed buffer and just
    // document the field. A new group needs a row here, or EveryTabledGroupIsByteExact will not
    // look at it.
    static const std::vector<GroupLayout> layouts = {
        {0,
         R"(4 f32 1.0; 8 i16 3; 10 f32 0.5; 14 f32 1.0; 18 byte 2; 19 f32 0.1; 23 f32 0.1; 27 f32 0.01;
               31 byte 5; 56 byte 2; 61 f32 1.0; 65 i16 2; 67 f32 30.0; 71 f32 90.0; 75 f32 2.0; 79 f32 2.0;
               87 i16 1; 89 i16 3; 91 f32 1.0; 95 f32 0.1; 99 f32 0.001; 103 'N'; 104 'J'; 105 i32 16000;
               109 i32 8000; 113 byte 8; 114 byte 12; 116 byte 2; 117 byte 1; 118 byte 1; 119 f32 0.01;
               123 byte 1; 124 f32 0.5; 128 byte 1; 137 f32 1.0; 141 f32 0.2; 146 i16 1; 148 i16 1;
               150 byte 2; 151 f32 10.0; 155 f32 10.0; 159 byte 2; 160 byte 2; 161 i16 4)"},
        {1, "440 byte 0", {{0, 4, 110, "+0 f32 -10000.0"}}},
        {44, "440 byte 0", {{0, 4, 110, "+0 f32 -10000.0"}}},
        {2,
         R"(0 byte 2; 1 i32 9600; 5 'N'; 6 byte 2; 7 byte 8; 8 byte 2; 10 f32 0.025; 14 f32 38.1; 22 byte 32;
               23 text "PLT"; 39 'J'; 40 'J'; 41 'J'; 42 'N'; 45 i16 11; 47 i16 11; 49 byte 1; 50 'J'; 51 'N';
               52 i16 -999; 54 text "Roland EGX-350"; 182 i16 1; 192 i16 1; 827 f32 15.0; 840 f32 15.0;
               844 'N'; 845 'N')",
         {{194, 39, 16,
           "+0 f32 1.0; +4 f32 1.0; +8 i16 1; +10 i16 1; +12 f32 15.0; +16 byte 1; +21 i16 3000; "
           "+23 f32 50.0;"
           "+27 i16 100; +29 i16 5000; +31 f32 0.5; +35 byte 1; +36 byte 1"}}},
        {3,
         R"(8 byte 26; 9 byte 10; 11 i16 5; 13 byte 2; 24 f32 100.0; 28 f32 100.0; 32 byte 7; 33 f32 10.0;
               37 f32 11.0; 42 f32 10.0; 46 f32 9.0; 50 i16 1006; 52 byte 2; 58 i16 -1; 60 i16 32; 62 byte 1;
               63 byte 2; 64 'J'; 65 'N'; 66 'N'; 67 'N'; 72 'J'; 73 i16 1; 75 i16 1024; 77 i16 768; 79 i16 50;
               82 byte 1; 83 byte 1; 84 byte 1; 85 byte 1; 86 byte 1; 87 byte 1; 88 i16 15; 90 byte 1;
               91 byte 76; 92 f32 10.0; 96 f32 10.0; 100 i16 10; 102 byte 1; 103 i16 1; 105 byte 2;
               106 i16 1; 116 i16 2; 118 i16 2; 120 i16 2; 124 i16 9)"},
        {4,
         R"(0 f32 15.0; 4 byte 65; 5 byte 65; 6 byte 65; 7 byte 77; 8 byte 122; 17 f32 100.0; 25 byte 79;
               26 f32 50.0; 30 f32 180.0; 38 byte 65; 39 f32 10.0; 43 f32 8.0; 51 byte 1; 52 'J'; 53 f32 5.0;
               57 f32 5.0; 65 byte 1; 66 'N'; 67 f32 1.0; 71 f32 3.5; 79 byte 1; 80 'N'; 85 f32 3.5;
               93 byte 1; 94 'N'; 99 f32 3.5; 107 byte 1; 108 'N'; 109 f32 10.0; 113 'N'; 114 byte 72;
               115 i32 1; 119 i32 1; 130 f32 4.999; 134 text "G1500010.HZE"; 147 f32 10.999;
               151 text "G1500010.HZE"; 164 text "G1500010.HZE"; 185 f32 3.25; 189 f32 2.0; 193 f32 86.8)"},
        {5,
         R"(0 f32 0.5; 8 f32 2.0; 17 f32 0.1; 21 f32 0.1; 25 byte 87; 26 byte 0; 27 f32 0.0; 31 f32 0.0;
               35 byte 0; 36 f32 100.0; 40 f32 100.0; 44 byte 72; 45 f32 0.5; 49 f32 1.0; 53 f32 5.0;
               57 'N'; 58 f32 50.0; 62 f32 50.0; 70 f32 50.0; 74 f32 1.0; 82 f32 1.0; 86 'N'; 87 f32 30.0;
               91 f32 30.0; 95 f32 30.0; 99 f32 -30.0; 103 f32 9999.0; 115 i16 1; 117 byte 1; 118 byte 1;
               119 byte 2; 120 byte 1; 121 f32 10000.0; 125 i16 1; 127 i16 1; 129 i16 2;
               2629 f32 0.5; 2633 f32 0.25; 2637 f32 0.5; 2641 byte 1; 2642 byte 1; 2643 f32 50.0;
               2647 f32 50.0; 2651 f32 25.0; 2655 f32 25.0; 2659 f32 50.0; 2663 f32 50.0; 2667 f32 50.0;
               2671 f32 50.0; 2675 f32 25.0; 2679 f32 50.0; 2683 f32 50.0; 2687 f32 50.0; 2691 f32 25.0;
               2695 f32 16.666667; 2699 f32 50.0; 2703 f32 33.333333; 2707 byte 1; 2709 byte 1;
               2711 f32 50.0; 2715 f32 50.0; 2724 f32 1.0; 2728 f32 5.0; 2732 f32 30.0; 2736 f32 2.3094011;
               2740 f32 10.0; 2744 f32 5.0; 2748 f32 2.0; 2752 f32 8.0; 2768 f32 0.1; 2772 'J';
               2774 f32 0.5; 2779 f32 pi/2; 2783 f32 -pi/2; 2787 f32 pi/2; 2791 f32 -pi/2; 2803 f32 1.0;
               2807 i16 1; 2809 i16 1; 2815 f32 100.0; 2819 f32 1.0; 2823 f32 pi/2; 2827 f32 -pi/2;
               2831 f32 pi/2; 2835 f32 -pi/2; 2843 i16 1)",
         {{133, 48, 52,
           "+13 f32 0.0; +17 f32 100.0; +22 f32 100.0; +26 f32 100.0; +31 f32 0.0; +35 f32 0.0"}}},
        {6, "0 f32 1.0; 4 f32 1.0; 8 f32 1.0"},
        {8, "0 i32 1; 4 i32 1; 8 i32 300; 12 byte 1; 14 'N'; 15 i32 100; 19 i32 6; 23 i32 6; 27 "
            "i32 6"},
        {9, R"(0 text "$CURRENT")"},
        {10, R"(0 text "$CURRENT")"},
        {11, R"(0 text "$CURRENT")"},
        {12, R"(0 text "$CURRENT")"},
        {13, R"(0 text "$CURRENT")"},
        {16, "12 f32 10.0; 16 f32 10.0; 24 f32 1.0; 28 f32 1.0; 32 f32 3.0; 36 f32 10.0"},
        {17,
         R"(18 byte 51; 19 i16 -1; 21 byte 51; 22 i16 -1; 24 byte 51; 25 i16 -1; 27 byte 51; 28 i16 -1;
                30 byte 51; 31 i16 -1; 33 byte 51; 34 i16 -1; 36 byte 51; 37 i16 -1; 39 byte 51; 40 i16 -1;
                42 byte 51; 43 i16 -1; 45 byte 51; 46 byte 90; 47 byte 83; 48 byte 69)"},
        {18,
         R"(0 byte 1; 2 byte 2; 3 f32 1.0; 7 f32 0.75; 11 f32 -0.25; 56 byte 2; 57 f32 2.0; 61 f32 1.4;
                65 f32 -0.6; 110 byte 4; 111 f32 1.0; 115 f32 0.5; 119 f32 -0.25; 127 f32 -0.25; 164 byte 4;
                165 f32 2.1; 169 f32 1.0; 173 f32 -0.5; 177 f32 0.1; 181 f32 -0.5)"},
        {19, "", {{0, 1, 51, "+0 byte 1"}}},
        {20, R"(0 text "$CURRENT")"},
        {21,
         R"(0 text "TXT"; 4 i16 -1; 6 'J'; 7 byte 76; 8 f32 300.0; 12 f32 300.0; 16 f32 10.0; 20 f32 10.0;
                24 byte 1; 281 byte 4; 282 byte 1; 284 byte 1; 285 i16 3006; 287 i16 3008; 289 i16 3026;
                291 i16 3107; 293 i16 3106; 295 i16 3193; 297 i16 3006; 299 text "$WORKPROJECT\";
                555 byte 1; 556 byte 1; 557 byte 1; 558 byte 1; 559 byte 1)"},
        {22,
         R"(0 byte 2; 1 'J'; 3 i16 500; 5 f32 1.0; 11 text "AUSGABE.TXT"; 267 i16 1; 271 f32 10.0;
                275 f32 6.0; 279 i16 6; 281 i16 6400; 283 f32 60000.0; 287 f32 5000.0; 291 'N'; 292 'N';
                293 'J'; 294 f32 1.0; 298 'N'; 299 f32 0.005; 303 f32 480.0; 307 f32 300.0; 311 f32 60.0;
                315 f32 360.0; 319 f32 0.01; 323 f32 0.01; 327 f32 0.01; 331 f32 0.01; 335 'J'; 344 'J';
                361 f32 1.0; 365 'X'; 366 'Y'; 367 'Z'; 368 'A'; 369 byte 1; 370 i32 9600; 374 byte 69;
                375 byte 1; 376 byte 7; 377 byte 1; 379 text "111111111111111"; 395 byte 3; 396 'J';
                397 f32 50.0; 401 f32 0.1; 405 f32 1.0; 409 'N'; 422 f32 2.0; 426 'N'; 427 i16 1; 429 i16 1;
                431 i16 1; 433 i16 1; 2815 byte 75; 2816 byte 82; 2833 f32 1.0; 2849 f32 90.0; 2853 byte 1;
                3894 'N'; 3903 i16 1; 3905 i16 1; 3910 'N'; 3913 'J'; 3914 'N'; 3915 'J'; 3916 f32 20.0;
                3920 f32 40.0; 3924 byte 1; 3925 'N'; 3926 'N'; 3927 'J'; 3928 f32 1.0; 3932 'N'; 3933 'J';
                3934 'N'; 3935 'N'; 3936 f32 0.5; 3940 'N'; 3941 'N'; 3942 f32 1000.0; 4010 f32 30.0;
                4026 f32 150.0; 4042 f32 -90.0; 4058 f32 100.0; 4074 'J')",
         {{439, 24, 99, "+20 f32 1.0"}, {2854, 52, 20, "+8 f32 1.5; +12 'N'; +13 'N'"}}},
        {23, "0 f32 50000.0; 4 f32 0.001; 8 f32 4.0; 12 f32 0.05; 16 byte 1; 17 f32 50.0; 21 f32 "
             "0.1; 25 byte 1; 26 'J'; 27 'J'"},
        {24, "0 f32 0.0; 4 f32 100.0; 8 f32 100.0; 12 f32 0.0; 16 f32 1.0; 20 f32 0.5; 28 byte 1; "
             "32 'J'; 33 byte 4"},
        {25,
         "56 byte 1",
         {{0, 29, 3,
           "+0 i16 -1; +2 byte 2; +3 byte 82; +4 byte 65; +5 i16 50; +9 i16 1; +11 'J'; +12 'N'; "
           "+13 'J';"
           "+18 f32 5.0; +22 'N'; +23 f32 0.5; +28 byte 1"}}},
        {26, R"(0 text "$CURRENT")"},
        {27,
         R"(0 f32 0.05; 4 f32 45.0; 8 f32 32.0; 12 i16 1; 18 f32 0.5; 22 f32 0.1; 284 f32 1.0; 288 f32 1.0;
                292 'N'; 293 'N'; 294 i16 1; 296 i16 1006; 302 f32 0.3; 317 f32 150.0; 321 f32 2.0;
                325 f32 10.0; 329 f32 80.0; 343 i16 5; 345 f32 45.0; 351 f32 1.0; 355 f32 0.01; 359 f32 1.0;
                365 f32 2.0)"},
        {28,
         R"(0 text "#Rad003.000"; 256 byte 5; 257 byte 1; 258 byte 3; 259 f32 0.2; 263 f32 10.0; 271 f32 0.1;
                275 f32 0.0390625; 279 f32 1.0; 283 f32 1.0)"},
        {29, "0 'J'; 1 'J'; 2 f32 100.0; 6 f32 100.0; 10 'J'; 11 f32 100.0; 15 f32 100.0"},
        {30, "2 i16 1; 4 i16 2; 10 f32 0.5; 14 f32 0.1; 18 f32 0.5"},
        {31, "0 i16 4; 2 f32 360.0; 6 'N'"},
        {32,
         R"(6 i16 1; 8 i16 1; 10 i16 1; 12 i16 1; 14 i16 1; 20 f32 20.0; 24 f32 20.0; 28 i16 16; 30 'N';
                31 f32 50.0; 39 byte 1; 40 byte 1; 41 byte 1; 42 i16 1; 48 'J'; 66 i16 1; 68 f32 0.05;
                72 byte 1; 73 f32 1.0; 77 f32 1.0; 81 i32 10; 85 f32 0.2; 89 f32 -1.0; 97 f32 100.0; 101 'N';
                102 f32 8.0; 106 f32 1.0; 110 'N'; 111 i16 1; 113 f32 5.0; 117 'N'; 118 'N')"},
        {33,
         R"(0 f32 25.0; 4 f32 20.0; 9 f32 10.0; 13 f32 11.0; 18 f32 10.0; 22 f32 9.0; 26 i16 20; 36 i16 3;
                48 f32 100.0; 52 text "G1500010.HZE"; 65 byte 75; 66 f32 4.0; 70 byte 86; 71 f32 1.0;
                83 f32 2.5; 87 byte 154; 96 byte 80; 97 f32 15.0; 204 byte 179; 205 byte 126)"},
        {34, ""},
        {35,
         R"(0 f32 0.5; 4 f32 5.0; 8 f32 90.0; 12 f32 3.2; 16 f32 0.5; 24 f32 100.0; 32 f32 20.0; 36 byte 1;
                37 i16 1; 39 f32 100.0; 43 i16 1; 47 f32 90.0; 51 f32 3.0; 55 f32 0.2; 59 f32 1.0; 63 f32 1.0;
                67 f32 10.0; 71 f32 1.5; 75 f32 50.0; 79 f32 20.0; 83 'J'; 84 'J'; 85 'N'; 86 i16 1)"},
        {36, "0 f32 0.15; 4 f32 0.1; 8 byte 1; 9 byte 68"},
        {37, ""},
        {38,
         R"(8 text "G1500010.HZE"; 21 byte 75; 22 f32 10.0; 26 byte 86; 27 f32 1.0; 31 f32 1.0; 39 f32 2.5;
                43 byte 90; 52 byte 80; 53 f32 15.0)"},
        {39, ""},
        {40, ""},
        {41, ""},
        {42,
         R"(0 f32 10.0; 4 f32 0.5; 8 f32 1.0; 12 f32 2.0; 16 f32 5.0; 20 f32 10.0; 24 f32 20.0; 28 f32 50.0;
                32 f32 100.0; 36 f32 200.0; 40 f32 500.0; 44 f32 1000.0; 48 f32 2000.0; 52 f32 5000.0;
                56 f32 10000.0; 60 f32 5.0; 64 f32 10.0; 68 f32 20.0; 72 f32 30.0; 76 f32 40.0; 80 f32 50.0;
                84 f32 60.0; 88 f32 70.0; 92 f32 80.0; 96 f32 90.0; 100 f32 95.0; 104 f32 100.0;
                108 f32 100.0; 112 f32 100.0)"},
        {43, "", {{0, 2, 11, "+0 i16 1"}, {22, 1, 11, "+0 byte 76"}, {33, 4, 11, "+0 f32 45.0"}}},
        {45,
         R"(10 f32 10.0; 14 f32 3.0; 18 f32 1.0; 22 f32 0.1; 34 f32 2.0; 38 f32 0.1; 46 f32 1.0; 50 f32 1.0;
                54 f32 1.2; 62 f32 10.0; 66 f32 8.0; 70 f32 1.0; 331 byte 1; 332 f32 1.0; 340 f32 2.0;
                344 f32 90.0; 352 f32 0.5; 360 f32 1.5; 364 f32 -90.0; 372 f32 1.0; 380 f32 2.0; 388 f32 90.0;
                396 f32 90.0; 400 f32 1.0; 416 f32 90.0)"},
        {46, ""},
        {47, "0 byte 1; 1 byte 1; 3 byte 1; 4 byte 1; 5 byte 1; 6 byte 1; 7 byte 1; 8 byte 1; 9 "
             "byte 1; 10 byte 1"},
        {48, "0 f32 2.0; 4 f32 1.0; 8 i16 1; 10 i16 2; 12 i16 1; 14 i16 1; 16 f32 0.1"},
        {49, ""},
        {50, ""},
        {51, ""},
        {52, "516 byte 4"},
        {53, "260 byte 4"},
        {54, "0 f32 1.0; 9 byte 4"},
        {55, "0 i16 2; 2 i16 1; 4 f32 0.01"},
        {56, ""},
        {57,
         R"(0 byte 1; 9 f32 50.0; 13 f32 10.0; 21 f32 100.0; 25 byte 1; 26 f32 90.0; 30 f32 30.0; 34 f32 105.0;
                38 f32 75.0)"},
        {58,
         R"(0 f32 50.0; 4 f32 10.0; 8 byte 1; 9 byte 1; 10 byte 3; 11 byte 3; 12 f32 1.0; 16 i16 1000;
                18 i16 1; 85 i16 -1; 101 i16 1; 115 byte 1; 116 byte 1; 117 byte 1; 118 i16 9; 120 byte 1)"},
        {59, "0 f32 50.0; 4 f32 30.0; 8 f32 5.0; 12 byte 5"},
        {60, "0 'N'; 1 f32 0.05; 5 byte 1; 6 'N'; 7 byte 3; 8 f32 30.0; 12 f32 0.01; 18 i16 1"},
        {61, ""},
        {62, "0 f32 1.0; 4 f32 1.0; 12 byte 2; 13 byte 1; 14 byte 4"},
        {63, "4 f32 1.0; 8 f32 1.0; 12 byte 4; 13 byte 2; 14 byte 1"},
        {64, ""},
        {65, "", {{6, 47, 10, R"(+0 text "leer")"}}},
        {66, "0 f32 1.0; 4 f32 1.0; 8 f32 1.0; 12 f32 1.0; 24 byte 4; 25 byte 1"},
        {67, ""},
        {68,
         R"(0 f32 100.0; 4 f32 100.0; 8 f32 10.0; 12 f32 11.0; 16 f32 10.0; 20 f32 9.0; 24 text "G1500010.HZE";
                65 i32 4; 69 f32 45.0; 73 byte 90; 82 i32 3; 86 i32 5; 106 f32 100.0; 110 f32 100.0;
                114 f32 5.0; 118 f32 5.0; 122 f32 5.0; 126 f32 5.0; 130 f32 5.0; 134 f32 5.0; 140 i16 8;
                142 i32 1; 154 i16 1; 156 i16 1; 158 i16 1; 160 i16 1)"},
        {69, "0 byte 1"},
        {71, "1 f32 1.0; 5 byte 1"},
        {72, ""},
        {73, R"(0 text "$CURRENT\HSchild\")"},
        {74,
         R"(16 f32 100.0; 33 f32 127.0; 50 f32 127.0; 54 f32 -127.0; 58 f32 -127.0; 75 f32 127.0;
                79 f32 -127.0; 83 f32 127.0; 104 f32 127.0; 125 f32 127.0; 129 f32 127.0; 133 f32 -127.0;
                150 f32 127.0; 154 f32 40.0; 158 f32 -127.0; 166 f32 40.0; 175 f32 127.0; 179 f32 112.0;
                183 f32 -127.0; 187 f32 -20.0; 200 f32 127.0; 204 f32 112.0; 208 f32 -10.0; 212 f32 -30.0;
                225 f32 127.0; 229 f32 90.0; 233 f32 50.0; 237 f32 -40.0; 241 f32 20.0; 250 f32 127.0;
                254 f32 50.0; 258 f32 60.0; 262 f32 -40.0; 266 f32 20.0; 275 f32 127.0; 279 f32 40.0;
                283 f32 -30.0; 287 f32 -20.0; 291 f32 -100.0; 300 f32 -127.0; 304 f32 127.0; 308 f32 127.0;
                312 f32 -10.0; 325 f32 -120.0; 329 f32 69.0; 333 f32 71.0; 337 f32 -30.0)"},
        {75,
         R"(512 text "$WORKPlot\Vumo.plt"; 1280 f32 90.4; 1284 f32 72.4; 1288 f32 20.0; 1292 f32 0.8;
                1296 i16 2; 1298 f32 1.25; 1302 f32 1.25; 1306 f32 1.25; 1310 i16 -1; 1312 f32 16.0;
                1316 f32 20.0; 1328 f32 22.6; 1332 f32 39.0; 1336 f32 53.5; 1340 f32 72.5; 1344 f32 83.0;
                1348 f32 90.4; 1352 f32 22.6; 1356 f32 25.0; 1360 f32 28.5; 1364 f32 38.5; 1368 f32 54.0;
                1372 f32 72.4; 1376 i16 1; 1378 i16 1; 1380 i16 1; 1382 i16 1; 1384 i16 1; 1386 i16 1;
                1388 f32 0.05; 1392 f32 0.015; 1491 f32 0.5; 1495 f32 2.0; 1500 i16 2; 1504 f32 0.1;
                1508 f32 0.2; 1512 f32 0.15; 1516 f32 140.0; 1520 i16 2; 1524 f32 20.0; 1528 f32 0.5;
                1532 f32 45.0; 1540 i16 3; 1542 i16 60; 1544 i16 1; 1546 f32 30.0; 1550 f32 99.0;
                1556 f32 15.0; 1560 f32 40.0; 1564 i16 2; 1570 i16 1; 1572 i16 2; 1574 f32 18.0;
                1586 f32 20.0; 1590 i16 6; 1592 i16 2; 1594 i16 2; 1596 f32 18.0; 1604 f32 15.0;
                1608 f32 15.0; 1612 f32 0.1; 1620 i32 8; 1624 f32 3.0; 1632 f32 0.2; 1636 i16 1)"},
        {76, "0 i32 16911; 4 i16 2; 6 i16 1; 8 i16 1; 10 i32 10000; 14 f32 30.0"},
        {77,
         R"(0 text "$CURRENT"; 321 byte 50; 322 i16 2010; 324 i16 1; 326 i16 2; 328 i16 1; 330 text "leer")"},
        {78, "2 i16 1; 4 i16 1; 6 f32 1.0"},
        {79,
         R"(2 'J'; 3 'N'; 4 i16 16; 6 f32 25.0; 10 i16 2; 16 f32 45.0; 20 'J'; 21 i16 1; 31 f32 8.0;
                35 byte 1; 36 f32 2.0; 40 f32 1.0; 44 i16 1; 48 f32 1.0; 52 i16 1; 54 f32 1.0; 58 f32 1.0;
                62 f32 1.0; 66 i16 6; 136 f32 3.0; 140 i16 1; 142 f32 10.0; 146 f32 10.0)",
         {{68, 4, 17, "+0 f32 1.9"}}},
        {80,
         "",
         {{0, 75, 51,
           "+0 i16 -1; +2 i16 -1; +8 i16 1; +10 i16 2; +12 i16 1; +14 f32 20.0; +18 i16 1; +20 f32 "
           "20.0;"
           "+24 f32 20.0; +28 'N'; +33 f32 1.0; +37 f32 30.0; +41 'N'; +42 i16 2; +44 i16 1; +46 "
           "f32 100.0;"
           "+50 'N'; +51 i16 1; +53 f32 5.0; +57 'N'; +58 'N'; +59 f32 95.0; +63 f32 60.0; +67 f32 "
           "50.0;"
           "+71 f32 150.0"}}},
        {81, ""},
        {82, "4 i32 16; 8 f32 1.0; 12 f32 3.0; 16 i32 5; 20 i32 2; 24 i32 2; 28 i32 1; 32 i32 1"},
        {83,
         R"(0 f32 95.0; 4 f32 45.0; 8 f32 60.0; 12 f32 150.0; 16 i16 16; 18 text "Layer16.TMP")"},
    };
    return layouts;
}

// Replaces each occurrence of one text by another in a copy of the string.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text. If it restarted at p, a replacement that
    // contains the searched text would be replaced again without end.
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

// Fixture that leaves the factory settings in a fresh image, written over bytes known to be
// non-zero, and that can build the expected bytes of a group from its table row.
class ParamDefaults : public SessionTest {
  protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Drops whatever image and globals an earlier step left, so that what the tests see comes
        // from the calls below.
        Params = TParamState{};
        Params.Image = std::make_unique<TParamImage>();
        // Every byte starts non-zero, so that a byte the defaults forget shows.
        std::memset(Params.Image->bytes, 0xA5, kParamImageSize);
        // Must come after the pattern is laid down. In the other order the pattern would overwrite
        // the defaults, and a default that is never written could not be told from one written as
        // 0.
        SetDefaultParams();
    }
    // Builds the expected group in three layers: zeros for the whole size, then the single fields,
    // then the records. A record would therefore override a single field at the same place.
    Bytes Expected(const GroupLayout& layout) const {
        Bytes b(static_cast<size_t>(GetParamGroupSize(layout.group)), 0);
        auto fill = [&](std::string s) {
            // The folder names are put in before the layout is parsed, because Apply computes the
            // length byte from the finished text. The folders are asked for at each call, so they
            // are those of the running session.
            s = Replace(s, "$CURRENT", ExpandPath("").str());
            // The rest of the path follows directly: "$WORKPROJECT\" relies on the work folder
            // ending in its own backslash, while "$CURRENT\HSchild\" brings the separator itself.
            s = Replace(s, "$WORK", Program.WorkFolder.str());
            return s;
        };
        Apply(b, 0, fill(layout.fields));
        // Each record run is laid out count times at its stride. The 16 records of 39 bytes in
        // group 2 start at 194, 233 and so on up to 779, and the last one ends at 817, before the
        // next field at 827.
        for (const auto& r : layout.records)
            for (size_t i = 0; i < r.count; ++i) Apply(b, r.start + i * r.stride, fill(r.layout));
        return b;
    }
};

// Compares byte by byte and describes the first mismatch, or returns an empty text when there is
// none. A failing test thus names an offset that can be looked up in the table instead of printing
// two long byte lists. The second argument must be at least as long as the first, since the loop
// runs over the first.
std::string FirstDifference(const Bytes& want, const Bytes& got) {
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i])
            return "offset " + std::to_string(i) + ": expected " + std::to_string(want[i]) +
                   ", got " + std::to_string(got[i]);
    return "";
}

// The main check: each row of Layouts is expanded and compared with the same group in the image.
// The expectation does not stop the loop, so one run shows the first wrong byte of each group that
// differs.
TEST_F(ParamDefaults, EveryTabledGroupIsByteExact) {
    for (const auto& layout : Layouts()) {
        SCOPED_TRACE("group " + std::to_string(layout.group));
        EXPECT_EQ(FirstDifference(Expected(layout), ReadParamGroupBytes(layout.group)), "");
    }
}

TEST_F(ParamDefaults, HeaderIsZeroAndNoByteOfTheOldImageSurvives) {
    // The header lies before group 0 and belongs to no group, so the table comparison does not
    // reach it and it needs this check of its own.
    for (int i = 0; i < kParamHeaderSize; ++i) ASSERT_EQ(Params.Image->bytes[i], 0) << i;
    // Every byte of the image was written: the 0xA5 pattern cannot survive a whole group, and in
    // the groups of all zeros not a single byte of it may remain.
    for (int16_t g : {37, 40, 41, 46, 56, 64, 72, 81})
        for (uint8_t b : ReadParamGroupBytes(g)) ASSERT_EQ(b, 0) << "group " << g;
}

// Covers the groups whose contents come from initialisers that other code can call too. The
// expected bytes are made with those same initialisers, so a changed default there does not fail
// this test; what is tested is that the groups use them.
TEST_F(ParamDefaults, RecordGroupsComeFromTheSharedDefaultRecords) {
    TCorrectionSettings correction;
    InitCorrectionSettings(correction);
    TCorrectionSettings stored;
    ReadParamGroup(7, stored);
    // memcmp looks at the raw bytes, so a difference counts even where no named member would show
    // it.
    EXPECT_EQ(std::memcmp(&correction, &stored, sizeof stored), 0);

    // The tool table: record n is the default tool in the colour of layer n.
    auto tools = ReadParamGroupBytes(15);
    // 200 records of 140 bytes make 28000 bytes, which is exactly the size of group 15.
    for (int n = 0; n < 200; ++n) {
        TToolRecord want;
        // The record is cleared first so that bytes InitToolRecord does not set compare as 0 and
        // not as whatever was on the stack. The cast to void* tells the compiler that clearing a
        // class object bytewise is intended.
        std::memset(static_cast<void*>(&want), 0, sizeof want);
        InitToolRecord(want, LayerColour(static_cast<int16_t>(n)));
        ASSERT_EQ(std::memcmp(&want, tools.data() + 140 * n, 140), 0) << "tool " << n;
    }
    // Fixed samples, because the loop above takes its colours from LayerColour itself and would
    // agree with any result. The negative number shows that a layer below 0 still gets a colour.
    EXPECT_EQ(LayerColour(0), 8);
    EXPECT_EQ(LayerColour(27), 8);
    EXPECT_EQ(LayerColour(50), 8);
    EXPECT_EQ(LayerColour(11), 16);
    EXPECT_EQ(LayerColour(-3), 6);

    // Group 70: a tool record at 20 with its own cutting values.
    auto g70 = ReadParamGroupBytes(70);
    // The group is 160 bytes long: 20 bytes of its own, compared here in full, and then one tool
    // record of 140 bytes.
    Bytes head(g70.begin(), g70.begin() + 20);
    Bytes want(20, 0);
    Apply(want, 0, "0 i16 16; 6 f32 20.0; 10 i16 45; 12 f32 10.0; 16 i16 2; 18 'N'; 19 'N'");
    EXPECT_EQ(head, want);
    TToolRecord tool;
    // Copied into a real record because offset 20 of a byte vector need not be aligned for one.
    // The checks that follow look at chosen fields, not at the whole record.
    std::memcpy(static_cast<void*>(&tool), g70.data() + 20, sizeof tool);
    EXPECT_EQ(tool.Version, 53);
    EXPECT_EQ(tool.Far, LayerColour(0));
    EXPECT_FLOAT_EQ(tool.FEt, 0.1f);
    EXPECT_FLOAT_EQ(tool.Off, 0.5f);
    EXPECT_FLOAT_EQ(tool.FrS, 0.05f);
    EXPECT_FLOAT_EQ(tool.FWi, 20.0f);
    EXPECT_FLOAT_EQ(tool.SnR, 2.0f);
    EXPECT_FLOAT_EQ(tool.VXY, 1.0f);
    EXPECT_FLOAT_EQ(tool.EVZ, 0.5f);
    EXPECT_FLOAT_EQ(tool.Spd, 30000.0f);
    EXPECT_EQ(tool.WSt, 1);
}

// Compares groups with each other and not with a table, so the rule that they are equal is stated
// in one place and still holds the groups together if a default changes.
TEST_F(ParamDefaults, SharedTextsAndGuideGroupsAgree) {
    EXPECT_EQ(ReadParamGroupBytes(1), ReadParamGroupBytes(44));
    for (int16_t g : {10, 11, 12, 13, 20, 26})
        EXPECT_EQ(ReadParamGroupBytes(g), ReadParamGroupBytes(9)) << g;
}

TEST_F(ParamDefaults, TextEditorPathOnlyWhenTheProgramExists) {
    // No "NOTEPAD.EXE" in the system folder here: the text stays empty.
    EXPECT_FALSE(FileExistsChecked((GetWindowsDir() + "\\NOTEPAD.EXE").view()));
    // Byte 0 is the length of the text, so 0 means an empty text whatever the bytes behind it
    // hold.
    EXPECT_EQ(ReadParamGroupBytes(34)[0], 0);
}

// Each reset function is run on a group filled with junk. The group must come back to its factory
// bytes, and group 36, which lies directly before group 37, must not change.
TEST_F(ParamDefaults, ResettingOneGroupLeavesTheOthers) {
    auto before = ReadParamGroupBytes(36);
    // 4002 bytes are the whole of group 37, so a reset that stops short leaves some 7s behind and
    // fails.
    Bytes marks(4002, 7);
    WriteParamGroup(37, marks.data(), 4002);
    ResetIntersectionMarks();
    EXPECT_EQ(ReadParamGroupBytes(37), Bytes(4002, 0));
    Bytes font(160, 9);
    WriteParamGroup(38, font.data(), 160);
    ResetTextFontSettings();
    // The expected record starts as 160 zeros, so the reset has to clear the part behind the
    // listed fields too, not just write those fields.
    Bytes want(160, 0);
    Apply(want, 0,
          R"(8 text "G1500010.HZE"; 21 byte 75; 22 f32 10.0; 26 byte 86; 27 f32 1.0; 31 f32 1.0;
                      39 f32 2.5; 43 byte 90; 52 byte 80; 53 f32 15.0)");
    EXPECT_EQ(ReadParamGroupBytes(38), want);
    // Group 36 was read before either reset ran, so this one comparison covers both of them.
    EXPECT_EQ(ReadParamGroupBytes(36), before);
}

// Pins down exactly which bytes InitTextFontRecord writes: 0 to 56 and 158. Bytes 57 to 157 and
// byte 159 belong to the caller, who must clear them if zeros are wanted there.
TEST_F(ParamDefaults, TextFontRecordKeepsTheCallersBytes) {
    uint8_t record[160];
    // A non-zero pattern makes a byte that was written as 0 distinguishable from one that was left
    // alone.
    std::memset(record, 0x5A, sizeof record);
    InitTextFontRecord(record);
    Bytes want(57, 0);
    Apply(
        want, 0,
        R"(8 text "G1500010.HZE"; 21 byte 75; 22 f32 10.0; 26 byte 86; 27 f32 1.0; 31 f32 1.0; 39 f32 2.5;
                      43 byte 90; 52 byte 80; 53 f32 15.0)");
    // The last listed field is the float at 53, which ends at byte 56. That is why the comparison
    // covers 57 bytes and the untouched stretch begins at 57.
    EXPECT_EQ(Bytes(record, record + 57), want);
    for (int i = 57; i <= 157; ++i) ASSERT_EQ(record[i], 0x5A) << i;
    EXPECT_EQ(record[158], 0);
    EXPECT_EQ(record[159], 0x5A);
}

// ---- Controller table -----------------------------------------------------------------------

class ControllerTable : public ParamDefaults {
  protected:
    void SetUp() override {
        ParamDefaults::SetUp();
        g14_ = ReadParamGroupBytes(14);
    }
    // A copy taken in SetUp. A test that changes the settings afterwards must read the group
    // again, or it will check the old bytes.
    Bytes g14_;
    // Returns name n with its padding. Each entry is a length byte followed by 21 characters, so
    // name 124 begins at 2404 + 22 * 124 = 5132 and ends just before 5154.
    std::string Name(int n) const {
        const uint8_t* p = g14_.data() + 2404 + 22 * n;
        // The string takes its length from the length byte and not from a terminating zero, so a
        // wrong length shows up as a different string.
        return std::string(reinterpret_cast<const char*>(p + 1), p[0]);
    }
    // Returns the 25 bytes of option record n. Record 125, the last, begins at 8301 and ends just
    // before 8326.
    Bytes Options(int n) const {
        auto p = g14_.begin() + 5176 + 25 * n;
        return Bytes(p, p + 25);
    }
};

TEST_F(ControllerTable, NamesArePaddedToTwentyOneCharacters) {
    EXPECT_EQ(Name(0), "DIN / ISO            ");
    EXPECT_EQ(Name(124), "Hurco-Fanuc          ");
    // The names are stored with one byte per character, and accented letters are written as hex
    // escapes so that the encoding of the source file does not matter.
    EXPECT_EQ(Name(2), "K\xD6RNER               ");
    // The literal is split after the escape because a hex escape takes in as many hex digits as
    // follow. Unsplit, the 'c' of the next letters would become part of the number.
    EXPECT_EQ(Name(16), std::string("M\xE9"
                                    "canum\xE9"
                                    "ric          "));
    EXPECT_EQ(Name(40), std::string("R\xF6"
                                    "ders RMS6 Gravur   "));
    // This name fills the 21 characters by itself, so nothing is appended to it.
    EXPECT_EQ(Name(35), "Siemens 8M Unterprog.");
    // The stored length is 21 for each name, padding included, so it cannot reveal a source name
    // that is too long. The length in the source table is therefore checked separately.
    for (int n = 0; n < 125; ++n) {
        EXPECT_EQ(g14_[2404 + 22 * n], 21) << n;
        EXPECT_LE(std::strlen(kControllerNames[n]), 21u) << n;
    }
    EXPECT_EQ(g14_[5154], 0); // behind the last name
}

// There are 126 option records but 125 names, so record 125 has no name beside it. The expected
// records are grouped by their first four bytes, since the other 21 are the same in each.
TEST_F(ControllerTable, OptionRecordsFollowTheTable) {
    struct Row {
        uint8_t b[4];
        std::vector<int> records;
    };
    // Both ends belong to the range: range(10, 13) gives 10, 11, 12 and 13.
    auto range = [](int a, int b) {
        std::vector<int> v;
        for (int i = a; i <= b; ++i) v.push_back(i);
        return v;
    };
    std::vector<Row> rows = {
        {{3, 1, 2, 0},
         {0, 2, 3, 4, 9, 14, 17, 40, 44, 48, 49, 50, 51, 52, 56, 78, 79, 80, 87, 98, 106, 125}},
        {{2, 1, 2, 0}, {5}},
        {{3, 3, 2, 0}, {8}},
        {{1, 4, 3, 1}, {39, 108}},
        {{1, 4, 3, 0}, {109}},
        {{3, 1, 4, 0}, {60}},
    };
    // The records that share the most common first four bytes, collected apart because they are
    // mostly runs of neighbours: six single numbers here and eleven ranges below.
    std::vector<int> second = {1, 6, 7, 15, 16, 107};
    for (auto r :
         {range(10, 13), range(18, 38), range(41, 43), range(45, 47), range(53, 55), range(57, 59),
          range(61, 77), range(81, 86), range(88, 97), range(99, 105), range(110, 124)})
        second.insert(second.end(), r.begin(), r.end());
    rows.push_back({{1, 1, 2, 0}, second});

    // Counts how often each record is named in the rows above. This guards the test's own table,
    // where a forgotten number would otherwise mean a record that nobody checks.
    std::vector<int> seen(126, 0);
    for (const auto& row : rows)
        for (int n : row.records) {
            ++seen[n];
            Bytes want(25, 0);
            // The row supplies bytes 0 to 3 and the common layout begins at 4, so the two do not
            // overlap. Bytes 17 to 22 are named by neither and must be 0.
            std::memcpy(want.data(), row.b, 4);
            Apply(want, 0, "4 byte 1; 5 f32 1.0; 9 f32 1.0; 13 f32 1.0; 23 byte 1; 24 byte 2");
            EXPECT_EQ(Options(n), want) << "record " << n;
        }
    for (int n = 0; n < 126; ++n) EXPECT_EQ(seen[n], 1) << "record " << n << " in the table once";
}

// Checks group 14 before the names and behind the option records. Several layouts are applied to
// the same buffer, since some texts are known only at run time.
TEST_F(ControllerTable, SettingsAroundTheTable) {
    Bytes want(2404, 0);
    std::string drive = "\\"; // the one file system: its root
    Apply(want, 0,
          R"(20 f32 10.0; 24 f32 10.0; 28 f32 1.0; 36 byte 1; 39 i16 10; 41 i16 4; 43 i32 999999;
             560 text "C:\Programme\EdiTasc\EtOpen.EXE"; 2096 i16 16; 2100 i16 1; 2102 byte 1; 2103 byte 2;
             2106 i16 1; 2108 byte 1; 2109 byte 1; 2366 text "TXT"; 2370 text "G90 G40 G17"; 2387 text "%")");
    // The program folder is followed directly by the file name, so it must end in its own
    // separator. As the path goes through Apply, it must contain neither a quote nor a semicolon.
    Apply(want, 0, "304 text \"" + Program.ProgramFolder.str() + "Default.TAP\"");
    // Six path fields share one default, the root of the drive. The first five lie 256 bytes
    // apart.
    for (int o : {816, 1072, 1328, 1584, 1840, 2110})
        Apply(want, 0, std::to_string(o) + " text \"" + drive + "\"");
    EXPECT_EQ(FirstDifference(want, Bytes(g14_.begin(), g14_.begin() + 2404)), "");
    // 8326 is 5176 + 126 * 25, the first byte behind the option records. The five bytes from there
    // to the end of the group must be 0.
    EXPECT_EQ(Bytes(g14_.begin() + 8326, g14_.end()), Bytes(5, 0));
}

// Shows that the six path fields follow the work folder and are no fixed text: with a drive letter
// in the work folder they become that drive's root.
TEST_F(ControllerTable, DriveTextsTakeTheDriveOfTheWorkFolder) {
    Program.WorkFolder = "D:\\Vumo\\";
    SetNcOutputDefaults();
    // The fixture's copy was taken before the work folder changed, so the group has to be read
    // again.
    g14_ = ReadParamGroupBytes(14);
    for (int o : {816, 1072, 1328, 1584, 1840, 2110}) {
        // The length must be 3 for "D:\": the drive letter, the colon and the backslash. The rest
        // of the work folder must not be counted.
        EXPECT_EQ(g14_[o], 3) << o;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&g14_[o + 1]), 3), "D:\\") << o;
    }
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
