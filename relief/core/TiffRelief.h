// Height maps stored as grey TIFF pictures (8 or 16 bits a sample, uncompressed) read into int16
// relief files and written back as 16-bit grey TIFF pictures, and the RAW height files that the
// outside converter "ImageConvert.exe" exchanges with the program.
#pragma once

#include "state/Progress.h"
#include "vectordata/ReliefFile.h"

#include <cstdint>
#include <string_view>

namespace vumo {

#pragma pack(push, 1)
// The head of a RAW height file (little-endian), followed by Height rows of Width samples of one
// (SampleType 1) or two bytes, the top row first.
struct TRawHeightHeader {
    uint32_t HeaderSize = 32; // not checked when read
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t SampleType = 2; // 1 8-bit samples, any other value 16-bit
    double ResolutionX = 0;  // dots per inch
    double ResolutionY = 0;
};
#pragma pack(pop)
static_assert(sizeof(TRawHeightHeader) == 32, "a RAW height header is 32 bytes");

// Converts the first image of the TIFF into the relief file. mode 0 uses the outside converter
// when it is present and the program's own reader otherwise, 1 the own reader only, 2 the
// converter only (nothing happens without it). status 0 on success, -2 a compressed image, -3 not
// a grey image, -4 a damaged file (a directory without entries or beyond the end of the file, or
// directories that lead round in a loop), -5 a picture wider or higher than 65535 pixels; the
// relief file is then left empty. 16-bit samples s give heights (s - 32768) / 2 at a Z step of
// 0.0001 mm, 8-bit samples s the height s at 0.01 mm; the rows keep the picture's order. The
// progress may stop the reading of the converter's result.
void ImportReliefPicture(std::string_view pictureFile, std::string_view reliefFile, uint8_t mode,
                         int16_t& status, TProgress& progress);
void ImportReliefPicture(std::string_view pictureFile, std::string_view reliefFile, uint8_t mode,
                         int16_t& status);
// Writes the int16 relief file as a picture: mode 0 through the outside converter when it is
// present and as a 16-bit TIFF of the program's own otherwise, 1 always as that TIFF, 2 through
// the converter only (nothing without it). An empty picture name writes nothing. False when
// nothing usable was written.
bool ExportReliefPicture(std::string_view reliefFile, std::string_view pictureFile, uint8_t mode);

// The program's own reader behind ImportReliefPicture: the first image of the TIFF into the
// relief file with the description; the status as there. The relief file is written even when
// the status is not 0 (header only); ImportReliefPicture then empties it.
void ImportTiffRelief(std::string_view tiffFile, std::string_view reliefFile,
                      std::string_view description, int16_t& status);
// Ends the TIFF after its first image by setting that image's next-directory offset to 0;
// severalImages tells whether there was a next image (left as it was when the file has no image).
void TruncateTiffToFirstImage(std::string_view tiffFile, bool& severalImages);
// Writes the int16 relief file as a little-endian, uncompressed 16-bit grey baseline TIFF: its
// eleven entries in ascending tag order, one strip at byte 162 with its rows and byte count, and
// the pitches as resolutions per centimetre. A height v becomes the sample
// round((v - MinHeight) x 65535 / (MaxHeight - MinHeight)), halves to even and limited to
// 0 .. 65535 (empty points below the range give 0; a MinHeight of -32767, which counts the empty
// points, is replaced by the lowest height); a relief of one height gives samples 0. False
// (and no picture; a file of that name stays as it was) when the relief cannot be read whole,
// holds float heights or has more samples than a TIFF's 32-bit offsets reach.
bool ExportTiffRelief(std::string_view reliefFile, std::string_view tiffFile);
// Reads a RAW height file into the relief file: only files with a whole header, more than one
// column and row and at most 65535 of each are converted; a resolution of 0 in X takes the Y
// resolution when the TIFF behind it held several images, and a resolution still not above 0
// makes both 508 dots per inch. A file that ends early gives the rows it holds. False, with the
// relief file left empty, when nothing was converted or the progress stopped the reading.
bool ImportRawRelief(std::string_view rawFile, std::string_view reliefFile,
                     std::string_view description, bool severalImages, TProgress& progress);
// Writes the int16 relief file as a RAW height file of 16-bit samples, scaled as the TIFF export
// scales them, at 25.4 / pitch dots per inch. False when the relief cannot be read whole.
bool WriteRawRelief(std::string_view reliefFile, std::string_view rawFile);
// The outside converter is present when "ImageConvert.exe" in the current folder is larger than
// 100000 bytes.
bool IsImageConverterPresent();
// Fills an int16 relief header as BuildReliefHeader does: exactly 65535 columns become 65534 at a
// pitch that keeps the width.
void BuildTiffReliefHeader(TReliefHeader& header, uint16_t rows, uint16_t columns,
                           std::string_view description, float zOffset, float originX,
                           float originY, float zStep, float pitchX, float pitchY, int16_t lowest,
                           int16_t highest);

} // namespace vumo
