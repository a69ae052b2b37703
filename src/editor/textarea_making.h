#pragma once
// What TextSwap's replacements and appends share in making a new text off
// the user-interface thread (textarea_swap.cpp, textarea_appends.cpp):
// what a making gives back, and where an append's making puts its text.
// Private to the swap.

#include "editor/core/text_model.h"
#include "editor/textarea_loading.h"
#include "editor/textarea_swap.h"
#include "text/encodings.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace editor {

// What a making gives back: the new document, filled, and what the model
// takes with it.
struct MadeText {
    std::optional<LoadingText> text{};
    // A replacement: the bytes and map behind it; none where it shows its
    // own bytes.
    std::optional<MappedText> mapped{};
    // An append: the shown bytes added and what they stand for (none where
    // they are their own bytes), and, where the text is kept as bytes and
    // map from now on, the old shown text as its own bytes.
    qint64 added = 0;
    std::optional<MappedPiece> piece{};
    std::optional<QByteArray> oldAsBytes{};
    bool read = true;  // an append in pieces: false where its source failed
};

struct TextSwap::Kept {
    qint64 anchor = 0;
    qint64 caret = 0;
    long firstLine = 0;
    long xOffset = 0;
    std::vector<std::pair<qint64, qint64>> marks;
};

// Room for a new document of this many shown bytes, and for typing after
// them; an eighth more for its index of line starts (lines of 75 bytes and
// more: bookmark exports run 100-300).
std::size_t roomWanted(qint64 size);
// A new document with room for `size` shown bytes; throws std::bad_alloc
// where Scintilla made none.
LoadingText madeFor(const LoadingOrder& order, qint64 size);
// Bytes under a row, shown in place of the text.
MadeText replacing(const LoadingOrder& order, QByteArray&& bytes, int row);

// Where an append's making puts the shown text it adds, on the making
// thread: a new document that continues the old text, which is swapped in
// (IntoNewDocument), or the shown document itself, put aside (IntoAside).
class AppendInto {
public:
    // Room for `size` shown bytes after the old text, told before they come;
    // throws std::bad_alloc where there is none.
    virtual void room(qint64 size) = 0;
    // Shown UTF-8 as LoadingText::append takes it (its lines looked at):
    // false, from then on, once a part was refused.
    virtual bool append(QByteArrayView utf8) = 0;
    // Shown UTF-8 known to fit (LoadingText::appendFitting).
    virtual void appendFitting(QByteArrayView utf8) = 0;
    // Whether a part was refused, and whether that was for want of memory
    // (else for a line too long to show whole).
    virtual bool refused() const = 0;
    virtual bool outOfRoom() const = 0;
    // What was appended goes: the text is to come again.
    virtual void takeBack() = 0;
    // The old shown text where it is, valid until the next call.
    virtual QByteArrayView oldText() const = 0;

protected:
    ~AppendInto() = default;
};

// A new document holding the old shown text, with room for `added` shown
// bytes after it (on the making thread).
LoadingText continuing(const LoadingOrder& order, const QByteArray& before, qint64 added);

class IntoNewDocument final : public AppendInto {
public:
    IntoNewDocument(const LoadingOrder& order, const QByteArray& before) : m_order(order), m_before(before) {}
    void room(qint64 size) override {
        if (!m_text)
            m_text = continuing(m_order, m_before, size);
    }
    bool append(QByteArrayView utf8) override {
        room(utf8.size());
        return m_text->append(utf8);
    }
    void appendFitting(QByteArrayView utf8) override {
        room(utf8.size());
        m_text->appendFitting(utf8);
    }
    bool refused() const override { return m_text && !m_text->shownAsLoaded(); }
    bool outOfRoom() const override { return m_text && m_text->outOfRoom(); }
    void takeBack() override { m_text.reset(); }
    QByteArrayView oldText() const override { return m_before; }
    // The new document, the old text alone where nothing came.
    LoadingText take() {
        room(0);
        return *std::exchange(m_text, std::nullopt);
    }

private:
    const LoadingOrder& m_order;
    const QByteArray& m_before;
    std::optional<LoadingText> m_text;
};

using Fill = std::function<bool(const TextSwap::Room&, const TextSwap::Append&)>;

// The text `fill` hands on, gathered whole.
bool readWhole(const Fill& fill, QByteArray& bytes);

// How the pieces of a text went into where a making puts them.
enum class AsItCame { Loaded, Failed, LineTooLong, Marked };

// Puts the pieces `fill` hands on into `into` as they come, never held
// whole, their shown bytes counted in `added`: Loaded; Failed, where `fill`
// failed; LineTooLong, where a line is too long to show whole; Marked,
// where they start a text (`startsUnder`: the empty text's label's row)
// with a mark that row reads, or may (the first piece is shorter than a
// mark and starts one), decided at the first piece, before any goes in.
// The caller makes a text that is LineTooLong or Marked again, whole, with
// display breaks and the mark kept apart. Each of the last three takes back
// what went in. The first piece `into` refuses tells `fill` to hand on no
// more. No room throws std::bad_alloc.
AsItCame putAsItComes(AppendInto& into, const Fill& fill, qint64& added,
                      const text::EncodingRow* startsUnder = nullptr);

}  // namespace editor
