// FacadeState: what the parts of the publisher layer read of the facade (Zephkit) that starts
// them: the local configuration it loaded, whether a facade lives or lived, and the facade's
// class-wide events. Kept here, below every part of the layer, so that no part includes the
// facade; the facade writes it and hands the events out as Zephkit::VideoSuccessEvent() etc.
//
//   if (FacadeState::Get().destroyed) return;            // the layer ended with the facade
//   FacadeState::Get().interstitialClose.Invoke();       // Zephkit::InterstitialCloseEvent()
//
// Per engine (ClassState), like the rest of the layer's class-wide state.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"
#include "publisher/common/ClassState.h"

namespace Vexolin::HyperCasual {

struct FacadeState {
    static FacadeState& Get() { return ClassState<FacadeState>(); }

    // The property list the facade read: an object, or null when it was unusable or before the
    // facade read it.
    nlohmann::json configuration;
    // A facade object exists (from StartZephkit to its destruction).
    bool live = false;
    // The facade was destroyed: from now on the layer's operations do nothing.
    bool destroyed = false;

    // The facade's class-wide events, parameterless.
    engine::Event<> videoSuccess, videoFail, videoCancel, videoDisplay, videoClick;
    engine::Event<> interstitialClose, interstitialDisplay, interstitialClick, interstitialFail;
    engine::Event<> bannerDisplay, initializationStart, backFromBackground, fbInitComplete;
};

}  // namespace Vexolin::HyperCasual
