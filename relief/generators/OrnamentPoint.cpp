/*
 * Turns one running shape number into a call of an element routine: the family comes from the
 * range the number lies in, and the routine gets the number counted afresh within that family,
 * with turn and scale left at the placement's defaults.
 */
#include "relief/generators/OrnamentPoint.h"

namespace vumo {

TOrnamentPointFamily OrnamentPointFamily(int16_t shape) {
    if (shape >= 1 && shape <= kOrnamentPointLastRound) return TOrnamentPointFamily::Round;
    if (shape > kOrnamentPointLastRound && shape <= kOrnamentPointLastBand)
        return TOrnamentPointFamily::Band;
    if (shape > kOrnamentPointLastBand && shape <= kOrnamentPointLastKernelShape)
        return TOrnamentPointFamily::Motif;
    return TOrnamentPointFamily::None;
}

TOrnamentEnd StampOrnamentPoint(int16_t shape, float x, float y, float size, float baseHeight,
                                const TProfileCurve& profile, TGeneratorGrid& grid,
                                TProgress& progress) {
    // Written as a negated comparison so that a size that is not a number is turned away too.
    if (!(size >= kLeastOrnamentSize)) return TOrnamentEnd::Done;
    TOrnamentPlacement at;
    at.X = x, at.Y = y;
    at.Size = size;
    at.BaseHeight = baseHeight;
    switch (OrnamentPointFamily(shape)) {
    case TOrnamentPointFamily::Round:
        return RasterizeRoundElement(shape, at, 1, 1, grid, progress);
    case TOrnamentPointFamily::Band:
        // Shape 6 becomes type 1 and shape 23 type 18; type 0 is not reachable from here.
        return RasterizeBandElement(int16_t(shape - kOrnamentPointLastRound), profile, at, grid,
                                    progress);
    case TOrnamentPointFamily::Motif:
        // Shape 24 becomes motif 1 and 57 motif 34; 58 and 59 become 35 and 36, which are empty
        // motifs.
        return SweepOrnamentMotif(int16_t(shape - kOrnamentPointLastBand), profile, at, grid,
                                  progress);
    case TOrnamentPointFamily::None:
        break;
    }
    return TOrnamentEnd::Done;
}

} // namespace vumo
