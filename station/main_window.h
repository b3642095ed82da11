// The station's main window: the MDI frame that holds every view window.
#pragma once

#include "platform/forms.h"

namespace qvx {

class Station;

class MDIMain : public platform::Form {
public:
    explicit MDIMain(Station& station);
    Station& station() const { return st_; }

private:
    Station& st_;
};

}  // namespace qvx
