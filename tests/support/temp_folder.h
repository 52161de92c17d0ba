// A fresh game folder and settings folder for one test, on the headless backend.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kt::test {

class TempGameFolder {
 public:
  // Selects the headless backend, resets it and points the game and settings folders here.
  TempGameFolder();
  ~TempGameFolder();
  TempGameFolder(const TempGameFolder&) = delete;
  TempGameFolder& operator=(const TempGameFolder&) = delete;

  const std::string& path() const { return path_; }
  // Writes a file under the folder (relative path with '/'), creating its folders.
  void Write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
  void Write(const std::string& relative, const std::string& text) const;
  std::vector<uint8_t> Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::string path_;
};

}  // namespace kt::test
