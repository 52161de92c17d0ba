#include "engine/anime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/pack.h"
#include "engine/sprite.h"
#include "engine/sprite_anime.h"
#include "engine/utils.h"
#include "platform/system.h"
#include "platform/window.h"

namespace kt {

Graphic GraphicTable[kGraphicCount];
Anime Animes[kAnimeSlotCount];

namespace {

// Message-box texts are KS X 1001 like every other text: the two signs that code set lacks are
// written with their nearest ones, the prolonged-sound mark with the horizontal bar and 効 as 效.
constexpr const char* kErrorCaption = "エラ―";
constexpr const char* kWarningCaption = "警告";

// Largest loose animation file read.
constexpr int64_t kMaxMsaFile = 16 << 20;
// Commands one sprite animation may run in one pass before it is taken for a loop without a frame.
constexpr int kMaxCommandsPerPass = 4096;

bool ValidSlot(int slot) { return slot >= 0 && slot < kAnimeSlotCount; }

const Anime* Loaded(int slot) { return ValidSlot(slot) && Animes[slot].animeCount > 0 ? &Animes[slot] : nullptr; }

// Where the images of a file come from, and the end of the graphic range its parts must stay
// below.
struct ImageSource {
  const char* pack;    // LoadPackBmp from this pack, or
  const char* folder;  // LoadBmpFile from this folder, or neither: no images
  int graphicEnd = kGraphicCount;
};

void LoadImage(const ImageSource& source, const char* name, ImageRecord* image) {
  char text[300];
  if (source.pack) {
    if (LoadPackBmp(source.pack, name, image)) return;
    std::snprintf(text, sizeof text, "エラ―(%s)\n", name);
  } else if (source.folder) {
    const std::string path = std::string(source.folder) + "\\" + name;
    if (LoadBmpFile(path.c_str(), image)) return;
    std::snprintf(text, sizeof text, "%sが見つかりません。\n", path.c_str());
  } else {
    return;
  }
  FreeImage(image);
  platform::ShowMessageBox(text, kErrorCaption, platform::MessageBoxKind::Plain);
}

// A checked reader over the file's bytes.
struct Reader {
  const uint8_t* data;
  uint64_t size;
  uint64_t at;
  // The next n bytes, or null when they pass the end.
  const uint8_t* Take(uint64_t n) {
    if (n > size - at) return nullptr;
    const uint8_t* p = data + at;
    at += n;
    return p;
  }
};

// The file being loaded, named in its refusal.
std::string LoadingName;

// "name: ", or nothing for a file without a name.
std::string Where() { return LoadingName.empty() ? std::string() : LoadingName + ": "; }

int Refuse(const char* why) {
  ErrorPrint("MSA: %s%s\n", Where().c_str(), why);
  return 0;
}

// Reports once, at load, what the file holds that the game draws in part or not at all: a part of
// an image the file does not name (drawn as nothing), a part of negative size (nothing), a part
// that overhangs its image (cut to it when drawn), a pattern with more parts than a sprite
// animation has sprites (the first ones shown) and a show of a pattern the file lacks (nothing).
void ReportOddities(const MsaHeader& h, const uint8_t* partCounts, const uint8_t* parts, const uint8_t* commands,
                    uint64_t commandTotal, const ImageRecord* images) {
  int n = 0;
  for (int p = 0; p < h.patternCount; ++p) {
    const int count = ReadLe16(partCounts, 2 * p);
    if (count > kSprAnimeParts)
      ErrorPrint("MSA: %spattern %d has %d parts, the first %d are shown\n", Where().c_str(), p, count, kSprAnimeParts);
    for (int k = 0; k < count; ++k, ++n) {
      MsaPart part;
      std::memcpy(&part, parts + sizeof part * n, sizeof part);
      if (part.image < 0 || part.image >= h.imageCount) {
        ErrorPrint("MSA: %spart %d of pattern %d: no image %d\n", Where().c_str(), k, p, part.image);
        continue;
      }
      const ImageRecord& image = images[part.image];
      if (part.width < 0 || part.height < 0)
        ErrorPrint("MSA: %spart %d of pattern %d: size %d x %d\n", Where().c_str(), k, p, part.width, part.height);
      else if (image.pixels && (part.srcX < 0 || part.srcY < 0 || part.srcX + part.width > image.width ||
                                part.srcY + part.height > image.height))
        ErrorPrint("MSA: %spart %d of pattern %d overhangs its image\n", Where().c_str(), k, p);
    }
  }
  for (uint64_t i = 0; i < commandTotal; ++i) {
    MsaCommand c;
    std::memcpy(&c, commands + sizeof c * i, sizeof c);
    if (c.op == kOpShow && c.pattern >= h.patternCount)
      ErrorPrint("MSA: %sshow of pattern %d of %d\n", Where().c_str(), c.pattern, h.patternCount);
  }
}

// Checks the file's layout against its size before anything is changed, then replaces what the
// slot holds; a refused file leaves the slot as it was.
int Load(const uint8_t* data, uint64_t size, const ImageSource& source, int slot, int first) {
  if (!ValidSlot(slot)) return Refuse("slot out of range");
  if (first < 0 || first >= kGraphicCount) return Refuse("first graphic out of range");
  if (!data) return 0;
  Reader in{data, size, 0};
  const uint8_t* head = in.Take(sizeof(MsaHeader));
  if (!head) return Refuse("shorter than its header");
  MsaHeader h;
  std::memcpy(&h, head, sizeof h);
  if (std::memcmp(h.magic, "MSAF", 4) != 0 || h.reserved[0] != 0) return Refuse("not an animation file");
  if (h.imageCount < 0 || h.imageCount > kMsaMaxImages) return Refuse("image count");
  if (h.patternCount < 0 || h.animeCount < 0) return Refuse("negative counts");

  const uint8_t* names = in.Take(uint64_t{kMsaImageNameSize} * h.imageCount);
  const uint8_t* partCounts = in.Take(2ull * h.patternCount);
  const uint8_t* commandCounts = in.Take(2ull * h.animeCount);
  if (!names || !partCounts || !commandCounts) return Refuse("counts pass the end of the file");
  for (int i = 0; i < h.imageCount; ++i)
    if (!std::memchr(names + kMsaImageNameSize * i, 0, kMsaImageNameSize)) return Refuse("image name too long");

  uint64_t partTotal = 0, commandTotal = 0;
  for (int p = 0; p < h.patternCount; ++p) partTotal += ReadLe16(partCounts, 2 * p);
  for (int a = 0; a < h.animeCount; ++a) commandTotal += ReadLe16(commandCounts, 2 * a);
  if (partTotal > static_cast<uint64_t>(std::max(std::min(source.graphicEnd, kGraphicCount) - first, 0)))
    return Refuse("graphics pass the range");
  const uint8_t* parts = in.Take(sizeof(MsaPart) * partTotal);
  const uint8_t* commands = in.Take(sizeof(MsaCommand) * commandTotal);
  if (!parts || !commands) return Refuse("parts or commands pass the end of the file");

  ImageRecord images[kMsaMaxImages] = {};
  for (int i = 0; i < h.imageCount; ++i)
    LoadImage(source, reinterpret_cast<const char*>(names + kMsaImageNameSize * i), &images[i]);
  ReportOddities(h, partCounts, parts, commands, commandTotal, images);

  SPR_FreeMsa(slot, 0);
  Anime& an = Animes[slot];
  std::copy(std::begin(images), std::end(images), an.images);
  an.imageCount = h.imageCount;
  an.patternCount = h.patternCount;
  an.partCounts = static_cast<uint16_t*>(std::calloc(std::max(h.patternCount, 1), sizeof(uint16_t)));
  an.patternFirst = static_cast<uint16_t*>(std::calloc(std::max(h.patternCount, 1), sizeof(uint16_t)));
  an.commandCounts = static_cast<uint16_t*>(std::calloc(std::max(h.animeCount, 1), sizeof(uint16_t)));
  an.commands = static_cast<MsaCommand**>(std::calloc(std::max(h.animeCount, 1), sizeof(MsaCommand*)));
  for (int p = 0; p < h.patternCount; ++p) an.partCounts[p] = ReadLe16(partCounts, 2 * p);
  for (int a = 0; a < h.animeCount; ++a) an.commandCounts[a] = ReadLe16(commandCounts, 2 * a);
  an.firstGraphic = first;

  int n = 0;
  for (int p = 0; p < h.patternCount; ++p) {
    an.patternFirst[p] = static_cast<uint16_t>(n);
    for (int k = 0; k < an.partCounts[p]; ++k, ++n) {
      MsaPart part;
      std::memcpy(&part, parts + sizeof part * n, sizeof part);
      const bool named = part.image >= 0 && part.image < h.imageCount;
      const ImageRecord image = named ? an.images[part.image] : ImageRecord{};
      Graphic& g = GraphicTable[first + n];
      g.hotX = part.hotX;
      g.hotY = part.hotY;
      g.width = part.width;
      g.height = part.height;
      g.srcX = part.srcX;
      g.srcY = part.srcY;
      g.pixels = image.pixels;
      g.palette = image.palette;
      g.imageWidth = image.width;
      g.imageHeight = image.height;
      g.flags = part.flags;
      g.r = part.r;
      g.g = part.g;
      g.b = part.b;
    }
  }
  an.graphicCount = n;

  uint64_t at = 0;
  for (int a = 0; a < h.animeCount; ++a) {
    const uint16_t count = an.commandCounts[a];
    an.commands[a] = static_cast<MsaCommand*>(std::calloc(std::max<int>(count, 1), sizeof(MsaCommand)));
    std::memcpy(an.commands[a], commands + sizeof(MsaCommand) * at, sizeof(MsaCommand) * count);
    at += count;
  }
  an.animeCount = h.animeCount;
  return n;
}

// A loose file read whole, or an empty block.
std::string ReadLooseFile(const std::string& path) {
  std::string bytes;
  platform::File* f = platform::OpenRead(path.c_str());
  if (!f) return bytes;
  const int64_t size = platform::FileSize(f);
  if (size > 0 && size <= kMaxMsaFile) {
    bytes.resize(static_cast<size_t>(size));
    if (platform::ReadBytes(f, bytes.data(), size) != size) bytes.clear();
  }
  platform::CloseFile(f);
  return bytes;
}

int LoadLoose(const std::string& path, const ImageSource& source, int slot, int first) {
  const std::string bytes = ReadLooseFile(path);
  LoadingName = path;
  if (bytes.empty()) return 0;
  return Load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), source, slot, first);
}

}  // namespace

