/*
 * Builds compressed streams and whole pack archives in memory. AddEntry wraps the data through
 * EncodeIel or EncodeStored, both of which put a 4-byte tag and the unpacked size first, and
 * passes the result to AddRawEntry, which queues it. Build then writes the header, the name and
 * offset table and the entry data, in the order the entries were added. It leaves the queue
 * untouched, so more entries can be added and Build called again.
 */
#include "tests/support/pack_writer.h"

#include <algorithm>
#include <cstring>

namespace kt::test {

namespace {

constexpr size_t kRingSize = 4096;
constexpr size_t kRingStart = 4078;  // ring positions below it hold spaces before the first byte
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 18;
constexpr int kHashBits = 15;
constexpr int kChainLimit = 256;

}  // namespace

void PutLe16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLe32(Bytes& out, uint32_t v) {
  PutLe16(out, v & 0xFFFF);
  PutLe16(out, v >> 16);
}

// The decoder's ring seen as one stream: the 4078 spaces, then the data. Stream position t sits at
// ring position t mod 4096 until position t + 4096 is written, so any earlier position at most 4096
// back may start a match, and a match may run on into the bytes it writes itself.
Bytes EncodeLzss(const Bytes& data) {
  Bytes s(kRingStart, ' ');
  s.insert(s.end(), data.begin(), data.end());
  const size_t n = s.size();
  std::vector<int32_t> head(size_t{1} << kHashBits, -1), prev(n, -1);
  auto insert = [&](size_t i) {
    // A hash needs three bytes, so the last two positions are never entered in a chain.
    if (i + 2 >= n) return;
    uint32_t h = ((s[i] << 10) ^ (s[i + 1] << 5) ^ s[i + 2]) & ((1u << kHashBits) - 1);
    prev[i] = head[h];
    head[h] = static_cast<int32_t>(i);
  };
  for (size_t i = 0; i < kRingStart; ++i) insert(i);

  Bytes out;
  size_t flagAt = 0;
  int items = 8;
  // Must run before the item's own bytes are pushed, because each eighth call first reserves a new
  // flag byte. Bits fill from the lowest, 1 for a literal and 0 for a match. Starting at 8 makes
  // the first item open a flag byte, and empty data yields no output.
  auto item = [&](bool literal) {
    if (items == 8) {
      flagAt = out.size();
      out.push_back(0);
      items = 0;
    }
    if (literal) out[flagAt] |= static_cast<uint8_t>(1u << items);
    ++items;
  };

  size_t pos = kRingStart;
  while (pos < n) {
    size_t best = 0, bestAt = 0;
    size_t limit = std::min(kMaxMatch, n - pos);
    if (limit >= kMinMatch) {
      int chain = 0;
      // The hash must equal the one in insert. Chains run from the newest position back, so the
      // first one beyond the ring ends the search.
      for (int32_t t = head[((s[pos] << 10) ^ (s[pos + 1] << 5) ^ s[pos + 2]) & ((1u << kHashBits) - 1)];
           t >= 0 && pos - static_cast<size_t>(t) <= kRingSize && chain < kChainLimit;
           t = prev[t], ++chain) {
        size_t len = 0;
        while (len < limit && s[t + len] == s[pos + len]) ++len;
        if (len > best) best = len, bestAt = static_cast<size_t>(t);
        if (best == limit) break;
      }
    }
    if (best >= kMinMatch) {
      item(false);
      uint32_t p = static_cast<uint32_t>(bestAt % kRingSize);
      out.push_back(static_cast<uint8_t>(p & 0xFF));
      // For p = 0xABC and a length of 5 the two bytes are 0xBC and 0xA2: the low position bits,
      // then the top four beside length - 3.
      out.push_back(static_cast<uint8_t>(((p >> 4) & 0xF0) | (best - kMinMatch)));
    } else {
      best = 1;
      item(true);
      out.push_back(s[pos]);
    }
    for (size_t k = 0; k < best; ++k) insert(pos + k);
    pos += best;
  }
  return out;
}

Bytes EncodeIel(const Bytes& data) {
  Bytes out = {0x49, 0x45, 0x4C, 0x31};
  PutLe32(out, static_cast<uint32_t>(data.size()));
  Bytes code = EncodeLzss(data);
  out.insert(out.end(), code.begin(), code.end());
  return out;
}

Bytes EncodeStored(const Bytes& data) {
  Bytes out = {'R', 'A', 'W', '0'};
  PutLe32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

PackWriter& PackWriter::AddEntry(const std::string& name, const Bytes& data, bool compressed) {
  return AddRawEntry(name, compressed ? EncodeIel(data) : EncodeStored(data));
}

PackWriter& PackWriter::AddRawEntry(const std::string& name, const Bytes& entryData) {
  entries_.push_back({name, entryData});
  return *this;
}

Bytes PackWriter::Build() const {
  Bytes out = {'P', 'A', 'C', '_', 'F', 'I', 'L', 'E', 0};
  PutLe32(out, static_cast<uint32_t>(entries_.size()));
  // 13 is the 9-byte tag plus the count; 20 is a 16-byte name plus its offset. With two entries
  // the first data starts at 53.
  uint32_t offset = static_cast<uint32_t>(13 + 20 * entries_.size());
  for (const Entry& e : entries_) {
    char name[16] = {};
    // Copying at most 15 bytes keeps a closing zero; longer names are cut.
    std::memcpy(name, e.name.data(), std::min<size_t>(e.name.size(), 15));
    out.insert(out.end(), name, name + 16);
    PutLe32(out, offset);
    offset += static_cast<uint32_t>(4 + e.data.size());
  }
  for (const Entry& e : entries_) {
    PutLe32(out, 0);
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  return out;
}

}  // namespace kt::test
