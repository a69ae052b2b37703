#pragma once
// One reference to a Scintilla document, owned: released as it goes, so
// that a document handed from view to view cannot be lost on a path that
// forgets it (as QsciDocument owns its document). Move-only.
//
// Any view releases any document; it is released through the view named
// with it, which must outlive it and belongs to the thread that lets it go
// (releaseThrough() names another).

#include <QtGlobal>

#include <atomic>
#include <climits>

class QsciScintillaBase;

namespace editor {

class ScintillaDocument {
public:
    // What a document the area makes is made with (SCI_CREATEDOCUMENT,
    // SCI_CREATELOADER), by the bytes it is made for: no style kept per
    // byte, as the whole text is shown in one style and a style buffer would
    // cost as much memory as the text; and, where the text can reach 2 GiB,
    // lines indexed by 64-bit positions, so that a text of 2 GiB or more is
    // shown, moved in and edited as any other (with 32-bit line starts,
    // Scintilla breaks on a line starting past 2^31). The 64-bit index is
    // paid for whenever a large text goes in (a 1 GiB export opened with it
    // held the window half as long again), so a document made for a known
    // text under `largeFrom` bytes goes without: it holds `smallHolds` bytes
    // at most, and whatever would take it past them is refused, the text as
    // it was (LoadingText, DocumentAside, TextSwap's check of each
    // insertion), or the text made again for its size. A document whose
    // text is not known (an empty one) is made for large texts: it costs
    // nothing until a text goes in, which may be of any size.
    static long optionsFor(qint64 bytes);
    static constexpr qint64 kUnknown = -1;
    // The bytes a document made with `options` holds.
    static qint64 holds(long options);
    struct Bounds {
        qint64 largeFrom;
        qint64 smallHolds;
    };
    // 1.5 GiB, so that the user's own edits have half a GiB before a
    // document made without the option refuses them; and what int counts.
    static constexpr Bounds kBounds = {qint64{3} << 29, INT_MAX};
    // Tests act out texts near the bounds with smaller ones. They set them
    // on their own thread, and documents are made on the making threads:
    // each bound is atomic, and read once where it is asked.
    static inline std::atomic<qint64> largeFrom{kBounds.largeFrom};
    static inline std::atomic<qint64> smallHolds{kBounds.smallHolds};

    ScintillaDocument() = default;
    // Takes over one reference to `document`, none where it is null.
    ScintillaDocument(void* document, QsciScintillaBase& via) noexcept : m_document(document), m_via(&via) {}
    ScintillaDocument(ScintillaDocument&& other) noexcept;
    ScintillaDocument& operator=(ScintillaDocument&& other) noexcept;
    ~ScintillaDocument() { reset(); }
    ScintillaDocument(const ScintillaDocument&) = delete;
    ScintillaDocument& operator=(const ScintillaDocument&) = delete;

    // Scintilla's handle, for a message that takes one.
    void* get() const { return m_document; }
    explicit operator bool() const { return m_document != nullptr; }
    // Released through `view` from now on.
    void releaseThrough(QsciScintillaBase& view) noexcept { m_via = &view; }
    // Released now, if held.
    void reset() noexcept;

private:
    void* m_document = nullptr;
    QsciScintillaBase* m_via = nullptr;
};

}  // namespace editor
