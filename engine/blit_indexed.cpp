// The indexed blitters. One frame for all of them: clip once, then walk the rows with the
// member's reading direction and per-pixel operation.
#include "engine/blit_indexed.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kt {

namespace {

using i64 = int64_t;

// half is the channels' bits without the lowest bit of each: in 5-6-5 bits 0, 5 and 11 are
// dropped, so 0xFFFF - 0x0821 = 0xF7DE. carry holds the bit just above each channel, 5, 11 and 16,
// where a sum of two halved channels overflows.
constexpr BlendMasks kMasks565 = {0xF7DE, 0x10820, 0xF800, 0x07E0, 0x001F};
// With five bits in each channel the overflow bits are 5, 10 and 15, so here carry still fits in
// 16 bits, unlike the 5-6-5 one.
constexpr BlendMasks kMasks555 = {0x7BDE, 0x8420, 0x7C00, 0x03E0, 0x001F};

// Clips, then calls op(destination pixel, source index) for every pixel of the clipped copy,
// reading the source in the direction Flip gives.
template <int Flip, typename Op>
int Walk(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx, int sy,
         int spitch, const Rect* clip, Op op) {
  // The clip rewrites position, size and source origin in place, so the addresses below must be
  // taken after it. For the flipped reads to be right, sx and sy must come back as the top left
  // corner of what remains of the source, not as the first pixel read.
  if (!ClipBltChecked(Flip, &dx, &dy, &w, &h, &sx, &sy, spitch, pitch, height, clip)) return 0;
  // pitch counts pixels, since dst is a 16-bit pointer, while spitch counts bytes. The product is
  // taken in 64 bits so that a large row offset doesn't overflow int.
  uint16_t* d0 = dst + static_cast<i64>(dy) * pitch + dx;
  const uint8_t* s0 = src + static_cast<i64>(sy) * spitch + sx;
  for (int row = 0; row < h; ++row) {
    uint16_t* d = d0 + static_cast<i64>(row) * pitch;
    // Upside down only the source row is turned round; the destination is still filled from the
    // top. With h = 3, rows 0, 1, 2 read source rows 2, 1, 0.
    const int srow = (Flip & kFlipV) ? h - 1 - row : row;
    const uint8_t* s = s0 + static_cast<i64>(srow) * spitch;
    if constexpr ((Flip & kFlipH) != 0) {
      // Mirrored reading starts at the last pixel of the clipped source row: with w = 4, k = 0
      // reads s[3] and k = 3 reads s[0].
      for (int k = 0; k < w; ++k) op(d[k], s[w - 1 - k]);
    } else {
      for (int k = 0; k < w; ++k) op(d[k], s[k]);
    }
  }
  return 1;
}

// Colour pairs for two indices at once (first index in the low byte, first colour in the low
// half), kept for the last palette that was large enough to be worth it.
struct PairTable {
  // A copy of the colours the pairs were built from, not a pointer, so a palette edited in place
  // is noticed.
  uint16_t palette[256];
  uint32_t pairs[65536];
  bool valid;
};
// Static storage starts zeroed, so valid is false until the first PairsFor builds the table.
PairTable g_pairs;

// Returns the table for this palette, rebuilding all 65536 entries when any of the 256 colours
// differs from the kept copy. The pointer leads into g_pairs, so its contents last only until a
// call with another palette.
const uint32_t* PairsFor(const uint16_t* palette) {
  if (!g_pairs.valid || std::memcmp(g_pairs.palette, palette, sizeof g_pairs.palette) != 0) {
    std::memcpy(g_pairs.palette, palette, sizeof g_pairs.palette);
    for (uint32_t hi = 0; hi < 256; ++hi) {
      const uint32_t high = uint32_t{palette[hi]} << 16;
      // The second index picks a run of 256 entries and the first index the place in it: entry
      // 0x0201 holds palette[2] in the high half and palette[1] in the low half.
      uint32_t* row = g_pairs.pairs + (hi << 8);
      for (uint32_t lo = 0; lo < 256; ++lo) row[lo] = high | palette[lo];
    }
    g_pairs.valid = true;
  }
  return g_pairs.pairs;
}

// The per-pixel operations the wide rows know.
enum class RowOp { Store, Half, Add, Sub };

#if defined(__x86_64__)
// 64 indices at a time through byte permutes of the palette's low and high bytes, where the
// processor has them; index 0 skipped unless opaque. Row r reads the source at s + r * sstep.
#define KT_BLIT_VBMI __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// The BlendMasks fields repeated across 32 pixels, set once for each RowsVbmi call.
struct VbmiMasks {
  __m512i half, carry, red, green, blue;  // carry shifted down by one, as the halved sums need
};

// BlendHalf, BlendAddSat and BlendSubSat on 32 pixels. The halved sum fits 16 bits because the
// half mask clears bit 0, and the carry smear gives the same low 16 bits modulo 2^16.
template <RowOp Op>
KT_BLIT_VBMI inline __m512i ApplyVbmi(__m512i c, __m512i d, const VbmiMasks& m) {
  // Subtracts the source from the destination one channel at a time. Each channel is masked out
  // first, so no borrow reaches a neighbour, and the unsigned saturating subtract stops at 0 when
  // the source channel is larger.
  if constexpr (Op == RowOp::Sub) {
    return _mm512_or_si512(
        _mm512_or_si512(_mm512_subs_epu16(_mm512_and_si512(d, m.red), _mm512_and_si512(c, m.red)),
                        _mm512_subs_epu16(_mm512_and_si512(d, m.green), _mm512_and_si512(c, m.green))),
        _mm512_subs_epu16(_mm512_and_si512(d, m.blue), _mm512_and_si512(c, m.blue)));
  } else {
    // Each side is halved before adding, because the sum of two full 16-bit pixels would lose its
    // top carry. Two white 5-6-5 pixels give 0x7BEF + 0x7BEF = 0xF7DE, which still fits.
    const __m512i hs = _mm512_add_epi16(_mm512_srli_epi16(_mm512_and_si512(c, m.half), 1),
                                        _mm512_srli_epi16(_mm512_and_si512(d, m.half), 1));
    if constexpr (Op == RowOp::Half) return hs;
    // The bits left here mark the channels that overflowed, one place lower than in BlendAddSat
    // because hs is half of its sum.
    const __m512i o = _mm512_and_si512(hs, m.carry);
    // Turns each overflow bit into a full channel and merges it with the doubled sum. For red in
    // 5-6-5, o = 0x8000: shifted left it wraps to 0, and 0 - 0x0800 is 0xF800, all red bits set.
    return _mm512_or_si512(_mm512_sub_epi16(_mm512_slli_epi16(o, 1), _mm512_srli_epi16(o, 4)),
                           _mm512_slli_epi16(hs, 1));
  }
}

// Looks up 64 indices at once, widens them to two vectors of 32 colours and stores or blends each
// under a mask. Rows must already be clipped. Loads and stores are masked, so any width works
// without a separate tail loop, and sstep may be negative to read the source from the bottom up.
template <RowOp Op>
KT_BLIT_VBMI void RowsVbmi(uint16_t* d, int pitch, const uint8_t* s, i64 sstep, int w, int h, const uint16_t* palette,
                           bool opaque, const BlendMasks& m) {
  // The permutes work on bytes, so the 16-bit palette is split into two 256-byte tables, each
  // filling four registers. The aligned loads below need the 64-byte alignment.
  alignas(64) uint8_t lo[256], hi[256];
  for (int i = 0; i < 256; ++i) lo[i] = static_cast<uint8_t>(palette[i]), hi[i] = static_cast<uint8_t>(palette[i] >> 8);
  const __m512i lo0 = _mm512_load_si512(lo), lo1 = _mm512_load_si512(lo + 64);
  const __m512i lo2 = _mm512_load_si512(lo + 128), lo3 = _mm512_load_si512(lo + 192);
  const __m512i hi0 = _mm512_load_si512(hi), hi1 = _mm512_load_si512(hi + 64);
  const __m512i hi2 = _mm512_load_si512(hi + 128), hi3 = _mm512_load_si512(hi + 192);
  // The byte unpacks work within 128-bit lanes, so a holds pixels 0-7, 16-23, 32-39, 48-55 and b
  // the groups between them. These selectors, written highest element first, put them back in
  // order: 0-31 here, 32-63 in secondHalf. Numbers from 8 up pick from b.
  const __m512i firstHalf = _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0);
  const __m512i secondHalf = _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4);
  const VbmiMasks masks = {_mm512_set1_epi16(static_cast<short>(m.half)),
                           _mm512_set1_epi16(static_cast<short>(m.carry >> 1)),
                           _mm512_set1_epi16(static_cast<short>(m.red)), _mm512_set1_epi16(static_cast<short>(m.green)),
                           _mm512_set1_epi16(static_cast<short>(m.blue))};
  for (int row = 0; row < h; ++row) {
    uint16_t* dr = d + static_cast<i64>(row) * pitch;
    const uint8_t* sr = s + row * sstep;
    for (int k = 0; k < w; k += 64) {
      const int n = w - k < 64 ? w - k : 64;
      // A shift by 64 is undefined, so a full block gets its mask separately. With w = 100 the
      // second block has n = 36 and the mask keeps its low 36 bits.
      const __mmask64 in = n == 64 ? ~__mmask64{0} : (__mmask64{1} << n) - 1;
      // Bytes outside the mask are not read and become index 0, so the source row is never read
      // past its end.
      const __m512i idx = _mm512_maskz_loadu_epi8(in, sr + k);
      // A two-register permute sees only the low seven bits of an index; the top bit, gathered
      // here, chooses between the two halves of the table. Index 200 has its top bit set and low
      // bits 72, so it takes entry 72 of the upper half, 128 + 72.
      const __mmask64 upper = _mm512_movepi8_mask(idx);
      const __m512i l = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(lo0, idx, lo1),
                                               _mm512_permutex2var_epi8(lo2, idx, lo3));
      const __m512i u = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(hi0, idx, hi1),
                                               _mm512_permutex2var_epi8(hi2, idx, hi3));
      // Interleaves low and high bytes into 16-bit colours, low byte first as the processor stores
      // them.
      const __m512i a = _mm512_unpacklo_epi8(l, u), b = _mm512_unpackhi_epi8(l, u);
      const __m512i colours[2] = {_mm512_permutex2var_epi64(a, firstHalf, b),
                                  _mm512_permutex2var_epi64(a, secondHalf, b)};
      // In the keyed case the test for non-zero also drops the bytes past the row's end, which
      // were loaded as 0. The opaque case has to use in, or it would write those pixels.
      const __mmask64 draw = opaque ? in : _mm512_test_epi8_mask(idx, idx);
      for (int part = 0; part < 2; ++part) {
        // Bits 0-31 belong to the first 32 pixels and bits 32-63 to the rest; a block of 32 pixels
        // or fewer leaves the second mask 0.
        const __mmask32 mask = static_cast<__mmask32>(draw >> (32 * part));
        uint16_t* at = dr + k + 32 * part;
        if constexpr (Op == RowOp::Store) {
          _mm512_mask_storeu_epi16(at, mask, colours[part]);
        } else {
          // Nothing to draw in these 32 pixels, so the destination read and the blend are saved.
          if (mask == 0) continue;
          // The destination is read under the same mask as the write, so pixels beyond the row or
          // under index 0 are left untouched.
          const __m512i dv = _mm512_maskz_loadu_epi16(mask, at);
          _mm512_mask_storeu_epi16(at, mask, ApplyVbmi<Op>(colours[part], dv, masks));
        }
      }
    }
  }
}

