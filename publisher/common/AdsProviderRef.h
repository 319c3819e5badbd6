// AdsProviderRef: a checked reference to an ads provider component through its interface. It
// reads as null once the provider's object is destroyed, like Ref<T>.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "publisher/common/IAdsProvider.h"

namespace Vexolin::HyperCasual {

class AdsProviderRef {
public:
    AdsProviderRef() = default;
    AdsProviderRef(std::nullptr_t) {}
    // `provider` must be a component implementing IAdsProvider.
    explicit AdsProviderRef(engine::Component* provider)
        : component_(provider), provider_(dynamic_cast<IAdsProvider*>(provider)) {}

    IAdsProvider* Get() const { return component_.Get() ? provider_ : nullptr; }
    IAdsProvider* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    engine::Component* component() const { return component_.Get(); }

private:
    engine::Ref<engine::Component> component_;
    IAdsProvider* provider_ = nullptr;
};

}  // namespace Vexolin::HyperCasual
