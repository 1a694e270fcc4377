/*
 * Test doubles that stand in for the engine's hosts, recording calls in their own fields and,
 * rendered one per line, in an event log, so a test can compare one transcript. RecordingMessages
 * answers from a script, then from a default mapped onto the buttons offered. Progress views can
 * simulate a cancel after some steps or under a chosen title. ScopedContext resets the engine
 * context, points its hosts at its own recorders and installs operation switches, then resets
 * everything again when destroyed.
 */
#include "tests/support/Recording.h"

#include <cstdlib>

#include "engine/Format.h"
#include "engine/Session.h"

namespace testsupport {

using engine::Format;

// Escaping CR, LF and backslash keeps each event on one rendered line, so the newlines Render puts
// between events stay unambiguous.
std::string EscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    return out;
}

// An 'L' event renders as target, tag in eight hex digits, then escaped text: target "print", tag
// 0x80000001 and text "a" give "L print 80000001 a". Kind 0 passes its record through unescaped.
std::string RenderEvent(const Event& e) {
    switch (e.kind) {
        case 'L':
            return Format("L %s %08X ", e.target.c_str(), e.tag) + EscapeText(e.text);
        case 'D':
            return Format("D %s", e.target.c_str());
        case 0:
            return e.text;
        default:
            return std::string(1, e.kind) + " " + EscapeText(e.text);
    }
}

void EventLog::Line(std::string_view target, uint32_t tag, std::string_view text) {
    Add({'L', std::string(target), tag, std::string(text)});
}

void EventLog::Raw(std::string_view record) { Add({0, {}, 0, std::string(record)}); }

std::vector<std::string> EventLog::Lines() const {
    std::vector<std::string> out;
    out.reserve(events.size());
    for (const Event& e : events) out.push_back(RenderEvent(e));
    return out;
}

std::string EventLog::Render() const {
    std::string out;
    for (const Event& e : events) {
        out += RenderEvent(e);
        out += '\n';
    }
    return out;
}

void RecordingList::Append(std::string_view text, uint32_t tag) {
    lines.push_back({std::string(text), tag});
    log_->Line(name_, tag, text);
}

void RecordingList::AppendAt(std::string_view text, uint32_t tag, int64_t fileOffset) {
    lines.push_back({std::string(text), tag, fileOffset});
    log_->Line(name_, tag, text);
}

void RecordingList::RemoveLast() {
    if (lines.empty()) return;
    lines.pop_back();
    ++removals;
    log_->Add({'D', name_, 0, {}});
}

std::vector<std::string> RecordingList::Texts() const {
    std::vector<std::string> out;
    for (const Line& l : lines) out.push_back(l.text);
    return out;
}

engine::TreeItem RecordingTree::AppendChild(engine::TreeItem parent, std::string_view text, int image) {
    items.push_back({parent, std::string(text), image});
    log_->Line("tree", static_cast<uint32_t>(parent), text);
    return items.size();
}

void RecordingPrinter::DrawText(int x, int y, std::string_view text) {
    draws.push_back({page, x, y, std::string(text)});
    // Remembers which event this draw produced, so a following frame can mark it.
    lastPrintEvent_ = log_->events.size();
    log_->Line("print", static_cast<uint32_t>(page), text);
}

void RecordingPrinter::DrawFrame(int left, int top, int right, int bottom) {
    frames.push_back({page, left, top, right, bottom});
    // A frame sets the top bit of the last drawn text's tag, so its rendered line shows the text
    // as framed; the bound check skips the mark when that index is not an event.
    if (lastPrintEvent_ < log_->events.size()) log_->events[lastPrintEvent_].tag |= 0x80000000u;
}

class RecordingProgressView final : public engine::ProgressView {
public:
    explicit RecordingProgressView(RecordingProgress& host) : host_(host) { ++host_.live; }
    ~RecordingProgressView() override { --host_.live; }

    void SetTitle(const std::string& title) override {
        host_.captions.push_back(title);
        host_.log_->Add({'P', {}, 0, title});
        // Matching titles are counted across all views of the host. A view becomes the cancel
        // candidate when cancelNth is 0 (any match) or this title is the cancelNth match, e.g.
        // cancelNth 2 picks the second so titled.
        if (!host_.cancelTitle.empty() && title == host_.cancelTitle) {
            ++host_.titled_;
            chosen_ = host_.cancelNth == 0 || host_.titled_ == host_.cancelNth;
        }
    }
    void SetRange(int, int) override {}
    void SetPosition(int pos) override {
        host_.positions.push_back(pos);
        // The first position only starts the count; each later call is one step, so positions 0,
        // 10, 20 make two steps.
        if (initialised_) ++steps_;
        initialised_ = true;
    }
    void SetPercentText(const std::string& text) override { host_.percentTexts.push_back(text); }
    void Pump() override {
        if (host_.onPump) host_.onPump();
    }
    bool TakeCancel() override {
        // Cancel is reported at most once per view, never when cancelAfterSteps is negative, and
        // only after that many steps and, with a cancel title set, on a chosen view.
        if (pressed_ || host_.cancelAfterSteps < 0 || steps_ < host_.cancelAfterSteps) return false;
        if (!host_.cancelTitle.empty() && !chosen_) return false;
        pressed_ = true;
        return true;
    }

private:
    RecordingProgress& host_;
    bool initialised_ = false;
    bool pressed_ = false;
    bool chosen_ = false;  // titled as the host's cancelTitle asks
    int steps_ = 0;
};

