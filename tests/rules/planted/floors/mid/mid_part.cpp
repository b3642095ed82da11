// Planted: a folder includes one that stands beside it on its floor (twice: one breach).
#include "mid/mid_part.h"
#include "side/side_part.h"
#include "side/side_part.h"
// Not an edge: a header of no top folder.
#include "gtest/gtest.h"
