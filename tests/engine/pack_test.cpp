/*
 * Checks the decoder, the pack reader and the pack writer used by the tests against each other.
 * RefDecode and RefEncode are slow, independent versions of the same ring-buffer coding, so a
 * mistake shared by the writer and the decoder cannot hide behind a clean round trip. The decoder
 * tests work on bare code bytes. The pack tests build a pack in memory, write it to the fixture's
 * folder and read entries back by name. Random input comes from fixed seeds, so a failure repeats
 * on the next run.
 */
#include "engine/pack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "tests/support/pack_writer.h"
#include "tests/support/temp_folder.h"

namespace {

using kt::test::Bytes;

// ---------------------------------------------------------------- a plain reference coder

// Decodes as the format reads: ring of spaces, first write at 4078, flags from bit 0. The last 18
// ring positions are undefined until written; the decoder holds zeros there.
Bytes RefDecode(const Bytes& code, size_t unpacked) {
  uint8_t ring[4096] = {};
  std::memset(ring, ' ', 4078);
  Bytes out;
  size_t w = 4078, c = 0;
  // A flag byte is consumed whenever output is still missing, even if no item follows it; it then
  // adds nothing.
  while (out.size() < unpacked && c < code.size()) {
    uint8_t flags = code[c++];
    for (int bit = 0; bit < 8 && out.size() < unpacked; ++bit) {
      if (flags & (1 << bit)) {
        if (c + 1 > code.size()) return out;
        ring[w] = code[c++];
        out.push_back(ring[w]);
        w = (w + 1) % 4096;
      } else {
        if (c + 2 > code.size()) return out;
        // The position has 12 bits: the first byte holds the low eight, the upper half of the
        // second the high four. The lower half is the length less 3. Bytes EE FF give position
        // 0xFEE = 4078 and length 15 + 3 = 18.
        size_t p = code[c] | ((code[c + 1] & 0xF0) << 4), length = (code[c + 1] & 0x0F) + 3;
        c += 2;
        // The size limit is tested for each byte, so the last match may be cut in the middle.
        for (size_t k = 0; k < length && out.size() < unpacked; ++k) {
          ring[w] = ring[(p + k) % 4096];
          out.push_back(ring[w]);
          w = (w + 1) % 4096;
        }
      }
    }
  }
  return out;
}

// Tries every ring position whose bytes are known (the first 4078, or written since) and takes the
// longest match of 3 to 18 bytes, copying byte by byte so that a match may read what it writes.
Bytes RefEncode(const Bytes& data) {
  uint8_t ring[4096];
  // Positions 4078 to 4095 start unknown, so the encoder never emits a match that depends on what
  // a decoder holds there before the first write.
  bool known[4096] = {};
  std::memset(ring, ' ', sizeof ring);
  for (int i = 0; i < 4078; ++i) known[i] = true;
  Bytes out;
  size_t w = 4078, pos = 0, flagAt = 0;
  // Starting at 8 makes the first item open a flag byte.
  int items = 8;
  while (pos < data.size()) {
    size_t best = 0, bestP = 0;
    for (size_t p = 0; p < 4096; ++p) {
      size_t length = 0;
      while (length < 18 && pos + length < data.size()) {
        // back is how far the position lies ahead of the write position, modulo the ring. With w =
        // 4079 and p = 4078, the first byte has back = 4095 and comes from the ring; the second
        // has back = 0, which is below length 1, so it is the byte this match has just produced,
        // data[pos].
        size_t at = (p + length) % 4096, back = (at + 4096 - w) % 4096;
        bool written = back < length;  // written earlier in this same match
        if (!written && !known[at]) break;
        uint8_t b = written ? data[pos + back] : ring[at];
        if (b != data[pos + length]) break;
        ++length;
      }
      // The strict comparison keeps the lowest position among equally long matches.
      if (length > best) best = length, bestP = p;
    }
    // The flag byte is remembered by index, since out may move in memory as it grows.
    if (items == 8) flagAt = out.size(), out.push_back(0), items = 0;
    if (best >= 3) {
      out.push_back(static_cast<uint8_t>(bestP & 0xFF));
      // The inverse of the split in RefDecode: position 4078 with length 18 becomes EE FF.
      out.push_back(static_cast<uint8_t>(((bestP >> 4) & 0xF0) | (best - 3)));
    } else {
      // A literal counts as a length of 1, so the loop below moves the ring on for both kinds of
      // item. A match leaves its flag bit at 0.
      best = 1;
      out[flagAt] |= static_cast<uint8_t>(1 << items);
      out.push_back(data[pos]);
    }
    ++items;
    for (size_t k = 0; k < best; ++k) {
      ring[w] = data[pos + k];
      known[w] = true;
      w = (w + 1) % 4096;
    }
    pos += best;
  }
  return out;
}

// The buffer starts as zeros, so bytes the code does not produce compare as 0. An answer of 1 is
// expected even for code that ends early.
Bytes Decode(const Bytes& code, uint32_t unpacked) {
  Bytes out(unpacked);
  EXPECT_EQ(kt::DecodeIel(out.data(), code.data(), static_cast<uint32_t>(code.size()), unpacked), 1);
  return out;
}

Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<uint8_t>(rng());
  return b;
}

