// The simulated card and crates, driven through the driver as the program drives them.

#include "sim_crate/sim_card.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "camac/camac.h"
#include "camac/registers.h"
#include "sim_crate/port_log.h"

namespace {

// Runs driver calls against the simulated card, so that the driver and the simulation are checked
// together. The probe answers any cycle with a fixed word and Q, and records what reached it,
// which lets a test compare the driver's results with what the module saw. The fixture points the
// driver at its card before each test. The last test puts a log between driver and card and
// compares the text of two runs.
class ProbeModule : public sim::Module {
 public:
  // The defaulted comparison lets a whole recorded sequence be checked against a literal list,
  // order included.
  struct Seen {
    uint8_t a, f;
    uint16_t write_data;
    bool operator==(const Seen&) const = default;
  };

  ProbeModule(bool q, uint16_t data) : q_(q), data_(data) {}

  // The data word is returned whatever the function, so it is up to the card and the driver to use
  // it only where a read calls for it.
  sim::CycleResult cycle(uint8_t a, uint8_t f, uint16_t write_data) override {
    seen.push_back({a, f, write_data});
    return {data_, q_};
  }
  void initialise() override { ++initialised; }
  void clear() override { ++cleared; }

  std::vector<Seen> seen;
  int initialised = 0;
  int cleared = 0;

 private:
  bool q_;
  uint16_t data_;
};

class SimCardTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture, and so a new card, for each test; the driver must be pointed at it
  // before its first call.
  void SetUp() override { use_port_io(card); }

  sim::SimCard card;
};

TEST_F(SimCardTest, ControllerRegistersReadBackWhatWasWritten) {
  // The status word comes back whole, while the mask and high byte lose their upper part: 0x1234
  // reads as 0x34 and 0x1ABC as 0xBC.
  cam_w_stat(0x1204);
  cam_w_mask(0x1234);
  cam_w_hb(0x1ABC);
  EXPECT_EQ(cam_r_stat(), 0x1204);
  EXPECT_EQ(cam_r_mask(), 0x0034);
  EXPECT_EQ(cam_r_hb(), 0xBC);

  // Switching on sets bit 0x20, turning 0x1204 into 0x1224. The second call shows that the bit is
  // set, not toggled.
  cam_on_i();
  EXPECT_EQ(cam_r_stat(), 0x1224);
  cam_on_i();
  EXPECT_EQ(cam_r_stat(), 0x1224);
  cam_off_i();
  EXPECT_EQ(cam_r_stat(), 0x1204);
  EXPECT_FALSE(cam_timed_out());
}

TEST_F(SimCardTest, EachCrateHasItsOwnController) {
  // All four are written before any is read back. With one shared register, every crate would
  // return the last value, 0x103.
  for (int16_t c = 0; c < 4; ++c) {
    cam_crate(c);
    cam_w_stat(static_cast<int16_t>(0x100 + c));
  }
  for (int16_t c = 3; c >= 0; --c) {
    cam_crate(c);
    EXPECT_EQ(cam_r_stat(), 0x100 + c) << "crate " << c;
  }
}

TEST_F(SimCardTest, ResponseGivesXForAPresentModuleAndQWhenItAnswers) {
  ProbeModule answering(true, 0);
  ProbeModule silent(false, 0);
  card.plug(0, 17, answering);
  card.plug(0, 11, silent);
  // X is 0x02 and Q is 0x01, so an answering module gives 0x03, a silent one 0x02 and an empty
  // station 0. Station 0 is the controller, which gives Q only for some addresses and functions.
  // A16 and F40 are out of range, but station 0x111 is cut to 17 and reaches the module, which
  // makes its second recorded cycle.
  const struct {
    int16_t n, a, f, response;
  } cases[] = {
      {17, 0, 0, 0x03}, {11, 0, 0, 0x02},  {5, 0, 0, 0x00},   {23, 0, 8, 0x00},
      {24, 0, 0, 0x00}, {0, 0, 0, 0x03},   {0, 2, 16, 0x03},  {0, 3, 0, 0x02},
      {0, 0, 8, 0x02},  {17, 16, 0, 0x00}, {17, 0, 40, 0x00}, {0x111, 0, 0, 0x03},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cam_naf(c.n, c.a, c.f), c.response) << "N" << c.n << " A" << c.a << " F" << c.f;
  }
  // An address beyond the dataway's lines reaches no module at all.
  EXPECT_EQ(answering.seen.size(), 2u);
}

