// Picture files of the host: the framebuffer (or any surface) as a PNG file, for tests and for
// looking at, and BMP pictures decoded into surfaces.
#pragma once

#include "platform/host/Host.h"

#include <string>

namespace vumo::host {

// Writes the surface as an 8-bit RGB PNG; false when the file cannot be written.
bool WritePng(const Framebuffer& fb, const std::string& path);
// Reads an RGB or RGBA PNG into the surface (alpha dropped); false when it cannot be read.
bool ReadPng(const std::string& path, Framebuffer& fb);
// Decodes a BMP file held in memory; false when it is not a picture SDL can read.
bool DecodeBmp(const uint8_t* data, size_t size, Framebuffer& fb);

} // namespace vumo::host
