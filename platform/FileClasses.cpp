/*
 * Maps a file class number to a filter string and to a list of accepted extensions, and applies
 * both to file names. The filter is split into entries whose patterns select names and whose
 * default extension completes a typed name. The finished path is then tested against the extension
 * list, which is held separately from the filter and may accept more than the filter offers. The
 * functions share no changing state, only a constant table.
 */
#include "platform/FileClasses.h"

#include "platform/HMessages.h"
#include "platform/host/HostFiles.h"

#include <array>
#include <cctype>

namespace vumo {

namespace {

// The filter holds pairs of description and pattern, each item closed by a bar. In the extension
// list each entry begins with its point, which is also what separates it from the one before.
struct TFileClassEntry {
    const char* filter;
    const char* extensions;
};

// Classes 1 to 28; 0 and 10 are built from the caller's extension.
constexpr std::array<TFileClassEntry, 29> kClasses = {{
    {nullptr, nullptr},
    {"Tolvan-Data RO1, H2R|*.ro1;*.h2r|RO1|*.ro1|H2R|*.h2r|", ".RO1.H2R"},
    {"RO1|*.ro1|", ".RO1"},
    {"H2R|*.h2r|", ".H2R"},
    {"Tolvan-Data SLD, RO1, H2R|*.sld;*.ro1;*.h2r|SLD|*.sld|RO1|*.ro1|H2R|*.h2r|", ".SLD.RO1.H2R"},
    {"PLI|*.pli|", ".PLI"},
    {"HRL|*.hrl|", ".HRL"},
    {"PCX|*.pcx|", ".PCX"},
    {"PCX, TIF, BMP|*.pcx;*.tif;*.bmp|PCX|*.pcx|TIF|*.tif|BMP|*.bmp|", ".PCX.TIF.BMP"},
    {"Postscript Vector EPS, AI|*.eps;*.ai|EPS|*.eps|AI |*.ai|", ".EPS.AI "},
    {nullptr, nullptr},
    {"WZB|*.wzb|", ".WZB"},
    {"PFB|*.pfb|", ".PFB"},
    {"Tolvan Relief HRP(packed), HRL(unpacked)|*.hrp;*.hrl|HRP|*.hrp|HRl|*.hrl|", ".HRP.HRL"},
    {"Tolvan Project PRO, SLD, RO1, H2R|*.pro;*.sld;*.ro1;*.h2r|PRO|*.pro|SLD|*.sld|RO1|*.ro1|H2R|"
     "*.h2r|",
     ".PRO.SLD.RO1.H2R"},
    {"PCX, BMP, GIF, JPG, JPEG, TIF, TIFF|*.pcx;*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff|PCX|*.pcx|"
     "BMP|*.bmp|GIF|*.gif|JPG|*.jpg;*.jpeg|TIF|*.tif;*.tiff|",
     ".PCX.BMP.GIF.JPG.JPEG.TIF.TIFF"},
    {"HRL, HRP, PCX, BMP, GIF, JPG, JPEG|*.hrl;*.hrp;*.pcx;*.bmp;*.gif;*.jpg;*.jpeg|HRL|*.hrl|"
     "HRP|*.hrp|PCX|*.pcx|BMP|*.bmp|GIF|*.gif|JPG|*.jpg;*.jpeg|",
     ".HRL.HRP.PCX.BMP.GIF.JPG.JPEG"},
    {"AKV|*.akv|", ".AKV"},
    {"Relief HRL, HRP, HRS, RLF|*.hrl;*.hrp;*.hrs;*.rlf|HRL|*.hrl|HRP|*.hrp|HRS|*.hrs|RLF|*.rlf|",
     ".HRL.HRP.HRS.RLF"},
    // Plotting tools write ".hpgl" as often as ".plt".
    {"HPGL PLT, HPG, HPGL|*.plt;*.hpg;*.hpgl|PLT|*.plt|HPG|*.hpg|HPGL|*.hpgl|", ".PLT.HPG.HPGL"},
    {"Zazured SOR|*.sor|", ".SOR"},
    // The list accepts ".PCX" although the filter does not offer it.
    {"BMP, GIF, JPG|*.bmp;*.gif;*.jpg|BMP|*.bmp|GIF|*.gif|JPG|*.jpg|", ".PCX.BMP.GIF.JPG"},
    {"BMP, GIF, JPG, JPEG, TIF, TIFF, PCX, STL, DXF, HRL, HRP, RLF|*.bmp;*.gif;*.jpg;*.jpeg;*.tif;"
     "*.tiff;*.pcx;*.stl;*.dxf;*.hrl;*.hrp;*.rlf|BMP - Windows Bitmap|*.bmp|GIF - CompuServ "
     "Bitmap|*.gif|JPG - JPEG Bitmap|*.jpg;*.jpeg|TIF - TIFF Bitmap|*.tif;*.tiff|PCX - Paintbrush "
     "Bitmap|*.pcx|STL - Stereolithographie|*.stl|DXF - AutoCAD 3D-Face|*.dxf|HRL - Tolvan Relief "
     "unpackt|*.hrl|HRP - Tolvan Relief packt|*.hrp|RLF - LANG Relief|*.rlf|",
     ".BMP.GIF.JPG.JPEG.TIF.TIFF.PCX.STL.DXF.HRL.HRP.HRS.RLF"},
    {"CNC, MES|*.cnc;*.mes|CNC - WinPC-NC ISO-Daten|*.cnc|MES - WinPC-NC Tasterdat|*.mes|",
     ".CNC.MES"},
    {"NC, DXF|*.nc;*.dxf|NC  - NCGraf ISO-St\xFCtzp.|*.nc |DXF - NCGraf DXF-St\xFCtzp.|*.dxf|",
     ".NC .DXF"},
    {"ASC, DXF, IBL, MF|*.asc;*.dxf;*.ibl;*.mf|ASC - ASCII-St\xFCtzp.|*.asc|DXF - DXF-St\xFCtzpkt."
     "|*.dxf|IBL - St\xFCtzpunkte|*.ibl|MF  - Scantech Meta|*.mf |",
     ".ASC.DXF.IBL.MF "},
    {"JPG, JPEG, AVI, mpg, MOV, mp4|*.jpg;*.jpeg;*.avi;*.mpg;*.mov;*.mp4|JPG - JPEG "
     "Bitmap|*.jpg;*.jpeg|AVI - AVI-Movie|*.avi|mpg - mgg-Movie|*.mpg|MOV - MOV-Movie|*.MOV|mp4 - "
     "mp4-Movie|*.mp4|",
     ".JPG.JPEG.AVI.MPG.MOV.mp4"},
    {"BMP, GIF, JPG, JPEG, PCX, TIF, TIFF, HRL, HRP, RLF|*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;"
     "*.pcx;*.hrl;*.hrp;*.rlf|BMP - Windows Bitmap|*.bmp|GIF - CompuServ Bitmap|*.gif|JPG - JPEG "
     "Bitmap|*.jpg;*.jpeg|TIF - TIFF Bitmap|*.tif;*.tiff|PCX - Paintbrush Bitmap|*.pcx|HRL - "
     "Tolvan Relief unpackt|*.hrl|HRP - Tolvan Relief packt|*.hrp|RLF - LANG Relief|*.rlf|",
     ".BMP.GIF.JPG.JPEG.TIF.TIFF.PCX.HRL.HRP.HRS.RLF"},
    {"SLD, RO1, H2R, AI, EPS, PLT, HPGL, DXF, WMF|*.sld;*.ro1;*.h2r;*.ai;*.eps;*.plt;*.hpg;*.hpgl;"
     "*.dxf;*.wmf|SLD - Tolvan|*.sld|RO1 - LANG|*.ro1|H2R - Tolvan|*.h2r|AI  - Adobe "
     "Illustrator|*.ai|EPS - Adobe Illustrator|*.eps|PLT - HP-GL|*.plt;*.hpg;*.hpgl|DXF - "
     "AutoCAD|*.dxf|WMF - Windows|*.wmf|",
     ".SLD.RO1.H2R.AI .EPS.PLT.HPG.HPGL.DXF.WMF"},
}};

// Class 10 behaves as class 0 unless the extension is empty or ".*".
bool AnyFile(uint8_t fileClass, std::string_view extension) {
    // Class 10 is decided by the caller's extension alone, before the table is looked at.
    if (fileClass == 10) return extension.empty() || extension == ".*";
    // The size test must come before the table access: classes 29 to 255 have no entry and count
    // as any file.
    return fileClass != 0 &&
           (fileClass >= kClasses.size() || kClasses[fileClass].filter == nullptr);
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// umlauts have where char is signed.
std::string Lower(std::string_view text) {
    std::string r(text);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

} // namespace

// Classes 0 and 10 build one entry from the caller's extension, and classes without a table entry
// offer all files. By the last line the filter pointer cannot be null, which the conversion to a
// string relies on.
std::string FileClassFilter(uint8_t fileClass, std::string_view extension) {
    if (fileClass == 0 || (fileClass == 10 && !AnyFile(fileClass, extension))) {
        // The description takes at most three characters after the point: ".SLD" gives
        // "SLD|*.SLD|" and ".HPGL" gives "HPG|*.HPGL|". An extension of one character or none
        // leaves the description empty.
        std::string r(extension.size() > 1 ? extension.substr(1, 3) : std::string_view());
        return r + "|*" + std::string(extension) + "|";
    }
    if (AnyFile(fileClass, extension)) return "*.*|*.*|";
    return kClasses[fileClass].filter;
}

// Decides the cases in the same order as FileClassFilter; the two must stay in step, or the dialog
// would offer files that the final check refuses.
std::string FileClassExtensionList(uint8_t fileClass, std::string_view extension) {
    if (fileClass == 0 || (fileClass == 10 && !AnyFile(fileClass, extension)))
        return std::string(extension);
    if (AnyFile(fileClass, extension)) return ".*";
    return kClasses[fileClass].extensions;
}

bool PreviewAllowed(uint8_t fileClass, std::string_view extension, bool saveMode) {
    if (saveMode) return false;
    if (fileClass == 0) {
        // The comparison is exact, so the extension has to come with its point and in upper case.
        for (std::string_view e :
             {".SLD", ".RO1", ".H2R", ".HRL", ".HRP", ".HRS", ".RLF", ".SOR", ".STL"})
            if (extension == e) return true;
        return false;
    }
    return (fileClass >= 1 && fileClass <= 8) || (fileClass >= 13 && fileClass <= 16) ||
           fileClass == 18 || fileClass == 20 || fileClass == 22 || fileClass == 27;
}

int16_t FileDialogTitle(uint8_t mode) {
    switch (mode) {
    case 1:
        return 739;
    case 2:
        return 3375;
    case 3:
        return 3373;
    default:
        return 598;
    }
}

// Cuts the filter at its bars and joins the items in pairs. "PLI|*.pli|" gives one entry with the
// description "PLI", the pattern "*.pli" and the default extension "pli".
std::vector<TFileFilter> SplitFileFilter(std::string_view filter) {
    std::vector<TFileFilter> result;
    std::vector<std::string_view> items;
    size_t at = 0;
    while (at < filter.size()) {
        const size_t bar = filter.find('|', at);
        const size_t end = bar == std::string_view::npos ? filter.size() : bar;
        items.push_back(filter.substr(at, end - at));
        // After a closing bar this reaches the end of the text, so no empty last item arises.
        at = end + 1;
    }
    // An item left without a partner is dropped.
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        TFileFilter f;
        f.description = items[i];
        // The default extension is taken from the lowered pattern, so "*.MOV" yields "mov".
        f.pattern = Lower(items[i + 1]);
        // From the pattern's third character up to its first ";".
        std::string def = f.pattern.size() > 2 ? f.pattern.substr(2) : std::string();
        // "*.jpg;*.jpeg" becomes "jpg". Some table patterns end in a space, such as "*.nc ", which
        // the next line removes so that it does not get into file names.
        def = def.substr(0, def.find(';'));
        while (!def.empty() && def.back() == ' ') def.pop_back();
        // "*.*" leaves just "*", which is no usable extension.
        f.defaultExtension = def == "*" ? std::string() : def;
        result.push_back(std::move(f));
    }
    return result;
}

// Tries the patterns one after the other until one fits. Trailing spaces are cut from each, and an
// empty pattern matches nothing.
bool NameMatchesPattern(std::string_view pattern, std::string_view name) {
    size_t at = 0;
    while (at <= pattern.size()) {
        const size_t semi = pattern.find(';', at);
        const size_t end = semi == std::string_view::npos ? pattern.size() : semi;
        std::string_view one = pattern.substr(at, end - at);
        while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
        if (!one.empty() && host::WildcardMatch(one, name)) return true;
        if (semi == std::string_view::npos) break;
        at = semi + 1;
    }
    return false;
}

// The result is a view into name and is valid only as long as that text is.
std::string_view NameExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    const size_t sep = name.find_last_of("\\/:");
    // A point before the last separator belongs to a folder: "a.b\c" has no extension.
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return {};
    return name.substr(dot);
}

std::string WithDefaultExtension(std::string_view name, std::string_view defaultExtension) {
    std::string r(name);
    if (defaultExtension.empty()) return r;
    const std::string_view ext = NameExtension(name);
    // With the default "hrl", both "relief." and "relief" become "relief.hrl", while "relief.bmp"
    // is left alone.
    if (ext == ".")
        r += defaultExtension;
    else if (ext.empty())
        r += "." + std::string(defaultExtension);
    return r;
}

// Puts the upper-case extension into the path first and then looks for it in the list, so an
// accepted path comes back changed: "part.sld" becomes "part.SLD". The rest of the name keeps its
// case.
bool CheckChosenExtension(Str255& path, std::string_view extensionList) {
    if (path.Empty()) return true;
    const std::string_view ext = NameExtension(path.view());
    // ext points into path, so it is copied, and its length used, before path is assigned anew.
    Str255 upper(ext);
    UpperCaseUmlauts(upper);
    Str255 full(path.view().substr(0, path.len - ext.size()));
    full += upper.view();
    path = full;
    // Entries of up to five characters, each ending before the next point.
    size_t at = 0;
    while (at < extensionList.size()) {
        // Takes the point and up to four more characters, enough for ".JPEG" and ".HPGL". A longer
        // entry would be split, and its remainder read as an entry of its own.
        size_t len = 1;
        while (len < 5 && at + len < extensionList.size() && extensionList[at + len] != '.') ++len;
        // Str255 counts characters from 1, so entry[entry.len] is the last one. The trim turns
        // ".AI " into ".AI", and the upper-casing lets ".mp4" in the list match.
        Str255 entry(extensionList.substr(at, len));
        while (entry.len > 0 && entry[entry.len] == ' ') --entry.len;
        UpperCaseUmlauts(entry);
        if (entry.Empty()) break;
        if (entry == upper || (entry.len >= 2 && entry[2] == '*') || entry == ".???") return true;
        at += len;
    }
    path = "";
    return false;
}

} // namespace vumo
