// SPDX-License-Identifier: GPL-3.0-or-later
#include "SoundServer.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace soundtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* serverName(ServerKind kind)
{
    return kind == ServerKind::PulseAudio ? "PulseAudio" : "PipeWire";
}

std::string findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const fs::path candidate = fs::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

SoundServer::SoundServer(ServerKind kind, fs::path root)
    : kind_(kind), root_(std::move(root)), runtime_(root_ / "run"), log_(root_ / "server.log")
{
    // The most verbose log is written by the server's main thread, which also
    // answers our stream's requests: on a disk file a journal commit can hold it
    // long enough to run the stream dry. In memory it cannot.
    if (fs::is_directory("/dev/shm"))
        log_ = fs::path("/dev/shm") / ("kalvoro-" + root_.filename().string() + ".log");
    fs::remove(log_);
    fs::remove_all(root_);
    fs::create_directories(runtime_ / "pulse");
    fs::create_directories(root_ / "home");
    fs::permissions(runtime_, fs::perms::owner_all);
    std::ofstream(root_ / "home" / "client.conf") << "autospawn = no\n";
}

SoundServer::~SoundServer()
{
    keepAwake_.stop(SIGTERM, 500ms);
    server_.stop(SIGTERM, 2000ms);
    if (log_.parent_path() != root_) {
        // Kept beside the rest for a look, if the folder is kept.
        std::error_code ec;
        fs::copy_file(log_, root_ / "server.log", fs::copy_options::overwrite_existing, ec);
        fs::remove(log_, ec);
    }
}

std::string SoundServer::address() const
{
    return "unix:" + (runtime_ / "pulse" / "native").string();
}

std::vector<std::string> SoundServer::clientEnvironment() const
{
    return {"PATH=/usr/bin:/bin",
            "HOME=" + (root_ / "home").string(),
            "XDG_RUNTIME_DIR=" + runtime_.string(),
            "PULSE_RUNTIME_PATH=" + (runtime_ / "pulse").string(),
            "PULSE_SERVER=" + address(),
            "LANG=C"};
}

void SoundServer::useForThisProcess() const
{
    setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    setenv("PULSE_SERVER", address().c_str(), 1);
    // libpulse would otherwise read the user's client.conf and cookie.
    setenv("PULSE_CLIENTCONFIG", (root_ / "home" / "client.conf").c_str(), 1);
    setenv("PULSE_COOKIE", (root_ / "home" / "cookie").c_str(), 1);
}

int SoundServer::pactl(const std::vector<std::string>& args, std::string* output) const
{
    ChildOptions options;
    options.argv = {findProgram("pactl")};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.env = clientEnvironment();
    return ChildProcess::run(options, 5s, output);
}

bool SoundServer::start()
{
    keepAwake_.stop(SIGKILL, 0ms);
    server_.stop(SIGKILL, 0ms);
    fs::remove(runtime_ / "pulse" / "native");
    fs::remove(runtime_ / "pulse" / "pid");
    why_.clear();
    for (const char* program : {"pactl", "pacat", "parec"}) {
        if (findProgram(program).empty()) {
            why_ = std::string(program) + " is not installed (package pulseaudio-utils)";
            return false;
        }
    }
    return kind_ == ServerKind::PulseAudio ? startPulseAudio() : startPipeWire();
}

bool SoundServer::startPulseAudio()
{
    const std::string program = findProgram("pulseaudio");
    if (program.empty()) {
        why_ = "pulseaudio is not installed";
        return false;
    }
    const fs::path script = root_ / "server.pa";
    {
        std::ofstream out(script);
        out << "load-module module-native-protocol-unix auth-anonymous=1 socket="
            << (runtime_ / "pulse" / "native").string() << "\n"
            << "load-module module-null-sink sink_name=" << kSink << " rate=48000 channels=1\n"
            << "set-default-sink " << kSink << "\n";
    }
    ChildOptions options;
    // -n: none of the system's default modules; the script loads ours. The log at
    // the most verbose level is where underruns show.
    options.argv = {program, "--daemonize=no", "--system=false", "-n", "-F", script.string(), "--exit-idle-time=-1",
                    // memfd blocks for a recording client fail in this version and fall back to
                    // copying on the main thread; plain shared memory works everywhere.
                    "--enable-memfd=no", "--use-pid-file=no", "--log-time=1", "--log-target=file:" + log_.string(),
                    "-vvvv"};
    options.env = clientEnvironment();
    options.outputPath = (root_ / "server.out").string();
    server_ = ChildProcess(options);
    return waitUntilAnswering();
}

