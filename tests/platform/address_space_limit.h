#pragma once
// The address space of this process limited, for the scope, to what it
// holds now and `more`: a block beyond that cannot be had, as under a
// user's `ulimit -v`. Process-wide: every thread is held to it.

#include "platform/core/sanitized.h"

#include <QFile>
#include <QtGlobal>

#include <sys/resource.h>
#include <unistd.h>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

class AddressSpaceLimit {
public:
    // Why a test cannot use one here, or nullptr where it can.
    static const char* whyNot() {
        if (VELORIN_SANITIZED)
            return "the sanitizers reserve more address space than any limit leaves";
#if __has_include(<valgrind/valgrind.h>)
        if (RUNNING_ON_VALGRIND)
            return "valgrind keeps the address space itself";
#endif
        rlimit given{};
        if (getrlimit(RLIMIT_AS, &given) != 0 || given.rlim_max != RLIM_INFINITY)
            return "the address space is limited already, beyond what a test may change";
        return nullptr;
    }

    explicit AddressSpaceLimit(rlim_t more) {
        getrlimit(RLIMIT_AS, &m_before);
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            qFatal("no /proc/self/statm");
        const rlim_t held = statm.readAll().split(' ').value(0).toULongLong() * rlim_t(sysconf(_SC_PAGESIZE));
        rlimit limited = m_before;
        limited.rlim_cur = held + more;
        if (setrlimit(RLIMIT_AS, &limited) != 0)
            qFatal("the address space could not be limited");
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_before); }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

private:
    rlimit m_before{};
};
