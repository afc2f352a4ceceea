// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh folder under the system's temporary folder, removed with its files
// (immutable marks cleared first) when the test ends. Paths are UTF-8 text, as
// the program's own are, on Windows as well.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

// A UTF-8 path as the standard library takes it, whatever the system's code page.
inline std::filesystem::path PathOf(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

class TempDir {
public:
    explicit TempDir(const std::filesystem::path& base = std::filesystem::temp_directory_path())
    {
        std::random_device seed;
        std::mt19937 random(seed());
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate = base / ("kalvoro-mem-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) {
                const std::u8string utf8 = candidate.u8string();
                path_.assign(utf8.begin(), utf8.end());
                return;
            }
        }
        throw std::runtime_error("cannot make a temporary folder");
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir()
    {
#ifndef _WIN32
        const std::string cmd = "chattr -R -i '" + path_ + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) {}
#endif
        std::error_code ec;
        std::filesystem::remove_all(PathOf(path_), ec);
    }

    const std::string& path() const
    {
        return path_;
    }
    std::string file(const std::string& name) const
    {
        return path_ + "/" + name;
    }

private:
    std::string path_;
};

inline std::optional<std::string> ReadBytes(const std::string& path)
{
    std::ifstream in(PathOf(path), std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// The names of the files a test left in a folder, other than the lock file
// that Windows updates keep beside a file (POSIX systems keep theirs in the
// user's runtime folder).
inline std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PathOf(folder))) {
        const std::u8string name = entry.path().filename().u8string();
        std::string utf8(name.begin(), name.end());
#ifdef _WIN32
        if (utf8.size() > 6 && utf8.front() == '.' && utf8.ends_with(".lock"))
            continue;
#endif
        names.push_back(std::move(utf8));
    }
    return names;
}
