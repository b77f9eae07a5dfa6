// Build-time tool: turns the readable data sources under data/ into the files the program reads.
//
//   vumo_datakit messages <messages.txt> <out.TX0>   message file, 42-byte records
//   vumo_datakit menus    <menus.txt>    <out.TXT>   menu text file, 26 lines of 42 bytes a group
//   vumo_datakit help     <help.txt>     <out.TXT>   help text file, CR LF lines
//   vumo_datakit pack     <folder>       <out.DAT>   named bitmaps: the folder's *.bmp files by key
//   vumo_datakit pack-files <folder>...  <out.DAT>   pictures by file name (*.bmp, *.gif, *.jpg),
//                                                    of one folder or several
//   vumo_datakit tools    <tools.txt>    <out.WZB>   tool library: file note and the tool table
//   vumo_datakit relief   <heights.pgm>  <out.HRP>   packed relief of a grey height picture
//
// Sources are UTF-8; the outputs are in the program's code page (the Windows code page with
// eleven characters at their DOS positions). Any error stops the build with the file and line.
#include "cam/tools/ToolLibrary.h"
#include "platform/CodePage.h"
#include "platform/DisplaySchemes.h"
#include "platform/host/Host.h"
#include "state/Progress.h"
#include "vectordata/HrpFile.h"
#include "vectordata/ReliefFile.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using vumo::AnsiToDosText;

namespace {

struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
    throw DataError(file + ":" + std::to_string(line) + ": " + what);
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(path + ": cannot be read");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw DataError(path + ": cannot be written");
}

// UTF-8 text to the program's code page; a character the code page lacks is an error.
std::string ToProgramText(const std::string& utf8, const std::string& file, int line) {
    std::string cp = vumo::host::Utf8ToCp1252(utf8);
    if (vumo::host::Cp1252ToUtf8(cp) != utf8)
        Fail(file, line, "a character outside the Windows code page");
    return AnsiToDosText(cp);
}

bool IsComment(const std::string& line) {
    size_t i = line.find_first_not_of(' ');
    return i == std::string::npos || line[i] == '#';
}

// ---- Messages ----------------------------------------------------------------------------
// "<number> <text>": the number (0 .. 32767), one blank, the text of at most 40 characters.
// Lines that are empty or start with "#" are comments.
std::string BuildMessages(const std::string& path) {
    std::map<int, std::string> texts;
    auto lines = ReadLines(path);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const int ln = static_cast<int>(i) + 1;
        if (IsComment(l)) continue;
        size_t digits = 0;
        while (digits < l.size() && std::isdigit(static_cast<unsigned char>(l[digits]))) ++digits;
        if (digits == 0 || digits > 5) Fail(path, ln, "a message line starts with its number");
        const int n = std::stoi(l.substr(0, digits));
        if (n > 32767) Fail(path, ln, "message number above 32767");
        std::string text;
        if (digits < l.size()) {
            if (l[digits] != ' ') Fail(path, ln, "one blank separates the number and the text");
            text = ToProgramText(l.substr(digits + 1), path, ln);
        }
        if (text.size() > 40) Fail(path, ln, "text longer than 40 characters");
        if (!texts.emplace(n, text).second)
            Fail(path, ln, "message " + std::to_string(n) + " given twice");
    }
    const int count = texts.empty() ? 0 : texts.rbegin()->first + 1;
    std::string out(static_cast<size_t>(count) * 42, ' ');
    for (int n = 0; n < count; ++n) {
        out[static_cast<size_t>(n) * 42 + 40] = '\r';
        out[static_cast<size_t>(n) * 42 + 41] = '\n';
    }
    for (const auto& [n, text] : texts) out.replace(static_cast<size_t>(n) * 42, text.size(), text);
    return out;
}

