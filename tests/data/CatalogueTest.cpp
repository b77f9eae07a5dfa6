// The installation data: every message, help topic and menu group that the program's code asks
// for by number exists in every language, and the built files have the layout the program reads.
#include "platform/PictureArchive.h"
#include "platform/host/HostPng.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace vumo::test {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const fs::path kProgram = VUMO_PROGRAM_DIR;
const fs::path kSources = VUMO_SOURCE_DIR;

// The calls that name a text by a number written in the code (the number is the first argument).
enum class Kind { Message, HelpTopic, MenuGroup };
const std::map<std::string, Kind> kCalls = {
    {"GetText", Kind::Message},
    {"GetTextIndented", Kind::Message},
    {"ReadMessageText39", Kind::Message},
    {"AskYesNoByNumber", Kind::Message},
    {"ShowErrorByNumber", Kind::Message},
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

// Every program folder (not the tests, tools, data or benchmarks).
std::vector<Use> ScanSources() {
    static const std::set<std::string> skip = {"tests", "tools", "data", "bench", "scripts"};
    std::string names;
    for (const auto& [name, kind] : kCalls) names += (names.empty() ? "" : "|") + name;
    const std::regex call("\\b(" + names + ")\\s*\\(\\s*(\\d+)\\s*[,)]");
    std::vector<Use> uses;
    for (const auto& top : fs::directory_iterator(kSources)) {
        const std::string folder = top.path().filename().string();
        if (!top.is_directory() || folder[0] == '.' || skip.count(folder) ||
            folder.rfind("build", 0) == 0)
            continue;
        for (const auto& f : fs::recursive_directory_iterator(top.path())) {
            const std::string ext = f.path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string text = Slurp(f.path());
            for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
                const auto line = std::count(text.begin(), text.begin() + it->position(), '\n') + 1;
                uses.push_back(
                    {kCalls.at((*it)[1]), std::stoi((*it)[2]),
                     fs::relative(f.path(), kSources).string() + ":" + std::to_string(line)});
            }
        }
    }
    return uses;
}

struct Language {
    std::string code;
    std::string messages, menus, help;
    bool HasMessage(int n) const {
        const size_t at = static_cast<size_t>(n) * 42;
        return at + 42 <= messages.size() && messages.substr(at, 40) != std::string(40, ' ');
    }
    bool HasTopic(int n) const {
        char head[8];
        std::snprintf(head, sizeof head, "#%04d", n);
        return help.rfind(head, 0) == 0 || help.find("\n" + std::string(head)) != std::string::npos;
    }
    bool HasGroup(int g) const { return (static_cast<size_t>(g) + 1) * 1092 <= menus.size(); }
};

std::vector<Language> Languages() {
    std::vector<Language> langs;
    for (std::string code : {"EN", "DE"})
        langs.push_back({code, Slurp(kProgram / ("Vumo_" + code + ".TX0")),
                         Slurp(kProgram / ("Vumo7_" + code + ".TXT")),
                         Slurp(kProgram / ("H4HELP" + code + ".TXT"))});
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
            }
        }
    }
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
}

} // namespace
} // namespace vumo::test
