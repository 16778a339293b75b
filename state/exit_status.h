#pragma once
// The exit statuses of camview, camview-hw, camview-render and camview-crated, each meaning
// one thing in all of them.

inline constexpr int kExitOk = 0;
inline constexpr int kExitGraphicsError = 1;  // the graphics screen could not be opened
inline constexpr int kExitBadArguments = 2;   // a bad command line, or an input file refused
inline constexpr int kExitOutsideRecord = 3;  // an element access outside a record
inline constexpr int kExitPortsRefused = 4;   // camview-hw: the card's ports were refused
inline constexpr int kExitPrivilegeKept = 5;  // camview-hw: the privilege could not be given up
inline constexpr int kExitOutputFailed = 6;   // an output file could not be written
inline constexpr int kExitReadoutGaveUp = 7;  // camview-render: a readout of the run gave up;
                                              // with --crate: its server not reached at start
inline constexpr int kExitCannotListen = 8;   // camview-crated: its address refused
