// A new output file's mode comes from the umask the program runs under, whatever it is: a
// program of its own, since the umask is read once, at the first file made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "files/output_file.h"

namespace {

namespace fs = std::filesystem;

TEST(NewFileMode, ComesFromAnUnusualUmask) {
  char pattern[] = "/tmp/camview-mode-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const mode_t before = ::umask(027);
  const std::string fresh = (dir / "fresh.rec").string();
  const std::string error = files::write_file(fresh, "x");
  ::umask(before);
  EXPECT_EQ(error, "");
  EXPECT_EQ(fs::status(fresh).permissions(), static_cast<fs::perms>(0640));
  fs::remove_all(dir);
}

}  // namespace
