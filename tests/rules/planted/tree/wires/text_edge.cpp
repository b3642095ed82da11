// Outside the engine folders: text time codes are not this rule's business here.
#include "core/timecode.h"
long long Frames(qvx::VideoStandard vs, const std::string& t) { return qvx::TimecodeToFrames(vs, t); }
