// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The virtual key codes that FormKeyDown tests. Named apart from <windows.h>'s
// VK_ macros, which would otherwise rewrite these names wherever both are seen.
namespace dialer::vk {
inline constexpr int Escape = 27;
inline constexpr int Return = 13;
inline constexpr int Delete = 46;
inline constexpr int Up = 38;
inline constexpr int Down = 40;
// Opens the Settings dialog: a key the dialer's own keys leave free.
inline constexpr int F2 = 113;
}  // namespace dialer::vk