// ---- Menus -------------------------------------------------------------------------------
// "group <g>" starts a menu group; then "<line> <command> <kind> <hotkey> <text>" with line
// 1 .. 26, command 0 .. 9999, kind and hot key one character each ("." for a blank) and the
// entry text of at most 19 characters. Lines not given are blank.
std::string BuildMenus(const std::string& path) {
    std::map<int, std::map<int, std::string>> groups; // group -> line -> 42 bytes
    int group = -1;
    auto lines = ReadLines(path);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const int ln = static_cast<int>(i) + 1;
        if (IsComment(l)) continue;
        std::istringstream in(l);
        std::string first;
        in >> first;
        if (first == "group") {
            if (!(in >> group) || group < 0 || group > 999)
                Fail(path, ln, "group number 0 .. 999 expected");
            groups[group];
            continue;
        }
        if (group < 0) Fail(path, ln, "a menu line before the first group");
        int line = 0, command = 0;
        std::string kind, hotkey;
        try {
            line = std::stoi(first);
        } catch (...) {
            Fail(path, ln, "line number expected");
        }
        if (!(in >> command >> kind >> hotkey))
            Fail(path, ln, "line, command, kind and hot key expected");
        if (line < 1 || line > 26) Fail(path, ln, "line 1 .. 26 expected");
        if (command < 0 || command > 9999) Fail(path, ln, "command 0 .. 9999 expected");
        if (kind.size() != 1 || hotkey.size() != 1)
            Fail(path, ln, "kind and hot key are one character each");
        std::string rest;
        std::getline(in, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        std::string text = ToProgramText(rest, path, ln);
        if (text.size() > 19) Fail(path, ln, "entry text longer than 19 characters");
        std::string rec(42, ' ');
        rec.replace(0, text.size(), text);
        rec[28] = kind == "." ? ' ' : kind[0];
        rec[35] = hotkey == "." ? ' ' : hotkey[0];
        char num[8];
        std::snprintf(num, sizeof num, "%4d", command);
        rec.replace(36, 4, num);
        rec[40] = '\r';
        rec[41] = '\n';
        if (!groups[group].emplace(line, rec).second)
            Fail(path, ln, "line given twice in its group");
    }
    const int count = groups.empty() ? 1 : groups.rbegin()->first + 1;
    std::string blank(42, ' ');
    blank[40] = '\r';
    blank[41] = '\n';
    std::string out;
    for (int g = 0; g < count; ++g)
        for (int k = 1; k <= 26; ++k) {
            auto it = groups.find(g);
            if (it != groups.end() && it->second.count(k))
                out += it->second.at(k);
            else
                out += blank;
        }
    return out;
}

// ---- Help --------------------------------------------------------------------------------
// The help file itself in UTF-8: "#nnnn Title" starts topic nnnn, the lines after it are the
// topic (at most 100 characters each). Lines before the first topic are comments.
std::string BuildHelp(const std::string& path) {
    std::string out;
    std::map<int, int> seen;
    bool inTopic = false;
    auto lines = ReadLines(path);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const int ln = static_cast<int>(i) + 1;
        if (!l.empty() && l[0] == '#') {
            if (l.size() < 5 || !std::all_of(l.begin() + 1, l.begin() + 5, [](char c) {
                    return std::isdigit(static_cast<unsigned char>(c));
                }))
                Fail(path, ln, "a topic line is \"#\" and four digits");
            const int n = std::stoi(l.substr(1, 4));
            if (!seen.emplace(n, ln).second)
                Fail(path, ln, "topic " + std::to_string(n) + " given twice");
            inTopic = true;
        } else if (!inTopic) {
            continue;
        }
        std::string text = ToProgramText(l, path, ln);
        if (text.size() > 100) Fail(path, ln, "help line longer than 100 characters");
        out += text + "\r\n";
    }
    return out;
}

