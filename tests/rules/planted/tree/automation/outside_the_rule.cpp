// Not a planted breach: automation/ is an engine folder, but this file's time codes are values;
// and a file outside the engine folders may read text (planted in wires/ below it is not read).
#include "core/timecode.h"
qvx::Timecode Later(qvx::Timecode a, qvx::Timecode b) { return a + b; }
