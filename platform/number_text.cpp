#include "platform/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

// value = d1.d2d3... x 10^exponent, with `digits` holding d1 d2 d3 ...
struct Decimal {
    std::string digits;
    int exponent = 0;
};

std::string scientific(const Decimal& d) {
    std::string s(1, d.digits[0]);
    if (d.digits.size() > 1) s += "." + d.digits.substr(1);
    const int magnitude = std::abs(d.exponent);
    s += d.exponent < 0 ? "e-" : "e+";
    if (magnitude < 10) s += '0';
    return s + std::to_string(magnitude);
}

// `value` is the number itself: where fixed notation pads the digits with zeros, every text of that
// length reads back as the value, and of those the value's own digits are the nearest.
std::string fixed(const Decimal& d, double value) {
    const int n = static_cast<int>(d.digits.size());
    if (d.exponent >= n - 1) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return buf;
    }
    if (d.exponent >= 0) {
        const auto point = static_cast<std::size_t>(d.exponent + 1);
        return d.digits.substr(0, point) + "." + d.digits.substr(point);
    }
    return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
}

// The value to `precision` significant digits, correctly rounded.
Decimal rounded(double value, int precision) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
    Decimal d;
    const char* p = buf;
    for (; *p != 'e'; ++p)
        if (*p != '.') d.digits += *p;
    d.exponent = std::atoi(p + 1);
    return d;
}

// The next number of as many digits above (step +1) or below (step -1).
Decimal neighbour(Decimal d, int step) {
    std::string& s = d.digits;
    std::size_t i = s.size();
    if (step > 0) {
        while (i > 0 && s[i - 1] == '9') s[--i] = '0';
        if (i == 0) {  // 99.9 -> 100
            s.insert(s.begin(), '1');
            s.pop_back();
            ++d.exponent;
        } else {
            ++s[i - 1];
        }
    } else {
        while (i > 0 && s[i - 1] == '0') s[--i] = '9';
        if (i == 0) return d;  // all zeros: no such number
        --s[i - 1];
        if (s[0] == '0') {  // 100 -> 99.9
            s.erase(s.begin());
            s.push_back('9');
            --d.exponent;
        }
    }
    return d;
}

template <typename Float>
Float parse(const std::string& text);
template <>
double parse<double>(const std::string& text) { return std::strtod(text.c_str(), nullptr); }
template <>
float parse<float>(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

template <typename Float>
std::string shortest(Float value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    const std::string sign = std::signbit(value) ? "-" : "";
    if (value == 0) return sign + "0";
    const Float magnitude = std::fabs(value);
    Decimal found;
    for (int precision = 1; precision <= 17 && found.digits.empty(); ++precision) {
        const Decimal nearest = rounded(static_cast<double>(magnitude), precision);
        if (parse<Float>(scientific(nearest)) == magnitude) {
            found = nearest;
            break;
        }
        // Where the numbers that read back as the value lie lopsided around it (just above a power
        // of two), the nearest digits may fall outside them and the next ones on the other side not.
        for (int step : {-1, 1}) {
            const Decimal other = neighbour(nearest, step);
            if (!other.digits.empty() && other.digits[0] != '0' && parse<Float>(scientific(other)) == magnitude) {
                found = other;
                break;
            }
        }
    }
    while (found.digits.size() > 1 && found.digits.back() == '0') found.digits.pop_back();
    const std::string f = fixed(found, static_cast<double>(magnitude)), s = scientific(found);
    return sign + (f.size() <= s.size() ? f : s);
}

}  // namespace

std::string shortestText(double value) { return shortest(value); }
std::string shortestText(float value) { return shortest(value); }

}  // namespace platform
