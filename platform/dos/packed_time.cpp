// DOS packed times: local time through localtime_r and mktime, clamped to 1980..2107.
#include "platform/dos/packed_time.h"

#include <cstdlib>
#include <string>

namespace platform::dos {

std::uint32_t MakePackedTime(int year, int month, int day, int hour, int minute, int second) {
    std::uint32_t date = std::uint32_t((year - 1980) << 9 | month << 5 | day);
    std::uint32_t time = std::uint32_t(hour << 11 | minute << 5 | second / 2);
    return date << 16 | time;
}

std::uint32_t PackTime(std::time_t t) {
    struct tm tmv {};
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
    // time zone it was worked out in (mktime reads the zone again at every call).
    struct Last {
        std::uint32_t packed = 0;
        std::time_t t = 0;
        bool zoneSet = false;
        std::string zone;
    };
    thread_local Last last;
    const char* zone = std::getenv("TZ");
    if (last.packed == packed && packed != 0 && last.zoneSet == (zone != nullptr) &&
        (zone == nullptr || last.zone == zone)) {
        t = last.t;
        return true;
    }
    struct tm tmv {};
    tmv.tm_year = year - 1900;
    tmv.tm_mon = month - 1;
    tmv.tm_mday = day;
    tmv.tm_hour = hour;
    tmv.tm_min = minute;
    tmv.tm_sec = half * 2;
    tmv.tm_isdst = -1;
    t = mktime(&tmv);
    last.packed = packed;
    last.t = t;
    last.zoneSet = zone != nullptr;
    last.zone = zone != nullptr ? zone : "";
    return true;
}

} // namespace platform::dos
