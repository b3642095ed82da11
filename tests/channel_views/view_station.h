// A test station with the reply decoders attached and the presenters of the station's views over
// recording window doubles: a test opens the views it needs and reads what an operator would see.
#pragma once

#include <memory>
#include <vector>

#include "channel_views/channel_panel_presenter.h"
#include "channel_views/qc_view_presenter.h"
#include "channel_views/remaining_space_presenter.h"
#include "channel_views/segmenting_view_presenter.h"
#include "tests/server_link/decoder_test_station.h"
#include "tests/channel_views/recording_view.h"

namespace qvx {

struct ViewStation : DecoderStation {
    using DecoderStation::DecoderStation;

    std::vector<std::unique_ptr<ChannelPanelPresenter>> panels;
    std::vector<std::unique_ptr<SegmentingViewPresenter>> segmenting_views;
    std::unique_ptr<QCViewPresenter> qc_view;
    std::unique_ptr<RemainingSpacePresenter> remaining_space;

    // Opens a panel double on a slot showing the channel: the link polls the channel and the
    // panel's presenter draws its changes.
    ChannelPanelPresenter& OpenPanel(RecordingView& view, int slot, int channel) {
        link.WindowChannel[slot] = channel;
        panels.push_back(std::make_unique<ChannelPanelPresenter>(decoders, view, slot));
        panels.back()->Show(channel);
        return *panels.back();
    }
    SegmentingViewPresenter& OpenSegmentingView(RecordingView& view, int slot, int channel) {
        link.SegmentingViewChannel[slot] = channel;
        segmenting_views.push_back(std::make_unique<SegmentingViewPresenter>(decoders, view));
        segmenting_views.back()->Show(channel);
        return *segmenting_views.back();
    }
    // Opens the QC view double: its own panel shows the QC channel 0.
    QCViewPresenter& OpenQCView(RecordingView& view) {
        link.QCViewChannel = 0;
        qc_view = std::make_unique<QCViewPresenter>(decoders, view);
        qc_view->Show(0);
        return *qc_view;
    }
    void CloseQCView() {
        link.QCViewChannel = -1;
        if (qc_view) qc_view->Close();
    }
    RemainingSpacePresenter& OpenRemainingSpace(RecordingView& view) {
        remaining_space = std::make_unique<RemainingSpacePresenter>(decoders, view);
        return *remaining_space;
    }
};

}  // namespace qvx