// Text with repeats near and far, short runs and a few spaces.
Bytes RepetitiveBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  const char* words[] = {"grpdata ", "mapdata ", "  ", "Evt_063.map", "aaaaaaaaaaaaaaaaaaaaaaaaa", "\x01\x02\x01\x02"};
  Bytes b;
  while (b.size() < n) {
    const char* w = words[rng() % 6];
    b.insert(b.end(), w, w + std::strlen(w));
    if (rng() % 4 == 0) b.push_back(static_cast<uint8_t>(rng()));
  }
  // The loop can overshoot by part of a word, so the surplus is cut here.
  b.resize(n);
  return b;
}

// ---------------------------------------------------------------- the decoder

struct Vector {
  const char* what;
  Bytes code;
  uint32_t unpacked;
  Bytes expected;
};

TEST(DecodeIel, HandMadeVectors) {
  Bytes eight = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  // Eight literals fill 8 of the 9 bytes wanted, so the second flag byte is read with nothing
  // behind it and the ninth byte stays 0.
  Bytes trailingFlag = {0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0xFF};
  Bytes withZero = eight;
  withZero.push_back(0);
  // In 01 'A' EE FF the first flag bit marks a literal, stored at 4078. The match then reads 18
  // bytes from 4078, repeating its own output: 1 + 18 = 19 bytes.
  const Vector vectors[] = {
      {"match into the initial spaces", {0x00, 0x00, 0x00}, 3, Bytes(3, 0x20)},
      {"match on its own output", {0x01, 'A', 0xEE, 0xFF}, 19, Bytes(19, 'A')},
      {"match without its second byte", {0x00, 0x05}, 10, Bytes(10, 0)},
      {"literal group cut short", {0xFF, 'a', 'b'}, 8, {'a', 'b', 0, 0, 0, 0, 0, 0}},
      {"trailing flag byte", trailingFlag, 9, withZero},
      {"stops at the unpacked size", {0x01, 'A', 0xEE, 0xFF}, 5, Bytes(5, 'A')},
      {"no code", {}, 4, Bytes(4, 0)},
  };
  for (const Vector& v : vectors) EXPECT_EQ(Decode(v.code, v.unpacked), v.expected) << v.what;
}

TEST(DecodeIel, AgreesWithTheReferenceCoder) {
  // The sizes sit on the edges: 18 is the longest match, 4096 the ring size.
  for (size_t n : {0, 1, 3, 18, 19, 100, 4095, 4096, 4097, 9000}) {
    for (int kind = 0; kind < 3; ++kind) {
      Bytes data = kind == 0 ? RandomBytes(n, 7) : kind == 1 ? RepetitiveBytes(n, 9) : Bytes(n, 0x20);
      uint32_t size = static_cast<uint32_t>(n);
      Bytes reference = RefEncode(data);
      Bytes ours = kt::test::EncodeLzss(data);
      EXPECT_EQ(Decode(reference, size), data) << "reference code, size " << n << " kind " << kind;
      EXPECT_EQ(RefDecode(ours, n), data) << "writer code, size " << n << " kind " << kind;
      EXPECT_EQ(Decode(ours, size), data) << "writer code, size " << n << " kind " << kind;
      // Random bytes are left out because literals cost nine bits each and hardly any matches turn
      // up.
      if (kind > 0 && n > 100) {
        EXPECT_LT(ours.size(), n / 2) << "size " << n << " kind " << kind;
      }
    }
  }
}

