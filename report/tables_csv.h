#pragma once
// The record and its chart as CSV tables for a lab's own tools. Each file is one table:
// the column names on the first line, then the record's facts as "# name: value" lines,
// then the rows. The names come first because numpy's genfromtxt with names=True takes
// them from the first line even when that line is a comment; pandas' read_csv with
// comment='#' and genfromtxt with comments='#' both pass over the facts. Every number
// reads back as exactly the value the program holds.

#include <cstdint>
#include <string>

#include "chart/bars.h"

namespace report {

// index,code,volts: one row per sample of U. The code column is empty when no codes
// stand behind the record (the test signal, or a readout that gave up).
std::string samples_csv(const State& s);

// row,harmonic,first_sample,last_sample,amplitude,height: the 64 bars in drawing order,
// the full-record bar (row 0, harmonic 0) first. amplitude is in volts, free of the bar
// scale; height is in pixels at the bar scale shown, which the facts give.
std::string bars_csv(const State& s);

// The cells of the rows of each table, without the line break, for the tables of a run
// too: "index,code,volts" (code empty when null), with ",time_s" after when the sample
// interval is known (greater than 0); "row,harmonic,first_sample,last_sample,amplitude";
// and a bar's ",time_s,frequency_hz", empty when the interval is not known.
std::string sample_cells(int16_t index, const uint16_t* code, float volts, double interval);
// The same cells added to the end of `out`.
void append_sample_cells(std::string& out, int16_t index, const uint16_t* code, float volts,
                         double interval);
std::string bar_cells(const ChartBar& bar, double amplitude);
std::string bar_time_cells(const ChartBar& bar, double interval);
// The numbers of those cells, for an interval greater than 0: the window's first sample in
// seconds from the record's first, and the harmonic in hertz.
double bar_time_s(const ChartBar& bar, double interval);
double bar_frequency_hz(const ChartBar& bar, double interval);

}  // namespace report