TEST_F(SimCardTest, ModulesSeeTheirCyclesAndTheReadRegistersKeepTheLastReadWord) {
  ProbeModule recorder(true, 0x0ABC);
  card.plug(0, 17, recorder);
  uint16_t word = 0;
  EXPECT_EQ(cam_i(17, 2, 0, &word), 0x03);
  EXPECT_EQ(word, 0x0ABC);

  word = 0x1234;
  cam_i(17, 1, 16, &word);
  // cam_naf loads no write data, so the card's write registers still hold 0x1234 here. The module
  // must nevertheless see 0, because F9 is not a write.
  cam_naf(17, 0, 9);
  // Read straight from the card, since a driver read would run another cycle first.
  EXPECT_EQ(card.in(camac::kReadDataHigh), 0x0A);
  EXPECT_EQ(card.in(camac::kReadDataLow), 0xBC);
  // The write lines carry the word in write cycles only.
  EXPECT_EQ(recorder.seen, (std::vector<ProbeModule::Seen>{{2, 0, 0}, {1, 16, 0x1234}, {0, 9, 0}}));

  cam_i(5, 0, 0, &word);  // an empty station drives no read line
  // The word held 0x1234 before the call, so 0 shows that it was overwritten and not merely left
  // alone.
  EXPECT_EQ(word, 0);
}

TEST_F(SimCardTest, InitialiseAndClearReachTheSelectedCrateOnly) {
  ProbeModule in_crate_0(true, 0);
  ProbeModule in_crate_1(true, 0);
  card.plug(0, 5, in_crate_0);
  card.plug(1, 5, in_crate_1);
  // Both crates start with the same non-zero registers, so a command that reached the wrong crate
  // would show.
  for (int16_t c : {0, 1}) {
    cam_crate(c);
    cam_w_stat(0x1224);
    cam_w_mask(0x7F);
    cam_w_hb(0x56);
  }

  // Clear resets the high byte but keeps the status and mask; initialise, further down, resets all
  // three.
  camC(1);
  EXPECT_EQ(in_crate_1.cleared, 1);
  EXPECT_EQ(in_crate_0.cleared, 0);
  EXPECT_EQ(cam_r_stat(), 0x1224);
  EXPECT_EQ(cam_r_mask(), 0x7F);
  EXPECT_EQ(cam_r_hb(), 0);

  // The call selects crate 0 and leaves it selected, so the register reads below see crate 0
  // although crate 1 was in use before.
  camZ(0);
  EXPECT_EQ(in_crate_0.initialised, 1);
  EXPECT_EQ(in_crate_1.initialised, 0);
  EXPECT_EQ(cam_r_stat(), 0);
  EXPECT_EQ(cam_r_mask(), 0);
  EXPECT_EQ(cam_r_hb(), 0);

  // The commands address no station: the modules saw no ordinary cycle.
  EXPECT_TRUE(in_crate_0.seen.empty());
  EXPECT_TRUE(in_crate_1.seen.empty());
  cam_crate(1);
  EXPECT_EQ(cam_r_stat(), 0x1224);  // crate 1's controller was left alone by Z in crate 0
}

TEST_F(SimCardTest, TwentyFourBitTransfersUseTheControllerHighByteRegister) {
  ProbeModule recorder(true, 0x1234);
  card.plug(2, 17, recorder);
  cam_crate(2);
  // The high byte is written to the selected crate's controller, so crate 2 has to be selected
  // first. The read then joins 0x56 and the module's 0x1234.
  cam_w_hb(0x56);
  uint32_t word24 = 0;
  EXPECT_EQ(cam24(2, 17, 0, 0, &word24), 0x03);
  EXPECT_EQ(word24, 0x561234u);

  // Bits 24 to 31 are dropped, 0x9A goes to the controller and 0x5678 reaches the module as an
  // ordinary F16 write.
  word24 = 0xFF9A5678;
  EXPECT_EQ(cam24(2, 17, 0, 16, &word24), 0x03);
  EXPECT_EQ(recorder.seen.back(), (ProbeModule::Seen{0, 16, 0x5678}));
  EXPECT_EQ(cam_r_hb(), 0x9A);
}

