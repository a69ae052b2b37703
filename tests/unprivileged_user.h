#pragma once
// The scope runs as a user who may write only what the permissions let
// them: the test's own user where that is not root; where it is root (as CI
// runs) the process takes the ids of "nobody" for the scope, since root may
// write anything. The folders (and files) given are made that user's
// first; the first is where the user tries their powers.

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace unprivileged {

inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;

class User {
public:
    explicit User(const QStringList& paths) { m_ready = become(paths) && powerless(paths.value(0)); }
    ~User() {
        if (m_dropped) {
            // Root again, in the order the ids were given up.
            if (::seteuid(0) != 0 || ::setegid(0) != 0)
                qFatal("cannot become root again: %s", std::strerror(errno));
        }
    }
    User(const User&) = delete;
    User& operator=(const User&) = delete;

    bool ready() const { return m_ready; }
    QString why() const { return m_why; }

private:
    bool become(const QStringList& paths) {
        if (::geteuid() != 0)
            return true;
        for (const QString& path : paths) {
            if (::chown(QFile::encodeName(path).constData(), kNobody, kNoGroup) != 0)
                return failed("chown");
        }
        if (::setegid(kNoGroup) != 0)
            return failed("setegid");
        m_dropped = true;
        return ::seteuid(kNobody) == 0 || failed("seteuid");
    }

    // A user who may still write a file that is not writable (one with the
    // power to override permissions) cannot show a refusal.
    bool powerless(const QString& folder) {
        if (folder.isEmpty())
            return true;
        QFile probe(folder + QStringLiteral("/.probe"));
        if (!probe.open(QIODevice::WriteOnly) || !probe.setPermissions(QFile::ReadOwner))
            return failed("probe");
        probe.close();
        const bool writable =
            ::faccessat(AT_FDCWD, QFile::encodeName(probe.fileName()).constData(), W_OK, AT_EACCESS) == 0;
        probe.remove();
        if (writable)
            m_why = QStringLiteral("this user may write files that are not writable");
        return !writable;
    }

    bool failed(const char* what) {
        m_why = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }

    bool m_dropped = false;
    bool m_ready = false;
    QString m_why;
};

}  // namespace unprivileged

// Where the test needs a user without that power: skipped with the reason
// outside CI, a failure in CI, which runs as root and so can always drop.
#define UNPRIVILEGED_REQUIRE(user)               \
    do {                                         \
        if (!(user).ready()) {                   \
            if (qEnvironmentVariableIsSet("CI")) \
                QFAIL(qPrintable((user).why())); \
            QSKIP(qPrintable((user).why()));     \
        }                                        \
    } while (false)
