#include "sdl_window/terminal_key.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using sdl_window::read_terminal_key;

TEST(TerminalKeyTest, ReadsOneByteUnechoedAndRestoresTheTerminal) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  ASSERT_NE(before.c_lflag & ECHO, 0u);

  std::future<uint8_t> key = std::async(std::launch::async, read_terminal_key, slave);
  // The terminal echoes what arrives while echo is on: type only once the read has set it off.
  termios during{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(tcgetattr(slave, &during), 0);
  } while ((during.c_lflag & ECHO) != 0 && std::chrono::steady_clock::now() < deadline);
  EXPECT_EQ(during.c_lflag & (ECHO | ICANON), 0u);

  // No line end: a read of whole lines would still be waiting.
  ASSERT_EQ(write(master, "kx", 2), 2);
  ASSERT_EQ(key.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(key.get(), 'k');

  termios after{};
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  fcntl(master, F_SETFL, O_NONBLOCK);
  char echoed = 0;
  EXPECT_LT(read(master, &echoed, 1), 1) << "echoed " << echoed;
  // Only one byte was taken; the next one is still there.
  EXPECT_EQ(read_terminal_key(slave), 'x');
  close(slave);
  close(master);
}

TEST(TerminalKeyTest, ReturnsZeroWhenTheTerminalHasGone) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  close(master);
  EXPECT_EQ(read_terminal_key(slave), 0);
  close(slave);
}

TEST(TerminalKeyTest, ReturnsAtOnceWhenThereIsNoTerminal) {
  const int null = open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  EXPECT_EQ(read_terminal_key(null), 0);
  close(null);

  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  // The writing end stays open: reading the pipe would wait for ever.
  EXPECT_EQ(read_terminal_key(pipe_ends[0]), 0);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

}  // namespace
