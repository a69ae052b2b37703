#pragma once
// The date rewrite's worker: one std::jthread that rewrites its own copy of
// the text, or hands the rewritten text on part by part to a taker of its
// owner's, and hands the outcome back to the user-interface thread. It
// touches no control and no shared state.
//
// The text may be lent rather than given: a QByteArray over bytes its owner
// keeps unchanged until stop() has returned or the worker has ended (the
// main text, read in place). The worker makes its copy first, or rewrites
// and hands on, in parts that each check Stop, so the user-interface thread
// copies nothing and Stop waits for no more than one part.

#include "text/date_rewrite.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

class Thread1 {
public:
    struct Result {
        QByteArray text{};       // the rewritten text (empty after a failure, or when taken in parts)
        std::int64_t count = 0;  // values rewritten
        QString error{};         // the message box text of a failure, else empty
        bool inParts = false;    // the rewritten text went to the part taker, and only there
        // False for the count alone, handed back ahead of the rest (see the
        // constructor); the complete result follows.
        bool complete = true;
    };
    using Handback = std::function<void(Result)>;

    // What the worker runs and what starts its thread. The program keeps
    // these; tests swap them to act out a scan that fails or a thread that
    // cannot start (std::system_error, as std::jthread throws). The scans
    // are read on the worker's thread, once a run, so they are atomic; the
    // start is read where the worker is made.
    using Scan = std::optional<text::DateRewrite> (*)(QByteArray, const text::EncodingRow&, text::DateField,
                                                      std::stop_token, std::mt19937_64&);
    using ScanInParts = std::optional<std::int64_t> (*)(QByteArrayView, text::DateField, std::stop_token,
                                                        std::mt19937_64&, const text::DatePartTaker&, qsizetype);
    using Body = std::function<void(std::stop_token)>;
    using Start = std::jthread (*)(Body);
    static inline std::atomic<Scan> scan{&text::rewriteDates};
    static inline std::atomic<ScanInParts> scanInParts{&text::rewriteDatesInParts};
    static inline Start start = [](Body body) { return std::jthread(std::move(body)); };

    // Starts the scan of `text` for the values of `field`, the text read in
    // `encoding` (one of the encodings rows, or another that outlives the
    // worker). When the scan ends, or fails, handback runs on the
    // application object's thread (the user-interface thread) through a
    // queued call, once with the complete result, unless stop() came first.
    // Needs a QCoreApplication.
    // Throws std::system_error when no thread can start.
    //
    // With a part taker and an ASCII-transparent encoding, the worker reads
    // the text in place: it counts the values and hands the count back
    // first (a Result not complete), then hands the rewritten text to
    // `takePart` on its own thread, part after part
    // (text::rewriteDatesInParts), instead of making a whole copy, and hands
    // back the complete result; should the taker refuse a part, the whole
    // text is rewritten as without one. The taker is the worker's alone
    // until the worker has ended or stop() has returned.
    Thread1(QByteArray text, text::DateField field, Handback handback,
            const text::EncodingRow& encoding = text::encodingRow(text::kSystemDefaultRow),
            text::DatePartTaker takePart = {});

    // Stops and joins: destroying the worker is how its owner (the main
    // window's rewrite task) ends it before the next start and when the
    // window closes.
    ~Thread1();

    Thread1(const Thread1&) = delete;
    Thread1& operator=(const Thread1&) = delete;

    // Cancels: the scan ends at its next check, and a result already on its
    // way to the user-interface thread is dropped. Call it on that thread.
    // Returns once the worker no longer reads the text it was handed.
    void stop();

private:
    void Event_Run(std::stop_token stop);
    void handBack(const std::stop_token& stop, Result result) const;
    // The worker's own text: the one handed over when nobody else holds it,
    // else a copy. Empty when Stop came first. Lets go of the handed text
    // in every case.
    std::optional<QByteArray> takeText(const std::stop_token& stop);
    void releaseText();
    std::optional<Result> rewriteInParts(const std::stop_token& stop);
    std::optional<Result> rewriteWhole(const std::stop_token& stop);

    QByteArray m_text;
    std::atomic_flag m_textReleased;  // the worker no longer reads m_text
    text::DateField m_field;
    Handback m_handback;
    const text::EncodingRow& m_encoding;
    text::DatePartTaker m_takePart;
    std::jthread m_thread;  // last: starts once everything above is set
};
