/*
 * Saves a drawn framebuffer as PNG files and decodes them again with libpng, to compare size,
 * palette and pixels with the source. The tests share a picture drawn in SetUp and a folder that
 * TearDown removes. save_png answers with a string, empty on success and otherwise the message to
 * show. The failure tests also look at the folder afterwards, since a refused save must neither
 * leave a stray file nor harm the picture already there.
 */
#include "raster/png_writer.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/output_file.h"

namespace raster {
namespace {

namespace fs = std::filesystem;

class PngWriter : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("camview_png_test_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // One pixel of every colour along the top row, and some lines and text.
    for (int c = 0; c < 16; ++c) fb_.line(c, 0, c, 0, static_cast<uint8_t>(c));
    fb_.line(-100, 479, 700, 100, 12);
    fb_.line(320, -10, 321, 500, 10);
    fb_.text(200, 200, "Gain 1/4", 14);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const char* name) const { return (dir_ / name).string(); }

  fs::path dir_;
  Framebuffer fb_;
};

struct Decoded {
  png_uint_32 width = 0, height = 0, colormap_entries = 0;
  bool palette = false;
  std::vector<png_byte> rgb;
};

// With pixels false only the header is read.
Decoded read_back(const std::string& file, bool pixels = true) {
  png_image image{};
  // libpng's simplified API wants the struct zeroed and the version set before its first call.
  image.version = PNG_IMAGE_VERSION;
  Decoded d;
  if (!png_image_begin_read_from_file(&image, file.c_str())) {
    ADD_FAILURE() << image.message;
    return d;
  }
  d.width = image.width;
  d.height = image.height;
  // Taken now, because the format is overwritten below to ask for plain RGB, which would hide
  // whether the file had a palette.
  d.palette = image.format & PNG_FORMAT_FLAG_COLORMAP;
  d.colormap_entries = image.colormap_entries;
  if (!pixels) {
    // A finished read releases libpng's state itself; stopping after the header leaves that to us.
    png_image_free(&image);
    return d;
  }
  image.format = PNG_FORMAT_RGB;
  // The size macro works from image.format, so the format has to be set first.
  d.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr)) {
    ADD_FAILURE() << image.message;
  }
  return d;
}

TEST_F(PngWriter, RoundTripKeepsSizeScaleAndColours) {
  for (int scale : {1, 3}) {
    const std::string file = path("picture.png");
    ASSERT_EQ(save_png(file, fb_, scale), "");
    const Decoded d = read_back(file);
    ASSERT_EQ(d.width, static_cast<png_uint_32>(kWidth * scale));
    ASSERT_EQ(d.height, static_cast<png_uint_32>(kHeight * scale));
    EXPECT_TRUE(d.palette);
    EXPECT_EQ(d.colormap_entries, 16u);
    int mismatches = 0;
    for (png_uint_32 y = 0; y < d.height; ++y) {
      for (png_uint_32 x = 0; x < d.width; ++x) {
        // Integer division leads each enlarged pixel back to its source: at scale 3, columns 0 to
        // 2 come from column 0 and column 3 from column 1.
        const Rgb want = kPalette[fb_.at(x / scale, y / scale)];
        const png_byte* got = &d.rgb[(y * d.width + x) * 3];
        mismatches += got[0] != want.r || got[1] != want.g || got[2] != want.b;
      }
    }
    EXPECT_EQ(mismatches, 0) << "scale " << scale;
  }
}

TEST_F(PngWriter, LargestScaleWrites) {
  ASSERT_EQ(save_png(path("big.png"), fb_, kMaxPngScale), "");
  // Decoding 10240 x 7680 pixels to RGB would take 235,929,600 bytes, so the header has to do.
  const Decoded d = read_back(path("big.png"), false);
  EXPECT_EQ(d.width, static_cast<png_uint_32>(kWidth * kMaxPngScale));
  EXPECT_EQ(d.height, static_cast<png_uint_32>(kHeight * kMaxPngScale));
}

TEST_F(PngWriter, FailuresAreReportedAndLeaveNoFile) {
  const struct {
    std::string file;
    int scale;
    std::string message;
  } cases[] = {
      {path("zero.png"), 0, "PNG scale 0 is outside 1 to 16"},
      {path("huge.png"), 17, "PNG scale 17 is outside 1 to 16"},
      {path("no/such/dir.png"), 1, "cannot write " + path("no/such/dir.png") + ": "},
      {dir_.string(), 1, "cannot write " + dir_.string() + ": "},
      {"/dev/full", 1, "cannot write /dev/full: No space left on device"},
  };
  for (const auto& c : cases) {
    const std::string error = save_png(c.file, fb_, c.scale);
    // Compared as a prefix: an expected message that ends in ": " leaves the system's reason open.
    EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.file;
  }
  EXPECT_TRUE(fs::is_empty(dir_));
}

// The file system refuses more than a few bytes; the picture that was there stays whole.
TEST_F(PngWriter, AFailedRewriteKeepsTheOldFile) {
  const std::string file = path("picture.png");
  ASSERT_EQ(save_png(file, fb_, 1), "");
  std::stringstream before;
  before << std::ifstream(file, std::ios::binary).rdbuf();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal kills the process; ignored, the oversized write fails with EFBIG
    // instead, the "File too large" expected below.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string error = save_png(file, fb_, kMaxPngScale);
    ::_exit(error == "cannot write " + file + ": File too large" ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::stringstream after;
  after << std::ifstream(file, std::ios::binary).rdbuf();
  EXPECT_EQ(after.str(), before.str());

  // Asked never to replace, it keeps the file that is there.
  EXPECT_EQ(save_png(file, fb_, 2, files::Replace::kNever),
            "cannot write " + file + ": File exists");
  std::stringstream kept;
  kept << std::ifstream(file, std::ios::binary).rdbuf();
  EXPECT_EQ(kept.str(), before.str());
  // One entry means that the failed attempts left no half-written file beside the picture.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace raster
