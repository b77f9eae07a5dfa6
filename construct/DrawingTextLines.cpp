/*
 * Applies whole-drawing operations to text lines directly in their store file, without loading the
 * whole store. Reading, writing back and the check for Esc are done in one loop that hands each
 * stored line to a function; measuring, moving, scaling and affine mapping are such functions. A
 * line's frame is derived from its other fields, so it is computed anew after they change and
 * before it is measured. The changes go to the file line by line, so a cancel leaves the earlier
 * lines changed.
 */
#include "construct/DrawingTextLines.h"

#include "kernel/fonts/HZE_layout.h"
#include "kernel/fonts/HZE_render.h"
#include "platform/DisplaySchemes.h"
#include "platform/H3SYS_files.h"
#include "platform/HDialogs.h"
#include "platform/HGRAF.h"
#include "platform/HMessages.h"
#include "state/ErrorCodes.h"
#include "vectordata/TextLineStore.h"
#include "vectordata/VecUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vumo {

namespace {

constexpr double kDeg = std::numbers::pi / 180;

// Lines without text are passed over even when all layers are asked for with -1.
bool LineCounts(TTextLine& line, int16_t layer) {
    return LineTextPresent(line.Text) &&
           (layer == -1 || line.Layer == static_cast<uint16_t>(layer));
}

// Runs fn on every line of the store, in order; fn returns whether the line is to be written
// back. Esc is looked at after every 7th line: a confirmed cancel leaves the rest as it was.
template <class Fn> void ForEachTextLine(bool write, Fn fn) {
    const Str255 name = TextLineFileName();
    // A missing store is taken as one without lines, not as an error.
    if (!FileExistsChecked(name.view())) return;
    TFile f;
    if (!GuardedCall([&] {
            AssignFileChecked(f, name.view());
            ResetFileChecked(f, 1, write ? 2 : 0);
        }))
        return;
    TTextHeader h;
    uint32_t got = 0;
    SeekChecked(f, 0);
    BlockReadLongChecked(f, &h, kTextHeaderSize, got);
    // A header that could not be read in full gives a count of 0, so nothing is read or written
    // after it.
    const int32_t count =
        got == kTextHeaderSize ? std::clamp<int32_t>(h.LineCount, 0, kMaxTextLines) : 0;
    for (int32_t i = 0; i < count; ++i) {
        TTextLine line;
        const int32_t pos = kTextHeaderSize + i * kTextLineSize;
        SeekChecked(f, pos);
        BlockReadLongChecked(f, &line, kTextLineSize, got);
        if (got < 160) break;
        // fn stands first so that it also runs when nothing is to be written; swapping the two
        // would leave read-only passes without any calls.
        if (fn(h, line) && write) {
            uint32_t put = 0;
            // The read has moved the file position to the next record, so it must go back before
            // the line is written over itself.
            SeekChecked(f, pos);
            BlockWriteLongChecked(f, &line, kTextLineSize, put);
        }
        if ((i + 1) % 7 == 0 && CheckEscCancel()) {
            // The loop returns nothing, so the pending code is how a cancel is passed on.
            PendingErrorCode = Code(ErrorCode::Cancelled);
            break;
        }
    }
    CloseFileChecked(f);
}

void NewFrame(const TTextHeader& h, TTextLine& line) {
    ClearTextLineExtra(line.Frame);
    ComputeTextLineFrame(h, line, line.Frame, 3, 13, false);
}

void Widen(TTextLinesBox& box, bool& any, double x, double y) {
    // The first point replaces the box. Starting from the zeros it is created with would pull the
    // origin into the result.
    if (!any) {
        box = {x, y, x, y};
        any = true;
        return;
    }
    box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
    box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
}

} // namespace

