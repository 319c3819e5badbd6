/*
 * Turns a POSIX locale name into a date field order and separator, and keeps one culture for the
 * whole program. The name is cut into language and region, matched against fixed language groups,
 * and falls back to the invariant culture.
 */
#include "game/util/DateCulture.h"

#include <string>

namespace {
DateCulture g_current;
}

DateCulture DateCulture::FromLocaleName(std::string_view name) {
    // "de_DE.UTF-8@euro" -> language "de", region "DE".
    std::string_view base = name.substr(0, name.find_first_of(".@"));
    // Without an underscore, find gives npos and the whole base becomes the language, so "C"
    // matches no group.
    std::string_view language = base.substr(0, base.find('_'));
    std::string_view region = base.find('_') == std::string_view::npos ? std::string_view{} : base.substr(base.find('_') + 1);

    if (language == "en") {
        // Only English depends on the region: "en" and "en_US" put the month first.
        if (region == "US" || region.empty()) return {Order::MonthDayYear, '/'};
        return {Order::DayMonthYear, '/'};  // en_GB, en_AU, en_IN ...
    }
    if (language == "de" || language == "ru" || language == "pl" || language == "cs" || language == "fi" ||
        language == "nb" || language == "da" || language == "tr" || language == "uk")
        return {Order::DayMonthYear, '.'};
    if (language == "fr" || language == "es" || language == "it" || language == "pt" || language == "el")
        return {Order::DayMonthYear, '/'};
    if (language == "nl") return {Order::DayMonthYear, '-'};
    if (language == "ko" || language == "hu") return {Order::YearMonthDay, '.'};
    if (language == "ja" || language == "zh") return {Order::YearMonthDay, '/'};
    if (language == "sv" || language == "lt") return {Order::YearMonthDay, '-'};
    return Invariant();
}

// The reference is to the shared value, so a later SetCurrent shows through it.
const DateCulture& DateCulture::Current() { return g_current; }
void DateCulture::SetCurrent(const DateCulture& culture) { g_current = culture; }
