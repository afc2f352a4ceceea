// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/WavTone.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace win32 {

namespace {

std::uint32_t Le32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint16_t Le16(const unsigned char* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

}  // namespace

bool ReadWavTone(const std::wstring& path, WavTone& tone)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    if (!in)
        return false;
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    int channels = 0, bits = 0, rate = 0;
    const unsigned char* data = nullptr;
    std::size_t dataSize = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = Le32(&bytes[at + 4]);
        const std::size_t body = at + 8;
        const std::size_t available = bytes.size() - body;
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16 && available >= 16) {
            if (Le16(&bytes[body]) != 1)  // PCM only
                return false;
            channels = Le16(&bytes[body + 2]);
            rate = int(Le32(&bytes[body + 4]));
            bits = Le16(&bytes[body + 14]);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            data = &bytes[body];
            dataSize = size < available ? size : available;
        }
        at = body + size + (size & 1);
    }
    if (data == nullptr || (channels != 1 && channels != 2) || (bits != 8 && bits != 16) || rate <= 0)
        return false;
    const std::size_t frameBytes = std::size_t(channels) * (bits / 8);
    const std::size_t frames = dataSize / frameBytes;
    tone.rate = rate;
    tone.samples.assign(frames, 0.0f);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
            const unsigned char* s = data + f * frameBytes + std::size_t(c) * (bits / 8);
            sum += bits == 16 ? float(std::int16_t(Le16(s))) / 32768.0f : (float(*s) - 128.0f) / 128.0f;
        }
        tone.samples[f] = sum / float(channels);
    }
    return true;
}

}  // namespace win32
