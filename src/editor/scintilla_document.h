#pragma once
// One reference to a Scintilla document, owned: released as it goes, so
// that a document handed from view to view cannot be lost on a path that
// forgets it (as QsciDocument owns its document). Move-only.
//
// Any view releases any document; it is released through the view named
// with it, which must outlive it and belongs to the thread that lets it go
// (releaseThrough() names another).

class QsciScintillaBase;

namespace editor {

class ScintillaDocument {
public:
    // What every document the area makes is made with (SCI_CREATEDOCUMENT,
    // SCI_CREATELOADER): no style kept per byte, as the whole text is shown
    // in one style and a style buffer would cost as much memory as the text;
    // and lines indexed by 64-bit positions, so that a text of 2 GiB or more
    // is shown, moved in and edited as any other (with 32-bit line starts,
    // Scintilla breaks on a line starting past 2^31).
    static const long kOptions;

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
