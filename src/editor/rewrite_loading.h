#pragma once
// The document a TextRewrite's parts go into (text_rewrite.h): made on a
// thread of its own, then the work's alone until it ends. The swap of the
// view that shows the rewrite (TextSwap::orderRewrite) keeps it until its
// rewrite has let go of it and its making is done, so that nobody waits for
// the making.

#include "editor/textarea_loading.h"

#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace editor {

struct RewriteLoading {
    explicit RewriteLoading(LoadingOrder toMake) : order(std::move(toMake)) {}
    // The made document, or none (no room, no thread): the work waits for
    // this, or for the rewrite to be abandoned.
    void settle(std::optional<LoadingText> made);

    const LoadingOrder order;
    std::mutex mutex;
    std::condition_variable_any settled;
    std::stop_source abandoned;
    bool made = false;
    std::optional<LoadingText> text;  // dropped once a part is refused
    std::atomic<bool> done = false;   // the maker has nothing left to do
    bool released = false;            // its rewrite has let go of it
    std::jthread maker;               // last: joined before the rest goes
};

}  // namespace editor
