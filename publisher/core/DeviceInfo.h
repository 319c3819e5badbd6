// DeviceInfo: what the publisher layer asks about the device it runs on.
//
// On desktop every answer can be set in the sandbox settings' "device" section (see
// docs/sdk.md); unset answers come from the machine: the tablet test from the screen's shape,
// the memory from the operating system.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Ostrivel {

// Where the app was installed from, by its package identifier.
enum class Storefront { GooglePlayStore = 0, HuaweiAppGallery = 1 };

class DeviceInfo {
public:
    // Reads the "device" section; `where` names it in error lines.
    void Configure(const nlohmann::json& section, const std::string& where);

    const std::string& packageIdentifier() const { return packageIdentifier_; }
    Storefront storefront() const;
    // A set answer, else: the screen's short side is at least 0.6 of its long side (tablets are
    // 4:3 to 16:10; phones are narrower).
    bool IsTablet() const;
    int SystemMemoryMB() const;
    // Whether the package manager would give a launch intent for the package.
    bool IsPackageInstalled(const std::string& package) const;
    bool hmsOnly() const { return hmsOnly_; }
    // Two-letter country code: the set one, else from the locale (LANG), else "US".
    std::string region() const;
    bool whitelisted() const { return whitelisted_; }

    void SetPackageIdentifier(std::string id) { packageIdentifier_ = std::move(id); }
    void SetTablet(std::optional<bool> tablet) { tablet_ = tablet; }
    void SetInstalledPackages(std::vector<std::string> packages) { installedPackages_ = std::move(packages); }
    void SetHmsOnly(bool on) { hmsOnly_ = on; }
    void SetSystemMemoryMB(int mb) { systemMemoryMB_ = mb; }

private:
    std::string packageIdentifier_ = "com.vexolin.stampede";
    std::optional<bool> tablet_;
    int systemMemoryMB_ = 0;  // 0: ask the system
    std::vector<std::string> installedPackages_;
    bool hmsOnly_ = false;
    std::string region_;
    bool whitelisted_ = false;
};

}  // namespace Ostrivel
