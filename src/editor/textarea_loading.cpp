#include "editor/textarea_loading.h"

#include "base/room.h"
#include "text/display_breaks.h"

#include <Qsci/qsciscintillabase.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

// Scintilla's interface for filling a document from another thread, which
// SCI_CREATELOADER hands out, declared as Scintilla's own header (not
// installed with QScintilla) declares it: the same class, so the same type.
class ILoader {
public:
    virtual int Release() = 0;
    // 0, or one of Scintilla's SC_STATUS_ values.
    virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
    virtual void* ConvertToDocument() = 0;
};

namespace editor {

namespace {

// A view deaf to the events sent to it: an application-wide font change
// reaches every widget, and would have Scintilla restyle this one while
// another thread asks it for a document.
class EventlessView : public QsciScintillaBase {
protected:
    bool event(QEvent*) override { return true; }
};

}  // namespace

LoadingOrder::LoadingOrder(qint64 room) : m_maker(std::make_unique<EventlessView>()), m_room(room) {
    m_maker->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
}

LoadingOrder::LoadingOrder(LoadingOrder&& other) noexcept = default;
LoadingOrder& LoadingOrder::operator=(LoadingOrder&& other) noexcept = default;
LoadingOrder::~LoadingOrder() = default;

std::optional<LoadingText> LoadingOrder::make(qint64 room) const {
    room = std::max<qint64>(room, 0);
    const long options = ScintillaDocument::optionsFor(room);
    const long loader =
        m_maker->SendScintilla(QsciScintillaBase::SCI_CREATELOADER, static_cast<unsigned long>(room), options);
    if (!loader)
        return std::nullopt;
    return LoadingText(reinterpret_cast<ILoader*>(loader), ScintillaDocument::holds(options));
}

void LoadingOrder::release(ScintillaDocument document) const {
    document.releaseThrough(*m_maker);
    document.reset();
}

namespace {

// The hidden view of a DocumentAside, deaf to events and notices.
std::unique_ptr<QsciScintillaBase> holderMade() {
    if (DocumentAside::makingHolder)
        DocumentAside::makingHolder();
    auto holder = std::make_unique<EventlessView>();
    holder->SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    return holder;
}

}  // namespace

DocumentAside::DocumentAside() : m_holder(holderMade()), m_owner(std::this_thread::get_id()) {}

void DocumentAside::hold(const ScintillaDocument& document) {
    asked();
    m_holder->SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document.get());
    m_holder->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    m_holder->SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 0UL);
}

DocumentAside::~DocumentAside() {
    asked();
    // Recorded again as the document was: the view it goes back to sets its
    // own read-only state.
    m_holder->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
}

void DocumentAside::asked() const {
    if (m_owner.load(std::memory_order_acquire) != std::this_thread::get_id())
        qFatal("A document put aside was asked by a thread that does not own it");
}

void DocumentAside::handOver() {
    asked();
    m_owner.store(std::thread::id(), std::memory_order_release);
}

void DocumentAside::takeOver() {
    std::thread::id none;
    if (!m_owner.compare_exchange_strong(none, std::this_thread::get_id(), std::memory_order_acq_rel))
        qFatal("A document put aside was taken over while another thread owns it");
}

qint64 DocumentAside::length() const {
    asked();
    return m_holder->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
}

qint64 DocumentAside::lineCount() const {
    asked();
    return m_holder->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
}

QByteArrayView DocumentAside::range(qint64 from, qint64 length) const {
    asked();
    if (length <= 0)
        return {};
    return {reinterpret_cast<const char*>(m_holder->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER,
                                                                  static_cast<unsigned long>(from), long(length))),
            length};
}

