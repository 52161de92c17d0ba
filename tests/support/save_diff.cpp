/*
 * Compares two save files and names what differs, by region and by field. BuildRegions describes
 * the layout once, with one Add function per region filling its field list through FieldList.
 * DiffRegion walks those fields in offset order, and DiffUnnamed reports the bytes between them,
 * so a difference inside a compared region is reported even where no field is named.
 * DescribeSaveDiff joins the region list and the field list into text. Region offsets are
 * absolute, and Holds must pass before a region's bytes are read.
 */
#include "tests/support/save_diff.h"

#include <cstdint>
#include <cstdio>
#include <sstream>

namespace kt::test {
namespace {

// Decides how Value prints a field: a decimal number, signed or unsigned, or hex bytes for Raw.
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
  // Used as a divisor only when element is set, so 0 is fine for regions without elements.
  size_t elementSize;
  std::vector<Field> fields;  // by offset, not overlapping
};

// The default serves the two 32-bit kinds. Raw fields bring their own size through AddRaw and do
// not come here.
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

// A member of a repeated element: its name, its offset in the element and its kind.
struct Member {
  const char* name;
  size_t offset;
  Kind kind;
};

// Appends to a vector it does not own, which must outlive it. Nothing is sorted here, so the calls
// have to follow the file's offsets for DiffRegion to work.
class FieldList {
 public:
  explicit FieldList(std::vector<Field>* out) : out_(out) {}
  // Fields of one kind in a row: "name" alone, or "name 0".."name n-1" when count > 1.
  void Add(const std::string& name, size_t offset, Kind kind, int count = 1) {
    const size_t width = Width(kind);
    for (int i = 0; i < count; ++i)
      out_->push_back({count > 1 ? name + " " + std::to_string(i) : name, offset + i * width, width, kind});
  }
  void AddRaw(const std::string& name, size_t offset, size_t size) { out_->push_back({name, offset, size, Kind::Raw}); }
  // count elements of stride bytes from offset, each with its members: "<element> <n> <member>".
  void AddElements(const std::string& element, size_t offset, int count, size_t stride,
                   const std::vector<Member>& members) {
    for (int i = 0; i < count; ++i)
      for (const Member& m : members)
        Add(element + " " + std::to_string(i) + " " + m.name, offset + i * stride + m.offset, m.kind);
  }