TEST(DecodeIel, WriterRoundTripAcrossManyRingWraps) {
  Bytes data = RepetitiveBytes(150000, 3);
  Bytes noise = RandomBytes(30000, 4);
  // The noise splits the text, giving 180000 bytes in all, almost 44 turns of the ring.
  data.insert(data.begin() + 70000, noise.begin(), noise.end());
  Bytes stream = kt::test::EncodeIel(data);
  ASSERT_EQ(std::memcmp(stream.data(), "IEL1", 4), 0);
  // The code proper starts after the 8-byte header, whose first four bytes are checked above.
  Bytes code(stream.begin() + 8, stream.end());
  EXPECT_EQ(Decode(code, static_cast<uint32_t>(data.size())), data);
}

TEST(DecodeIel, WriterUsesMatchesThatOverlapTheirOwnOutput) {
  Bytes run(1000, 'x');
  Bytes code = kt::test::EncodeLzss(run);
  // A literal 'x', then 18 bytes from the position just written: only self-overlap compresses this.
  ASSERT_GE(code.size(), 4u);
  EXPECT_EQ(code[1], 'x');
  EXPECT_EQ(code[2], 0xEE);
  EXPECT_EQ(code[3], 0xFF);
  // One literal, 55 matches of 18 and one of 9 make 57 items: 1 + 112 bytes plus 8 flag bytes, 121
  // in all.
  EXPECT_LT(code.size(), 130u);
  EXPECT_EQ(Decode(code, 1000), run);
}

TEST(DecodeIel, RandomCodeStaysInsideItsBuffers) {
  std::mt19937 rng(11);
  for (int i = 0; i < 2000; ++i) {
    Bytes code = RandomBytes(rng() % 64, static_cast<uint32_t>(i));
    uint32_t unpacked = rng() % 300;
    Bytes out(unpacked);  // exact sizes: the sanitizer sees any access outside
    kt::DecodeIel(out.data(), code.data(), static_cast<uint32_t>(code.size()), unpacked);
    // Random matches may read ring positions 4078 to 4095 before they are written, so the two
    // decoders agree only if both start with zeros there.
    Bytes expected = RefDecode(code, unpacked);
    expected.resize(unpacked, 0);  // what the code does not produce stays zero
    EXPECT_EQ(out, expected);
  }
}

// ---------------------------------------------------------------- packs

class Pack : public ::testing::Test {
 protected:
  kt::test::TempGameFolder folder;

  // Reads an entry; the answer and the bytes (empty when nothing was handed back).
  std::pair<int32_t, Bytes> Read(const char* name, const char* pack = "grpdata.pac") {
    // Both outputs are preset to recognisable values, so a failed read that touches either one is
    // noticed.
    uint8_t* block = reinterpret_cast<uint8_t*>(&sentinel);
    uint32_t size = 12345;
    int32_t answer = kt::ReadPackEntry(pack, name, &block, &size);
    if (answer == 0) {
      EXPECT_EQ(block, reinterpret_cast<uint8_t*>(&sentinel)) << name << ": out changed on failure";
      EXPECT_EQ(size, 12345u);
      return {0, {}};
    }
    // On success the block belongs to the caller, so it is copied and then released with free.
    Bytes bytes(block, block + size);
    std::free(block);
    return {answer, bytes};
  }

  int sentinel = 0;
};

