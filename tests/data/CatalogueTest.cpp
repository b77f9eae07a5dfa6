// The installation data: every message, help topic and menu group that the program's code asks
// for by number exists in every language, and the built files have the layout the program reads.
#include "platform/PendingError.h"
#include "platform/PictureArchive.h"
#include "platform/host/HostPng.h"
#include "state/ErrorCodes.h"
#include "tests/support/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace vumo::test {
namespace VUMO_TEST_LOCAL {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const fs::path kProgram = ::vumo::test::ProgramDir();
const fs::path kSources = ::vumo::test::SourceDir();

// The calls that name a text by a number written in the code (the number is the first argument).
// Besides the calls: a number above 0 (0 is no message) given to a variable or constant that
// holds a message number (a name that starts in lower case and ends in "message" or "Message",
// or starts with "kMsg" or "kWord"), and a code given to PendingErrorCode, whose message the
// error display shows.
enum class Kind { Message, HelpTopic, MenuGroup, PendingError };
const std::map<std::string, Kind> kCalls = {
    {"GetText", Kind::Message},
    {"GetTextIndented", Kind::Message},
    {"ReadMessageText39", Kind::Message},
    {"AskYesNoByNumber", Kind::Message},
    {"ShowErrorByNumber", Kind::Message},
    {"ErrorTextByNumber", Kind::Message},
    {"PickEditPoint", Kind::Message},
    {"RunPreviewLoop", Kind::Message},
    {"ShowHelp", Kind::HelpTopic},
    {"ShowHelpTopic", Kind::HelpTopic},
    {"ShowHelpByNumber", Kind::HelpTopic},
    {"OpenHelpPopup", Kind::HelpTopic},
    {"GetHelpTopicText", Kind::HelpTopic},
    {"ReadSidePanelGroup", Kind::MenuGroup},
    {"BuildTopMenuLine", Kind::MenuGroup},
    {"RestoreMainScreen", Kind::MenuGroup},
    {"RestoreMainScreenWithPicture", Kind::MenuGroup},
    {"SetSidePanelGroup", Kind::MenuGroup},
};

struct Use {
    Kind kind;
    int number;
    std::string where;
};

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// What a name given a number with "=" holds, if it holds a message number or an error code.
bool AssignedKind(const std::string& name, Kind& kind) {
    if (name == "PendingErrorCode") {
        kind = Kind::PendingError;
        return true;
    }
    kind = Kind::Message;
    if (!std::islower(static_cast<unsigned char>(name[0]))) return false; // enumerators
    return EndsWith(name, "message") || EndsWith(name, "Message") || name.rfind("kMsg", 0) == 0 ||
           name.rfind("kWord", 0) == 0;
}

// The calls of kCalls in a text whose first argument is a number: the name as a whole word, then
// "(" and the number, then "," or ")", blanks and line breaks allowed between them. A scan by
// hand: a regular expression over every source takes most of this test's time.
void ScanText(const std::string& text, const std::string& file, std::vector<Use>& uses) {
    auto skipBlanks = [&](size_t at) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
        return at;
    };
    auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    size_t line = 1, counted = 0;
    auto record = [&](Kind kind, const std::string& number, size_t begin) {
        line += static_cast<size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                               text.begin() + static_cast<std::ptrdiff_t>(begin),
                                               '\n'));
        counted = begin;
        uses.push_back({kind, std::stoi(number), file + ":" + std::to_string(line)});
    };
    for (size_t at = 0; at < text.size();) {
        if (!IsWordChar(text[at])) {
            ++at;
            continue;
        }
        const size_t begin = at;
        while (at < text.size() && IsWordChar(text[at])) ++at;
        const std::string name = text.substr(begin, at - begin);
        const auto call = kCalls.find(name);
        size_t p = skipBlanks(at);
        if (call != kCalls.end()) {
            if (p >= text.size() || text[p] != '(') continue;
            // The first argument: a number, or a choice between numbers ("a ? 74 : 75").
            size_t end = p + 1;
            for (int depth = 0; end < text.size(); ++end) {
                const char c = text[end];
                if (c == '(' || c == '[') ++depth;
                if ((c == ')' || c == ']') && depth-- == 0) break;
                if (c == ',' && depth == 0) break;
            }
            if (end >= text.size()) continue;
            const size_t first = skipBlanks(p + 1);
            size_t last = first;
            while (last < end && isDigit(text[last])) ++last;
            if (last > first && skipBlanks(last) == end) {
                record(call->second, text.substr(first, last - first), begin);
                continue;
            }
            if (text.find('?', p) >= end) continue;
            for (size_t q = p + 1; q < end; ++q) {
                if (text[q] != '?' && text[q] != ':') continue;
                if (text[q] == ':' && (text[q + 1] == ':' || text[q - 1] == ':')) continue;
                const size_t d = skipBlanks(q + 1);
                size_t e = d;
                while (e < end && isDigit(text[e])) ++e;
                const size_t after = skipBlanks(e);
                if (e > d && (after == end || text[after] == ':'))
                    record(call->second, text.substr(d, e - d), begin);
            }
            continue;
        }
        // "name = number" (not "=="), ended by ";", "," or a closing bracket.
        Kind kind = Kind::Message;
        if (!AssignedKind(name, kind) || p + 1 >= text.size() || text[p] != '=' ||
            text[p + 1] == '=')
            continue;
        p = skipBlanks(p + 1);
        const size_t digits = p;
        while (p < text.size() && isDigit(text[p])) ++p;
        if (p == digits) continue;
        const std::string number = text.substr(digits, p - digits);
        if (kind == Kind::Message && std::stoi(number) == 0) continue;
        p = skipBlanks(p);
        if (p >= text.size() ||
            (text[p] != ';' && text[p] != ',' && text[p] != '}' && text[p] != ')'))
            continue;
        record(kind, number, begin);
    }
}