bool SoundServer::startPipeWire()
{
    for (const char* program : {"pipewire", "pipewire-pulse", "wireplumber", "dbus-run-session"}) {
        if (findProgram(program).empty()) {
            why_ = std::string(program) + " is not installed (packages pipewire pipewire-pulse wireplumber dbus)";
            return false;
        }
    }
    // WirePlumber needs a session bus; all three run inside one private session.
    ChildOptions options;
    options.argv = {findProgram("dbus-run-session"), "--", "/bin/sh", "-c",
                    // The daemon says at its info level when a node of the graph, ours or the
                    // recording's, was too slow for its cycle: the server's own starvation.
                    "PIPEWIRE_DEBUG=pw.node:3 pipewire & sleep 0.3; wireplumber & "
                    "PIPEWIRE_DEBUG=mod.protocol-pulse:3 exec pipewire-pulse"};
    options.env = clientEnvironment();
    options.env.erase(options.env.begin() + 4);  // no PULSE_SERVER for the server itself
    options.outputPath = log_.string();
    server_ = ChildProcess(options);
    if (!waitUntilAnswering())
        return false;
    if (pactl({"load-module", "module-null-sink", std::string("sink_name=") + kSink, "rate=48000", "channels=1"}) !=
            0 ||
        pactl({"set-default-sink", kSink}) != 0) {
        why_ = "PipeWire answers but would not make the null sink";
        return false;
    }
    // The sink appears when the session manager has seen it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    std::string sinks;
    while (std::chrono::steady_clock::now() < deadline) {
        if (pactl({"list", "short", "sinks"}, &sinks) == 0 && sinks.find(kSink) != std::string::npos)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    why_ = "PipeWire never listed the null sink";
    return false;
}

bool SoundServer::waitUntilAnswering()
{
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    std::string info;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!server_.running()) {
            std::ifstream out(root_ / "server.out");
            std::ifstream log(log_);
            why_ = std::string(serverName(kind_)) +
                   " ended at start: " + std::string(std::istreambuf_iterator<char>(out), {}) +
                   std::string(std::istreambuf_iterator<char>(log), {}).substr(0, 2000);
            return false;
        }
        if (fs::exists(runtime_ / "pulse" / "native") && pactl({"info"}, &info) == 0)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    why_ = std::string(serverName(kind_)) + " did not answer within 15 s";
    return false;
}

void SoundServer::kill()
{
    keepAwake_.stop(SIGKILL, 0ms);
    server_.stop(SIGKILL, 1000ms);
}

void SoundServer::pause()
{
    server_.signal(SIGSTOP);
}

void SoundServer::resume()
{
    server_.signal(SIGCONT);
}

void SoundServer::holdSinkAwake()
{
    if (keepAwake_.running())
        return;
    ChildOptions options;
    options.argv = {findProgram("pacat"),
                    "--playback",
                    "--latency-msec=10",
                    "--raw",
                    "--format=s16le",
                    "--rate=48000",
                    "--channels=1",
                    "--stream-name=keep awake",
                    std::string("--device=") + kSink};
    options.env = clientEnvironment();
    options.stdinPath = "/dev/zero";
    keepAwake_ = ChildProcess(options);
}

std::uintmax_t SoundServer::logSize() const
{
    std::error_code ec;
    const auto size = fs::file_size(log_, ec);
    return ec ? 0 : size;
}

std::string SoundServer::logSince(std::uintmax_t offset) const
{
    std::ifstream in(log_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    return std::string(std::istreambuf_iterator<char>(in), {});
}

namespace {

int timesIn(const std::string& log, const std::string& mark)
{
    int found = 0;
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
        ++found;
    return found;
}

}  // namespace

int SoundServer::underrunsSince(std::uintmax_t offset) const
{
    const std::string log = logSince(offset);
    // PipeWire's pulse layer tells the client, and logs that at its info level.
    if (kind_ == ServerKind::PipeWire)
        return timesIn(log, "UNDERFLOW");
    // PulseAudio at -vvvv says when a stream runs dry and when the data that ends
    // it arrives. Either line can be missing: the first for a new stream, the
    // second when the server reads the new data before it handles the last of
    // several writes queued at once after a stall. Whichever shows more counts.
    return std::max(timesIn(log, "underrun of '"), timesIn(log, "end of underrun"));
}

int SoundServer::graphGlitchesSince(std::uintmax_t offset) const
{
    if (kind_ != ServerKind::PipeWire)
        return 0;
    const std::string log = logSince(offset);
    return timesIn(log, "client too slow!") + timesIn(log, "XRun!");
}

}  // namespace soundtest
