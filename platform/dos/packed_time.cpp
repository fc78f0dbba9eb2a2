// DOS packed times: local time through localtime_r and mktime, clamped to 1980..2107.
#include "platform/dos/packed_time.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

namespace platform::dos {

// Converts between host time and a 32-bit value whose fields run from year down to half seconds,
// so later times are larger unsigned numbers. The packing here shifts its arguments unchecked, and
// one out of range would spill into its neighbours; PackTime therefore clamps the year first.
// UnpackTime goes the other way and tests the fields before mktime, which would otherwise turn 31
// April into 1 May.
std::uint32_t MakePackedTime(int year, int month, int day, int hour, int minute, int second) {
    std::uint32_t date = std::uint32_t((year - 1980) << 9 | month << 5 | day);
    std::uint32_t time = std::uint32_t(hour << 11 | minute << 5 | second / 2);
    return date << 16 | time;
}

std::uint32_t PackTime(std::time_t t) {
    struct tm tmv {};
    // With no broken-down time to take a year from, the sign of t picks the end of the range.
    if (!localtime_r(&t, &tmv))
        return t < 0 ? PackedTimeMin : PackedTimeMax;
    int year = tmv.tm_year + 1900;
    if (year < 1980)
        return PackedTimeMin;
    if (year > 2107)
        return PackedTimeMax;
    int sec = tmv.tm_sec > 59 ? 59 : tmv.tm_sec; // a leap second counts as 59
    return MakePackedTime(year, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, sec);
}

namespace {

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return std::int64_t(era) * 146097 + dayOfEra - 719468;
}

// The host's count of a local time. Where the zone's offset from UTC holds for a day either
// side, the time is there once and the answer follows from the offset. Near a change of the
// offset (a time the change skips or repeats) mktime settles it. Unlike mktime, this does not
// look at the zone's file again at every call when TZ is unset (as localtime_r does not).
std::time_t LocalToUnix(int year, int month, int day, int hour, int minute, int second) {
    const std::int64_t wall =
        DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
    struct tm near {}, found {}, before {}, after {};
    const std::time_t asUtc = static_cast<std::time_t>(wall);
    if (localtime_r(&asUtc, &near) != nullptr) {
        const std::time_t guess = static_cast<std::time_t>(wall - near.tm_gmtoff);
        const std::time_t dayBefore = guess - 86400, dayAfter = guess + 86400;
        if (localtime_r(&guess, &found) != nullptr && localtime_r(&dayBefore, &before) != nullptr &&
            localtime_r(&dayAfter, &after) != nullptr && found.tm_gmtoff == near.tm_gmtoff &&
            before.tm_gmtoff == found.tm_gmtoff && after.tm_gmtoff == found.tm_gmtoff &&
            found.tm_year == year - 1900 && found.tm_mon == month - 1 && found.tm_mday == day &&
            found.tm_hour == hour && found.tm_min == minute && found.tm_sec == second)
            return guess;
    }
    struct tm tmv {};
    tmv.tm_year = year - 1900;
    tmv.tm_mon = month - 1;
    tmv.tm_mday = day;
    tmv.tm_hour = hour;
    tmv.tm_min = minute;
    tmv.tm_sec = second;
    tmv.tm_isdst = -1;
    return mktime(&tmv);
}

} // namespace

bool UnpackTime(std::uint32_t packed, std::time_t& t) {
    unsigned date = packed >> 16, time = packed & 0xFFFF;
    int year = 1980 + int(date >> 9), month = int(date >> 5 & 15), day = int(date & 31);
    int hour = int(time >> 11), minute = int(time >> 5 & 63), half = int(time & 31);
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || hour >= 24 || minute >= 60 || half >= 30 || day < 1)
        return false;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int monthDays = days[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > monthDays)
        return false;
    // The files of a copy often share their time: the last one worked out is kept, with the
    // time zone it was worked out in.
    struct Last {
        std::uint32_t packed = 0;
        std::time_t t = 0;
        bool known = false; // a zone was taken in (tzset) at least once
        bool zoneSet = false;
        std::string zone;
    };
    thread_local Last last;
    const char* zone = std::getenv("TZ");
    const bool sameZone =
        last.known && last.zoneSet == (zone != nullptr) && (zone == nullptr || last.zone == zone);
    if (sameZone && last.packed == packed && packed != 0) {
        t = last.t;
        return true;
    }
    if (!sameZone) {
        ::tzset(); // the conversions below take the zone in only when told to
        last.known = true;
        last.zoneSet = zone != nullptr;
        last.zone = zone != nullptr ? zone : "";
    }
    t = LocalToUnix(year, month, day, hour, minute, half * 2);
    last.packed = packed;
    last.t = t;
    return true;
}

} // namespace platform::dos
