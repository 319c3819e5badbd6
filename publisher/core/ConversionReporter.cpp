/*
 * Counts how many revenue steps a player has passed; the variant chosen at construction fixes the
 * steps.
 */
#include "publisher/core/ConversionReporter.h"

#include "engine/core/Log.h"

namespace Ostrivel {

ConversionReporter::ConversionReporter(Variant variant) : variant_(variant) {
    steps_ = variant == Variant::MidCore ? std::vector<double>{0.5, 1, 2, 5, 10, 20}
                                         : std::vector<double>{0.05, 0.1, 0.25, 0.5, 1, 2};
}

void ConversionReporter::ReportLifetimeRevenue(double lifetimeRevenue) {
    // Starting from the stored value means it cannot fall. With the standard steps, 0.3 passes
    // 0.05, 0.1 and 0.25, giving 3.
    int value = conversionValue_;
    while (value < static_cast<int>(steps_.size()) && lifetimeRevenue >= steps_[value]) ++value;
    if (value == conversionValue_) return;
    conversionValue_ = value;
    engine::Log::Info("ConversionReporter :: ReportLifetimeRevenue :: conversion value ", value);
}

}  // namespace Ostrivel
