// TextSwap's documents (textarea_swap.h): each view's document made,
// shown and let go of, and the text the area no longer shows (OldText).

#include "editor/core/wide_positions.h"
#include "editor/quiet_notices.h"
#include "editor/textarea_swap.h"

#include <QScopeGuard>

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace editor {

ScintillaDocument TextSwap::newDocument() {
    // Empty, and filled by whatever comes: made for large texts.
    return {
        reinterpret_cast<void*>(scintilla().SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, 0UL,
                                                          ScintillaDocument::optionsFor(ScintillaDocument::kUnknown))),
        scintilla()};
}

ScintillaDocument TextSwap::adoptDocument(ScintillaDocument document) {
    // The old document stays until the caller lets it go: freeing a large
    // one takes a while, which is not to be spent here.
    QsciScintillaBase& view = scintilla();
    void* const shown = reinterpret_cast<void*>(view.SendScintilla(QsciScintillaBase::SCI_GETDOCPOINTER));
    view.SendScintilla(QsciScintillaBase::SCI_ADDREFDOCUMENT, 0UL, shown);
    ScintillaDocument old(shown, view);
    // What Scintilla keeps with the document rather than the view goes over
    // to the new one.
    const long eolMode = view.SendScintilla(QsciScintillaBase::SCI_GETEOLMODE);
    const long tabWidth = view.SendScintilla(QsciScintillaBase::SCI_GETTABWIDTH);
    const long indent = view.SendScintilla(QsciScintillaBase::SCI_GETINDENT);
    const long useTabs = view.SendScintilla(QsciScintillaBase::SCI_GETUSETABS);
    const bool readOnly = view.SendScintilla(QsciScintillaBase::SCI_GETREADONLY) != 0;
    // The new document's own reference goes over to the view.
    view.SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document.get());
    document.reset();
    view.SendScintilla(QsciScintillaBase::SCI_SETEOLMODE, static_cast<unsigned long>(eolMode));
    view.SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, QsciScintillaBase::SC_CP_UTF8);
    view.SendScintilla(QsciScintillaBase::SCI_SETTABWIDTH, static_cast<unsigned long>(tabWidth));
    view.SendScintilla(QsciScintillaBase::SCI_SETINDENT, static_cast<unsigned long>(indent));
    view.SendScintilla(QsciScintillaBase::SCI_SETUSETABS, static_cast<unsigned long>(useTabs));
    view.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
    view.SendScintilla(QsciScintillaBase::SCI_SETREADONLY, static_cast<unsigned long>(readOnly));
    m_view.documentShown();
    // Shown from its start, as a text set whole is.
    view.SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0UL);
    return old;
}

TextSwap::OldText TextSwap::startEmpty() {
    const qint64 length = scintilla().SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    ScintillaDocument old = adoptDocument(newDocument());
    // What the area kept of the old text goes with it.
    m_view.unitsReplaced();
    return OldText(*this, std::move(old), length, model().startEmpty());
}

TextSwap::OldText::OldText(TextSwap& swap, ScintillaDocument document, qint64 length, TextModel::LeftBehind model)
    : m_swap(&swap), m_document(std::move(document)), m_length(length), m_model(std::move(model)) {}

TextSwap::OldText::OldText(OldText&& other) noexcept
    : m_swap(std::exchange(other.m_swap, nullptr)),
      m_document(std::move(other.m_document)),
      m_length(other.m_length),
      m_model(std::move(other.m_model)) {}

namespace {

// A text this small is freed at once, where it is let go of: handing it on
// would cost more than freeing it.
constexpr qint64 kLetGoAtOnceBelow = qint64{1} << 20;

}  // namespace

TextSwap::OldText::~OldText() {
    if (!m_swap)
        return;
    if (m_length < kLetGoAtOnceBelow)
        m_document.reset();
    else
        m_swap->m_lettingGo.document(std::move(m_document));
    // Bytes kept beyond a shown text let go of before go where it would.
    const qint64 kept = m_model.mapped ? qint64(m_model.mapped->source().size()) : 0;
    if (std::max(m_length, kept) < kLetGoAtOnceBelow)
        return;
    try {
        m_swap->m_lettingGo.anything([model = std::make_shared<TextModel::LeftBehind>(std::move(m_model))] {});
    } catch (const std::bad_alloc&) {
        // No room to hand it on: it goes here, with this.
    }
}

ScintillaDocument TextSwap::OldText::takeDocument() {
    m_swap = nullptr;
    m_model = {};
    return std::move(m_document);
}

void TextSwap::OldText::takeBack(int row) {
    if (!isHeld())
        return;
    TextSwap& swap = *std::exchange(m_swap, nullptr);
    SwapView& view = swap.m_view;
    const QuietNotices quiet(swap.scintilla());
    view.setSwapping(true);
    const auto loaded = qScopeGuard([&view] { view.setSwapping(false); });
    // The empty document shown meanwhile goes at once: it holds nothing.
    swap.adoptDocument(std::move(m_document)).reset();
    view.unitsReplaced();
    swap.model().takeBack(std::move(m_model), row);
}

void TextSwap::OldText::letShownGoHere(const LoadingOrder& order, const std::optional<QByteArray>& shownBytes) {
    if (!isHeld())
        return;
    // Made before anything goes, so that a failure leaves it whole.
    if (shownBytes)
        m_model.mapped.emplace(*shownBytes, text::DisplayMap::identity(shownBytes->size()));
    order.release(std::move(m_document));
    // Its undo history was Scintilla's document's, gone with it.
    m_model.history = {};
}

void TextSwap::OldText::bytesBack(int row) {
    if (!m_swap || m_document)
        return;
    std::exchange(m_swap, nullptr)->model().takeBack(std::move(m_model), row);
}

void TextSwap::startShowing() {
    startEmpty().takeDocument().reset();
    QObject::connect(&scintilla(), &QsciScintillaBase::SCN_MODIFIED, &scintilla(),
                     [this](int, int type, const char*, int length) { checkInsertion(type, length); });
}

qint64 TextSwap::shownHolds() const {
    return ScintillaDocument::holds(scintilla().SendScintilla(QsciScintillaBase::SCI_GETDOCUMENTOPTIONS));
}

bool TextSwap::holds(qint64 removed, qint64 inserted) {
    QsciScintillaBase& view = scintilla();
    return inserted <= shownHolds() - (view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) - removed);
}

void TextSwap::checkInsertion(int type, int toldLength) {
    if (!(type & QsciScintillaBase::SC_MOD_INSERTCHECK))
        return;
    // A document made for large texts takes any insertion, however its
    // length is told (an insertion of 2 GiB or more reads negative); one
    // made for a smaller text only what it holds.
    QsciScintillaBase& view = scintilla();
    if (insertionFits(toldLength, view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH), shownHolds(),
                      m_view.textsComing()))
        return;
    view.SendScintilla(QsciScintillaBase::SCI_CHANGEINSERTION, 0UL, "");
    m_view.insertionRefused();
}

}  // namespace editor
