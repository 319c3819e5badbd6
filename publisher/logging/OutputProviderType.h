// OutputProviderType: names an output class and knows how to make one. Two configurations with
// the same provider type share one output instance.
//
//   OutputProviderType::Of<ConsoleOutput>()
#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>

#include "publisher/logging/ILoggerOutput.h"

namespace Ostrivel::FilteredLogger {

struct OutputProviderType {
    std::type_index type = typeid(void);
    std::function<std::shared_ptr<ILoggerOutput>()> create;

    template <class T>
    static OutputProviderType Of() {
        return {typeid(T), [] { return std::make_shared<T>(); }};
    }
    // An existing output instance (tests, or an output that needs constructor arguments).
    template <class T>
    static OutputProviderType Instance(std::shared_ptr<T> output) {
        return {typeid(T), [output] { return std::static_pointer_cast<ILoggerOutput>(output); }};
    }

    friend bool operator==(const OutputProviderType& a, const OutputProviderType& b) { return a.type == b.type; }
};

}  // namespace Ostrivel::FilteredLogger
