#include "make_bookmarks.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace bench {
namespace {

// splitmix64: small and fully specified, unlike the distributions of the
// standard library, so a seed gives the same file with every compiler.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // The modulo bias is far below anything a benchmark input cares about.
    std::int64_t inRange(std::int64_t low, std::int64_t high) {
        return low + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(high - low + 1));
    }
    bool percent(int p) { return inRange(0, 99) < p; }
    template <typename List>
    std::string_view pick(const List& list) {
        return list[static_cast<std::size_t>(inRange(0, std::ssize(list) - 1))];
    }

private:
    std::uint64_t m_state;
};

// Title and description words: plain ASCII, accented Latin, Cyrillic, Greek,
// CJK, emoji, and the character references that browsers write.
// clang-format off
constexpr std::array<std::string_view, 36> kWords{
    "News", "weather", "recipes", "Café", "Über uns", "naïve", "Ærøskøbing", "Łódź",
    "résumé", "São Paulo", "España", "Bücher", "Документы", "Ελληνικά", "東京の天気",
    "新闻", "정보", "日本語の記事", "🚀", "🎵", "📚", "☕", "&amp;", "&#39;", "&lt;dev&gt;",
    "&quot;quoted&quot;", "&nbsp;", "&#8211;", "docs", "forum", "wiki", "guide", "manual",
    "Release notes", "tutorial", "archive"};

constexpr std::array<std::string_view, 8> kHosts{
    "www.example.org",   "news.example.com", "wiki.example.net", "shop.example.co.jp",
    "docs.example.dev",  "blog.example.fr",  "forum.example.de", "maps.example.com"};

constexpr std::array<std::string_view, 10> kPathParts{
    "index.html", "articles", "2019", "view", "search", "page", "item", "en", "ja", "de"};

constexpr std::array<std::string_view, 4> kScriptLines{
    "var saved = \"<DT><A HREF=\\\"https://example.org/\\\">\";",
    "if (a < b && b > c) { restore(saved); }",
    "document.write(\"<br>\" + title + \"</p>\");",
    "window.onload = function () { return 0; };"};

// clang-format on

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int kMaxDepth = 7;

class Writer {
public:
    Writer(std::ostream& out, const BookmarkOptions& options)
        : m_out(out), m_eol(options.crlf ? "\r\n" : "\n"), m_random(options.seed) {}

