// The techniques' table; the techniques' pictures join "grpdata.pac" here.
#include "tools/sample_data/techniques.h"

#include <cstdio>

#include "tests/support/table_writer.h"

namespace kt::sample {

namespace {

// The party techniques' rows: each number's kind, sub-kind and special flag send it to the
// routine that has its case; ranges and areas of at most 2 steps.
constexpr int kSampleTechniques = 114;
// Every weapon type of the sample from 7 (bit 0) to 18 (bit 11); type 6 takes no technique.
constexpr int kSampleWeaponKinds = 0x0FFF;

struct TechShape {
  int kind, subKind, range, area, special, style;
};

TechShape ShapeOf(int n) {
  switch (n) {
    case 9: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 20: case 62:
      return {3, 0, 0, 0, 0, n % 3};  // on a chosen member
    case 10: case 28: case 61: case 64: case 65: case 66: case 86: case 88:
      return {4, 0, 0, 0, 0, n % 4};  // on the whole party
    case 89: return {6, 0, 0, 0, 0, 3};
    case 30: case 31: case 32: return {7, 0, 0, 0, 0, n % 3};
    case 21: case 22: case 27: return {2, 3, 1, 0, 0, 4};
    case 23: case 67: case 68: return {5, 0, 0, 0, 0, 0};
    case 63: case 80: case 81: case 82: case 83: case 84: case 85: case 87: return {2, 4, 0, 0, 0, 0};
    case 111: case 112: case 113: return {2, 4, 0, 0, 1, 0};
    default: break;
  }
  if (n >= 33 && n <= 40) return {2, 3, 2, 0, 0, 1};  // one monster, waiting for its animation
  if (n >= 72 && n <= 79) return {2, 3, 2, 1, 0, 4};  // an area of 3 x 3 steps
  if ((n >= 42 && n <= 60) || n == 69) return {2, 2, 1 + n % 2, 0, 0, 0};  // a weapon attack
  if (n == 71 || (n >= 99 && n <= 104) || (n >= 106 && n <= 109) || (n >= 90 && n <= 93)) return {2, 3, 2, 0, 1, 0};
  if ((n >= 94 && n <= 98) || n == 105 || n == 110) return {2, 3, 2, 1, 1, 0};
  return {1, 0, 0, 0, 0, n % 3};  // on the actor
}

const char* NameOf(int n) {
  switch (n) {
    case 0: return "돌개바람";
    case 1: return "번개베기";
    case 2: return "철벽";
    case 9: return "비호";
    case 62: return "치유의　손";
    case 72: return "잠의　물결";
    default: return nullptr;
  }
}

// "DAT\Tech.dat": techniques 0-113.
Bytes TechTable() {
  std::vector<kt::test::TechDef> techniques;
  for (int n = 0; n < kSampleTechniques; ++n) {
    const TechShape s = ShapeOf(n);
    kt::test::TechDef d;
    char name[24];
    std::snprintf(name, sizeof name, "비기%03d", n);
    d.name = NameOf(n) ? NameOf(n) : name;
    d.spCost = 2 + n % 7;
    d.style = s.style;
    d.kind = s.kind;
    d.subKind = s.subKind;
    d.range = s.range;
    d.area = s.area;
    d.weaponKinds = kSampleWeaponKinds;
    d.special = s.special;
    d.description = "기술　설명";
    techniques.push_back(d);
  }
  return kt::test::TechFile(techniques);
}

}  // namespace

bool WriteTechniqueTables() { return MakeFolder(g_root + "/DAT") && WriteFile("DAT/Tech.dat", TechTable()); }

void AddTechniquePictures(kt::test::PackWriter&, const std::vector<Rgb>&) {}

}  // namespace kt::sample
