// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/HamlibKeyer.h"

#include <hamlib/rig.h>

namespace radio {

namespace {

std::string hamlibWhy(int code)
{
    // rigerror2 is the error's own text; rigerror adds Hamlib's last debug lines.
    const char* text = rigerror2(code);
    std::string why = text ? text : "error " + std::to_string(code);
    // Hamlib's text may end with a line break and a trace.
    if (const std::size_t end = why.find('\n'); end != std::string::npos)
        why.erase(end);
    return why;
}

bool setConf(RIG* rig, const char* name, const std::string& value)
{
    const token_t token = rig_token_lookup(rig, name);
    return token != RIG_CONF_END && rig_set_conf(rig, token, value.c_str()) == RIG_OK;
}

}  // namespace

HamlibKeyer::HamlibKeyer(const PttSettings& settings) : settings_(settings)
{}

HamlibKeyer::~HamlibKeyer()
{
    if (rig_ != nullptr) {
        if (open_)
            rig_close(rig_);
        rig_cleanup(rig_);
    }
}

std::string HamlibKeyer::open()
{
    // Hamlib reports on stderr by default; we say what failed ourselves.
    rig_set_debug(RIG_DEBUG_NONE);
    const bool cm108 = settings_.method == PttMethod::Cm108;
    const rig_model_t model = cm108 ? RIG_MODEL_DUMMY : static_cast<rig_model_t>(settings_.rigModel);
    rig_ = rig_init(model);
    if (rig_ == nullptr)
        return "Hamlib knows no rig model " + std::to_string(settings_.rigModel);
    bool configured = true;
    if (cm108) {
        configured = setConf(rig_, "ptt_type", "CM108") && setConf(rig_, "ptt_pathname", settings_.port) &&
                     setConf(rig_, "ptt_bitnum", std::to_string(settings_.gpio - 1));
    } else {
        // Keyed by CAT command: the rig's own transmit command, whatever else
        // the model would key by.
        configured = setConf(rig_, "rig_pathname", settings_.port) && setConf(rig_, "ptt_type", "RIG");
    }
    if (!configured)
        return "Hamlib does not take the port " + settings_.port;
    if (const int code = rig_open(rig_); code != RIG_OK)
        return "Hamlib cannot open " + settings_.port + ": " + hamlibWhy(code);
    open_ = true;
    return {};
}

std::string HamlibKeyer::set(bool keyed)
{
    if (!open_)
        return "Hamlib has not opened " + settings_.port;
    const int code = rig_set_ptt(rig_, RIG_VFO_CURR, keyed ? RIG_PTT_ON : RIG_PTT_OFF);
    if (code != RIG_OK)
        return "Hamlib on " + settings_.port + ": " + hamlibWhy(code);
    return {};
}

}  // namespace radio