// Every program folder (not the tests, tools, data or benchmarks).
std::vector<Use> ScanSources() {
    static const std::set<std::string> skip = {"tests", "tools", "data", "bench", "scripts"};
    std::vector<Use> uses;
    for (const auto& top : fs::directory_iterator(kSources)) {
        const std::string folder = top.path().filename().string();
        if (!top.is_directory() || folder[0] == '.' || skip.count(folder) ||
            folder.rfind("build", 0) == 0)
            continue;
        for (const auto& f : fs::recursive_directory_iterator(top.path())) {
            const std::string ext = f.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            ScanText(Slurp(f.path()), fs::relative(f.path(), kSources).string(), uses);
        }
    }
    return uses;
}

struct Language {
    std::string code;
    std::string messages, menus, help;
    std::set<int> topics; // the numbers of the help's "#nnnn" lines
    bool HasMessage(int n) const {
        const size_t at = static_cast<size_t>(n) * 42;
        return at + 42 <= messages.size() && messages.substr(at, 40) != std::string(40, ' ');
    }
    bool HasTopic(int n) const { return topics.count(n) != 0; }
    bool HasGroup(int g) const { return (static_cast<size_t>(g) + 1) * 1092 <= menus.size(); }
};

// A topic starts a line with "#" and its number in four digits (or more, for numbers from 10000).
std::set<int> TopicsOf(const std::string& help) {
    std::set<int> topics;
    for (size_t at = 0; at < help.size(); at = help.find('\n', at) + 1) {
        size_t end = at + 1;
        while (end < help.size() && std::isdigit(static_cast<unsigned char>(help[end]))) ++end;
        if (help[at] == '#' && end - at >= 5) {
            topics.insert(std::stoi(help.substr(at + 1, 4)));
            if (end - at > 5) topics.insert(std::stoi(help.substr(at + 1, end - at - 1)));
        }
        if (help.find('\n', at) == std::string::npos) break;
    }
    return topics;
}

std::vector<Language> Languages() {
    std::vector<Language> langs;
    for (std::string code : {"EN", "DE"}) {
        langs.push_back({code,
                         Slurp(kProgram / ("Vumo_" + code + ".TX0")),
                         Slurp(kProgram / ("Vumo7_" + code + ".TXT")),
                         Slurp(kProgram / ("H4HELP" + code + ".TXT")),
                         {}});
        langs.back().topics = TopicsOf(langs.back().help);
    }
    return langs;
}

