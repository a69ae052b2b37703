/*
 * Words a moment through a locale, then swaps separators in the joined text.
 */
#include "text/time_stamp.h"

QString text::stampFromTexts(const QString& longDate, const QString& longTime) {
    QString stamp = longDate + u' ' + longTime;
    stamp.replace(u':', u'-');
    stamp.replace(u'/', u'-');
    return stamp;
}

QString Module1::tm_stamp(const QDateTime& now, const QLocale& locale) {
    // Both halves come from the one `now`, so midnight cannot fall between them.
    return text::stampFromTexts(locale.toString(now.date(), QLocale::LongFormat),
                                locale.toString(now.time(), QLocale::LongFormat));
}
