/*
 * Serves cross-promotion ads from a configured list of games and plays out their life on screen.
 * LoadAd hands the caller a shared ad and keeps only a weak reference, so an ad lives as long as
 * its owner holds it. Show and Hide change the ad's state at once but only flag the matching
 * event, and the service's Tick raises it later, along with closes and clicks read through the
 * countdown. Overlays reads the same states to describe what a renderer should draw.
 */
#include "publisher/standins/SandboxCrossPromoService.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "publisher/common/SettingsFields.h"

namespace Vexolin::HyperCasual {

using Ostrivel::CrossPromoAdKind;

// Moves from Loaded to Showing to Hidden, and may be shown again from Hidden; Destroyed is final.
// It holds a plain reference to the service and uses it in Show, so the service must outlive any
// ad that may still be shown.
class SandboxCrossPromoService::Ad final : public Ostrivel::CrossPromoAd {
public:
    enum class State { Loaded, Showing, Hidden, Destroyed };

    Ad(SandboxCrossPromoService& service, CrossPromoAdKind kind, std::string title)
        : service_(service), kind_(kind), title_(std::move(title)) {}

    CrossPromoAdKind kind() const override { return kind_; }
    const std::string& title() const override { return title_; }

    void Show() override {
        if (state_ == State::Destroyed || state_ == State::Showing) return;
        // Only one full-screen ad may show at a time, while banners are exempt. This ad cannot
        // block itself, since a showing ad has already returned above. A refusal leaves the state
        // as it was, so Show can be tried again later.
        if (kind_ != CrossPromoAdKind::Banner && service_.FullscreenOnScreen()) {
            pendingFail_ = true;
            return;
        }
        state_ = State::Showing;
        // A repeat show starts afresh, so a reward earned in an earlier showing does not carry
        // over.
        rewardGranted_ = false;
        pendingShown_ = true;
        const auto& s = service_.settings_;
        // A banner gets a countdown too, but Tick never consults it for banners.
        countdown_.Begin(SandboxNow(), kind_ == CrossPromoAdKind::Rewarded ? s.rewardedDuration : s.interstitialDuration);
    }
    // Grants no reward, even if the countdown has ended; only a close by the viewer in Tick does
    // that. If Hide comes before the Tick that would raise Shown, that Tick raises Hidden alone.
    void Hide() override {
        if (state_ != State::Showing) return;
        state_ = State::Hidden;
        pendingHidden_ = true;
    }
    // Drops the pending events as well as the handlers, so nothing more is raised for this ad,
    // even if the service still ticks it in the current frame.
    void Destroy() override {
        state_ = State::Destroyed;
        pendingShown_ = pendingHidden_ = pendingFail_ = false;
        Shown.Clear();
        Clicked.Clear();
        Hidden.Clear();
        ShowFailed.Clear();
    }
    bool RewardGranted() const override { return rewardGranted_; }

    State state() const { return state_; }
    const SandboxCountdown& countdown() const { return countdown_; }

