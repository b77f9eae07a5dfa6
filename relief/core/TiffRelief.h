// Height maps stored as grey TIFF pictures (8 or 16 bits a sample, uncompressed) read into int16
// relief files.
#pragma once

#include <cstdint>
#include <string_view>

namespace vumo {

// Converts the first image of the TIFF into the relief file. mode 0 chooses by itself, 1 reads
// the file with the program's own reader, 2 asks for the outside converter, which this system
// does not have (nothing happens). status 0 on success, -2 a compressed image, -3 not a grey
// image, -4 a directory that does not lie within the file; the relief file is then left empty.
// 16-bit samples s give heights (s - 32768) / 2 at a Z step of 0.0001 mm, 8-bit samples s the
// height s at 0.01 mm; the rows keep the picture's order.
void ImportReliefPicture(std::string_view pictureFile, std::string_view reliefFile, uint8_t mode,
                         int16_t& status);
// Writes the int16 relief file as a 16-bit grey TIFF (little-endian, uncompressed, one strip at
// byte 138, the pitches as resolutions per centimetre): a height v becomes the sample 2 v + 32768
// limited to 0 .. 65535, the inverse of the import. An empty picture name writes nothing; mode 2
// asks for the outside converter, which this system does not have (nothing is written); modes 0
// and 1 use the program's own writer. False when nothing usable was written.
bool ExportReliefPicture(std::string_view reliefFile, std::string_view pictureFile, uint8_t mode);

} // namespace vumo
