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

} // namespace vumo
