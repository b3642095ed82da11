// The ID information window's presenter: draws frmSpotInfo's fields from the ID information the
// conversations fill (server_link/id_information.h), just the fields each change names, while the
// window is open.
#pragma once

#include "server_link/id_information.h"

namespace qvx {

class frmSpotInfo;

class SpotInfoPresenter : public IdInformationObserver {
public:
    SpotInfoPresenter(IdInformation& source, frmSpotInfo& window) : source_(source), window_(window) {}
    ~SpotInfoPresenter() { Stop(); }
    SpotInfoPresenter(const SpotInfoPresenter&) = delete;
    SpotInfoPresenter& operator=(const SpotInfoPresenter&) = delete;

    // The window opened: the changes from now on are drawn.
    void Start() { source_.Subscribe(*this); }
    // The window closed: nothing more is drawn.
    void Stop() { source_.Unsubscribe(*this); }

    void IdInformationChanged(IdInformationField what) override;

private:
    void Draw(IdInformationField field, const std::string& text);

    IdInformation& source_;
    frmSpotInfo& window_;
};

}  // namespace qvx