// The processor is asked once and the answer kept. RowsVbmi may run only when this is true, since
// its instructions would fault elsewhere.
bool HasVbmi() {
  static const bool has = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
  return has;
}
#endif

// Below this many pixels an opaque copy looks each pixel up on its own.
constexpr i64 kPairTableMinPixels = 32768;

// Every pixel is written, index 0 included. Large copies go through the pair table, others through
// the palette; both give the same pixels. The rectangle must be clipped already.
void OpaqueRows(uint16_t* d, int pitch, const uint8_t* s, int spitch, int w, int h, const uint16_t* palette) {
  // The pair table assumes that the first byte in memory is the low one. The area is taken in 64
  // bits; 256 x 128 just reaches the limit, while 200 x 100 stays with single lookups and leaves
  // the kept table alone.
  if (BlitWidePaths >= 1 && std::endian::native == std::endian::little && i64{w} * h >= kPairTableMinPixels) {
    const uint32_t* pairs = PairsFor(palette);
    for (int row = 0; row < h; ++row, d += pitch, s += spitch) {
      int k = 0;
      for (; k + 4 <= w; k += 4) {
        uint32_t four;
        // memcpy lets the four indices start at any address, as a clipped row may.
        std::memcpy(&four, s + k, 4);
        // Indices 1, 2, 3, 4 load as 0x04030201: the low half 0x0201 gives the first two colours,
        // the high half 0x0403 the next two, placed in the upper 32 bits.
        const uint64_t v = pairs[four & 0xFFFF] | uint64_t{pairs[four >> 16]} << 32;
        std::memcpy(d + k, &v, 8);
      }
      for (; k < w; ++k) d[k] = palette[s[k]];
      // Leaves before the pointers advance, so they don't step a whole row past the last one.
      if (row + 1 == h) break;
    }
    return;
  }
  for (int row = 0; row < h; ++row) {
    uint16_t* dr = d + static_cast<i64>(row) * pitch;
    const uint8_t* sr = s + static_cast<i64>(row) * spitch;
    for (int k = 0; k < w; ++k) dr[k] = palette[sr[k]];
  }
}

