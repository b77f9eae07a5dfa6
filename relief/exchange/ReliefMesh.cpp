#include "relief/exchange/ReliefMesh.h"

#include "platform/host/HostProcessors.h"
#include "platform/host/LargeArray.h"
#include "relief/exchange/ExchangeBytes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <tuple>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vumo {

namespace {

constexpr size_t kStlHeaderBytes = 80, kStlFacetBytes = 50, kStlHeaderText = 68;
// The seam passes show their count and ask about Esc once per this many quads.
constexpr size_t kQuadsPerReport = 1024;
// How many quads ahead the seam passes ask for the memory a quad reads, where they do.
constexpr size_t kQuadsAhead = 8;

struct TPoint {
    float x, y, z;
};

// World coordinates of grid points: every vertex is made here from its grid indices, so that
// neighbouring facets share their corners bit for bit.
struct TGridPlace {
    explicit TGridPlace(const TReliefHeader& h)
        : rows(h.Rows), x0(h.OriginX), y0(h.OriginY), px(h.PitchX), py(h.PitchY), zs(h.ZStep),
          zOffset(h.ZOffset) {}
    float X(int32_t c) const { return float(x0 + double(c) * px); }
    float Y(int32_t r) const { return float(y0 + double(rows - 1 - r) * py); }
    float Z(double steps) const { return float(steps * zs + zOffset); }
    TPoint At(int32_t c, int32_t r, double steps) const { return {X(c), Y(r), Z(steps)}; }
    int32_t rows;
    double x0, y0, px, py, zs, zOffset;
};

// X of every column and Y of every row, as TGridPlace makes them, for the passes that take the
// same columns and rows over and over.
struct TGridLines {
    explicit TGridLines(const TReliefHeader& h) : x(h.Columns), y(h.Rows) {
        const TGridPlace p(h);
        for (int32_t c = 0; c < int32_t(x.size()); ++c) x[size_t(c)] = p.X(c);
        for (int32_t r = 0; r < int32_t(y.size()); ++r) y[size_t(r)] = p.Y(r);
    }
    std::vector<float> x, y;
};

bool IsEmpty(int32_t h) {
    return h <= kEmptyReliefHeight;
}

std::string Fixed4(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", v);
    return buffer;
}

// The slope of the line between two corners towards the larger coordinate, as the sine of its
// angle; 0 when the corners coincide.
[[maybe_unused]] float Slope(float a, float za, float b, float zb) {
    if (b < a) std::swap(a, b), std::swap(za, zb);
    const double dz = double(zb) - za, d = double(b) - a;
    const double length = std::sqrt(dz * dz + d * d);
    return length > 0 ? float(dz / length) : 0.0f;
}

#if defined(__SSE2__)
// The slopes of a facet from the four values, X in the low lane, Y in the high one.
inline __m128d SlopesOf(__m128d a, __m128d b, __m128d za, __m128d zb) {
    const __m128d turned = _mm_cmplt_pd(b, a);
    const __m128d dz = _mm_or_pd(_mm_and_pd(turned, _mm_sub_pd(za, zb)),
                                 _mm_andnot_pd(turned, _mm_sub_pd(zb, za)));
    const __m128d d =
        _mm_or_pd(_mm_and_pd(turned, _mm_sub_pd(a, b)), _mm_andnot_pd(turned, _mm_sub_pd(b, a)));
    const __m128d length = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(dz, dz), _mm_mul_pd(d, d)));
    return _mm_and_pd(_mm_div_pd(dz, length), _mm_cmpgt_pd(length, _mm_setzero_pd()));
}
#endif

// The approximate upward normal: X slope between the two corners named for X, Y slope between
// the two named for Y.
void Normal(const TPoint& xa, const TPoint& xb, const TPoint& ya, const TPoint& yb, float n[3]) {
#if defined(__SSE2__)
    // Both slopes at once, each in the same steps as Slope: a square root and a division for the
    // two, which the facets of a large relief mostly wait for.
    const __m128 s = _mm_cvtpd_ps(SlopesOf(_mm_setr_pd(xa.x, ya.y), _mm_setr_pd(xb.x, yb.y),
                                           _mm_setr_pd(xa.z, ya.z), _mm_setr_pd(xb.z, yb.z)));
    const float sx = _mm_cvtss_f32(s), sy = _mm_cvtss_f32(_mm_shuffle_ps(s, s, 1));
#else
    const float sx = Slope(xa.x, xa.z, xb.x, xb.z), sy = Slope(ya.y, ya.z, yb.y, yb.z);
#endif
    const float nz2 = 1.0f - sx * sx - sy * sy;
    n[0] = -sx;
    n[1] = -sy;
    n[2] = nz2 > 0 ? std::sqrt(nz2) : 0.0f;
}

// The normals of the seam passes' facets, made in place for the records [from, to) once their
// corners are written: each as Normal makes it from the corners its triangle was given (X slope
// from the second and third, Y slope from the first and second), in the same steps, so that
// they are the same to the bit; the square roots and divisions of many facets in a row keep the
// processor's dividers busy instead of waiting for each in turn.
#if defined(__SSE2__)
// The four values a facet's two slopes are taken from, each as doubles for X and for Y: the
// corners' places (a, b) and heights (za, zb), from the record's corners a (floats 3-5), b
// (6-8) and c (9-11): a = (b.x, a.y), b = (c.x, b.y), za = (b.z, a.z), zb = (c.z, b.z).
struct TSlopeInputs {
    __m128 aZb, bZa; // (a, zb) and (b, za) as floats
    explicit TSlopeInputs(const char* record) {
        const __m128 l = _mm_loadu_ps(reinterpret_cast<const float*>(record + 16)); // ay az bx by
        const __m128 h = _mm_loadu_ps(reinterpret_cast<const float*>(record + 32)); // bz cx cy cz
        aZb = _mm_shuffle_ps(l, h, _MM_SHUFFLE(0, 3, 0, 2));                        // bx ay cz bz
        const __m128 q = _mm_shuffle_ps(h, l, _MM_SHUFFLE(1, 3, 0, 1));             // cx bz by az
        bZa = _mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 1, 2, 0));                        // cx by bz az
    }
};

// The normal from the slopes (sx, sy) in the two low lanes: (-sx, -sy, nz) into the record.
inline void StoreNormal(char* record, __m128 s) {
    const __m128 squares = _mm_mul_ps(s, s);
    const __m128 nz2 = _mm_sub_ss(_mm_sub_ss(_mm_set_ss(1.0f), squares),
                                  _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(1, 1, 1, 1)));
    const __m128 nz = _mm_and_ps(_mm_sqrt_ss(nz2), _mm_cmpgt_ss(nz2, _mm_setzero_ps()));
    const __m128 n = _mm_xor_ps(s, _mm_set1_ps(-0.0f));
    _mm_storel_pi(reinterpret_cast<__m64*>(record), n);
    _mm_store_ss(reinterpret_cast<float*>(record + 8), nz);
}

void SeamNormalsNarrow(char* from, char* to) {
    for (char* r = from; r < to; r += kStlFacetBytes) {
        const TSlopeInputs in(r);
        const __m128d slope = SlopesOf(_mm_cvtps_pd(in.aZb), _mm_cvtps_pd(in.bZa),
                                       _mm_cvtps_pd(_mm_movehl_ps(in.bZa, in.bZa)),
                                       _mm_cvtps_pd(_mm_movehl_ps(in.aZb, in.aZb)));
        StoreNormal(r, _mm_cvtpd_ps(slope));
    }
}

#if defined(__x86_64__)
// Four slopes at once, each in the same steps as Slope, from the four values of each lane as
// floats.
[[gnu::target("avx2")]] inline __m128 SlopesWide(__m128 af, __m128 bf, __m128 zaf, __m128 zbf) {
    const __m256d a = _mm256_cvtps_pd(af), b = _mm256_cvtps_pd(bf), za = _mm256_cvtps_pd(zaf),
                  zb = _mm256_cvtps_pd(zbf);
    const __m256d turned = _mm256_cmp_pd(b, a, _CMP_LT_OQ);
    const __m256d dz = _mm256_blendv_pd(_mm256_sub_pd(zb, za), _mm256_sub_pd(za, zb), turned);
    const __m256d d = _mm256_blendv_pd(_mm256_sub_pd(b, a), _mm256_sub_pd(a, b), turned);
    const __m256d length =
        _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dz, dz), _mm256_mul_pd(d, d)));
    const __m256d slope = _mm256_and_pd(_mm256_div_pd(dz, length),
                                        _mm256_cmp_pd(length, _mm256_setzero_pd(), _CMP_GT_OQ));
    return _mm256_cvtpd_ps(slope);
}

// Two facets a step in the wider vectors of a processor that has them.
[[gnu::target("avx2")]] void SeamNormalsWide(char* from, char* to) {
    char* r = from;
    for (; to - r >= ptrdiff_t(2 * kStlFacetBytes); r += 2 * kStlFacetBytes) {
        const TSlopeInputs first(r), second(r + kStlFacetBytes);
        // sx sy of the first, then of the second
        const __m128 s =
            SlopesWide(_mm_movelh_ps(first.aZb, second.aZb), _mm_movelh_ps(first.bZa, second.bZa),
                       _mm_movehl_ps(second.bZa, first.bZa), _mm_movehl_ps(second.aZb, first.aZb));
        StoreNormal(r, s);
        StoreNormal(r + kStlFacetBytes, _mm_movehl_ps(s, s));
    }
    SeamNormalsNarrow(r, to);
}
#endif
#endif

void SeamNormals(char* from, char* to) {
#if defined(__SSE2__) && defined(__x86_64__)
    if (host::ProcessorHas(host::TInstructions::Avx2)) return SeamNormalsWide(from, to);
#endif
#if defined(__SSE2__)
    SeamNormalsNarrow(from, to);
#else
    for (char* r = from; r < to; r += kStlFacetBytes) {
        TPoint a, b, c;
        std::memcpy(&a, r + 12, 12), std::memcpy(&b, r + 24, 12), std::memcpy(&c, r + 36, 12);
        float n[3];
        Normal(b, c, a, b, n);
        std::memcpy(r, n, 12);
    }
#endif
}

// What the CAD form's corners are made from: X of every column, Y of every row, and the heights
// as the place makes them.
struct TQuadPlaces {
    const TGridLines& lines;
    const TGridPlace& place;
};

// One record: the normal, the three corners and the attribute.
void PutFacet(char* record, const float n[3], const TPoint& a, const TPoint& b, const TPoint& c) {
    std::memcpy(record, n, 12);
    std::memcpy(record + 12, &a, 12);
    std::memcpy(record + 24, &b, 12);
    std::memcpy(record + 36, &c, 12);
    record[48] = record[49] = 0;
}

// The two facets of each quad of q[0, count), TL-BR-TR then TL-BL-BR, into the records from
// `to`: the first's normal from the slopes of the top edge (X) and the right edge (Y), the
// second's from those of the bottom edge (X) and the left edge (Y).
void QuadFacetsNarrow(const TMeshQuad* q, size_t count, char* to, const TQuadPlaces& p) {
    for (size_t i = 0; i < count; ++i, to += 2 * kStlFacetBytes) {
        const TMeshQuad& k = q[i];
        const float x0 = p.lines.x[size_t(k.c0)], x1 = p.lines.x[size_t(k.c1)],
                    y0 = p.lines.y[size_t(k.r0)], y1 = p.lines.y[size_t(k.r1)];
        const TPoint tl{x0, y0, p.place.Z(k.z00)}, tr{x1, y0, p.place.Z(k.z01)},
            bl{x0, y1, p.place.Z(k.z10)}, br{x1, y1, p.place.Z(k.z11)};
        float n[3];
        Normal(tl, tr, tr, br, n);
        PutFacet(to, n, tl, br, tr);
        Normal(bl, br, tl, bl, n);
        PutFacet(to + kStlFacetBytes, n, tl, bl, br);
    }
}

#if defined(__SSE2__) && defined(__x86_64__)
// The same with the four heights made at once and the four slopes of a quad's two normals in
// one step, in the same steps as Normal's, so that they are the same to the bit.
[[gnu::target("avx2")]] void QuadFacetsWide(const TMeshQuad* q, size_t count, char* to,
                                            const TQuadPlaces& p) {
    static_assert(offsetof(TMeshQuad, z01) == offsetof(TMeshQuad, z00) + 4 &&
                  offsetof(TMeshQuad, z10) == offsetof(TMeshQuad, z00) + 8 &&
                  offsetof(TMeshQuad, z11) == offsetof(TMeshQuad, z00) + 12);
    // The heights in the same steps as TGridPlace::Z.
    const __m256d scale = _mm256_set1_pd(p.place.zs), offset = _mm256_set1_pd(p.place.zOffset);
    const float *xs = p.lines.x.data(), *ys = p.lines.y.data();
    for (size_t i = 0; i < count; ++i, to += 2 * kStlFacetBytes) {
        const TMeshQuad& k = q[i];
        const float x0 = xs[k.c0], x1 = xs[k.c1], y0 = ys[k.r0], y1 = ys[k.r1];
        const __m128i steps = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&k.z00));
        const __m128 z = _mm256_cvtpd_ps(_mm256_add_pd( // tl tr bl br
            _mm256_mul_pd(_mm256_cvtepi32_pd(steps), scale), offset));
        // Lanes: the first facet's X and Y slopes, then the second's.
        const __m128 a = _mm_setr_ps(x0, y0, x0, y0), b = _mm_setr_ps(x1, y1, x1, y1);
        const __m128 s = SlopesWide(a, b, _mm_shuffle_ps(z, z, _MM_SHUFFLE(0, 2, 1, 0)),
                                    _mm_shuffle_ps(z, z, _MM_SHUFFLE(2, 3, 3, 1)));
        // Each corner as x y z and a fourth lane that the next store covers.
        const __m128 cross = _mm_setr_ps(x1, y0, x0, y1);
        const __m128 tl = _mm_shuffle_ps(a, z, _MM_SHUFFLE(0, 0, 1, 0)),
                     br = _mm_shuffle_ps(b, z, _MM_SHUFFLE(3, 3, 1, 0)),
                     tr = _mm_shuffle_ps(cross, z, _MM_SHUFFLE(1, 1, 1, 0)),
                     bl = _mm_shuffle_ps(cross, z, _MM_SHUFFLE(2, 2, 3, 2));
        const auto put = [](char* at, __m128 v) { _mm_storeu_ps(reinterpret_cast<float*>(at), v); };
        char* second = to + kStlFacetBytes;
        StoreNormal(to, s);
        put(to + 12, tl), put(to + 24, br), put(to + 36, tr);
        StoreNormal(second, _mm_movehl_ps(s, s));
        put(second + 12, tl), put(second + 24, bl);
        // The last corner exactly, so that nothing is written past the record.
        _mm_storel_pi(reinterpret_cast<__m64*>(second + 36), br);
        _mm_store_ss(reinterpret_cast<float*>(second + 44), _mm_movehl_ps(br, br));
        to[48] = to[49] = second[48] = second[49] = 0;
    }
}
#endif

void QuadFacets(const TMeshQuad* q, size_t count, char* to, const TQuadPlaces& p) {
#if defined(__SSE2__) && defined(__x86_64__)
    if (host::ProcessorHas(host::TInstructions::Avx2)) return QuadFacetsWide(q, count, to, p);
#endif
    QuadFacetsNarrow(q, count, to, p);
}