TEST(Catalogues, EveryNumberTheCodeUsesExistsInEveryLanguage) {
    const auto uses = ScanSources();
    // The scan sees the calls: the parameter file's save failure names two messages.
    bool sawSaveMessage = false;
    for (const auto& u : uses) sawSaveMessage |= u.kind == Kind::Message && u.number == 3129;
    EXPECT_TRUE(sawSaveMessage) << "the source scan found no message calls";

    for (const auto& lang : Languages()) {
        for (const auto& u : uses) {
            switch (u.kind) {
            case Kind::Message:
                EXPECT_TRUE(lang.HasMessage(u.number))
                    << lang.code << ": message " << u.number << " of " << u.where;
                break;
            case Kind::HelpTopic:
                EXPECT_TRUE(lang.HasTopic(u.number))
                    << lang.code << ": help topic " << u.number << " of " << u.where;
                break;
            case Kind::MenuGroup:
                EXPECT_TRUE(lang.HasGroup(u.number))
                    << lang.code << ": menu group " << u.number << " of " << u.where;
                break;
            case Kind::PendingError:
                for (const uint16_t m : PendingErrorMessages(u.number))
                    EXPECT_TRUE(lang.HasMessage(m))
                        << lang.code << ": message " << m << " of error code " << u.number << " of "
                        << u.where;
                break;
            }
        }
        // Every code of the table, also those that the code sets by name.
        for (const TErrorText& e : kErrorTexts)
            for (const uint16_t m : PendingErrorMessages(Code(e.code)))
                EXPECT_TRUE(lang.HasMessage(m))
                    << lang.code << ": message " << m << " of error code " << Code(e.code);
    }
}

TEST(Catalogues, TheScanFindsNumberedCallsAsWholeWordsOnTheirLines) {
    std::vector<Use> uses;
    ScanText("GetText(12, -39);\n"
             "x = MyGetText(13);  GetTextIndented (14)\n"
             "ShowHelp(\n   15,\n"
             "GetText(kName, 1); GetText(16x); SetSidePanelGroup(17)",
             "f.cpp", uses);
    const std::vector<std::pair<int, std::string>> want = {
        {12, "f.cpp:1"}, {14, "f.cpp:2"}, {15, "f.cpp:3"}, {17, "f.cpp:5"}};
    ASSERT_EQ(uses.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(uses[k].number, want[k].first);
        EXPECT_EQ(uses[k].where, want[k].second);
    }
    EXPECT_EQ(uses[2].kind, Kind::HelpTopic);
    EXPECT_EQ(uses[3].kind, Kind::MenuGroup);

    // Numbers held for a message box, and error codes.
    uses.clear();
    ScanText("message = 764;\n"
             "constexpr int16_t kMsgDamaged = 4600, kMsgTruncated = 4602;\n"
             "if (message == 5) x = 6; ComWaitMessageDelay = 2000; message = 0;\n"
             "enum { CloseNoMessage = 2 };\n"
             "PendingErrorCode = 50; kWordEnd = 5064, other = 7;",
             "g.cpp", uses);
    const std::vector<std::pair<int, std::string>> held = {
        {764, "g.cpp:1"}, {4600, "g.cpp:2"}, {4602, "g.cpp:2"}, {50, "g.cpp:5"}, {5064, "g.cpp:5"}};
    ASSERT_EQ(uses.size(), held.size());
    for (size_t k = 0; k < held.size(); ++k) {
        EXPECT_EQ(uses[k].number, held[k].first);
        EXPECT_EQ(uses[k].where, held[k].second);
    }
    EXPECT_EQ(uses[3].kind, Kind::PendingError);
    EXPECT_EQ(uses[4].kind, Kind::Message);
    // Choices between numbers in the first argument.
    uses.clear();
    ScanText("ShowPrompt(GetText(mode == 1 ? 74 : 75, -39));\n"
             "GetText(a ? 2411 : b ? 2412 : 2413, -39); GetText(i < 4 ? 1172 + i : 3436, -39);\n"
             "GetText(f(x, 9) ? 18 : 19, 5); GetText(x ? std::max(1, 2) : 20, 5)",
             "h.cpp", uses);
    std::vector<int> chosen;
    for (const Use& u : uses) chosen.push_back(u.number);
    EXPECT_EQ(chosen, (std::vector<int>{74, 75, 2411, 2412, 2413, 3436, 18, 19, 20}));
    // The error display shows message 8 for code 50, a box of three lines for code 7, nothing
    // of the catalogues for a file error.
    EXPECT_EQ(PendingErrorMessages(50), (std::vector<uint16_t>{8}));
    EXPECT_EQ(PendingErrorMessages(7), (std::vector<uint16_t>{5138, 5140, 5141}));
    EXPECT_TRUE(PendingErrorMessages(1005).empty());
    EXPECT_EQ(TopicsOf("#0012 A\r\ntext #0013\r\n#0014\r\n#12345 B\r\n#77"),
              (std::set<int>{12, 14, 1234, 12345}));
}

