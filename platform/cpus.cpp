/*
 * Turns the texts in which a control group states its CPU quota into a number of processors, and
 * bounds an affinity count by it. Both quota readers parse through wholeNumber and divide in
 * ratio, where garbled, zero or negative values become no quota.
 */
#include "platform/cpus.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace patch::platform {

namespace {

std::string_view trimmed(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A whole decimal number filling all of `s` (after trimming).
std::optional<long long> wholeNumber(std::string_view s)
{
    s = trimmed(s);
    long long value = 0;
    // from_chars takes a minus sign, so "-1" parses here and is turned down later by ratio; a
    // number too large for long long comes back as an error.
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || error != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

std::optional<double> ratio(std::optional<long long> quota, std::optional<long long> period)
{
    if (!quota || !period || *quota <= 0 || *period <= 0)
        return std::nullopt;
    return static_cast<double>(*quota) / static_cast<double>(*period);
}

}  // namespace

std::optional<double> quotaFromCpuMax(std::string_view text)
{
    text = trimmed(text);
    const std::size_t gap = text.find(' ');
    const std::string_view quota = text.substr(0, gap);
    // The period may be left out; the kernel's default is 100000.
    const std::string_view period = gap == std::string_view::npos ? std::string_view("100000") : text.substr(gap + 1);
    if (quota == "max")
        return std::nullopt;
    return ratio(wholeNumber(quota), wholeNumber(period));
}

std::optional<double> quotaFromCfs(std::string_view quotaUs, std::string_view periodUs)
{
    return ratio(wholeNumber(quotaUs), wholeNumber(periodUs));
}

int processorsWithin(int affinity, std::optional<double> quota)
{
    int n = std::max(1, affinity);
    // Taking off 1e-9 keeps a quotient a hair above 2 from rounding up to 3, while 1.5 still gives
    // 2. The cap of 1e6 keeps the cast within int.
    if (quota && std::isfinite(*quota) && *quota > 0)
        n = std::min(n, static_cast<int>(std::min(1e6, std::ceil(*quota - 1e-9))));
    // A quota below 1e-9 rounds up to 0 above, hence the second floor.
    return std::max(1, n);
}

}  // namespace patch::platform
