#include "tests/support/save_diff.h"

#include <cstdint>
#include <cstdio>
#include <sstream>

namespace kt::test {
namespace {

enum class Kind { U8, I8, U16, I16, U32, I32, Raw };

struct Field {
  std::string name;
  size_t offset, size;  // in the file
  Kind kind;
};

struct Region {
  SaveRegion where;
  // Bytes no field names are called "<element> <n> byte <k>" in elements of this size, or
  // "byte <k>" from the region's start when element is null.
  const char* element;
  size_t elementSize;
  std::vector<Field> fields;  // by offset, not overlapping
};

size_t Width(Kind kind) {
  switch (kind) {
    case Kind::U8:
    case Kind::I8:
      return 1;
    case Kind::U16:
    case Kind::I16:
      return 2;
    default:
      return 4;
  }
}

// Fields of one kind in a row: "name" alone, or "name 0".."name n-1" when count > 1.
class FieldList {
 public:
  explicit FieldList(std::vector<Field>* out) : out_(out) {}
  void Add(const std::string& name, size_t offset, Kind kind, int count = 1, size_t stride = 0) {
    const size_t width = Width(kind);
    if (stride == 0) stride = width;
    for (int i = 0; i < count; ++i)
      out_->push_back({count > 1 ? name + " " + std::to_string(i) : name, offset + i * stride, width, kind});
  }
  void AddRaw(const std::string& name, size_t offset, size_t size) { out_->push_back({name, offset, size, Kind::Raw}); }

