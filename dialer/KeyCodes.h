#pragma once
// The virtual key codes that FormKeyDown tests.
namespace dialer {
inline constexpr int VK_ESCAPE = 27;
inline constexpr int VK_RETURN = 13;
inline constexpr int VK_DELETE = 46;
inline constexpr int VK_UP = 38;
inline constexpr int VK_DOWN = 40;
}  // namespace dialer
