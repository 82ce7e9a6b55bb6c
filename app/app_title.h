#pragma once
namespace app {
// The application's title: the caption of its message boxes.
inline constexpr const char* kAppTitle = "Tavimo";
}
