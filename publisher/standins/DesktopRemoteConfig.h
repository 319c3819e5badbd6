// DesktopRemoteConfig: the desktop stand-in of the native remote-configuration class
// (com.vexolin.sdk.firebaseremoteconfig.NativeFirebaseRemoteConfig). It fetches one JSON object
// from an http(s) URL or a file and answers the way the platform class does, by messages to the
// scene object "FirebaseRemoteConfig":
//
//   initialize(seconds)   -> OnInitializeSucceeded()
//   fetch()               -> ConfigJsonReceiver(document text), or OnFetchFailed() (logged)
//   getRemoteConfigs()    -> the last document's members as a list of {key, value} objects
//
// No source set: every fetch fails (said once in the log) and the readers keep their defaults.
// Over HTTP a fetch within the minimum fetch interval of the last good one answers the cached
// document without asking the server, as the platform's remote configuration does (switch off
// with honorFetchInterval = false); a file is read afresh each time. A document larger than
// maxDocumentBytes is refused. TLS is verified.
#pragma once

#include <memory>
#include <string>

#include "publisher/bridge/NativeObject.h"

namespace Vexolin::HyperCasual {

class NativeBridge;

class DesktopRemoteConfig final : public NativeObject, public std::enable_shared_from_this<DesktopRemoteConfig> {
public:
    explicit DesktopRemoteConfig(NativeBridge& bridge) : bridge_(bridge) {}

    // An http:// or https:// URL, a file:// URL or a file path; "" for none.
    void SetSource(std::string source);
    const std::string& source() const { return source_; }
    bool honorFetchInterval = true;
    size_t maxDocumentBytes = 1u << 20;
    float timeoutSeconds = 15.f;

    const std::string& className() const override;
    NativeValue Call(const std::string& method, const NativeArgs& args) override;
    NativeValue Get(const std::string& field) override;

    int minimumFetchInterval() const { return minimumFetchInterval_; }
    int fetchCount() const { return fetchCount_; }
    bool fetching() const { return fetching_; }

private:
    void Fetch();
    void FetchFile(const std::string& path);
    void FetchUrl();
    void Answer(const std::string& method, const std::string& text = {});
    NativeValue RemoteConfigList() const;

    NativeBridge& bridge_;
    std::string source_;
    int minimumFetchInterval_ = 0;
    int fetchCount_ = 0;
    bool fetching_ = false;
    bool reportedNoSource_ = false;
    std::string lastDocument_;
    bool haveCachedDocument_ = false;
    double lastGoodFetch_ = 0;
};

}  // namespace Vexolin::HyperCasual
