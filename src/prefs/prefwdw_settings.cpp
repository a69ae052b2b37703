// What the preferences window does with the settings: Open shows them,
// "Apply" stores and saves them, "Default" puts defaults back, "Cancel"
// leaves them alone.

#include "prefs/prefwdw.h"

#include "app/core/module1.h"
#include "app/core/preferences.h"
#include "app/windows.h"
#include "platform/core/numbers.h"
#include "platform/guards.h"
#include "text/encodings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

constexpr qint64 kDefaultMaxSize = 20000;

// The main window's bounds that "Default" stores: its design size near the
// screen's top left corner.
constexpr int kDefaultTop = 47;
constexpr int kDefaultLeft = 37;
constexpr int kDefaultWidth = 538;
constexpr int kDefaultHeight = 576;

// The log's size limit a Max Size text gives: the number it starts with,
// whatever the locale, truncated toward zero, when that is above 0 and
// within the 64-bit range; 20000 for anything else.
qint64 maxSizeOf(const QString& text) {
    const std::optional<std::int64_t> size = platform::truncateInRange(platform::Val(text.toUtf8()));
    return size && *size > 0 ? *size : kDefaultMaxSize;
}

}  // namespace

// Places the window by the middle of the main screen and shows the stored
// settings. It stores nothing, so an encoding number outside the list
// shows the system default but stays stored until "Apply".
void prefwdw::Event_Open() {
    platform::guarded("Err. (pref_opn).", [this] {
        setBounds(215, int(Module1::sc_wdd - 196), Width(), Height());
        CheckBox1->setChecked(Module1::c_lg);
        ComboBox1->setCurrentIndex(Module1::brwsmode == 1 ? 1 : 0);
        TextField1->setText(QString::number(Module1::zlsz));
        ComboBox2->setCurrentIndex(text::normalizedRow(Module1::encode_numbr));
    });
}

// Stores the four settings in this order, hands the encoding to the open
// main window (whose own handler relabels its text or refuses while a task
// runs), writes the preferences file and closes. The writer shows its own
// box when the file cannot be written; the settings hold for the run all
// the same.
void prefwdw::PushButton1_Action(QPushButton*) {
    platform::guarded("Err. (pref_applysave).", [this] {
        Module1::c_lg = CheckBox1->isChecked();
        Module1::brwsmode = ComboBox1->currentIndex() == 1 ? 1 : 0;
        Module1::zlsz = maxSizeOf(TextField1->text());
        // The separator row and no row at all stand for the system default.
        Module1::encode_numbr = text::normalizedRow(ComboBox2->currentIndex());
        if (!Module1::neww) {
            if (app::MainWindowPort* main = app::mainWindowPort())
                main->selectEncodingRow(int(Module1::encode_numbr));
        }
        Module1::save_pref();
        close();
    });
}

void prefwdw::PushButton2_Action(QPushButton*) {
    platform::guarded("Err. (pref_cancelbtn).", [this] { close(); });
}

// Stores the main window's default bounds, the font name, logging off and
// the native renderer at once, and moves the open main window there. The
// size limit and the encoding are only shown: they are stored by a later
// "Apply" and dropped by "Cancel". Nothing is written.
void prefwdw::BevelButton1_Action(QToolButton*) {
    platform::guarded("Err. (pref_btn1).", [this] {
        Module1::tpw1 = kDefaultTop;
        Module1::lfw1 = kDefaultLeft;
        Module1::wdhw1 = kDefaultWidth;
        Module1::hgtw1 = kDefaultHeight;
        if (!Module1::neww) {
            if (platform::Window* main = app::existing(app::WindowKind::Main))
                main->setBounds(kDefaultTop, kDefaultLeft, kDefaultWidth, kDefaultHeight);
        }
        TextField1->setText(QString::number(kDefaultMaxSize));
        Module1::fn_defs = "System";
        Module1::c_lg = false;
        CheckBox1->setChecked(false);
        Module1::brwsmode = 0;
        ComboBox1->setCurrentIndex(0);
        ComboBox2->setCurrentIndex(text::kSystemDefaultRow);
    });
}
