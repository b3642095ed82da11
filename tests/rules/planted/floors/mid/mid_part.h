// Allowed: a folder includes one on a floor below its own, and its own folder.
#pragma once
#include "low/low_part.h"
#include "mid/mid_other.h"
