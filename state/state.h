#pragma once
// The system's lasting state: the record being shown and the view it is shown through, as
// members of one value under the old program's names (`s.U`, `s.ksi`). A session or a
// picture owns its value; every picture is computed afresh from it, and nothing of it is
// program-wide, so two pictures drawn at once share nothing.

#include <chrono>
#include <cstdint>
#include <string>

#include "state/key_mode.h"
#include "state/vect.h"

extern const float pi;  // 3.141593 as a float: one unit in the last place above pi
inline constexpr int16_t N_max = 4096;

// Where the record shown came from.
enum class RecordSource {
  kNone,            // all zero: the last readout gave up (or none has run yet)
  kTestSignal,      // the start-up signal, in U alone; datas holds no codes
  kSimulatedBench,  // read from the simulated crate
  kRealCard,        // read through the real interface card
};

struct RecordInfo {
  RecordSource source = RecordSource::kNone;
  // When a readout took the record (the system clock is UTC); the clock's epoch otherwise.
  std::chrono::system_clock::time_point read_at{};
  // The recorder's sample interval in seconds, as the user gave it (its clock is set on the
  // module's front panel, out of the program's sight); 0 when not known.
  double sample_interval_s = 0;
  // Where a record of a run came from: the run file's name and the record's number in it,
  // from 1; empty and 0 for a record that is no run's.
  std::string run_file = {};
  std::int64_t run_record = 0;
  // What the user said of the record or its run (--note); empty when nothing.
  std::string note = {};
};

inline constexpr int16_t x_max = 400;  // scene box extents, in scene units
inline constexpr int16_t y_max = 300;
inline constexpr int16_t z_max = 220;

// A bar stands trunc(I / kAmplitudePerHeight) scene units high; I is the amplitude in volts
// times E_masshtab: a unit of height is kAmplitudePerHeight / E_masshtab volts.
inline constexpr double kAmplitudePerHeight = 5.0;

struct State {
  // At start-up: both records zero and described as none, the view and the scale as the
  // program starts with them.
  State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // datas before U: they are built in this order and destroyed in the reverse.
  VECT<uint16_t> datas;  // raw codes of the last record read
  VECT<float> U;         // the record shown, in volts
  RecordInfo record_info;

  // What a readout reads from. The platform's main sets it to what it put behind the ports:
  // the simulated bench unless it chose the real card.
  RecordSource readout_source = RecordSource::kSimulatedBench;
  // The sample interval the user gave for the recorder, which each readout's record carries;
  // 0 when not given.
  double readout_sample_interval_s = 0;
  // The note the user gave for this session's readouts (--note), which each one carries.
  std::string readout_note;
  // How long a readout waits for the trigger and for the LAM, in ms; below 0: the readout's
  // own limits (acquire/read_data.h).
  int32_t readout_wait_limit_ms = -1;
  // Readouts that gave up since start-up (or since the count was last cleared), and the line
  // the last one wrote (Esc's too); empty before any did.
  int readouts_given_up = 0;
  const char* readout_failure = "";

  float ksi[3];                // screen x direction, in scene coordinates
  float eta[3];                // screen y direction (downward)
  int16_t x_center, y_center;  // screen position of the scene origin
  float E_masshtab;            // bar height scale

  // The key loop the program waits in.
  KeyMode key_mode = KeyMode::kCommandLoop;
};

// Puts the view and the scale back to their start-up values (the record is left alone).
void reset_view_state(State& s);
