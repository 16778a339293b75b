#pragma once
// The system's lasting state: the record being shown and the view it is shown through.
// Every picture is computed afresh from these.

#include <chrono>
#include <cstdint>
#include <string>

#include "state/vect.h"

extern const float pi;  // 3.141593 as a float: one unit in the last place above pi
inline constexpr int16_t N_max = 4096;

extern VECT<uint16_t> datas;  // raw codes of the last record read
extern VECT<float> U;         // the record shown, in volts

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
extern RecordInfo record_info;

// What a readout reads from. The platform's main sets it to what it put behind the ports:
// the simulated bench unless it chose the real card.
extern RecordSource readout_source;
// The sample interval the user gave for the recorder, which each readout's record carries;
// 0 when not given.
extern double readout_sample_interval_s;
// The note the user gave for this session's readouts (--note), which each one carries.
extern std::string readout_note;

extern float ksi[3];                // screen x direction, in scene coordinates
extern float eta[3];                // screen y direction (downward)
extern int16_t x_center, y_center;  // screen position of the scene origin

inline constexpr int16_t x_max = 400;  // scene box extents, in scene units
inline constexpr int16_t y_max = 300;
inline constexpr int16_t z_max = 220;

extern float E_masshtab;  // bar height scale
// A bar stands trunc(I / kAmplitudePerHeight) scene units high; I is the amplitude in volts
// times E_masshtab: a unit of height is kAmplitudePerHeight / E_masshtab volts.
inline constexpr double kAmplitudePerHeight = 5.0;

// Puts the view and the scale back to their start-up values (the record is left alone).
void reset_view_state();
