#pragma once
// Reading a fuzzer's bytes as a few choices followed by texts.

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : m_rest(reinterpret_cast<const char*>(data), qsizetype(size)) {}

    // One byte, 0 when the input is used up.
    std::uint8_t byte() {
        if (m_rest.isEmpty())
            return 0;
        const auto b = std::uint8_t(m_rest.front());
        m_rest = m_rest.sliced(1);
        return b;
    }

    // The bytes up to the next separator byte (0xFF), or all that is left.
    QByteArray text() {
        const qsizetype end = m_rest.indexOf('\xFF');
        const QByteArrayView piece = end < 0 ? m_rest : m_rest.first(end);
        m_rest = end < 0 ? QByteArrayView() : m_rest.sliced(end + 1);
        return piece.toByteArray();
    }

    QByteArray rest() {
        const QByteArray all = m_rest.toByteArray();
        m_rest = {};
        return all;
    }

    bool empty() const { return m_rest.isEmpty(); }

private:
    QByteArrayView m_rest;
};

// A finding: the fuzzer reports the crash with its input.
#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)
