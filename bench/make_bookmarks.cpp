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
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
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
    std::uint64_t state_;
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
        : out_(out), eol_(options.crlf ? "\r\n" : "\n"), random_(options.seed) {}

    std::int64_t run(std::int64_t size) {
        header();
        while (written_ + static_cast<std::int64_t>(buffer_.size()) < size)
            step();
        while (depth_ > 0)
            closeFolder();
        flush();
        return written_;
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
        depth_ = 1;
    }

    // One item at the current depth, drawn with fixed weights.
    void step() {
        const auto roll = random_.inRange(0, 99);
        if (roll < 6 && depth_ < kMaxDepth)
            openFolder();
        else if (roll < 11 && depth_ > 1)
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
        buffer_ += "<DT><H3 ADD_DATE=\"";
        number(added);
        buffer_ += "\" LAST_MODIFIED=\"";
        number(std::min<std::int64_t>(added + random_.inRange(0, 99'999'999), 1'999'999'999));
        buffer_ += '"';
        if (depth_ == 1 && random_.percent(10))
            buffer_ += " PERSONAL_TOOLBAR_FOLDER=\"true\"";
        buffer_ += '>';
        title();
        buffer_ += "</H3>";
        endLine();
        line("<DL><p>");
        ++depth_;
    }

    void closeFolder() {
        --depth_;
        line("</DL><p>");
    }

    void entry() {
        indent();
        buffer_ += "<DT><A HREF=\"https://";
        buffer_ += random_.pick(kHosts);
        for (auto parts = random_.inRange(1, 4); parts > 0; --parts) {
            buffer_ += '/';
            buffer_ += random_.pick(kPathParts);
        }
        buffer_ += "?id=";
        number(random_.inRange(1, 9'999'999));
        buffer_ += "&amp;ref=bookmarks\" ADD_DATE=\"";
        const auto added = date();
        number(added);
        buffer_ += "\" LAST_MODIFIED=\"";
        number(std::min<std::int64_t>(added + random_.inRange(0, 99'999'999), 1'999'999'999));
        buffer_ += '"';
        if (random_.percent(60))
            icon();
        if (random_.percent(15))
            buffer_ += " TAGS=\"read later,work\"";
        buffer_ += '>';
        title();
        buffer_ += "</A>";
        endLine();
        if (random_.percent(35))
            description();
    }

    // "<DD>" text, now and then with explicit breaks, runs of "</p>" and a
    // TAB, and now and then continued over a second line.
    void description() {
        indent();
        buffer_ += "<DD>";
        words(random_.inRange(3, 12));
        if (random_.percent(30)) {
            buffer_ += "<br/><br/>";
            words(random_.inRange(2, 6));
        }
        if (random_.percent(20))
            buffer_ += "</p></p></p></p></p>";
        if (random_.percent(10)) {
            buffer_ += '\t';
            words(2);
        }
        endLine();
        if (random_.percent(20)) {
            buffer_ += "    ";
            words(random_.inRange(2, 8));
            buffer_ += "<br>";
            endLine();
        }
    }

    void icon() {
        buffer_ += " ICON=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABAAAAAQ";
        // 2 to 16 groups of 100 characters: favicons run from a few hundred
        // bytes to a few kilobytes.
        for (auto groups = random_.inRange(2, 16); groups > 0; --groups) {
            for (int i = 0; i < 10; ++i) {
                auto bits = random_.next();
                for (int j = 0; j < 10; ++j, bits >>= 6)
                    buffer_ += kBase64[bits & 63];
            }
        }
        buffer_ += "AAAAAElFTkSuQmCC\"";
    }

    // Several script lines between the tags, which Delete All Tags must take
    // out whole; the lines hold "<", ">" and tags inside strings.
    void script() {
        indent();
        buffer_ += random_.percent(50) ? "<script type=\"text/javascript\">" : "<SCRIPT>";
        endLine();
        for (auto lines = random_.inRange(2, 5); lines > 0; --lines) {
            indent();
            buffer_ += "  ";
            buffer_ += random_.pick(kScriptLines);
            endLine();
        }
        indent();
        buffer_ += "</script>";
        endLine();
    }

    // An empty line, or two lines of blanks only: what the last passes of
    // Delete All Tags tidy up.
    void blankLines() {
        if (random_.percent(50)) {
            endLine();
            return;
        }
        line("    ");
        line("      ");
    }

    void title() { words(random_.inRange(1, 5)); }

    void words(std::int64_t count) {
        for (std::int64_t i = 0; i < count; ++i) {
            if (i > 0)
                buffer_ += ' ';
            buffer_ += random_.pick(kWords);
        }
    }

    // Unix times with ten digits, from 2001 to 2023.
    std::int64_t date() { return random_.inRange(1'000'000'000, 1'700'000'000); }

    void number(std::int64_t value) { buffer_ += std::to_string(value); }

    void indent() { buffer_.append(static_cast<std::size_t>(4 * depth_), ' '); }

    void line(std::string_view text) {
        indent();
        buffer_ += text;
        endLine();
    }

    void endLine() {
        buffer_ += eol_;
        if (buffer_.size() >= kFlushSize)
            flush();
    }

    void flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        written_ += static_cast<std::int64_t>(buffer_.size());
        buffer_.clear();
    }

    static constexpr std::size_t kFlushSize = 1 << 20;

    std::ostream& out_;
    std::string_view eol_;
    Random random_;
    std::string buffer_;
    std::int64_t written_ = 0;
    int depth_ = 0;
};

}  // namespace

std::int64_t writeBookmarks(std::ostream& out, const BookmarkOptions& options) {
    return Writer(out, options).run(options.sizeBytes);
}

}  // namespace bench
