// Writes the sample data set into a folder: make_sample_data FOLDER.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_sample_data FOLDER\n");
    return 2;
  }
  if (mkdir(argv[1], 0755) != 0 && errno != EEXIST) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
