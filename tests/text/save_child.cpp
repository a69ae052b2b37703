// A process that saves a large document for tst_interrupted_save to kill:
//   save_child PATH BYTES write|sync|close   saves once and, after that call
//                                           of the writer, says "at MOMENT"
//                                           and waits to be killed;
//   save_child PATH BYTES again              says "saving" and saves for ever,
//                                           each time the other of two texts.

#include "text/document_file.h"
#include "write_failures.h"

#include <QByteArray>
#include <QString>

#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

void say(const QByteArray& line) {
    const QByteArray text = line + '\n';
    if (::write(STDOUT_FILENO, text.constData(), size_t(text.size())) != text.size())
        ::_exit(3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: save_child PATH BYTES write|sync|close|again\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const qsizetype size = QByteArray(argv[2]).toLongLong();
    const QByteArray moment(argv[3]);
    using write_failures::Step;
    if (moment == "again") {
        const QByteArray texts[] = {QByteArray(size, 'a'), QByteArray(size, 'b')};
        say("saving");
        for (int turn = 0;; turn ^= 1) {
            if (!text::writeDocument(path, texts[turn]))
                return 1;
        }
    }
    const Step stop = moment == "write" ? Step::Write : moment == "sync" ? Step::Sync : Step::Close;
    write_failures::Failing watch({.after = [&](Step step) {
        if (step != stop)
            return;
        say("at " + moment);
        for (;;)
            ::pause();
    }});
    text::writeDocument(path, QByteArray(size, 'a'));
    return 1;  // the moment never came
}