    std::int64_t run(std::int64_t size) {
        header();
        while (m_written + static_cast<std::int64_t>(m_buffer.size()) < size)
            step();
        while (m_depth > 0)
            closeFolder();
        flush();
        return m_written;
    }

private:
    void header() {
        line("<!DOCTYPE NETSCAPE-Bookmark-file-1>");
        line("<!-- This is an automatically generated file.");
        line("     It will be read and overwritten.");
        line("     DO NOT EDIT! -->");
        line("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">");
        line("<TITLE>Bookmarks</TITLE>");
        line("<H1>Bookmarks</H1>");
        line("");
        line("<DL><p>");
        m_depth = 1;
    }

    // One item at the current depth, drawn with fixed weights.
    void step() {
        const auto roll = m_random.inRange(0, 99);
        if (roll < 6 && m_depth < kMaxDepth)
            openFolder();
        else if (roll < 11 && m_depth > 1)
            closeFolder();
        else if (roll < 12)
            script();
        else if (roll < 14)
            blankLines();
        else
            entry();
    }

    void openFolder() {
        indent();
        const auto added = date();
        m_buffer += "<DT><H3 ADD_DATE=\"";
        number(added);
        m_buffer += "\" LAST_MODIFIED=\"";
        number(std::min<std::int64_t>(added + m_random.inRange(0, 99'999'999), 1'999'999'999));
        m_buffer += '"';
        if (m_depth == 1 && m_random.percent(10))
            m_buffer += " PERSONAL_TOOLBAR_FOLDER=\"true\"";
        m_buffer += '>';
        title();
        m_buffer += "</H3>";
        endLine();
        line("<DL><p>");
        ++m_depth;
    }

    void closeFolder() {
        --m_depth;
        line("</DL><p>");
    }

    void entry() {
        indent();
        m_buffer += "<DT><A HREF=\"https://";
        m_buffer += m_random.pick(kHosts);
        for (auto parts = m_random.inRange(1, 4); parts > 0; --parts) {
            m_buffer += '/';
            m_buffer += m_random.pick(kPathParts);
        }
        m_buffer += "?id=";
        number(m_random.inRange(1, 9'999'999));
        m_buffer += "&amp;ref=bookmarks\" ADD_DATE=\"";
        const auto added = date();
        number(added);
        m_buffer += "\" LAST_MODIFIED=\"";
        number(std::min<std::int64_t>(added + m_random.inRange(0, 99'999'999), 1'999'999'999));
        m_buffer += '"';
        if (m_random.percent(60))
            icon();
        if (m_random.percent(15))
            m_buffer += " TAGS=\"read later,work\"";
        m_buffer += '>';
        title();
        m_buffer += "</A>";
        endLine();
        if (m_random.percent(35))
            description();
    }

    // "<DD>" text, now and then with explicit breaks, runs of "</p>" and a
    // TAB, and now and then continued over a second line.
    void description() {
        indent();
        m_buffer += "<DD>";
        words(m_random.inRange(3, 12));
        if (m_random.percent(30)) {
            m_buffer += "<br/><br/>";
            words(m_random.inRange(2, 6));
        }
        if (m_random.percent(20))
            m_buffer += "</p></p></p></p></p>";
        if (m_random.percent(10)) {
            m_buffer += '\t';
            words(2);
        }
        endLine();
        if (m_random.percent(20)) {
            m_buffer += "    ";
            words(m_random.inRange(2, 8));
            m_buffer += "<br>";
            endLine();
        }
    }

    void icon() {
        m_buffer += " ICON=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABAAAAAQ";
        // 2 to 16 groups of 100 characters: favicons run from a few hundred
        // bytes to a few kilobytes.
        for (auto groups = m_random.inRange(2, 16); groups > 0; --groups) {
            for (int i = 0; i < 10; ++i) {
                auto bits = m_random.next();
                for (int j = 0; j < 10; ++j, bits >>= 6)
                    m_buffer += kBase64[bits & 63];
            }
        }
        m_buffer += "AAAAAElFTkSuQmCC\"";
    }

    // Several script lines between the tags, which Delete All Tags must take
    // out whole; the lines hold "<", ">" and tags inside strings.
    void script() {
        indent();
        m_buffer += m_random.percent(50) ? "<script type=\"text/javascript\">" : "<SCRIPT>";
        endLine();
        for (auto lines = m_random.inRange(2, 5); lines > 0; --lines) {
            indent();
            m_buffer += "  ";
            m_buffer += m_random.pick(kScriptLines);
            endLine();
        }
        indent();
        m_buffer += "</script>";
        endLine();
    }

    // An empty line, or two lines of blanks only: what the last passes of
    // Delete All Tags tidy up.
    void blankLines() {
        if (m_random.percent(50)) {
            endLine();
            return;
        }
        line("    ");
        line("      ");
    }

    void title() { words(m_random.inRange(1, 5)); }

    void words(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i) {
            if (i > 0)
                m_buffer += ' ';
            m_buffer += m_random.pick(kWords);
        }
    }

    // Unix times with ten digits, from 2001 to 2023.
    std::int64_t date() { return m_random.inRange(1'000'000'000, 1'700'000'000); }

    void number(std::int64_t value) { m_buffer += std::to_string(value); }

    void indent() { m_buffer.append(static_cast<std::size_t>(4 * m_depth), ' '); }

    void line(std::string_view text) {
        indent();
        m_buffer += text;
        endLine();
    }

    void endLine() {
        m_buffer += m_eol;
        if (m_buffer.size() >= kFlushSize)
            flush();
    }

    void flush() {
        m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
        m_written += static_cast<std::int64_t>(m_buffer.size());
        m_buffer.clear();
    }

    static constexpr std::size_t kFlushSize = 1 << 20;

    std::ostream& m_out;
    std::string_view m_eol;
    Random m_random;
    std::string m_buffer;
    std::int64_t m_written = 0;
    int m_depth = 0;
};

}  // namespace

std::int64_t writeBookmarks(std::ostream& out, const BookmarkOptions& options) {
    return Writer(out, options).run(options.sizeBytes);
}

}  // namespace bench
