/*
 * Formats the device's local time as a date unless setToday() has stored a function, which then
 * answers every call.
 */
#include "LocalDate.h"

#include <ctime>

namespace {

std::function<std::string()>& replacement() {
    static std::function<std::string()> today;
    return today;
}

}  // namespace

std::string LocalDate::today() {
    if (replacement()) return replacement()();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Ten characters and the closing NUL take 11 bytes.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

void LocalDate::setToday(std::function<std::string()> today) {
    replacement() = std::move(today);
}
