// A planted edge named in the places: a file's time codes are its text, read as they stand.
#include "core/timecode.h"
long long Frames(qvx::VideoStandard vs, const std::string& t) { return qvx::TimecodeToFrames(vs, t); }