 private:
  std::vector<Field>* out_;
};

// Stride of a record and element size of its region: eight of them make the region's 9728 bytes.
constexpr size_t kRecordBytes = 1216;

// The last field ends at 84 + 4 = 88, where the roster begins.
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

// Eight roster entries of 12 bytes end at 184, where the party starts; its three end at 220, the
// first record.
void AddRoster(FieldList& f) {
  f.AddElements("roster", 88, 8, 12, {{"used", 0, Kind::U32}, {"character", 4, Kind::I32}, {"field slot", 8, Kind::I32}});
  f.AddElements("party", 184, 3, 12, {{"active", 0, Kind::U32}, {"character", 4, Kind::I32}, {"roster slot", 8, Kind::I32}});
}

// Offsets are relative to the record, so record 2 starts at 220 + 2 * 1216 = 2652. Gaps are left
// between some fields, such as bytes 1-3 after the level; a difference there is reported by its
// byte number within the record.
void AddRecords(FieldList& f) {
  for (int c = 0; c < 8; ++c) {
    const std::string r = "record " + std::to_string(c) + " ";
    const size_t at = 220 + kRecordBytes * static_cast<size_t>(c);
    f.Add(r + "level", at + 0, Kind::U8);
    f.Add(r + "exp", at + 4, Kind::U32);
    f.Add(r + "gold", at + 8, Kind::U32);
    const char* const stats[] = {"hp",           "max hp",        "sp",          "max sp",   "attack bonus",
                                 "defence bonus", "magic bonus", "strength", "durability", "magic"};
    for (int s = 0; s < 10; ++s) f.Add(r + stats[s], at + 12 + 2 * static_cast<size_t>(s), Kind::I16);
    f.Add(r + "tension", at + 34, Kind::U8);
    f.Add(r + "word 36", at + 36, Kind::U16);
    f.Add(r + "status word", at + 40, Kind::U32, 6);
    // These end at byte 80 of the record. Nothing is named from there up to the equipment at 1088,
    // so changes in that stretch appear as raw bytes.
    f.Add(r + "status byte", at + 64, Kind::U8, 16);
    f.Add(r + "equipment", at + 1088, Kind::I16, 4);
    f.Add(r + "element", at + 1096, Kind::I16, 7);
    const char* const place[] = {"present",  "field slot", "field unit", "anime slot", "x",        "y",
                                 "z",        "direction",  "action",     "foot width", "foot height",
                                 "offset x", "offset y"};
    // Thirteen 16-bit words from 1110 to 1136. The first is read as unsigned, the others as
    // signed.
    for (int p = 0; p < 13; ++p)
      f.Add(r + place[p], at + 1110 + 2 * static_cast<size_t>(p), p == 0 ? Kind::U16 : Kind::I16);
    f.Add(r + "unit data", at + 1136, Kind::U32);
    f.Add(r + "hit reaction", at + 1140, Kind::U32);
    // Shown as hex bytes, not as text.
    f.AddRaw(r + "name", at + 1144, 17);
    f.Add(r + "class id", at + 1161, Kind::U8);
    f.Add(r + "special weapon", at + 1162, Kind::U8);
    f.AddElements(r + "class slot", at + 1168, 6, 4, {{"class", 0, Kind::U8}, {"level", 1, Kind::U8}, {"exp", 2, Kind::U16}});
  }
}

// Rows of 3-byte entries per character, named "<table> <character>.<entry> <member>".
void AddLearning(FieldList& f) {
  // An entry's index is character * entries + entry, at 3 bytes each. The class of spell 2.5 is at
  // 13020 + 3 * (2 * 48 + 5) + 1 = 13324. The technique table takes 8 * 128 * 3 = 3072 bytes and
  // so ends where the spells begin.
  const std::vector<Member> entry = {{"flags", 0, Kind::U8}, {"class", 1, Kind::U8}, {"class level", 2, Kind::U8}};
  const struct {
    const char* table;
    size_t at;
    int entries;
  } tables[] = {{"technique", 9948, 128}, {"spell", 13020, 48}};
  for (const auto& t : tables)
    for (int c = 0; c < 8; ++c)
      for (int e = 0; e < t.entries; ++e)
        for (const Member& m : entry)
          f.Add(std::string(t.table) + " " + std::to_string(c) + "." + std::to_string(e) + " " + m.name,
                t.at + 3 * (static_cast<size_t>(c) * t.entries + e) + m.offset, m.kind);
}

void AddHouse(FieldList& f) {
  f.AddElements("room", 14172, 7, 4, {{"kind", 0, Kind::I16}, {"level", 2, Kind::I16}});
  f.Add("house level", 14200, Kind::U16);
  // Named so that a difference in these two bytes is reported as padding and not as a bare byte
  // number.
  f.AddRaw("padding", 14202, 2);
}

// 512 stacks of 12 bytes take 6144, which puts the count of used stacks at 20348.
void AddBag(FieldList& f) {
  f.AddElements("stack", 14204, 512, 12, {{"reserved", 0, Kind::U32}, {"item", 4, Kind::I32}, {"count", 8, Kind::I32}});
  f.Add("used stacks", 20348, Kind::U32);
}

void AddChestFlags(FieldList& f) { f.Add("chest", 20352, Kind::U8, 256); }
void AddStoryVariables(FieldList& f) { f.Add("var", 20608, Kind::U32, 256); }

// This gold stands apart from the gold in each record; the region name tells them apart in a
// report.
void AddMoney(FieldList& f) {
  f.Add("gold", 21632, Kind::U32);
  f.Add("bank", 21636, Kind::U32);
  f.Add("coins", 21640, Kind::U32);
}

void AddForged(FieldList& f) {
  f.AddElements("forged", 21644, 10, 4, {{"item", 0, Kind::I16}, {"level", 2, Kind::I8}, {"attribute", 3, Kind::I8}});
}

void AddPosition(FieldList& f) {
  f.Add("map", 21684, Kind::U32);
  f.Add("leader x", 21688, Kind::I32);
  f.Add("leader y", 21692, Kind::I32);
  f.Add("leader height", 21696, Kind::I32);
  f.Add("leader direction", 21700, Kind::I32);
}

// Each region starts where the one before it ends, from 0 up to 21704. Bytes beyond that belong to
// no region. When a size changes, the offsets behind it must move too, both here and in the Add
// functions.
std::vector<Region> BuildRegions() {
  const struct {
    SaveRegion where;
    const char* element;
    size_t elementSize;
    void (*fields)(FieldList&);
  } table[] = {
      {{"header", 0, 88}, nullptr, 0, AddHeader},
      {{"roster", 88, 132}, nullptr, 0, AddRoster},
      {{"records", 220, 9728}, "record", kRecordBytes, AddRecords},
      {{"learning tables", 9948, 4224}, nullptr, 0, AddLearning},
      {{"house", 14172, 32}, nullptr, 0, AddHouse},
      {{"bag", 14204, 6148}, nullptr, 0, AddBag},
      {{"chest flags", 20352, 256}, nullptr, 0, AddChestFlags},
      {{"story variables", 20608, 1024}, nullptr, 0, AddStoryVariables},
      {{"money", 21632, 12}, nullptr, 0, AddMoney},
      {{"forged items", 21644, 40}, nullptr, 0, AddForged},
      {{"map and position", 21684, 20}, nullptr, 0, AddPosition},
  };
  std::vector<Region> regions;
  for (const auto& t : table) {
    regions.push_back({t.where, t.element, t.elementSize, {}});
    // The pointer into regions is used only until the next push_back, which may move the elements.
    FieldList f(&regions.back().fields);
    t.fields(f);
  }
  return regions;
}

// Built on the first call and kept, so the reference stays valid for later callers.
const std::vector<Region>& Regions() {
  static const std::vector<Region> regions = BuildRegions();
  return regions;
}

// SameBytes and Value index without checking, so this has to be asked of both files first.
bool Holds(const Bytes& file, const SaveRegion& r) { return file.size() >= r.offset + r.size; }

bool SameBytes(const Bytes& a, const Bytes& b, size_t offset, size_t size) {
  for (size_t i = offset; i < offset + size; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Joins up to four bytes, lowest first, then narrows them to the field's type to recover the sign:
// FE FF as I16 is 65534, printed as -2. Raw ignores that number and prints each byte, as in "FE
// FF".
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
    // Holds a space, two hex digits and the closing zero.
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
    // In the records region, i = 2752 gives (2752 - 220) / 1216 = 2, and the byte within the
    // element is 2752 - 220 - 2432 = 100. If three bytes differ from there, the entry is "record 2
    // bytes 100-102".
    const size_t element = r.element ? (i - base) / r.elementSize : 0;
    // Ends a run at the element's border, so one entry does not cover two records.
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

// at is the end of the last field handled, so each call to DiffUnnamed covers just the gap before
// the next field, and the last call covers the tail. A field listed out of order would have bytes
// compared twice. Both files must hold the region whole.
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

// The regions without their field lists, in file order.
const std::vector<SaveRegion>& SaveRegions() {
  static const std::vector<SaveRegion> regions = [] {
    std::vector<SaveRegion> out;
    for (const Region& r : Regions()) out.push_back(r.where);
    return out;
  }();
  return regions;
}

// A region that either file is too short for is skipped, so an empty result does not prove the
// files equal. In each entry the first value comes from expected and the second from actual.
std::vector<SaveFieldDiff> DiffSaveFields(const Bytes& expected, const Bytes& actual) {
  std::vector<SaveFieldDiff> out;
  for (const Region& r : Regions())
    if (Holds(expected, r.where) && Holds(actual, r.where)) DiffRegion(r, expected, actual, &out);
  return out;
}

// Unlike DiffSaveFields, counts a region as differing when either file does not hold it whole.
std::vector<std::string> DifferingSaveRegions(const Bytes& expected, const Bytes& actual) {
  std::vector<std::string> out;
  for (const SaveRegion& r : SaveRegions()) {
    // The order matters: SameBytes may read only after both Holds calls have passed.
    if (Holds(expected, r) && Holds(actual, r) && SameBytes(expected, actual, r.offset, r.size)) continue;
    out.push_back(r.name);
  }
  return out;
}

std::string DescribeSaveDiff(const Bytes& expected, const Bytes& actual, size_t fieldsPerRegion) {
  // Compares the whole files, including bytes past the last region, so empty text means they are
  // identical.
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
    // Without this line a region cut short would be in the list above with no explanation, since
    // DiffSaveFields has no entries for it.
    if (!Holds(expected, r) || !Holds(actual, r)) {
      text << r.name << ": not held whole by both files\n";
      continue;
    }
    size_t shown = 0, more = 0;
    for (const SaveFieldDiff& d : fields) {
      // Entries are matched to regions by name, so the names in the table must stay distinct.
      if (d.region != r.name) continue;
      if (shown == 0) text << r.name << ":\n";
      if (shown < fieldsPerRegion) {
        text << "  " << d.field << ": expected " << d.expected << ", actual " << d.actual << "\n";
        ++shown;
      } else {
        ++more;
      }
    }
    // With a limit of 8 and 12 differing fields, eight are printed and this line reports 4 more.
    if (more) text << "  ... and " << more << " more fields\n";
  }
  return text.str();
}

}  // namespace kt::test
