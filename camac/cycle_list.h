#pragma once
// A list of cycles run in one call, with the waits a readout makes in the middle of it: a
// cycle repeated until a module gives the awaited answer. A link over a network runs the
// whole list at the far end, so a record costs one round trip plus the crate's own time.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class CrateLink;

namespace camac {

enum class StepKind : uint8_t {
  kNaf,       // one cycle that moves no word (cam_naf)
  kWord,      // one cycle with a word whose direction follows from F (cam_i): `data` is written
  kStopIf,    // no cycle: the list ends (ListEnd::kStopped) when the word read by the step
              // before has a bit of `data` set
  kWaitQ,     // kNaf repeated until the module answers Q
  kWaitFall,  // kWord reads repeated until one reads 0 right after one that read 1
};

struct ListStep {
  StepKind kind = StepKind::kNaf;
  int16_t N = 0, A = 0, F = 0;
  uint16_t data = 0;
  int32_t limit_ms = 0;  // a wait's time limit

  bool operator==(const ListStep&) const = default;
};

using CycleList = std::vector<ListStep>;

constexpr bool is_wait(StepKind kind) {
  return kind == StepKind::kWaitQ || kind == StepKind::kWaitFall;
}

enum class ListEnd : uint8_t {
  kDone,       // every step ran
  kNoAnswer,   // the crate did not answer a cycle (or the link to it was lost)
  kStopped,    // a kStopIf step found its bit set
  kTimeLimit,  // a wait reached its limit
  kAbandoned,  // the user ended a wait
};

// What one step gave: the last cycle's response and word; a wait counts its cycles.
struct StepReply {
  int16_t response = 0;
  uint16_t data = 0;
  uint32_t cycles = 1;

  bool operator==(const StepReply&) const = default;
};

struct ListResult {
  ListEnd end = ListEnd::kDone;
  size_t ended_at = 0;             // the step the list ended at; the list's size when done
  std::vector<StepReply> replies;  // one for each step that ran a cycle, in order
};

// How a list's waits end other than by their answer: the user, or a time limit.
class ListWaits {
 public:
  virtual ~ListWaits() = default;
  // A wait begins at step `index` of the list.
  virtual void begin(size_t index, const ListStep& step) = 0;
  // Between two cycles of the wait: an end (kTimeLimit, kAbandoned) or none to go on; it may
  // pause a little first.
  virtual std::optional<ListEnd> between_polls() = 0;
  // The wait has ended, however.
  virtual void finish() = 0;
};

// Runs the list on `link` cycle by cycle, each step as the driver call it names.
ListResult run_cycles(CrateLink& link, int16_t crate, const CycleList& list, ListWaits& waits);

}  // namespace camac