TEST_F(Pack, EntriesRoundTripCompressedAndStored) {
  Bytes picture = RepetitiveBytes(5000, 1), stored = RandomBytes(300, 2), empty;
  folder.Write("grpdata.pac", kt::test::PackWriter()
                                  .AddEntry("Hdigit.bmp", picture)
                                  .AddEntry("raw.dat", stored, false)
                                  .AddEntry("empty.dat", empty)
                                  .AddEntry("last.msa", picture, false)
                                  .Build());
  EXPECT_EQ(Read("Hdigit.bmp"), std::make_pair(1, picture));
  EXPECT_EQ(Read("raw.dat"), std::make_pair(2, stored));
  // An empty entry still answers its number, counted from 1; success shows in the answer, not in
  // the size.
  EXPECT_EQ(Read("empty.dat"), std::make_pair(3, empty));
  EXPECT_EQ(Read("last.msa"), std::make_pair(4, picture));
}

TEST_F(Pack, NamesMatchInAnyLetterCaseAndTheFirstOfTwoWins) {
  // The file is written in upper case while Read asks for "grpdata.pac", so the pack's own name is
  // matched without regard to case too.
  folder.Write("GRPDATA.PAC", kt::test::PackWriter()
                                  .AddEntry("Hdigit.bmp", {1, 2, 3})
                                  .AddEntry("Twice.dat", {4})
                                  .AddEntry("twice.DAT", {5})
                                  .Build());
  EXPECT_EQ(Read("HDIGIT.BMP"), std::make_pair(1, Bytes{1, 2, 3}));
  EXPECT_EQ(Read("hdigit.bmp"), std::make_pair(1, Bytes{1, 2, 3}));
  EXPECT_EQ(Read("TWICE.dat"), std::make_pair(2, Bytes{4}));
  EXPECT_EQ(Read("Hdigit.bm").first, 0);
  EXPECT_EQ(Read("Hdigit.bmpx").first, 0);
  EXPECT_EQ(Read("missing.bmp").first, 0);
}

