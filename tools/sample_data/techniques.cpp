// The techniques' table; the techniques' pictures join "grpdata.pac" here.
#include "tools/sample_data/techniques.h"

#include "tests/support/table_writer.h"

namespace kt::sample {

namespace {

// "DAT\Tech.dat": three techniques (name, SP cost, style, kind, range, area, weapon mask).
Bytes TechTable() {
  const char* names[3] = {"돌개바람", "번개베기", "철벽"};
  std::vector<kt::test::TechDef> techniques;
  for (int t = 0; t < 3; ++t) {
    kt::test::TechDef d;
    d.name = names[t];
    d.spCost = 4 + 2 * t;
    d.style = 1;
    d.kind = 1 + t;
    d.description = "기술 설명";
    techniques.push_back(d);
  }
  return kt::test::TechFile(techniques);
}

}  // namespace

bool WriteTechniqueTables() { return MakeFolder(g_root + "/DAT") && WriteFile("DAT/Tech.dat", TechTable()); }

void AddTechniquePictures(kt::test::PackWriter&, const std::vector<Rgb>&) {}

}  // namespace kt::sample