class TMeshOutput {
  public:
    TMeshOutput(TMeshForm form, const TReliefGrid& grid, const TMeshWatch& watch)
        : form_(form), grid_(grid), place_(grid.Header), watch_(watch), lines_(grid.Header) {}

    bool Begin(std::string_view fileName) {
        if (!out_.CreateKept(fileName)) return false;
        const TReliefHeader& h = grid_.Header;
        if (form_ == TMeshForm::Dxf) {
            Pair("999", h.Description.view());
            Pair("999", SizeLine(h));
            Pair("0", "SECTION");
            Pair("2", "ENTITIES");
        } else {
            char head[kStlHeaderBytes] = {};
            std::string text = "TLV: " + std::string(h.Description.view());
            text.resize(std::min(text.size(), kStlHeaderText));
            std::memcpy(head, text.data(), text.size());
            out_.Write(head, sizeof head);
            countAt_ = out_.Position();
            const uint32_t zero = 0;
            out_.Write(&zero, 4);
        }
        return true;
    }

    // A triangle of the seam passes: X slope from its second and third corners, Y slope from its
    // first and second. Only its corners are written here; SeamNormals makes the normals of a
    // run of them before the run goes to the writer.
    void Triangle(const TPoint& a, const TPoint& b, const TPoint& c) { PutCorners(a, b, c); }
    void Face(const TPoint& p1, const TPoint& p2, const TPoint& p3, const TPoint& p4) {
        out_.Write("0\r\n3DFACE\r\n8\r\nRelief\r\n");
        const TPoint* corners[4] = {&p1, &p2, &p3, &p4};
        for (int i = 0; i < 4; ++i) {
            const char digit = char('0' + i);
            Pair(std::string("1") + digit, Fixed4(corners[i]->x));
            Pair(std::string("2") + digit, Fixed4(corners[i]->y));
            Pair(std::string("3") + digit, Fixed4(corners[i]->z));
        }
        ++faces_;
    }

    // The quad as the direct forms write it. The CAD form's quads are kept until a run of them
    // is made at once; their facets are counted at once.
    void Quad(const TMeshQuad& q) {
        if (form_ == TMeshForm::Dxf) {
            Face(place_.At(q.c0, q.r0, q.z00), place_.At(q.c1, q.r0, q.z01),
                 place_.At(q.c1, q.r1, q.z11), place_.At(q.c0, q.r1, q.z10));
            return;
        }
        pending_[pendingCount_++] = q;
        faces_ += 2;
        if (pendingCount_ == pending_.size()) PutQuads();
    }

    // A run that did not finish leaves no file: one of the name stays as it was.
    TMeshError End(bool finished) {
        if (!finished) {
            out_.Close(false);
            return TMeshError::Cancelled;
        }
        if (form_ == TMeshForm::Dxf) {
            Pair("0", "ENDSEC");
            Pair("0", "EOF");
        } else {
            PutQuads();
            FlushFacets();
            const uint32_t count = uint32_t(faces_);
            out_.WriteAt(countAt_, &count, 4);
        }
        return out_.Close() ? TMeshError::None : TMeshError::WriteFailed;
    }

    void Report() {
        if (watch_.Faces) watch_.Faces(faces_);
    }
    const TGridPlace& Place() const { return place_; }
    const TGridLines& Lines() const { return lines_; }
    int64_t Faces() const { return faces_; }

  private:
    void Pair(std::string_view code, std::string_view value) {
        out_.Write(code);
        out_.Write("\r\n");
        out_.Write(value);
        out_.Write("\r\n");
    }
    static std::string SizeLine(const TReliefHeader& h) {
        return std::to_string(h.Columns) + "Pkte. x " + std::to_string(h.Rows) + "Pkte. / " +
               Fixed4(double(h.Columns) * h.PitchX) + "mm x " + Fixed4(double(h.Rows) * h.PitchY) +
               "mm";
    }
    // The facets are made in place in the writer's buffer, a run of them at a time: copied in
    // one record at a time, the writer's bookkeeping cost more than the facet, and copied in a
    // block at a time, the copy alone took a tenth of the export.
    void PutQuads() {
        if (pendingCount_ == 0) return;
        const size_t bytes = 2 * kStlFacetBytes * pendingCount_;
        if (size_t(end_ - at_) < bytes) NextRun();
        QuadFacets(pending_.data(), pendingCount_, at_, {lines_, place_});
        at_ += bytes;
        pendingCount_ = 0;
    }
    // The next record with its corners and attribute written; its normal is left to the caller.
    char* PutCorners(const TPoint& a, const TPoint& b, const TPoint& c) {
        if (at_ == end_) NextRun();
        char* record = at_;
        std::memcpy(record + 12, &a, 12);
        std::memcpy(record + 24, &b, 12);
        std::memcpy(record + 36, &c, 12);
        record[48] = record[49] = 0;
        at_ += kStlFacetBytes;
        ++faces_;
        return record;
    }
    // Hands the run's facets to the writer and takes room for the next.
    void NextRun() {
        FlushFacets();
        run_ = at_ = out_.Room(kRunBytes);
        end_ = at_ + kRunBytes;
    }
    void FlushFacets() {
        if (at_ == run_) return;
        if (form_ == TMeshForm::StlConnected || form_ == TMeshForm::StlClosed)
            SeamNormals(run_, at_);
        out_.Commit(size_t(at_ - run_));
        run_ = at_ = end_ = nullptr;
    }
    // A run's records stay near at hand for their normals.
    static constexpr size_t kRunBytes = kStlFacetBytes * 256;
    static_assert(sizeof(TPoint) == 12);
    // The CAD form's quads not yet made: as many as fill a run.
    std::array<TMeshQuad, kRunBytes / (2 * kStlFacetBytes)> pending_;
    size_t pendingCount_ = 0;

    TMeshForm form_;
    const TReliefGrid& grid_;
    TGridPlace place_;
    const TMeshWatch& watch_;
    TExchangeWriter out_;
    int64_t countAt_ = 0, faces_ = 0;
    // The run of facets being made in the writer's room: its start, the next record, its end.
    char *run_ = nullptr, *at_ = nullptr, *end_ = nullptr;
    TGridLines lines_;
};

// Whether a point of z[from, to) lies further than the limit from its plane height
// add + plane[dc], or is empty.
bool PartOff(const int16_t* z, const double* plane, int64_t from, int64_t to, double add,
             double limit) {
    bool off = false;
    for (int64_t dc = from; dc < to; ++dc)
        off |= (std::fabs(add + plane[dc] - z[dc]) > limit) | IsEmpty(z[dc]);
    return off;
}

#if defined(__SSE2__)
// The range of plane minus grid height over parts of a row, and their lowest grid height, taken
// four points a step. |d| > limit for some point exactly when the range reaches past +-limit.
struct TRowSpread {
    __m128d hi0 = _mm_setzero_pd(), hi1 = hi0, lo0 = hi0, lo1 = hi0;
    __m128i low = _mm_set1_epi16(INT16_MAX);

    // The points z[from, to), at least four, with plane heights add + plane[dc]; the last step
    // takes the part's last four points, some of them again.
    void Take(const int16_t* z, const double* plane, int64_t from, int64_t to, double add) {
        const __m128d a = _mm_set1_pd(add);
        const auto step = [&](int64_t dc) {
            const __m128i z16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(z + dc));
            low = _mm_min_epi16(low, z16);
            const __m128i z32 = _mm_srai_epi32(_mm_unpacklo_epi16(z16, z16), 16);
            const __m128d za = _mm_cvtepi32_pd(z32);
            const __m128d zb = _mm_cvtepi32_pd(_mm_shuffle_epi32(z32, 0xEE));
            const __m128d da = _mm_sub_pd(_mm_add_pd(a, _mm_loadu_pd(plane + dc)), za);
            const __m128d db = _mm_sub_pd(_mm_add_pd(a, _mm_loadu_pd(plane + dc + 2)), zb);
            hi0 = _mm_max_pd(hi0, da), lo0 = _mm_min_pd(lo0, da);
            hi1 = _mm_max_pd(hi1, db), lo1 = _mm_min_pd(lo1, db);
        };
        int64_t dc = from;
        for (; dc + 4 <= to; dc += 4) step(dc);
        if (dc < to) step(to - 4);
    }
    bool Off(double limit) const {
        const __m128d hi = _mm_max_pd(hi0, hi1), lo = _mm_min_pd(lo0, lo1);
        const __m128d out =
            _mm_or_pd(_mm_cmpgt_pd(hi, _mm_set1_pd(limit)), _mm_cmplt_pd(lo, _mm_set1_pd(-limit)));
        const __m128i empty = _mm_cmpgt_epi16(_mm_set1_epi16(kEmptyReliefHeight + 1), low);
        return (_mm_movemask_pd(out) | _mm_movemask_epi8(empty)) != 0;
    }
};
#endif

#if defined(__SSE2__)
// TRowSpread in single precision, four points a step: half the work of the double sums, but each
// difference may be off by a few thousandths of a step, so it decides only where the range stays
// clear of the limit by more than that.
struct TRowSpreadF {
    __m128 hi = _mm_set1_ps(-INFINITY), lo = _mm_set1_ps(INFINITY);
    __m128i low = _mm_set1_epi16(INT16_MAX);

    // The points z[from, to) with plane heights add + (offset + u[dc] x slope), their u = dc / w
    // in single precision; parts of fewer than four points one by one.
    void Take(const int16_t* z, const float* u, int64_t from, int64_t to, float add, float offset,
              float slope) {
        if (to - from < 4) {
            for (int64_t dc = from; dc < to; ++dc) {
                const __m128 d = _mm_set_ss(add + (offset + u[dc] * slope) - float(z[dc]));
                hi = _mm_max_ss(hi, d), lo = _mm_min_ss(lo, d);
                low = _mm_min_epi16(low, _mm_set1_epi16(z[dc]));
            }
            return;
        }
        const __m128 a = _mm_set1_ps(add), o = _mm_set1_ps(offset), m = _mm_set1_ps(slope);
        // The differences of the four points from dc, their heights in the lanes' high halves.
        const auto differences = [&](__m128i z32, int64_t dc) {
            const __m128 zf = _mm_cvtepi32_ps(_mm_srai_epi32(z32, 16));
            const __m128 plane = _mm_add_ps(o, _mm_mul_ps(_mm_loadu_ps(u + dc), m));
            return _mm_sub_ps(_mm_add_ps(a, plane), zf);
        };
        const auto step = [&](int64_t dc) {
            const __m128i z16 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(z + dc));
            low = _mm_min_epi16(low, z16);
            const __m128 d = differences(_mm_unpacklo_epi16(z16, z16), dc);
            hi = _mm_max_ps(hi, d), lo = _mm_min_ps(lo, d);
        };
        // Eight points a step while they last: one load and one lowest for the eight, and the
        // loop's own count taken half as often.
        int64_t dc = from;
        for (; dc + 8 <= to; dc += 8) {
            const __m128i z16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + dc));
            low = _mm_min_epi16(low, z16);
            const __m128 d0 = differences(_mm_unpacklo_epi16(z16, z16), dc),
                         d1 = differences(_mm_unpackhi_epi16(z16, z16), dc + 4);
            hi = _mm_max_ps(hi, _mm_max_ps(d0, d1)), lo = _mm_min_ps(lo, _mm_min_ps(d0, d1));
        }
        if (dc + 4 <= to) step(dc), dc += 4;
        if (dc < to) step(to - 4);
    }
    // 1: some point is off, 0: none is, -1: too near the limit to tell.
    int Off(double limit) const {
        const __m128i empty = _mm_cmpgt_epi16(_mm_set1_epi16(kEmptyReliefHeight + 1), low);
        if (_mm_movemask_epi8(empty) != 0) return 1;
        __m128 h = _mm_max_ps(hi, _mm_movehl_ps(hi, hi)), l = _mm_min_ps(lo, _mm_movehl_ps(lo, lo));
        h = _mm_max_ss(h, _mm_shuffle_ps(h, h, 1)), l = _mm_min_ss(l, _mm_shuffle_ps(l, l, 1));
        const double high = _mm_cvtss_f32(h), least = _mm_cvtss_f32(l);
        if (high > limit + kMargin || least < -limit - kMargin) return 1;
        if (high <= limit - kMargin && least >= -limit + kMargin) return 0;
        return -1;
    }
    // Far more than the single precision sums of heights below 2^16 and their differences
    // below 2^17 can stray.
    static constexpr double kMargin = 1.0 / 8;
};
#endif

// Whether a point of the row z[0, count) lies further than the limit from its plane height (left
// of split base + left[dc], from split on right[dc] + across), or is empty.
bool RowOff(const int16_t* z, const double* left, const double* right, int64_t split, int64_t count,
            double base, double across, double limit) {
#if defined(__SSE2__)
    TRowSpread spread;
    bool off = false;
    if (split >= 4)
        spread.Take(z, left, 0, split, base);
    else
        off = PartOff(z, left, 0, split, base, limit);
    if (count - split >= 4)
        spread.Take(z, right, split, count, across);
    else
        off = off || PartOff(z, right, split, count, across, limit);
    return off || spread.Off(limit);
#else
    return PartOff(z, left, 0, split, base, limit) ||
           PartOff(z, right, split, count, across, limit);
#endif
}

// The grid in tiles of 8 x 8 points, each with a plane of its own (through its top left point,
// its slopes in eighths of a step per point taken from its corners) and the range of its points'
// heights about that plane, in eighths of a step, made in one pass over the grid. A rectangle's
// plane differs from a tile's by a plane, whose extremes over a stretch of points lie at its
// corners: with the tile's range it bounds the distance of every point the two share without
// reading one. A tile with an empty point, or heights too far apart for the eighths, has no range.
class TTileSpreads {
  public:
    static constexpr int32_t kSide = 8;
    struct TTile {
        int16_t z0, kx, ky; // the plane: z0 + (kx x dc + ky x dr) / 8
        int16_t low, high;  // eighths of a step; low > high: no range
    };

    // Each row of tiles is kept field by field, padded with tiles without a range to a whole
    // number of vector steps and one more, so that tiles are taken four at a time.
    static constexpr int32_t kStep = 4;
    // One array for all fields, so that it is asked for in large pages, left unset: a row of
    // tiles is set whole, padding included, when it is made, and never read before.
    explicit TTileSpreads(const TReliefGrid& grid)
        : grid_(grid), columns_(int32_t(grid.Header.Columns) / kSide),
          rows_(int32_t(grid.Header.Rows) / kSide),
          stride_((columns_ + kStep - 1) / kStep * kStep + kStep),
          fields_(TLargeAllocator<int16_t>().allocate(5 * Tiles()), TFreeFields{5 * Tiles()}) {}
    enum : size_t { kZ0, kKx, kKy, kLow, kHigh };
    // A field of the tiles of a row of tiles, from its first.
    const int16_t* Field(size_t field, int32_t tr) const {
        return fields_.get() + (field * size_t(rows_) + size_t(tr)) * size_t(stride_);
    }

