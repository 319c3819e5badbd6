// ConversionReporter: tells the ad networks' conversion measurement how valuable a player is,
// from the lifetime ad revenue the impression tracker hands it. The mid-core variant (local
// parameter "HC_MidCore") uses higher revenue steps, as mid-core games earn more per player.
//
// Each step passed is logged once per run and kept as conversionValue() (0..steps).
#pragma once

#include <vector>

namespace Ostrivel {

class ConversionReporter {
public:
    enum class Variant { Standard, MidCore };
    explicit ConversionReporter(Variant variant);

    Variant variant() const { return variant_; }
    void ReportLifetimeRevenue(double lifetimeRevenue);
    int conversionValue() const { return conversionValue_; }
    const std::vector<double>& steps() const { return steps_; }

private:
    Variant variant_;
    std::vector<double> steps_;
    int conversionValue_ = 0;
};

}  // namespace Ostrivel