std::unique_ptr<engine::ProgressView> RecordingProgress::Create() {
    if (failCreate) return nullptr;
    ++created;
    return std::make_unique<RecordingProgressView>(*this);
}

namespace {
using engine::MsgAnswer;
using engine::MsgButtons;

// Maps the fallback onto the buttons offered: Ok alone always answers Ok, and a No default on
// OkCancel gives Cancel.
MsgAnswer Map(RecordingMessages::Default d, MsgButtons b) {
    using D = RecordingMessages::Default;
    switch (b) {
        case MsgButtons::Ok: return MsgAnswer::Ok;
        case MsgButtons::OkCancel: return d == D::Yes ? MsgAnswer::Ok : MsgAnswer::Cancel;
        case MsgButtons::YesNo: return d == D::Yes ? MsgAnswer::Yes : MsgAnswer::No;
        case MsgButtons::YesNoCancel:
            return d == D::Yes ? MsgAnswer::Yes : d == D::No ? MsgAnswer::No : MsgAnswer::Cancel;
    }
    return MsgAnswer::Ok;
}

const char* AnswerName(MsgAnswer a) {
    switch (a) {
        case MsgAnswer::Ok: return "OK";
        case MsgAnswer::Cancel: return "CANCEL";
        case MsgAnswer::Yes: return "YES";
        case MsgAnswer::No: return "NO";
    }
    return "OK";
}
}  // namespace

engine::MsgAnswer RecordingMessages::Show(const std::string& text, const std::string& caption,
                                          engine::MsgIcon icon, engine::MsgButtons buttons) {
    MsgAnswer answer;
    // Scripted answers are used in order before the fallback, even when one does not match the
    // buttons shown.
    if (!script.empty()) {
        answer = script.front();
        script.pop_front();
    } else {
        answer = Map(fallback, buttons);
    }
    // The box shows the program's name when the caller gives no caption.
    const std::string shown = caption.empty() ? engine::Ctx().profile->appName : caption;
    boxes.push_back({text, shown, icon, buttons, answer});
    log_->Add({'B', {}, 0, shown + "|" + text + " -> " + AnswerName(answer)});
    return answer;
}

void RecordingWindow::SetTitle(const std::string& t) {
    title = t;
    titles.push_back(t);
    log_->Add({'T', {}, 0, t});
}

namespace {
ScopedContext* current = nullptr;
}  // namespace

ScopedContext::ScopedContext() {
    engine::ResetContext();
    engine::EngineContext& c = engine::Ctx();
    c.hosts.messages = &messages;
    c.hosts.progress = &progress;
    c.hosts.window = &window;
    // Starts with no operation and the default list as sink; the switches stay in force while
    // installed_ holds them.
    installed_.emplace(engine::Operation::None, Installed());
    current = this;
}

engine::SinkSwitches ScopedContext::Installed() {
    engine::SinkSwitches s;
    s.defaultList = &defaultList;
    return s;
}

void ScopedContext::RunAs(engine::Operation op, const engine::SinkSwitches& switches) {
    // The old installation is reset before the new one is built, so the two never overlap.
    installed_.reset();
    installed_.emplace(op, switches);
}

void ScopedContext::DropDefaultList() {
    // Keeps the current operation and other switches and only takes the default list away.
    engine::SinkSwitches s = engine::CurrentSwitches();
    s.defaultList = nullptr;
    RunAs(engine::CurrentOperation(), s);
}

void DropDefaultList() {
    // The free function reaches the fixture only through current, so it aborts when no
    // ScopedContext is alive.
    if (!current) std::abort();  // a fixture without a context
    current->DropDefaultList();
}

ScopedContext::~ScopedContext() {
    if (current == this) current = nullptr;
    // The switches are removed before ResetContext, while the context they were installed in still
    // exists.
    installed_.reset();
    engine::ResetContext();
}

void ScopedContext::StartPrinting(int lineHeight, int pageHeight, const std::string& fileName) {
    // The printing session holds a reference to the printer, so it is dropped before the printer
    // is replaced.
    printing_.reset();
    printer = std::make_unique<RecordingPrinter>(pageHeight, 8, &log);
    engine::SetDocumentName(fileName);
    printing_.emplace(*printer, lineHeight, 8);
}

void ScopedContext::StopPrinting() {
    printing_.reset();
    printer.reset();
}

}  // namespace testsupport
