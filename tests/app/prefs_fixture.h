#pragma once
// Helpers of the tests that read and write the preferences file: a private
// configuration folder per test, the state as it is before start-up, and
// the file's items.

#include "app/core/module1.h"
#include "app/core/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace prefs_fixture {

// The bytes of a preferences file holding these items.
inline QByteArray fileOf(const QList<QByteArray>& items) {
    QByteArray bytes;
    for (const QByteArray& item : items)
        bytes += char(item.size()) + item;
    return bytes;
}

// The items of a well-formed file.
inline QList<QByteArray> itemsOf(QByteArray bytes) {
    QList<QByteArray> items;
    while (!bytes.isEmpty()) {
        const int size = static_cast<unsigned char>(bytes.at(0));
        items.append(bytes.mid(1, size));
        bytes.remove(0, 1 + size);
    }
    return items;
}

// The first-run items on a 1920 pixel wide main screen.
inline const QList<QByteArray> kFirstRun1920 = {"0",      "180", "670", "541", "270", "120", "660", "600",  "600",
                                                "System", "3",   "78",  "130", "690", "538", "576", "20000"};

inline QByteArray readFile() {
    QFile file(Module1::preferencesFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QByteArray& bytes) {
    const QString path = Module1::preferencesFile();
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Every property as it is before start-up (Module1::rrn is free once the
// commands that took it have ended).
inline void clearModule1() {
    using namespace Module1;
    alrtw = 0, brwserOPN = false, brwsmode = 0, c_fldgo = false, c_lg = false, clowd_n = 0;
    encode_numbr = 0, enfocus = 0, fcs_lg = 0, fn_defs.clear(), fn_dfsz = 0;
    hgBRW1 = 0, hglo1 = 0, hgtw1 = 0, kakikae_suu = 0, lfBRW1 = 0, lflo1 = 0, lfw1 = 0;
    Log_hozE.clear(), Log_hozN.clear(), log_kaig.clear();
    newabut = false, newc = false, neww = false, relfgo = false, rewritemode = 0;
    rrnHTML = false, sc_wdd = 0, threadidd = 0, tochuu = 0;
    tpBRW1 = 0, tplo1 = 0, tpw1 = 0, trdID = nullptr, u_edtp = 0, userstop = false;
    wdBRW1 = 0, wdhw1 = 0, wdlo1 = 0, zlsz = 0;
}

// Points the user's configuration folder at a new empty folder.
inline std::unique_ptr<QTemporaryDir> freshConfigFolder() {
    auto folder = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder->path()));
    return folder;
}

}  // namespace prefs_fixture