// ---- Picture archives --------------------------------------------------------------------
// Bytes 0-6 a tag, int32 entry count N at 7, N entries of 44 bytes {name: length byte and 39
// characters, upper case; data offset int32}, then the data. The last entry only marks the end.
// Named bitmaps are keyed by the file name without its extension; the pictures that the program
// asks for by file name ("LOGO.GIF") keep the whole name.
std::string BuildArchive(const std::vector<std::string>& folders, bool byFileName) {
    std::vector<fs::path> files;
    for (const std::string& folder : folders) {
        if (!fs::is_directory(folder)) throw DataError(folder + ": no such folder");
        for (const auto& e : fs::directory_iterator(folder)) {
            std::string ext = e.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            const bool picture = ext == ".bmp" || (byFileName && (ext == ".gif" || ext == ".jpg"));
            if (e.is_regular_file() && picture) files.push_back(e.path());
        }
    }
    if (files.empty()) throw DataError(folders.front() + ": no pictures to pack");
    // By name, whichever folder a picture comes from.
    std::sort(files.begin(), files.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    const int32_t n = static_cast<int32_t>(files.size()) + 1;
    std::string dir, data;
    std::map<std::string, std::string> names;
    for (const auto& f : files) {
        std::string key = byFileName ? f.filename().string() : f.stem().string();
        std::transform(key.begin(), key.end(), key.begin(),
                       [](unsigned char c) { return std::toupper(c); });
        if (key.empty() || key.size() > 39)
            throw DataError(f.string() + ": a key of 1 .. 39 characters");
        if (!names.emplace(key, f.string()).second)
            throw DataError(f.string() + ": key " + key + " given twice");
        std::ifstream in(f, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const bool bmp = bytes.size() >= 54 && bytes.compare(0, 2, "BM") == 0;
        const bool gif = bytes.size() >= 6 && bytes.compare(0, 3, "GIF") == 0;
        const bool jpg = bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                         static_cast<unsigned char>(bytes[1]) == 0xD8;
        if (!(bmp || (byFileName && (gif || jpg))))
            throw DataError(f.string() + ": not a picture file");
        std::string entry(44, '\0');
        entry[0] = static_cast<char>(key.size());
        entry.replace(1, key.size(), key);
        int32_t offset = static_cast<int32_t>(data.size());
        std::memcpy(entry.data() + 40, &offset, 4);
        dir += entry;
        data += bytes;
    }
    std::string end(44, '\0');
    int32_t total = static_cast<int32_t>(data.size());
    std::memcpy(end.data() + 40, &total, 4);
    dir += end;
    std::string out("VumoPic", 7);
    out.append(reinterpret_cast<const char*>(&n), 4);
    return out + dir + data;
}

// A tool library: "note <text>" lines (at most four) and "tool" lines, each
//   tool <slot> <tool number> <tip radius> <flank angle> <ball radius> <cutter radius> <depth>
//        <feed m/min> <plunge m/min> <spindle speed> <name>
// Every other slot holds the blank tool in its layer's colour.
std::string BuildToolLibrary(const std::string& path) {
    auto file = std::make_unique<vumo::TToolLibraryFile>();
    std::memset(static_cast<void*>(file.get()), 0, sizeof *file);
    for (int n = 0; n < vumo::kToolCount; ++n)
        vumo::InitToolRecord(file->Table.Tools[n], vumo::LayerColour(static_cast<int16_t>(n)));
    std::string note;
    int notes = 0, row = 0;
    for (const std::string& line : ReadLines(path)) {
        ++row;
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "note") {
            std::string text;
            std::getline(words >> std::ws, text);
            if (++notes > vumo::kFileNoteLines) Fail(path, row, "more than four note lines");
            note += ToProgramText(text, path, row) + "\n";
            continue;
        }
        int slot = -1, number = 0;
        float tip, flank, ball, radius, depth, feed, plunge, speed;
        std::string name;
        if (kind != "tool" ||
            !(words >> slot >> number >> tip >> flank >> ball >> radius >> depth >> feed >>
              plunge >> speed) ||
            !std::getline(words >> std::ws, name) || slot < 0 || slot >= vumo::kToolCount ||
            name.empty() || name.size() > 40)
            Fail(path, row, "not a note or tool line");
        vumo::TToolRecord& t = file->Table.Tools[slot];
        t.Name = ToProgramText(name, path, row);
        t.WSt = static_cast<uint16_t>(number);
        t.FrS = tip, t.FWi = flank, t.FrK = ball, t.SnR = radius, t.FEt = depth;
        t.VXY = feed, t.EVZ = plunge, t.Spd = speed, t.Off = 0;
    }
    vumo::SetFileNoteText(file->Note.Line, note);
    return std::string(reinterpret_cast<const char*>(file.get()), sizeof *file);
}

// A packed relief of a binary grey picture (PGM, "P5", 8 bits): white is the highest point. The
// picture's comment lines "# pitch <mm>" and "# height <mm>" give the grid step and the height
// of white.
std::string BuildRelief(const std::string& path, const std::string& output) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(path + ": cannot be read");
    std::string magic;
    in >> magic;
    float pitch = 0.5f, height = 3.0f;
    std::vector<int> numbers;
    while (numbers.size() < 3 && in) {
        in >> std::ws;
        if (in.peek() == '#') {
            std::string comment, key;
            std::getline(in, comment);
            std::istringstream c(comment.substr(1));
            float v = 0;
            if (c >> key >> v) {
                if (key == "pitch") pitch = v;
                if (key == "height") height = v;
            }
            continue;
        }
        int v = 0;
        in >> v;
        numbers.push_back(v);
    }
    in.get();
    if (magic != "P5" || numbers.size() != 3 || numbers[0] < 2 || numbers[1] < 2 ||
        numbers[0] > 4000 || numbers[1] > 4000 || numbers[2] != 255 || !(pitch > 0) ||
        !(height > 0))
        throw DataError(path + ": not an 8-bit binary grey picture");
    const int columns = numbers[0], rows = numbers[1];
    std::string pixels(static_cast<size_t>(columns) * rows, '\0');
    if (!in.read(pixels.data(), static_cast<std::streamsize>(pixels.size())))
        throw DataError(path + ": the picture ends early");
    const float zStep = height / 255.0f;
    vumo::TReliefHeader header;
    vumo::BuildReliefHeader(header, static_cast<uint16_t>(rows), static_cast<uint16_t>(columns), 0,
                            255, pitch, pitch, zStep, 0, 0, 0, fs::path(path).stem().string());
    std::string relief(reinterpret_cast<const char*>(&header), sizeof header);
    // The picture's top row is the relief's top row, the first row of the file.
    for (unsigned char p : pixels) {
        const int16_t v = p;
        relief.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
    const std::string unpacked = output + ".HRL";
    WriteFile(unpacked, relief);
    vumo::TNoProgress progress;
    const vumo::THrpError e = vumo::PackHrpFile(unpacked, output + ".tmp", progress);
    fs::remove(unpacked);
    if (e != vumo::THrpError::None) throw DataError(output + ": the relief could not be packed");
    std::ifstream packed(output + ".tmp", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(packed)), std::istreambuf_iterator<char>());
    packed.close();
    fs::remove(output + ".tmp");
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    const bool several = argc > 4 && std::string(argv[1]) == "pack-files";
    if (argc != 4 && !several) {
        std::fprintf(
            stderr, "usage: vumo_datakit messages|menus|help|pack|pack-files|tools|relief <source> "
                    "<output>\n");
        return 2;
    }
    const std::string mode = argv[1], source = argv[2], output = argv[argc - 1];
    const std::vector<std::string> folders(argv + 2, argv + argc - 1);
    try {
        std::string bytes;
        if (mode == "messages")
            bytes = BuildMessages(source);
        else if (mode == "menus")
            bytes = BuildMenus(source);
        else if (mode == "help")
            bytes = BuildHelp(source);
        else if (mode == "pack")
            bytes = BuildArchive({source}, false);
        else if (mode == "pack-files")
            bytes = BuildArchive(folders, true);
        else if (mode == "tools")
            bytes = BuildToolLibrary(source);
        else if (mode == "relief")
            bytes = BuildRelief(source, output);
        else
            throw DataError("unknown mode " + mode);
        WriteFile(output, bytes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vumo_datakit: %s\n", e.what());
        return 1;
    }
    return 0;
}
