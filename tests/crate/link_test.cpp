// The driver's calls through a whole-cycle link mean what they mean on the interface card:
// the same calls on the simulated card and on the simulated link give the same answers and
// leave the crates the same, and a crate that does not answer is a time-out on both.

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <string>

#include "camac/camac.h"
#include "camac/card_link.h"
#include "camac/crate_link.h"
#include "sim_crate/crate_controller.h"
#include "sim_crate/cycle_log.h"
#include "sim_crate/sim_card.h"
#include "sim_crate/sim_link.h"
#include "tests/crate/every_call.h"

namespace {

template <typename Driver>
struct Crates {
  Driver driver;
  sim::CrateController module;  // registers at A0-A2, read back with F0
  Crates() { driver.plug(0, 5, module); }
};

TEST(CrateLink, EveryDriverCallMeansOnTheLinkWhatItMeansOnTheCard) {
  Crates<sim::SimCard> card;
  use_port_io(card.driver);
  const std::string on_card = every_call();
  Crates<sim::SimLink> link;
  use_crate_link(link.driver);
  EXPECT_EQ(every_call(), on_card);
}

TEST(CrateLink, ACrateThatDoesNotAnswerIsATimeOutOnBoth) {
  sim::SimCard card;
  sim::SimLink link;
  const std::function<void()> calls[] = {
      [] { cam_naf(5, 0, 0); },
      [] {
        uint16_t w = 1;
        cam_i(5, 0, 16, &w);
      },
      [] { cam_z(); },
      [] { cam_on_i(); },
      [] {
        uint32_t w = 1;
        cam24(0, 5, 0, 16, &w);
      },
  };
  for (const auto& call : calls) {
    card.set_never_ready(true);
    link.set_never_answers(true);
    for (bool on_link : {false, true}) {
      if (on_link) {
        use_crate_link(link);
      } else {
        use_port_io(card);
      }
      cam_clear_timed_out();
      call();
      EXPECT_TRUE(cam_timed_out()) << (on_link ? "link" : "card");
    }
    card.set_never_ready(false);
    link.set_never_answers(false);
    use_crate_link(link);
    call();
    EXPECT_FALSE(cam_timed_out());
  }
}

// A server's threads share the one card: a thread that selected nothing reaches it through
// the shared link, with the crate the card selected last, as the selecting thread does.
TEST(CrateLink, TheSharedCardIsTheCardOnEveryThread) {
  Crates<sim::SimCard> card;
  const std::unique_ptr<CrateLink> shared = camac::shared_card_link(card.driver);
  ASSERT_TRUE(shared->cycle(0, 5, 1, 16, 0x1234).answered);
  camac::CycleReply read{};
  std::thread other([&] { read = shared->cycle(0, 5, 1, 0, 0); });
  other.join();
  EXPECT_TRUE(read.answered);
  EXPECT_EQ(read.data, 0x1234);
}

TEST(CycleLog, WritesEachCycleWithItsAnswer) {
  sim::SimLink link;
  sim::CrateController module;
  link.plug(0, 5, module);
  std::string log;
  sim::CycleLog logged(link, [&log](std::string_view line, std::string*) {
    log += line;
    return true;
  });
  use_crate_link(logged);
  uint16_t w = 0x0115;
  cam_i(5, 1, 16, &w);
  cam_i(5, 1, 0, &w);
  cam_naf(7, 0, 8);
  cam_z();
  link.set_never_answers(true);
  cam_naf(5, 0, 0);
  EXPECT_EQ(log,
            "cycle 0 5 1 16 0x0115 -> 0x03 0x0000\n"
            "cycle 0 5 1 0 0x0000 -> 0x03 0x0115\n"
            "naf 0 7 0 8 -> 0x00\n"
            "Z 0 -> done\n"
            "naf 0 5 0 0 -> no answer\n");
}

}  // namespace
