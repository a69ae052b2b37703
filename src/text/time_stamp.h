#pragma once
// The time stamp that names saved documents and log files.

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace text {

// The long date, one blank and the long time, with every ":" and "/"
// (neither may stand in a file name here) turned into "-".
QString stampFromTexts(const QString& longDate, const QString& longTime);

}  // namespace text

namespace Module1 {

// The stamp of `now` in the locale's long date and long time forms.
QString tm_stamp(const QDateTime& now = QDateTime::currentDateTime(), const QLocale& locale = QLocale::system());

}  // namespace Module1