// Skips index 0 and draws the rest. Runs of transparent or solid pixels are settled eight at a
// time, and only mixed groups are tested pixel by pixel.
void KeyedRows(uint16_t* d, int pitch, const uint8_t* s, int spitch, int w, int h, const uint16_t* palette) {
  for (int row = 0; row < h; ++row) {
    uint16_t* dr = d + static_cast<i64>(row) * pitch;
    const uint8_t* sr = s + static_cast<i64>(row) * spitch;
    int k = 0;
    // Eight indices at a time: all of them drawn, or all of them transparent.
    for (; k + 8 <= w; k += 8) {
      uint64_t eight;
      std::memcpy(&eight, sr + k, 8);
      // Non-zero exactly when some byte is 0. A borrow can also flag a 1 just above a zero byte,
      // so the result tells only whether there is a zero, not where, which is why mixed groups
      // test each index again.
      const uint64_t zeroBytes = (eight - 0x0101010101010101ull) & ~eight & 0x8080808080808080ull;
      if (eight == 0) continue;
      if (zeroBytes == 0) {
        for (int j = 0; j < 8; ++j) dr[k + j] = palette[sr[k + j]];
      } else {
        for (int j = 0; j < 8; ++j)
          if (sr[k + j] != 0) dr[k + j] = palette[sr[k + j]];
      }
    }
    for (; k < w; ++k)
      if (sr[k] != 0) dr[k] = palette[sr[k]];
  }
}

