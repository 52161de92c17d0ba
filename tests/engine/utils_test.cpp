#include "engine/utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/shell.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr kt::RunPastEnd kCut = kt::RunPastEnd::Cut;

TEST(Rle, Unpack8) {
  struct Case {
    Bytes packed;
    uint32_t capacity;
    int32_t answer;
    Bytes out;
    kt::RunPastEnd past = kt::RunPastEnd::Refuse;
  } cases[] = {
      {{5, 5, 3, 0, 7}, 16, 4, {5, 5, 5, 7}},
      {{5, 7}, 16, 2, {5, 7}},
      {{9, 9, 0, 0, 4}, 16, 1, {4}},               // a count of 0 writes nothing
      {{1, 2, 2, 2, 0, 3}, 16, 4, {1, 2, 2, 3}},   // the pair's count is read after it
      {{6}, 16, 1, {6}},                           // the last byte is a literal
      {{5, 5, 3, 0, 7}, 4, 4, {5, 5, 5, 7}},       // exactly fills the destination
      {{5, 5, 3, 0, 7}, 3, -1, {}},                // a literal past the destination
      {{5, 5, 9, 0}, 8, -1, {}},                   // a run past the destination
      {{1, 5, 5, 3}, 16, -1, {}},                  // a pair without its count
      {{5, 5}, 16, -1, {}},
      // The cut form: a run or values past the destination are cut there, and the rest is read.
      {{5, 5, 9, 0}, 4, 4, {5, 5, 5, 5}, kCut},
      {{5, 5, 9, 0, 1, 2}, 4, 4, {5, 5, 5, 5}, kCut},
      {{1, 2, 3, 4, 5, 6, 7}, 4, 4, {1, 2, 3, 4}, kCut},
      {{5, 5, 3, 0, 7}, 4, 4, {5, 5, 5, 7}, kCut},
      {{1, 5, 5, 3}, 16, -1, {}, kCut},              // a pair without its count is still refused
      {{9, 9, 0xFF, 0xFF, 4, 4}, 2, -1, {}, kCut},   // also after the destination is full
  };
  for (const Case& c : cases) {
    Bytes out(c.capacity + 4, 0xEE);
    EXPECT_EQ(
        kt::UnpackRle8(out.data(), c.packed.data(), static_cast<uint32_t>(c.packed.size()), c.capacity, c.past),
        c.answer);
    if (c.answer >= 0) {
      EXPECT_EQ(Bytes(out.begin(), out.begin() + c.answer), c.out);
    }
    for (uint32_t i = c.capacity; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "written past the bound";
  }
}

TEST(Rle, Unpack8LongRunFitsOneItem) {
  Bytes out(65535);
  const uint8_t packed[] = {0x42, 0x42, 0xFF, 0xFF};
  EXPECT_EQ(kt::UnpackRle8(out.data(), packed, 4, 65535), 65535);
  EXPECT_EQ(out[65534], 0x42);
}

// 16-bit values as little-endian bytes.
Bytes Le(std::initializer_list<uint16_t> values) {
  Bytes b;
  for (uint16_t v : values) b.push_back(v & 0xFF), b.push_back(v >> 8);
  return b;
}

TEST(Rle, Unpack16) {
  struct Case {
    Bytes packed;
    uint32_t capacity;
    int32_t answer;
    std::vector<uint16_t> out;
    kt::RunPastEnd past = kt::RunPastEnd::Refuse;
  } cases[] = {
      {Le({0x1234, 0x1234, 3, 0x0707}), 8, 4, {0x1234, 0x1234, 0x1234, 0x0707}},
      {Le({5, 7}), 8, 2, {5, 7}},
      {Le({9, 9, 0, 4}), 8, 1, {4}},
      {Le({0xABCD}), 8, 1, {0xABCD}},
      {Le({5, 5, 3, 7}), 3, -1, {}},
      {Le({5, 5, 9}), 8, -1, {}},
      {Le({1, 5, 5}), 8, -1, {}},  // a pair without its count
      {Le({0x1234, 0x1234, 9}), 6, 6, std::vector<uint16_t>(6, 0x1234), kCut},
      {Le({1, 2, 3, 4, 5, 6, 7, 8}), 6, 6, {1, 2, 3, 4, 5, 6}, kCut},
      {Le({1, 5, 5}), 6, -1, {}, kCut},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> out(c.capacity + 2, 0xEEEE);
    EXPECT_EQ(
        kt::UnpackRle16(out.data(), c.packed.data(), static_cast<uint32_t>(c.packed.size()), c.capacity, c.past),
        c.answer);
    if (c.answer >= 0) {
      EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + c.answer), c.out);
    }
    for (uint32_t i = c.capacity; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEEEE) << "written past the bound";
  }
}

