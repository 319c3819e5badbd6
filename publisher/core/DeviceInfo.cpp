/*
 * Answers questions about the device from configured values first and from the machine or a fixed
 * fallback second. Configure fills the members through Read, which leaves a member untouched when
 * its field is absent, null or unusable. The queries then treat an empty optional, a memory size
 * of zero or less, or an empty region as unset and work out an answer at the time of the call.
 */
#include "publisher/core/DeviceInfo.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "publisher/common/SettingsFields.h"

namespace Ostrivel {
namespace {

// Returns true only when it has set `out`. Integers take the range-checked branch; other types,
// bool included, rely on get<T>() throwing when the JSON type is wrong.
template <class T>
bool Read(const nlohmann::json& section, const char* field, const std::string& where, T& out) {
    auto it = section.find(field);
    if (it == section.end() || it->is_null()) return false;
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // get<int> converts any number, and one beyond the type's range (1e300) is undefined.
        const bool fits = it->is_number_integer() && (it->is_number_unsigned()
                                                          ? it->get<uint64_t>() <= uint64_t(std::numeric_limits<T>::max())
                                                          : it->get<int64_t>() >= int64_t(std::numeric_limits<T>::min()) &&
                                                                it->get<int64_t>() <= int64_t(std::numeric_limits<T>::max()));
        // For an int, 3000000000 is too large and 8.0 is stored as a decimal, so both are refused.
        if (!fits) {
            engine::Log::Error("DeviceInfo :: ", where, ": field \"", field, "\" must be a whole number from ",
                               std::numeric_limits<T>::min(), " to ", std::numeric_limits<T>::max(), "; default kept");
            return false;
        }
        out = static_cast<T>(it->get<int64_t>());
        return true;
    }
    try {
        out = it->get<T>();
        return true;
    } catch (const nlohmann::json::exception&) {
        engine::Log::Error("DeviceInfo :: ", where, ": field \"", field, "\" has the wrong type; default kept");
        return false;
    }
}

// The size test must come first: the subtraction is unsigned and would wrap for a text shorter
// than the suffix.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void DeviceInfo::Configure(const nlohmann::json& section, const std::string& where) {
    if (section.is_null()) return;
    if (!section.is_object()) {
        engine::Log::Error("DeviceInfo :: ", where, ": \"device\" must be an object; defaults kept");
        return;
    }
    Vexolin::HyperCasual::ReportUnknownFields(section, "device",
                                              {"packageIdentifier", "tablet", "systemMemoryMB", "installedPackages",
                                               "hmsOnly", "region", "whitelisted"},
                                              where);
    Read(section, "packageIdentifier", where, packageIdentifier_);
    // Read through a plain bool so that tablet_ stays empty when the field gives no answer, and
    // IsTablet goes on to the screen test.
    bool tablet = false;
    if (Read(section, "tablet", where, tablet)) tablet_ = tablet;
    Read(section, "systemMemoryMB", where, systemMemoryMB_);
    Read(section, "installedPackages", where, installedPackages_);
    Read(section, "hmsOnly", where, hmsOnly_);
    Read(section, "region", where, region_);
    Read(section, "whitelisted", where, whitelisted_);
}

Storefront DeviceInfo::storefront() const {
    return EndsWith(packageIdentifier_, ".huawei") ? Storefront::HuaweiAppGallery : Storefront::GooglePlayStore;
}

bool DeviceInfo::IsTablet() const {
    if (tablet_) return *tablet_;
    // With no engine running there is no screen to measure, so the answer is false.
    if (!engine::Engine::HasCurrent()) return false;
    glm::ivec2 s = engine::Engine::Current().screenSize();
    const int shortSide = std::min(s.x, s.y), longSide = std::max(s.x, s.y);
    // A 1200 x 1920 screen gives 0.625 and counts as a tablet; 1080 x 1920 gives 0.5625 and does
    // not. The test for a long side above 0 keeps a 0 x 0 screen from passing as 0 >= 0.
    return longSide > 0 && static_cast<float>(shortSide) >= 0.6f * static_cast<float>(longSide);
}

int DeviceInfo::SystemMemoryMB() const {
    if (systemMemoryMB_ > 0) return systemMemoryMB_;
    const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf gives -1 when it cannot tell; the caller then gets 0, meaning unknown.
    if (pages <= 0 || pageSize <= 0) return 0;
    // 2097152 pages of 4096 bytes give 8192 MB. The product is formed in long long, since the byte
    // count would not fit an int.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

bool DeviceInfo::IsPackageInstalled(const std::string& package) const {
    return std::find(installedPackages_.begin(), installedPackages_.end(), package) != installedPackages_.end();
}

std::string DeviceInfo::region() const {
    // A configured region is returned as written, without the upper-casing applied to the locale's
    // code.
    if (!region_.empty()) return region_;
    // LANG looks like "de_DE.UTF-8": the two letters after the underscore.
    if (const char* lang = std::getenv("LANG")) {
        std::string l = lang;
        size_t u = l.find('_');
        // The bounds test guarantees two characters after the underscore. "de_at" gives "AT";
        // "C.UTF-8" has no underscore and ends at the fallback.
        if (u != std::string::npos && u + 2 < l.size() && std::isalpha(static_cast<unsigned char>(l[u + 1])) &&
            std::isalpha(static_cast<unsigned char>(l[u + 2]))) {
            std::string code = l.substr(u + 1, 2);
            for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return code;
        }
    }
    return "US";
}

}  // namespace Ostrivel
