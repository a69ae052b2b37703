#pragma once
// Drives the live main window in tests: opens it with the application's
// start values, puts the main text and the busy flag in place, and answers
// the document dialogs.

#include "app/core/module1.h"
#include "main_window_start.h"
#include "mainwindow/document_dialogs.h"
#include "mainwindow/window1.h"
#include "platform/controls/textarea.h"
#include "platform/filedialogs.h"

#include <QLineEdit>
#include <QTest>

#include <functional>

namespace driver {

using testsupport::openMainWindow;

// Idle, with the given main text (UTF-8) and a status line to tell changes by.
inline void prepare(Window1* w, const QByteArray& text, bool busy = false) {
    Module1::rrn = false;
    Module1::rrnHTML = false;
    Module1::c_lg = false;
    Module1::tochuu = 7;
    w->TextArea1->setBytes(text, 86);
    w->Label1->setText(QStringLiteral("/before/path"));
    w->Label2->setText(QStringLiteral("Status : before"));
    Module1::rrn = busy;
}

// Answers the open and save dialogs for its lifetime; counts how often they
// were shown.
class Dialogs {
public:
    explicit Dialogs(QString reply) : m_answer(std::move(reply)) {
        m_previous = platform::setFileDialogs({
            [this](QWidget*, const QString&, const QString&) { return answer(); },
            [this](QWidget*, const QString&, const QString&) { return answer(); },
        });
    }
    ~Dialogs() { platform::setFileDialogs(m_previous); }
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;

    int shown = 0;

private:
    QString answer() {
        ++shown;
        return m_answer;
    }

    QString m_answer;
    platform::FileDialogs m_previous;
};

}  // namespace driver
