#include "text/display_map.h"

#include "base/huge_pages.h"

#include <algorithm>

namespace text {
namespace {

// Whole characters of width `width` that start before `offset`, counted
// from `from`: the index of the first boundary at or after it.
std::int64_t boundariesBefore(std::int64_t offset, std::int64_t from, std::int64_t width) {
    return (offset - from + width - 1) / width;
}

// The run holding a shown offset: the last one that starts at or before it.
template <class RunList>
auto runHolding(RunList& runs, std::int64_t shown) {
    return std::prev(std::upper_bound(runs.begin(), runs.end(), shown,
                                      [](std::int64_t offset, const DisplayMap::Run& r) { return offset < r.shown; }));
}

}  // namespace

DisplayMap DisplayMap::identity(std::int64_t length) {
    DisplayMap map;
    map.append(1, 1, length);
    return map;
}

void DisplayMap::reserve(qsizetype runs) {
    m_runs.reserve(runs);
    adviseHugePagesForRuns();
}

void DisplayMap::adviseHugePagesForRuns() const {
    base::adviseHugePages(m_runs.constData(), std::size_t(m_runs.capacity()) * sizeof(Run));
}

void DisplayMap::append(int shownWidth, int sourceWidth, std::int64_t count) {
    if (count <= 0)
        return;
    Run& end = m_runs.back();
    const Run next{end.shown + shownWidth * count, end.source + sourceWidth * count, 0, 0};
    if (m_runs.size() > 1) {
        const Run& last = m_runs[m_runs.size() - 2];
        if (last.shownWidth == shownWidth && last.sourceWidth == sourceWidth) {
            end = next;
            return;
        }
    }
    end.shownWidth = shownWidth;
    end.sourceWidth = sourceWidth;
    const qsizetype room = m_runs.capacity();
    m_runs.push_back(next);
    // A text that changes widths often (a single-byte row's accented
    // letters among ASCII) has a run every few bytes: the 100 MB export
    // read as Latin-1 makes 26 MB of them, whose fresh pages took half the
    // time of making its display text.
    if (m_runs.capacity() != room)
        adviseHugePagesForRuns();
}

void DisplayMap::append(const DisplayMap& from, std::int64_t shownFrom, std::int64_t shownTo) {
    shownTo = std::min(shownTo, from.shownLength());
    if (shownFrom >= shownTo)
        return;
    for (auto run = runHolding(from.m_runs, shownFrom); shownFrom < shownTo; ++run) {
        const std::int64_t end = std::min(std::next(run)->shown, shownTo);
        append(run->shownWidth, run->sourceWidth, (end - shownFrom) / run->shownWidth);
        shownFrom = end;
    }
}

void DisplayMap::append(const DisplayMap& from) {
    const Run end = m_runs.back();
    m_runs.pop_back();
    for (const Run& run : from.m_runs) {
        // The first run goes on the last one here where their widths are
        // the same, as appending its characters would make it.
        if (&run == &from.m_runs.front() && !m_runs.isEmpty() && m_runs.back().shownWidth == run.shownWidth &&
            m_runs.back().sourceWidth == run.sourceWidth)
            continue;
        m_runs.push_back(Run{end.shown + run.shown, end.source + run.source, run.shownWidth, run.sourceWidth});
    }
}

std::int64_t DisplayMap::sourceAt(std::int64_t shown) const {
    shown = std::clamp<std::int64_t>(shown, 0, shownLength());
    const auto run = runHolding(m_runs, shown);
    if (run->shown == shown)
        return run->source;
    return run->source + boundariesBefore(shown, run->shown, run->shownWidth) * run->sourceWidth;
}

std::int64_t DisplayMap::shownAt(std::int64_t source) const {
    source = std::clamp<std::int64_t>(source, 0, sourceLength());
    // The first run that starts at or after the offset; a boundary before it
    // can only be inside the run before, whose bytes then reach the offset.
    const auto after = std::lower_bound(m_runs.begin(), m_runs.end(), source,
                                        [](const Run& r, std::int64_t offset) { return r.source < offset; });
    if (after->source == source || after == m_runs.begin())
        return after->shown;
    const Run& run = *std::prev(after);
    return run.shown + boundariesBefore(source, run.source, run.sourceWidth) * run.shownWidth;
}

// Makes a character boundary a run's start and returns that run. An offset
// inside a character (which the text area's positions never are) counts as
// the boundary after it.
DisplayMap::Runs::iterator DisplayMap::splitAt(std::int64_t shown) {
    shown = std::clamp<std::int64_t>(shown, 0, shownLength());
    const auto run = runHolding(m_runs, shown);
    if (run->shown == shown)
        return run;
    const std::int64_t k = boundariesBefore(shown, run->shown, run->shownWidth);
    const Run rest{run->shown + k * run->shownWidth, run->source + k * run->sourceWidth, run->shownWidth,
                   run->sourceWidth};
    if (rest.shown == std::next(run)->shown)
        return std::next(run);
    return m_runs.insert(std::next(run), rest);
}

void DisplayMap::shift(Runs::iterator from, std::int64_t shown, std::int64_t source) {
    for (auto run = from; run != m_runs.end(); ++run) {
        run->shown += shown;
        run->source += source;
    }
}

// Drops a run that only continues the one before it.
void DisplayMap::joinAt(Runs::iterator run) {
    if (run == m_runs.begin() || run == m_runs.end())
        return;
    const Run& before = *std::prev(run);
    if (before.shownWidth == run->shownWidth && before.sourceWidth == run->sourceWidth)
        m_runs.erase(run);
}

std::int64_t DisplayMap::insert(std::int64_t shown, const DisplayMap& piece) {
    auto at = splitAt(shown);
    const Run start = *at;
    shift(at, piece.shownLength(), piece.sourceLength());
    // The piece's runs without its end entry, moved to where it goes.
    const qsizetype first = at - m_runs.begin();
    const qsizetype count = piece.m_runs.size() - 1;
    m_runs.insert(first, count, start);
    std::transform(piece.m_runs.begin(), std::prev(piece.m_runs.end()), m_runs.begin() + first, [&](Run run) {
        run.shown += start.shown;
        run.source += start.source;
        return run;
    });
    joinAt(m_runs.begin() + first + count);
    joinAt(m_runs.begin() + first);
    return start.source;
}

std::pair<std::int64_t, std::int64_t> DisplayMap::remove(std::int64_t shown, std::int64_t length) {
    // The second split may grow the table, so the first is kept as an index;
    // and begin() is only read once the first split has done its growing.
    const auto firstRun = splitAt(shown);
    const auto firstIndex = firstRun - m_runs.begin();
    const auto end = splitAt(shown + length);
    const auto first = m_runs.begin() + firstIndex;
    const std::int64_t from = first->source;
    const std::int64_t removedShown = end->shown - first->shown;
    const std::int64_t removed = end->source - from;
    const auto next = m_runs.erase(first, end);
    shift(next, -removedShown, -removed);
    joinAt(next);
    return {from, removed};
}

}  // namespace text
