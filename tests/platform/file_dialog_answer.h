#pragma once
// Answers the document dialogs for its lifetime with one path ("" for a
// cancelled dialog), or with a failure; counts how often they were shown.

#include "platform/filedialogs.h"

#include <QString>

#include <stdexcept>

class FileDialogAnswer {
public:
    explicit FileDialogAnswer(QString reply, bool fails = false) : m_reply(std::move(reply)), m_fails(fails) {
        const auto answer = [this](QWidget*, const QString&, const QString&) {
            ++shown;
            if (m_fails)
                throw std::runtime_error("the dialog failed");
            return m_reply;
        };
        m_previous = platform::setFileDialogs({answer, answer});
    }
    ~FileDialogAnswer() { platform::setFileDialogs(m_previous); }
    FileDialogAnswer(const FileDialogAnswer&) = delete;
    FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;

    int shown = 0;

private:
    QString m_reply;
    bool m_fails;
    platform::FileDialogs m_previous;
};
