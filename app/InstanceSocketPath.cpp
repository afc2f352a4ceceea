// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstanceSocketPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace instance {

namespace {

constexpr const char* kSocketName = "kalvoro.socket";

// A real folder (not a link to one) that belongs to us and that nobody else may enter.
bool IsPrivateFolder(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::string InstanceSocketPath(const char* runtimeDir, const std::string& tempDir)
{
    if (runtimeDir != nullptr && runtimeDir[0] == '/' && IsPrivateFolder(runtimeDir))
        return std::string(runtimeDir) + "/" + kSocketName;
    if (tempDir.empty() || tempDir[0] != '/')
        return {};
    const std::string folder = tempDir + "/kalvoro-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // One that was there already is used only if it is ours and private.
    if (!IsPrivateFolder(folder))
        return {};
    return folder + "/" + kSocketName;
}

}  // namespace instance
