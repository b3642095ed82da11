// The text orders of the clip catalogue now live in the text module; this header keeps the
// clip store's include working until its next change includes "text/text_order.h" itself.
#pragma once

#include "text/text_order.h"