int LoadMsaBuffer(const uint8_t* data, uint32_t size, const char* pack, int slot, int firstGraphic) {
  LoadingName.clear();
  return Load(data, size, ImageSource{pack, nullptr}, slot, firstGraphic);
}

int SPR_LoadMsaDataUd(const char* pack, const char* name, int slot, int firstGraphic, int loadImages,
                      int graphicEnd) {
  if (!name || !platform::IsSafeComponent(name)) return 0;
  if (!loadImages) ErrorPrint("うそ");
  return LoadLoose(std::string("data_ud\\") + name, ImageSource{loadImages ? pack : nullptr, nullptr, graphicEnd},
                   slot, firstGraphic);
}

int SPR_LoadMsa(const char* pack, const char* name, int slot, int firstGraphic, int graphicEnd) {
  if (const int n = SPR_LoadMsaDataUd(pack, name, slot, firstGraphic, 1, graphicEnd)) return n;
  uint8_t* entry = nullptr;
  uint32_t size = 0;
  if (!ReadPackEntry(pack, name, &entry, &size)) return 0;
  LoadingName = name;
  const int n = Load(entry, size, ImageSource{pack, nullptr, graphicEnd}, slot, firstGraphic);
  std::free(entry);
  return n;
}

int SPR_LoadMsaFile(const char* path, const char* imageFolder, int slot, int firstGraphic) {
  if (!path || !imageFolder) return 0;
  return LoadLoose(path, ImageSource{nullptr, imageFolder}, slot, firstGraphic);
}

