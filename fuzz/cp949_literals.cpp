// cp949_literals IN OUT: copies a UTF-8 C++ source with the text of its ordinary string and
// character literals in KS X 1001 (CP949), the bytes the main build's -fexec-charset=CP949 gives
// them; u8, u, U and L literals, comments and the rest of the source stay as they are. Clang has
// no other execution character set than UTF-8, so the fuzzing build compiles such copies.
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool IsIdentifier(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The literal's text in CP949; false when a character has no CP949 form.
bool ToCp949(const std::string& utf8, std::string* out) {
  iconv_t cd = iconv_open("CP949", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string result(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  char* to = result.data();
  size_t inLeft = utf8.size(), outLeft = result.size();
  const bool ok = iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  iconv_close(cd);
  result.resize(result.size() - outLeft);
  *out = result;
  return ok;
}

// Converts s[from, to) when the literal is an ordinary one.
bool Convert(const std::string& s, size_t from, size_t to, bool ordinary, std::string* out) {
  const std::string text = s.substr(from, to - from);
  if (!ordinary) return out->append(text), true;
  std::string converted;
  if (!ToCp949(text, &converted)) return false;
  out->append(converted);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cp949_literals IN OUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cp949_literals: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string s{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string out;
  size_t i = 0;
  int line = 1;
  auto fail = [&](const char* why) {
    std::fprintf(stderr, "%s:%d: %s\n", argv[1], line, why);
    return 1;
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') ++line;
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {  // comment to the end of the line
      size_t end = s.find('\n', i);
      end = end == std::string::npos ? s.size() : end;
      out.append(s, i, end - i);
      i = end;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      size_t end = s.find("*/", i + 2);
      end = end == std::string::npos ? s.size() : end + 2;
      for (size_t k = i; k < end; ++k) line += s[k] == '\n';
      out.append(s, i, end - i);
      i = end;
      continue;
    }
    if (c != '"' && c != '\'') {
      out.push_back(c);
      ++i;
      continue;
    }
    // The identifier right before the quote is the literal's prefix (or a digit separator).
    size_t p = i;
    while (p > 0 && IsIdentifier(s[p - 1])) --p;
    const std::string prefix = s.substr(p, i - p);
    if (c == '\'' && p < i && prefix.find_first_not_of("0123456789abcdefABCDEFxX") == std::string::npos &&
        prefix.find_first_of("0123456789") == 0) {
      out.push_back(c);  // 1'000'000
      ++i;
      continue;
    }
    const bool raw = c == '"' && !prefix.empty() && prefix.back() == 'R';
    const std::string kind = raw ? prefix.substr(0, prefix.size() - 1) : prefix;
    const bool ordinary = kind != "u8" && kind != "u" && kind != "U" && kind != "L";
    out.push_back(c);
    ++i;
    if (raw) {
      const size_t open = s.find('(', i);
      if (open == std::string::npos) return fail("raw string without its delimiter");
      const std::string close = ")" + s.substr(i, open - i) + "\"";
      const size_t end = s.find(close, open);
      if (end == std::string::npos) return fail("raw string without its end");
      out.append(s, i, open + 1 - i);
      for (size_t k = open; k < end; ++k) line += s[k] == '\n';
      if (!Convert(s, open + 1, end, ordinary, &out)) return fail("no CP949 form for a character");
      out.append(close);
      i = end + close.size();
      continue;
    }
    const size_t start = i;
    while (i < s.size() && s[i] != c && s[i] != '\n') i += s[i] == '\\' ? 2 : 1;
    if (i >= s.size() || s[i] != c) return fail("literal without its end");
    if (!Convert(s, start, i, ordinary, &out)) return fail("no CP949 form for a character");
    out.push_back(c);
    ++i;
  }
  std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
  o << out;
  if (!o) {
    std::fprintf(stderr, "cp949_literals: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
