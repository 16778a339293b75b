// REPLAY DIR...: runs every file in the given folders through a fuzz target's entry as the
// fuzzer would, so that the seeds and every crash found so far are replayed by the normal
// suite. Linked with one target's entry each (the whole program, or one parser).
// A crash or sanitizer report ends the run; the file's name is printed before it starts.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_entry.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: replay DIR...\n");
    return 2;
  }
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(argv[i], error)) {
      // The folder's README says what the folder is for; it is no input.
      if (entry.is_regular_file() && entry.path().filename() != "README.md") {
        inputs.push_back(entry.path());
      }
    }
    if (error) {
      std::fprintf(stderr, "replay: cannot read %s: %s\n", argv[i], error.message().c_str());
      return 2;
    }
  }
  std::sort(inputs.begin(), inputs.end());

  for (const auto& input : inputs) {
    std::fprintf(stderr, "replay: %s\n", input.string().c_str());
    const std::vector<uint8_t> bytes = read_bytes(input);
    try {
      LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    } catch (const std::exception& e) {
      // The fuzzer counts an escaping exception as a crash: so does the replay.
      std::fprintf(stderr, "replay: %s: uncaught exception: %s\n", input.string().c_str(),
                   e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "replay: %zu inputs replayed\n", inputs.size());
  return 0;
}