    // Makes the tiles down to the one holding the row, if not made yet. The blocks are meshed
    // row of blocks by row, so the tiles are made just before they are asked for, while they and
    // the grid's rows they were made from are still near at hand.
    void Reach(int32_t row) {
        std::array<const int16_t*, kSide> at{};
        for (; made_ < std::min(row / kSide + 1, rows_); ++made_) {
            for (int32_t dr = 0; dr < kSide; ++dr)
                at[size_t(dr)] = grid_.Rows[size_t(made_ * kSide + dr)].data();
            const size_t n = size_t(stride_) * size_t(rows_);
#if defined(__SSE2__)
            // Eight tiles at a time; the last few from a copy of their points, padded, made aside.
            for (int32_t tc = 0; tc < columns_; tc += kGroup) {
                const int32_t count = std::min(kGroup, columns_ - tc);
                int16_t* f = fields_.get() + size_t(made_) * size_t(stride_) + size_t(tc);
                if (count == kGroup) {
                    MakeGroup(at, tc * kSide, f, n, ranges_);
                } else {
                    std::array<const int16_t*, kSide> padded{};
                    for (int32_t dr = 0; dr < kSide; ++dr) {
                        int16_t* to = tail_[size_t(dr)].data();
                        std::memcpy(to, at[size_t(dr)] + tc * kSide,
                                    sizeof(int16_t) * size_t(count * kSide));
                        std::fill(to + count * kSide, to + kGroup * kSide, int16_t(0));
                        padded[size_t(dr)] = to;
                    }
                    std::array<int16_t, 5 * kGroup> made;
                    MakeGroup(padded, 0, made.data(), kGroup, ranges_);
                    for (size_t field = kZ0; field <= kHigh; ++field)
                        for (size_t i = 0; i < size_t(count); ++i)
                            f[field * n + i] = made[field * kGroup + i];
                }
            }
#else
            for (int32_t tc = 0; tc < columns_; ++tc) {
                const TTile t = Make(at, tc * kSide);
                int16_t* f = fields_.get() + size_t(made_) * size_t(stride_) + size_t(tc);
                f[kZ0 * n] = t.z0, f[kKx * n] = t.kx, f[kKy * n] = t.ky;
                f[kLow * n] = t.low, f[kHigh * n] = t.high;
            }
#endif
            // The padding past the last tile: tiles without a range.
            int16_t* pad = fields_.get() + size_t(made_) * size_t(stride_);
            for (size_t field = kZ0; field <= kHigh; ++field)
                std::fill(pad + field * n + size_t(columns_), pad + field * n + size_t(stride_),
                          field == kLow    ? int16_t(INT16_MAX)
                          : field == kHigh ? int16_t(INT16_MIN)
                                           : int16_t(0));
        }
    }
    int32_t Columns() const {
        return columns_;
    }
    int32_t Rows() const {
        return rows_;
    }

  private:
    // Slopes beyond this many eighths could take the plane's heights out of 16 bits.
    static constexpr int32_t kSteepest = 2000;
    // Heights further than this from the tile's first would leave 16 bits once made eighths.
    static constexpr int32_t kFurthest = 4095;

#if !defined(__SSE2__)
    static TTile Make(const std::array<const int16_t*, kSide>& row, int32_t c) {
        constexpr int32_t e = kSide - 1;
        const int32_t z0 = row[0][c];
        const int32_t dx = row[0][c + e] - z0 + row[e][c + e] - row[e][c];
        const int32_t dy = row[e][c] - z0 + row[e][c + e] - row[0][c + e];
        // The slopes in eighths, rounded: 8 x d / (2 x 7).
        const auto eighths = [](int32_t d) { return (8 * d + (d < 0 ? -e : e)) / (2 * e); };
        const int32_t kx = eighths(dx), ky = eighths(dy);
        TTile t{int16_t(z0), 0, 0, INT16_MAX, INT16_MIN};
        if (std::abs(kx) > kSteepest || std::abs(ky) > kSteepest) return t;
        t.kx = int16_t(kx), t.ky = int16_t(ky);
        int32_t zLow, zHigh, low, high;
        zLow = low = INT32_MAX, zHigh = high = INT32_MIN;
        for (int32_t dr = 0; dr < kSide; ++dr)
            for (int32_t dc = 0; dc < kSide; ++dc) {
                const int32_t z = row[size_t(dr)][c + dc];
                const int32_t r = std::clamp(8 * (z - z0) - (kx * dc + ky * dr), -32768, 32767);
                zLow = std::min(zLow, z), zHigh = std::max(zHigh, z);
                low = std::min(low, r), high = std::max(high, r);
            }
        if (IsEmpty(zLow) || zHigh - z0 > kFurthest || z0 - zLow > kFurthest) return t;
        if (low <= INT16_MIN || high >= INT16_MAX) return t;
        t.low = int16_t(low), t.high = int16_t(high);
        return t;
    }

#endif

#if defined(__SSE2__)
    static constexpr int32_t kGroup = 8;
    // Tiles tc .. tc + 7 (columns c .. c + 63) as Make makes each, into the fields z0, kx, ky,
    // low and high from f, n apart: eight points a step, a point's height about the tile's plane in
    // eighths, 8 (z - z0) - plane, saturated, so that a range that reaches the ends of 16 bits is
    // not taken; the slopes, the lowest and highest of each tile and what they leave without a
    // range taken for the eight tiles at once, tile i in lane i.
    // The lowest and highest heights of each tile of a group and of its heights about its
    // plane, tile i in lane i, from the planes' first heights and slopes, tile i in lane i.
    struct TGroupRanges {
        __m128i zLow, zHigh, low, high;
    };
    using TRowStarts = std::array<const int16_t*, kSide>;
    using TGroupRangesRoutine = TGroupRanges (*)(const TRowStarts& row, int32_t c, __m128i z0,
                                                 __m128i kx, __m128i ky);
    static void MakeGroup(const TRowStarts& row, int32_t c, int16_t* f, size_t n,
                          TGroupRangesRoutine ranges) {
        constexpr int32_t e = kSide - 1;
        using TLanes = std::array<__m128i, kGroup>;
        const auto load = [&](int32_t dr, int32_t i) {
            return _mm_loadu_si128(
                reinterpret_cast<const __m128i*>(row[size_t(dr)] + c + i * kSide));
        };
        // Lane i: the first (last) point of v[i].
        const auto firsts = [](const TLanes& v, bool last) {
            const auto u16 = last ? _mm_unpackhi_epi16 : _mm_unpacklo_epi16;
            const auto u32 = last ? _mm_unpackhi_epi32 : _mm_unpacklo_epi32;
            const auto u64 = last ? _mm_unpackhi_epi64 : _mm_unpacklo_epi64;
            return u64(u32(u16(v[0], v[1]), u16(v[2], v[3])),
                       u32(u16(v[4], v[5]), u16(v[6], v[7])));
        };
        TLanes top, bottom;
        for (int32_t i = 0; i < kGroup; ++i)
            top[size_t(i)] = load(0, i), bottom[size_t(i)] = load(e, i);
        const __m128i tl = firsts(top, false), tr = firsts(top, true), bl = firsts(bottom, false),
                      br = firsts(bottom, true);
        // The slopes in eighths, rounded: 8 x d / (2 x 7), in 32 bits; the quotient of numbers
        // below 2^21 in single precision lies at least 1/14 from a whole number unless it is one,
        // far more than it can stray, so that cut to a whole number it is the division's.
        const auto widen = [](__m128i v, bool high) {
            return _mm_srai_epi32(high ? _mm_unpackhi_epi16(v, v) : _mm_unpacklo_epi16(v, v), 16);
        };
        const auto eighths = [&](__m128i a0, __m128i a1, __m128i b0, __m128i b1, bool high,
                                 __m128i& steep) {
            const __m128i d = _mm_add_epi32(_mm_sub_epi32(widen(a1, high), widen(a0, high)),
                                            _mm_sub_epi32(widen(b1, high), widen(b0, high)));
            const __m128 df = _mm_cvtepi32_ps(d);
            const __m128 half =
                _mm_or_ps(_mm_and_ps(df, _mm_set1_ps(-0.0f)), _mm_set1_ps(float(e)));
            const __m128i k = _mm_cvttps_epi32(_mm_div_ps(
                _mm_add_ps(_mm_mul_ps(df, _mm_set1_ps(8)), half), _mm_set1_ps(float(2 * e))));
            const __m128i limit = _mm_set1_epi32(kSteepest);
            steep = _mm_or_si128(
                steep, _mm_or_si128(_mm_cmpgt_epi32(k, limit),
                                    _mm_cmplt_epi32(k, _mm_sub_epi32(_mm_setzero_si128(), limit))));
            return k;
        };
        __m128i steepLo = _mm_setzero_si128(), steepHi = steepLo;
        const __m128i kxLo = eighths(tl, tr, bl, br, false, steepLo),
                      kxHi = eighths(tl, tr, bl, br, true, steepHi);
        const __m128i kyLo = eighths(tl, bl, tr, br, false, steepLo),
                      kyHi = eighths(tl, bl, tr, br, true, steepHi);
        const __m128i steep = _mm_packs_epi32(steepLo, steepHi);
        // A steep tile keeps slopes of 0, as Make leaves it.
        const __m128i kx = _mm_andnot_si128(steep, _mm_packs_epi32(kxLo, kxHi)),
                      ky = _mm_andnot_si128(steep, _mm_packs_epi32(kyLo, kyHi));
        const auto [zLow, zHigh, low, high] = ranges(row, c, tl, kx, ky);
        // No range: an empty point, heights too far from the first for the eighths, or a range
        // that reaches the ends of 16 bits.
        const __m128i furthest = _mm_set1_epi16(kFurthest);
        const __m128i none = _mm_or_si128(
            _mm_or_si128(steep, _mm_cmpgt_epi16(_mm_set1_epi16(kEmptyReliefHeight + 1), zLow)),
            _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi16(_mm_subs_epi16(zHigh, tl), furthest),
                                      _mm_cmpgt_epi16(_mm_subs_epi16(tl, zLow), furthest)),
                         _mm_or_si128(_mm_cmpeq_epi16(low, _mm_set1_epi16(INT16_MIN)),
                                      _mm_cmpeq_epi16(high, _mm_set1_epi16(INT16_MAX)))));
        const auto pick = [&](__m128i a, int16_t b) {
            return _mm_or_si128(_mm_andnot_si128(none, a), _mm_and_si128(none, _mm_set1_epi16(b)));
        };
        const auto store = [&](size_t field, __m128i v) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(f + field * n), v);
        };
        store(kZ0, tl), store(kKx, kx), store(kKy, ky);
        store(kLow, pick(low, INT16_MAX)), store(kHigh, pick(high, INT16_MIN));
    }
    // Eight points a step, one tile after the other, each tile's lanes folded into one.
    static TGroupRanges GroupRanges(const TRowStarts& row, int32_t c, __m128i z0, __m128i kx,
                                    __m128i ky) {
        using TLanes = std::array<__m128i, kGroup>;
        // Lane i: the least (most) of v[i]'s lanes, halves taken against halves.
        const auto fold = [](const TLanes& v, auto pick) {
            const auto both = [&](auto lo, auto hi, __m128i a, __m128i b) {
                return pick(lo(a, b), hi(a, b));
            };
            const auto u16 = [&](__m128i a, __m128i b) {
                return both(_mm_unpacklo_epi16, _mm_unpackhi_epi16, a, b);
            };
            const auto u32 = [&](__m128i a, __m128i b) {
                return both(_mm_unpacklo_epi32, _mm_unpackhi_epi32, a, b);
            };
            return both(_mm_unpacklo_epi64, _mm_unpackhi_epi64,
                        u32(u16(v[0], v[1]), u16(v[2], v[3])),
                        u32(u16(v[4], v[5]), u16(v[6], v[7])));
        };
        const auto least = [](__m128i a, __m128i b) { return _mm_min_epi16(a, b); };
        const auto most = [](__m128i a, __m128i b) { return _mm_max_epi16(a, b); };
        alignas(16) std::array<int16_t, kGroup> kxs, kys, z0s;
        _mm_store_si128(reinterpret_cast<__m128i*>(kxs.data()), kx);
        _mm_store_si128(reinterpret_cast<__m128i*>(kys.data()), ky);
        _mm_store_si128(reinterpret_cast<__m128i*>(z0s.data()), z0);
        TLanes zl, zh, rl, rh;
        for (int32_t i = 0; i < kGroup; ++i) {
            const __m128i first = _mm_set1_epi16(z0s[size_t(i)]);
            __m128i plane = _mm_mullo_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7),
                                            _mm_set1_epi16(kxs[size_t(i)]));
            const __m128i down = _mm_set1_epi16(kys[size_t(i)]);
            __m128i l = _mm_set1_epi16(INT16_MAX), h = _mm_set1_epi16(INT16_MIN), pl = l, ph = h;
            for (int32_t dr = 0; dr < kSide; ++dr) {
                const __m128i z = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(row[size_t(dr)] + c + i * kSide));
                l = _mm_min_epi16(l, z), h = _mm_max_epi16(h, z);
                const __m128i r = _mm_subs_epi16(_mm_slli_epi16(_mm_sub_epi16(z, first), 3), plane);
                pl = _mm_min_epi16(pl, r), ph = _mm_max_epi16(ph, r);
                plane = _mm_add_epi16(plane, down);
            }
            zl[size_t(i)] = l, zh[size_t(i)] = h, rl[size_t(i)] = pl, rh[size_t(i)] = ph;
        }
        return {fold(zl, least), fold(zh, most), fold(rl, least), fold(rh, most)};
    }
#if defined(__x86_64__)
    // GroupRanges sixteen points a step, two tiles side by side, for a processor with the wider
    // vectors: the same sums and the same least and most of each tile, taken in another order.
    // Tiles 2p and 2p + 1 lie in the low and high halves of the p-th vector; the halves are
    // folded within themselves, the last fold pairs the low half with the high one, which leaves
    // the tiles in the order 0 2 4 6 1 3 5 7, put back in order by one shuffle.
    [[gnu::target("avx2")]] static TGroupRanges
    GroupRangesWide(const TRowStarts& row, int32_t c, __m128i z0, __m128i kx, __m128i ky) {
        const __m256i z0s = _mm256_broadcastsi128_si256(z0), kxs = _mm256_broadcastsi128_si256(kx),
                      kys = _mm256_broadcastsi128_si256(ky);
        // Word 2p of a group's lanes in every lane of the low half, word 2p + 1 in the high.
        const __m256i pair = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, //
                                              2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3);
        const __m256i ramp = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
        std::array<__m256i, kGroup / 2> zl, zh, rl, rh;
        for (int32_t p = 0; p < kGroup / 2; ++p) {
            const __m256i take = _mm256_add_epi8(pair, _mm256_set1_epi8(char(4 * p)));
            const __m256i first = _mm256_shuffle_epi8(z0s, take),
                          down = _mm256_shuffle_epi8(kys, take);
            __m256i plane = _mm256_mullo_epi16(ramp, _mm256_shuffle_epi8(kxs, take));
            __m256i l = _mm256_set1_epi16(INT16_MAX), h = _mm256_set1_epi16(INT16_MIN), pl = l,
                    ph = h;
            for (int32_t dr = 0; dr < kSide; ++dr) {
                const __m256i z = _mm256_loadu_si256(
                    reinterpret_cast<const __m256i*>(row[size_t(dr)] + c + 2 * p * kSide));
                l = _mm256_min_epi16(l, z), h = _mm256_max_epi16(h, z);
                const __m256i r =
                    _mm256_subs_epi16(_mm256_slli_epi16(_mm256_sub_epi16(z, first), 3), plane);
                pl = _mm256_min_epi16(pl, r), ph = _mm256_max_epi16(ph, r);
                plane = _mm256_add_epi16(plane, down);
            }
            zl[size_t(p)] = l, zh[size_t(p)] = h, rl[size_t(p)] = pl, rh[size_t(p)] = ph;
        }
        return {FoldWide(zl, false), FoldWide(zh, true), FoldWide(rl, false), FoldWide(rh, true)};
    }
    [[gnu::target("avx2")]] static __m256i PickWide(__m256i a, __m256i b, bool most) {
        return most ? _mm256_max_epi16(a, b) : _mm256_min_epi16(a, b);
    }
    [[gnu::target("avx2")]] static __m128i FoldWide(const std::array<__m256i, kGroup / 2>& v,
                                                    bool most) {
        const __m256i x = PickWide(_mm256_unpacklo_epi16(v[0], v[1]),
                                   _mm256_unpackhi_epi16(v[0], v[1]), most),
                      y = PickWide(_mm256_unpacklo_epi16(v[2], v[3]),
                                   _mm256_unpackhi_epi16(v[2], v[3]), most);
        const __m256i u = PickWide(_mm256_unpacklo_epi32(x, y), _mm256_unpackhi_epi32(x, y), most);
        const __m128i a = _mm256_castsi256_si128(u), b = _mm256_extracti128_si256(u, 1);
        const __m128i lo = _mm_unpacklo_epi64(a, b), hi = _mm_unpackhi_epi64(a, b);
        const __m128i folded = most ? _mm_max_epi16(lo, hi) : _mm_min_epi16(lo, hi);
        return _mm_shuffle_epi8(
            folded, _mm_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15));
    }
