#pragma once
// The one way a whole new text comes into a text area's view (TextView),
// which holds one TextSwap: a Scintilla document of its own, made and
// filled off the user-interface thread (Scintilla's loader, LoadingOrder),
// then swapped in for the shown one. TextArea's whole-text operations
// (setBytes, the appends, replaceInPieces, a relabelling) come here through
// the view. Made, used and destroyed on the user-interface thread.
//
// It holds what only it changes (the loans of the text, the recovery from
// an edit the area could not follow, the documents of the view's rewrites)
// and reaches the view through what the view offers it alone (SwapView,
// textarea_swap_view.h).
//
// The contract:
// - The area waits for the making where it was asked, with the event loop
//   running and the user's input refused (platform::runWhileAnswering);
//   meanwhile the text is lent to the making (Loan) and does not change:
//   the area takes no edit, and a whole-text change throws.
// - The old bytes stay until the new text is in: a new text that cannot be
//   had (std::bad_alloc) leaves the document as it was. A replacement of
//   bytes shown as themselves is made beside the old text, which stays
//   shown; a relabelling, and a replacement of bytes kept apart from what
//   is shown, let the old shown text go first for room, its bytes kept,
//   and one that fails then shows them again under their label, or keeps
//   them with nothing shown until the next edit or append shows them.
// - An append keeps the selection, the view and the marks, and is undone
//   and redone as one step. Where the history holds the user's edits, the
//   shown document takes the append itself, put aside meanwhile in a
//   hidden view (DocumentAside) while the view shows an empty one; that
//   hidden view is made before the document leaves the view, and a failure
//   partway takes out what went in.
// - No document is lost between views: each is held by a ScintillaDocument.
//   A text the area no longer shows goes where freeing it holds nobody up:
//   on the making thread before the new text is made, or on the area's
//   letting-go thread (LettingGo). One under 1 MiB, and the empty document
//   the view shows while a new text is made, is freed at once on the
//   user-interface thread, where handing it on would cost more than
//   freeing it; so is what cannot be handed on (no memory, no thread).
//
// What each of these costs, and why it is made this way, is in
// docs/performance.md ("One way for a new text", "Appends after the user's
// edits").

#include "editor/core/text_model.h"
#include "editor/letting_go.h"
#include "editor/scintilla_document.h"
#include "editor/textarea_loading.h"
#include "editor/textarea_swap_view.h"
#include "platform/while_answering.h"

#include <Qsci/qsciscintilla.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace editor {

struct MadeText;
struct RewriteLoading;
class AppendInto;

class TextSwap {
public:
    explicit TextSwap(SwapView& view);
    ~TextSwap();
    TextSwap(const TextSwap&) = delete;
    TextSwap& operator=(const TextSwap&) = delete;

    // TextArea's whole-text operations, as its header describes them.
    void setBytes(QByteArray bytes, int row) { replaceBy(std::move(bytes), row); }
    void setLabel(int row);
    void appendBytes(const QByteArray& bytes);
    void appendText(QByteArray utf8);
    void appendCharacters(const QString& characters);
    void readAside(const std::function<void(const QByteArray& bytes)>& work);
    // Appends bytes `fill` hands on in pieces, after telling their size
    // (room); it returns whether it handed on all of them, or all until
    // `append` returned false (it takes no more, and may be ignored). `fill`
    // runs off the user-interface thread, and a second time where the text
    // needs display breaks. A UTF-8 text takes them as they come, so that
    // they are never held twice; when `fill` fails, nothing is appended and
    // false comes back.
    using Room = std::function<void(qint64 size)>;
    using Append = std::function<bool(QByteArrayView piece)>;
    bool appendInPieces(const std::function<bool(const Room&, const Append&)>& fill);
    // The new text made from the bytes, lent to `make`, the old text shown
    // until it is in.
    bool replaceInPieces(const std::function<bool(const QByteArray& bytes, const Room&, const Append&)>& make);
    // A whole new text of about `size` bytes to be made and filled off this
    // thread (LoadingOrder::make); nullopt unless the view shows its text as
    // loaded (TextModel::showsLoaded()).
    std::optional<LoadingOrder> orderLoading(qint64 size) const;
    // The document a rewrite's parts go into (TextRewrite), ordered as
    // orderLoading() orders one, and kept here until its rewrite has let go
    // of it and its making is done (reapLoadings()), or until the swap
    // goes, its making waited for; none unless the view shows its text as
    // loaded.
    RewriteLoading* orderRewrite(qint64 size);
    void reapLoadings();
    // Replaces the document by the loaded text, as setBytes would under the
    // area's label; false, with nothing changed, when it cannot be shown as
    // loaded (LoadingText::append refused a part).
    bool showLoaded(LoadingText&& loaded);
    // The area's own bytes shown anew under their label, made while the
    // shown text stays: nothing changes where the new text cannot be made
    // (std::bad_alloc).
    void remakeFromBytes();
    // The document every Scintilla view starts with goes: the view shows a
    // new one, as every text it shows after. From then on, an insertion
    // (typed, pasted, dropped) that would take a document made for a smaller
    // text past what it holds is refused (ScintillaDocument::optionsFor):
    // nothing goes in, and the view says so (SwapView::insertionRefused()).
    // The view checks each user's edit by its size, or a bound on it, before
    // Scintilla gets it (holds()), so that this check refuses none part-way.
    void startShowing();
    // Whether the shown document holds its text with `removed` bytes taken
    // out and `inserted` put in. Asked by the view before each user's edit,
    // with the most the edit can add, so that one it does not hold is
    // refused, with the view's box, before anything changes.
    bool holds(qint64 removed, qint64 inserted);

