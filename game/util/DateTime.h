// DateTime: a calendar date and a time of day, as the date helpers of StaticMethod read and write
// them. No time zone: the values are the device's local time, as written.
#pragma once

struct DateTime {
    int year = 1;
    int month = 1;   // 1..12
    int day = 1;     // 1..days in the month
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..59

    static bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
    static int DaysInMonth(int year, int month);
    // True when every field is in its range (year 1..9999, as the formats can write it).
    bool IsValid() const;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};