#endif
    static TGroupRangesRoutine PickGroupRanges() {
#if defined(__x86_64__)
        if (host::ProcessorHas(host::TInstructions::Avx2)) return GroupRangesWide;
#endif
        return GroupRanges;
    }
    TGroupRangesRoutine ranges_ = PickGroupRanges();
    // Copies of the last tiles' rows, padded to a whole group.
    std::array<std::array<int16_t, kGroup * kSide>, kSide> tail_{};
#endif
    const TReliefGrid& grid_;
    int32_t columns_, rows_, stride_;
    size_t Tiles() const {
        return size_t(stride_) * size_t(rows_);
    }
    struct TFreeFields {
        size_t count;
        void operator()(int16_t* p) const { TLargeAllocator<int16_t>().deallocate(p, count); }
    };
    std::unique_ptr<int16_t[], TFreeFields> fields_;
    int32_t made_ = 0; // the rows of tiles made
};

// The corner height and differences a quad's plane heights are summed from.
struct TPlaneSums {
    explicit TPlaneSums(const TMeshQuad& q)
        : z00(q.z00), d01(q.z01 - q.z00), d11(q.z11 - q.z01), d10(q.z10 - q.z00),
          d1110(q.z11 - q.z10) {}
    double z00, d01, d11, d10, d1110;
};

// A rectangle of grid points, columns ca - cb and rows ra - rb, all included.
struct TStretch {
    int32_t ca, cb, ra, rb;
};

// A rectangle's two planes, the one right of the diagonal (upper) and the one left of it (lower),
// as heights at the rectangle's top left point (c0, r0) and rises per column and per row; its
// width and height in intervals, which its diagonal runs across.
struct TRectanglePlanes {
    double z;
    std::array<double, 2> column, row; // upper, lower
    int32_t c0, r0, w, h;
};

#if defined(__SSE2__)
// The tiles of one row of tiles that a rectangle reaches, told four at a time. With the tile's
// plane t (z0 + (kx dc + ky dr) / 8, about which its points lie within low / 8 .. high / 8) the
// difference of a rectangle's plane and the tile's is a plane whose extremes over the part of the
// stretch the two share where that plane holds lie at that part's corners: the stretch's corners
// on its side of the diagonal and, where the diagonal crosses the stretch, the two places it
// crosses its edges (where the two planes meet). The distances of the points from the rectangle's
// plane lie within those extremes less the points' middle, widened by half their span. The sums
// are taken in single precision, with a margin of a quarter of a step, far more than such sums of
// heights below 2^18 can stray; the places the diagonal crosses are found in double, as
// fractions of the edges they lie on.
class TTileRow {
  public:
    // upperFrom: the first column of the stretch's top row on or right of the diagonal (the
    // upper plane reaches every stretch that ends there or right of it); lowerTo: that of its
    // bottom row (the lower plane reaches every stretch that starts left of it); both counted
    // from the rectangle's left column.
    TTileRow(const TTileSpreads& tiles, int32_t tr, const TRectanglePlanes& p, int32_t ra,
             int32_t rb, int32_t c1, int64_t upperFrom, int64_t lowerTo)
        : z0_(tiles.Field(TTileSpreads::kZ0, tr)), kx_(tiles.Field(TTileSpreads::kKx, tr)),
          ky_(tiles.Field(TTileSpreads::kKy, tr)), low_(tiles.Field(TTileSpreads::kLow, tr)),
          high_(tiles.Field(TTileSpreads::kHigh, tr)) {
        constexpr int32_t side = TTileSpreads::kSide;
        const double dr = ra - p.r0;
        baseU_ = _mm_set1_ps(float(p.z + dr * p.row[0]));
        baseL_ = _mm_set1_ps(float(p.z + dr * p.row[1]));
        columnU_ = _mm_set1_ps(float(p.column[0])), columnL_ = _mm_set1_ps(float(p.column[1]));
        rowU_ = _mm_set1_ps(float(p.row[0])), rowL_ = _mm_set1_ps(float(p.row[1]));
        tall_ = _mm_set1_ps(float(rb - ra)), down_ = _mm_set1_ps(float(ra - tr * side));
        c0_ = _mm_set1_ps(float(p.c0));
        c1_ = _mm_set1_ps(float(c1));
        // Whole columns of a grid (below 2^16) and places up to one past them: exact in single
        // precision.
        upperFrom_ = _mm_set1_ps(float(std::min<int64_t>(upperFrom, c1 - p.c0 + 1)));
        lowerTo_ = _mm_set1_ps(float(std::min<int64_t>(lowerTo, c1 - p.c0 + 1)));
        // Where the diagonal crosses the stretch's top and bottom rows (columns from the
        // rectangle's left), and its rows per column.
        top_ = double(ra - p.r0) * p.w / p.h, bottom_ = double(rb - p.r0) * p.w / p.h;
        steep_ = double(p.h) / p.w, first_ = ra - p.r0;
    }

    // Tiles tc .. tc + 3 (those up to last): whether one has every point off, and the mask of
    // those that cannot be told.
    std::pair<bool, int> Tell(int32_t tc, int32_t last, double limit) const {
        constexpr float side = TTileSpreads::kSide;
        const auto field = [&](const int16_t* f) {
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(f + tc));
            return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16));
        };
        const __m128i lowI = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(low_ + tc)),
                      highI = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(high_ + tc));
        const __m128 kx = _mm_mul_ps(field(kx_), _mm_set1_ps(0.125f)),
                     ky = _mm_mul_ps(field(ky_), _mm_set1_ps(0.125f));
        const __m128 low = field(low_), high = field(high_);
        const __m128 first = _mm_mul_ps(_mm_add_ps(_mm_set1_ps(float(tc)), _mm_setr_ps(0, 1, 2, 3)),
                                        _mm_set1_ps(side));
        const __m128 ca = _mm_max_ps(c0_, first),
                     cb = _mm_min_ps(c1_, _mm_add_ps(first, _mm_set1_ps(side - 1)));
        const __m128 dc = _mm_sub_ps(ca, c0_), wide = _mm_sub_ps(cb, ca);
        const __m128 tile =
            _mm_add_ps(_mm_add_ps(field(z0_), _mm_mul_ps(_mm_sub_ps(ca, first), kx)),
                       _mm_add_ps(_mm_mul_ps(down_, ky),
                                  _mm_mul_ps(_mm_add_ps(low, high), _mm_set1_ps(0.0625f))));
        const __m128 pointsHalf = _mm_mul_ps(_mm_sub_ps(high, low), _mm_set1_ps(0.0625f));
        // Each plane less the tile's middle at the stretch's corners.
        struct TCorners {
            __m128 tl, tr, bl, br;
        };
        const auto corners = [&](__m128 base, __m128 column, __m128 row) {
            const __m128 across = _mm_mul_ps(_mm_sub_ps(column, kx), wide),
                         down = _mm_mul_ps(_mm_sub_ps(row, ky), tall_);
            const __m128 tl = _mm_sub_ps(_mm_add_ps(base, _mm_mul_ps(dc, column)), tile);
            const __m128 tr = _mm_add_ps(tl, across);
            return TCorners{tl, tr, _mm_add_ps(tl, down), _mm_add_ps(tr, down)};
        };
        const TCorners upper = corners(baseU_, columnU_, rowU_),
                       lower = corners(baseL_, columnL_, rowL_);
        // The corners on or right of the diagonal: a column at or past the first such of its row.
        const __m128 right = _mm_sub_ps(cb, c0_);
        const __m128 tlU = _mm_cmpge_ps(dc, upperFrom_), trU = _mm_cmpge_ps(right, upperFrom_),
                     blU = _mm_cmpge_ps(dc, lowerTo_), brU = _mm_cmpge_ps(right, lowerTo_);
        const auto pick = [](__m128 use, __m128 a, __m128 b) {
            return _mm_or_ps(_mm_and_ps(use, a), _mm_andnot_ps(use, b));
        };
        const __m128 up = _mm_set1_ps(INFINITY), down = _mm_set1_ps(-INFINITY);
        __m128 lo, hi;
        // First each plane at all four corners of a stretch it reaches (the upper one where the
        // top right corner lies on or right of the diagonal, the lower one where the bottom left
        // lies left of it): that tells most tiles.
        const auto least = [](const TCorners& k) {
            return _mm_min_ps(_mm_min_ps(k.tl, k.tr), _mm_min_ps(k.bl, k.br));
        };
        const auto most = [](const TCorners& k) {
            return _mm_max_ps(_mm_max_ps(k.tl, k.tr), _mm_max_ps(k.bl, k.br));
        };
        const __m128 lowerIn = _mm_andnot_ps(blU, all_);
        lo = _mm_min_ps(pick(trU, least(upper), up), pick(lowerIn, least(lower), up));
        hi = _mm_max_ps(pick(trU, most(upper), down), pick(lowerIn, most(lower), down));
        const __m128 inner = _mm_set1_ps(float(limit - kMargin)),
                     outer = _mm_set1_ps(float(limit + kMargin));
        const __m128 zero = _mm_setzero_ps();
        const int usable = ~_mm_movemask_ps(_mm_castsi128_ps(_mm_unpacklo_epi16(
                               _mm_cmpgt_epi16(lowI, highI), _mm_cmpgt_epi16(lowI, highI)))) &
                           15;
        const int valid = (1 << std::min(TTileSpreads::kStep, last - tc + 1)) - 1;
        const auto tell = [&](__m128 least, __m128 most) {
            least = _mm_sub_ps(least, pointsHalf), most = _mm_add_ps(most, pointsHalf);
            const int off = _mm_movemask_ps(
                _mm_or_ps(_mm_cmpgt_ps(least, outer), _mm_cmplt_ps(most, _mm_sub_ps(zero, outer))));
            const int near = _mm_movemask_ps(
                _mm_or_ps(_mm_cmpgt_ps(most, inner), _mm_cmplt_ps(least, _mm_sub_ps(zero, inner))));
            return std::pair{off & usable & valid, (near | ~usable) & valid};
        };
        auto [off, near] = tell(lo, hi);
        // The diagonal crosses the stretch where its top right corner lies on or right of it and
        // its bottom left one left of it: there each plane is taken again only where it holds,
        // at its own corners and the two places the diagonal crosses the edges, for the tiles
        // the first look could not tell.
        const __m128 crossed = _mm_andnot_ps(blU, trU);
        if ((off != 0) | ((near & usable & _mm_movemask_ps(crossed)) == 0)) return {off != 0, near};
        // The first place on the top edge when the top left corner lies left of the diagonal,
        // else on the left edge; the second on the bottom edge when the bottom right corner lies
        // right of it, else on the right edge; each as the fraction of its edge.
        const auto offset = [](double at, __m128 from) {
            const __m128d a = _mm_set1_pd(at);
            return _mm_movelh_ps(
                _mm_cvtpd_ps(_mm_sub_pd(a, _mm_cvtps_pd(from))),
                _mm_cvtpd_ps(_mm_sub_pd(a, _mm_cvtps_pd(_mm_movehl_ps(from, from)))));
        };
        const auto rowsAt = [&](__m128 column) {
            const __m128d s = _mm_set1_pd(steep_), f = _mm_set1_pd(first_);
            const __m128d l = _mm_sub_pd(_mm_mul_pd(_mm_cvtps_pd(column), s), f),
                          h = _mm_sub_pd(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(column, column)), s),
                                         f);
            return _mm_movelh_ps(_mm_cvtpd_ps(l), _mm_cvtpd_ps(h));
        };
        // A fraction of an edge without length, or a place just past its end, is held to the edge.
        const auto fraction = [](__m128 part, __m128 length) {
            return _mm_max_ps(_mm_min_ps(_mm_div_ps(part, length), _mm_set1_ps(1)),
                              _mm_setzero_ps());
        };
        const __m128 sTop = fraction(offset(top_, dc), wide),
                     sBottom = fraction(offset(bottom_, dc), wide),
                     sLeft = fraction(rowsAt(dc), tall_), sRight = fraction(rowsAt(right), tall_);
        const auto along = [](__m128 a, __m128 b, __m128 s) {
            return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), s));
        };
        const auto crossings = [&](const TCorners& k) {
            return std::pair{pick(tlU, along(k.tl, k.bl, sLeft), along(k.tl, k.tr, sTop)),
                             pick(brU, along(k.bl, k.br, sBottom), along(k.tr, k.br, sRight))};
        };
        const auto [upperFirst, upperSecond] = crossings(upper);
        const auto [lowerFirst, lowerSecond] = crossings(lower);
        const __m128 looseLo = lo, looseHi = hi;
        // Each corner from the plane on its side of the diagonal. The two planes meet on the
        // diagonal: both values of each place are taken for both.
        lo = hi = pick(tlU, upper.tl, lower.tl);
        for (const __m128 value :
             {pick(trU, upper.tr, lower.tr), pick(blU, upper.bl, lower.bl),
              pick(brU, upper.br, lower.br), upperFirst, upperSecond, lowerFirst, lowerSecond})
            lo = _mm_min_ps(lo, value), hi = _mm_max_ps(hi, value);
        std::tie(off, near) = tell(pick(crossed, lo, looseLo), pick(crossed, hi, looseHi));
        return {off != 0, near};
    }

  private:
    static constexpr double kMargin = 0.25;
    const int16_t *z0_, *kx_, *ky_, *low_, *high_;
    double top_, bottom_, steep_, first_;
    const __m128 all_ = _mm_castsi128_ps(_mm_set1_epi32(-1));
    __m128 baseU_, baseL_, columnU_, columnL_, rowU_, rowL_, tall_, down_, c0_, c1_, upperFrom_,
        lowerTo_;
};
#endif