 private:
  std::vector<Field>* out_;
};

constexpr size_t kRecordBytes = 1216;
constexpr size_t kLearnEntryBytes = 3;

void AddHeader(FieldList& f) {
  f.Add("used", 0, Kind::U8);
  f.Add("chapter", 1, Kind::U8);
  f.Add("progress", 2, Kind::U8);
  f.Add("map", 3, Kind::U8);
  f.Add("member", 4, Kind::U8, 8);
  f.Add("level", 12, Kind::U8, 8);
  f.Add("hp", 20, Kind::U16, 8);
  f.Add("max hp", 36, Kind::U16, 8);
  f.Add("sp", 52, Kind::U16, 8);
  f.Add("max sp", 68, Kind::U16, 8);
  f.Add("play time ms", 84, Kind::U32);
}

void AddRoster(FieldList& f) {
  for (int r = 0; r < 8; ++r) {
    const std::string slot = "roster " + std::to_string(r) + " ";
    const size_t at = 88 + 12 * static_cast<size_t>(r);
    f.Add(slot + "used", at, Kind::U32);
    f.Add(slot + "character", at + 4, Kind::I32);
    f.Add(slot + "field slot", at + 8, Kind::I32);
  }
  for (int p = 0; p < 3; ++p) {
    const std::string slot = "party " + std::to_string(p) + " ";
    const size_t at = 184 + 12 * static_cast<size_t>(p);
    f.Add(slot + "active", at, Kind::U32);
    f.Add(slot + "character", at + 4, Kind::I32);
    f.Add(slot + "roster slot", at + 8, Kind::I32);
  }
}

void AddRecord(FieldList& f, int c) {
  const std::string r = "record " + std::to_string(c) + " ";
  const size_t at = 220 + kRecordBytes * static_cast<size_t>(c);
  f.Add(r + "level", at + 0, Kind::U8);
  f.Add(r + "exp", at + 4, Kind::U32);
  f.Add(r + "gold", at + 8, Kind::U32);
  const char* const stats[] = {"hp",       "max hp", "sp",         "max sp",    "attack bonus",
                               "defence bonus", "magic bonus", "strength", "durability", "magic"};
  for (int s = 0; s < 10; ++s) f.Add(r + stats[s], at + 12 + 2 * static_cast<size_t>(s), Kind::I16);
  f.Add(r + "tension", at + 34, Kind::U8);
  f.Add(r + "word 36", at + 36, Kind::U16);
  f.Add(r + "status word", at + 40, Kind::U32, 6);
  f.Add(r + "status byte", at + 64, Kind::U8, 16);
  f.Add(r + "equipment", at + 1088, Kind::I16, 4);
  f.Add(r + "element", at + 1096, Kind::I16, 7);
  const char* const place[] = {"present",  "field slot", "field unit", "anime slot", "x",        "y",
                               "z",        "direction",  "action",     "foot width", "foot height",
                               "offset x", "offset y"};
  for (int p = 0; p < 13; ++p) f.Add(r + place[p], at + 1110 + 2 * static_cast<size_t>(p), p == 0 ? Kind::U16 : Kind::I16);
  f.Add(r + "unit data", at + 1136, Kind::U32);
  f.Add(r + "hit reaction", at + 1140, Kind::U32);
  f.AddRaw(r + "name", at + 1144, 17);
  f.Add(r + "class id", at + 1161, Kind::U8);
  f.Add(r + "special weapon", at + 1162, Kind::U8);
  for (int k = 0; k < 6; ++k) {
    const std::string slot = r + "class slot " + std::to_string(k) + " ";
    const size_t s = at + 1168 + 4 * static_cast<size_t>(k);
    f.Add(slot + "class", s, Kind::U8);
    f.Add(slot + "level", s + 1, Kind::U8);
    f.Add(slot + "exp", s + 2, Kind::U16);
  }
}

void AddLearning(FieldList& f, const char* table, size_t at, int entries) {
  for (int c = 0; c < 8; ++c)
    for (int e = 0; e < entries; ++e) {
      const std::string name = std::string(table) + " " + std::to_string(c) + "." + std::to_string(e) + " ";
      const size_t s = at + kLearnEntryBytes * (static_cast<size_t>(c) * entries + e);
      f.Add(name + "flags", s, Kind::U8);
      f.Add(name + "class", s + 1, Kind::U8);
      f.Add(name + "class level", s + 2, Kind::U8);
    }
}

void AddHouse(FieldList& f) {
  for (int r = 0; r < 7; ++r) {
    const std::string room = "room " + std::to_string(r) + " ";
    f.Add(room + "kind", 14172 + 4 * static_cast<size_t>(r), Kind::I16);
    f.Add(room + "level", 14174 + 4 * static_cast<size_t>(r), Kind::I16);
  }
  f.Add("house level", 14200, Kind::U16);
  f.AddRaw("padding", 14202, 2);
}

void AddBag(FieldList& f) {
  for (int s = 0; s < 512; ++s) {
    const std::string stack = "stack " + std::to_string(s) + " ";
    const size_t at = 14204 + 12 * static_cast<size_t>(s);
    f.Add(stack + "reserved", at, Kind::U32);
    f.Add(stack + "item", at + 4, Kind::I32);
    f.Add(stack + "count", at + 8, Kind::I32);
  }
  f.Add("used stacks", 20348, Kind::U32);
}

void AddForged(FieldList& f) {
  for (int i = 0; i < 10; ++i) {
    const std::string item = "forged " + std::to_string(i) + " ";
    const size_t at = 21644 + 4 * static_cast<size_t>(i);
    f.Add(item + "item", at, Kind::I16);
    f.Add(item + "level", at + 2, Kind::I8);
    f.Add(item + "attribute", at + 3, Kind::I8);
  }
}

std::vector<Region> BuildRegions() {
  std::vector<Region> regions = {
      {{"header", 0, 88}, nullptr, 0, {}},
      {{"roster", 88, 132}, nullptr, 0, {}},
      {{"records", 220, 9728}, "record", kRecordBytes, {}},
      {{"learning tables", 9948, 4224}, nullptr, 0, {}},
      {{"house", 14172, 32}, nullptr, 0, {}},
      {{"bag", 14204, 6148}, nullptr, 0, {}},
      {{"chest flags", 20352, 256}, nullptr, 0, {}},
      {{"story variables", 20608, 1024}, nullptr, 0, {}},
      {{"money", 21632, 12}, nullptr, 0, {}},
      {{"forged items", 21644, 40}, nullptr, 0, {}},
      {{"map and position", 21684, 20}, nullptr, 0, {}},
  };
  {
    FieldList f(&regions[0].fields);
    AddHeader(f);
  }
  {
    FieldList f(&regions[1].fields);
    AddRoster(f);
  }
  {
    FieldList f(&regions[2].fields);
    for (int c = 0; c < 8; ++c) AddRecord(f, c);
  }
  {
    FieldList f(&regions[3].fields);
    AddLearning(f, "technique", 9948, 128);
    AddLearning(f, "spell", 13020, 48);
  }
  {
    FieldList f(&regions[4].fields);
    AddHouse(f);
  }
  {
    FieldList f(&regions[5].fields);
    AddBag(f);
  }
  {
    FieldList f(&regions[6].fields);
    f.Add("chest", 20352, Kind::U8, 256);
  }
  {
    FieldList f(&regions[7].fields);
    f.Add("var", 20608, Kind::U32, 256);
  }
  {
    FieldList f(&regions[8].fields);
    f.Add("gold", 21632, Kind::U32);
    f.Add("bank", 21636, Kind::U32);
    f.Add("coins", 21640, Kind::U32);
  }
  {
    FieldList f(&regions[9].fields);
    AddForged(f);
  }
  {
    FieldList f(&regions[10].fields);
    f.Add("map", 21684, Kind::U32);
    f.Add("leader x", 21688, Kind::I32);
    f.Add("leader y", 21692, Kind::I32);
    f.Add("leader height", 21696, Kind::I32);
    f.Add("leader direction", 21700, Kind::I32);
  }
  return regions;
}

const std::vector<Region>& Regions() {
  static const std::vector<Region> regions = BuildRegions();
  return regions;
}

bool Holds(const Bytes& file, const SaveRegion& r) { return file.size() >= r.offset + r.size; }

bool SameBytes(const Bytes& a, const Bytes& b, size_t offset, size_t size) {
  for (size_t i = offset; i < offset + size; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

std::string Value(const Bytes& file, size_t offset, size_t size, Kind kind) {
  uint32_t u = 0;
  for (size_t i = 0; i < size && i < 4; ++i) u |= static_cast<uint32_t>(file[offset + i]) << (8 * i);
  switch (kind) {
    case Kind::U8:
    case Kind::U16:
    case Kind::U32:
      return std::to_string(u);
    case Kind::I8:
      return std::to_string(static_cast<int8_t>(u));
    case Kind::I16:
      return std::to_string(static_cast<int16_t>(u));
    case Kind::I32:
      return std::to_string(static_cast<int32_t>(u));
    case Kind::Raw:
      break;
  }
  std::string hex;
  for (size_t i = 0; i < size; ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%s%02X", i ? " " : "", file[offset + i]);
    hex += byte;
  }
  return hex;
}

// The bytes of the region in [from, to) that differ, named by the region's element and offset;
// runs of differing bytes within one element become one entry.
void DiffUnnamed(const Region& r, const Bytes& a, const Bytes& b, size_t from, size_t to,
                 std::vector<SaveFieldDiff>* out) {
  size_t i = from;
  while (i < to) {
    if (a[i] == b[i]) {
      ++i;
      continue;
    }
    const size_t base = r.where.offset;
    const size_t element = r.element ? (i - base) / r.elementSize : 0;
    const size_t elementEnd = r.element ? base + (element + 1) * r.elementSize : to;
    size_t end = i + 1;
    while (end < to && end < elementEnd && a[end] != b[end]) ++end;
    const size_t first = r.element ? i - base - element * r.elementSize : i - base;
    std::string name = r.element ? std::string(r.element) + " " + std::to_string(element) + " " : "";
    name += end - i == 1 ? "byte " + std::to_string(first) : "bytes " + std::to_string(first) + "-" + std::to_string(first + end - i - 1);
    out->push_back({r.where.name, name, Value(a, i, end - i, Kind::Raw), Value(b, i, end - i, Kind::Raw)});
    i = end;
  }
}

void DiffRegion(const Region& r, const Bytes& a, const Bytes& b, std::vector<SaveFieldDiff>* out) {
  size_t at = r.where.offset;
  for (const Field& f : r.fields) {
    DiffUnnamed(r, a, b, at, f.offset, out);
    if (!SameBytes(a, b, f.offset, f.size))
      out->push_back({r.where.name, f.name, Value(a, f.offset, f.size, f.kind), Value(b, f.offset, f.size, f.kind)});
    at = f.offset + f.size;
  }
  DiffUnnamed(r, a, b, at, r.where.offset + r.where.size, out);
}

}  // namespace

const std::vector<SaveRegion>& SaveRegions() {
  static const std::vector<SaveRegion> regions = [] {
    std::vector<SaveRegion> out;
    for (const Region& r : Regions()) out.push_back(r.where);
    return out;
  }();
  return regions;
}

std::vector<SaveFieldDiff> DiffSaveFields(const Bytes& expected, const Bytes& actual) {
  std::vector<SaveFieldDiff> out;
  for (const Region& r : Regions())
    if (Holds(expected, r.where) && Holds(actual, r.where)) DiffRegion(r, expected, actual, &out);
  return out;
}

std::vector<std::string> DifferingSaveRegions(const Bytes& expected, const Bytes& actual) {
  std::vector<std::string> out;
  for (const SaveRegion& r : SaveRegions()) {
    if (Holds(expected, r) && Holds(actual, r) && SameBytes(expected, actual, r.offset, r.size)) continue;
    out.push_back(r.name);
  }
  return out;
}

std::string DescribeSaveDiff(const Bytes& expected, const Bytes& actual, size_t fieldsPerRegion) {
  if (expected == actual) return "";
  std::ostringstream text;
  if (expected.size() != actual.size())
    text << "sizes differ: expected " << expected.size() << " bytes, actual " << actual.size() << "\n";
  const std::vector<std::string> regions = DifferingSaveRegions(expected, actual);
  text << "regions that differ:";
  for (size_t i = 0; i < regions.size(); ++i) text << (i ? ", " : " ") << regions[i];
  text << "\n";
  const std::vector<SaveFieldDiff> fields = DiffSaveFields(expected, actual);
  for (const SaveRegion& r : SaveRegions()) {
    if (!Holds(expected, r) || !Holds(actual, r)) {
      text << r.name << ": not held whole by both files\n";
      continue;
    }
    size_t shown = 0, more = 0;
    for (const SaveFieldDiff& d : fields) {
      if (d.region != r.name) continue;
      if (shown == 0) text << r.name << ":\n";
      if (shown < fieldsPerRegion) {
        text << "  " << d.field << ": expected " << d.expected << ", actual " << d.actual << "\n";
        ++shown;
      } else {
        ++more;
      }
    }
    if (more) text << "  ... and " << more << " more fields\n";
  }
  return text.str();
}

}  // namespace kt::test
