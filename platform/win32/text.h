#pragma once
// UTF-8 (the core's text) <-> UTF-16 (the wide Win32 API).
#include <string>

namespace platform::win32 {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);
std::string narrow(const wchar_t* utf16);

// The system's text for an error code (FormatMessageW), without the trailing line break. Its
// inserts (the "%1" of "%1 is not a valid Win32 application") are filled with `subject`, the
// file or thing the failed call was about, so that no user ever sees a bare placeholder.
std::string systemMessage(unsigned long code, const std::string& subject);
// The last part of a Windows path: the name a system text puts in its insert.
std::string fileNameOf(const std::string& path);

}  // namespace platform::win32