int SPR_LoadMsaFileGrp(const char* path, int slot, int firstGraphic) {
  return SPR_LoadMsaFile(path, "grp", slot, firstGraphic);
}

void SPR_FreeMsa(int slot, int deleteUsers) {
  if (!ValidSlot(slot)) return;
  Anime& an = Animes[slot];
  // Entries of the run that still point at these images must not be drawn any more.
  for (int i = 0; i < an.graphicCount; ++i) {
    const int index = an.firstGraphic + i;
    if (index < 0 || index >= kGraphicCount) break;
    Graphic& g = GraphicTable[index];
    for (const ImageRecord& image : an.images)
      if (g.pixels && g.pixels == image.pixels) {
        g.pixels = nullptr;
        g.palette = nullptr;
      }
  }
  for (int a = 0; a < an.animeCount && an.commands; ++a) std::free(an.commands[a]);
  std::free(an.commands);
  std::free(an.partCounts);
  std::free(an.patternFirst);
  std::free(an.commandCounts);
  for (ImageRecord& image : an.images) FreeImage(&image);
  an = Anime{};
  if (deleteUsers)
    for (int id = 0; id < kSprAnimeCount; ++id)
      if (SprAnimes[id].used && SprAnimes[id].dataSlot == slot) SPR_DeleteSpriteAnime(id);
}

