// Crate-wide commands and the controller's registers at station 0.

#include <chrono>
#include <functional>

#include "camac/delay.h"
#include "camac/registers.h"
#include "tests/crate/driver_fixture.h"

namespace {

using ControllerTest = DriverTest;

// crate_selection holds the accesses expected ahead of the command and is empty for the calls that
// take no crate number. command is the byte sent to port 0x246, 1 for the Z calls and 2 for the C
// calls.
struct CommandCase {
  const char* name;
  std::function<void()> call;
  Lines crate_selection;
  uint8_t command;
};

// The command byte stays on 0x246 through the cycle and is cleared at least a millisecond after
// the ready poll. Crate 2 selects with 0x20, which is 2 * 16, but crate 7 with 0x30, which is 3 *
// 16, so the number is not used whole.
TEST_F(ControllerTest, CrateCommandIsHeldAMillisecondPastTheCycle) {
  const CommandCase cases[] = {
      {"cam_z", [] { cam_z(); }, {}, 1},
      {"cam_c", [] { cam_c(); }, {}, 2},
      {"camZ(2)", [] { camZ(2); }, {"out 0x24f 0x20"}, 1},
      {"camC(2)", [] { camC(2); }, {"out 0x24f 0x20"}, 2},
      {"camZ(7)", [] { camZ(7); }, {"out 0x24f 0x30"}, 1},
  };
  for (const CommandCase& c : cases) {
    port.forget();
    c.call();
    const Lines expected = join(
        {c.crate_selection,
         {"out 0x243 0x00", "out 0x244 0x00", "out 0x245 0x00", "out 0x241 0x00", "out 0x242 0x00",
          out(0x246, c.command), "out 0x247 0x00", "in 0x24c 0x01", "out 0x246 0x00"}});
    ASSERT_EQ(port.accesses(), expected) << c.name;
    // Times run parallel to the accesses: the last is the clearing write, the one before it the
    // ready poll.
    const auto& times = port.times();
    EXPECT_GE(times.back() - times[times.size() - 2], std::chrono::milliseconds(1)) << c.name;
  }
}

// The two queued zeros are used up first, then the port's standing answer of 0x01 ends the
// polling. The clearing write must not come before that third poll.
TEST_F(ControllerTest, CrateCommandWaitsForTheCardBeforeTheHold) {
  port.answer(camac::kReady, {0x00, 0x00});
  cam_z();
  const Lines& seen = port.accesses();
  EXPECT_EQ(Lines(seen.end() - 5, seen.end()),
            (Lines{"out 0x247 0x00", "in 0x24c 0x00", "in 0x24c 0x00", "in 0x24c 0x01",
                   "out 0x246 0x00"}));
}

// The calls differ in bit 0x20 of the low byte: on sets it, 0x04 to 0x24, and off clears it, 0x34
// to 0x14. The high byte goes back as read.
struct InhibitCase {
  const char* name;
  void (*call)();
  uint8_t high, low;    // the status register as read
  uint8_t written_low;  // what goes back
};

// Between the two cycles just 0x244 is rewritten, turning the read into a write, since the rest of
// the address is still latched. The write takes place even if the bit already had the wanted
// value.
TEST_F(ControllerTest, InhibitIsReadModifiedAndWrittenBackEvenWhenUnchanged) {
  const InhibitCase cases[] = {
      {"on 0x1204", cam_on_i, 0x12, 0x04, 0x24}, {"off 0x1234", cam_off_i, 0x12, 0x34, 0x14},
      {"on 0x1234", cam_on_i, 0x12, 0x34, 0x34}, {"off 0x1204", cam_off_i, 0x12, 0x04, 0x04},
      {"on 0xffdf", cam_on_i, 0xFF, 0xDF, 0xFF}, {"off 0xffff", cam_off_i, 0xFF, 0xFF, 0xDF},
  };
  for (const InhibitCase& c : cases) {
    port.forget();
    port.answer(camac::kReadDataHigh, {c.high});
    port.answer(camac::kReadDataLow, {c.low});
    c.call();
    EXPECT_EQ(port.accesses(), join({latch(0, 0, 0),
                                     cycle(),
                                     read_data(c.high, c.low),
                                     {"out 0x244 0x10"},
                                     write_data(c.high, c.written_low),
                                     cycle()}))
        << c.name;
  }
}

struct WriteCase {
  const char* name;
  void (*call)(int16_t);
  Lines address;
  uint8_t high, low;
};

// stat sends both bytes of 0x1234, while mask and hb send a zero high byte. The address of hb is
// spelled out because its ports are written in their own order, 0x245 first.
TEST_F(ControllerTest, RegisterWritesSendTheirBytes) {
  const WriteCase cases[] = {
      {"stat", cam_w_stat, latch(0, 0, 16), 0x12, 0x34},
      {"mask", cam_w_mask, latch(0, 1, 16), 0x00, 0x34},
      {"hb", cam_w_hb, {"out 0x245 0x00", "out 0x243 0x02", "out 0x244 0x10"}, 0x00, 0x34},
  };
  for (const WriteCase& c : cases) {
    port.forget();
    c.call(0x1234);
    EXPECT_EQ(port.accesses(), join({c.address, write_data(c.high, c.low), cycle()})) << c.name;
  }
  port.forget();
  // A negative value goes out as its two's complement bytes: -2 is 0xFFFE.
  cam_w_stat(-2);
  EXPECT_EQ(port.accesses(), join({latch(0, 0, 16), write_data(0xFF, 0xFE), cycle()}));
}

// The two queued answers per port serve the two reads in turn. 0xABCD has its top bit set, so it
// comes back as the negative -21555.
TEST_F(ControllerTest, RegisterReadsReturnHighTimes256PlusLow) {
  port.answer(camac::kReadDataHigh, {0x12, 0xAB});
  port.answer(camac::kReadDataLow, {0x34, 0xCD});
  EXPECT_EQ(cam_r_stat(), 0x1234);
  EXPECT_EQ(cam_r_mask(), static_cast<int16_t>(0xABCD));
  EXPECT_EQ(port.accesses(), join({latch(0, 0, 0), cycle(), read_data(0x12, 0x34), latch(0, 1, 0),
                                   cycle(), read_data(0xAB, 0xCD)}));
}

// The 0xEE waiting in the high register would show up in the result if it were read. A low byte of
// 0xFF gives 255, not -1, so it is not sign-extended.
TEST_F(ControllerTest, HighByteReadTakesTheLowRegisterAlone) {
  port.set_standing(camac::kReadDataHigh, 0xEE);
  port.answer(camac::kReadDataLow, {0xFF});
  EXPECT_EQ(cam_r_hb(), 255);
  EXPECT_EQ(port.accesses(), (Lines{"out 0x245 0x00", "out 0x243 0x02", "out 0x244 0x00",
                                    "out 0x247 0x00", "in 0x24c 0x01", "in 0x24b 0xff"}));
}

// cam_r_data sends no address of its own, so its cycle runs on whatever the previous call latched,
// here the mask register's.
TEST_F(ControllerTest, ControllerAddressStaysLatchedForRawCycles) {
  cam_r_mask();
  port.forget();
  port.answer(camac::kReadDataLow, {0x5A});
  uint16_t word = 0;
  cam_r_data(&word);
  EXPECT_EQ(word, 0x5A);
  EXPECT_EQ(port.accesses(), join({cycle(), read_data(0, 0x5A), response(0)}));
}

// The time-out has to cover both cycles: a good second cycle must not wipe out a failed first one.
// Exactly kReadyPollLimit zeros are queued, so the first cycle uses them all and the second meets
// the standing answer.
TEST_F(ControllerTest, TimeOutInEitherCycleOfTheInhibitChangeIsReported) {
  // The first cycle runs out, the second is answered at once.
  for (int i = 0; i < camac::kReadyPollLimit; ++i) port.answer(camac::kReady, {0x00});
  cam_on_i();
  EXPECT_TRUE(cam_timed_out());

  // The first cycle is answered, the second runs out.
  port.answer(camac::kReady, {0x01});
  port.set_standing(camac::kReady, 0x00);
  cam_off_i();
  EXPECT_TRUE(cam_timed_out());
}

// Just the lower bound is checked, as the system may wake a thread late. The steady clock keeps
// clock adjustments out of the measurement.
TEST(Delay, WaitsAtLeastTheTimeAsked) {
  for (uint16_t ms : {0, 1, 3}) {
    const auto start = std::chrono::steady_clock::now();
    delay(ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(ms));
  }
}

}  // namespace