TEST(Text, FormatWideNumber) {
  struct Case {
    int n, width;
    Bytes out;
  } cases[] = {
      {-42, 4, {' ', ' ', ' ', ' ', 0xA3, 0xB4, 0xA3, 0xB2, 0, 0}},
      {12345, 3, {0xA3, 0xB1, 0xA3, 0xB2, 0xA3, 0xB3, 0, 0}},  // cut to its first three
      {0, 1, {0xA3, 0xB0, 0, 0}},
      {7, 0, {0, 0}},
      {INT_MIN, 10, {0xA3, 0xB2, 0xA3, 0xB1, 0xA3, 0xB4, 0xA3, 0xB7, 0xA3, 0xB4, 0xA3, 0xB8, 0xA3, 0xB3,
                     0xA3, 0xB6, 0xA3, 0xB4, 0xA3, 0xB8, 0, 0}},
  };
  for (const Case& c : cases) {
    char out[80];
    std::memset(out, 0x55, sizeof out);
    kt::FormatWideNumber(c.n, c.width, out);
    EXPECT_EQ(Bytes(out, out + c.out.size()), c.out) << c.n << " in " << c.width;
  }
  char out[20];
  kt::FormatWideNumber8(-5, out);
  Bytes want(12, ' ');
  for (uint8_t b : {0xA3, 0xAD, 0xA3, 0xB5, 0, 0}) want.push_back(b);
  EXPECT_EQ(Bytes(out, out + 18), want);
}

TEST(Text, CaseDecimalAndExtension) {
  char text[] = "Dat\\\xB0\xA1" "Font.DAT";
  kt::ChangeCase(text, 1);
  EXPECT_STREQ(text, "DAT\\\xB0\xA1" "FONT.DAT");  // the Korean code is left alone
  kt::ChangeCase(text, 0);
  EXPECT_STREQ(text, "dat\\\xB0\xA1" "font.dat");
  kt::ChangeCase(nullptr, 1);

  int v = -1;
  EXPECT_EQ(kt::ParseDecimal("0042", &v), 1);
  EXPECT_EQ(v, 42);
  EXPECT_EQ(kt::ParseDecimal("", &v), 0);
  EXPECT_EQ(kt::ParseDecimal("4x", &v), 0);
  EXPECT_EQ(kt::ParseDecimal("-4", &v), 0);

  char dst[32];
  EXPECT_STREQ(kt::ReplaceExtension(dst, "a.b\\pic.bmp", ".bmp", ".msa"), "a.b\\pic.msa");
  EXPECT_EQ(kt::ReplaceExtension(dst, "pic.wav", ".bmp", ".msa"), nullptr);
}

// A report is one UTF-8 line on standard error: KS X 1001 texts converted, UTF-8 texts kept,
// the closing line break dropped and inner ones joined.
TEST(DebugReports, EachIsOneUtf8LineOnStandardError) {
  const uint32_t mode = kt::DebugMode;
  kt::DebugMode = 1;
  const std::string korean = reinterpret_cast<const char*>(u8"맵 파일이 잘못되었습니다");
  const std::string japanese = reinterpret_cast<const char*>(u8"BGM番号が上限を越えてます");
  testing::internal::CaptureStderr();
  kt::DebugPrint("%s: 맵 파일이 잘못되었습니다 (%d)\n", "Evt_063.map", 7);
  kt::DebugPrintWnd(nullptr, reinterpret_cast<const char*>(u8"BGM番号が上限を越えてます"));
  kt::DebugPrintWnd(nullptr, "      FileError[%s]\n\n", "SCR\\scr_063.scr");
  kt::DebugPrint("two\nlines\n");
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "kestrel: Evt_063.map: " + korean + " (7)\n" + "kestrel: " + japanese + "\n" +
                     "kestrel: FileError[SCR\\scr_063.scr]\n" + "kestrel: two lines\n");
  kt::DebugMode = mode;
}

// The debug reports are written only in the debug mode; a report of something wrong always.
TEST(DebugReports, DebugReportsAreWrittenOnlyInTheDebugModeAndErrorsAlways) {
  const uint32_t mode = kt::DebugMode;
  for (uint32_t on : {0u, 1u}) {
    kt::DebugMode = on;
    testing::internal::CaptureStderr();
    kt::DebugPrint("Time:%d\n", 868);
    kt::DebugPrintWnd(nullptr, "effect slot %d is not in use\n", 2);
    kt::ErrorPrint("%s: no record count\n", "DAT\\item.dat");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(on ? "kestrel: Time:868\nkestrel: effect slot 2 is not in use\n" : "") +
                  "kestrel: DAT\\item.dat: no record count\n")
        << on;
  }
  kt::DebugMode = mode;
}

