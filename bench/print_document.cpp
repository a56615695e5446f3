// Prints the info document as the viewer holds it: one line a line, CP437 bytes, so
// that the benchmark can give the very same text to another viewer.
#include <cstdio>
#include <string_view>

#include "viewer/info_document.h"

int main() {
  for (const std::string_view line : viewer::kDocumentLines) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
