#pragma once
// A list of cycles and what it gave, as the wire carries them (crate.proto): runs of the same
// step go as one step with a repeat count, so a block read of 4,096 words is one step on the
// wire. The server checks every request against its bounds here before it runs anything.

#include <cstdint>
#include <optional>
#include <string>

#include "camac/cycle_list.h"
#include "net_crate/crate.pb.h"

namespace net {

// What a server takes in one request.
struct ListBounds {
  size_t max_steps = 16384;    // after the repeats
  int32_t max_wait_ms = 0;     // each wait's limit, 1 ms to this
  int64_t max_total_wait_ms = 0;  // and all of them together, so a call ends in bounded time
};

// The NAF of a cycle as the dataway can carry it: N 0-31, A 0-15, F 0-31, a crate 0-7 and a
// word of 16 bits. Empty when it can; otherwise why not.
std::string bad_cycle(int32_t crate, int32_t N, int32_t A, int32_t F, uint32_t data);

void put_list(const camac::CycleList& list, camview::crate::v1::ListRequest* request);
// The list a request carries, or nothing with *why saying what is wrong with it.
std::optional<camac::CycleList> list_of(const camview::crate::v1::ListRequest& request,
                                        const ListBounds& bounds, std::string* why);

void put_result(const camac::CycleList& list, const camac::ListResult& result,
                camview::crate::v1::ListReply* reply);
// The result a reply carries for `list`, or nothing with *why when the reply cannot be the
// answer to it.
std::optional<camac::ListResult> result_of(const camview::crate::v1::ListReply& reply,
                                           const camac::CycleList& list, std::string* why);

}  // namespace net