TEST(Integers, Helpers) {
  EXPECT_EQ(kt::WrapMod(-1, 8), 7);
  EXPECT_EQ(kt::WrapMod(-17, 8), 7);
  EXPECT_EQ(kt::WrapMod(17, 8), 1);
  EXPECT_EQ(kt::WrapMod(5, 0), -1);
  EXPECT_EQ(kt::WrapMod(5, -3), -1);
  const int pingPong[] = {0, 1, 2, 3, 2, 1, 0, 1};
  for (int v = 0; v < 8; ++v) EXPECT_EQ(kt::PingPong(v, 3), pingPong[v]) << v;
  EXPECT_EQ(kt::Clamp(5, 10, 3), 3);  // hi wins
  EXPECT_EQ(kt::Clamp(-5, 0, 9), 0);
  EXPECT_EQ(kt::Clamp(12, 0, 9), 9);
  EXPECT_EQ(kt::IntPower(3, 4), 81u);
  EXPECT_EQ(kt::IntPower(3, 0), 1u);
  EXPECT_EQ(kt::IntPower(3, -2), 1u);
  EXPECT_EQ(kt::IntPower(2, 33), 0u);  // wraps around
  EXPECT_EQ(kt::IntAbs(-7), 7);
  EXPECT_EQ(kt::IntAbs(INT_MIN), INT_MIN);
}

TEST(Integers, Direction4) {
  struct Case {
    int dx, dy, d;
  } cases[] = {{0, 0, 4}, {3, 3, 0}, {-3, 3, 0}, {-3, -3, 4}, {3, -3, 4}, {0, 5, 0},
               {-3, 1, 2}, {-3, -2, 2}, {3, -1, 6}, {3, 2, 6}};
  for (const Case& c : cases) EXPECT_EQ(kt::Direction4(10, 20, 10 + c.dx, 20 + c.dy), c.d) << c.dx << "," << c.dy;
}

TEST(Integers, Direction8FollowsTheMouseSectors) {
  // From the screen centre, as the mouse direction is taken.
  struct Case {
    int x, y, d;
  } cases[] = {
      {320, 240, 6}, {320, 300, 0}, {200, 240, 2}, {400, 200, 6}, {330, 250, 7}, {310, 250, 1},
      {310, 230, 3}, {330, 230, 5}, {320, 100, 4}, {330, 260, 0},  // slope 1:2 belongs to down
      {340, 250, 6}, {300, 250, 2},                                // and 2:1 to the sides
      {319, 240, 6},  // one pixel left of the centre: dx / 2 truncates to 0
  };
  for (const Case& c : cases) EXPECT_EQ(kt::Direction8(320, 240, c.x, c.y), c.d) << c.x << "," << c.y;
}

TEST(Integers, Direction8CoversEveryPoint) {
  int counts[8] = {};
  for (int y = -60; y <= 60; ++y)
    for (int x = -60; x <= 60; ++x) {
      int d = kt::Direction8(0, 0, x, y);
      ASSERT_GE(d, 0);
      ASSERT_LT(d, 8);
      ++counts[d];
    }
  for (int d = 0; d < 8; ++d) EXPECT_GT(counts[d], 500) << d;
}

class Utils : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("KT_CDROM"); }
  kt::test::TempGameFolder folder;
};

TEST_F(Utils, DesktopDepth) {
  EXPECT_EQ(kt::GetDesktopDepth(nullptr), 16);
  EXPECT_EQ(kt::IsDesktopDepth(nullptr, 16), 1);
  platform::headless::SetDesktopDepth(32);
  EXPECT_EQ(kt::IsDesktopDepth(nullptr, 16), 0);
  EXPECT_EQ(kt::IsDesktopDepth(nullptr, 32), 1);
  platform::headless::SetDesktopDepth(24);
  EXPECT_EQ(kt::IsDesktopDepth(nullptr, 16), 0);
}

TEST_F(Utils, ImeSwitch) {
  EXPECT_EQ(kt::EnableIme(0), 1);  // the previous state
  EXPECT_FALSE(platform::headless::TextInputEnabled());
  EXPECT_EQ(kt::EnableIme(0), 0);
}