// The adaptive subdivision of blocks into quads that are flat within the tolerance, each handed
// to emit(const TMeshQuad&) as it is found: a parameter of the type, so that the call is made
// directly for every quad.
template <class TEmit> class TMesher {
  public:
    TMesher(const TReliefGrid& grid, float tolerance, TEmit& emit)
        : grid_(grid), rows_(grid.Header.Rows), columns_(grid.Header.Columns), emit_(emit),
          tiles_(grid) {
        // Half the tolerance, in steps: the seam passes may move a quad's edges by as much again.
        limit_ = double(tolerance) / double(grid.Header.ZStep) / 2;
        for (int64_t w = 1; w < kSmall; ++w) {
            for (int64_t dc = 0; dc <= w; ++dc)
                small_[size_t(w)][size_t(dc)] = double(dc) / double(w);
            for (int64_t h = 1; h < kSmall; ++h)
                for (int64_t dr = 0, split = 0; dr <= h; ++dr) {
                    while (split * h < dr * w) ++split;
                    smallSplits_[size_t(w)][size_t(h)][size_t(dr)] = int8_t(split);
                }
        }
        for (int64_t w = 1; w < kSmall; ++w)
            for (int64_t dc = 0; dc < kSmall; ++dc) {
                const int64_t column = std::min(dc, w);
                lanesU_[size_t(w)][size_t(dc)] = small_[size_t(w)][size_t(column)];
                past_[size_t(w)][size_t(dc)] = dc > w ? int16_t(-1) : int16_t(0);
                for (int64_t h = 1; h < kSmall; ++h)
                    lanesH_[size_t(w)][size_t(h)][size_t(dc)] = double(column * h);
            }
    }

    void Block(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
        c1 = std::min(c1, columns_ - 1);
        r1 = std::min(r1, rows_ - 1);
        if (c1 <= c0 || r1 <= r0) return;
        if (Try(c0, r0, c1, r1)) return;
        Split(c0, r0, c1, r1, lastEdges_);
    }

  private:
    int32_t H(int32_t c, int32_t r) const { return grid_.Rows[size_t(r)][size_t(c)]; }

    TMeshQuad Quad(int32_t c0, int32_t r0, int32_t c1, int32_t r1) const {
        return {c0, r0, c1, r1, H(c0, r0), H(c1, r0), H(c0, r1), H(c1, r1)};
    }

    // Every grid point of the rectangle within the limit of the two triangles TL-BR-TR and
    // TL-BL-BR; a rectangle with an empty point is never flat. The answer does not depend on the
    // order the points are taken in, so the rows where a curved surface strays furthest come
    // first: the middle row, then every eighth, then the others; a rectangle that is not flat is
    // then mostly told by a row or two. Each point's plane height is the same sum as the
    // point's own would be: the parts that do not change from row to row (u x (z11 - z10) left
    // of the diagonal, z00 + u x (z01 - z00) right of it) are taken once per rectangle.
    bool Flat(const TMeshQuad& q) {
        if (IsEmpty(q.z00) || IsEmpty(q.z01) || IsEmpty(q.z10) || IsEmpty(q.z11)) return false;
        const int64_t w = q.c1 - q.c0, h = q.r1 - q.r0;
        // A single cell's points are its corners, which lie on its planes: each 0 from them.
        if (w == 1 && h == 1) return !(0.0 > limit_);
        if (w < kTiny && h < kTiny) {
#if defined(__SSE2__) && defined(__x86_64__)
            lastEdges_ = wide_ ? TinyOffWide(q, w, h) : TinyOff(q, w, h);
#else
            lastEdges_ = TinyOff(q, w, h);
#endif
            return lastEdges_ == 0;
        }
        if (w < kSmall && h < kSmall) {
#if defined(__SSE2__) && defined(__x86_64__)
            if (wide_) {
                lastEdges_ = SmallOffWide(q, w, h);
                return lastEdges_ == 0;
            }
#endif
            return SmallFlat(q, w, h);
        }
        return LargeFlat(q, w, h);
    }

    // Flat for the rectangles of 16 intervals and more a side, few but long to test: out of
    // line, so that the tests of the many small ones do not pay for its registers.
    [[gnu::noinline]] bool LargeFlat(const TMeshQuad& q, int64_t w, int64_t h) {
        const int32_t c0 = q.c0, r0 = q.r0, c1 = q.c1, r1 = q.r1;
        const std::vector<double>& u = Across(across_, w);
        const TPlaneSums sums(q);
        const double z00 = sums.z00, d01 = sums.d01, d11 = sums.d11, d10 = sums.d10,
                     d1110 = sums.d1110;
        // The double sums' row-independent parts, made when a row must be taken in double.
        bool exact = false;
        const auto exactParts = [&] {
            if (exact) return;
            exact = true;
            left_.resize(size_t(w) + 1);
            right_.resize(size_t(w) + 1);
            for (size_t dc = 0; dc <= size_t(w); ++dc) {
                left_[dc] = u[dc] * d1110;
                right_[dc] = z00 + u[dc] * d01;
            }
        };
#if defined(__SSE2__)
        const float* uF = Across(acrossF_, w).data();
        const float z00F = float(z00), d1110F = float(d1110), d01F = float(d01);
        // The row's points from..to - 1 in single precision, split: the row's first column on or
        // right of the diagonal.
        const auto takeF = [&](TRowSpreadF& spread, const int16_t* z, int64_t from, int64_t to,
                               int64_t split, double base, double across) {
            const int64_t at = std::clamp(split, from, to);
            if (at > from) spread.Take(z, uF, from, at, float(base), 0, d1110F);
            if (to > at) spread.Take(z, uF, at, to, float(across), z00F, d01F);
        };
#endif
        // split: the first column on or right of the diagonal, dc x h >= dr x w.
        const auto rowOff = [&](int64_t dr, int64_t split) {
            const int16_t* z = grid_.Rows[size_t(r0 + dr)].data() + c0;
            const double v = double(dr) / double(h);
            const double base = z00 + v * d10, across = v * d11;
#if defined(__SSE2__)
            // The single precision sums first; the row is taken again in double only where they
            // cannot tell.
            TRowSpreadF spread;
            takeF(spread, z, 0, w + 1, split, base, across);
            const int off = spread.Off(limit_);
            if (off >= 0) return off == 1;
#endif
            exactParts();
            return RowOff(z, left_.data(), right_.data(), split, w + 1, base, across, limit_);
        };
        const auto splitAt = [&](int64_t dr) { return (dr * w + h - 1) / h; };
        // One point in double, as the rows take it: whether it lies further than the limit from
        // its plane height, or is empty.
        const auto pointOff = [&](int64_t dr, int64_t dc) {
            const int16_t z = grid_.Rows[size_t(r0 + dr)][size_t(c0 + dc)];
            const double v = double(dr) / double(h);
            const double d = dc * h < dr * w ? z00 + v * d10 + u[size_t(dc)] * d1110 - z
                                             : v * d11 + (z00 + u[size_t(dc)] * d01) - z;
            return std::fabs(d) > limit_ || IsEmpty(z);
        };
        const int64_t middle = h / 2;
        // The middle point first: where a rectangle is curved it mostly strays furthest there,
        // and one point off tells as surely as its row.
        if (pointOff(middle, w / 2) || rowOff(middle, splitAt(middle))) return false;
        // The tiles the rectangle touches: most are told by their ranges; the points of the
        // others are taken one by one, as the rows would take them.
        const auto exactOff = [&](const TStretch& t) {
            exactParts();
            const int64_t from = t.ca - c0, count = t.cb - t.ca + 1;
            for (int64_t dr = t.ra - r0; dr <= t.rb - r0; ++dr) {
                const int16_t* z = grid_.Rows[size_t(r0 + dr)].data() + t.ca;
                const double v = double(dr) / double(h);
                const int64_t split = std::clamp<int64_t>(splitAt(dr) - from, 0, count);
                if (RowOff(z, left_.data() + from, right_.data() + from, split, count,
                           z00 + v * d10, v * d11, limit_))
                    return true;
            }
            return false;
        };
        // A stretch's points in single precision sums, told in one at the end, and again in
        // double only where they cannot tell.
        const auto stretchOff = [&](const TStretch& t) {
#if defined(__SSE2__)
            const int64_t from = t.ca - c0, to = t.cb - c0 + 1;
            TRowSpreadF spread;
            int64_t split = splitAt(t.ra - r0);
            for (int64_t dr = t.ra - r0; dr <= t.rb - r0; ++dr) {
                while (split * h < dr * w) ++split;
                const int16_t* z = grid_.Rows[size_t(r0 + dr)].data() + c0;
                const double v = double(dr) / double(h);
                takeF(spread, z, from, to, split, z00 + v * d10, v * d11);
            }
            const int off = spread.Off(limit_);
            if (off >= 0) return off == 1;
#endif
            return exactOff(t);
        };
        // The undecided stretches undecided_[0, count): whether a point of them is off.
        // Stretches side by side on the same rows are taken as one, so that the points are taken
        // in long runs. The rows of a stretch lie apart in memory, where the processor does not
        // look ahead by itself: those of the stretch after next are asked for while one is taken.
        const auto undecidedOff = [&](size_t count) {
            size_t runs = 0;
            for (size_t i = 0; i < count; ++i) {
                const TStretch& t = undecided_[i];
                TStretch& last = undecided_[runs - (runs > 0)];
                if (runs > 0 && last.ra == t.ra && last.rb == t.rb && last.cb + 1 == t.ca)
                    last.cb = t.cb;
                else
                    undecided_[runs++] = t;
            }
            const auto fetch = [&](size_t i) {
                if (i < runs) Fetch(undecided_[i]);
            };
            fetch(0), fetch(1);
            for (size_t i = 0; i < runs; ++i) {
                fetch(i + 2);
                if (stretchOff(undecided_[i])) return true;
            }
            return false;
        };
#if defined(__SSE2__)
        const TRectanglePlanes planes{z00,
                                      {d01 / double(w), d1110 / double(w)},
                                      {d11 / double(h), d10 / double(h)},
                                      c0,
                                      r0,
                                      int32_t(w),
                                      int32_t(h)};
        constexpr int32_t side = TTileSpreads::kSide;
        tiles_.Reach(r1);
        const int32_t tc0 = c0 / side, tc1 = c1 / side;
        if (undecided_.size() < size_t(tc1 - tc0 + 1)) undecided_.resize(size_t(tc1 - tc0 + 1));
        // Row of tiles by row, the undecided stretches of each taken before the next row of tiles
        // is told, so that a rectangle that is not flat is mostly told before all its tiles are.
        for (int32_t tr = r0 / side; tr <= r1 / side; ++tr) {
            const int32_t ra = std::max(r0, tr * side), rb = std::min(r1, tr * side + side - 1);
            const auto stretchOf = [&](int32_t tc) {
                return TStretch{std::max(c0, tc * side), std::min(c1, tc * side + side - 1), ra,
                                rb};
            };
            size_t undecided = 0;
            if (tr >= tiles_.Rows()) {
                for (int32_t tc = tc0; tc <= tc1; ++tc) undecided_[undecided++] = stretchOf(tc);
            } else {
                const TTileRow row(tiles_, tr, planes, ra, rb, c1, splitAt(ra - r0),
                                   splitAt(rb - r0));
                for (int32_t tc = tc0; tc <= tc1; tc += TTileSpreads::kStep) {
                    const auto [off, unsure] = row.Tell(tc, tc1, limit_);
                    if (off) return false;
                    for (int bits = unsure; bits != 0; bits &= bits - 1)
                        undecided_[undecided++] = stretchOf(tc + std::countr_zero(unsigned(bits)));
                }
            }
            if (undecidedOff(undecided)) return false;
        }
        return true;
#else
        undecided_.assign(1, TStretch{c0, c1, r0, r1});
        return !undecidedOff(1);
#endif
    }

    // Whether a rectangle of at most 3 x 3 intervals, the most tested by far, has a point off
    // or empty (0: flat), and which of its edges hold one: four columns taken alike in every
    // row, without a branch on the points. The columns past the width repeat the last one (its
    // u of 1, its side of the diagonal), which leaves the answer as it is.
    static constexpr int64_t kTiny = 4;
    int TinyOff(const TMeshQuad& q, int64_t w, int64_t h) const {
        const TPlaneSums sums(q);
        const double z00 = sums.z00, d01 = sums.d01, d11 = sums.d11, d10 = sums.d10,
                     d1110 = sums.d1110;
        const double* u = lanesU_[size_t(w)].data();
        const double* v = small_[size_t(h)].data();
#if defined(__SSE2__)
        const __m128d u01 = _mm_loadu_pd(u), u23 = _mm_loadu_pd(u + 2);
        const __m128d left01 = _mm_mul_pd(u01, _mm_set1_pd(d1110)),
                      left23 = _mm_mul_pd(u23, _mm_set1_pd(d1110));
        const __m128d right01 = _mm_add_pd(_mm_set1_pd(z00), _mm_mul_pd(u01, _mm_set1_pd(d01))),
                      right23 = _mm_add_pd(_mm_set1_pd(z00), _mm_mul_pd(u23, _mm_set1_pd(d01)));
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(INT64_MAX));
        const __m128d limit = _mm_set1_pd(limit_), empty = _mm_set1_pd(kEmptyReliefHeight);
        const double* columnsH = lanesH_[size_t(w)][size_t(h)].data();
        const __m128d h01 = _mm_loadu_pd(columnsH), h23 = _mm_loadu_pd(columnsH + 2);
        const int64_t third = std::min<int64_t>(2, w), fourth = std::min<int64_t>(3, w);
        int off = 0, top = 0, row = 0;
        for (int64_t dr = 0; dr <= h; ++dr) {
            const int16_t* z = grid_.Rows[size_t(q.r0 + dr)].data() + q.c0;
            const __m128d zs01 = _mm_cvtepi32_pd(_mm_setr_epi32(z[0], z[1], 0, 0)),
                          zs23 = _mm_cvtepi32_pd(_mm_setr_epi32(z[third], z[fourth], 0, 0));
            const __m128d base = _mm_set1_pd(z00 + v[dr] * d10), across = _mm_set1_pd(v[dr] * d11);
            const __m128d diagonal = _mm_set1_pd(double(dr * w));
            const auto lanes = [&](__m128d left, __m128d right, __m128d zs, __m128d columns) {
                const __m128d l = _mm_sub_pd(_mm_add_pd(base, left), zs);
                const __m128d r = _mm_sub_pd(_mm_add_pd(across, right), zs);
                const __m128d pick = _mm_cmplt_pd(columns, diagonal);
                const __m128d d = _mm_or_pd(_mm_and_pd(pick, l), _mm_andnot_pd(pick, r));
                return _mm_movemask_pd(_mm_or_pd(_mm_cmpgt_pd(_mm_and_pd(d, magnitude), limit),
                                                 _mm_cmple_pd(zs, empty)));
            };
            row = lanes(left01, right01, zs01, h01) | lanes(left23, right23, zs23, h23) << 2;
            off |= row;
            if (dr == 0) top = row;
        }
        return TinyEdges(off, top, row);
#else
        bool off = false;
        int32_t lowest = INT32_MAX;
        for (int64_t dr = 0; dr <= h; ++dr) {
            const int16_t* z = grid_.Rows[size_t(q.r0 + dr)].data() + q.c0;
            const double base = z00 + v[dr] * d10, across = v[dr] * d11;
            for (int64_t dc = 0; dc < kTiny; ++dc) {
                const int32_t zc = z[std::min(dc, w)];
                lowest = std::min(lowest, zc);
                const double d =
                    dc * h < dr * w ? base + u[dc] * d1110 - zc : across + (z00 + u[dc] * d01) - zc;
                off |= std::fabs(d) > limit_;
            }
        }
        // The edges are not told here.
        return off || IsEmpty(lowest) ? kTinyOff : 0;
#endif
    }

    // What TinyOff and SmallOffWide tell: whether some point is off or empty, and which edges
    // hold one.
    enum : int { kTinyOff = 1, kTopOff = 2, kBottomOff = 4, kLeftOff = 8, kRightOff = 16 };
    // From the masks of the columns (bit 0 the left edge, bit `last` the right one) off in some
    // row, in the top row and in the bottom row.
    static int TinyEdges(int off, int top, int bottom, int64_t last = kTiny - 1) {
        if (off == 0) return 0;
        return kTinyOff | (top != 0 ? kTopOff : 0) | (bottom != 0 ? kBottomOff : 0) |
               (off & 1 ? kLeftOff : 0) | (off >> last & 1 ? kRightOff : 0);
    }

