#include "window_ping.h"

#include <QList>
#include <QTest>

#include <xcb/xcb.h>

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

namespace {

constexpr std::int64_t kPingEveryNs = 20'000'000;

xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

}  // namespace

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

int pingWindow(std::uint32_t window) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "ping: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    // A window answers a ping by sending it back to the root window, to
    // whoever listens there for the root's or its children's changes.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(connection, "_NET_WM_PING");
    const int fd = xcb_get_file_descriptor(connection);

    std::uint32_t sequence = 0;
    std::int64_t next = monotonicNs();
    while (!xcb_connection_has_error(connection)) {
        if (monotonicNs() >= next) {
            // The ping's time stays "current": the window may take it as the
            // time of the server; the sequence number rides in a free field,
            // which the answer carries back.
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = window;
            message.type = protocols;
            message.data.data32[0] = ping;
            message.data.data32[1] = XCB_CURRENT_TIME;
            message.data.data32[2] = window;
            message.data.data32[3] = ++sequence;
            xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
            xcb_flush(connection);
            std::printf("p %u %lld\n", sequence, static_cast<long long>(monotonicNs()));
            std::fflush(stdout);
            next = std::max(next + kPingEveryNs, monotonicNs());
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->type == protocols &&
                message->data.data32[0] == ping && message->window == root) {
                std::printf("a %u %lld\n", message->data.data32[3], static_cast<long long>(monotonicNs()));
                std::fflush(stdout);
            }
            std::free(event);
        }
        const std::int64_t wait = std::max<std::int64_t>(next - monotonicNs(), 0);
        const timespec timeout{static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
        pollfd readable{fd, POLLIN, 0};
        ppoll(&readable, 1, &timeout, nullptr);
    }
    return 0;
}

PingWatch::~PingWatch() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool PingWatch::start(const QString& program, std::uint32_t window) {
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {QStringLiteral("--ping"), QString::number(window)});
    if (!m_process.waitForStarted())
        return false;
    // The window answers from its event loop, which runs while this waits.
    return QTest::qWaitFor(
        [this] {
            take();
            return std::any_of(m_pings.begin(), m_pings.end(), [](const auto& p) { return p.second.answered >= 0; });
        },
        3000);
}

void PingWatch::take() {
    m_partial += m_process.readAllStandardOutput();
    const qsizetype end = m_partial.lastIndexOf('\n');
    if (end < 0)
        return;
    for (const QByteArray& line : m_partial.left(end).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 3)
            continue;
        Ping& ping = m_pings[fields[1].toUInt()];
        (fields[0] == "p" ? ping.sent : ping.answered) = fields[2].toLongLong();
    }
    m_partial.remove(0, end + 1);
}

double PingWatch::longestSeconds(std::int64_t from, std::int64_t to) {
    take();
    std::int64_t longest = 0;
    // The window takes its X events in order: a ping that a later one's
    // answer overtook was taken in by then (or dropped), so it waited no
    // longer than that.
    std::int64_t laterAnswer = to;
    for (auto p = m_pings.rbegin(); p != m_pings.rend(); ++p) {
        Ping& ping = p->second;
        if (ping.answered < 0 && laterAnswer < to)
            ping.answered = laterAnswer;
        if (ping.answered >= 0)
            laterAnswer = std::min(laterAnswer, ping.answered);
        const std::int64_t answered = ping.answered >= 0 ? ping.answered : to;
        if (ping.sent <= to && answered >= from)
            longest = std::max(longest, std::min(answered, to) - std::max(ping.sent, from));
    }
    // What was answered before this is of no later step.
    std::erase_if(m_pings, [from](const auto& p) { return p.second.answered >= 0 && p.second.answered < from; });
    return double(longest) / 1e9;
}

}  // namespace bench
