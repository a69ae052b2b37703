/*
 * Reserves and grows a text's room, advising huge pages anew each time, since the block may have
 * moved.
 */
#include "text/result_buffer.h"

#include "base/huge_pages.h"

#include <algorithm>

namespace text {

void ResultBuffer::reserve(qsizetype bytes) {
    m_bytes.reserve(bytes);
    base::adviseHugePages(m_bytes.constData(), std::size_t(m_bytes.capacity()));
}

void ResultBuffer::grow(qsizetype more) {
    reserve(std::max(m_bytes.size() + more, m_bytes.capacity() + m_bytes.capacity() / 2));
}

}  // namespace text
