// The preferences file: whatever a file holds, loading it and saving gives
// a file that loads and saves to the same bytes again.

#include "fuzz_input.h"

#include "app/core/module1.h"
#include "app/core/preferences.h"
#include "platform/core/msgbox.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>

namespace {

QByteArray fileBytes() {
    QFile file(Module1::preferencesFile());
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A folder of its own, in memory where there is one: every input is
    // written, synced and read twice.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    const QString home = base + QStringLiteral("/velorin-fuzz-prefs-%1").arg(getpid());
    QDir().mkpath(home);
    qputenv("XDG_CONFIG_HOME", home.toLocal8Bit());
    platform::setMsgBoxHandler([](const QString&) {});
    Module1::sc_wdd = 960;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QDir().mkpath(QFileInfo(Module1::preferencesFile()).path());
    {
        QFile file(Module1::preferencesFile());
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    }
    Module1::load_pref();
    Module1::save_pref();
    const QByteArray once = fileBytes();
    Module1::load_pref();
    Module1::save_pref();
    FUZZ_CHECK(fileBytes() == once);
    return 0;
}