TEST_F(SimCardTest, AccessesTheCardDoesNotDecodeAreFaults) {
  // The list mixes ports outside 0x241 to 0x24F with ports used in the wrong direction: 0x24F is
  // written to select a crate but cannot be read, and 0x248 and 0x24C can only be read.
  const struct {
    bool is_out;
    uint16_t port;
    const char* access;
  } cases[] = {
      {true, 0x300, "out 0x300 0x12"}, {false, 0x240, "in 0x240"},
      {false, 0x250, "in 0x250"},      {false, 0x249, "in 0x249"},
      {true, 0x24D, "out 0x24d 0x12"}, {true, 0x24E, "out 0x24e 0x12"},
      {false, 0x241, "in 0x241"},      {false, 0x247, "in 0x247"},
      {false, 0x24F, "in 0x24f"},      {true, 0x248, "out 0x248 0x12"},
      {true, 0x24C, "out 0x24c 0x12"},
  };
  for (const auto& c : cases) {
    try {
      if (c.is_out) {
        card.out(c.port, 0x12);
      } else {
        card.in(c.port);
      }
      // Reached only when the access did not throw.
      ADD_FAILURE() << c.access << " passed";
    } catch (const sim::PortFault& fault) {
      // Searching backwards from position 0 can match only at the start, so the message may carry
      // more text after the access.
      EXPECT_EQ(std::string(fault.what()).rfind(std::string("stray port access: ") + c.access, 0),
                0u)
          << fault.what();
    }
  }
  // Off the card there is nothing to say but the access itself.
  EXPECT_THROW(
      {
        try {
          card.out(0x300, 0x12);
        } catch (const std::logic_error& fault) {
          EXPECT_STREQ(fault.what(), "stray port access: out 0x300 0x12");
          // Rethrown so that EXPECT_THROW sees the exception after its text has been checked.
          throw;
        }
      },
      std::logic_error);
}

TEST_F(SimCardTest, CardThatNeverAnswersMakesTheDriverGiveUp) {
  ProbeModule recorder(true, 0x1234);
  card.plug(0, 17, recorder);
  card.set_never_ready(true);
  uint16_t word = 0;
  // The simulated card runs no module cycle while it is never ready, so the response is 0 and the
  // probe records nothing.
  EXPECT_EQ(cam_i(17, 0, 0, &word), 0);
  EXPECT_TRUE(cam_timed_out());
  EXPECT_TRUE(recorder.seen.empty());

  card.set_never_ready(false);
  EXPECT_EQ(cam_i(17, 0, 0, &word), 0x03);
  EXPECT_FALSE(cam_timed_out());
  EXPECT_EQ(word, 0x1234);
}

TEST_F(SimCardTest, ModulesPlugOnlyIntoFreeNormalStations) {
  // Station 23 of crate 3 and station 1 of crate 0 are the outermost places accepted. Refused are
  // crates outside 0 to 3, stations 0 and 24, and a station already taken.
  ProbeModule a(true, 0);
  ProbeModule b(true, 0);
  card.plug(3, 23, a);
  card.plug(0, 1, b);
  for (const auto& [crate, station] :
       std::vector<std::pair<int, int>>{{4, 5}, {-1, 5}, {0, 0}, {0, 24}, {3, 23}}) {
    EXPECT_THROW(card.plug(crate, station, b), std::invalid_argument)
        << "crate " << crate << " station " << station;
  }
}

TEST(PortLog, WritesEveryAccessInOrderAndRunsAreRepeatable) {
  // Each run has its own card, probe and log, so nothing carries over between them. They end with
  // the run, so another port must be selected before the driver is called again.
  auto run = [](std::ostringstream& text) {
    sim::SimCard card;
    ProbeModule recorder(true, 0x0123);
    card.plug(0, 17, recorder);
    sim::PortLog log(card, text);
    use_port_io(log);
    cam_crate(0);
    uint16_t word = 0;
    cam_i(17, 3, 0, &word);
    // The expected text ends with this access, so the log must write its line before the card
    // throws, and must let the fault through.
    EXPECT_THROW(log.out(0x300, 0x12), sim::PortFault);
  };
  std::ostringstream first;
  std::ostringstream second;
  run(first);
  run(second);
  EXPECT_EQ(first.str(),
            "out 0x24f 0x00\nout 0x243 0x03\nout 0x244 0x00\nout 0x245 0x11\nout 0x247 0x00\n"
            "in 0x24c 0x01\nin 0x24a 0x01\nin 0x24b 0x23\nin 0x248 0x03\nout 0x300 0x12\n");
  EXPECT_EQ(first.str(), second.str());
}

}  // namespace