void DocumentAside::makeRoom(qint64 size) {
    asked();
    // A document made for a smaller text takes no more than it holds.
    if (size > ScintillaDocument::holds(m_holder->SendScintilla(QsciScintillaBase::SCI_GETDOCUMENTOPTIONS)))
        throw std::bad_alloc();
    // Scintilla counts a larger room as made before it takes its block, and
    // one it cannot have leaves the document broken: refused before it is
    // asked. Where it failed all the same, it says so in its status.
    const auto room = std::size_t(std::max<qint64>(size, 0));
    if (!base::roomFor(room))
        throw std::bad_alloc();
    m_holder->SendScintilla(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(room));
    if (m_holder->SendScintilla(QsciScintillaBase::SCI_GETSTATUS) == QsciScintillaBase::SC_STATUS_BADALLOC) {
        m_holder->SendScintilla(QsciScintillaBase::SCI_SETSTATUS, 0UL);
        throw std::bad_alloc();
    }
}

void DocumentAside::append(QByteArrayView utf8) {
    asked();
    m_holder->SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()), utf8.data());
}

void DocumentAside::removeFrom(qint64 position) {
    asked();
    const qint64 length = m_holder->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    m_holder->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(position),
                            long(length - position));
}

LoadingText::LoadingText(LoadingText&& other) noexcept
    : m_loader(std::exchange(other.m_loader, nullptr)),
      m_holds(other.m_holds),
      m_lines(other.m_lines),
      m_length(other.m_length),
      m_refused(other.m_refused),
      m_outOfRoom(other.m_outOfRoom) {}

LoadingText& LoadingText::operator=(LoadingText&& other) noexcept {
    if (this != &other) {
        release();
        m_loader = std::exchange(other.m_loader, nullptr);
        m_holds = other.m_holds;
        m_lines = other.m_lines;
        m_length = other.m_length;
        m_refused = other.m_refused;
        m_outOfRoom = other.m_outOfRoom;
    }
    return *this;
}

LoadingText::~LoadingText() { release(); }

void LoadingText::release() {
    if (m_loader)
        std::exchange(m_loader, nullptr)->Release();
}

bool LoadingText::append(QByteArrayView utf8) {
    if (m_refused || !m_loader)
        return false;
    // Past what its document holds, as a long line, the text comes again
    // whole, its size known.
    if (m_length + utf8.size() > m_holds || !m_lines.fits(utf8)) {
        m_refused = true;
        return false;
    }
    if (m_loader->AddData(utf8.data(), utf8.size()) != 0) {
        m_refused = true;
        m_outOfRoom = true;
        return false;
    }
    m_length += utf8.size();
    return true;
}

void LoadingText::appendFitting(QByteArrayView utf8) {
    if (m_refused || !m_loader || m_length + utf8.size() > m_holds ||
        m_loader->AddData(utf8.data(), utf8.size()) != 0) {
        m_refused = true;
        m_outOfRoom = true;
        throw std::bad_alloc();
    }
    m_length += utf8.size();
    m_lines.goOn(utf8);
}

void LineFit::goOn(QByteArrayView utf8) {
    // Only the last line counts for what follows.
    const qsizetype lastLf = utf8.lastIndexOf('\n');
    if (lastLf >= 0)
        m_column = 0;
    fits(utf8.sliced(lastLf + 1));
}

bool LineFit::fits(QByteArrayView utf8) {
    const qint64 limit = text::BreakRule{}.limit;
    const char* at = utf8.data();
    const char* const end = at + utf8.size();
    while (at < end) {
        const auto* lf = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        const char* const runEnd = lf ? lf : end;
        if (m_column + (runEnd - at) > limit) {
            for (const char* c = at; c < runEnd; ++c) {
                m_column = *c == '\r' ? 0 : m_column + 1;
                if (m_column > limit)
                    return false;
            }
        } else {
            m_column += runEnd - at;
        }
        if (lf)
            m_column = 0;
        at = lf ? lf + 1 : end;
    }
    return true;
}

ScintillaDocument LoadingText::takeDocument(QsciScintillaBase& via) {
    return {std::exchange(m_loader, nullptr)->ConvertToDocument(), via};
}

}  // namespace editor
