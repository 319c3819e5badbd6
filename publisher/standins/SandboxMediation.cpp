/*
 * Turns the JSON settings into checked values and runs the timing, chance and on-screen state that
 * an SDK class builds its ad callbacks on. FromJson starts from the defaults and overwrites a
 * field only after its value passes the checks, so a bad section still gives usable settings. At
 * run time the owner calls RunDue once per Tick and then asks about closes, clicks and refreshes
 * with the time it returned. A full-screen ad exists exactly while `showing` holds a value, from
 * BeginShowing to EndShowing. The settings are held by reference, so changes to them count from
 * the next call that reads them.
 */
#include "publisher/standins/SandboxMediation.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "publisher/common/SettingsFields.h"

namespace Vexolin::HyperCasual {
namespace {

// Reads one field into `out` when present; wrong types and values outside [lo, hi] are logged
// and leave the default.
template <class T>
void ReadNumber(const nlohmann::json& s, const char* field, const std::string& where, T& out, double lo, double hi) {
    // An absent field and an explicit null are treated alike: both keep the default without a log
    // line.
    auto it = s.find(field);
    if (it == s.end() || it->is_null()) return;
    if (!it->is_number()) {
        engine::Log::Error("SandboxAdNetwork :: ", where, ": field \"", field, "\" must be a number; default kept");
        return;
    }
    // The range is checked on the double, before the cast, so the conversion to an int or a
    // uint32_t can't overflow. Both bounds are allowed: a fillRate of 1 is taken, while 1.5 is
    // logged and the default stays.
    const double v = it->get<double>();
    if (v < lo || v > hi) {
        engine::Log::Error("SandboxAdNetwork :: ", where, ": field \"", field, "\" = ", v, " is outside ", lo, "..", hi,
                           "; default kept");
        return;
    }
    // For whole-number fields the cast drops the fraction, so a rewardAmount of 2.7 becomes 2.
    out = static_cast<T>(v);
}

void ReadCaps(const nlohmann::json& s, const char* field, const std::string& where, std::map<std::string, int>& out) {
    auto it = s.find(field);
    if (it == s.end() || it->is_null()) return;
    if (!it->is_object()) {
        engine::Log::Error("SandboxAdNetwork :: ", where, ": field \"", field,
                           "\" must map placements to the shows they allow; ignored");
        return;
    }
    for (auto& [placement, limit] : it->items()) {
        // The type test has to come first, because get<int64_t>() throws on text. A number written
        // with a fraction, such as 2.0, is refused too. A bad entry is skipped alone and the other
        // placements are still read.
        if (!limit.is_number_integer() || limit.get<int64_t>() < 0) {
            engine::Log::Error("SandboxAdNetwork :: ", where, ": field \"", field, ".", placement,
                               "\" must be a whole number, 0 or more; ignored");
            continue;
        }
        // Limits are clamped to 1 << 30 so that they fit an int: 5000000000 is stored as
        // 1073741824.
        out[placement] = static_cast<int>(std::min<int64_t>(limit.get<int64_t>(), 1 << 30));
    }
}

}  // namespace

// The names FromJson accepts without reporting them as unknown. Keep the list in step with the
// reads there: a field that is read but not listed would still take effect, yet be logged as
// unknown. The views point at string literals, so they stay valid for the whole run.
const std::vector<std::string_view>& SandboxAdNetworkSettings::Fields() {
    static const std::vector<std::string_view> fields{
        "fillRate",         "loadDelay",       "rewardedRetryDelay", "bannerRefresh",       "interstitialDuration",
        "rewardedDuration", "interstitialCaps", "rewardedCaps",      "showFailRate",        "failNextShows",
        "rewardDelay",      "completionRate",  "rewardAmount",       "interstitialRevenue", "rewardedRevenue",
        "bannerRevenue",    "bannerHeightDp",  "seed",               "rewardName",          "rewardOrder"};
    return fields;
}

SandboxAdNetworkSettings SandboxAdNetworkSettings::FromJson(const nlohmann::json& s, const std::string& where,
                                                            std::string_view sectionName,
                                                            const std::vector<std::string_view>& extraFields) {
    SandboxAdNetworkSettings out;
    if (s.is_null()) return out;
    if (!s.is_object()) {
        engine::Log::Error("SandboxAdNetwork :: ", where, ": \"", sectionName, "\" must be an object; defaults kept");
        return out;
    }
    // The caller's own fields join a copy of the list, so a section such as "moPub" can hold
    // initDelay without it being reported here. Reading those extra fields remains the caller's
    // job.
    std::vector<std::string_view> known = Fields();
    known.insert(known.end(), extraFields.begin(), extraFields.end());
    ReportUnknownFields(s, sectionName, known, where);
    constexpr double kLong = kMaxSettingsSeconds;
    ReadNumber(s, "fillRate", where, out.fillRate, 0, 1);
    ReadNumber(s, "loadDelay", where, out.loadDelay, 0, kLong);
    ReadNumber(s, "rewardedRetryDelay", where, out.rewardedRetryDelay, 0, kLong);
    ReadNumber(s, "bannerRefresh", where, out.bannerRefresh, 0, kLong);
    ReadNumber(s, "interstitialDuration", where, out.interstitialDuration, 0, kLong);
    ReadNumber(s, "rewardedDuration", where, out.rewardedDuration, 0, kLong);
    ReadCaps(s, "interstitialCaps", where, out.interstitialCaps);
    ReadCaps(s, "rewardedCaps", where, out.rewardedCaps);
    ReadNumber(s, "showFailRate", where, out.showFailRate, 0, 1);
    ReadNumber(s, "failNextShows", where, out.failNextShows, 0, 1 << 30);
    ReadNumber(s, "rewardDelay", where, out.rewardDelay, 0, kLong);
    ReadNumber(s, "completionRate", where, out.completionRate, 0, 1);
    ReadNumber(s, "rewardAmount", where, out.rewardAmount, 0, 1 << 30);
    ReadNumber(s, "interstitialRevenue", where, out.interstitialRevenue, 0, 1e6);
    ReadNumber(s, "rewardedRevenue", where, out.rewardedRevenue, 0, 1e6);
    ReadNumber(s, "bannerRevenue", where, out.bannerRevenue, 0, 1e6);
    ReadNumber(s, "bannerHeightDp", where, out.bannerHeightDp, 1, 1000);
    // The upper bound is the largest uint32_t, which a double holds exactly.
    ReadNumber(s, "seed", where, out.seed, 0, 4294967295.0);
    if (auto it = s.find("rewardName"); it != s.end() && !it->is_null()) {
        if (it->is_string()) out.rewardName = it->get<std::string>();
        else engine::Log::Error("SandboxAdNetwork :: ", where, ": field \"rewardName\" must be text; default kept");
    }
    if (auto it = s.find("rewardOrder"); it != s.end() && !it->is_null()) {
        const std::string v = it->is_string() ? it->get<std::string>() : "";
        // The match is exact and case-sensitive, so "afterclose" is logged and the default order
        // stays.
        if (v == "beforeClose") out.rewardOrder = RewardOrder::BeforeClose;
        else if (v == "afterClose") out.rewardOrder = RewardOrder::AfterClose;
        else if (v == "never") out.rewardOrder = RewardOrder::Never;
        else
            engine::Log::Error("SandboxAdNetwork :: ", where,
                               ": field \"rewardOrder\" must be \"beforeClose\", \"afterClose\" or \"never\"; default kept");
    }
    return out;
}


// The due moment is fixed now, from the delay passed in; changing a delay setting later doesn't
// move answers already scheduled.
void SandboxMediation::Schedule(float delay, std::function<void()> action) {
    schedule_.After(SandboxNow(), delay, std::move(action));
}

// The time is read once, before the answers run, and returned, so the due answers and the checks
// that follow in the same Tick compare with one moment.
double SandboxMediation::RunDue() {
    const double now = SandboxNow();
    schedule_.RunDue(now);
    return now;
}

// A certain outcome takes no value from the generator, so a rate left at 0 or 1 doesn't shift the
// random sequence that the other rates see for the same seed.
bool SandboxMediation::Chance(float rate) {
    if (rate >= 1.f) return true;
    if (rate <= 0.f) return false;
    return random_.Value() < rate;
}

// Call this once per real attempt, because it uses up the forced failures in the owner's settings.
// With failNextShows = 2 and showFailRate = 0, two calls return true and the third returns false.
bool SandboxMediation::ShowFails() {
    if (settings_.failNextShows > 0) {
        --settings_.failNextShows;
        return true;
    }
    return settings_.showFailRate > 0.f && Chance(settings_.showFailRate);
}

// The chance comes last, so a video closed early, or one whose order is Never, draws no random
// number.
bool SandboxMediation::RewardEarned(bool watchedToEnd) {
    return watchedToEnd && settings_.rewardOrder != SandboxAdNetworkSettings::RewardOrder::Never &&
           Chance(settings_.completionRate);
}

// Replaces whatever was showing, so callers check `showing` first. The duration is read here,
// once: changing the setting later doesn't affect an ad already on screen.
void SandboxMediation::BeginShowing(AdOverlayView::Format format, std::string id) {
    showing = Showing{format, std::move(id), {}};
    showing->countdown.Begin(SandboxNow(), format == AdOverlayView::Format::Rewarded ? settings_.rewardedDuration
                                                                                     : settings_.interstitialDuration);
}

// Requires an ad on screen, since an empty optional must not be dereferenced. The state is cleared
// before returning, so the caller's callbacks already find the screen free for another ad.
SandboxMediation::Showing SandboxMediation::EndShowing() {
    Showing ended = std::move(*showing);
    showing.reset();
    return ended;
}

bool SandboxMediation::ShowingFinished() const { return showing && showing->countdown.Finished(SandboxNow()); }

bool SandboxMediation::ViewerCloses(double now) const { return showing && showing->countdown.ViewerCloses(now); }

// Rewarded videos report no clicks. For an interstitial the close button's rectangle is left out
// of the clickable area. A current engine is needed for the screen size, so callers check for one
// first.
bool SandboxMediation::InterstitialClicked() const {
    if (!showing || showing->format != AdOverlayView::Format::Interstitial) return false;
    const glm::ivec2 screen = engine::Engine::Current().screenSize();
    return SandboxCountdown::ClickedInside(FullscreenArea(screen), CloseButtonRect(screen));
}

void SandboxMediation::RestartBannerRefresh() { nextBannerRefresh_ = SandboxNow() + settings_.bannerRefresh; }

bool SandboxMediation::BannerClicked() const {
    const glm::ivec2 screen = engine::Engine::Current().screenSize();
    // The strip has no close button, hence the empty rectangle.
    return SandboxCountdown::ClickedInside(BannerStripRect(screen, settings_.bannerHeightDp), {});
}

bool SandboxMediation::BannerRefreshDue(double now) {
    if (settings_.bannerRefresh <= 0.f || now < nextBannerRefresh_) return false;
    // The next refresh counts from now and not from the missed moment, so a long pause gives one
    // refresh and no burst. With a period of 30, a refresh due at 130 but checked at 195 fires
    // once, and the next is due at 225.
    nextBannerRefresh_ = now + settings_.bannerRefresh;
    return true;
}

std::vector<AdOverlayView> SandboxMediation::Overlays(bool bannerVisible) const {
    std::vector<AdOverlayView> out;
    // Without an engine there is no screen size to lay the overlays out on, so the list is empty.
    if (!engine::Engine::HasCurrent()) return out;
    const glm::ivec2 screen = engine::Engine::Current().screenSize();
    if (bannerVisible) out.push_back(BannerOverlay(network_, network_ + " banner", screen, settings_.bannerHeightDp));
    if (showing) {
        const bool rewarded = showing->format == AdOverlayView::Format::Rewarded;
        out.push_back(FullscreenOverlay(network_, network_ + (rewarded ? " rewarded video" : " interstitial"), showing->format,
                                        screen, showing->countdown.SecondsLeft(SandboxNow())));
    }
    return out;
}

}  // namespace Vexolin::HyperCasual
