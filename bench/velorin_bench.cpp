// velorin_bench: throughput and peak memory of the text core on synthetic
// bookmark exports of 1, 10 and 100 MB (or the sizes asked for).
//
// Every operation runs in a child process of its own that starts lean (this
// process never holds a text), so one operation's peak cannot hide
// another's; within it the operation runs a few times on the same input and
// the fastest run counts, as in bookmarks_ops.pl. Each operation gets the
// text the way the program hands it over: Replace and labelling read the
// main text, while Delete All Tags and the rewrites work in place on a
// private copy the window makes for them, so here that copy is made before
// the clock starts. Peak memory is the child's resident high-water mark
// above what it held at its start, input text and copy included, relative to
// the text's size.

#include "exploding_lines.h"
#include "make_bookmarks.h"

#include "app/core/encode_syurui.h"
#include "app/core/module1.h"
#include "text/date_rewrite.h"
#include "text/delete_tags.h"
#include "text/document_file.h"
#include "text/encodings.h"
#include "text/replace.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kMB = 1e6;            // sizes and throughput in decimal megabytes
constexpr int kWindowsLatin1Row = 94;  // a row read through an ICU converter
constexpr int kShiftJisRow = 77;       // a multi-byte ICU row: the UTF-8 titles read as mixed widths
constexpr int kUtf16LeRow = 82;        // a row operations read as characters: no ASCII byte is its own

// What one operation works on: the file it was generated into, its text (read
// before the clock starts, except by "open"), a private copy of it for an
// operation that takes the text over, and what it produced.
struct Case {
    QString file;
    QString saveTarget;
    QByteArray text;
    QByteArray owned;
    QByteArray result;
};

// What an operation gets before its clock starts.
enum class Input {
    None,     // "open" reads the file itself
    Shared,   // the text, shared
    Owned,    // the text and a private copy to consume (std::move)
    Utf16,    // the text written as UTF-16LE, and a private copy of that
    Hostile,  // lines that make "(a+)+$" explode, as many bytes as the text
    // The text with a region of such lines at the operation's `region`
    // (bench::putExplodingRegion).
    HostileRegion,
    Invalid,  // the text with its every 1000th byte made 0xFF, no longer valid UTF-8
};

struct Operation {
    const char* name;
    Input input;
    std::function<void(Case&)> run;
    bench::RegionAt region = bench::RegionAt::Start;  // for Input::HostileRegion
};

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

QByteArray succeeded(text::TextResult result) {
    if (!result)
        fail(result.error + QLatin1Char(' ') + result.detail);
    return *std::move(result.bytes);
}

// The encoding change: label the bytes with the chosen row, then build what
// the text area shows for them.
void label(Case& c, int row) {
    Module1::encode_numbr = row;
    const auto labelled = Module1::encode_syurui(c.text);
    const auto shown = text::toDisplay(labelled.bytes, labelled.row);
    if (shown.utf8.isEmpty() != c.text.isEmpty())
        fail(QStringLiteral("nothing to show"));
}

// Replace All as the "Replace All" page runs it on a text labelled with the
// system default (UTF-8): case-insensitive, dot-all off.
void replaceAll(Case& c, const QString& searchFor, const QString& replaceWith) {
    Module1::encode_numbr = text::kSystemDefaultRow;
    c.result = succeeded(
        Module1::rep_cmd(Module1::encode_syurui(c.text), searchFor, replaceWith, {.replaceAllMatches = true}));
}

void rewrite(Case& c, text::DateField field) {
    auto rewritten = text::rewriteDates(std::move(c.owned), field, {}, text::dateGenerator());
    if (!rewritten)
        fail(QStringLiteral("the rewrite gave no result"));
    c.result = std::move(rewritten->text);
}

// Replace All of "(a+)+$", which must end with the error box.
void replaceExploding(Case& c) {
    const auto result = Module1::rep_cmd({c.text, text::kSystemDefaultRow}, QStringLiteral("(a+)+$"),
                                         QStringLiteral("x"), {.replaceAllMatches = true});
    if (result)
        fail(QStringLiteral("the exploding pattern completed"));
}