// A member whose operation op(source colour, destination) writes the pixel: opaque with the key
// 0x10000 when the member reads the key, else index 0 skipped.
template <int Flip, typename Op>
int WalkColour(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx, int sy,
               int spitch, const uint16_t* palette, bool opaque, const Rect* clip, Op op) {
  // The choice is made once here, so the opaque loop carries no test for each pixel. op takes the
  // source colour first, then the destination; the order matters for subtraction.
  if (opaque)
    return Walk<Flip>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, clip,
                      [=](uint16_t& d, uint8_t i) { d = op(palette[i], d); });
  return Walk<Flip>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, clip, [=](uint16_t& d, uint8_t i) {
    if (i != 0) d = op(palette[i], d);
  });
}

// Ignores the destination but accepts it, so that a plain copy fits the same WalkColour call as
// the blends.
auto Store() {
  return [](uint32_t s, uint32_t) { return static_cast<uint16_t>(s); };
}
// The masks are captured when the operation is made, so the pixel layout is looked up once for a
// blit, not for each pixel.
auto Half() {
  return [m = CurrentBlendMasks().half](uint32_t s, uint32_t d) { return BlendHalf(s, d, m); };
}
// Halving drops the lowest bit of each channel, so a drawn colour of 0 still turns a blue of 0x1F
// into 0x1E. Channels that overflow end full: 0xF800 + 0xF800 gives 0xF800.
auto AddSat() {
  return [m = CurrentBlendMasks()](uint32_t s, uint32_t d) { return BlendAddSat(s, d, m.half, m.carry); };
}
// Destination minus source for each channel, stopping at 0: blue 0x10 less 0x18 gives 0.
auto SubSat() {
  return [m = CurrentBlendMasks()](uint32_t s, uint32_t d) { return BlendSubSat(s, d, m); };
}

