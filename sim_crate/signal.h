#pragma once
// What the transient recorder's input sees: one of a few shapes of signal with a little
// noise, or a record of codes given ahead. The shapes other than the default change from
// record to record along a course of kCourseRecords records, so that a run of them has
// structure an analysis can find; the seed fixes the noise and where on its course the
// run begins, so that a test can predict every record.

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "state/state.h"

namespace sim {

using Record = std::array<uint16_t, N_max>;

// 12-bit codes run from 0 to 4095.
inline constexpr int kMaxCode = 4095;

enum class SignalShape {
  // Harmonics 2, 4, 8, 16 and 32 cycles per record at 1 V, one after the other, each burst
  // filling one window of one period of its harmonic (harmonic 32 two of them), so that
  // every analysis row of the chart has its tall bar at its own place in time. The same
  // in every record.
  kBursts,
  // One sine through the whole record whose amplitude and frequency wander: at step t of
  // the course, tri(t) = t / 32 up to t = 32 and (64 - t) / 32 after it, the frequency
  // is 4 * 2^(3 tri(t)) cycles per record (4 to 32) and the amplitude
  // 0.5 V + tri((t + 16) mod 64) V (0.5 to 1.5 V, at its peak a quarter course before the
  // frequency is at its own).
  kDrift,
  // A burst of 2 periods of 16 cycles per record at 1 V (512 samples), starting at sample
  // 64 t at step t of the course, and cut where the record ends: it crosses the record
  // once a course. Elsewhere the input is 0 V.
  kMovingBurst,
  // A sine at 1 V whose frequency rises through the record from 1 to 32 cycles per record,
  // by the same factor in each fifth of the record: the chart's rows, one octave apart,
  // have their tall bars on a diagonal. The same in every record.
  kChirp,
};

inline constexpr int kCourseRecords = 64;

// The shapes as the command line names them.
struct NamedShape {
  std::string_view name;
  SignalShape shape;
};
inline constexpr NamedShape kSignalShapes[] = {{"bursts", SignalShape::kBursts},
                                               {"drift", SignalShape::kDrift},
                                               {"moving-burst", SignalShape::kMovingBurst},
                                               {"chirp", SignalShape::kChirp}};
std::optional<SignalShape> signal_shape_named(std::string_view name);
// The names for a message: "bursts, drift, moving-burst or chirp".
std::string signal_shape_names();

// The render tool's seed when none is given: its runs are the same everywhere.
inline constexpr uint32_t kDefaultSeed = 583;

struct SignalChoice {
  SignalShape shape = SignalShape::kBursts;
  // The noise's seed; the run begins at step seed mod kCourseRecords of its course. None:
  // noise of the system's own entropy, new on every run, from step 0.
  std::optional<uint32_t> seed;
};

// The clean signal of a shape at step `step` of its course (0 to kCourseRecords - 1).
Record clean_codes(SignalShape shape, int step);

class Signal {
 public:
  explicit Signal(const SignalChoice& choice);

  // From now on every record is exactly these codes: N_max values, any 16-bit value
  // allowed (a code file need not respect the converter's range).
  void hold(const Record& codes) { held_ = codes; }

  // The next record the converter delivers.
  Record digitise();

 private:
  SignalShape shape_;
  std::mt19937 noise_;
  int step_;      // of the course, for the next record
  Record clean_;  // the shape at step_
  std::optional<Record> held_;
};

}  // namespace sim
