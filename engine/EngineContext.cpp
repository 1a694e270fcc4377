/*
 * Owns the one EngineContext in a function-local unique_ptr; detail::context is a raw pointer to
 * it for Ctx's fast path, and MakeContext creates it on first use.
 */
#include "engine/EngineContext.h"

namespace engine {

namespace {
std::unique_ptr<EngineContext>& Slot() {
    static std::unique_ptr<EngineContext> context;
    return context;
}
}  // namespace

EngineContext* detail::context = nullptr;

EngineContext& detail::MakeContext() {
    if (!Slot()) Slot() = std::make_unique<EngineContext>();
    context = Slot().get();
    return *context;
}

MsgAnswer ShowMessage(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons,
                      MsgAnswer unanswered) {
    MessageService* m = Ctx().hosts.messages;
    return m ? m->Show(text, caption, icon, buttons) : unanswered;
}

// Destroys the previous context, so any reference taken from Ctx() before this dangles.
void ResetContext() {
    Slot() = std::make_unique<EngineContext>();
    detail::context = Slot().get();
}

}  // namespace engine
