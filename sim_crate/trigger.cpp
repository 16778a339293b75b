/*
 * Turns a read of the trigger word into 0 or 1 from the recorder's armed state and a count of
 * polls since the latest arming, and sets the recorder off when that count is full.
 */
#include "sim_crate/trigger.h"

#include "state/crate_modules.h"
#include "camac/functions.h"

namespace sim {

CycleResult Trigger::cycle(uint8_t a, uint8_t f, uint16_t /*write_data*/) {
  if (a != acquire::trigger::kWord || f != camac::kReadFunction) return {0, false};
  if (!recorder_.armed()) return {0, true};
  // A new arming restarts the count, even if no poll came between the two armings.
  if (recorder_.armings() != arming_seen_) {
    arming_seen_ = recorder_.armings();
    polls_at_one_ = 0;
  }
  // Polls 1 to 3 after arming read 1; the fourth triggers the recorder and reads 0.
  if (!no_trigger_ && polls_at_one_ == kPollsBeforeTrigger) {
    recorder_.trigger();
    return {0, true};
  }
  if (polls_at_one_ < kPollsBeforeTrigger) ++polls_at_one_;
  return {1, true};
}

}  // namespace sim
