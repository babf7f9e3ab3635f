#include "same_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace wendle::io {

bool output_overwrites_input(int input, int output) {
#if defined(_WIN32)
  // The C runtime's stat gives no file identity to compare there.
  (void)input;
  (void)output;
  return false;
#else
  struct stat in {};
  struct stat out {};
  if (fstat(input, &in) != 0 || fstat(output, &out) != 0) {
    return false;
  }
  if (!S_ISREG(in.st_mode) || in.st_dev != out.st_dev || in.st_ino != out.st_ino) {
    return false;
  }
  const off_t offset = lseek(input, 0, SEEK_CUR);
  return offset >= 0 && offset < in.st_size;
#endif
}

}  // namespace wendle::io
