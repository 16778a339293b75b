/*
 * Screen calls draw into a picture held in the shared screen state, and a watching backend counts
 * what reaches it. Drawing alone hands nothing over: the picture goes to the backend when the
 * program next looks at the keys or shows a waiting notice, and only if it has changed. The
 * fixture resets the state and selects its own backend before each test, and a test opens the
 * graphics itself where it needs them.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "headless/drawing_trace.h"
#include "raster/framebuffer.h"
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

class ScreenServices : public testing::Test {
 protected:
  void SetUp() override {
    reset_screen_state(s);
    use_screen(s, screen_);
  }
  // Kept apart from SetUp so that a test can first set open_result and make the opening fail.
  void open() {
    int16_t driver = 0, mode = 0;
    initgraph(s, &driver, &mode, "*.bgi");
  }
  static bool picture_is_black() {
    const raster::Framebuffer black{};
    return std::memcmp(screen_picture(s).data(), black.data(), raster::kWidth * raster::kHeight) ==
           0;
  }

  WatchingScreen screen_;
};

TEST_F(ScreenServices, DrawIntoThePictureInTheColourLastSet) {
  open();
  EXPECT_EQ(graphresult(s), 0);
  EXPECT_EQ(getmaxx(s), 639);
  EXPECT_EQ(getmaxy(s), 479);
  line(s, 0, 0, 9, 0);
  // No colour has been set yet, so this also fixes the colour a fresh state starts with.
  EXPECT_EQ(screen_picture(s).at(5, 0), WHITE);
  setcolor(s, LIGHTRED);
  line(s, 0, 1, 9, 1);
  outtextxy(s, 100, 100, "X");
  EXPECT_EQ(screen_picture(s).at(5, 1), LIGHTRED);
  // A colour's bits above the four planes have nowhere to go.
  setcolor(s, 0x1E);
  line(s, 0, 2, 9, 2);
  EXPECT_EQ(screen_picture(s).at(5, 2), YELLOW);
  cleardevice(s);
  EXPECT_TRUE(picture_is_black());
}

TEST_F(ScreenServices, ThePictureIsHandedOverWhenTheProgramLooksAtTheKeys) {
  open();
  // Opening hands nothing over by itself, but it leaves the picture due, so the first look at the
  // keys presents it although nothing was drawn.
  EXPECT_EQ(screen_.presents, 0);
  kbhit(s);
  EXPECT_EQ(screen_.presents, 1);
  EXPECT_EQ(screen_.presented, &screen_picture(s));
  // Nothing new drawn: nothing handed over again.
  kbhit(s);
  getch(s);
  take_escape(s);
  EXPECT_EQ(screen_.presents, 1);

  line(s, 0, 0, 5, 5);
  getch(s);
  cleardevice(s);
  take_escape(s);
  outtextxy(s, 0, 0, "waiting");
  wait_notice(s, "Waiting");
  // One from the opening and three more: the line at getch, the clear at take_escape and the text
  // at wait_notice.
  EXPECT_EQ(screen_.presents, 4);
  EXPECT_EQ(screen_.notices, std::vector<std::string>{"Waiting"});
}

TEST_F(ScreenServices, AFailedOpenIsReportedOnceAndShowsNothing) {
  screen_.open_result = -2;
  open();
  // Reading the result also clears it, so the second call gives 0 and the error must be kept by
  // whoever asks first.
  EXPECT_EQ(graphresult(s), -2);
  EXPECT_EQ(graphresult(s), 0);
  EXPECT_STREQ(grapherrormsg(s, -2), "no screen here");
  kbhit(s);
  EXPECT_EQ(screen_.presents, 0);
}

TEST_F(ScreenServices, ResetPutsBackTheColourThePictureAndThePlainDrawing) {
  open();
  headless::DrawingTrace trace(picture_drawing(s));
  use_drawing(s, trace);
  setcolor(s, LIGHTBLUE);
  line(s, 0, 0, 639, 479);
  // This second opening fails and its result is left unread, so that the reset has a pending -3 to
  // clear.
  screen_.open_result = -3;
  open();

  reset_screen_state(s);
  EXPECT_EQ(graphresult(s), 0);
  EXPECT_TRUE(picture_is_black());
  EXPECT_EQ(&current_drawing(s), &picture_drawing(s));
  kbhit(s);
  EXPECT_EQ(screen_.presents, 0);
  // The backend is still selected after the reset, but the trace is not: this point reaches the
  // picture alone, and the trace below ends with the earlier line.
  line(s, 3, 3, 3, 3);
  EXPECT_EQ(screen_picture(s).at(3, 3), WHITE);
  EXPECT_EQ(trace.text(), "color 9\nline 0 0 639 479\n");
}

TEST_F(ScreenServices, ConsoleTextGoesToStandardOutputAndTheScreen) {
  testing::internal::CaptureStdout();
  console_write(s, "\nWrong limits!");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nWrong limits!");
  EXPECT_EQ(screen_.console, "\nWrong limits!");
}

// The program's own messages are whole lines, also after a system text that left its line
// open; ending the line at exit adds a line break only to an open one.
TEST_F(ScreenServices, OwnMessagesAreWholeLines) {
  testing::internal::CaptureStdout();
  // With no line open this adds nothing. Later, console_line first ends the open "Wrong limits!"
  // line, and of the two closing calls at the end only the first adds a break.
  console_end_line(s);
  console_line(s, "Kept a.rec");
  console_end_line(s);
  console_write(s, "\nWrong limits!");
  console_line(s, "Kept b.rec");
  console_write(s, "\nWrong limits!");
  console_end_line(s);
  console_end_line(s);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Kept a.rec\n\nWrong limits!\nKept b.rec\n\nWrong limits!\n");
}

TEST_F(ScreenServices, ClosingTellsTheDrawingAndTheBackend) {
  open();
  headless::DrawingTrace trace(picture_drawing(s));
  use_drawing(s, trace);
  closegraph(s);
  // The graphics were opened before the trace was installed, so closing is all it has seen.
  EXPECT_EQ(trace.text(), "close\n");
  EXPECT_EQ(screen_.closes, 1);
}

TEST_F(ScreenServices, SavesThePictureAsItStands) {
  open();
  setcolor(s, LIGHTGREEN);
  line(s, 10, 20, 30, 20);
  const auto dir =
      std::filesystem::temp_directory_path() / ("camview_screen_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "saved.png").string();
  EXPECT_EQ(save_picture_png(s, file, 2), "");

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, file.c_str())) << image.message;
  // The format has to be set between the two reads: the buffer size is worked out from it, here
  // three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
  ASSERT_EQ(image.width, 1280u);
  const auto pixel = [&](int x, int y) { return &rgb[(y * image.width + x) * 3]; };
  // At scale 2 each point becomes a 2 by 2 block, so (41,41) belongs to point (20,20) on the line
  // and (41,43) to (20,21), the black row below it.
  EXPECT_EQ(pixel(41, 41)[1], raster::kPalette[LIGHTGREEN].g);
  EXPECT_EQ(pixel(41, 43)[1], 0);

  EXPECT_EQ(save_picture_png(s, file, 0), "PNG scale 0 is outside 1 to 16");
  EXPECT_EQ(save_picture_png(s, (dir / "none" / "x.png").string(), 1),
            "cannot write " + (dir / "none" / "x.png").string() + ": No such file or directory");
  std::filesystem::remove_all(dir);
}

}  // namespace