TEST(Catalogues, LanguagesHoldTheSameMessagesAndTopics) {
    const auto langs = Languages();
    const Language& en = langs[0];
    for (const auto& other : langs) {
        const size_t records = std::max(en.messages.size(), other.messages.size()) / 42;
        for (size_t n = 0; n < records; ++n)
            EXPECT_EQ(en.HasMessage(static_cast<int>(n)), other.HasMessage(static_cast<int>(n)))
                << "message " << n << " in EN and " << other.code;
        for (int t = 0; t < 10000; ++t)
            if (en.HasTopic(t) != other.HasTopic(t))
                ADD_FAILURE() << "help topic " << t << " in EN and " << other.code;
    }
}

TEST(InstalledFiles, LanguageFilesHaveTheirRecordLayout) {
    for (const auto& lang : Languages()) {
        SCOPED_TRACE(lang.code);
        ASSERT_FALSE(lang.messages.empty());
        ASSERT_EQ(lang.messages.size() % 42, 0u);
        for (size_t at = 0; at < lang.messages.size(); at += 42)
            ASSERT_EQ(lang.messages.substr(at + 40, 2), "\r\n") << at;
        ASSERT_FALSE(lang.menus.empty());
        ASSERT_EQ(lang.menus.size() % 1092, 0u);
        for (size_t at = 0; at < lang.menus.size(); at += 42)
            ASSERT_EQ(lang.menus.substr(at + 40, 2), "\r\n") << at;
        // Help: CR LF lines, topics start with "#" and four digits.
        ASSERT_TRUE(lang.help.empty() || lang.help.substr(lang.help.size() - 2) == "\r\n");
        EXPECT_EQ(lang.help.find('\n'), lang.help.find("\r\n") + 1);
    }
    // Texts are in the program's code page: the "ü" of the German texts is the DOS byte 129.
    EXPECT_NE(Languages()[1].messages.find("Zur\x81"
                                           "ck"),
              std::string::npos);
    // The standard files are the English set.
    EXPECT_EQ(Slurp(kProgram / "Vumo.TX0"), Languages()[0].messages);
    EXPECT_EQ(Slurp(kProgram / "Vumo.TXT"), Languages()[0].menus);
    EXPECT_EQ(Slurp(kProgram / "H4HELP.TXT"), Languages()[0].help);
}

TEST(InstalledFiles, PictureArchivesHoldReadablePictures) {
    for (std::string name : {"TLVBiPrg.DAT", "TLVBild.DAT", "Resourc1.DAT", "Resourc0.DAT"}) {
        SCOPED_TRACE(name);
        TPictureArchive archive;
        ASSERT_TRUE(OpenPictureArchive((kProgram / name).string(), archive));
        ASSERT_GE(archive.Entries.size(), 2u); // at least one picture and the end mark
        EXPECT_EQ(archive.DataStart + archive.Entries.back().Offset, archive.FileSize);
        for (int i = 0; i + 1 < static_cast<int>(archive.Entries.size()); ++i) {
            const auto& e = archive.Entries[static_cast<size_t>(i)];
            const std::string key(e.Name.view());
            EXPECT_EQ(key, [&] {
                std::string u = key;
                for (auto& c : u) c = static_cast<char>(std::toupper(c));
                return u;
            }());
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(ReadPictureEntry(archive, i, bytes)) << key;
            if (key.size() > 4 && key.compare(key.size() - 4, 4, ".GIF") == 0) {
                EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "GIF") << key;
                continue;
            }
            host::Framebuffer fb;
            EXPECT_TRUE(host::DecodeBmp(bytes.data(), bytes.size(), fb)) << key;
            EXPECT_GT(fb.width, 0) << key;
        }
    }
    TPictureArchive library;
    ASSERT_TRUE(OpenPictureArchive((kProgram / "Resourc1.DAT").string(), library));
    EXPECT_GE(FindPictureEntry(library, "NatDeutsch"), 0);
    // The pictures that the workspaces show below their side menu.
    TPictureArchive program;
    ASSERT_TRUE(OpenPictureArchive((kProgram / "TLVBiPrg.DAT").string(), program));
    for (const char* key : {"M1-Schild.gif", "M2-Skala.gif", "M3-Stempel.gif", "M5-ZizeruDaruz.gif",
                            "M6-Scanner.gif", "M7-FontEdit.gif"})
        EXPECT_GE(FindPictureEntry(program, key), 0) << key;
}

} // namespace VUMO_TEST_LOCAL
} // namespace vumo::test
