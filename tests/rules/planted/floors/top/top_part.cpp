// Allowed: the top floor includes every floor below it.
#include "low/low_part.h"
#include "mid/mid_part.h"
#include "side/side_part.h"
