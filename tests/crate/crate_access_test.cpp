// Calls that select the crate themselves, and 24-bit transfers.

#include "camac/registers.h"
#include "tests/crate/driver_fixture.h"

namespace {

using CrateAccessTest = DriverTest;

// Checks the driver's crate-selecting calls by comparing the complete, ordered list of port
// accesses on a recording port with an expected list. Answers are queued before the call because
// each read takes the next one from its port's queue. The log keeps growing until it is forgotten,
// so a test either clears it between calls or expects the accesses of all its calls joined.
TEST_F(CrateAccessTest, Cam16SelectsTheCrateThenDoesWhatCamIDoes) {
  // Two answers per register, one for each of the two calls, so both read 0x0FFF.
  port.answer(camac::kReadDataHigh, {0x0F, 0x0F});
  port.answer(camac::kReadDataLow, {0xFF, 0xFF});
  uint16_t word = 0;
  cam16(1, 17, 0, 0, &word);
  // This has to be a copy: accesses() refers to the live log, which forget() empties. The queued
  // answers survive forget().
  const Lines selecting = port.accesses();
  port.forget();
  uint16_t plain_word = 0;
  cam_i(17, 0, 0, &plain_word);
  EXPECT_EQ(selecting, join({crate(0x10), port.accesses()}));
  EXPECT_EQ(word, plain_word);
}

TEST_F(CrateAccessTest, InvalidFunctionStillSelectsTheCrate) {
  uint16_t word = 0xBEEF;
  uint32_t word24 = 0xDEADBEEF;
  // F40 and F-1 lie outside 0 to 31, so the call stops after the crate write: 3 gives 0x30 and 2
  // gives 0x20.
  EXPECT_EQ(cam16(3, 17, 0, 40, &word), 0);
  EXPECT_EQ(cam24(2, 17, 0, -1, &word24), 0);
  EXPECT_EQ(port.accesses(), join({crate(0x30), crate(0x20)}));
  EXPECT_EQ(word, 0xBEEF);
  EXPECT_EQ(word24, 0xDEADBEEFu);
}

TEST_F(CrateAccessTest, CamNafSelectsTheCrateAndSendsAnyFunction) {
  port.answer(camac::kResponse, {0x02});
  // Crate 5 wraps to crate 1, hence 0x10, and F40 goes out unchecked.
  EXPECT_EQ(camNAF(5, 17, 1, 40), 0x02);
  EXPECT_EQ(port.accesses(), join({crate(0x10), latch(17, 1, 40), cycle(), response(0x02)}));
}

TEST_F(CrateAccessTest, Read24FetchesResponseThenDataThenTheHighByteRegister) {
  // Only 0x03 is taken. A second response read after the high-byte cycle would pick up 0x80 and
  // show in the log.
  port.answer(camac::kResponse, {0x03, 0x80});
  port.answer(camac::kReadDataHigh, {0x12});
  port.answer(camac::kReadDataLow, {0x34, 0x56});
  uint32_t word24 = 0xFFFFFFFF;
  EXPECT_EQ(cam24(1, 17, 3, 2, &word24), 0x03);
  // The second cycle's low byte 0x56 becomes bits 16 to 23 above 0x1234, and the top byte is
  // zeroed.
  EXPECT_EQ(word24, 0x00561234u);
  EXPECT_EQ(port.accesses(), join({crate(0x10),
                                   latch(17, 3, 2),
                                   cycle(),
                                   response(0x03),
                                   read_data(0x12, 0x34),
                                   latch(0, 2, 0),
                                   cycle(),
                                   {in(camac::kReadDataLow, 0x56)}}));
}

TEST_F(CrateAccessTest, Write24LoadsTheHighByteRegisterFirstAndDropsBits24To31) {
  uint32_t word24 = 0xFF561234;
  port.answer(camac::kResponse, {0x01});
  EXPECT_EQ(cam24(0, 17, 1, 17, &word24), 0x01);
  EXPECT_EQ(word24, 0xFF561234u);
  // The high byte goes out in its own N0 A2 F16 cycle before the module is addressed, and only the
  // module's cycle has its response read.
  EXPECT_EQ(port.accesses(),
            join({crate(0x00), latch(0, 2, 16), write_data(0x00, 0x56), cycle(), latch(17, 1, 17),
                  write_data(0x12, 0x34), cycle(), response(0x01)}));
}

TEST_F(CrateAccessTest, Control24RunsOneCycleAndLeavesTheIntegerAlone) {
  for (int16_t f : {8, 9, 15, 24, 31}) {
    port.forget();
    uint32_t word24 = 0xDEADBEEF;
    cam24(3, 17, 0, f, &word24);
    EXPECT_EQ(word24, 0xDEADBEEFu);
    EXPECT_EQ(port.accesses(), join({crate(0x30), latch(17, 0, static_cast<uint8_t>(f)),
                                     write_data(0, 0), cycle(), response(0)}))
        << "F" << f;
  }
}

TEST_F(CrateAccessTest, TimeOutOfTheHighByteCycleIsNotHiddenByTheMainCycle) {
  // These answers use up exactly one cycle's polls. The main cycle then finds the standing ready
  // bit and completes, which must not clear the flag.
  for (int i = 0; i < camac::kReadyPollLimit; ++i) port.answer(camac::kReady, {0x00});
  uint32_t word24 = 0x123456;
  cam24(0, 17, 0, 16, &word24);
  EXPECT_TRUE(cam_timed_out());
}

}  // namespace