// Replace All of `searchFor` and `$1` over the text labelled with `row`, as
// the window runs it (case-insensitive); over the UTF-16LE text where the
// row is kUtf16LeRow. The pairs of rows below find the same matches, one by
// a pattern PCRE2's interpreter runs (a POSIX class beside \S in UTF-8, a
// group repeated possessively) and one by a pattern its JIT runs: the
// interpreter's time is to grow with the text as the JIT's does.
void replaceFirstGroup(Case& c, int row, const char* searchFor) {
    const QString pattern = QString::fromLatin1(searchFor);
    const text::RegexOptions options{.replaceAllMatches = true};
    c.result = row == kUtf16LeRow ? succeeded(Module1::rep_cmd(std::move(c.owned), text::encodingRow(row), pattern,
                                                               QStringLiteral("$1"), options))
                                  : succeeded(Module1::rep_cmd({c.text, row}, pattern, QStringLiteral("$1"), options));
}

// No match in the export: a blank class then an attribute it lacks.
constexpr const char* kBlankClass = R"(([[:blank:]]LAST_VISIT="\S*"))";
constexpr const char* kBlankSet = R"(([ \t]LAST_VISIT="\S*"))";
// The same for the interpreter in a text of bytes, where a POSIX class beside
// \S runs on the JIT: a group repeated possessively.
constexpr const char* kBlankClassBytes = R"(([[:blank:]]LAST_VISIT="\S*")()?+)";
// A match in every entry with an icon, each several hundred bytes.
constexpr const char* kIconBlankClass = R"(([[:blank:]]ICON="\S*"))";
constexpr const char* kIconBlankSet = R"(([ \t]ICON="\S*"))";
constexpr const char* kRareStartRepeat = R"((~\d)++)";
constexpr const char* kRareStartGroup = R"((?:~\d)++)";

// The operations on the text written as UTF-16LE, which they work on as
// characters: decoded, edited, and the edits written back.
void deleteTagsUtf16(Case& c) {
    c.result = succeeded(Module1::deltg_cmd(std::move(c.owned), text::encodingRow(kUtf16LeRow)));
}