// A blend member: wide rows where they apply (any reading order but mirrored), else the walk.
template <RowOp Op, int Flip, typename Pixel>
int BlendMember(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx, int sy,
                int spitch, const uint16_t* palette, bool opaque, const Rect* clip, Pixel op) {
#if defined(__x86_64__)
  // RowsVbmi reads each row left to right only, so the mirrored members compile without this
  // branch. Op and op must name the same operation, because the width and the processor decide
  // which one runs.
  if constexpr ((Flip & kFlipH) == 0) {
    if (BlitWidePaths >= 2 && HasVbmi()) {
      if (!ClipBltChecked(Flip, &dx, &dy, &w, &h, &sx, &sy, spitch, pitch, height, clip)) return 0;
      // Tested on the clipped width. Narrower copies go on to the walk with the values already
      // clipped.
      if (w >= 16) {
        const bool upsideDown = (Flip & kFlipV) != 0;
        // Upside down starts at the last source row and steps back: with sy = 10 and h = 4 it
        // reads rows 13, 12, 11, 10.
        const uint8_t* s = src + static_cast<i64>(upsideDown ? sy + h - 1 : sy) * spitch + sx;
        RowsVbmi<Op>(dst + static_cast<i64>(dy) * pitch + dx, pitch, s, upsideDown ? -i64{spitch} : spitch, w, h,
                     palette, opaque, CurrentBlendMasks());
        return 1;
      }
      clip = nullptr;  // already clipped
    }
  }
#endif
  return WalkColour<Flip>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, opaque, clip, op);
}

// The saturating-add members: index 0 transparent; with 0x10000 nothing is drawn.
template <int Flip>
int AddMember(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx, int sy,
              int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  // Clipping comes before the key test so that the result still tells whether any area remained: 0
  // when all is clipped away, 1 with the opaque key although no pixel changes.
  if (!ClipBltChecked(Flip, &dx, &dy, &w, &h, &sx, &sy, spitch, pitch, height, clip)) return 0;
  if (key == kBlitOpaque) return 1;
  // The coordinates are already clipped, so no clip rectangle is handed on.
  return BlendMember<RowOp::Add, Flip>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, false, nullptr,
                                       AddSat());
}

}  // namespace

int BlitWidePaths = 2;

// Asks for the layout at each call, so a change of layout shows from the next blit on. Whatever is
// not 5-6-5 is treated as 5-5-5.
BlendMasks CurrentBlendMasks() { return Is565() ? kMasks565 : kMasks555; }

// The key only chooses between opaque and index 0 skipped; any value but kBlitOpaque means the
// latter, and it is not compared with colours. Returns 0 when nothing is left after clipping, else
// 1.
int BlitIndexed(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx, int sy,
                int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  if (!ClipBltChecked(kFlipNone, &dx, &dy, &w, &h, &sx, &sy, spitch, pitch, height, clip)) return 0;
  uint16_t* d = dst + static_cast<i64>(dy) * pitch + dx;
  const uint8_t* s = src + static_cast<i64>(sy) * spitch + sx;
#if defined(__x86_64__)
  // Both opaque and keyed copies of 32 pixels or wider take this route first, so the pair table
  // serves only when it is refused.
  if (BlitWidePaths >= 2 && w >= 32 && HasVbmi()) {
    RowsVbmi<RowOp::Store>(d, pitch, s, spitch, w, h, palette, key == kBlitOpaque, CurrentBlendMasks());
    return 1;
  }
#endif
  if (key == kBlitOpaque)
    OpaqueRows(d, pitch, s, spitch, w, h, palette);
  else
    KeyedRows(d, pitch, s, spitch, w, h, palette);
  return 1;
}

int BlitIndexedFull(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src,
                    const uint16_t* palette, BlitKey key) {
  // The destination position doubles as the source position, so one pitch counts pixels in dst and
  // bytes in src.
  return BlitIndexed(dst, dx, dy, pitch, height, w, h, src, dx, dy, pitch, palette, key, nullptr);
}

