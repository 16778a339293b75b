// The render tool's command line: the input's bytes split at each 0 byte into the
// arguments after the program's name.

#include <string>
#include <vector>

#include "fuzz/fuzz_entry.h"
#include "cli/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words{"camview-render", ""};
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.emplace_back();
    } else {
      words.back() += static_cast<char>(data[i]);
    }
  }
  if (size == 0) words.pop_back();
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string error;
  cli::parse_command_line(cli::kRender, static_cast<int>(words.size()), argv.data(), &error);
  return 0;
}