// The first row reads the file; the others get its text read before their
// clock starts.
const std::vector<Operation>& operations() {
    static const std::vector<Operation> table{
        {"open", Input::None,
         [](Case& c) {
             QString error;
             auto bytes = text::readDocument(c.file, &error);
             if (!bytes)
                 fail(error);
             c.text = std::move(*bytes);
         }},
        {"label-utf8", Input::Shared, [](Case& c) { label(c, text::kSystemDefaultRow); }},
        {"label-windows-latin1", Input::Shared, [](Case& c) { label(c, kWindowsLatin1Row); }},
        {"label-shiftjis", Input::Shared, [](Case& c) { label(c, kShiftJisRow); }},
        {"delete-all-tags", Input::Owned,
         [](Case& c) { c.result = succeeded(Module1::deltg_cmd(std::move(c.owned))); }},
        {"replace-all", Input::Shared,
         [](Case& c) { replaceAll(c, QStringLiteral(R"(ADD_DATE="\d+")"), QStringLiteral(R"(ADD_DATE="0")")); }},
        {"replace-groups", Input::Shared,
         [](Case& c) {
             replaceAll(c, QStringLiteral(R"re((ADD_DATE|LAST_MODIFIED)="(\d+)")re"),
                        QStringLiteral(R"re($1="${2}000")re"));
         }},
        // A pattern whose matching explodes at every line, over a text of
        // the same size made of such lines: Replace ends with the error box
        // once the search of a stretch of the text has spent that stretch's
        // time limit (text/regex.h), on each thread at once.
        {"replace-exploding", Input::Hostile, replaceExploding},
        // The same pattern over the export with 1 MiB of such lines at its
        // start, in its middle or at its end: the rest is searched at once
        // and done, and the stretch there ends the Replace at its limit.
        {"replace-exploding-start", Input::HostileRegion, replaceExploding, bench::RegionAt::Start},
        {"replace-exploding-middle", Input::HostileRegion, replaceExploding, bench::RegionAt::Middle},
        {"replace-exploding-end", Input::HostileRegion, replaceExploding, bench::RegionAt::End},
        {"interpreter-utf8", Input::Shared,
         [](Case& c) { replaceFirstGroup(c, text::kSystemDefaultRow, kBlankClass); }},
        {"jit-utf8", Input::Shared, [](Case& c) { replaceFirstGroup(c, text::kSystemDefaultRow, kBlankSet); }},
        {"interpreter-icons-utf8", Input::Shared,
         [](Case& c) { replaceFirstGroup(c, text::kSystemDefaultRow, kIconBlankClass); }},
        {"jit-icons-utf8", Input::Shared,
         [](Case& c) { replaceFirstGroup(c, text::kSystemDefaultRow, kIconBlankSet); }},
        {"interpreter-invalid-utf8", Input::Invalid,
         [](Case& c) { replaceFirstGroup(c, text::kSystemDefaultRow, kBlankClass); }},
        {"jit-invalid-utf8", Input::Invalid, [](Case& c) { replaceFirstGroup(c, text::kSystemDefaultRow, kBlankSet); }},
        {"interpreter-latin1", Input::Shared,
         [](Case& c) { replaceFirstGroup(c, kWindowsLatin1Row, kBlankClassBytes); }},
        {"jit-latin1", Input::Shared, [](Case& c) { replaceFirstGroup(c, kWindowsLatin1Row, kBlankSet); }},
        {"interpreter-rare-latin1", Input::Shared,
         [](Case& c) { replaceFirstGroup(c, kWindowsLatin1Row, kRareStartRepeat); }},
        {"jit-rare-latin1", Input::Shared, [](Case& c) { replaceFirstGroup(c, kWindowsLatin1Row, kRareStartGroup); }},
        {"interpreter-utf16le", Input::Utf16, [](Case& c) { replaceFirstGroup(c, kUtf16LeRow, kBlankClass); }},
        {"jit-utf16le", Input::Utf16, [](Case& c) { replaceFirstGroup(c, kUtf16LeRow, kBlankSet); }},
        {"rewrite-add-date", Input::Owned, [](Case& c) { rewrite(c, text::DateField::AddDate); }},
        {"rewrite-last-modified", Input::Owned, [](Case& c) { rewrite(c, text::DateField::LastModified); }},
        {"delete-all-tags-utf16le", Input::Utf16, deleteTagsUtf16},
        {"replace-all-utf16le", Input::Utf16,
         [](Case& c) {
             c.result = succeeded(Module1::rep_cmd(c.owned, text::encodingRow(kUtf16LeRow),
                                                   QStringLiteral(R"(ADD_DATE="\d+")"),
                                                   QStringLiteral(R"(ADD_DATE="0")"), {.replaceAllMatches = true}));
         }},
        {"rewrite-add-date-utf16le", Input::Utf16,
         [](Case& c) {
             auto rewritten = text::rewriteDates(std::move(c.owned), text::encodingRow(kUtf16LeRow),
                                                 text::DateField::AddDate, {}, text::dateGenerator());
             if (!rewritten)
                 fail(QStringLiteral("the rewrite gave no result"));
             c.result = std::move(rewritten->text);
         }},
        {"save", Input::Shared,
         [](Case& c) {
             QString error;
             if (!text::writeDocument(c.saveTarget, c.text, &error))
                 fail(error);
         }},
    };
    return table;
}

// ---------------------------------------------------------------------------
// Resident memory of this process, in kB, from /proc/self/status.

long statusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const auto keyLength = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, keyLength, key) == 0 && line[keyLength] == ':')
            return std::stol(line.substr(keyLength + 1));
    }
    return 0;
}

// ---------------------------------------------------------------------------

struct Measurement {
    bool ok = false;
    double seconds = 0;
    long extraKb = 0;  // peak resident memory above the child's start
    char error[200] = {};
};

void writeFile(const QString& path, const QByteArray& bytes) {
    std::ofstream out(path.toStdString(), std::ios::binary);
    out.write(bytes.constData(), bytes.size());
}