int BlitIndexedKeyed(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                     int sy, int spitch, const uint16_t* palette, const Rect* clip) {
  return BlitIndexed(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, 0, clip);
}

int BlitIndexedToned(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                     int sy, int spitch, uint8_t tone, const uint16_t* palette) {
  // Toning the 256 colours once into a local table leaves the copy itself an ordinary keyed one.
  // The same tone goes to all three channels.
  uint16_t toned[256];
  MakeTonedPalette(toned, palette, tone, tone, tone);
  return BlitIndexed(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, toned, 0, nullptr);
}

int BlitIndexedMasked(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src,
                      const uint8_t* src2, int sx, int sy, int spitch, const uint16_t* palette, int s2x, int s2y,
                      int s2pitch, const uint16_t* palette2) {
  if (w < 1 || h < 1) return 0;
  // ClipBltChecked overwrites dx and dy, and ClipSecondSource needs the position from before as
  // well as after.
  const int dx0 = dx, dy0 = dy;
  if (!ClipBltChecked(kFlipNone, &dx, &dy, &w, &h, &sx, &sy, spitch, pitch, height, nullptr)) return 0;
  // This clip may change the rectangle and both source origins again, so row addresses are worked
  // out only after it.
  if (!ClipSecondSource(dx0, dy0, &dx, &dy, &w, &h, &sx, &sy, &s2x, &s2y, s2pitch)) return 0;
  for (int row = 0; row < h; ++row) {
    uint16_t* d = dst + static_cast<i64>(dy + row) * pitch + dx;
    const uint8_t* s = src + static_cast<i64>(sy + row) * spitch + sx;
    const uint8_t* t = src2 + static_cast<i64>(s2y + row) * s2pitch + s2x;
    // Every pixel of the rectangle is written: index 0 in the second source is not transparent but
    // draws palette2[0].
    for (int k = 0; k < w; ++k) d[k] = s[k] != 0 ? palette[s[k]] : palette2[t[k]];
  }
  return 1;
}

int BlitIndexedFlipH(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                     int sy, int spitch, const uint16_t* palette, BlitKey, const Rect* clip) {
  // The key is not read: index 0 is skipped whatever the caller passes.
  return WalkColour<kFlipH>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, false, clip, Store());
}

int BlitIndexedFlipV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                     int sy, int spitch, const uint16_t* palette, BlitKey, const Rect* clip) {
  return WalkColour<kFlipV>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, false, clip, Store());
}

int BlitIndexedFlipHV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                      int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  // Unlike the members flipped one way only, this one obeys the opaque key and then draws index 0
  // too.
  return WalkColour<kFlipHV>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key == kBlitOpaque, clip,
                             Store());
}

int BlitIndexedHalf(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                    int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  // Averages source and destination: white over black gives 0x7BEF in 5-6-5. With the opaque key,
  // index 0 is blended through palette[0] as well.
  return BlendMember<RowOp::Half, kFlipNone>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette,
                                             key == kBlitOpaque, clip, Half());
}

int BlitIndexedHalfFlipH(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                         int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  // Mirrored, so this goes pixel by pixel on every processor.
  return BlendMember<RowOp::Half, kFlipH>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette,
                                          key == kBlitOpaque, clip, Half());
}

int BlitIndexedHalfFlipV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                         int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  return BlendMember<RowOp::Half, kFlipV>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette,
                                          key == kBlitOpaque, clip, Half());
}

int BlitIndexedHalfFlipHV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src,
                          int sx, int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  return BlendMember<RowOp::Half, kFlipHV>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette,
                                           key == kBlitOpaque, clip, Half());
}

int BlitIndexedAdd(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                   int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  return AddMember<kFlipNone>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
}

int BlitIndexedAddFlipH(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                        int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  return AddMember<kFlipH>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
}

int BlitIndexedAddFlipV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                        int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  return AddMember<kFlipV>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
}

int BlitIndexedAddFlipHV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                         int sy, int spitch, const uint16_t* palette, BlitKey key, const Rect* clip) {
  return AddMember<kFlipHV>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, key, clip);
}