bool TextLinesBox(int16_t layer, TTextLinesBox& box) {
    bool any = false;
    ForEachTextLine(false, [&](const TTextHeader& h, TTextLine& line) {
        if (!LineCounts(line, layer)) return false;
        NewFrame(h, line);
        // A line on an arc is not bounded by the four corners of its straight frame, so it is
        // rendered into a temporary record array and its points are measured.
        if (line.ArcRadius != 0) {
            TRecordArray work;
            SetDrawModeColour(13, LayerColour(static_cast<int16_t>(line.Layer)));
            RenderTextLine(h, line, line.Frame, TRecordTarget{0, &work});
            for (int32_t i = 0; i < work.Count; ++i) {
                const TVectorRecord& r = work.Items[i];
                if (r.Op == 10 || r.Op == 11 || r.Op == 12) Widen(box, any, r.X, r.Y);
            }
            FreeRecordArray(work);
        } else {
            const TTextFrame& fr = line.Frame;
            Widen(box, any, fr.P1X, fr.P1Y);
            Widen(box, any, fr.P2X, fr.P2Y);
            Widen(box, any, fr.P3X, fr.P3Y);
            Widen(box, any, fr.P4X, fr.P4Y);
        }
        // Never written back: the new frame serves the measurement alone.
        return false;
    });
    return any;
}

void MoveOrScaleTextLines(int16_t layer, const TH2RRecord& centre, const TH2RRecord& values,
                          uint8_t mode) {
    ForEachTextLine(true, [&](const TTextHeader& h, TTextLine& line) {
        if (!LineCounts(line, layer)) return true;
        if (mode == TextLinesMove) {
            line.X += values.X;
            line.Y += values.Y;
        } else if (mode == TextLinesScale) {
            // Scaling moves the distance from the centre: with the centre at 10, a line at 14 and
            // a factor of 2, X becomes 10 + 2 * 4 = 18.
            line.X = centre.X + values.X * (line.X - centre.X);
            line.Y = centre.Y + values.Y * (line.Y - centre.Y);
            line.Height *= values.X;
        }
        NewFrame(h, line);
        return true;
    });
}

void TransformTextLine(TTextLine& line, const TAffine2D& m) {
    float x = line.X, y = line.Y;
    ApplyAffine(m, x, y);
    line.X = x, line.Y = y;
    // Direction 'N' reads half a turn away from the stored angle. The half turn is added before
    // the map and taken off again when the new angle is stored.
    const double turn = line.Direction == 'N' ? std::numbers::pi : 0.0;
    const double rho = line.Angle * kDeg + turn;
    const double ux = std::cos(rho), uy = std::sin(rho);
    // The images of the reading direction and of the upward direction.
    const double tx = m.A * ux + m.B * uy, ty = m.D * ux + m.E * uy;
    const double det = m.A * m.E - m.B * m.D;
    const double along = std::hypot(tx, ty);
    // A map that flattens the plane or the reading direction gives no usable angle or height and
    // would divide by zero below. The reference point has already moved by then; the other values
    // stay.
    if (along < 1e-12 || std::fabs(det) < 1e-12) return;
    // The height follows the part of the upward direction across the new reading direction.
    const double across = std::fabs(det) / along;
    // A mirroring map turns the frame of the line around: the glyphs then run mirrored, against
    // the new angle, with the upward side where the map put it.
    const double rhoNew = det > 0 ? std::atan2(ty, tx) : std::atan2(-ty, -tx);
    double angle = (rhoNew - turn) / kDeg;
    // remainder gives -180 to 180, and the next step turns -180 into 180, so one direction has one
    // stored value. 350 becomes -10.
    angle = std::remainder(angle, 360.0);
    if (angle <= -180) angle += 360;
    line.Angle = static_cast<float>(angle);
    line.Height = static_cast<float>(line.Height * across);
    // Stretching X by 2 with an angle of 0 gives along 2, det 2 and across 1: the height stays and
    // the width factor doubles. Mirroring X gives along 1 and det -1: the angle stays 0 and the
    // width factor changes its sign.
    line.WidthFactor =
        static_cast<float>(line.WidthFactor * (along / across) * (det > 0 ? 1.0 : -1.0));
    line.Length = static_cast<float>(line.Length * along);
    // An arc has one radius for both directions, so it takes the mean scale by area: stretching X
    // alone by 4 doubles it.
    if (line.ArcRadius != 0)
        line.ArcRadius = static_cast<float>(line.ArcRadius * std::sqrt(std::fabs(det)));
}

void TransformTextLines(int16_t layer, const TAffine2D& m) {
    ForEachTextLine(true, [&](const TTextHeader& h, TTextLine& line) {
        if (!LineCounts(line, layer)) return true;
        TransformTextLine(line, m);
        // Must follow the transform, since the frame is computed from the values it has just
        // changed.
        NewFrame(h, line);
        return true;
    });
}

} // namespace vumo
