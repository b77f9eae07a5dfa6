#!/bin/sh
# Makes the spreadsheet fixtures of the sign text import: a small spreadsheet document (flat
# OpenDocument XML, written below) is opened by LibreOffice Calc and exported as tab-separated
# text in the Windows code page (character set 1), as a user would export sign texts.
#   apt-get install libreoffice-calc-nogui
#   sh tests/text/data/make_spreadsheet_fixtures.sh
#   apt-get remove fonts-liberation2 fonts-opensymbol
# (LibreOffice brings fonts that fontconfig then prefers for the program's own screen fonts, which
# changes the reference pictures of the screen tests: take them away again afterwards.)
set -e
here=$(cd "$(dirname "$0")" && pwd)
out="$here/spreadsheet"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

cell() { printf '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' "$1"; }
number() { printf '<table:table-cell office:value-type="float" office:value="%s"><text:p>%s</text:p></table:table-cell>' "$1" "$1"; }
empty() { printf '<table:table-cell/>'; }

sheet() { # name, rows (each a line of cells)
  {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n'
    printf '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
    printf ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
    printf ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
    printf ' office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
    printf '<office:body><office:spreadsheet><table:table table:name="Schilder">'
    cat
    printf '</table:table></office:spreadsheet></office:body></office:document>\n'
  } > "$work/$1.fods"
}

# Name plates: four cells a row, umlauts and the sharp s, one empty cell, a number.
{
  printf '<table:table-row>%s%s%s%s</table:table-row>' "$(cell 'Anna')" "$(cell 'Müller')" "$(cell 'Raum 12')" "$(number 3)"
  printf '<table:table-row>%s%s%s%s</table:table-row>' "$(cell 'Jörg')" "$(cell 'Größe')" "$(empty)" "$(number 14)"
  printf '<table:table-row>%s%s%s%s</table:table-row>' "$(cell 'Zoë')" "$(cell 'Weiß')" "$(cell 'Büro °C')" "$(number 7.5)"
} | sheet plates

# One row wider than the import takes (45 cells), and one row of two cells.
{
  printf '<table:table-row>'
  i=1
  while [ $i -le 45 ]; do cell "c$i"; i=$((i + 1)); done
  printf '</table:table-row>'
  printf '<table:table-row>%s%s</table:table-row>' "$(cell 'last')" "$(cell 'row')"
} | sheet wide

for name in plates wide; do
  soffice --headless --norestore --convert-to 'txt:Text - txt - csv (StarCalc):9,34,1' \
    --outdir "$work" "$work/$name.fods" > /dev/null
  cp "$work/$name.txt" "$out/$name.txt"
done
