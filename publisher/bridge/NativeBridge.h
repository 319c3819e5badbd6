// NativeBridge: the registry of platform classes the publisher layer calls by name, and the
// queue of messages the platform sends back to scene objects by object and method name.
//
//   NativeBridge& bridge = SdkEnvironment::Get().bridge();
//   if (NativeObjectPtr cls = bridge.FindClass(kAnalyticsClass))       // null: class not found
//       cls->Call("logEvent", {std::string("level_start")});
//   bridge.SendMessage("FirebaseManager", "AppInstanceIdReceived", id);  // delivered next frame
//
// On a phone these are the platform's own classes; here the desktop stand-ins register
// themselves (DesktopNativeClasses) and tests register fakes. Messages are delivered through
// Scene::SendMessage at the beginning of the next frame, in the order they were sent, the way
// platform callbacks reach the game on its main thread one frame later.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "publisher/bridge/NativeObject.h"

namespace Vexolin::HyperCasual {

class NativeBridge {
public:
    void RegisterClass(NativeObjectPtr cls);
    void UnregisterClass(const std::string& className);
    NativeObjectPtr FindClass(const std::string& className) const;

    // A static call on a registered class; a missing class logs a warning and gives null.
    NativeValue CallStatic(const std::string& className, const std::string& method, const NativeArgs& args = {});
    NativeValue GetStatic(const std::string& className, const std::string& field);

    void SendMessage(std::string objectName, std::string method, std::string text);
    // Hands the queued messages to the scene. Messages sent while delivering wait for the next
    // delivery.
    void DeliverMessages();
    size_t pendingMessageCount() const { return messages_.size(); }

private:
    struct Message {
        std::string objectName, method, text;
    };
    std::map<std::string, NativeObjectPtr> classes_;
    std::vector<Message> messages_;
};

}  // namespace Vexolin::HyperCasual
