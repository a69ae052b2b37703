// The encodings combo box: the 97 encodings the main text can be labelled
// with. A choice is stored as the chosen encoding and relabels the main
// text; its bytes stay as they are.

#include "mainwindow/window1.h"
#include "platform/guards.h"

#include "app/core/encode_syurui.h"
#include "app/core/errorlog.h"
#include "app/core/module1.h"
#include "editor/textarea.h"
#include "platform/controls/fonts.h"
#include "platform/controls/progresswheel.h"
#include "text/encodings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalBlocker>

namespace {

void showStatus(Window1& w, const char* what) {
    w.Label2->setText(
        QStringLiteral("Status : (Encode TEXT) %1. (%2)").arg(QLatin1String(what)).arg(Module1::encode_numbr));
}

}  // namespace

// Fills the list and shows the stored row. Filling is no choice: it raises
// no Change and stores nothing.
void Window1::ComboBox2_Open(QComboBox* box) {
    platform::guarded("Err. main window (encodetext_popupopen).", [&] {
        const QSignalBlocker quiet(box);
        platform::setTextSize(box, 12);
        box->clear();
        box->addItem(QStringLiteral("--- TEXT Encodings ---"));
        for (int row = 1; row <= text::kEncodingRows; ++row)
            box->addItem(QString::fromLatin1(text::encodingRow(row).name));
        box->setCurrentIndex(text::normalizedRow(Module1::encode_numbr));
        m_encodingRowShown = box->currentIndex();
        // The empty main text reads as the box shows, so a file opened or
        // text typed before any choice is read in the stored encoding.
        TextArea1->setLabel(Module1::encode_syurui({}).row);
    });
}

void Window1::ComboBox2_Change(QComboBox* box) {
    // A choice the main text cannot be labelled with (no room for it) is
    // not kept: the stored row and the box's row are as they were, as is the
    // text's label.
    const qint64 stored = Module1::encode_numbr;
    const auto choose = [&] {
        auto refused = qScopeGuard([&] {
            Module1::encode_numbr = stored;
            const QSignalBlocker quiet(box);
            box->setCurrentIndex(m_encodingRowShown);
        });
        Module1::encode_numbr = text::normalizedRow(box->currentIndex());
        TextArea1->setLabel(Module1::encode_syurui({}).row);
        refused.dismiss();
        m_encodingRowShown = box->currentIndex();
    };
    platform::guarded("Err. main window (encodetext_popupchange).", [&] {
        platform::ShowWhile wheel(ProgressWheel1);
        // Empty or not, the main text is taken: a command under way may be
        // filling it, in the label it found.
        const auto busy = Module1::rrn.take();
        if (busy && TextArea1->byteLength() == 0) {
            // What is typed or pasted next is written in the chosen encoding.
            choose();
            showStatus(*this, "Changed");
        } else if (busy) {
            // The same bytes, read in the chosen encoding.
            choose();
            showStatus(*this, "Completed");
            TextArea1->repaint();
        } else {
            if (Module1::c_lg)
                Module1::log_errw("Err.  (Encode TEXT)  Another Task is running now.");
            Label2->setText(QStringLiteral("Status : (Encode TEXT) another task is running now. "));
            // The refused choice is not kept: the box shows the stored row again.
            const QSignalBlocker quiet(box);
            box->setCurrentIndex(text::normalizedRow(Module1::encode_numbr));
            m_encodingRowShown = box->currentIndex();
        }
    });
}

// The box's row is the encodings row: row 0 is its heading.
void Window1::selectEncodingRow(int row) { ComboBox2->setCurrentIndex(row); }

// Emptying the list is no choice either.
void Window1::ComboBox2_Close(QComboBox* box) {
    const QSignalBlocker quiet(box);
    box->clear();
}