// ---------------------------------------------------------------- queries

const MsaCommand* AnimeCommands(int slot, int anime, int* count) {
  const Anime* an = Loaded(slot);
  if (!an || anime < 0 || anime >= an->animeCount) return nullptr;
  if (count) *count = an->commandCounts[anime];
  return an->commands[anime];
}

namespace {

const MsaCommand* Command(int slot, int anime, int command) {
  int n = 0;
  const MsaCommand* c = AnimeCommands(slot, anime, &n);
  return c && command >= 0 && command < n ? &c[command] : nullptr;
}

}  // namespace

int SPR_GetAnimeCount(int slot) { return ValidSlot(slot) ? Animes[slot].animeCount : 0; }

int SPR_GetAnimeCommandCount(int slot, int anime) {
  int n = 0;
  return AnimeCommands(slot, anime, &n) ? n : 0;
}

int SPR_GetAnimeCommandPartCount(int slot, int anime, int command) {
  const MsaCommand* c = Command(slot, anime, command);
  if (!c || c->pattern >= Animes[slot].patternCount) return 0;
  return Animes[slot].partCounts[c->pattern];
}

int SPR_GetAnimeCommandGraphic(int slot, int anime, int command, int part) {
  const MsaCommand* c = Command(slot, anime, command);
  if (!c || c->pattern >= Animes[slot].patternCount) return -1;
  const Anime& an = Animes[slot];
  if (part < 0 || part >= an.partCounts[c->pattern]) return -1;
  return an.firstGraphic + an.patternFirst[c->pattern] + part;
}

int SPR_GetAnimeCommandTag(int slot, int anime, int command) {
  const MsaCommand* c = Command(slot, anime, command);
  return c ? c->tag : 0;
}

int SPR_GetAnimeCommandTicks(int slot, int anime, int command) {
  const MsaCommand* c = Command(slot, anime, command);
  return c && c->op == kOpShow ? c->arg : 0;
}

