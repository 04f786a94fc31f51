/** @file The few things the game asks of the operating system outside SDL: libraries loaded at run
 *  time, the program's own folder, the process number, and copies of the running process. */
#pragma once

#include <cstddef>
#include <functional>
#include <string>

/// A shared library opened at run time; null when it could not be. LoadError says why.
void* OpenSharedLibrary(const std::string& path);
/// The entry point of that name in an open library, or null.
void* SharedLibrarySymbol(void* library, const char* name);
void CloseSharedLibrary(void* library);
/// Why the last OpenSharedLibrary failed ("not found" when the system does not say).
std::string SharedLibraryError();

/// True when path names an existing file (of any kind).
bool FileExists(const std::string& path);

/// The folder of the running program with a trailing '/', or empty where the system cannot tell.
std::string ExecutableFolder();

/// This process's number, for names of scratch folders no other process uses.
long CurrentProcessId();

/// A copy of the running process (fork) doing one piece of work and sending its answer back through
/// a pipe. The copy shares nothing with this process after it starts: whatever it changes stays in it.
class tForkedChild {
public:
    using tSend = std::function<bool(const void* data, std::size_t size)>;
    /// Starts the copy. It runs work, which sends its answer with send, and ends at once when work
    /// returns (status 0 for true, 1 for false or an exception); the system ends it after
    /// limitSeconds. Throws std::runtime_error ("no pipe for " / "no process for " + what).
    tForkedChild(const std::function<bool(const tSend& send)>& work, unsigned limitSeconds,
                 const std::string& what);
    tForkedChild(tForkedChild&& other) noexcept;
    tForkedChild& operator=(tForkedChild&& other) noexcept;
    tForkedChild(const tForkedChild&) = delete;
    tForkedChild& operator=(const tForkedChild&) = delete;
    /// Waits for the copy if nobody did.
    ~tForkedChild();

    /// Reads exactly size bytes of the answer; false when the copy ended before sending them all.
    bool Receive(void* to, std::size_t size);
    /// Closes the pipe and waits for the copy to end.
    void Wait();

private:
    int FPid = -1;
    int FFd = -1;
};