TEST_F(Utils, RegistryAnswers) {
  kt::SetRegistryKeyPath("SoftWare\\VRX\\KT");
  uint8_t buf[8] = {};
  uint32_t size = sizeof buf;
  EXPECT_EQ(kt::QueryRegValue("KeyWait", buf, &size), -1);  // no key yet
  EXPECT_EQ(kt::SetRegDword("KeyWait", 0x102), 1);
  size = sizeof buf;
  EXPECT_EQ(kt::QueryRegValue("KeyWait", buf, &size), 0);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(buf[0], 0x02);
  EXPECT_EQ(buf[1], 0x01);
  size = sizeof buf;
  EXPECT_EQ(kt::QueryRegValue("keywait", buf, &size), 0);  // names match without regard to case
  size = sizeof buf;
  EXPECT_EQ(kt::QueryRegValue("FrameSkip", buf, &size), platform::kSettingsMissing);
  size = 2;
  EXPECT_EQ(kt::QueryRegValue("KeyWait", buf, &size), platform::kSettingsMoreData);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(kt::DeleteRegValue("KeyWait"), 0);
  EXPECT_EQ(kt::DeleteRegValue("KeyWait"), platform::kSettingsMissing);
  platform::headless::FailSettingsWrite(true);
  EXPECT_EQ(kt::SetRegDword("KeyWait", 1), 0);
}

TEST_F(Utils, RegistryKeyThatCannotBeCreated) {
  folder.Write("blocker", std::string("x"));
  platform::SetSettingsFolder(folder.path() + "/blocker/settings");
  kt::SetRegistryKeyPath("SoftWare\\VRX\\KT");
  EXPECT_EQ(kt::SetRegDword("KeyWait", 1), -1);
  uint32_t v = 0, size = 4;
  EXPECT_EQ(kt::QueryRegValue("KeyWait", &v, &size), -1);
}

TEST_F(Utils, WholeFiles) {
  const char text[] = "0123456789";
  EXPECT_EQ(kt::WriteWholeFile("Dat\\Note.TXT", text, 10), 0u);  // no such folder
  folder.Write("DAT/keep", std::string());
  EXPECT_EQ(kt::WriteWholeFile("dat\\note.txt", text, 10), 10u);
  EXPECT_TRUE(folder.Exists("DAT/note.txt"));
  char buf[16];
  std::memset(buf, 0, sizeof buf);
  EXPECT_EQ(kt::ReadWholeFile("DAT\\NOTE.txt", buf, 0, sizeof buf), 10u);
  EXPECT_STREQ(buf, text);
  EXPECT_EQ(kt::ReadWholeFile("DAT\\NOTE.txt", buf, 4, sizeof buf), 4u);
  // The buffer's capacity bounds a whole-file read and a count alike.
  char small[4];
  EXPECT_EQ(kt::ReadWholeFile("DAT\\NOTE.txt", small, 0, sizeof small), 4u);
  EXPECT_EQ(kt::ReadWholeFile("DAT\\NOTE.txt", small, 9, sizeof small), 4u);
  EXPECT_EQ(kt::ReadWholeFile("DAT\\missing.txt", buf, 0, sizeof buf), 0u);
  EXPECT_EQ(kt::ReadWholeFile("..\\note.txt", buf, 0, sizeof buf), 0u);
}

TEST_F(Utils, FindOnCdromSearchesTheDiscRootsInOrder) {
  EXPECT_EQ(kt::FindOnCdrom("cv", "vo001", ".wav"), nullptr);  // no disc at all
  std::string a = folder.path() + "/discA", b = folder.path() + "/discB";
  folder.Write("discA/cv/vo002.wav", std::string("a"));
  folder.Write("discB/CV/VO001.WAV", std::string("b"));
  folder.Write("discB/cv2/vo002.wav", std::string("b"));
  setenv("KT_CDROM", (a + ":" + b).c_str(), 1);
  const char* found = kt::FindOnCdrom("cv", "vo001", ".wav");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(found), b + "/CV/VO001.WAV");  // only on the second root
  EXPECT_EQ(found, kt::CdromPath);
  found = kt::FindOnCdrom("cv", "vo002", ".wav");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(found), a + "/cv/vo002.wav");  // the first root wins
  EXPECT_EQ(kt::FindOnCdrom("cv", "vo003", ".wav"), nullptr);
  EXPECT_EQ(kt::FindOnCdrom("cv", "..\\cv2\\vo002", ".wav"), nullptr);  // a name is one component
  folder.Write("discA/cv/dir.wav/x", std::string("a"));
  EXPECT_EQ(kt::FindOnCdrom("cv", "dir", ".wav"), nullptr);  // a folder is not a file
}

}  // namespace
