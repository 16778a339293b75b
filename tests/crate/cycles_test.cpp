// Single cycles: the register order, the classes of F, crate bits and the ready wait.

#include <algorithm>
#include <utility>

#include "camac/registers.h"
#include "tests/crate/driver_fixture.h"

namespace {

using CyclesTest = DriverTest;

// Pins down what one driver cycle does on the ports: latch the address, load write data if needed,
// start, poll for ready, fetch read data, then read the response. The read and write tests spell
// out port numbers and bytes, while later ones build the expected lists from helpers. Further
// tests cover how arguments are masked or refused, how one latched address serves several cycles,
// and when the time-out flag is set, kept and cleared.
TEST_F(CyclesTest, CrateNumberGoesToBitsFourAndFive) {
  // Only the low two bits count, shifted up by four: 5 becomes 1 and gives 0x10, while -1 and
  // 0x107 both become 3 and give 0x30.
  const std::pair<int16_t, uint8_t> cases[] = {{0, 0x00}, {1, 0x10}, {2, 0x20},  {3, 0x30},
                                               {4, 0x00}, {5, 0x10}, {-1, 0x30}, {0x107, 0x30}};
  for (const auto& [crate_number, bits] : cases) {
    port.forget();
    cam_crate(crate_number);
    EXPECT_EQ(port.accesses(), Lines{out(0x24F, bits)}) << "crate " << crate_number;
  }
}

TEST_F(CyclesTest, ReadCycleLatchesAFNThenFetchesDataBeforeResponse) {
  port.answer(0x24A, {0x0F});
  port.answer(0x24B, {0xFF});
  port.answer(0x248, {0x03});
  uint16_t word = 0;
  EXPECT_EQ(cam_i(17, 2, 0, &word), 0x03);
  EXPECT_EQ(word, 0x0FFF);
  // A goes to 0x243, F to 0x244 and N to 0x245 (17 is 0x11). The write to 0x247 starts the cycle,
  // and data is fetched only after 0x24c shows ready.
  EXPECT_EQ(port.accesses(),
            (Lines{"out 0x243 0x02", "out 0x244 0x00", "out 0x245 0x11", "out 0x247 0x00",
                   "in 0x24c 0x01", "in 0x24a 0x0f", "in 0x24b 0xff", "in 0x248 0x03"}));
}

TEST_F(CyclesTest, WriteCycleLoadsHighThenLowByteBeforeStart) {
  uint16_t word = 0x1234;
  port.answer(0x248, {0x01});
  // The word is passed by pointer even for a write, so the test also checks that it comes back
  // unchanged.
  EXPECT_EQ(cam_i(11, 0, 16, &word), 0x01);
  EXPECT_EQ(word, 0x1234);
  EXPECT_EQ(port.accesses(),
            (Lines{"out 0x243 0x00", "out 0x244 0x10", "out 0x245 0x0b", "out 0x241 0x12",
                   "out 0x242 0x34", "out 0x247 0x00", "in 0x24c 0x01", "in 0x248 0x01"}));
}

TEST_F(CyclesTest, EveryFunctionCodeFallsInItsClass) {
  for (int16_t f = 0; f <= 31; ++f) {
    port.forget();
    uint16_t word = 0xBEEF;
    // Queued for every code but read only by F0 to F7. Those run first, so each finds its own
    // pair, and what later codes leave queued is never fetched.
    port.answer(camac::kReadDataHigh, {0x12});
    port.answer(camac::kReadDataLow, {0x34});
    cam_i(5, 1, f, &word);
    const uint8_t F = static_cast<uint8_t>(f);
    // F0 to F7 read, F16 to F23 write, and F8 to F15 and F24 to F31 move no data.
    if (f <= 7) {
      EXPECT_EQ(word, 0x1234) << "F" << f;
      EXPECT_EQ(port.accesses(),
                join({latch(5, 1, F), cycle(), read_data(0x12, 0x34), response(0)}))
          << "F" << f;
    } else if (f >= 16 && f <= 23) {
      EXPECT_EQ(word, 0xBEEF) << "F" << f;
      EXPECT_EQ(port.accesses(),
                join({latch(5, 1, F), write_data(0xBE, 0xEF), cycle(), response(0)}))
          << "F" << f;
    } else {
      EXPECT_EQ(word, 0xBEEF) << "F" << f;
      // A control cycle still loads the write registers, but with zeros and not with the caller's
      // 0xBEEF.
      EXPECT_EQ(port.accesses(), join({latch(5, 1, F), write_data(0, 0), cycle(), response(0)}))
          << "F" << f;
    }
  }
}

TEST_F(CyclesTest, InvalidFunctionCodeTouchesNoPort) {
  // 0x100 would turn into a valid F0 if it were cut to eight bits first, so the range check must
  // see the full 16-bit value.
  for (int16_t f : {-1, 32, 40, -32768, 32767, 0x100}) {
    uint16_t word = 0xBEEF;
    // Had the response register been read, the call would return 0x83, so a result of 0 tells the
    // two cases apart.
    port.set_standing(camac::kResponse, 0x83);
    EXPECT_EQ(cam_i(17, 0, f, &word), 0) << "F " << f;
    EXPECT_EQ(word, 0xBEEF);
    EXPECT_TRUE(port.accesses().empty()) << "F " << f;
  }
}

TEST_F(CyclesTest, NafSendsAnyFunctionCodeUnclassified) {
  EXPECT_EQ(cam_naf(17, 0, 40), 0);
  EXPECT_EQ(port.accesses(), join({latch(17, 0, 0x28), cycle(), response(0)}));
}

TEST_F(CyclesTest, AddressesAreCutToTheirLowEightBits) {
  // 0x111 becomes station 0x11, 0x203 becomes 0x03 and -2 becomes 0xFE.
  cam_naf(0x111, 0x203, -2);
  EXPECT_EQ(port.accesses(), join({latch(0x11, 0x03, 0xFE), cycle(), response(0)}));
}

TEST_F(CyclesTest, ResponseKeepsOnlyBits80_02_01) {
  // The response is masked with 0x83: 0x7C has none of those bits and gives 0, and 0xFF gives
  // 0x83.
  const std::pair<uint8_t, int16_t> cases[] = {
      {0xFF, 0x83}, {0x7C, 0x00}, {0x81, 0x81}, {0x02, 0x02}, {0x00, 0x00}};
  for (const auto& [raw, kept] : cases) {
    // A standing value, not a queued one, because several calls below each read the response once.
    port.set_standing(camac::kResponse, raw);
    uint16_t word = 0;
    EXPECT_EQ(cam_naf(1, 0, 8), kept) << int{raw};
    EXPECT_EQ(cam_i(1, 0, 0, &word), kept) << int{raw};
    EXPECT_EQ(cam_r_data(&word), kept) << int{raw};
    EXPECT_EQ(cam_w_data(&word), kept) << int{raw};
    EXPECT_EQ(camNAF(0, 1, 0, 8), kept) << int{raw};
    EXPECT_EQ(cam16(0, 1, 0, 0, &word), kept) << int{raw};
  }
}

TEST_F(CyclesTest, LatchedAddressServesFurtherCyclesWithoutRewritingIt) {
  // Latching writes the three address registers and starts no cycle.
  cam_setnaf(17, 0, 0);
  EXPECT_EQ(port.accesses(), latch(17, 0, 0));

  port.forget();
  port.answer(camac::kReadDataHigh, {0x08, 0x0F});
  port.answer(camac::kReadDataLow, {0x00, 0xFF});
  uint16_t first = 0;
  uint16_t second = 0;
  // Each call runs a full cycle of its own on the latched address, so the two reads can return
  // different words.
  cam_r_data(&first);
  cam_r_data(&second);
  EXPECT_EQ(first, 0x0800);
  EXPECT_EQ(second, 0x0FFF);
  EXPECT_EQ(port.accesses(), join({cycle(), read_data(0x08, 0x00), response(0), cycle(),
                                   read_data(0x0F, 0xFF), response(0)}));

  port.forget();
  uint16_t word = 0xA55A;
  cam_w_data(&word);
  EXPECT_EQ(word, 0xA55A);
  EXPECT_EQ(port.accesses(), join({write_data(0xA5, 0x5A), cycle(), response(0)}));
}

TEST_F(CyclesTest, ReadyWaitPollsUntilTheCardAnswers) {
  // 0xFE has every bit but the ready bit, so a plain non-zero test would stop too early. The
  // fourth poll finds the queue empty and gets the standing 0x01.
  port.answer(camac::kReady, {0x00, 0xFE, 0x00});  // other bits do not count
  cam_naf(3, 0, 8);
  EXPECT_EQ(
      port.accesses(),
      join({latch(3, 0, 8),
            {out(0x247, 0), in(0x24C, 0x00), in(0x24C, 0xFE), in(0x24C, 0x00), in(0x24C, 0x01)},
            response(0)}));
  EXPECT_FALSE(cam_timed_out());
}

TEST_F(CyclesTest, ReadyWaitGivesUpAfterThePollLimitAndSaysSo) {
  port.set_standing(camac::kReady, 0x00);
  port.set_standing(camac::kReadDataHigh, 0x12);
  port.set_standing(camac::kReadDataLow, 0x34);
  port.set_standing(camac::kResponse, 0x03);
  uint16_t word = 0;
  // The call finishes as if the card had answered: its result is what the card holds.
  EXPECT_EQ(cam_i(17, 0, 0, &word), 0x03);
  EXPECT_EQ(word, 0x1234);
  EXPECT_TRUE(cam_timed_out());

  const Lines& seen = port.accesses();
  // Three address writes, one start, the polls, then two data reads and the response. This is an
  // ASSERT because the iterator arithmetic below needs at least three entries.
  ASSERT_EQ(seen.size(), 3 + 1 + camac::kReadyPollLimit + 3u);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), in(0x24C, 0x00)), camac::kReadyPollLimit);
  EXPECT_EQ(Lines(seen.end() - 3, seen.end()), join({read_data(0x12, 0x34), response(0x03)}));

  // The next cycle the card completes clears the flag.
  port.set_standing(camac::kReady, 0x01);
  cam_naf(17, 0, 8);
  EXPECT_FALSE(cam_timed_out());
}

TEST_F(CyclesTest, CallsWithoutCycleLeaveTheTimeOutReported) {
  // The first call times out, and the card is made ready again before the rest. Selecting a crate,
  // latching an address and a refused F40 start no cycle, so the flag must stay set.
  port.set_standing(camac::kReady, 0x00);
  cam_naf(17, 0, 8);
  port.set_standing(camac::kReady, 0x01);
  uint16_t word = 0;
  cam_crate(1);
  cam_setnaf(17, 0, 0);
  cam_i(17, 0, 40, &word);
  EXPECT_TRUE(cam_timed_out());
}

}  // namespace
