// LogContext: the engine object a message is about (optional). Made implicitly from a
// GameObject or Component pointer; an explicit type so that a literal 0 passed as a priority is
// never taken for a null context.
#pragma once

#include "engine/core/Object.h"

namespace Ostrivel::FilteredLogger {

struct LogContext {
    const engine::Object* object = nullptr;
    LogContext() = default;
    LogContext(const engine::Object* o) : object(o) {}  // NOLINT: implicit on purpose
};

}  // namespace Ostrivel::FilteredLogger