    // An edit of the shown text the area could not follow (out of memory, a
    // converter failure), told while Scintilla is in the middle of it:
    // nothing may go on into Scintilla then. Once it is done, the bytes are
    // shown again, so that what is shown is what would be saved, and the
    // failure is told in the area's box. Until then no edit is followed.
    void editNotFollowed();
    // Whether the area follows edits of the shown text: it stands for the
    // bytes.
    bool followsEdits() const { return !m_editFailed; }
    // An edit of the shown text while the area follows none: where there
    // was no room to show the bytes again, they are tried again now.
    void editedUnfollowed();

    // The text lent to work that reads it off the user-interface thread.
    // While a loan is out the area takes no change: a user's edit is
    // refused, and a whole-text change throws std::logic_error, so the
    // bytes a loan gives stay as they are until the last loan is returned,
    // which it is as it is destroyed, on the user-interface thread. A swap
    // never frees them under the work that reads them.
    class Loan {
    public:
        Loan(Loan&& other) noexcept;
        Loan& operator=(Loan&& other) = delete;
        ~Loan();
        // The document's bytes, read where the area keeps them.
        const QByteArray& bytes() const { return m_bytes; }
        int label() const { return m_label; }

    private:
        friend class TextSwap;
        explicit Loan(TextSwap& swap);
        QPointer<QsciScintillaBase> m_view;
        TextSwap* m_swap;
        QByteArray m_bytes;
        int m_label = 0;
    };
    Loan lend();
    // Whether a loan is out.
    bool isLent() const { return m_lent > 0; }
    // A whole-text change asked for while the text is lent.
    void refuseWhileLent() const;

    // Room made beyond a whole new text: typing, and small pastes, after it.
    static constexpr qint64 kRoomToSpare = qint64{64} << 10;
    // The room Scintilla is to make for `size` shown bytes appended after
    // `oldLength`, found before it is asked; throws std::bad_alloc where
    // there is none.
    static qint64 roomAfter(qint64 oldLength, qint64 size);
    // Tests act out a new text whose making takes long: run on the making
    // thread before it begins.
    using Pause = void (*)();
    static inline std::atomic<Pause> makingPause{nullptr};
    // Tests act out a new text that fails once the old shown text went for
    // it: run on the making thread right after it went.
    static inline std::atomic<Pause> shownWentPause{nullptr};
    // Both are set on the test's thread and read on the making threads,
    // once a making: a making left to its thread may read one as a test
    // sets it.

private:
    // The bytes the shown document holds (ScintillaDocument::holds()).
    qint64 shownHolds() const;
    // Runs `work`, which reads the shown text or the bytes, off this thread,
    // the text lent to it (readAside()); it may hand steps back to this
    // thread (platform::StepHere).
    void whileLent(const std::function<void()>& work);
    void whileLent(const std::function<void(const platform::StepHere& here)>& work);
    // A loan returned; the last one lets a postponed showBytesAgain() run.
    void loanReturned();
    // Shows the bytes again after an edit that was not followed, then tells
    // the failure in the box of the area's TextChange. Waits while the text
    // is lent: run once the last loan is returned. Where there is no room to
    // show them, the bytes stay as they are and edits are not followed
    // until they are shown: tried again, and told again, at the next edit.
    void showBytesAgain();
    // showBytesAgain() once the event loop comes back: never from within a
    // notice or an edit Scintilla is in the middle of.
    void showBytesAgainLater();
    // An insertion's check (SC_MOD_INSERTCHECK), as startShowing() says.
    void checkInsertion(int type, int toldLength);
    // Whether the bytes lie in the shown text where Scintilla keeps it.
    bool inShownText(const QByteArray& bytes) const;
    // Runs `making` off this thread, the window answering meanwhile, and
    // gives back what it made; the area takes no edit and no drop until then.
    MadeText makeNew(const std::function<MadeText(const LoadingOrder&)>& making);
    // Swaps a made text in: in place of the shown text (under the label
    // `row`) or after it.
    void showMade(MadeText&& made, bool append, int row);
    // Replaces the document by bytes; the area's own bytes under another
    // label are a relabelling. The old bytes stay until the new text is in:
    // with the old text shown (bytes shown as themselves, replaced by others:
    // replaceBeside), or apart from it, its shown text let go first for room
    // (a relabelling, and bytes kept apart from what is shown:
    // replaceAfterShownGoes).
    void replaceBy(QByteArray bytes, int row);
    void replaceBeside(QByteArray&& bytes, int row);
    void replaceAfterShownGoes(QByteArray bytes, int row, bool own);
    // The bytes, kept after a new text failed with the shown text gone,
    // shown again under their label; where there is no room for that, kept
    // all the same with nothing shown, and shown again at the next edit or
    // before the next append (m_showAgainAtEdit).
    void showKeptBytes();
    // Before an append: bytes an edit not followed, or a failed
    // replacement, left unshown are shown again first (std::bad_alloc,
    // nothing changed, where they cannot be).
    void showBytesFirst();
    // The shown text an append's making copies, and what it continues.
    struct Before;
    Before beforeAppending();
    // A text appended: `added` gives it, on the making thread.
    struct Added;
    void appendAdded(const std::function<Added()>& added);
    // What the user had of the shown text, which an append keeps: the
    // selection, the view and the marks; and the selection and view put
    // back (the marks are laid again where a new document comes).
    struct Kept;
    Kept keep();
    void putBack(const Kept& kept);
    // Wrapping off while a document is swapped in and the area follows it
    // (its model, a reader's units, the marks), on again once restored, or
    // at the end of the scope.
    class WrapHeld {
    public:
        explicit WrapHeld(SwapView& view);
        ~WrapHeld() { restore(); }
        WrapHeld(const WrapHeld&) = delete;
        WrapHeld& operator=(const WrapHeld&) = delete;
        void restore();

