#include "app/core/preferences.h"

#include "app/core/errorlog.h"
#include "app/core/module1.h"
#include "platform/core/binarystream.h"
#include "platform/core/msgbox.h"
#include "platform/core/numbers.h"
#include "text/document_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <limits>
#include <optional>
#include <utility>
#include <variant>

namespace Module1 {

namespace {

constexpr Integer kNoLimit = std::numeric_limits<Integer>::min();

// One item of the file. Numbers are stored as decimal digits, the switch as
// "1" or "0", the text as its bytes.
struct Item {
    std::variant<bool*, Integer*, QByteArray*> property;
    Integer firstRun = 0;         // the first-run value of a number or the switch
    bool fromHalfScreen = false;  // ...counted from sc_wdd
    Integer below = kNoLimit;     // a loaded number below this
    Integer raisedTo = 0;         // becomes this
};

const QByteArray kFirstRunFont = QByteArrayLiteral("System");

// The items in file order.
// clang-format off
const Item kItems[] = {
    {.property = &c_lg},
    {.property = &tplo1, .firstRun = 180},
    {.property = &lflo1, .firstRun = -290, .fromHalfScreen = true},
    {.property = &wdlo1, .firstRun = 541, .below = 370, .raisedTo = 370},
    {.property = &hglo1, .firstRun = 270, .below = 150, .raisedTo = 150},
    {.property = &tpBRW1, .firstRun = 120},
    {.property = &lfBRW1, .firstRun = -300, .fromHalfScreen = true},
    {.property = &wdBRW1, .firstRun = 600, .below = 515, .raisedTo = 515},
    {.property = &hgBRW1, .firstRun = 600, .below = 180, .raisedTo = 180},
    {.property = &fn_defs},
    {.property = &fn_dfsz, .firstRun = 3},
    {.property = &encode_numbr, .firstRun = 78},
    {.property = &tpw1, .firstRun = 130},
    {.property = &lfw1, .firstRun = -270, .fromHalfScreen = true},
    {.property = &wdhw1, .firstRun = 538, .below = 538, .raisedTo = 538},
    {.property = &hgtw1, .firstRun = 576, .below = 450, .raisedTo = 450},
    {.property = &zlsz, .firstRun = 20000, .below = 1, .raisedTo = 20000},
};
// clang-format on

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
// Clang 14 does not yet deduce an aggregate's template arguments.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

Integer number(const QByteArray& text) { return platform::truncateToInteger(platform::Val(text)); }

void storeFirstRun(const Item& item) {
    std::visit(Overloaded{
                   [&](bool* on) { *on = item.firstRun != 0; },
                   [&](Integer* value) { *value = item.firstRun + (item.fromHalfScreen ? sc_wdd : 0); },
                   [&](QByteArray* text) { *text = kFirstRunFont; },
               },
               item.property);
}

void storeLoaded(const Item& item, const QByteArray& stored) {
    std::visit(Overloaded{
                   [&](bool* on) { *on = number(stored) == 1; },
                   [&](Integer* value) {
                       const Integer loaded = number(stored);
                       *value = loaded < item.below ? item.raisedTo : loaded;
                   },
                   [&](QByteArray* text) { *text = stored; },
               },
               item.property);
}

QByteArray storedForm(const Item& item) {
    return std::visit(Overloaded{
                          [](const bool* on) { return QByteArray(*on ? "1" : "0"); },
                          [](const Integer* value) { return QByteArray::number(*value); },
                          [](const QByteArray* text) { return *text; },
                      },
                      item.property);
}

QString preferencesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/VelorinPrefs");
}

}  // namespace

QString preferencesFile() { return preferencesFolder() + QStringLiteral("/Velorin_Preferences.txt"); }

void load_pref() {
    const QString path = preferencesFile();
    if (!QFile::exists(path)) {
        for (const Item& item : kItems)
            storeFirstRun(item);
        save_pref();
    }
    // Read as a document is: only a regular file, opened without waiting. A
    // FIFO, a socket, a folder or a device there is a file that cannot be
    // read, and the start does not wait for a writer.
    std::optional<QByteArray> read = text::readDocument(path);
    const bool opened = read.has_value();
    QByteArray bytes = std::move(read).value_or(QByteArray());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    platform::BinaryStream in(buffer);
    for (auto item = std::begin(kItems); item != std::end(kItems); ++item) {
        const auto stored = opened ? in.ReadPString() : std::nullopt;
        if (!stored) {
            // Whatever the file did not give keeps its first-run value.
            for (; item != std::end(kItems); ++item)
                storeFirstRun(*item);
            platform::MsgBox(QStringLiteral("Err. (loadprefs)."));
            return;
        }
        storeLoaded(*item, *stored);
    }
}

void save_pref() {
    const bool logging = c_lg;
    const QString folder = preferencesFolder();
    if (!QDir().mkpath(folder)) {
        platform::MsgBox(QStringLiteral("Err. Preferences Folder not found (save)."));
        if (logging)
            log_errw("Err. Preferences Folder not found (savepref).");
        return;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    platform::BinaryStream out(buffer);
    for (const Item& item : kItems) {
        if (!out.WritePString(storedForm(item))) {
            platform::MsgBox(QStringLiteral("Err. (saveprefs)."));
            return;
        }
    }
    // Replaced only once every byte is on disk: a full disk leaves the old
    // file as it was.
    if (!text::writeDocument(preferencesFile(), bytes))
        platform::MsgBox(QStringLiteral("Err. (saveprefs)."));
}

}  // namespace Module1
