// Pack archives and "IEL1" streams for fixtures: an LZSS encoder with the decoder's ring
// (4096 bytes, spaces below 4078, first write at 4078, matches of 3 to 18 bytes).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kt::test {

using Bytes = std::vector<uint8_t>;

// LZSS code of data alone (no header); greedy longest matches, overlapping ones included.
Bytes EncodeLzss(const Bytes& data);
// "IEL1", the unpacked size, then the LZSS code of data.
Bytes EncodeIel(const Bytes& data);
// The stored form: a 4-byte tag other than "IEL1", the size, then data as it is.
Bytes EncodeStored(const Bytes& data);

class PackWriter {
 public:
  // An entry of data, as an "IEL1" stream or in the stored form.
  PackWriter& AddEntry(const std::string& name, const Bytes& data, bool compressed = true);
  // An entry whose data (everything behind the 4 reserved bytes) is given as it is.
  PackWriter& AddRawEntry(const std::string& name, const Bytes& entryData);
  // The whole pack file.
  Bytes Build() const;

 private:
  struct Entry {
    std::string name;
    Bytes data;
  };
  std::vector<Entry> entries_;
};

// Little-endian appenders shared by the writers.
void PutLe16(Bytes& out, uint32_t v);
void PutLe32(Bytes& out, uint32_t v);

}  // namespace kt::test