#if defined(__SSE2__) && defined(__x86_64__)
    // TinyOff with a row's four columns in one step, in the same steps as TinyOff's, where
    // the processor has AVX2.
    [[gnu::target("avx2")]] int TinyOffWide(const TMeshQuad& q, int64_t w, int64_t h) const {
        const TPlaneSums sums(q);
        const double z00 = sums.z00, d01 = sums.d01, d11 = sums.d11, d10 = sums.d10,
                     d1110 = sums.d1110;
        const double* u = lanesU_[size_t(w)].data();
        const double* v = small_[size_t(h)].data();
        const __m256d across4 = _mm256_loadu_pd(u);
        const __m256d left = _mm256_mul_pd(across4, _mm256_set1_pd(d1110));
        const __m256d right =
            _mm256_add_pd(_mm256_set1_pd(z00), _mm256_mul_pd(across4, _mm256_set1_pd(d01)));
        const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
        const __m256d limit = _mm256_set1_pd(limit_), empty = _mm256_set1_pd(kEmptyReliefHeight);
        const __m256d columnsH = _mm256_loadu_pd(lanesH_[size_t(w)][size_t(h)].data());
        const int64_t third = std::min<int64_t>(2, w), fourth = std::min<int64_t>(3, w);
        int off = 0, top = 0, row = 0;
        for (int64_t dr = 0; dr <= h; ++dr) {
            const int16_t* z = grid_.Rows[size_t(q.r0 + dr)].data() + q.c0;
            const __m256d zs = _mm256_cvtepi32_pd(_mm_setr_epi32(z[0], z[1], z[third], z[fourth]));
            const __m256d base = _mm256_set1_pd(z00 + v[dr] * d10),
                          across = _mm256_set1_pd(v[dr] * d11);
            const __m256d l = _mm256_sub_pd(_mm256_add_pd(base, left), zs);
            const __m256d r = _mm256_sub_pd(_mm256_add_pd(across, right), zs);
            const __m256d d = _mm256_blendv_pd(
                r, l, _mm256_cmp_pd(columnsH, _mm256_set1_pd(double(dr * w)), _CMP_LT_OQ));
            row = _mm256_movemask_pd(
                _mm256_or_pd(_mm256_cmp_pd(_mm256_and_pd(d, magnitude), limit, _CMP_GT_OQ),
                             _mm256_cmp_pd(zs, empty, _CMP_LE_OQ)));
            off |= row;
            if (dr == 0) top = row;
        }
        return TinyEdges(off, top, row);
    }

    // TinyOff for the small rectangles where the processor has AVX2, in the same steps as
    // SmallFlat's: up to sixteen columns, four a step, taken alike in every row without a
    // branch on the points (the columns past the width repeat the last one). Every row is taken,
    // not only until a point is found off: the edges found holding one spare the tests of the
    // halves that share them, which SmallFlat's early answer cannot tell.
    [[gnu::target("avx2")]] int SmallOffWide(const TMeshQuad& q, int64_t w, int64_t h) const {
        const TPlaneSums sums(q);
        const double z00 = sums.z00, d01 = sums.d01, d11 = sums.d11, d10 = sums.d10,
                     d1110 = sums.d1110;
        const double* u = lanesU_[size_t(w)].data();
        const double* v = small_[size_t(h)].data();
        // Vectors of four columns that hold the w + 1 points.
        const int64_t groups = (w + 4) / 4;
        __m256d left[4], right[4], columnsH[4];
        for (int64_t k = 0; k < groups; ++k) {
            const __m256d across4 = _mm256_loadu_pd(u + 4 * k);
            left[k] = _mm256_mul_pd(across4, _mm256_set1_pd(d1110));
            right[k] =
                _mm256_add_pd(_mm256_set1_pd(z00), _mm256_mul_pd(across4, _mm256_set1_pd(d01)));
            columnsH[k] = _mm256_loadu_pd(lanesH_[size_t(w)][size_t(h)].data() + 4 * k);
        }
        const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
        const __m256d limit = _mm256_set1_pd(limit_);
        const __m128i emptyAbove = _mm_set1_epi16(kEmptyReliefHeight + 1);
        // The row's points, the columns past the width made the last one's; a row that ends
        // within sixteen points is copied first.
        const bool inside = q.c0 + kSmall <= columns_;
        const __m256i past =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(past_[size_t(w)].data()));
        int off = 0, top = 0, row = 0;
        for (int64_t dr = 0; dr <= h; ++dr) {
            const int16_t* at = grid_.Rows[size_t(q.r0 + dr)].data() + q.c0;
            __m256i z16;
            if (inside) {
                z16 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            } else {
                alignas(32) int16_t copy[kSmall] = {};
                std::memcpy(copy, at, sizeof(int16_t) * size_t(w + 1));
                z16 = _mm256_load_si256(reinterpret_cast<const __m256i*>(copy));
            }
            z16 = _mm256_blendv_epi8(z16, _mm256_set1_epi16(at[w]), past);
            const __m128i low = _mm256_castsi256_si128(z16),
                          high = _mm256_extracti128_si256(z16, 1);
            const int empty = _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpgt_epi16(emptyAbove, low),
                                                                _mm_cmpgt_epi16(emptyAbove, high)));
            const __m256d base = _mm256_set1_pd(z00 + v[dr] * d10),
                          across = _mm256_set1_pd(v[dr] * d11),
                          diagonal = _mm256_set1_pd(double(dr * w));
            row = 0;
            for (int64_t k = 0; k < groups; ++k) {
                const __m128i part = k < 2 ? low : high;
                const __m256d zs = _mm256_cvtepi32_pd(
                    _mm_cvtepi16_epi32(k % 2 == 0 ? part : _mm_unpackhi_epi64(part, part)));
                const __m256d l = _mm256_sub_pd(_mm256_add_pd(base, left[k]), zs);
                const __m256d r = _mm256_sub_pd(_mm256_add_pd(across, right[k]), zs);
                const __m256d d =
                    _mm256_blendv_pd(r, l, _mm256_cmp_pd(columnsH[k], diagonal, _CMP_LT_OQ));
                row |= _mm256_movemask_pd(
                           _mm256_cmp_pd(_mm256_and_pd(d, magnitude), limit, _CMP_GT_OQ))
                       << (4 * k);
            }
            row |= empty;
            off |= row;
            if (dr == 0) top = row;
        }
        // Bit dc: column dc holds a point off; the lanes past the width are left out.
        const int mask = (2 << w) - 1;
        return TinyEdges(off & mask, top & mask, row & mask, w);
    }
    // Asked once a mesh, not once a rectangle.
    const bool wide_ = host::ProcessorHas(host::TInstructions::Avx2);
#endif

    // Flat for the small rectangles, which are most of those tested: the same sums point by
    // point, without the tables to fill, the prefetching and the vector steps a long row
    // pays for, and without a division (dc / w and dr / h are kept for every small width).
    static constexpr int64_t kSmall = 16;
    // The middle row, which tells most, is taken first, point by point in the same sums; the
    // row-independent parts are kept for the others only when it does not tell.
    [[gnu::noinline]] bool SmallFlat(const TMeshQuad& q, int64_t w, int64_t h) const {
        const TPlaneSums sums(q);
        const double z00 = sums.z00, d01 = sums.d01, d11 = sums.d11, d10 = sums.d10,
                     d1110 = sums.d1110;
        const double* u = small_[size_t(w)].data();
        const double* v = small_[size_t(h)].data();
        const int8_t* splits = smallSplits_[size_t(w)][size_t(h)].data();
        const int64_t middle = h / 2;
        {
            const int16_t* z = grid_.Rows[size_t(q.r0 + middle)].data() + q.c0;
            const double base = z00 + v[middle] * d10, across = v[middle] * d11;
            bool off = false;
            int64_t dc = 0;
            for (; dc < splits[middle]; ++dc)
                off |= (std::fabs(base + u[dc] * d1110 - z[dc]) > limit_) | IsEmpty(z[dc]);
            for (; dc <= w; ++dc)
                off |= (std::fabs(across + (z00 + u[dc] * d01) - z[dc]) > limit_) | IsEmpty(z[dc]);
            if (off) return false;
        }
        double left[kSmall], right[kSmall];
        for (int64_t dc = 0; dc <= w; ++dc) {
            left[dc] = u[dc] * d1110;
            right[dc] = z00 + u[dc] * d01;
        }
        const auto rowOff = [&](int64_t dr, int64_t split) {
            const int16_t* z = grid_.Rows[size_t(q.r0 + dr)].data() + q.c0;
            return PartOff(z, left, 0, split, z00 + v[dr] * d10, limit_) ||
                   PartOff(z, right, split, w + 1, v[dr] * d11, limit_);
        };
        for (int64_t dr = 0; dr <= h; ++dr)
            if (dr != middle && rowOff(dr, splits[dr])) return false;
        return true;
    }

    // dc / w for dc = 0 .. w, kept by width: the rectangles of a block come in few widths.
    template <class T>
    static const std::vector<T>& Across(std::vector<std::vector<T>>& byWidth, int64_t w) {
        if (size_t(w) >= byWidth.size()) byWidth.resize(size_t(w) + 1);
        std::vector<T>& u = byWidth[size_t(w)];
        if (u.empty()) {
            u.resize(size_t(w) + 1);
            for (int64_t dc = 0; dc <= w; ++dc) u[size_t(dc)] = T(double(dc) / double(w));
        }
        return u;
    }

    // A quad with an empty corner is left out.
    void Emit(int32_t c0, int32_t r0, int32_t c1, int32_t r1) const {
        if (c1 <= c0 || r1 <= r0) return;
        const TMeshQuad q = Quad(c0, r0, c1, r1);
        if (IsEmpty(q.z00) || IsEmpty(q.z01) || IsEmpty(q.z10) || IsEmpty(q.z11)) return;
        emit_(q);
    }

    // Asks for the grid's points of the stretch ahead of their use: the rows lie apart in
    // memory, where the processor does not look ahead by itself.
    void Fetch(const TStretch& t) const {
        for (int32_t r = t.ra; r <= t.rb; ++r) {
            const char* at = reinterpret_cast<const char*>(grid_.Rows[size_t(r)].data() + t.ca);
            for (int32_t b = 0; b < 2 * (t.cb - t.ca); b += 64) __builtin_prefetch(at + b);
            __builtin_prefetch(at + 2 * (t.cb - t.ca));
        }
    }
    // A block split at this width or down to half of it has its points asked for at once: the
    // subdivision below it takes them in an order the processor cannot foresee, a few at a
    // time, and at a large relief they are seldom in the nearest caches by then.
    static constexpr int32_t kFetchSide = 21;
    // Only for rectangles of at least one interval each way. A flat one has no empty corner.
    bool Try(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
        const TMeshQuad q = Quad(c0, r0, c1, r1);
        lastEdges_ = 0;
        if (!Flat(q)) return false;
        emit_(q);
        return true;
    }
    // Try for the smallest blocks: a half without width or height is not tested.
    bool TryHalf(int32_t c0, int32_t r0, int32_t c1, int32_t r1) {
        return c1 > c0 && r1 > r0 && Try(c0, r0, c1, r1);
    }

    // edges: those of the block known to hold a point off (TinyOff's bits). Each half shares
    // an edge with the block, the bottom half its top edge with the top half, the right half
    // its left edge with the left half; an edge's points are taken alike in every rectangle
    // that has it (the same sums from its two corners, whichever side of it the rectangle lies
    // on), so a half with an edge known to hold one is not flat, and is not tested.
    void Split(int32_t c0, int32_t r0, int32_t c1, int32_t r1, int edges) {
        const int32_t w = (c1 - c0 + 1) / 2, h = (r1 - r0 + 1) / 2;
        if (c1 - c0 <= kFetchSide && c1 - c0 > kFetchSide / 2) Fetch(TStretch{c0, c1, r0, r1});
        const int32_t cm = c0 + w, rm = r0 + h;
        if (w >= 2 && h >= 2) {
            const auto knownOff = [](int known, int edge) { return (known & edge) != 0; };
            if (!knownOff(edges, kTopOff) && Try(c0, r0, c1, rm)) {
                if (knownOff(edges, kBottomOff) || !Try(c0, rm, c1, r1))
                    Block(c0, rm, cm, r1), Block(cm, rm, c1, r1);
                return;
            }
            const int top = knownOff(edges, kTopOff) ? 0 : lastEdges_;
            if (!knownOff(edges, kLeftOff) && Try(c0, r0, cm, r1)) {
                if (knownOff(edges, kRightOff) || !Try(cm, r0, c1, r1))
                    Block(cm, r0, c1, rm), Block(cm, rm, c1, r1);
                return;
            }
            const int left = knownOff(edges, kLeftOff) ? 0 : lastEdges_;
            if (!knownOff(edges | top, kBottomOff) && Try(c0, rm, c1, r1)) {
                Block(c0, r0, cm, rm), Block(cm, r0, c1, rm);
            } else if (!knownOff(edges | left, kRightOff) && Try(cm, r0, c1, r1)) {
                Block(c0, r0, cm, rm), Block(c0, rm, cm, r1);
            } else {
                Block(c0, r0, cm, rm), Block(cm, r0, c1, rm);
                Block(c0, rm, cm, r1), Block(cm, rm, c1, r1);
            }
        } else if (w >= 2) {
            Block(c0, r0, cm, r1), Block(cm, r0, c1, r1);
        } else if (h >= 2) {
            Block(c0, r0, c1, rm), Block(c0, rm, c1, r1);
        } else if (TryHalf(c0, r0, c1, rm)) {
            Emit(c0, rm, cm, r1), Emit(cm, rm, c1, r1);
        } else if (TryHalf(c0, rm, c1, r1)) {
            Emit(c0, r0, cm, rm), Emit(cm, r0, c1, rm);
        } else if (TryHalf(c0, r0, cm, r1)) {
            Emit(cm, r0, c1, rm), Emit(cm, rm, c1, r1);
        } else if (TryHalf(cm, r0, c1, r1)) {
            Emit(c0, r0, cm, rm), Emit(c0, rm, cm, r1);
        } else {
            Emit(c0, r0, cm, rm), Emit(cm, r0, c1, rm);
            Emit(c0, rm, cm, r1), Emit(cm, rm, c1, r1);
        }
    }

    const TReliefGrid& grid_;
    int32_t rows_, columns_;
    double limit_ = 0;
    TEmit& emit_;
    std::vector<std::vector<double>> across_; // by width
    // dc / w for the small widths w.
    std::array<std::array<double, kSmall>, kSmall> small_{};
    // By width, height and row of the small rectangles: the first column on or right of the
    // diagonal, dc x h >= dr x w. Most small rectangles are told by their middle row, before
    // the splits of the others would be needed.
    std::array<std::array<std::array<int8_t, kSmall>, kSmall>, kSmall> smallSplits_{};
    // The columns of the tests that take a row's columns alike, the columns past the width
    // taken as the last: by width, dc / w; by width and height, dc x h, left of the diagonal in
    // row dr where below dr x w; by width, all bits set past the width.
    std::array<std::array<double, kSmall>, kSmall> lanesU_{};
    std::array<std::array<std::array<double, kSmall>, kSmall>, kSmall> lanesH_{};
    std::array<std::array<int16_t, kSmall>, kSmall> past_{};
    std::vector<double> left_, right_;        // of the rectangle being tested
    std::vector<std::vector<float>> acrossF_; // by width
    TTileSpreads tiles_;
    std::vector<TStretch> undecided_; // of the rectangle being tested
    // The edges holding a point off found by the last test that was not flat, when it was
    // told by TinyOff or SmallOffWide; 0 otherwise.
    int lastEdges_ = 0;
};

