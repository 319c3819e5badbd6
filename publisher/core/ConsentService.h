// ConsentService: the player's privacy decisions, as the publisher's consent module keeps them.
//
//   ConsentStatus s = consent.GetConsentStatus(ConsentType::Analytics);
//   changed_ = consent.ConsentStatusChanged.Subscribe(this, &Zephkit::OnConsentStatusChanged);
//
// Statuses are read from a settings file (JSON: {"Analytics": "Granted", ...}, names of
// ConsentType, values Granted / Denied / Unknown). A type the file does not name is Granted: on
// desktop nobody is asked, so the default is the decision a player who accepts would give.
// SetConsentStatus changes a status (as the consent pop-up would), writes the file back when it
// has one, and raises ConsentStatusChanged when anything changed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace Ostrivel {

// A bit set: a status is asked for one type at a time.
enum class ConsentType : uint32_t {
    None = 0,
    PrivacyPolicy = 1,
    Analytics = 2,
    Profiling = 4,
    AdvertisingIdentifier = 8,
    Over16YearsOld = 16,
    All = 31,
};

enum class ConsentStatus { Unknown = 0, Granted = 1, Denied = 2 };

const char* ConsentTypeName(ConsentType type);
const char* ConsentStatusName(ConsentStatus status);
bool IsDecided(ConsentStatus status);

class ConsentService {
public:
    ConsentService();

    // Reads the statuses from `path`; a missing file keeps the defaults (and is written at the
    // first change). Bad content is logged with the file and the field and leaves that default.
    void Load(const std::string& path);
    const std::string& path() const { return path_; }

    // The status of one type; a combination of types answers Unknown unless all of them agree.
    ConsentStatus GetConsentStatus(ConsentType type) const;
    void SetConsentStatus(ConsentType type, ConsentStatus status);

    engine::Event<> ConsentStatusChanged;

private:
    static constexpr int kTypeCount = 5;
    static int IndexOf(ConsentType single);
    bool Save() const;

    std::array<ConsentStatus, kTypeCount> statuses_;
    std::string path_;
};

}  // namespace Ostrivel
