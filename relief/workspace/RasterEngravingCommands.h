// The raster engraving commands of the photo workspace and the stencil commands: the shells
// that ask for the settings, name the work files and run the raster and stencil engines.
#pragma once

namespace vumo {

// Raster cut (mode 0) or dither engraving (mode 1) of the working relief into path layer file 0,
// after its settings menu. True when paths were made.
bool RasterEngravingCommand(int mode);
// The dither picture: one plunge for every dark point of a two-level working relief. True when
// the dot paths were written.
bool DitherPictureCommand();
// The stone-blast stencil: a picture becomes the working relief, its dark points one continuous
// pecking path, handed to the machine program.
void StoneBlastCommand();

} // namespace vumo
