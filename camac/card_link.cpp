/*
 * Carries out whole cycles on the interface card through the driver's own steps. CardLink works on
 * the calling thread's driver state and reads timed_out after the steps to tell whether the crate
 * answered. SharedCardLink wraps it for several threads: under a lock it puts its port and crate
 * into that state, forwards the call and saves the crate.
 */
#include "camac/card_link.h"

#include <mutex>

#include "camac/crate_link.h"
#include "camac/cycle_steps.h"
#include "camac/functions.h"
#include "camac/registers.h"

namespace camac {
namespace {

class CardLink final : public CrateLink {
 public:
  CycleReply cycle(int16_t crate, int16_t N, int16_t A, int16_t F, uint16_t data) override {
    // No cycle runs for what is no function code.
    if (classify(F) == FunctionClass::kInvalid) return {};
    on(crate);
    uint16_t word = data;
    const int16_t response = word_cycle(N, A, F, &word);
    // Only a read hands the word back: a write of 0x0115 with F 16 replies with data 0, not with
    // the word sent.
    return {response, is_read(F) ? word : uint16_t{0}, !timed_out};
  }

  CycleReply naf(int16_t crate, int16_t N, int16_t A, int16_t F) override {
    on(crate);
    // F is not classified here, unlike in cycle(), so any value goes on to the card.
    latch_address(N, A, F);
    run_cycle();
    return {fetch_response(), 0, !timed_out};
  }

  bool initialise(int16_t crate) override { return command(crate, kCommandInitialise); }
  bool clear(int16_t crate) override { return command(crate, kCommandClear); }

  bool set_inhibit(int16_t crate, bool on_) override {
    on(crate);
    change_inhibit(on_);
    return !timed_out;
  }

 private:
  static void on(int16_t crate) {
    if (crate != selected_crate) select_crate(crate);
  }

  static bool command(int16_t crate, uint8_t which) {
    on(crate);
    crate_command(which);
    return !timed_out;
  }
};

CardLink the_card;

}  // namespace

CrateLink& card_link() {
  return the_card;
}

namespace {

class SharedCardLink final : public CrateLink {
 public:
  explicit SharedCardLink(PortIo& io) : io_(io) {}

  CycleReply cycle(int16_t crate, int16_t N, int16_t A, int16_t F, uint16_t data) override {
    return on_card([&] { return the_card.cycle(crate, N, A, F, data); });
  }
  CycleReply naf(int16_t crate, int16_t N, int16_t A, int16_t F) override {
    return on_card([&] { return the_card.naf(crate, N, A, F); });
  }
  bool initialise(int16_t crate) override {
    return on_card([&] { return the_card.initialise(crate); });
  }
  bool clear(int16_t crate) override {
    return on_card([&] { return the_card.clear(crate); });
  }
  bool set_inhibit(int16_t crate, bool on) override {
    return on_card([&] { return the_card.set_inhibit(crate, on); });
  }

 private:
  template <typename Call>
  auto on_card(const Call& call) -> decltype(call()) {
    const std::lock_guard lock(mutex_);
    use_port_io(io_);
    // The calling thread's selected_crate may be out of date. If another thread left the card on
    // crate 2 and this one still held 0, a call for crate 0 would skip select_crate and run on
    // crate 2.
    selected_crate = crate_;
    const auto result = call();
    crate_ = selected_crate;
    return result;
  }

  // Held by reference, so the port must outlive the link.
  PortIo& io_;
  std::mutex mutex_;
  int16_t crate_ = 0;  // the crate the card's register selects, as the driver wrote it last
};

}  // namespace

std::unique_ptr<CrateLink> shared_card_link(PortIo& io) {
  return std::make_unique<SharedCardLink>(io);
}

}  // namespace camac
