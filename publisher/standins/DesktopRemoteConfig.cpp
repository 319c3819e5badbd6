/*
 * Serves a JSON document from a URL or a file behind the interface of a native class. Call picks
 * the action by method name, and outcomes leave through Answer as messages to the remote
 * configuration object. A file is read and answered within the call, while an HTTP request is
 * answered later from its callback. The last good document is shared by the HTTP cache and the
 * list that getRemoteConfigs builds. A source has to be set before a fetch can succeed.
 */
#include "publisher/standins/DesktopRemoteConfig.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/content/JsonReader.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/net/RedactUrl.h"
#include "publisher/bridge/NativeBridge.h"
#include "publisher/bridge/NativeClassNames.h"
#include "publisher/common/JsonText.h"
#include "publisher/logging/Log.h"

namespace Vexolin::HyperCasual {
namespace {

using Ostrivel::Log;

// Searching backwards from position 0 tests the prefix only. The test is case-sensitive, and Fetch
// treats other text as a file path.
bool IsHttpUrl(const std::string& s) { return s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0; }

double Now() { return engine::Engine::Current().time().realtimeSinceStartup; }

}  // namespace

const std::string& DesktopRemoteConfig::className() const {
    static const std::string name = kRemoteConfigClass;
    return name;
}

void DesktopRemoteConfig::SetSource(std::string source) {
    if (source.rfind("file://", 0) == 0) source = source.substr(7);
    // A document cached from another source must not answer for the new one; setting the same
    // source again keeps the cache and its age.
    if (source != source_) haveCachedDocument_ = false;
    source_ = std::move(source);
    reportedNoSource_ = false;
}

NativeValue DesktopRemoteConfig::Call(const std::string& method, const NativeArgs& args) {
    // The class and its instance are one object here. It must be owned by a shared_ptr, or
    // shared_from_this throws.
    if (method == "getInstance") return NativeObjectPtr(shared_from_this());
    if (method == "initialize") {
        // Without an argument the interval is 0, and the cache test in FetchUrl then never holds.
        minimumFetchInterval_ = static_cast<int>(NativeInt(args, 0, 0));
        Answer("OnInitializeSucceeded");
        return {};
    }
    if (method == "fetch") {
        Fetch();
        return {};
    }
    if (method == "getRemoteConfigs") return RemoteConfigList();
    Log::Warning("NativeBridge :: " + className() + " has no method " + method);
    return {};
}

NativeValue DesktopRemoteConfig::Get(const std::string& field) {
    Log::Warning("NativeBridge :: " + className() + " has no field " + field);
    return {};
}

void DesktopRemoteConfig::Answer(const std::string& method, const std::string& text) {
    bridge_.SendMessage(kRemoteConfigObject, method, text);
}

void DesktopRemoteConfig::Fetch() {
    // Counts requests, including those answered from the cache or joined to a running one.
    ++fetchCount_;
    if (source_.empty()) {
        if (!reportedNoSource_)
            Log::Warning("DesktopRemoteConfig :: fetch :: no remote configuration source (--remote-config URL|FILE, "
                         "or remoteConfig.source in the sandbox settings); every fetch fails");
        // Silences the warning until SetSource is called again; the failure message is still sent
        // for each fetch.
        reportedNoSource_ = true;
        Answer("OnFetchFailed");
        return;
    }
    if (IsHttpUrl(source_)) {
        FetchUrl();
    } else {
        FetchFile(source_);
    }
}

void DesktopRemoteConfig::FetchFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("DesktopRemoteConfig :: fetch :: cannot read the remote configuration file " + path);
        Answer("OnFetchFailed");
        return;
    }
    // Read in pieces up to one byte past the limit: a buffer of the limit's size (a megabyte,
    // zeroed) for every fetch of a small document would cost more than the document.
    std::string text;
    char piece[16 * 1024];
    // With the default limit of 1048576 bytes, 64 pieces reach it exactly and the loop then asks
    // for one more byte. A file of just that size meets its end there and is accepted; one byte
    // more takes the text over the limit and it is refused.
    while (in && text.size() <= maxDocumentBytes) {
        in.read(piece, static_cast<std::streamsize>(std::min(sizeof piece, maxDocumentBytes + 1 - text.size())));
        text.append(piece, static_cast<size_t>(in.gcount()));
    }
    if (text.size() > maxDocumentBytes) {
        Log::Error("DesktopRemoteConfig :: fetch :: " + path + " is larger than " + std::to_string(maxDocumentBytes) +
                   " bytes; not read");
        Answer("OnFetchFailed");
        return;
    }
    // The cache flag is not set for a file, which is why it is read again each time.
    lastDocument_ = text;
    Answer("ConfigJsonReceiver", text);
}

