/*
 * Checks how a fuzzer's byte string becomes a run of the program. The first byte holds flags, an
 * optional record of N_max 16-bit codes comes next, and whatever remains is keys. The decoding
 * tests look at the decoded struct alone. The running tests go through the shared global state s
 * and inspect what is left there after the run, so they depend on each run clearing what the
 * previous one left.
 */
#include "fuzz/fuzz_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "state/state.h"
#include "tests/core/test_state.h"

namespace {

// With no rest the result is the flag byte alone, and the copy has nothing to do.
std::vector<uint8_t> bytes_of(uint8_t flags, const std::string& rest = {}) {
  std::vector<uint8_t> bytes(rest.size() + 1);
  bytes[0] = flags;
  std::copy(rest.begin(), rest.end(), bytes.begin() + 1);
  return bytes;
}

// A codes record whose codes all differ, so that a slip of one byte shows.
std::vector<uint16_t> distinct_codes() {
  std::vector<uint16_t> codes(N_max);
  // As 17 is odd, values cut to 16 bits repeat only after 65536 entries. The first code is 0x0100,
  // not zero, so a delivered record can be told from a cleared one.
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint16_t>(i * 17 + 0x0100);
  return codes;
}

std::vector<uint8_t> with_codes(uint8_t flags, const std::vector<uint16_t>& codes,
                                const std::string& keys) {
  // The flag is set here whatever the caller passes, so the codes are announced even for flags of
  // 0.
  std::vector<uint8_t> bytes{static_cast<uint8_t>(flags | fuzz::kCodesFollow)};
  for (uint16_t code : codes) {
    bytes.push_back(static_cast<uint8_t>(code & 0xFF));
    bytes.push_back(static_cast<uint8_t>(code >> 8));
  }
  bytes.insert(bytes.end(), keys.begin(), keys.end());
  return bytes;
}

void run(const std::vector<uint8_t>& bytes) {
  run_fuzz_input(s, bytes.data(), bytes.size());
}

TEST(DecodeFuzzInput, FlagsNameTheFaultsAndTheRestAreKeys) {
  struct Case {
    uint8_t flags;
    bool wrong_limits, no_trigger, no_lam, no_ready;
  };
  for (const Case& c :
       {Case{0x00, false, false, false, false}, Case{0x01, true, false, false, false},
        Case{0x02, false, true, false, false}, Case{0x04, false, false, true, false},
        Case{0x08, false, false, false, true}, Case{0xEF, true, true, true, true}}) {
    // The length is given because the keys hold a zero byte; without it the string would stop
    // after "r".
    const auto bytes = bytes_of(c.flags, std::string("r\0Hq", 4));
    const fuzz::FuzzInput input = fuzz::decode_fuzz_input(bytes.data(), bytes.size());
    SCOPED_TRACE(static_cast<int>(c.flags));
    EXPECT_EQ(input.faults.wrong_limits, c.wrong_limits);
    EXPECT_EQ(input.faults.no_trigger, c.no_trigger);
    EXPECT_EQ(input.faults.no_lam, c.no_lam);
    EXPECT_EQ(input.faults.no_ready, c.no_ready);
    EXPECT_FALSE(input.codes);
    EXPECT_EQ(input.keys, std::string("r\0Hq", 4));
  }
  const fuzz::FuzzInput empty = fuzz::decode_fuzz_input(nullptr, 0);
  EXPECT_FALSE(empty.faults.wrong_limits || empty.faults.no_ready || empty.codes);
  EXPECT_TRUE(empty.keys.empty());
}

TEST(DecodeFuzzInput, CodesRecordIsLittleEndianAndKeysFollowIt) {
  const auto bytes = with_codes(0, distinct_codes(), "rq");
  const fuzz::FuzzInput input = fuzz::decode_fuzz_input(bytes.data(), bytes.size());
  ASSERT_TRUE(input.codes);
  EXPECT_EQ(*input.codes, distinct_codes());
  EXPECT_EQ(input.keys, "rq");
}

TEST(DecodeFuzzInput, CodesFlagWithTooFewBytesLeavesThemAsKeys) {
  std::vector<uint8_t> bytes = with_codes(0, distinct_codes(), "");
  // One byte short of a full record: the whole remainder must then count as keys, with no partial
  // record.
  bytes.pop_back();
  const fuzz::FuzzInput input = fuzz::decode_fuzz_input(bytes.data(), bytes.size());
  EXPECT_FALSE(input.codes);
  EXPECT_EQ(input.keys.size(), fuzz::kCodesBytes - 1);
}

TEST(RunFuzzInput, ReadoutDeliversTheCodesRecord) {
  const std::vector<uint16_t> codes = distinct_codes();
  run(with_codes(0, codes, "rq"));
  for (int16_t i = 0; i < N_max; ++i) ASSERT_EQ(s.datas[i], codes[static_cast<size_t>(i)]) << i;
}

TEST(RunFuzzInput, FaultsReachTheReadout) {
  for (uint8_t fault : {fuzz::kWrongLimits, fuzz::kNoTrigger, fuzz::kNoLam, fuzz::kNoReady}) {
    SCOPED_TRACE(static_cast<int>(fault));
    // The input still carries nonzero codes, so zeros afterwards show that the fault stopped them.
    run(with_codes(fault, distinct_codes(), "rq"));
    // A readout that gives up leaves no record.
    EXPECT_EQ(s.datas[0], 0);
    EXPECT_EQ(s.datas[N_max - 1], 0);
  }
}

TEST(RunFuzzInput, EachInputStartsAfresh) {
  // The view as the program leaves it at start-up, the record all zero.
  run(bytes_of(0));
  const int16_t x_start = s.x_center;
  const int16_t y_start = s.y_center;
  const float ksi_start = s.ksi[1];
  const float scale_start = s.E_masshtab;

  // Keys that run out in the middle of panning, after a rotation and a scale change.
  run(with_codes(0, distinct_codes(), std::string("rHx\0Km\0M\0P", 11)));
  // Unless these values have moved, the equalities below would pass without any reset.
  ASSERT_NE(s.datas[0], 0);
  ASSERT_NE(s.E_masshtab, scale_start);
  ASSERT_NE(s.ksi[1], ksi_start);
  ASSERT_NE(s.x_center, x_start);

  run(bytes_of(0));
  EXPECT_EQ(s.x_center, x_start);
  EXPECT_EQ(s.y_center, y_start);
  EXPECT_EQ(s.ksi[1], ksi_start);
  EXPECT_EQ(s.E_masshtab, scale_start);
  EXPECT_EQ(s.datas[0], 0);
}

}  // namespace
