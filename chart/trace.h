#pragma once

// The waveform trace: the record as a yellow line in the front plane, centred on the time
// axis, its largest magnitude reaching the top or the floor of the box.
void trace();