void DesktopRemoteConfig::FetchUrl() {
    // With an interval of 3600 s and a last good answer at 100 s, a fetch at 3699 s is served from
    // memory and one at 3700 s goes to the server.
    if (honorFetchInterval && haveCachedDocument_ && Now() - lastGoodFetch_ < minimumFetchInterval_) {
        Answer("ConfigJsonReceiver", lastDocument_);
        return;
    }
    // One request at a time: its answer serves every fetch asked for meanwhile.
    if (fetching_) return;
    engine::HttpClient* client = engine::HttpClient::Find();
    if (!client) {
        Log::Error("DesktopRemoteConfig :: fetch :: no HTTP client; the fetch fails");
        Answer("OnFetchFailed");
        return;
    }
    engine::HttpRequest request = engine::HttpRequest::Get(source_);
    request.maxRedirects = 3;
    request.timeoutSeconds = timeoutSeconds;
    request.maxResponseBytes = maxDocumentBytes;
    request.headers.emplace_back("Accept", "application/json");
    fetching_ = true;
    // The request can outlive this object, so the callback holds a weak pointer and drops the
    // answer if the object is gone.
    std::weak_ptr<DesktopRemoteConfig> weak = weak_from_this();
    // Copied because source_ may change before the answer; the log should name the address that
    // was asked.
    const std::string url = source_;
    client->Send(std::move(request), [weak, url](const engine::HttpResponse& response) {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before the outcome is looked at, so a failed request does not block later
        // fetches.
        self->fetching_ = false;
        if (!response.succeeded()) {
            // No transport error means the server did answer, so the reason is its status, such as
            // "HTTP 404".
            std::string why = response.error == engine::HttpError::None
                                  ? "HTTP " + std::to_string(response.status)
                                  : std::string(engine::HttpErrorName(response.error)) + ": " + response.errorMessage;
            Log::Warning("DesktopRemoteConfig :: fetch :: " + engine::RedactUrl(url) + " :: " + why);
            self->Answer("OnFetchFailed");
            return;
        }
        // Only a successful response replaces the document and its time, so a failure leaves the
        // earlier cache usable. The time is that of arrival, not of sending.
        self->lastDocument_ = response.body;
        self->haveCachedDocument_ = true;
        self->lastGoodFetch_ = Now();
        self->Answer("ConfigJsonReceiver", response.body);
    });
}

NativeValue DesktopRemoteConfig::RemoteConfigList() const {
    auto list = std::make_shared<ScriptedNativeObject>("java.util.List");
    // Shared with the two methods below, so the list works after this function returns and keeps
    // its contents when a newer document arrives.
    auto entries = std::make_shared<std::vector<NativeObjectPtr>>();
    // A document nested too deep was refused by the receiver; it gives no values here either.
    auto doc = engine::JsonNestingProblem(lastDocument_, false).empty() ? nlohmann::json::parse(lastDocument_, nullptr, false)
                                                                        : nlohmann::json();
    if (doc.is_object()) {
        for (auto& [name, value] : doc.items()) {
            auto entry = std::make_shared<ScriptedNativeObject>("RemoteConfigEntry");
            // The same conversion as FirebaseRemoteConfig::ValueText, so a value reads alike by
            // either route.
            entry->Field("key", name).Field("value", JsonText(value));
            entries->push_back(entry);
        }
    }
    list->Method("size", [entries](const NativeArgs&) -> NativeValue { return static_cast<int64_t>(entries->size()); });
    list->Method("get", [entries](const NativeArgs& a) -> NativeValue {
        // The fallback of -1 makes a missing index fail the range test below.
        int64_t i = NativeInt(a, 0, -1);
        if (i < 0 || static_cast<size_t>(i) >= entries->size()) return {};
        return (*entries)[static_cast<size_t>(i)];
    });
    return NativeObjectPtr(list);
}

}  // namespace Vexolin::HyperCasual
