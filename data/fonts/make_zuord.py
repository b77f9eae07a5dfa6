#!/usr/bin/env python3
"""Writes ZUORD.ASC, the code table of the Type 1 font import: which glyph name goes to which
code 32..255 of the program's code page (the Windows code page with the umlauts, sharp s and a
few signs at their DOS positions)."""

WINDOWS = {
    32: "space", 33: "exclam", 34: "quotedbl", 35: "numbersign", 36: "dollar", 37: "percent",
    38: "ampersand", 39: "quotesingle", 40: "parenleft", 41: "parenright", 42: "asterisk", 43: "plus",
    44: "comma", 45: "hyphen", 46: "period", 47: "slash", 48: "zero", 49: "one", 50: "two", 51: "three",
    52: "four", 53: "five", 54: "six", 55: "seven", 56: "eight", 57: "nine", 58: "colon", 59: "semicolon",
    60: "less", 61: "equal", 62: "greater", 63: "question", 64: "at", 91: "bracketleft", 92: "backslash",
    93: "bracketright", 94: "asciicircum", 95: "underscore", 96: "grave", 123: "braceleft", 124: "bar",
    125: "braceright", 126: "asciitilde", 128: "Euro", 130: "quotesinglbase", 131: "florin",
    133: "ellipsis", 134: "dagger", 135: "daggerdbl", 136: "circumflex", 137: "perthousand",
    138: "Scaron", 139: "guilsinglleft", 140: "OE", 145: "quoteleft", 146: "quoteright",
    147: "quotedblleft", 149: "bullet", 150: "endash", 151: "emdash", 152: "tilde", 155: "guilsinglright",
    156: "oe", 158: "zcaron", 159: "Ydieresis", 160: "space", 161: "exclamdown", 162: "cent",
    163: "sterling", 164: "currency", 165: "yen", 166: "brokenbar", 167: "section", 168: "dieresis",
    169: "copyright", 170: "ordfeminine", 171: "guillemotleft", 172: "logicalnot", 173: "hyphen",
    174: "registered", 175: "macron", 179: "threesuperior", 180: "acute", 181: "mu",
    183: "periodcentered", 184: "cedilla", 185: "onesuperior", 186: "ordmasculine",
    187: "guillemotright", 188: "onequarter", 189: "onehalf", 190: "threequarters", 191: "questiondown",
}
for c in range(65, 91):
    WINDOWS[c] = chr(c)
    WINDOWS[c + 32] = chr(c + 32)
LATIN = ["Agrave", "Aacute", "Acircumflex", "Atilde", None, "Aring", "AE", "Ccedilla", "Egrave",
         "Eacute", "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis", "Eth",
         "Ntilde", "Ograve", "Oacute", "Ocircumflex", "Otilde", None, "multiply", "Oslash", "Ugrave",
         "Uacute", "Ucircumflex", None, "Yacute", "Thorn", None]
for i, name in enumerate(LATIN):
    if name:
        WINDOWS[192 + i] = name
        lower = {"AE": "ae", "Eth": "eth", "Thorn": "thorn", "multiply": "divide"}.get(name, name[0].lower() + name[1:])
        if 224 + i not in (228, 246, 252):
            WINDOWS[224 + i] = lower
WINDOWS[255] = "ydieresis"
# The program's own positions of the umlauts, sharp s and signs.
WINDOWS.update({132: "adieresis", 142: "Adieresis", 148: "odieresis", 153: "Odieresis",
                154: "Udieresis", 129: "udieresis", 225: "germandbls", 248: "degree",
                241: "plusminus", 253: "twosuperior", 227: "paragraph"})

with open("ZUORD.ASC", "w", newline="\r\n") as f:
    for code in range(32, 256):
        if code in WINDOWS:
            f.write("C %d ; N %s ;\n" % (code, WINDOWS[code]))
