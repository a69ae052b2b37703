#include "platform/core/huge_pages.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#if defined(__linux__) && defined(__GLIBC__)
#include <sys/auxv.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

constexpr char kEnvironment[] = "GLIBC_TUNABLES";
constexpr std::string_view kTunable = "glibc.malloc.hugetlb";
// Set for the restarted program alone: GLIBC_TUNABLES as it was before the
// restart, after a '=', or "-" where it was unset.
constexpr char kBefore[] = "VELORIN_TUNABLES_BEFORE_RESTART";

// GLIBC_TUNABLES is a list of name=value settings joined by colons.
bool setsTunable(std::string_view tunables) {
    while (!tunables.empty()) {
        const std::size_t end = std::min(tunables.find(':'), tunables.size());
        const std::string_view setting = tunables.substr(0, end);
        if (setting.substr(0, setting.find('=')) == kTunable)
            return true;
        tunables.remove_prefix(std::min(end + 1, tunables.size()));
    }
    return false;
}

// Gives GLIBC_TUNABLES back as the restart's note says it was, and drops
// the note; false where there is none.
bool giveBackTunables() {
    const char* const note = std::getenv(kBefore);
    if (!note)
        return false;
    if (note[0] == '=')
        ::setenv(kEnvironment, note + 1, 1);
    else
        ::unsetenv(kEnvironment);
    ::unsetenv(kBefore);
    return true;
}

// Closed on return: nothing open goes on into the restarted program.
std::string thpEnabled() {
    std::ifstream file("/sys/kernel/mm/transparent_hugepage/enabled");
    return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace

std::optional<std::string> tunablesForHugePages(const char* tunables, std::string_view thpEnabled) {
    // Where the kernel gives huge pages always, large blocks get them
    // without asking; where never, asking changes nothing.
    if (thpEnabled.find("[madvise]") == std::string_view::npos)
        return std::nullopt;
    const std::string_view now = tunables ? tunables : "";
    if (setsTunable(now))
        return std::nullopt;
    std::string wanted(now);
    if (!wanted.empty())
        wanted += ':';
    return wanted.append(kTunable).append("=1");
}

void restartWithHugePages(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
    // Restarted: glibc has read its tunables, and the processes this one
    // starts get the environment as it was. Never a second restart, whatever
    // glibc made of the tunable.
    if (giveBackTunables())
        return;
    // Secure execution (set-user-ID, file capabilities): glibc neither reads
    // nor passes on glibc.malloc.hugetlb there. Started by the dynamic
    // loader (no AT_BASE): /proc/self/exe is the loader.
    if (::getauxval(AT_SECURE) != 0 || ::getauxval(AT_BASE) == 0)
        return;
    const char* const now = std::getenv(kEnvironment);
    const std::optional<std::string> tunables = tunablesForHugePages(now, thpEnabled());
    if (!tunables)
        return;
    // The program's own path, not /proc/self/exe, so that the process is
    // named after the program, not "exe". A program replaced or removed
    // since it started is not found there, and goes on as it is.
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || std::size_t(length) >= path.size())
        return;
    path.resize(std::size_t(length));
    const std::string note = now ? "=" + std::string(now) : "-";
    if (::setenv(kBefore, note.c_str(), 1) != 0)
        return;
    if (::setenv(kEnvironment, tunables->c_str(), 1) == 0)
        ::execv(path.c_str(), argv);
    giveBackTunables();  // not restarted: on as it was
#else
    (void)argv;
#endif
}

}  // namespace platform