// Runs the operation `repeat` times in one forked child, each time on the
// same input and without the previous result, as the Perl side does, and
// returns the fastest run and the child's peak.
Measurement measureInChild(const Operation& operation, const QString& file, int repeat, const QString& dumpDir) {
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        Measurement m;
        const long startKb = statusKb("VmRSS");
        try {
            Case c{file, file + QStringLiteral(".saved"), {}, {}, {}};
            if (operation.input != Input::None)
                operations().front().run(c);  // "open"
            if (operation.input == Input::Utf16) {
                c.text = text::encode(QString::fromUtf8(c.text), kUtf16LeRow);
                // The conversion's own buffers are gone: the peak counts from
                // the UTF-16 text on.
                std::ofstream("/proc/self/clear_refs") << "5";
            }
            if (operation.input == Input::Invalid) {
                for (qsizetype i = 999; i < c.text.size(); i += 1000)
                    c.text[i] = char(0xFF);
                std::ofstream("/proc/self/clear_refs") << "5";
            }
            if (operation.input == Input::Hostile || operation.input == Input::HostileRegion) {
                if (operation.input == Input::Hostile)
                    c.text = bench::explodingLines(c.text.size());
                else
                    bench::putExplodingRegion(c.text, operation.region);
                std::ofstream("/proc/self/clear_refs") << "5";
            }
            for (int i = 0; i < repeat; ++i) {
                c.result = {};
                if (operation.input == Input::None)
                    c.text = {};
                if (operation.input == Input::Owned || operation.input == Input::Utf16)
                    c.owned = QByteArray(c.text.constData(), c.text.size());  // a deep copy
                const auto start = std::chrono::steady_clock::now();
                operation.run(c);
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                m.seconds = i == 0 ? took.count() : std::min(m.seconds, took.count());
            }
            m.extraKb = statusKb("VmHWM") - startKb;
            if (!dumpDir.isEmpty() && !c.result.isNull())
                writeFile(dumpDir + QLatin1Char('/') + QFileInfo(file).fileName() + QLatin1Char('.') +
                              QLatin1String(operation.name) + QStringLiteral(".cpp"),
                          c.result);
            QFile::remove(c.saveTarget);
            m.ok = true;
        } catch (const std::exception& e) {
            std::snprintf(m.error, sizeof m.error, "%s", e.what());
        }
        [[maybe_unused]] auto written = write(channel[1], &m, sizeof m);
        _exit(0);
    }
    close(channel[1]);
    Measurement m;
    if (child < 0 || read(channel[0], &m, sizeof m) != static_cast<ssize_t>(sizeof m)) {
        m = {};
        std::snprintf(m.error, sizeof m.error, "the measuring child died");
    }
    close(channel[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return m;
}

// ---------------------------------------------------------------------------

struct Options {
    std::vector<int> sizesMb;
    bool crlf = false;
    int repeat = 3;
    bool tsv = false;
    bool generateOnly = false;
    QString dir;
    QString dumpDir;
    QStringList only;
    QString file;  // measure this export instead of generated ones
};

QString inputPath(const Options& options, int sizeMb) {
    return QStringLiteral("%1/bookmarks-%2MB-%3.html")
        .arg(options.dir)
        .arg(sizeMb)
        .arg(options.crlf ? QStringLiteral("crlf") : QStringLiteral("lf"));
}

// Generates the input unless an earlier run left it there.
QString ensureInput(const Options& options, int sizeMb) {
    const auto path = inputPath(options, sizeMb);
    if (!QFileInfo::exists(path)) {
        std::ofstream out(path.toStdString(), std::ios::binary);
        bench::writeBookmarks(out, {.sizeBytes = std::int64_t{sizeMb} * 1'000'000, .crlf = options.crlf});
        if (!out)
            throw std::runtime_error("cannot write " + path.toStdString());
    }
    return path;
}

void run(const Options& options) {
    if (!options.tsv && !options.generateOnly)
        std::printf("%-22s %-26s %8s %10s %10s %12s\n", "operation", "file", "MB", "seconds", "MB/s", "peak/text");
    QStringList files;
    if (!options.file.isEmpty())
        files.append(options.file);
    else
        for (const int sizeMb : options.sizesMb)
            files.append(ensureInput(options, sizeMb));
    for (const QString& file : files) {
        if (options.generateOnly) {
            std::printf("%s\n", qPrintable(file));
            continue;
        }
        const double bytes = static_cast<double>(QFileInfo(file).size());
        const auto name = QFileInfo(file).fileName();
        for (const auto& operation : operations()) {
            if (!options.only.isEmpty() && !options.only.contains(QLatin1String(operation.name)))
                continue;
            const auto best = measureInChild(operation, file, options.repeat, options.dumpDir);
            if (!best.ok) {
                std::fprintf(stderr, "%s on %s failed: %s\n", operation.name, qPrintable(name), best.error);
                continue;
            }
            const double ratio = best.extraKb * 1024.0 / bytes;
            if (options.tsv)
                std::printf("%s\t%s\t%.0f\t%.9f\t%.3f\n", operation.name, qPrintable(name), bytes, best.seconds, ratio);
            else
                std::printf("%-22s %-26s %8.1f %10.4f %10.1f %11.2fx\n", operation.name, qPrintable(name), bytes / kMB,
                            best.seconds, bytes / kMB / best.seconds, ratio);
            std::fflush(stdout);
        }
    }
}

Options parseOptions(const QCoreApplication& app) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times the text core on synthetic bookmark exports: open, labelling, Delete All Tags, "
                       "Replace All, both date rewrites and save, each in a fresh child process."));
    parser.addHelpOption();
    const QCommandLineOption sizes(QStringLiteral("sizes"), QStringLiteral("Sizes in MB (10^6 bytes)."),
                                   QStringLiteral("list"), QStringLiteral("1,10,100"));
    const QCommandLineOption crlf(QStringLiteral("crlf"), QStringLiteral("CR LF line ends instead of LF."));
    const QCommandLineOption repeat(QStringLiteral("repeat"),
                                    QStringLiteral("Runs per operation (in one child); the fastest counts."),
                                    QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption dir(QStringLiteral("dir"),
                                 QStringLiteral("Folder for the inputs, kept and reused (default: a temporary one)."),
                                 QStringLiteral("path"));
    const QCommandLineOption dump(QStringLiteral("dump"),
                                  QStringLiteral("Write each operation's result into this folder."),
                                  QStringLiteral("path"));
    const QCommandLineOption only(QStringLiteral("only"), QStringLiteral("Run only these operations."),
                                  QStringLiteral("list"));
    const QCommandLineOption tsv(QStringLiteral("tsv"),
                                 QStringLiteral("Tab-separated: operation, file, bytes, seconds, peak/text."));
    const QCommandLineOption generate(QStringLiteral("generate-only"),
                                      QStringLiteral("Only write the inputs and print their paths."));
    const QCommandLineOption file(QStringLiteral("file"),
                                  QStringLiteral("Measure this export instead of generated ones."),
                                  QStringLiteral("path"));
    parser.addOptions({sizes, crlf, repeat, dir, dump, only, tsv, generate, file});
    parser.process(app);

    Options options;
    for (const auto& size : parser.value(sizes).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        options.sizesMb.push_back(size.toInt(&ok));
        if (!ok || options.sizesMb.back() <= 0) {
            std::fprintf(stderr, "velorin_bench: --sizes takes whole megabytes, e.g. 1,10,100\n");
            std::exit(2);
        }
    }
    options.crlf = parser.isSet(crlf);
    options.repeat = std::max(1, parser.value(repeat).toInt());
    options.tsv = parser.isSet(tsv);
    options.generateOnly = parser.isSet(generate);
    options.dir = parser.value(dir);
    options.dumpDir = parser.value(dump);
    options.only = parser.value(only).split(QLatin1Char(','), Qt::SkipEmptyParts);
    options.file = parser.value(file);
    return options;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    auto options = parseOptions(app);
    QTemporaryDir scratch;
    if (options.dir.isEmpty())
        options.dir = scratch.path();
    else
        QDir().mkpath(options.dir);
    try {
        run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velorin_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
