/*
 * Collects image names, patterns and animations in an MsaWriter and serialises them in Build. The
 * Add methods return the writer for chaining, and the order of the calls sets the indices that
 * parts and commands refer to. The offset methods work out positions from the same lists, so they
 * match a built file only if nothing is added in between. Two helpers start and stop the sprite
 * system for tests.
 */
#include "tests/support/msa_writer.h"

#include <algorithm>

#include "engine/display.h"
#include "engine/sprite.h"

namespace kt::test {

namespace {

// These sizes must agree with what Build writes, or the offset methods point at the wrong bytes.
// The header is the four-letter tag, a zero word and three counts.
constexpr size_t kHeaderSize = 20;
constexpr size_t kNameSize = 13;
// Seven 16-bit values, the flags, a zero word and four bytes of colour: 14 + 2 + 2 + 4.
constexpr size_t kPartSize = 22;
constexpr size_t kCommandSize = 12;

MsaCommandDef Op(uint16_t op, int arg) {
  MsaCommandDef c;
  c.op = op;
  c.arg = static_cast<uint16_t>(arg);
  return c;
}

}  // namespace

MsaCommandDef MsaShow(int pattern, int ticks, int tag, int dx, int dy) {
  MsaCommandDef c = Op(1, ticks);
  c.pattern = static_cast<uint16_t>(pattern);
  c.tag = static_cast<uint16_t>(tag);
  c.dx = static_cast<int16_t>(dx);
  c.dy = static_cast<int16_t>(dy);
  return c;
}

MsaCommandDef MsaRepeat(int passes) { return Op(2, passes); }
MsaCommandDef MsaRepeatEnd() { return Op(4, 0); }
MsaCommandDef MsaStop(int ticks) { return Op(0, ticks); }

MsaWriter& MsaWriter::AddImage(const std::string& name) {
  images_.push_back(name);
  return *this;
}

MsaWriter& MsaWriter::AddPattern(const std::vector<MsaPartDef>& parts) {
  patterns_.push_back(parts);
  return *this;
}

MsaWriter& MsaWriter::AddAnime(const std::vector<MsaCommandDef>& commands) {
  animes_.push_back(commands);
  return *this;
}

// Each pattern and each animation has a 16-bit count before the parts. One image, two patterns and
// two animations give 20 + 13 + 4 + 4 = 41.
size_t MsaWriter::PartsStart() const {
  return kHeaderSize + kNameSize * images_.size() + 2 * patterns_.size() + 2 * animes_.size();
}

size_t MsaWriter::PartOffset(size_t index) const { return PartsStart() + kPartSize * index; }

// Commands follow the parts of all patterns, and index runs on across animations. With two parts
// starting at 41, command 0 is at 85 and command 1 at 97, even if it belongs to the next
// animation.
size_t MsaWriter::CommandOffset(size_t index) const {
  size_t parts = 0;
  for (const auto& p : patterns_) parts += p.size();
  return PartOffset(parts) + kCommandSize * index;
}

Bytes MsaWriter::Build() const {
  Bytes out = {'M', 'S', 'A', 'F', 0, 0, 0, 0};
  PutLe32(out, static_cast<uint32_t>(images_.size()));
  PutLe32(out, static_cast<uint32_t>(patterns_.size()));
  PutLe32(out, static_cast<uint32_t>(animes_.size()));
  for (const std::string& name : images_) {
    Bytes field(kNameSize, 0);
    // At most 12 bytes are copied, which leaves a terminating zero.
    std::copy_n(name.begin(), std::min(name.size(), kNameSize - 1), field.begin());
    out.insert(out.end(), field.begin(), field.end());
  }
  // Parts and commands are stored as flat lists, so only these counts tell where one pattern or
  // animation ends.
  for (const auto& p : patterns_) PutLe16(out, static_cast<uint32_t>(p.size()));
  for (const auto& a : animes_) PutLe16(out, static_cast<uint32_t>(a.size()));
  for (const auto& pattern : patterns_)
    for (const MsaPartDef& part : pattern) {
      // Negative values, such as a hot spot outside the part, keep their low 16 bits.
      for (int v : {part.image, part.hotX, part.hotY, part.width, part.height, part.srcX, part.srcY})
        PutLe16(out, static_cast<uint16_t>(v));
      PutLe16(out, part.flags);
      PutLe16(out, 0);
      out.push_back(part.r);
      out.push_back(part.g);
      out.push_back(part.b);
      out.push_back(0);
    }
  for (const auto& anime : animes_)
    for (const MsaCommandDef& c : anime) {
      PutLe16(out, c.op);
      PutLe16(out, c.arg);
      PutLe16(out, c.pattern);
      PutLe16(out, static_cast<uint16_t>(c.dx));
      PutLe16(out, static_cast<uint16_t>(c.dy));
      PutLe16(out, c.tag);
    }
  return out;
}

Bytes StillAndLoopObjects(const std::string& image, int w, int h, int hotX, int hotY) {
  MsaPartDef part;
  part.width = w;
  part.height = h;
  part.hotX = hotX;
  part.hotY = hotY;
  MsaWriter msa;
  msa.AddImage(image).AddPattern({part});
  // AddPattern has stored a copy, so moving srcX changes the second pattern alone.
  part.srcX = w;
  msa.AddPattern({part});
  msa.AddAnime({MsaShow(0, 1)});
  msa.AddAnime({MsaRepeat(0), MsaShow(0, 4), MsaShow(1, 4), MsaRepeatEnd()});
  return msa.Build();
}

int StartSpriteSystem() {
  // The sprite system is handed BackBuffer, so the display must be up first; StopSpriteSystem
  // takes the two down in reverse order.
  if (SetupDisplay(nullptr) != 1) return 0;
  SPR_InitSpriteSystem(1, "grpdata.pac", BackBuffer);
  return 1;
}

void StopSpriteSystem() {
  SPR_FreeSpriteSystem();
  ReleaseDisplay();
}

}  // namespace kt::test
