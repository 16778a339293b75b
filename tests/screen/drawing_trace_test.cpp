/*
 * Drawing calls are recorded as text and as a list of items, and compared with the picture they
 * end up in. A recorder is built around another drawing and made current with use_drawing; it then
 * notes each call and passes it on. The text stays in memory or goes to an output file, whose
 * commit tells whether the writing worked. The tests share one screen state, which the fixture
 * resets first.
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
#include "screen/screen_state.h"
#include "tests/screen/watching_screen.h"

namespace {

// The screen the tests here draw on, as one session of the program would.
ScreenState& screen_state() {
  static ScreenState state;
  return state;
}
ScreenState& s = screen_state();

class Recorders : public testing::Test {
 protected:
  void SetUp() override {
    reset_screen_state(s);
    use_screen(s, screen_);
    int16_t driver = 0, mode = 0;
    initgraph(s, &driver, &mode, "");
  }
  // One call of every kind, with the extremes of the coordinates.
  static void draw() {
    setcolor(s, 0x1C);
    line(s, -32768, 32767, 5, 6);
    outtextxy(s, -4, 470, "Scale 1/2");
    cleardevice(s);
    setcolor(s, CYAN);
    line(s, 1, 2, 3, 4);
    closegraph(s);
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
    headless::DrawingTrace trace(picture_drawing(s));
    use_drawing(s, trace);
    draw();
    EXPECT_EQ(trace.text(), kDrawn);
  }
  // The plain picture must be current again once the trace is gone, or the next call would reach a
  // destroyed object.
  EXPECT_EQ(&current_drawing(s), &picture_drawing(s));

  const auto file = std::filesystem::temp_directory_path() /
                    ("camview_trace_test_" + std::to_string(getpid()) + ".trace");
  files::OutputFile out;
  ASSERT_TRUE(out.open(file.string()));
  {
    headless::DrawingTrace trace(picture_drawing(s), out);
    use_drawing(s, trace);
    draw();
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
  ASSERT_TRUE(out.open("/dev/full"));
  headless::DrawingTrace trace(picture_drawing(s), out);
  use_drawing(s, trace);
  // Each call adds 13 bytes of text, 130,000 in all, and /dev/full refuses them. The drawing calls
  // report nothing; the failure comes out at commit.
  for (int i = 0; i < 10000; ++i) line(s, 0, 0, 1, 1);
  EXPECT_FALSE(out.commit());
  EXPECT_EQ(out.error(), "cannot write /dev/full: No space left on device");
}

// The trace wraps the vector picture, which wraps the picture: each sees every call.
TEST_F(Recorders, WrappedRecordersAllSeeEveryCallAndThePictureIsDrawn) {
  headless::DisplayListRecorder drawn(picture_drawing(s));
  use_drawing(s, drawn);
  headless::DrawingTrace trace(drawn);
  use_drawing(s, trace);
  setcolor(s, LIGHTRED);
  line(s, 0, 0, 5, 0);
  // Setting a colour adds no item. The clear below drops this line, so two items remain at the
  // end, not three.
  EXPECT_EQ(drawn.items().size(), 1u);
  cleardevice(s);
  setcolor(s, 0x1A);
  line(s, 1, 2, 3, 4);
  outtextxy(s, 7, 8, "Hi");

  EXPECT_EQ(trace.text(), "color 12\nline 0 0 5 0\nclear\ncolor 26\nline 1 2 3 4\ntext 7 8 Hi\n");
  ASSERT_EQ(drawn.items().size(), 2u);
  const headless::DrawnItem& first = drawn.items()[0];
  EXPECT_EQ(first.kind, headless::DrawnItem::Kind::kLine);
  // 0x1A is 26: the trace keeps it whole, the item only its low four bits, 10, which is
  // LIGHTGREEN.
  EXPECT_EQ(first.color, LIGHTGREEN);
  EXPECT_EQ(first.x1, 1);
  EXPECT_EQ(first.y2, 4);
  EXPECT_EQ(drawn.items()[1].kind, headless::DrawnItem::Kind::kText);
  EXPECT_EQ(drawn.items()[1].text, "Hi");
  // The line from (1,2) to (3,4) passes through (2,3); (3,0) lay on the line drawn before the
  // clear.
  EXPECT_EQ(screen_picture(s).at(2, 3), LIGHTGREEN);
  EXPECT_EQ(screen_picture(s).at(3, 0), 0);
}

}  // namespace
