/*
 * Chooses the calling thread's link and runs cycle lists through it, with the interface card
 * standing in when no other link is selected.
 */
#include "camac/crate_link.h"

#include "camac/camac.h"
#include "camac/card_link.h"
#include "camac/cycle_steps.h"

void use_crate_link(CrateLink& link) {
  camac::selected_link = &link;
  camac::selected_crate = 0;
}

camac::ListResult cam_list(const camac::CycleList& list, camac::ListWaits& waits) {
  using namespace camac;
  CrateLink& link = selected_link != nullptr ? *selected_link : card_link();
  ListResult result = link.run_list(selected_crate, list, waits);
  // Only kNoAnswer counts as a time-out; a wait that reached its own limit leaves the flag false.
  timed_out = result.end == ListEnd::kNoAnswer;
  return result;
}