    // The order lets one Tick carry a whole showing: headless with a duration of 0, Shown is
    // raised, the countdown is already over, and Hidden follows in the same call. A full-screen ad
    // on screen needs a current engine here.
    void Tick() {
        // Raising an event may destroy this ad (the mechanisms do): check the state after each.
        if (pendingFail_) {
            pendingFail_ = false;
            ShowFailed.Invoke();
        }
        if (pendingShown_ && state_ == State::Showing) {
            pendingShown_ = false;
            Shown.Invoke();
        }
        if (state_ == State::Showing && kind_ != CrossPromoAdKind::Banner) {
            const glm::ivec2 screen = engine::Engine::Current().screenSize();
            if (countdown_.ViewerCloses(SandboxNow())) {
                // Set before Hidden is raised, so a handler of that event can already ask
                // RewardGranted.
                rewardGranted_ = kind_ == CrossPromoAdKind::Rewarded;
                state_ = State::Hidden;
                pendingHidden_ = true;
            } else if (SandboxCountdown::ClickedInside(FullscreenArea(screen), CloseButtonRect(screen))) {
                Clicked.Invoke();
            }
        }
        if (pendingHidden_ && state_ == State::Hidden) {
            pendingHidden_ = false;
            Hidden.Invoke();
        }
    }

private:
    SandboxCrossPromoService& service_;
    CrossPromoAdKind kind_;
    std::string title_;
    State state_ = State::Loaded;
    SandboxCountdown countdown_;
    bool rewardGranted_ = false;
    bool pendingShown_ = false, pendingHidden_ = false, pendingFail_ = false;
};

// Starts from three built-in games, which stay unless the section supplies its own list. A field
// of the wrong type is logged and the others are still read.
SandboxCrossPromoService::Settings SandboxCrossPromoService::Settings::FromJson(const nlohmann::json& section,
                                                                                const std::string& where) {
    Settings s;
    s.games = {{"com.vexolin.tinytowers", "Tiny Towers"},
               {"com.vexolin.jellyjump", "Jelly Jump"},
               {"com.vexolin.boatrush", "Boat Rush"}};
    if (section.is_null()) return s;
    if (!section.is_object()) {
        engine::Log::Error("SandboxCrossPromoService :: ", where, ": \"crossPromotion\" must be an object; defaults kept");
        return s;
    }
    ReportUnknownFields(section, "crossPromotion",
                        {"games", "bannerFill", "interstitialFill", "rewardedFill", "interstitialDuration",
                         "rewardedDuration"},
                        where);
    if (auto it = section.find("games"); it != section.end()) {
        if (!it->is_array()) {
            engine::Log::Error("SandboxCrossPromoService :: ", where, ": field \"crossPromotion.games\" must be a list");
        } else {
            // A given list replaces the built-in games instead of adding to them. If it is empty
            // or has no usable entry, no games remain and LoadAd returns null for every kind.
            s.games.clear();
            for (size_t i = 0; i < it->size(); ++i) {
                const auto& g = (*it)[i];
                if (!g.is_object() || !g.contains("id") || !g["id"].is_string()) {
                    engine::Log::Error("SandboxCrossPromoService :: ", where, ": \"crossPromotion.games[", i,
                                       "]\" needs a text \"id\"; skipped");
                    continue;
                }
                // The title starts out as the id, so a missing or non-text title still leaves
                // something to show.
                Game game{g["id"].get<std::string>(), g["id"].get<std::string>()};
                if (auto title = g.find("title"); title != g.end()) {
                    if (title->is_string())
                        game.title = title->get<std::string>();
                    else
                        engine::Log::Error("SandboxCrossPromoService :: ", where, ": \"crossPromotion.games[", i,
                                           "].title\" must be text; the id is shown instead");
                }
                s.games.push_back(std::move(game));
            }
        }
    }
    auto readBool = [&](const char* field, bool& out) {
        if (auto it = section.find(field); it != section.end()) {
            if (it->is_boolean()) out = it->get<bool>();
            else engine::Log::Error("SandboxCrossPromoService :: ", where, ": field \"", field, "\" must be true or false");
        }
    };
    auto readSeconds = [&](const char* field, float& out) {
        if (auto it = section.find(field); it != section.end()) {
            if (!ReadSettingsSeconds(*it, out))
                engine::Log::Error("SandboxCrossPromoService :: ", where, ": field \"crossPromotion.", field,
                                   "\" must be seconds from 0 to 86400; default kept");
        }
    };
    readBool("bannerFill", s.bannerFill);
    readBool("interstitialFill", s.interstitialFill);
    readBool("rewardedFill", s.rewardedFill);
    readSeconds("interstitialDuration", s.interstitialDuration);
    readSeconds("rewardedDuration", s.rewardedDuration);
    return s;
}

SandboxCrossPromoService::SandboxCrossPromoService(Settings settings) : settings_(std::move(settings)) {}

SandboxCrossPromoService::~SandboxCrossPromoService() = default;

// Returns null when the kind is set not to fill or there are no games, so callers must check the
// result.
std::shared_ptr<Ostrivel::CrossPromoAd> SandboxCrossPromoService::LoadAd(CrossPromoAdKind kind) {
    const bool fills = kind == CrossPromoAdKind::Banner         ? settings_.bannerFill
                       : kind == CrossPromoAdKind::Interstitial ? settings_.interstitialFill
                                                                : settings_.rewardedFill;
    if (!fills || settings_.games.empty()) return nullptr;
    // Takes the games in turn across all kinds of ad, and a load that does not fill uses up no
    // turn. With three games and next_ at 4, 4 % 3 = 1 picks the second game and next_ becomes 5.
    const Game& game = settings_.games[next_++ % settings_.games.size()];
    auto ad = std::make_shared<Ad>(*this, kind, game.title);
    ads_.push_back(ad);
    return ad;
}

// An ad whose owner let go of it while it was showing no longer locks, so it stops blocking other
// full-screen ads.
bool SandboxCrossPromoService::FullscreenOnScreen() const {
    for (auto& w : ads_)
        if (auto ad = w.lock(); ad && ad->kind() != CrossPromoAdKind::Banner && ad->state() == Ad::State::Showing)
            return true;
    return false;
}

void SandboxCrossPromoService::Tick() {
    ads_.erase(std::remove_if(ads_.begin(), ads_.end(), [](const std::weak_ptr<Ad>& w) { return w.expired(); }),
               ads_.end());
    // A copy: handlers may load new ads while these run.
    std::vector<std::shared_ptr<Ad>> live;
    // The shared pointers keep an ad alive through its own Tick even if a handler drops the
    // owner's last reference. Ads loaded by a handler get their first Tick on the next call.
    for (auto& w : ads_)
        if (auto ad = w.lock()) live.push_back(std::move(ad));
    for (auto& ad : live) ad->Tick();
}

// Follows the state, not the events, so an ad is listed as soon as Show succeeds, even before
// Shown is raised. A banner can appear beside a full-screen ad.
std::vector<AdOverlayView> SandboxCrossPromoService::Overlays() const {
    std::vector<AdOverlayView> out;
    if (!engine::Engine::HasCurrent()) return out;
    const glm::ivec2 screen = engine::Engine::Current().screenSize();
    for (auto& w : ads_) {
        auto ad = w.lock();
        if (!ad || ad->state() != Ad::State::Showing) continue;
        if (ad->kind() == CrossPromoAdKind::Banner) {
            out.push_back(BannerOverlay("CrossPromotion", ad->title(), screen, settings_.bannerHeightDp));
        } else {
            const auto format = ad->kind() == CrossPromoAdKind::Rewarded ? AdOverlayView::Format::Rewarded
                                                                         : AdOverlayView::Format::Interstitial;
            out.push_back(FullscreenOverlay("CrossPromotion", ad->title(), format, screen,
                                            ad->countdown().SecondsLeft(SandboxNow())));
        }
    }
    return out;
}

}  // namespace Vexolin::HyperCasual