// Shows add their ticks; a repeated block counts its passes (0 and 1 count once).
int SPR_GetAnimeLength(int slot, int anime) {
  int n = 0;
  const MsaCommand* c = AnimeCommands(slot, anime, &n);
  if (!c) return 0;
  int64_t outer[kRepeatDepth];
  int passes[kRepeatDepth];
  int depth = 0;
  int64_t total = 0;
  for (int i = 0; i < n; ++i) {
    switch (c[i].op) {
      case kOpShow:
        total += c[i].arg;
        break;
      case kOpRepeat:
        if (depth < kRepeatDepth) {
          outer[depth] = total;
          passes[depth] = std::max<int>(c[i].arg, 1);
          ++depth;
          total = 0;
        }
        break;
      case kOpRepeatEnd:
        if (depth > 0) {
          --depth;
          total = std::min<int64_t>(outer[depth] + total * passes[depth], INT32_MAX);
        }
        break;
      default:
        break;
    }
  }
  while (depth > 0) {
    --depth;
    total += outer[depth];
  }
  return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

void SPR_GetGraphic(Graphic* out, int index) {
  if (out && index >= 0 && index < kGraphicCount) *out = GraphicTable[index];
}

// The entry of the pattern's first part.
void SPR_GetAnimeCommandGraphicData(Graphic* out, int slot, int anime, int command) {
  const MsaCommand* c = Command(slot, anime, command);
  if (!c || c->pattern >= Animes[slot].patternCount) return;
  SPR_GetGraphic(out, Animes[slot].firstGraphic + Animes[slot].patternFirst[c->pattern]);
}

void SPR_SetUserGraphic(int index, const Graphic& entry) {
  if (index < kUserGraphicFirst || index >= kGraphicCount) {
    ErrorPrint("ここはユ―ザ―領域ではありません(%d)\n", index);
    return;
  }
  GraphicTable[index] = entry;
}

void SPR_RelocateAnimeGraphics(int slot, int firstGraphic) {
  if (!ValidSlot(slot)) return;
  Anime& an = Animes[slot];
  if (firstGraphic < 0 || firstGraphic > kGraphicCount - an.graphicCount || an.firstGraphic < 0 ||
      an.firstGraphic > kGraphicCount - an.graphicCount) {
    ErrorPrint("MSA: relocation out of the table (%d)\n", firstGraphic);
    return;
  }
  std::memmove(&GraphicTable[firstGraphic], &GraphicTable[an.firstGraphic],
               sizeof(Graphic) * static_cast<size_t>(an.graphicCount));
  an.firstGraphic = firstGraphic;
}

void SPR_SetAnimeImagePalette(int slot, int image, const uint16_t* colours) {
  if (!ValidSlot(slot) || image < 0 || image >= kMsaMaxImages || !colours) return;
  if (uint16_t* palette = Animes[slot].images[image].palette) std::memcpy(palette, colours, 256 * sizeof(uint16_t));
}

// ---------------------------------------------------------------- the interpreter

namespace {

// Redefines the sprites of the animation for one pattern.
void Show(int id, SprAnime& a, const Anime& an, const MsaCommand& c) {
  for (int k = 0, n = PartSpriteCount(a); k < n; ++k) SPR_DeleteSprite(id * kSprAnimeParts + k);
  if (c.pattern >= an.patternCount) {
    a.spriteCount = 0;
    return;
  }
  const int parts = std::min<int>(an.partCounts[c.pattern], kSprAnimeParts);
  const int base = an.firstGraphic + an.patternFirst[c.pattern];
  const bool shadow = (a.mode & kSprShadow) != 0;
  const int x = a.x + c.dx;
  const int y = shadow ? a.y : a.y + c.dy;
  for (int k = 0; k < (shadow ? std::min(parts, 1) : parts); ++k) {
    const int sprite = id * kSprAnimeParts + k;
    SPR_SetSprite2(sprite, x, y, a.z, base + k, 1);
    Sprite& s = Sprites[sprite];
    s.pri = a.pri[k];
    s.layer = a.layer;
    s.r = a.r;
    s.g = a.g;
    s.b = a.b;
    s.mode = static_cast<uint16_t>(a.mode);
    if (a.mode == kSprScaled) {
      const Graphic& g = GraphicTable[base + k];
      SPR_SetSpriteMode(sprite, kSprScaled, static_cast<int>((int64_t{g.width} * a.scaleX) >> 8),
                        static_cast<int>((int64_t{g.height} * a.scaleY) >> 8), 0, 0);
    }
  }
  a.spriteCount = static_cast<int16_t>(parts);
}

// The end action once the commands have run out (tick phase). False when the animation was deleted.
bool EndOfCommandsOnTick(int id, SprAnime& a, int n) {
  bool alive = true;
  switch (a.flags & kEndMask) {
    case kEndDelete:
      a.disp = 0;
      SPR_DeleteSpriteAnime(id);
      a.commandIndex = static_cast<int16_t>(n - 1);
      a.tick = 0;
      alive = false;
      break;
    case kEndLoop:
      a.commandIndex = 0;
      break;
    default:  // hold, and none as hold
      a.commandIndex = static_cast<int16_t>(n - 1);
      a.tick = 0;
      break;
  }
  a.repeatDepth = 0;
  return alive;
}

// The faults a pass reports: each once, however often a pass that shows nothing meets it.
enum PassFault : unsigned {
  kFaultStack = 1,
  kFaultDeep = 2,
  kFaultOutside = 4,
  kFaultNoStart = 8,
};

bool FirstInPass(unsigned* reported, unsigned fault) {
  if (*reported & fault) return false;
  *reported |= fault;
  return true;
}

// The end action when a command of the pass has run past the last one. False ends the pass.
bool EndOfCommandsInPass(int id, SprAnime& a, int n, unsigned* reported) {
  a.tick = 0;
  if (a.repeatDepth != 0 && FirstInPass(reported, kFaultStack)) ErrorPrint("STACK ERROR (SPRITE ANIME)");
  switch (a.flags & kEndMask) {
    case kEndDelete:
      SPR_SetSpriteAnimeDisp(id, 0);
      SPR_DeleteSpriteAnime(id);
      return false;
    case kEndLoop:
      a.commandIndex = 0;
      return true;
    default:
      a.repeatCount[0] = 1;
      a.repeatDepth = 1;
      a.commandIndex = static_cast<int16_t>(std::max(n - 2, 0));
      return true;
  }
}

// A last show of under two ticks never meets the tick test, which runs before the step moves on
// to it: held, it shows its last tick in the step that reaches it and in every step after.
bool HeldOnOneTickShow(const SprAnime& a, const MsaCommand& c, int n) {
  const int end = a.flags & kEndMask;
  return a.flags != 0 && (end == kEndHold || end == kEndNone) && a.commandIndex == n - 1 && c.arg < 2;
}

void StepOne(int id, SprAnime& a) {
  const Anime* an = Loaded(a.dataSlot);
  if (!an || a.animeNo < 0 || a.animeNo >= an->animeCount) return;
  const int n = an->commandCounts[a.animeNo];
  const MsaCommand* commands = an->commands[a.animeNo];
  if (n == 0) return;
  // A slot reloaded under a live animation may hold a shorter list: start it again.
  if (a.commandIndex < 0 || a.commandIndex >= n) {
    a.tick = 0;
    a.commandIndex = 0;
    a.repeatDepth = 0;
  }

  a.flags &= static_cast<uint16_t>(~kAnimeFinished);
  if (a.flags != 0) {
    if (!(a.flags & kAnimePaused)) a.tick += (a.flags & kAnimeDoubleSpeed) ? 2 : 1;
    const MsaCommand& c = commands[a.commandIndex];
    if (c.arg < 2 && a.tick == 1 && a.commandIndex == n - 2)
      a.flags |= kAnimeFinished;
    else if (a.tick == c.arg - 1 && a.commandIndex == n - 1)
      a.flags |= kAnimeFinished;
    if (a.tick >= c.arg) {
      a.tick -= c.arg;
      ++a.commandIndex;
      if (a.commandIndex >= n && !EndOfCommandsOnTick(id, a, n)) return;
    }
  }
  if (!a.disp) return;

  unsigned reported = 0;
  for (int guard = 0;; ++guard) {
    if (guard == kMaxCommandsPerPass) {
      ErrorPrint("MSA: no frame within %d commands (j:%d)\n", kMaxCommandsPerPass, id);
      return;
    }
    if (a.commandIndex >= n && !EndOfCommandsInPass(id, a, n, &reported)) return;
    const MsaCommand& c = commands[a.commandIndex];
    switch (c.op) {
      case kOpStop:
      case kOpStop2:
        return;
      case kOpShow:
        if (HeldOnOneTickShow(a, c, n)) a.flags |= kAnimeFinished;
        Show(id, a, *an, c);
        return;
      case kOpRepeat:
        if (a.repeatDepth < kRepeatDepth) {
          a.repeatReturn[a.repeatDepth] = static_cast<int16_t>(a.commandIndex + 1);
          a.repeatCount[a.repeatDepth] = static_cast<int16_t>(c.arg);
          ++a.repeatDepth;
        } else if (FirstInPass(&reported, kFaultDeep)) {
          ErrorPrint("MSA: more than %d open repeats (j:%d)\n", kRepeatDepth, id);
        }
        ++a.commandIndex;
        break;
      case kOpRepeatEnd: {
        const int k = a.repeatDepth - 1;
        const int start = k >= 0 ? a.repeatReturn[k] - 1 : -1;
        if (start < 0 || start >= n) {
          if (k >= 0 && FirstInPass(&reported, kFaultOutside))
            ErrorPrint("MSA: repeat block outside the commands (j:%d)\n", id);
          else if (k < 0 && FirstInPass(&reported, kFaultNoStart))
            ErrorPrint("MSA: repeat end without a start (j:%d)\n", id);
          a.repeatDepth = 0;
          ++a.commandIndex;
          break;
        }
        if (commands[start].arg == 0) {
          a.tick = 0;
          a.commandIndex = a.repeatReturn[k];
        } else if (--a.repeatCount[k] >= 1) {
          a.tick = 0;
          a.commandIndex = a.repeatReturn[k];
          a.flags &= static_cast<uint16_t>(~kAnimeFinished);
        } else {
          ++a.commandIndex;
          --a.repeatDepth;
        }
        break;
      }
      default: {
        char text[200];
        std::snprintf(text, sizeof text, "無效なアニメ―ションコマンドです。\nj:%d no:%d ano:%d\n", id, a.dataSlot,
                      a.animeNo);
        platform::ShowMessageBox(text, kWarningCaption, platform::MessageBoxKind::Plain);
        SPR_SetSpriteAnimeDisp(id, 0);
        // It runs no further: it ends, so that nothing waits for it for ever. One that deletes
        // itself at its end is deleted, any other reports finished.
        if ((a.flags & kEndMask) == kEndDelete)
          SPR_DeleteSpriteAnime(id);
        else
          a.flags |= kAnimeFinished;
        return;
      }
    }
  }
}

}  // namespace

void SPR_UpdateSpriteAnimes() {
  if (!SpriteEnable) return;
  for (int id = 0; id < kSprAnimeCount; ++id) {
    SprAnime& a = SprAnimes[id];
    if (a.used && a.disp) StepOne(id, a);
  }
}

}  // namespace kt
