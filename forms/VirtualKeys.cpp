// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/VirtualKeys.h"

#include <Qt>

#include "dialer/KeyCodes.h"

int VirtualKeyFromQt(int qtKey)
{
    // Letters and digits share their codes; the rest must be translated, or
    // a "." (Qt code 46) would be taken for Delete.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return dialer::vk::Return;
    case Qt::Key_Escape: return dialer::vk::Escape;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return dialer::vk::Up;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return dialer::vk::Down;
    case Qt::Key_Delete: return dialer::vk::Delete;
    default: return 0;
    }
}
