// AdType: the kinds of ad the publisher layer reports on; analytics sends them by these names.
#pragma once

namespace Vexolin::HyperCasual {

enum class AdType { interstitial = 0, rewarded = 1, banner = 2 };

inline const char* AdTypeName(AdType type) {
    switch (type) {
        case AdType::interstitial: return "interstitial";
        case AdType::rewarded: return "rewarded";
        case AdType::banner: return "banner";
    }
    return "interstitial";
}

}  // namespace Vexolin::HyperCasual
