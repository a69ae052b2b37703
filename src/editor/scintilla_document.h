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
