// Not a planted breach: the time codes of this file are values.
#include "core/timecode.h"
qvx::Timecode Later(qvx::Timecode a, qvx::Timecode b) { return a + b; }
