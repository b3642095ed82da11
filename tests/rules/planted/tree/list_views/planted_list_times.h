// The planted list's records: a clip's times as values, a file row's as its texts. Duration is
// both (a value in one, a text in the other), so an operand of that name alone shows no form.
#pragma once
#include <string>
#include "core/timecode.h"

struct PlantedClip {
    qvx::Timecode SOM;
    qvx::Timecode EOM;
    qvx::Timecode Duration;
};

struct PlantedRow {
    std::string Start;
    std::string Duration;
};

qvx::Timecode PlantedCueBack();
