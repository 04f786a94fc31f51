#include "platform/os/System.h"

#include <array>
#include <stdexcept>
#include <utility>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

void* OpenSharedLibrary(const std::string& path) {
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* SharedLibrarySymbol(void* library, const char* name) {
    return dlsym(library, name);
}

void CloseSharedLibrary(void* library) {
    if (library)
        dlclose(library);
}

std::string SharedLibraryError() {
    const char* why = dlerror();
    return why ? why : "not found";
}

bool FileExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

std::string ExecutableFolder() {
#ifdef __EMSCRIPTEN__
    return "/"; // the program and its files sit at the root of the browser's file system
#endif
    std::array<char, 4096> buf{};
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return {};
    const std::string path(buf.data(), static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

long CurrentProcessId() {
    return static_cast<long>(::getpid());
}

tForkedChild::tForkedChild(const std::function<bool(const tSend& send)>& work, unsigned limitSeconds,
                           const std::string& what) {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("no pipe for " + what);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        alarm(limitSeconds);
        const int out = fds[1];
        const tSend send = [out](const void* data, std::size_t size) {
            std::size_t put = 0;
            while (put < size) {
                const ssize_t n = write(out, static_cast<const char*>(data) + put, size - put);
                if (n <= 0)
                    return false;
                put += static_cast<std::size_t>(n);
            }
            return true;
        };
        bool ok = false;
        try {
            ok = work(send);
        } catch (...) {
        }
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        throw std::runtime_error("no process for " + what);
    }
    FPid = pid;
    FFd = fds[0];
}

tForkedChild::tForkedChild(tForkedChild&& other) noexcept
    : FPid(std::exchange(other.FPid, -1)), FFd(std::exchange(other.FFd, -1)) {}

tForkedChild& tForkedChild::operator=(tForkedChild&& other) noexcept {
    if (this != &other) {
        Wait();
        FPid = std::exchange(other.FPid, -1);
        FFd = std::exchange(other.FFd, -1);
    }
    return *this;
}

tForkedChild::~tForkedChild() {
    Wait();
}

bool tForkedChild::Receive(void* to, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = FFd < 0 ? -1 : read(FFd, static_cast<char*>(to) + got, size - got);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

void tForkedChild::Wait() {
    if (FFd >= 0)
        close(FFd);
    FFd = -1;
    if (FPid > 0) {
        int status = 0;
        waitpid(FPid, &status, 0);
    }
    FPid = -1;
}
