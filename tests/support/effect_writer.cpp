/*
 * Builds effect animations and the sheets they draw from. A sheet is one row of equal cells, and
 * pattern k shows the cell that starts at x = w * k. EffectAnimations pairs each animation with
 * its own pattern, while EffectCommands lets the caller's command lists share one set of patterns.
 */
#include "tests/support/effect_writer.h"

namespace kt::test {

namespace {

MsaPartDef Cell(int w, int h, int k, uint16_t flags) {
  MsaPartDef p = MsaPart(w, h, w / 2, h / 2, w * k);
  p.flags = flags;
  return p;
}

}  // namespace

Bytes EffectAnimations(const std::string& image, int w, int h, const std::vector<EffectAnimeDef>& animes) {
  MsaWriter msa;
  msa.AddImage(image);
  for (size_t k = 0; k < animes.size(); ++k) {
    // Counts below 1 still give one part; larger counts stack identical parts on the same cell.
    const int n = animes[k].parts < 1 ? 1 : animes[k].parts;
    msa.AddPattern(std::vector<MsaPartDef>(n, Cell(w, h, static_cast<int>(k), animes[k].flags)));
    msa.AddAnime({MsaShow(static_cast<int>(k), animes[k].ticks)});
  }
  return msa.Build();
}

Bytes EffectCommands(const std::string& image, int w, int h, int cells, const std::vector<std::vector<MsaCommandDef>>& animes) {
  MsaWriter msa;
  msa.AddImage(image);
  for (int k = 0; k < cells; ++k) msa.AddPattern({Cell(w, h, k, 0)});
  for (const auto& a : animes) msa.AddAnime(a);
  return msa.Build();
}

Bytes EffectSheet(int w, int h, const std::vector<Rgb>& colours) {
  const int n = static_cast<int>(colours.size());
  std::vector<uint8_t> pixels(static_cast<size_t>(w * n * h));
  // Cell k is filled with index k + 1, as index 0 is the black entry put before the colours. An
  // index is one byte, so a sheet holds at most 255 colours.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * n; ++x) pixels[static_cast<size_t>(y * w * n + x)] = static_cast<uint8_t>(x / w + 1);
  std::vector<Rgb> palette = {{0, 0, 0}};
  palette.insert(palette.end(), colours.begin(), colours.end());
  return MakeBmp8(w * n, h, pixels, palette);
}

}  // namespace kt::test