TEST_F(Pack, StoredDataRunsToTheNextRecordOrTheEndOfTheFile) {
  // Stored entries declare 10 and 4 bytes; the first is followed by the second's record, the
  // last by the end of the file.
  Bytes first = {'R', 'A', 'W', '0', 10, 0, 0, 0, 1, 2, 3, 4, 5, 6};
  Bytes last = {'R', 'A', 'W', '0', 4, 0, 0, 0, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  folder.Write("grpdata.pac", kt::test::PackWriter().AddRawEntry("a", first).AddRawEntry("b", last).Build());
  EXPECT_EQ(Read("a"), std::make_pair(1, Bytes{1, 2, 3, 4, 5, 6, 0, 0, 0, 0}));
  EXPECT_EQ(Read("b"), std::make_pair(2, Bytes{7, 8, 9, 10}));
}

TEST_F(Pack, DamagedPacksAnswerZero) {
  const Bytes good = kt::test::PackWriter().AddEntry("a.bmp", RepetitiveBytes(400, 5)).AddEntry("b.bmp", {9, 9}).Build();
  // The directory starts after 9 bytes and a 4-byte count. Each of its 20-byte entries has its
  // offset at byte 16, so the second offset is at dir + 36. Its low two bytes suffice for a pack
  // this small.
  const uint32_t dir = 13, recordA = 13 + 40, recordB = good[dir + 36] | (good[dir + 37] << 8);
  // Takes the pack by value, so good stays intact for the next case. The value goes in low byte
  // first: 1000 becomes E8 03 00 00.
  auto put32 = [](Bytes b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  auto cut = [&](size_t n) { return Bytes(good.begin(), good.begin() + n); };
  struct Case {
    const char* what;
    Bytes pack;
    const char* entry;
  };
  Bytes notPack = good;
  notPack[8] = 'X';
  // Each case names the entry its damage affects. The cut at recordB + 10, for instance, leaves
  // "a.bmp" whole and is visible only through "b.bmp".
  const Case cases[] = {
      {"ninth byte not NUL", notPack, "a.bmp"},
      {"cut inside the header", cut(11), "a.bmp"},
      {"cut inside the directory", cut(dir + 30), "a.bmp"},
      {"last entry cut inside its header", cut(recordB + 4 + 6), "b.bmp"},
      {"count too large", put32(good, 9, 1000), "a.bmp"},
      {"count negative", put32(good, 9, 0x80000000u), "a.bmp"},
      {"offset past the end", put32(good, dir + 16, 100000), "a.bmp"},
      {"last offset past the end", put32(good, dir + 36, 100000), "b.bmp"},
      {"offsets fall", put32(good, dir + 36, recordA), "a.bmp"},
      {"unpacked size too large", put32(good, recordA + 8, 0xFFFFFFF0u), "a.bmp"},
  };
  for (const Case& c : cases) {
    folder.Write("grpdata.pac", c.pack);
    EXPECT_EQ(Read(c.entry).first, 0) << c.what;
  }
  EXPECT_EQ(Read("a.bmp", "mapdata.pac").first, 0) << "missing pack";
}

TEST_F(Pack, RandomCorruptionsNeverReadOrWriteOutOfBounds) {
  const Bytes good = kt::test::PackWriter()
                         .AddEntry("one.bmp", RepetitiveBytes(2000, 1))
                         .AddEntry("two.bmp", RandomBytes(200, 2), false)
                         .AddEntry("three.map", RepetitiveBytes(700, 3))
                         .Build();
  std::mt19937 rng(1234);
  for (int i = 0; i < 1500; ++i) {
    Bytes pack = good;
    for (int m = 1 + rng() % 4; m > 0; --m) {
      switch (rng() % 4) {
        case 0: pack[rng() % pack.size()] = static_cast<uint8_t>(rng()); break;
        // Header and directory take 13 + 3 * 20 = 73 bytes, so the first 80 also reach into the
        // first record.
        case 1: pack[rng() % std::min<size_t>(80, pack.size())] = static_cast<uint8_t>(rng()); break;  // directory
        // The new size is at least 1, which keeps the remainders by pack.size() in later rounds
        // from dividing by zero.
        case 2: pack.resize(rng() % pack.size() + 1); break;
        default: pack.insert(pack.begin() + rng() % pack.size(), static_cast<uint8_t>(rng())); break;
      }
    }
    folder.Write("grpdata.pac", pack);
    for (const char* name : {"one.bmp", "two.bmp", "three.map"}) {
      uint8_t* block = nullptr;
      uint32_t size = 0;
      // Either answer is acceptable, as some damage leaves an entry readable; only the size limit
      // and the memory accesses matter here.
      if (kt::ReadPackEntry("grpdata.pac", name, &block, &size)) {
        ASSERT_LE(size, kt::kMaxUnpackedSize);
        // With size 0 this touches block[0], so even an empty entry must come with at least one
        // allocated byte.
        block[size ? size - 1 : 0] ^= 1;  // the whole block is there
        std::free(block);
      }
    }
  }
}

TEST_F(Pack, WholeIelFiles) {
  Bytes data = RepetitiveBytes(3000, 8);
  folder.Write("data.iel", kt::test::EncodeIel(data));
  folder.Write("plain.bin", data);
  uint32_t size = 0;
  uint8_t* block = kt::LoadIelFile("data.iel", &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Bytes(block, block + size), data);
  std::free(block);
  EXPECT_EQ(kt::LoadIelFile("plain.bin", &size), nullptr);
  EXPECT_EQ(kt::LoadIelFile("missing.iel", &size), nullptr);

  Bytes stream = kt::test::EncodeIel({1, 2, 3});
  // The input is a malloc block that is not used again after the call; only the returned block is
  // freed here.
  auto* copy = static_cast<uint8_t*>(std::malloc(stream.size()));
  std::memcpy(copy, stream.data(), stream.size());
  block = kt::DecodeIelBuffer(copy, static_cast<uint32_t>(stream.size()), &size);
  ASSERT_NE(block, nullptr);
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(Bytes(block, block + size), (Bytes{1, 2, 3}));
  std::free(block);
}

}  // namespace
