// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/Keyer.h"
#include "radio/RigctldKeyer.h"
#include "radio/SerialLineKeyer.h"

#ifdef KALVORO_HAMLIB
#include "radio/HamlibKeyer.h"
#endif

namespace radio {

// Builds the keyer for settings.method and leaves open() to the caller. As why is cleared first,
// null with an empty why means there is no method to key by, and null with a text means this build
// lacks it. Hamlib and Cm108 share one class, which reads the method itself.
std::unique_ptr<Keyer> MakeKeyer(const PttSettings& settings, std::string& why)
{
    why.clear();
    switch (settings.method) {
    case PttMethod::None: return nullptr;
    case PttMethod::Rigctld: return std::make_unique<RigctldKeyer>(settings.port);
    case PttMethod::Rts: return std::make_unique<SerialLineKeyer>(settings.port, SerialLine::Rts, settings.invert);
    case PttMethod::Dtr: return std::make_unique<SerialLineKeyer>(settings.port, SerialLine::Dtr, settings.invert);
    case PttMethod::Hamlib:
    case PttMethod::Cm108:
#ifdef KALVORO_HAMLIB
        return std::make_unique<HamlibKeyer>(settings);
#else
        why = "this build has no Hamlib: key through rigctld or a serial line";
        return nullptr;
#endif
    }
    return nullptr;
}

}  // namespace radio