bool GridUsable(const TReliefGrid& grid) {
    const TReliefHeader& h = grid.Header;
    if (h.Kind == 10 || h.Rows < 1 || h.Columns < 1 || grid.Rows.size() < h.Rows) return false;
    if (!(h.ZStep > 0) || !std::isfinite(h.ZStep)) return false;
    for (size_t r = 0; r < h.Rows; ++r)
        if (grid.Rows[r].size() < h.Columns) return false;
    return true;
}

// The side of the blocks in intervals: min(ceil(columns / divisor), ceil(rows / divisor)).
int32_t BlockSide(const TReliefGrid& grid, int32_t divisor) {
    const int32_t rows = grid.Header.Rows, columns = grid.Header.Columns;
    divisor = std::max(divisor, 1);
    return std::max(1, std::min((columns + divisor - 1) / divisor, (rows + divisor - 1) / divisor));
}

// Runs the blocks, each quad to emit(const TMeshQuad&), afterBlock() after each block; false
// when the user stopped it.
template <class TEmit, class TAfterBlock>
bool MeshBlocks(const TReliefGrid& grid, int32_t divisor, float tolerance, TProgress& progress,
                TEmit emit, TAfterBlock afterBlock) {
    const int32_t rows = grid.Header.Rows, columns = grid.Header.Columns;
    const int32_t n = BlockSide(grid, divisor);
    TMesher<TEmit> mesher(grid, tolerance, emit);
    progress.Begin(rows);
    for (int32_t r = 0; r < rows; r += n) {
        for (int32_t c = 0; c < columns; c += n) {
            mesher.Block(c, r, c + n, r + n);
            afterBlock();
            if (progress.Cancelled()) return false;
        }
        progress.Step(std::min(r + n, rows));
    }
    return true;
}

// The quads of the seam forms in the order they are written, kept in 2 MB pieces that never
// move: gathered in one array that grew by doubling, a large relief's quads were copied
// over and over, each time into pages faulted in anew, which took longer than meshing them.
template <class T> class TQuadStore {
  public:
    void Add(const T& q) {
        if ((size_ & kMask) == 0) {
            pieces_.push_back(MakeLargeBlock<T>(kPiece));
            last_ = pieces_.back().get();
        }
        last_[size_ & kMask] = q;
        ++size_;
    }
    size_t size() const { return size_; }
    const T& operator[](size_t i) const { return pieces_[i >> kShift][i & kMask]; }

  private:
    static_assert(std::has_single_bit(sizeof(T)));
    static constexpr size_t kShift = 21 - std::countr_zero(sizeof(T)), kPiece = size_t(1) << kShift,
                            kMask = kPiece - 1;
    std::vector<TLargeBlock<T>> pieces_;
    T* last_ = nullptr;
    size_t size_ = 0;
};

// A quad of the seam forms: its corners' heights are read from the grid, not kept, and its
// rows and columns fit 16 bits, as those of every relief do.
struct TQuadPlace {
    uint16_t c0, r0, c1, r1;
    // The corners as column and row: top left, top right, bottom left, bottom right.
    std::array<std::pair<int32_t, int32_t>, 4> Corners() const {
        return {{{c0, r0}, {c1, r0}, {c0, r1}, {c1, r1}}};
    }
};
static_assert(std::numeric_limits<decltype(TReliefHeader::Rows)>::max() <= UINT16_MAX + 1 &&
              std::numeric_limits<decltype(TReliefHeader::Columns)>::max() <= UINT16_MAX + 1);

// Which grid points are corners of the seam forms' quads, and which corner each is: a bit per
// point and kind, the four kinds of 64 points side by side, and the words of all four apart from
// them: the closing pass reads only those, a block's in a fifth of the memory. No two quads
// share a corner of the same kind, so the neighbours met along an edge are told by the
// corners on it: a look along an edge reads its bits (five a point), where lists of quads
// sorted by their edges took 100 bytes a quad to make and keep. The points lie block by block, as
// the quads are written (each block's rows one after the other, the last blocks filled up to a
// whole block), so that the passes over the quads read their neighbours' bits and heights near
// those just read.
class TCornerBits {
  public:
    enum : size_t { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kAny, kKinds = kAny };

    // side: the blocks' side in intervals.
    TCornerBits(int32_t rows, int32_t columns, int32_t side)
        : side_(size_t(side)), across_(size_t(columns)), down_(size_t(rows)),
          columnAcross_(size_t(columns)), columnDown_(size_t(rows)) {
        const size_t blocksAcross = (size_t(columns) + side_ - 1) / side_;
        for (size_t c = 0; c < across_.size(); ++c) {
            across_[c] = c / side_ * side_ * side_ + c % side_;
            columnAcross_[c] = c / side_ * side_ * side_ + c % side_ * side_;
        }
        for (size_t r = 0; r < down_.size(); ++r) {
            down_[r] = (r / side_ * blocksAcross * side_ + r % side_) * side_;
            columnDown_[r] = r / side_ * blocksAcross * side_ * side_ + r % side_;
        }
        const size_t points = (down_.size() + side_ - 1) / side_ * side_ * blocksAcross * side_;
        groups_ = (points + 63) / 64;
        // The words of any kind lie after those of the kinds, and the copy by columns after
        // them, in the same block, so that a grid's export asks for the same memory whether it
        // is made or not.
        words_ = MakeLargeBlock<uint64_t>(kKinds * groups_ + 2 * groups_);
        any_ = words_.get() + kKinds * groups_;
    }

    // The kinds kTopLeft .. kBottomRight are numbered in the order of the quad's corners.
    static_assert(kTopLeft == 0 && kTopRight == 1 && kBottomLeft == 2 && kBottomRight == 3);
    void Add(const TQuadPlace& q) {
        size_t kind = kTopLeft;
        for (const auto& [c, r] : q.Corners()) Set(kind++, c, r);
    }
    // Clears the words no corner reached; before anything is read. quads: how many were added.
    // Sparse corners, an average quad of kSparse points or more, are also copied by columns for
    // the looks down, whose edges are then long.
    void Finish(size_t quads) {
        ClearThrough(groups_);
        if (quads * kSparse > groups_ * 64) return;
        uint64_t* columns = any_ + groups_;
        std::memset(columns, 0, groups_ * 8);
        Corners([&](int32_t c, int32_t r) {
            const size_t b = columnAcross_[size_t(c)] + columnDown_[size_t(r)];
            columns[b >> 6] |= uint64_t(1) << (b & 63);
        });
        columnWords_ = columns;
    }
    // visit(c) for the columns strictly between low and high of row r that hold a corner of the
    // kind (kAny: of any kind), left to right. The stretch lies within one block, as every
    // quad's edges do.
    template <class Visit>
    void Across(size_t kind, int32_t r, int32_t low, int32_t high, Visit visit) const {
        if (high - low < 2) return;
        const size_t first = Bit(low + 1, r), last = first + size_t(high - low - 2);
        for (size_t w = first >> 6; w <= last >> 6; ++w) {
            uint64_t bits = Word(kind, w);
            if (w == first >> 6) bits &= ~uint64_t(0) << (first & 63);
            if (w == last >> 6) bits &= ~uint64_t(0) >> (63 - (last & 63));
            for (; bits != 0; bits &= bits - 1)
                visit(low + 1 + int32_t(w * 64 + size_t(std::countr_zero(bits)) - first));
        }
    }
    // visit(r) for the rows strictly between low and high of column c that hold a corner of the
    // kind, top to bottom.
    template <class Visit>
    void Down(size_t kind, int32_t c, int32_t low, int32_t high, Visit visit) const {
        if (columnWords_ && high - low > kShortDown)
            return DownAny(c, low, high, [&](int32_t r) {
                const size_t b = Bit(c, r);
                if (Word(kind, b >> 6) >> (b & 63) & 1) visit(r);
            });
        DownRows(kind, c, low, high, visit);
    }
    // visit(r) for the rows strictly between low and high of column c that hold a corner of any
    // kind, top to bottom: read from the copy by columns when there is one, as the rows lie a
    // block's side apart and a look down a long edge read a word for every row.
    template <class Visit> void DownAny(int32_t c, int32_t low, int32_t high, Visit visit) const {
        if (!columnWords_) return DownRows(kAny, c, low, high, visit);
        if (high - low < 2) return;
        const size_t first = columnAcross_[size_t(c)] + columnDown_[size_t(low + 1)],
                     last = first + size_t(high - low - 2);
        for (size_t w = first >> 6; w <= last >> 6; ++w) {
            uint64_t bits = columnWords_[w];
            if (w == first >> 6) bits &= ~uint64_t(0) << (first & 63);
            if (w == last >> 6) bits &= ~uint64_t(0) >> (63 - (last & 63));
            for (; bits != 0; bits &= bits - 1)
                visit(low + 1 + int32_t(w * 64 + size_t(std::countr_zero(bits)) - first));
        }
    }

    size_t Bit(int32_t c, int32_t r) const { return across_[size_t(c)] + down_[size_t(r)]; }
    // Whether the quads are large, an average of kSparse points or more (made by Finish): their
    // corners lie far apart, where the processor cannot foresee them.
    bool Sparse() const { return columnWords_ != nullptr; }
    // Asks for the words a quad's looks along its edges read first: those of its top and bottom
    // rows at its left column and those of its left and right columns at its top row.
    void Ahead(const TQuadPlace& q) const {
        __builtin_prefetch(words_.get() + (Bit(q.c0, q.r0) >> 6) * kKinds);
        __builtin_prefetch(words_.get() + (Bit(q.c0, q.r1) >> 6) * kKinds);
        if (!columnWords_) return;
        for (const int32_t c : {int32_t(q.c0), int32_t(q.c1)})
            __builtin_prefetch(columnWords_ +
                               ((columnAcross_[size_t(c)] + columnDown_[size_t(q.r0)]) >> 6));
    }
    // The rows of a block lie this many bits apart.
    size_t Side() const { return side_; }
    // Whether one of the bits first .. last is a corner of any kind.
    bool AnyBetween(size_t first, size_t last) const {
        uint64_t bits = Word(kAny, first >> 6) & (~uint64_t(0) << (first & 63));
        for (size_t w = first >> 6; w < last >> 6; bits = Word(kAny, ++w))
            if (bits != 0) return true;
        return (bits & (~uint64_t(0) >> (63 - (last & 63)))) != 0;
    }
    size_t Words() const { return groups_; }
    uint64_t Word(size_t kind, size_t w) const {
        return kind == kAny ? any_[w] : words_[w * kKinds + kind];
    }
    // visit(c, r) for every corner, in the order of the bits.
    template <class Visit> void Corners(Visit visit) const {
        const size_t columns = across_.size(), rows = down_.size();
        for (size_t r0 = 0; r0 < rows; r0 += side_)
            for (size_t c0 = 0; c0 < columns; c0 += side_)
                for (size_t r = r0; r < std::min(r0 + side_, rows); ++r) {
                    const int32_t wide = int32_t(std::min(side_, columns - c0));
                    Across(kAny, int32_t(r), int32_t(c0) - 1, int32_t(c0) + wide,
                           [&](int32_t c) { visit(c, int32_t(r)); });
                }
    }

  private:
    // Down and DownAny row by row, a word read for every row.
    template <class Visit>
    void DownRows(size_t kind, int32_t c, int32_t low, int32_t high, Visit visit) const {
        const size_t column = across_[size_t(c)];
        for (int32_t r = low + 1; r < high; ++r) {
            const size_t b = column + down_[size_t(r)];
            if (Word(kind, b >> 6) >> (b & 63) & 1) visit(r);
        }
    }
    void Set(size_t kind, int32_t c, int32_t r) {
        const size_t b = Bit(c, r);
        if ((b >> 6) >= cleared_) ClearThrough(std::min(groups_, (b >> 6) + kClearAhead));
        words_[(b >> 6) * kKinds + kind] |= uint64_t(1) << (b & 63);
        any_[b >> 6] |= uint64_t(1) << (b & 63);
    }

    // The words are cleared as the corners reach them, which is in the order of the blocks, so
    // that each is written while still near at hand instead of the whole grid's at the start.
    void ClearThrough(size_t groups) {
        if (groups <= cleared_) return;
        std::memset(words_.get() + cleared_ * kKinds, 0, (groups - cleared_) * kKinds * 8);
        std::memset(any_ + cleared_, 0, (groups - cleared_) * 8);
        cleared_ = groups;
    }
    static constexpr size_t kClearAhead = 512;
    // Edges down to this many intervals are looked along row by row even so.
    static constexpr int32_t kShortDown = 8;
    static constexpr size_t kSparse = 64;

    size_t side_;
    // A point's bit: that of its column plus that of its row.
    std::vector<size_t> across_, down_;
    // The same in the copy by columns, of the corners of any kind; made by Finish.
    std::vector<size_t> columnAcross_, columnDown_;
    size_t groups_ = 0, cleared_ = 0;
    TLargeBlock<uint64_t> words_;
    uint64_t* any_ = nullptr;
    const uint64_t* columnWords_ = nullptr;
};

// The heights (mm) of the quads' corners for the closed form, which moves them onto the edges
// of larger neighbours: one per grid point that is a corner, shared by every quad with a corner
// there, since a point lies strictly inside the edge of one quad at most and is then a corner
// only of the quads beyond that edge, all moved together. Kept in the order of the corner bits,
// a point's place counted from the corners before it.
class TCornerHeights {
  public:
    TCornerHeights(const TCornerBits& bits, const TReliefGrid& grid, const TGridPlace& p)
        : bits_(bits), counts_(MakeLargeBlock<TCount>(bits.Words())) {
        uint64_t count = 0;
        for (size_t w = 0; w < bits.Words(); ++w) {
            const uint64_t any = bits.Word(TCornerBits::kAny, w);
            counts_[w] = {any, count};
            count += uint64_t(std::popcount(any));
        }
        z_ = MakeLargeBlock<float>(count);
        size_t k = 0;
        bits.Corners([&](int32_t c, int32_t r) { z_[k++] = p.Z(grid.Rows[size_t(r)][size_t(c)]); });
    }
    float At(int32_t c, int32_t r) const { return z_[Place(bits_.Bit(c, r))]; }
    // Asks for the counts the quad's corners are found by.
    void Ahead(const TQuadPlace& q) const {
        for (const auto& [c, r] : q.Corners()) __builtin_prefetch(&counts_[bits_.Bit(c, r) >> 6]);
    }
    // The place of the corner at the bit.
    size_t Place(size_t b) const {
        const TCount& count = counts_[b >> 6];
        const uint64_t below = (uint64_t(1) << (b & 63)) - 1;
        return size_t(count.before) + size_t(std::popcount(count.any & below));
    }
    float& operator[](size_t k) { return z_[k]; }

  private:
    // The corners of a word of bits, and the count of those before it.
    struct TCount {
        uint64_t any, before;
    };
    const TCornerBits& bits_;
    TLargeBlock<TCount> counts_;
    TLargeBlock<float> z_;
};

