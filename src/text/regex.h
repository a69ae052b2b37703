#pragma once
// Regular expressions over byte strings: PCRE2 (8-bit, JIT) behind a small
// owner. Every pattern treats CR, LF and CR LF as line ends: "^" follows
// each of them, and "." matches none of them unless dot-all is on.

#include "text/edit_log.h"
#include "text/search_budget.h"

#include <QByteArray>
#include <QByteArrayView>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace text {

class RegexReplacement;

// A new options object: case-insensitive, first match only, dot-all off.
struct RegexOptions {
    bool replaceAllMatches = false;
    bool caseSensitive = false;
    bool dotMatchAll = false;  // "." also matches CR and LF
};

// How long one replace may search, in the processor time of the threads
// that search, added up (text/search_budget.h): PCRE2's match limit bounds
// the work at one starting place, not a whole Replace All, so a pattern
// whose matching explodes at every line would otherwise hold the window
// for minutes. A legitimate search takes longer the larger its text: the
// limit is a floor and a time for each MiB searched, which a match at
// every character (the most matches a search finds) takes well under a
// half of on any number of cores (docs/performance.md).
inline constexpr std::chrono::milliseconds kSearchTimeFloor{1500};
inline constexpr std::chrono::milliseconds kSearchTimeAMiB{3000};

// The time limit of a search over `bytes` bytes: kSearchTimeFloor and
// kSearchTimeAMiB for each MiB.
std::chrono::milliseconds searchTimeLimit(qint64 bytes);

// The whole of one Replace, however it is split, is held to the time limit
// of its size, and the search of each stretch of kSearchStretchBytes of its
// text (from the text's start; the last one shorter) to the limit of the
// stretch's, 13.5 s: a pattern that runs away from place to place in one
// part of the text ends the Replace once the stretch there has spent its
// own limit, whatever the text's size, rather than once the one thread
// searching there has spent the whole text's; so does one try that runs
// away, within PCRE2's match limit or past it, its repeats reading far at
// one step, bounded or not (text/pattern_ways.h, readsUncounted). A
// legitimate search stays far within a stretch's limit: a match at every
// character took 0.2-0.9 s of one, 4.7 s once beside a build
// (docs/performance.md).
inline constexpr qint64 kSearchStretchBytes = qint64{4} << 20;

// A refused pattern, or a match the engine gave up on (a runaway pattern
// reaching the match or memory limit, or the search time limit).
class RegexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Regex {
    struct Matches;

public:
    // utf8: the subjects are UTF-8 text (invalid bytes are allowed and never
    // match); otherwise every byte is one character. Throws RegexError.
    Regex(QByteArrayView pattern, RegexOptions options, bool utf8 = false);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    // The subject with its first match, or every match, replaced. The
    // replacement understands $N, ${N} and \N (group N; an unset group
    // gives nothing), \xHH, \x{H...}, \t, \n, \r, \\ and \$; any other "$"
    // or backslash stands for itself. An unmatched subject comes back
    // shared, not copied. With a log, each replacement is logged. Throws
    // RegexError, also when the threads of the search together spend more
    // than its time limit, or those searching one stretch of it more than
    // that stretch's (searchTimeLimit).
    QByteArray replace(const QByteArray& subject, QByteArrayView replacement, EditLog* log = nullptr) const;
    // The same in two steps, for a new text that goes where it is kept as
    // it comes (a document being filled), so that it is never held whole
    // besides: find() searches, throwing RegexError, and handOn() hands the
    // new text on front to back as it is made, as often as asked. `room` is
    // told its size, then `append` takes it in pieces, in order, and
    // returns whether it takes more: false hands on nothing more.
    class Found {
    public:
        Found();
        ~Found();
        Found(Found&&) noexcept;
        Found& operator=(Found&&) noexcept;
        // Whether these are the matches of `subject`: its bytes where they
        // were searched, as many. Bytes searched are not to change while
        // their matches are kept (the text area lends its text unchanged).
        bool isOf(const QByteArray& subject) const {
            return subject.constData() == m_subject && subject.size() == m_size;
        }

    private:
        friend class Regex;
        std::unique_ptr<Matches> m_matches;
        const char* m_subject = nullptr;
        qsizetype m_size = -1;
    };
    using Room = std::function<void(qint64 size)>;
    using Append = std::function<bool(QByteArrayView piece)>;
    Found find(const QByteArray& subject) const;
    // True once all of the new text was handed on, false where `append`
    // asked for no more. `found` is find()'s over the same subject: matches
    // of another throw std::logic_error.
    bool handOn(const QByteArray& subject, const Found& found, QByteArrayView replacement, const Room& room,
                const Append& append) const;

    // Tests act out a search that takes long: run on each thread that
    // searches as it asks the time spent between calls of PCRE2. Set by a
    // test's thread while the search's threads read it.
    using Pause = void (*)();
    static inline std::atomic<Pause> searchPause{nullptr};
    // Tests count a search's time in units of their own: the clocks its
    // budget reads in place of the machine's. Set by a test's thread while
    // no search runs.
    static inline std::atomic<const SearchBudget::Clocks*> searchClocks{nullptr};

private:
    struct Engine;
    class Finder;
    // Every match the options ask for, in order; a large text is searched in
    // parts at once. Throws RegexError.
    Matches search(const QByteArray& subject) const;
    static QByteArray replaceInParts(const QByteArray& subject, const Matches& found,
                                     const RegexReplacement& replacement);
    // Where each share of the matches begins in the new text (share k's
    // bytes from the end of the match before it), and its whole size last.
    static std::vector<qsizetype> shareOffsets(const QByteArray& subject, const Matches& found,
                                               const RegexReplacement& replacement, std::size_t shares);
    std::unique_ptr<Engine> m_engine;
    RegexOptions m_options;
    bool m_utf8;
};

}  // namespace text
