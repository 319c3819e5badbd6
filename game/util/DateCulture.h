// DateCulture: how the device writes a date (field order and separator), for StaticMethod::ToDate.
//
//   DateCulture::SetCurrent(DateCulture::FromLocaleName("de_DE"));   // 07.03.2021
//   auto date = StaticMethod::ToDate("07.03.2021 14:05");
//
// The app sets the current culture once at start from the platform's locale (LC_TIME, LC_ALL or
// LANG on the desktop); it defaults to the invariant culture (month/day/year with slashes).
// Formatting for storage and display never depends on it (StaticMethod::ToDateString).
#pragma once

#include <string_view>

struct DateCulture {
    enum class Order { MonthDayYear, DayMonthYear, YearMonthDay };

    Order order = Order::MonthDayYear;
    char separator = '/';

    static DateCulture Invariant() { return {}; }
    // A culture for a POSIX locale name such as "de_DE.UTF-8", "en_US", "ko_KR" or "C";
    // unknown names give the invariant culture.
    static DateCulture FromLocaleName(std::string_view name);

    static const DateCulture& Current();
    static void SetCurrent(const DateCulture& culture);
};
