#pragma once
// The matches of one search of PCRE2's own over a whole text, as a
// reference for Replace's: every call of PCRE2 over the whole text, after
// an empty match a non-empty one tried at the same place alone (by the
// offset limit: PCRE2_ANCHORED lets a search of a text with invalid bytes
// go on to the next valid run), then the next character (a CR LF as one).

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <QByteArray>

#include <memory>
#include <optional>

// Each match of `pattern` in `text` written as "[match]", with Replace's
// options (line ends CR, LF and CR LF, case-blind), on PCRE2's JIT or its
// interpreter; nothing where the pattern does not compile or the JIT
// cannot run it, or where a try at one place needs more than `matchLimit`
// steps or a match ends before it starts (\K). With `groups`, each match
// is followed by its first groups, "[match|1|2]" (an unset one empty), as
// Replace writes "[$0|$1|$2]".
inline std::optional<QByteArray> wholeSearch(const QByteArray& pattern, const QByteArray& text, bool utf8, bool jit,
                                             uint32_t matchLimit = 10000000, int groups = 0) {
    const std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
        pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    const uint32_t flags =
        PCRE2_MULTILINE | PCRE2_CASELESS | PCRE2_USE_OFFSET_LIMIT | (utf8 ? PCRE2_UTF | PCRE2_MATCH_INVALID_UTF : 0);
    const std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)> code(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()), PCRE2_SIZE(pattern.size()), flags, &error,
                      &errorOffset, context.get()),
        pcre2_code_free);
    if (!code || (jit && pcre2_jit_compile(code.get(), PCRE2_JIT_COMPLETE) != 0))
        return std::nullopt;
    const std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> limited(
        pcre2_match_context_create(nullptr), pcre2_match_context_free);
    pcre2_set_match_limit(limited.get(), matchLimit);
    const std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> retrying(
        pcre2_match_context_copy(limited.get()), pcre2_match_context_free);
    const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(code.get(), nullptr), pcre2_match_data_free);
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.constData());
    const auto length = PCRE2_SIZE(text.size());
    QByteArray out;
    PCRE2_SIZE copied = 0, at = 0;
    uint32_t retry = 0;
    while (at <= length) {
        pcre2_set_offset_limit(retrying.get(), at);
        const int rc =
            pcre2_match(code.get(), subject, length, at, retry, data.get(), retry ? retrying.get() : limited.get());
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (!retry)
                break;
            retry = 0;
            ++at;
            if (at < length && text[at - 1] == '\r' && text[at] == '\n')
                ++at;
            else if (utf8)
                while (at < length && (subject[at] & 0xC0) == 0x80)
                    ++at;
            continue;
        }
        if (rc < 0)
            return std::nullopt;
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        if (ovector[1] < ovector[0] || ovector[0] < copied)
            return std::nullopt;
        out += text.mid(qsizetype(copied), qsizetype(ovector[0] - copied));
        out += '[' + text.mid(qsizetype(ovector[0]), qsizetype(ovector[1] - ovector[0]));
        for (int group = 1; group <= groups; ++group) {
            out += '|';
            if (group < rc && ovector[2 * group] != PCRE2_UNSET)
                out += text.mid(qsizetype(ovector[2 * group]), qsizetype(ovector[2 * group + 1] - ovector[2 * group]));
        }
        out += ']';
        copied = ovector[1];
        retry = ovector[0] == ovector[1] ? PCRE2_NOTEMPTY_ATSTART : 0;
        at = ovector[1];
    }
    return out + text.mid(qsizetype(copied));
}
