/*
 * Keeps platform classes in a map by name and forwards static calls and field reads to the object
 * found there. Traffic the other way is queued by SendMessage and reaches the scene when
 * DeliverMessages runs.
 */
#include "publisher/bridge/NativeBridge.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace Vexolin::HyperCasual {

void NativeBridge::RegisterClass(NativeObjectPtr cls) {
    if (!cls) return;
    // A class registered under a name already in use replaces the former one.
    classes_[cls->className()] = std::move(cls);
}

void NativeBridge::UnregisterClass(const std::string& className) { classes_.erase(className); }

NativeObjectPtr NativeBridge::FindClass(const std::string& className) const {
    auto it = classes_.find(className);
    return it == classes_.end() ? nullptr : it->second;
}

NativeValue NativeBridge::CallStatic(const std::string& className, const std::string& method, const NativeArgs& args) {
    // This shared pointer keeps the object alive through the call, even if its handler unregisters
    // the class.
    NativeObjectPtr cls = FindClass(className);
    if (!cls) {
        engine::Log::Warning("NativeBridge :: no platform class ", className, " (call ", method, ")");
        return {};
    }
    return cls->Call(method, args);
}

NativeValue NativeBridge::GetStatic(const std::string& className, const std::string& field) {
    NativeObjectPtr cls = FindClass(className);
    if (!cls) {
        engine::Log::Warning("NativeBridge :: no platform class ", className, " (field ", field, ")");
        return {};
    }
    return cls->Get(field);
}

void NativeBridge::SendMessage(std::string objectName, std::string method, std::string text) {
    messages_.push_back({std::move(objectName), std::move(method), std::move(text)});
}

void NativeBridge::DeliverMessages() {
    // Without a current engine the messages stay queued for a later delivery.
    if (messages_.empty() || !engine::Engine::HasCurrent()) return;
    std::vector<Message> batch;
    // Swapping the queue out first lets a receiver call SendMessage without disturbing the loop
    // below.
    batch.swap(messages_);
    engine::Scene& scene = engine::Engine::Current().scene();
    for (auto& m : batch) scene.SendMessage(m.objectName, m.method, m.text);
}

}  // namespace Vexolin::HyperCasual
