// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One window per user session: the first start owns a named mutex; a later
// start hands its number to that window with WM_COPYDATA, brings it to the
// front and ends.
#include <windows.h>

#include <optional>
#include <string>

namespace win32 {

// The WM_COPYDATA tag of a number handed over from a second start.
inline constexpr ULONG_PTR kHandOverTag = 0x4B4C5631;  // "KLV1"

class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    // True when this start is the one that serves.
    bool serves() const { return serves_; }
    // Hands the number (display text, possibly none) to the serving window;
    // false when no window took it (none, a hung one, or one that said no).
    static bool HandOver(const std::optional<std::string>& number);

private:
    HANDLE mutex_ = nullptr;
    bool serves_ = false;
};

}  // namespace win32