    private:
        SwapView& m_view;
        const QsciScintilla::WrapMode m_wrap;
        bool m_held = true;
    };
    // Shows a document in place of the shown one, as a swap does (notices
    // held back), wrapping held off by the caller (WrapHeld); the old one
    // comes back with a reference taken.
    [[nodiscard]] ScintillaDocument swapIn(ScintillaDocument document);

    // An append after the user's own edits, which a new document would lose
    // from the undo history: the shown document itself takes the text, put
    // aside for it (Aside) while the view shows an empty one, the area busy
    // as while a replacement is made. `making` runs off this thread and puts
    // the appended text into the document (AppendInto): its room is made
    // there, its text goes in in steps on this thread, the window answering
    // between them. False, with nothing appended, where `making` could not
    // read its text.
    class Aside;
    bool appendAside(const Before& before, const std::function<MadeText(AppendInto& into)>& making);

    // A text the area no longer shows: its Scintilla document and what the
    // model kept of it. Let go of where freeing it holds nobody up: on the
    // thread that makes the text replacing it (before it makes it, so that
    // the two are never held at once), or, where nothing is made, on the
    // area's letting-go thread; one under 1 MiB at once, where it goes.
    class OldText {
    public:
        // `length`: the bytes it showed; a small one goes at once.
        OldText(TextSwap& swap, ScintillaDocument document, qint64 length, TextModel::LeftBehind model);
        OldText(OldText&& other) noexcept;
        OldText& operator=(OldText&&) = delete;
        ~OldText();  // let go of on the letting-go thread, unless let go before
        // On the calling thread, with `order`'s hidden view: its document
        // and history go, its bytes stay until the new text is in (kept as
        // bytes and map, or, where they were the shown text itself, as
        // `shownBytes`, a copy of them).
        void letShownGoHere(const LoadingOrder& order, const std::optional<QByteArray>& shownBytes);
        // The document, let go of by the caller; the rest goes here.
        [[nodiscard]] ScintillaDocument takeDocument();
        // Whether its document is still there, to be shown again whole.
        bool isHeld() const { return m_swap != nullptr && m_document; }
        // Shows it again in the view, as it was, under `row`.
        void takeBack(int row);
        // After its document went: its bytes are the area's again, under
        // `row`, while the area shows none of them.
        void bytesBack(int row);

    private:
        TextSwap* m_swap;
        ScintillaDocument m_document;
        qint64 m_length;
        TextModel::LeftBehind m_model;
    };
    // A new empty document, and one put in place of the view's own (the
    // view's settings kept); the old one comes back with a reference taken.
    ScintillaDocument newDocument();
    [[nodiscard]] ScintillaDocument adoptDocument(ScintillaDocument document);
    // An empty text in a new document, the area's bookkeeping with it.
    [[nodiscard]] OldText startEmpty();
    // The old text let go before a new one comes: an empty one in its place.
    [[nodiscard]] OldText letOldGo();

    // The view's Scintilla and the area's model (SwapView).
    QsciScintillaBase& scintilla() const { return m_view.scintilla(); }
    TextModel& model() const { return m_view.model(); }

    SwapView& m_view;
    int m_lent = 0;                        // loans out: the text is read off the user-interface thread
    bool m_editFailed = false;             // an edit was not followed; the bytes are shown again shortly
    bool m_showAgainWhenReturned = false;  // showBytesAgain() waits for the loans to come back
    bool m_showAgainAtEdit = false;        // showBytesAgain() found no room: tried at the next edit
    bool m_bytesUnshown = false;           // the bytes are kept while the area shows none of them
    std::vector<std::unique_ptr<RewriteLoading>> m_loadings;  // orderRewrite()'s
    LettingGo m_lettingGo;                                    // last: what it is given goes before the swap
};

}  // namespace editor
