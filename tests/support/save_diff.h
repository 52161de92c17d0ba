// The regions of a 21,704-byte slot file, field by field, and a comparison of two slot files
// that names each region and field where they differ with both values. The offsets are those of
// the file layout, written out here (not taken from the game's records).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/pack_writer.h"

namespace kt::test {

// The regions in file order; together they cover every byte of the file once.
struct SaveRegion {
  const char* name;
  size_t offset, size;
};
const std::vector<SaveRegion>& SaveRegions();

// One field whose bytes differ: its region, its name ("gold", "record 2 hp", "var 20", "bag
// stack 0 count"; bytes no named field covers: "record 0 byte 300"), both values as text.
struct SaveFieldDiff {
  std::string region, field, expected, actual;
};

// Every differing field of the regions both files hold whole, in file order.
std::vector<SaveFieldDiff> DiffSaveFields(const Bytes& expected, const Bytes& actual);
// The names of the regions that differ, in file order (a region one file does not hold whole
// differs).
std::vector<std::string> DifferingSaveRegions(const Bytes& expected, const Bytes& actual);
// An empty text when the files are equal; otherwise the sizes when they differ, the differing
// regions on one line, then per region its differing fields with both values (at most
// fieldsPerRegion of them, then how many more).
std::string DescribeSaveDiff(const Bytes& expected, const Bytes& actual, size_t fieldsPerRegion = 12);

}  // namespace kt::test
