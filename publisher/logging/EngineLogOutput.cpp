/*
 * Maps the severity to an engine level first, so another value returns before the context is
 * looked at, then writes the message with the context's name in brackets if there is one.
 */
#include "publisher/logging/EngineLogOutput.h"

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace Ostrivel::FilteredLogger {
namespace {

std::string ContextName(LogContext context) {
    // A null object or one no longer alive gives an empty name, and the message goes out without
    // brackets.
    if (!context.object || !context.object->alive()) return {};
    if (auto* go = dynamic_cast<const engine::GameObject*>(context.object)) return go->name();
    // A component of type "Mover" on "Player" gives "Player (Mover)"; a detached one gives just
    // "Mover".
    if (auto* c = dynamic_cast<const engine::Component*>(context.object))
        return c->gameObject() ? c->gameObject()->name() + " (" + c->TypeName() + ")" : c->TypeName();
    return {};
}

}  // namespace

void EngineLogOutput::Log(std::string_view message, uint32_t, Severity severity, LogContext context) {
    engine::LogLevel level;
    switch (severity) {
        case Severity::Info: level = engine::LogLevel::Info; break;
        case Severity::Warning: level = engine::LogLevel::Warning; break;
        case Severity::Error: level = engine::LogLevel::Error; break;
        default: return;
    }
    std::string name = ContextName(context);
    if (name.empty()) {
        engine::Log::Write(level, message);
    } else {
        engine::Log::Write(level, std::string(message) + " [" + name + "]");
    }
}

}  // namespace Ostrivel::FilteredLogger
