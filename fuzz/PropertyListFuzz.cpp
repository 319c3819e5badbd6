// Fuzz target: property lists, XML and binary, on the publisher configuration's path: the
// engine's PropertyList (libplist underneath) read as LocalConfiguration reads the file, every
// key looked up with each typed getter, every value turned to text as the facade hands it on,
// the MoPub start configuration built from it, and the list written back as XML.
#include "engine/content/PropertyList.h"
#include "fuzz/FuzzSupport.h"
#include "publisher/common/LocalConfiguration.h"
#include "publisher/common/TextNumbers.h"
#include "publisher/providers/MoPubConfiguration.h"

namespace {

using Vexolin::HyperCasual::LocalConfiguration;

// Every key path of the list ("Ads/Banner" for nested dictionaries), as the getters take them.
void KeyPaths(const nlohmann::json& value, const std::string& prefix, std::vector<std::string>& out) {
    if (!value.is_object()) return;
    for (auto& [key, member] : value.items()) {
        const std::string path = prefix.empty() ? key : prefix + "/" + key;
        out.push_back(path);
        KeyPaths(member, path, out);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto list = engine::PropertyList::FromBytes(std::vector<uint8_t>(data, data + size), error, "Fuzz/Input.plist");
    if (list) {
        std::vector<std::string> paths;
        KeyPaths(list->root(), "", paths);
        paths.push_back("missing/key");
        for (const std::string& path : paths) {
            (void)list->Has(path);
            (void)list->GetString(path);
            (void)list->GetBool(path);
            (void)list->GetInt(path);
            (void)list->GetReal(path);
        }
        (void)list->ToXml();
    }

    const nlohmann::json configuration =
        LocalConfiguration::Parse(std::string(reinterpret_cast<const char*>(data), size), "Fuzz/Input.plist");
    if (!configuration.is_object()) return 0;
    auto parameter = [&](const std::string& key) {
        auto it = configuration.find(key);
        return it == configuration.end() ? std::string() : LocalConfiguration::TextOf(*it);
    };
    for (auto& [key, value] : configuration.items()) {
        const std::string text = LocalConfiguration::TextOf(value);
        int whole = 0;
        float real = 0;
        (void)Vexolin::HyperCasual::TryParseInt32(text, whole);
        (void)Vexolin::HyperCasual::TryParseFloat(text, real);
    }
    (void)Vexolin::HyperCasual::MoPubConfiguration::Build(parameter("MoPub_rewarded"), parameter);
    return 0;
}
