#pragma once
// UTF-8 (the core's text) <-> UTF-16 (the wide Win32 API).
#include <string>

namespace platform::win32 {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);
std::string narrow(const wchar_t* utf16);

// The system's text for an error code (FormatMessageW), without the trailing line break.
std::string systemMessage(unsigned long code);

}  // namespace platform::win32
