// The room the tables need: tables bound for one file system are counted together, so that
// two that fit it apart but not together are refused before either is written.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/output_file.h"
#include "run_table/table_size.h"

namespace {

namespace fs = std::filesystem;

TEST(TableRoom, TablesOnOneFileSystemAreCountedTogether) {
  std::string folder = (fs::temp_directory_path() / "camview-table-room-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  {
    files::OutputFile samples, bars;
    ASSERT_TRUE(samples.open(folder + "/samples.csv")) << samples.error();
    ASSERT_TRUE(bars.open(folder + "/bars.csv")) << bars.error();
    struct statvfs room {};
    ASSERT_EQ(::statvfs(folder.c_str(), &room), 0);
    // Three fifths of the room each: either fits alone, the two do not.
    const uint64_t each = static_cast<uint64_t>(room.f_bavail) * room.f_frsize / 5 * 3;
    EXPECT_EQ(run_table::room_for({{&samples, each}}), "");
    EXPECT_EQ(run_table::room_for({{&bars, each}}), "");
    EXPECT_EQ(run_table::room_for({{&samples, each}, {nullptr, each}}), "");
    const std::string why = run_table::room_for({{&samples, each}, {&bars, each}});
    EXPECT_EQ(why.find("cannot write " + samples.path() + " and " + bars.path() +
                       ": the tables need about " + run_table::size_text(2 * each)),
              0u)
        << why;
  }
  fs::remove_all(folder);
}

}  // namespace
