// Planted: the lowest floor includes a folder above it, which includes it back.
#pragma once
#include "mid/mid_part.h"
