// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/WasapiDevices.h"

#include <windows.h>

#include <mmdeviceapi.h>

#include "win32/Text.h"

namespace win32 {

namespace {

// PKEY_Device_FriendlyName, spelled out: the import library lacks it.
constexpr PROPERTYKEY kFriendlyName = {{0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}},
                                       14};

// Releases its COM pointer at the end of the scope, so each `continue` below cleans up too. It
// must not be copied: both copies would release the same reference.
template <class T>
struct Released {
    T* p = nullptr;
    ~Released()
    {
        if (p)
            p->Release();
    }
};

}  // namespace

// No value means the listing itself failed; an empty vector means it worked but found no active
// output device.
std::optional<std::vector<platform::OutputDevice>> ListWasapiDevices()
{
    // This fails if the thread already uses COM in another mode; COM still works then, but
    // CoUninitialize must not be called for it.
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    std::optional<std::vector<platform::OutputDevice>> result;
    {
        // These live in an inner block so that they are released before CoUninitialize.
        Released<IMMDeviceEnumerator> enumerator;
        Released<IMMDeviceCollection> collection;
        UINT count = 0;
        if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                       reinterpret_cast<void**>(&enumerator.p))) &&
            SUCCEEDED(enumerator.p->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &collection.p)) &&
            SUCCEEDED(collection.p->GetCount(&count))) {
            result.emplace();
            for (UINT i = 0; i < count; ++i) {
                Released<IMMDevice> device;
                // A device that cannot be read is skipped, without failing the whole list.
                if (FAILED(collection.p->Item(i, &device.p)))
                    continue;
                LPWSTR id = nullptr;
                if (FAILED(device.p->GetId(&id)))
                    continue;
                platform::OutputDevice entry{Narrow(id), {}};
                // GetId allocates the string and the caller must free it; entry already holds a
                // converted copy.
                CoTaskMemFree(id);
                Released<IPropertyStore> properties;
                if (SUCCEEDED(device.p->OpenPropertyStore(STGM_READ, &properties.p))) {
                    PROPVARIANT name;
                    PropVariantInit(&name);
                    // If the name cannot be read, the device is still listed, with an empty
                    // description.
                    if (SUCCEEDED(properties.p->GetValue(kFriendlyName, &name)) && name.vt == VT_LPWSTR)
                        entry.description = Narrow(name.pwszVal);
                    PropVariantClear(&name);
                }
                result->push_back(std::move(entry));
            }
        }
    }
    if (com)
        CoUninitialize();
    return result;
}

}  // namespace win32
