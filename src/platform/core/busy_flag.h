#pragma once
// A flag that says something shared (the main text) is taken by a command
// under way. Anyone may read it; only a hold writes it, and take() hands
// one out only while the flag is free. So a command that finds it taken
// gets nothing it could clear, and the command that took it is the one
// that lets it go, on every way out: one that forgets to look first still
// cannot end another's turn.

#include <optional>
#include <utility>

namespace platform {

class BusyFlag {
public:
    // The flag held for one command until the hold is destroyed or
    // assigned over. A moved-from hold holds nothing.
    class Hold {
    public:
        Hold(Hold&& other) noexcept : m_flag(std::exchange(other.m_flag, nullptr)) {}
        Hold& operator=(Hold&& other) noexcept {
            if (this != &other) {
                release();
                m_flag = std::exchange(other.m_flag, nullptr);
            }
            return *this;
        }
        ~Hold() { release(); }

    private:
        friend class BusyFlag;
        explicit Hold(BusyFlag& flag) : m_flag(&flag) { m_flag->m_taken = true; }
        void release() {
            if (m_flag)
                std::exchange(m_flag, nullptr)->m_taken = false;
        }

        BusyFlag* m_flag = nullptr;
    };

    BusyFlag() = default;
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

    // True while a command holds it.
    explicit operator bool() const { return m_taken; }

    // The flag for the caller, or none while another command holds it.
    [[nodiscard]] std::optional<Hold> take() {
        if (m_taken)
            return std::nullopt;
        return Hold(*this);
    }

private:
    bool m_taken = false;
};

}  // namespace platform