int BlitIndexedAddToned(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                        int sy, int spitch, const uint16_t* palette, uint8_t tone, BlitKey key, const Rect* clip) {
  // The toned colours are what the key is compared with below, not the caller's palette and not
  // the index, so index 0 has no special meaning here.
  uint16_t toned[256];
  MakeTonedPalette(toned, palette, tone, tone, tone);
  if (!ClipBltChecked(kFlipNone, &dx, &dy, &w, &h, &sx, &sy, spitch, pitch, height, clip)) return 0;
  // Two pixels at a time as one 32-bit sum, the first in the low half: a channel that overflows
  // carries into the next one, the first pixel's red into the second's blue. A pair whose two
  // colours, taken as that one value, equal the key is left alone; so is a lone last pixel whose
  // colour equals it.
  const bool opaque = key == kBlitOpaque;
  for (int row = 0; row < h; ++row) {
    uint16_t* d = dst + static_cast<i64>(dy + row) * pitch + dx;
    const uint8_t* s = src + static_cast<i64>(sy + row) * spitch + sx;
    int k = 0;
    // Pairs are counted from the clipped left edge, so clipping off an odd number of columns
    // changes which pixels share a sum.
    for (; k + 1 < w; k += 2) {
      // Colours 0x1234 and 0x5678 make 0x56781234. With key 0 only a pair of two zero colours is
      // skipped, which adding would not change anyway.
      const uint32_t v = uint32_t{toned[s[k + 1]]} << 16 | toned[s[k]];
      if (!opaque && v == key) continue;
      // Both destination pixels are read before either is written. With d[k] = 0xFFFF and a colour
      // of 1, d[k] becomes 0 and d[k + 1] gains 1; a carry out of the second pixel is lost.
      const uint32_t sum = (uint32_t{d[k + 1]} << 16 | d[k]) + v;
      d[k] = static_cast<uint16_t>(sum);
      d[k + 1] = static_cast<uint16_t>(sum >> 16);
    }
    // Reached with k = w - 1 when the clipped width is odd. The sum wraps at 16 bits, with no
    // neighbour to carry into.
    if (k < w) {
      const uint16_t c = toned[s[k]];
      if (opaque || c != key) d[k] = static_cast<uint16_t>(d[k] + c);
    }
  }
  return 1;
}

int BlitIndexedSub(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                   int sy, int spitch, const uint16_t* palette, BlitKey, const Rect* clip) {
  // The key is ignored here and in the flipped subtracting members: index 0 is skipped each time.
  return BlendMember<RowOp::Sub, kFlipNone>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, false, clip,
                                            SubSat());
}

int BlitIndexedSubFlipH(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                        int sy, int spitch, const uint16_t* palette, BlitKey, const Rect* clip) {
  return BlendMember<RowOp::Sub, kFlipH>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, false, clip,
                                         SubSat());
}

int BlitIndexedSubFlipV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                        int sy, int spitch, const uint16_t* palette, BlitKey, const Rect* clip) {
  return BlendMember<RowOp::Sub, kFlipV>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, false, clip,
                                         SubSat());
}

int BlitIndexedSubFlipHV(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                         int sy, int spitch, const uint16_t* palette, BlitKey, const Rect* clip) {
  return BlendMember<RowOp::Sub, kFlipHV>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, palette, false, clip,
                                          SubSat());
}

int BlitSilhouette(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                   int sy, int spitch, uint16_t colour, const Rect* clip) {
  // The index only decides whether to draw; colour is written as it stands, already in the
  // display's layout, and no palette is involved.
  return Walk<kFlipNone>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, clip, [colour](uint16_t& d, uint8_t i) {
    if (i != 0) d = colour;
  });
}

int BlitSilhouetteHalf(uint16_t* dst, int dx, int dy, int pitch, int height, int w, int h, const uint8_t* src, int sx,
                       int sy, int spitch, uint32_t, uint16_t colour) {
  // Read once before the walk, so the lambda doesn't look up the layout for each pixel.
  const uint32_t m = CurrentBlendMasks().half;
  return Walk<kFlipNone>(dst, dx, dy, pitch, height, w, h, src, sx, sy, spitch, nullptr,
                         [colour, m](uint16_t& d, uint8_t i) {
                           // Averages the one colour with what is there: colour 0 halves the
                           // destination, so 0xFFFF becomes 0x7BEF in 5-6-5.
                           if (i != 0) d = BlendHalf(colour, d, m);
                         });
}

}  // namespace kt