// A quad's edges, as bits of a mask.
enum TEdge : unsigned {
    kTopEdge = 1,
    kBottomEdge = 2,
    kLeftEdge = 4,
    kRightEdge = 8,
    kEveryEdge = 15
};

// Two triangles per quad, each a fan that takes in the corners of the neighbouring quads
// lying strictly inside its two outer edges (lower left: bottom and left edges; upper
// right: top and right edges), so that the seams have no open edges. The corners of an edge
// are taken in their order along it.
// height(c, r): a corner's height, the grid's or the moved one; edges(qi): the edges of the quad
// that may hold a corner inside (TEdge bits), the others are not looked along; ahead(q): asks
// for the memory height reads for the quad's corners.
template <class THeight, class TEdges, class TAhead>
bool ConnectedPass(const TQuadStore<TQuadPlace>& quads, const TCornerBits& bits,
                   const THeight& height, const TEdges& edges, const TAhead& ahead,
                   const TGridLines& lines, TMeshOutput& out, TProgress& progress) {
    const float* xs = lines.x.data();
    const float* ys = lines.y.data();
    const auto at = [&](int32_t c, int32_t r) { return TPoint{xs[c], ys[r], height(c, r)}; };
    std::vector<TPoint> bottom, left, top, right;
    progress.Begin(int32_t(quads.size() / kQuadsPerReport + 1));
    // Large quads lie far apart in memory: each quad's heights and bits, read only when it
    // came, waited on memory longer than its work took. Small ones lie close, and the asking
    // cost more than it gave.
    const bool lookAhead = bits.Sparse();
    for (size_t qi = 0; qi < quads.size(); ++qi) {
        if (lookAhead && qi + kQuadsAhead < quads.size()) {
            const TQuadPlace& soon = quads[qi + kQuadsAhead];
            bits.Ahead(soon);
            ahead(soon);
        }
        const TQuadPlace& q = quads[qi];
        const TPoint tl = at(q.c0, q.r0), tr = at(q.c1, q.r0), bl = at(q.c0, q.r1),
                     br = at(q.c1, q.r1);
        bottom.clear(), left.clear(), top.clear(), right.clear();
        // Below: the top left corners on the bottom edge; left: the top right corners on the
        // left edge; above: the bottom left corners on the top edge; right: the top left corners
        // on the right edge.
        // An edge of one interval has no point inside.
        const unsigned look = edges(qi);
        if (q.c1 - q.c0 >= 2) {
            if (look & kBottomEdge)
                bits.Across(TCornerBits::kTopLeft, q.r1, q.c0, q.c1,
                            [&](int32_t c) { bottom.push_back(at(c, q.r1)); });
            if (look & kTopEdge)
                bits.Across(TCornerBits::kBottomLeft, q.r0, q.c0, q.c1,
                            [&](int32_t c) { top.push_back(at(c, q.r0)); });
        }
        if (q.r1 - q.r0 >= 2) {
            if (look & kLeftEdge)
                bits.Down(TCornerBits::kTopRight, q.c0, q.r0, q.r1,
                          [&](int32_t r) { left.push_back(at(q.c0, r)); });
            if (look & kRightEdge)
                bits.Down(TCornerBits::kTopLeft, q.c1, q.r0, q.r1,
                          [&](int32_t r) { right.push_back(at(q.c1, r)); });
        }
        // Lower-left triangle, fanned from TL over the bottom edge, then from the bottom
        // edge's first point over the left edge.
        TPoint brStand = br, tlStand = tl;
        if (!bottom.empty()) {
            bottom.push_back(br);
            for (size_t m = bottom.size() - 1; m-- > 0;) out.Triangle(tl, bottom[m], bottom[m + 1]);
            brStand = bottom.front();
        }
        if (!left.empty()) {
            out.Triangle(left[0], brStand, tl);
            for (size_t i = 1; i < left.size(); ++i) out.Triangle(left[i], brStand, left[i - 1]);
            tlStand = left.back();
        }
        out.Triangle(tlStand, bl, brStand);
        // Upper-right triangle, fanned from BR over the top edge, then from the top edge's
        // last point over the right edge.
        TPoint tlStand2 = tl, brStand2 = br;
        if (!top.empty()) {
            out.Triangle(br, top[0], tl);
            for (size_t i = 1; i < top.size(); ++i) out.Triangle(br, top[i], top[i - 1]);
            tlStand2 = top.back();
        }
        if (!right.empty()) {
            right.push_back(br);
            for (size_t l = right.size() - 1; l-- > 0;)
                out.Triangle(right[l + 1], right[l], tlStand2);
            brStand2 = right.front();
        }
        out.Triangle(brStand2, tr, tlStand2);
        // The count and the question for Esc go to the screen once a run of quads, as the
        // direct forms give them once a block: per quad the window spent far longer than
        // the mesh.
        const size_t done = qi + 1;
        if (done % kQuadsPerReport == 0) {
            out.Report();
            progress.Step(int32_t(done / kQuadsPerReport));
            if (progress.Cancelled()) return false;
        }
    }
    out.Report();
    return true;
}

// Moves every corner of a quad that lies strictly inside an edge of another quad onto that
// edge (linear along it), in file order, each quad's edges as they stand at that moment. A
// point strictly inside an edge is a corner only of quads beyond it, so every corner there is
// one of those moved. edges[qi]: the edges of the quad that hold a corner inside (TEdge bits).
bool ClosingPass(const TQuadStore<TQuadPlace>& quads, const TCornerBits& bits, TCornerHeights& z,
                 const TGridLines& lines, uint8_t* edges, TProgress& progress) {
    const float* xs = lines.x.data();
    const float* ys = lines.y.data();
    const auto along = [](float a, float b, double t0, double t1, double t) {
        return float(a + (t - t0) * (double(b) - a) / (t1 - t0));
    };
    const size_t side = bits.Side();
    for (size_t ci = 0; ci < quads.size(); ++ci) {
        const TQuadPlace& c = quads[ci];
        // Nine edges in ten hold no point inside: each is told by a word or two of bits before
        // anything else is read; the points inside an edge lie in the block of its first corner.
        // The two routines are taken inline: as calls they cost more than the edges they told.
        // The top and bottom edges, from their left corners to their right ones: the left corner
        // and the points inside lie side by side among the bits, and all of those between are
        // the ones moved, so their heights follow the left corner's.
        const auto across = [&](int32_t r, size_t left) __attribute__((always_inline)) {
            if (!bits.AnyBetween(left + 1, left + size_t(c.c1 - c.c0 - 1))) return false;
            size_t k = z.Place(left);
            const float a = z[k], b = z.At(c.c1, r);
            const double x1 = xs[c.c0], x2 = xs[c.c1];
            bits.Across(TCornerBits::kAny, r, c.c0, c.c1,
                        [&](int32_t v) { z[++k] = along(a, b, x1, x2, xs[v]); });
            return true;
        };
        // The left and right edges, from their top corners to their bottom ones: their points
        // lie a block's side apart among the bits, and are found in the copy by columns.
        const auto down = [&](int32_t col, size_t top) __attribute__((always_inline)) {
            float a = 0, b = 0;
            double y1 = 0, y2 = 0;
            bool first = true;
            bits.DownAny(col, c.r0, c.r1, [&](int32_t v) {
                if (first) {
                    a = z[z.Place(top)], b = z.At(col, c.r1), y1 = ys[c.r0], y2 = ys[c.r1];
                    first = false;
                }
                z[z.Place(top + size_t(v - c.r0) * side)] = along(a, b, y1, y2, ys[v]);
            });
            return !first;
        };
        const size_t topLeft = bits.Bit(c.c0, c.r0);
        unsigned held = 0;
        if (c.c1 - c.c0 >= 2) {
            if (across(c.r0, topLeft)) held |= kTopEdge;
            if (across(c.r1, bits.Bit(c.c0, c.r1))) held |= kBottomEdge;
        }
        if (c.r1 - c.r0 >= 2) {
            if (down(c.c0, topLeft)) held |= kLeftEdge;
            if (down(c.c1, bits.Bit(c.c1, c.r0))) held |= kRightEdge;
        }
        edges[ci] = uint8_t(held);
        if ((ci + 1) % kQuadsPerReport == 0 && progress.Cancelled()) return false;
    }
    return true;
}

// The closed form's passes: the corners moved onto the larger neighbours' edges first, then the
// neighbours' corners taken into the triangles as the connected form takes them, looking along
// only the edges the closing pass found a corner inside.
bool ClosedPasses(const TQuadStore<TQuadPlace>& quads, const TCornerBits& corners,
                  const TReliefGrid& grid, TMeshOutput& out, TProgress& progress) {
    const TGridLines& lines = out.Lines();
    TCornerHeights z(corners, grid, out.Place());
    const TLargeBlock<uint8_t> edges = MakeLargeBlock<uint8_t>(quads.size());
    return ClosingPass(quads, corners, z, lines, edges.get(), progress) &&
           ConnectedPass(
               quads, corners, [&](int32_t c, int32_t r) { return z.At(c, r); },
               [&](size_t qi) { return unsigned(edges[qi]); },
               [&](const TQuadPlace& q) { z.Ahead(q); }, lines, out, progress);
}

#if defined(__x86_64__)
// The same, every routine it calls taken into it and made for a processor that counts the bits
// of a word in one instruction: each corner's height is found by such a count, which the plain
// instruction set makes in a dozen steps.
[[gnu::target("popcnt"), gnu::flatten]] bool
ClosedPassesCounting(const TQuadStore<TQuadPlace>& quads, const TCornerBits& corners,
                     const TReliefGrid& grid, TMeshOutput& out, TProgress& progress) {
    return ClosedPasses(quads, corners, grid, out, progress);
}
#endif

} // namespace

std::vector<TMeshQuad> MeshReliefQuads(const TReliefGrid& grid, int32_t divisor, float tolerance,
                                       TProgress& progress, const TMeshWatch& watch) {
    if (!GridUsable(grid)) return {};
    TQuadStore<TMeshQuad> store;
    const auto emit = [&](const TMeshQuad& q) {
        store.Add(q);
        if (watch.Quad) watch.Quad(q);
    };
    MeshBlocks(grid, divisor, tolerance, progress, emit, [] {});
    std::vector<TMeshQuad> quads;
    quads.reserve(store.size());
    for (size_t i = 0; i < store.size(); ++i) quads.push_back(store[i]);
    return quads;
}

TMeshError WriteReliefMesh(const TReliefGrid& grid, std::string_view outputFile, int32_t divisor,
                           TProgress& progress, TMeshForm form, float tolerance,
                           const TMeshWatch& watch) {
    if (!GridUsable(grid)) return TMeshError::NoRelief;
    TMeshOutput out(form, grid, watch);
    if (!out.Begin(outputFile)) return TMeshError::CannotCreate;
    const bool direct = form == TMeshForm::StlQuads || form == TMeshForm::Dxf;
    TQuadStore<TQuadPlace> quads;
    TCornerBits corners(direct ? 0 : int32_t(grid.Header.Rows),
                        direct ? 0 : int32_t(grid.Header.Columns), BlockSide(grid, divisor));
    const auto report = [&] { out.Report(); };
    bool finished = direct ? MeshBlocks(
                                 grid, divisor, tolerance, progress,
                                 [&](const TMeshQuad& q) {
                                     out.Quad(q);
                                     if (watch.Quad) watch.Quad(q);
                                 },
                                 report)
                           : MeshBlocks(
                                 grid, divisor, tolerance, progress,
                                 [&](const TMeshQuad& q) {
                                     const TQuadPlace place{uint16_t(q.c0), uint16_t(q.r0),
                                                            uint16_t(q.c1), uint16_t(q.r1)};
                                     quads.Add(place);
                                     corners.Add(place);
                                     if (watch.Quad) watch.Quad(q);
                                 },
                                 report);
    if (finished && !direct) corners.Finish(quads.size());
    if (finished && form == TMeshForm::StlConnected) {
        const TGridPlace& p = out.Place();
        const auto height = [&](int32_t c, int32_t r) {
            return p.Z(grid.Rows[size_t(r)][size_t(c)]);
        };
        const auto ahead = [&](const TQuadPlace& q) {
            for (const auto& [c, r] : q.Corners())
                __builtin_prefetch(grid.Rows[size_t(r)].data() + c);
        };
        finished = ConnectedPass(
            quads, corners, height, [](size_t) { return unsigned(kEveryEdge); }, ahead, out.Lines(),
            out, progress);
    }
    if (finished && form == TMeshForm::StlClosed) {
#if defined(__x86_64__)
        if (host::ProcessorHas(host::TInstructions::Popcnt))
            finished = ClosedPassesCounting(quads, corners, grid, out, progress);
        else
#endif
            finished = ClosedPasses(quads, corners, grid, out, progress);
    }
    return out.End(finished);
}

TMeshError WriteReliefDxfGrid(const TReliefGrid& grid, std::string_view outputFile,
                              const TDxfGridTitles& titles, TProgress& progress) {
    if (!GridUsable(grid)) return TMeshError::NoRelief;
    TExchangeWriter out;
    if (!out.CreateKept(outputFile)) return TMeshError::CannotCreate;
    const TReliefHeader& h = grid.Header;
    const auto pair = [&](std::string_view code, std::string_view value) {
        out.Write(code);
        out.Write("\r\n");
        out.Write(value);
        out.Write("\r\n");
    };
    std::string name(h.Name.view());
    name.resize(std::min<size_t>(name.size(), 8));
    pair("999", titles.Title + " / " + titles.Version);
    pair("999",
         "\"" + name + "\" / " + std::string(h.Description.view()) + " / " + titles.DateTime);
    pair("999", std::to_string(h.Columns) + "Pkte. x " + std::to_string(h.Rows) + "Pkte. / " +
                    Fixed4(double(h.Columns) * h.PitchX) + "mm x " +
                    Fixed4(double(h.Rows) * h.PitchY) + "mm");
    pair("0", "SECTION");
    pair("2", "ENTITIES");
    const TGridPlace p(h);
    progress.Begin(h.Rows);
    bool finished = true;
    for (int32_t k = 0; k + 1 < int32_t(h.Rows); ++k) {
        const std::vector<int16_t>& upper = grid.Rows[size_t(k)];
        const std::vector<int16_t>& lower = grid.Rows[size_t(k + 1)];
        for (int32_t i = 0; i + 1 < int32_t(h.Columns); ++i) {
            const int32_t a = lower[size_t(i)], b = upper[size_t(i)], c = upper[size_t(i + 1)],
                          d = lower[size_t(i + 1)];
            if (IsEmpty(a) || IsEmpty(b) || IsEmpty(c) || IsEmpty(d)) continue;
            const TPoint corners[4] = {p.At(i, k + 1, a), p.At(i, k, b), p.At(i + 1, k, c),
                                       p.At(i + 1, k + 1, d)};
            out.Write("0\r\n3DFACE\r\n8\r\nRelief\r\n");
            for (int j = 0; j < 4; ++j) {
                const char digit = char('0' + j);
                pair(std::string("1") + digit, Fixed4(corners[j].x));
                pair(std::string("2") + digit, Fixed4(corners[j].y));
                pair(std::string("3") + digit, Fixed4(corners[j].z));
            }
        }
        progress.Step(k + 2);
        if (progress.Cancelled()) {
            finished = false;
            break;
        }
    }
    if (!finished) {
        out.Close(false);
        return TMeshError::Cancelled;
    }
    pair("0", "ENDSEC");
    pair("0", "EOF");
    return out.Close() ? TMeshError::None : TMeshError::WriteFailed;
}

} // namespace vumo
