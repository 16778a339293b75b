/*
 * Sends drawing calls through recorders and compares what they noted with expected text, items and
 * pixels. A recorder wraps another drawing and is put in place with use_drawing; it notes each
 * call and passes it on, down to the picture. The drawing in place, the colour and the picture are
 * shared by the whole program, so the fixture resets them before each test.
 */
#include "headless/drawing_trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/output_file.h"
#include "headless/display_list.h"
#include "screen/drawing.h"
#include "screen/graphics.h"
#include "screen/screen_backend.h"
#include "tests/screen/watching_screen.h"

namespace {

class Recorders : public testing::Test {
 protected:
  void SetUp() override {
    reset_screen_state();
    use_screen(screen_);
    int16_t driver = 0, mode = 0;
    initgraph(&driver, &mode, "");
  }
  // One call of every kind, with the extremes of the coordinates.
  static void draw() {
    setcolor(0x1C);
    line(-32768, 32767, 5, 6);
    outtextxy(-4, 470, "Scale 1/2");
    cleardevice();
    setcolor(CYAN);
    line(1, 2, 3, 4);
    closegraph();
  }

  WatchingScreen screen_;
};

constexpr const char* kDrawn =
    "color 28\n"
    "line -32768 32767 5 6\n"
    "text -4 470 Scale 1/2\n"
    "clear\n"
    "color 3\n"
    "line 1 2 3 4\n"
    "close\n";

TEST_F(Recorders, TheTraceListsEveryCallInMemoryOrInAFile) {
  {
    headless::DrawingTrace trace(picture_drawing());
    use_drawing(trace);
    draw();
    EXPECT_EQ(trace.text(), kDrawn);
  }
  // The trace took itself out when it was destroyed, so no call can reach a dead recorder.
  EXPECT_EQ(&current_drawing(), &picture_drawing());

  const auto file = std::filesystem::temp_directory_path() /
                    ("camview_trace_test_" + std::to_string(getpid()) + ".trace");
  files::OutputFile out;
  ASSERT_TRUE(out.open(file.string()));
  {
    headless::DrawingTrace trace(picture_drawing(), out);
    use_drawing(trace);
    draw();
    // A trace given a file keeps no text in memory.
    EXPECT_EQ(trace.text(), "");
  }
  ASSERT_TRUE(out.commit()) << out.error();
  std::stringstream written;
  written << std::ifstream(file).rdbuf();
  EXPECT_EQ(written.str(), kDrawn);
  std::filesystem::remove(file);
}

TEST_F(Recorders, ATraceThatCannotBeWrittenSaysSoAtTheEnd) {
  files::OutputFile out;
  // This device opens like a file but refuses every write for want of space.
  ASSERT_TRUE(out.open("/dev/full"));
  headless::DrawingTrace trace(picture_drawing(), out);
  use_drawing(trace);
  // Some 130,000 bytes, at 13 a line; an error met on the way has to be kept until commit.
  for (int i = 0; i < 10000; ++i) line(0, 0, 1, 1);
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(out.error(), "cannot write /dev/full: No space left on device");
}

// The trace wraps the vector picture, which wraps the picture: each sees every call.
TEST_F(Recorders, WrappedRecordersAllSeeEveryCallAndThePictureIsDrawn) {
  headless::DisplayListRecorder drawn(picture_drawing());
  use_drawing(drawn);
  headless::DrawingTrace trace(drawn);
  use_drawing(trace);
  setcolor(LIGHTRED);
  line(0, 0, 5, 0);
  EXPECT_EQ(drawn.items().size(), 1u);
  cleardevice();
  setcolor(0x1A);
  line(1, 2, 3, 4);
  outtextxy(7, 8, "Hi");

  EXPECT_EQ(trace.text(), "color 12\nline 0 0 5 0\nclear\ncolor 26\nline 1 2 3 4\ntext 7 8 Hi\n");
  // Clearing dropped the first line from the items, while the trace above still lists it.
  ASSERT_EQ(drawn.items().size(), 2u);
  const headless::DrawnItem& first = drawn.items()[0];
  EXPECT_EQ(first.kind, headless::DrawnItem::Kind::kLine);
  // Colour 26 is noted whole in the trace, but drawn with its low four bits: 26 - 16 = 10.
  EXPECT_EQ(first.color, LIGHTGREEN);
  EXPECT_EQ(first.x1, 1);
  EXPECT_EQ(first.y2, 4);
  EXPECT_EQ(drawn.items()[1].kind, headless::DrawnItem::Kind::kText);
  EXPECT_EQ(drawn.items()[1].text, "Hi");
  EXPECT_EQ(screen_picture().at(2, 3), LIGHTGREEN);
  EXPECT_EQ(screen_picture().at(3, 0), 0);
}

}  // namespace
