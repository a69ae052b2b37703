// Started by tst_huge_pages: starts as the program does, then tells what it
// got, a line each: its process id and name, its arguments, GLIBC_TUNABLES,
// the restart's own note and VELORIN_PROBE as it sees them, whether a fresh
// 64 MiB block lies in memory advised for huge pages (the kernel's "hg"
// flag), and whether the start left a file of its own open.

#include "platform/core/huge_pages.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "(unset)";
}

// Whether the mapping holding `address` is advised for huge pages.
bool advised(const void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> from >> dash >> to && dash == '-')
            inside = from <= at && at < to;
        else if (inside && line.starts_with("VmFlags:"))
            return line.find(" hg") != std::string::npos;
    }
    return false;
}

// Whether a file under /sys/kernel/mm is open.
bool kernelSettingOpen() {
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error))
        if (std::filesystem::read_symlink(fd.path(), error).string().starts_with("/sys/kernel/mm/"))
            return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    platform::restartWithHugePages(argv);
    const std::size_t size = std::size_t(64) << 20;
    void* block = std::malloc(size);
    std::printf("pid %lld\n", static_cast<long long>(::getpid()));
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    std::printf("name %s\n", name.c_str());
    for (int i = 1; i < argc; ++i)
        std::printf("arg [%s]\n", argv[i]);
    std::printf("tunables %s\n", variable("GLIBC_TUNABLES"));
    std::printf("note %s\n", variable("VELORIN_TUNABLES_BEFORE_RESTART"));
    std::printf("probe %s\n", variable("VELORIN_PROBE"));
    std::printf("advised %s\n", block && advised(block) ? "yes" : "no");
    std::printf("setting open %s\n", kernelSettingOpen() ? "yes" : "no");
    std::free(block);
    return 0;
}
