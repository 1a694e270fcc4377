#pragma once
// Which engine operation runs, and the sink switches it runs with. One
// value for the process (in the EngineContext), set only through an
// OperationScope, which puts back the operation and the switches it found
// on every way out. Printing is not an operation: it is the sink's printer,
// beside whatever runs.

#include <cstdint>

#include "engine/Targets.h"

namespace engine {

enum class Operation : uint8_t {
    None,
    CheckCount,   // the check's counting passes
    CheckBook,    // the check's cross reference: uses are booked
    UsageList,    // the uses of one packet
    UsageFound,   // a use the usage walk found: its line is numbered as the cross reference numbers its lines
    Listing,      // a listing or search of the body or the packets
    Detail,       // the detail of one packet or one code
    Repair,
    RepairProbe,  // the repair reads one function's prefix ids
};

// The sink's switches an operation sets.
struct SinkSwitches {
    uint32_t soughtId = 0;  // the packet whose uses a usage walk seeks; 0 none
    ListTarget* defaultList = nullptr;
    bool usageList = false;
    ListTarget* describerTarget = nullptr;
};

// The running operation with its switches, whole.
struct OperationState {
    Operation operation = Operation::None;
    SinkSwitches switches;
};

// The one value (held in the EngineContext). Read by anyone; written only
// by the scopes below.
class RunningOperation {
public:
    Operation Op() const { return state_.operation; }
    const OperationState& State() const { return state_; }
    const SinkSwitches& Switches() const { return state_.switches; }
    ListTarget* DefaultList() const { return state_.switches.defaultList; }
    ListTarget* DescriberTarget() const { return state_.switches.describerTarget; }
    bool UsageList() const { return state_.switches.usageList; }
    uint32_t SoughtId() const { return state_.switches.soughtId; }
    // Lines numbered and tagged as the cross reference's.
    bool CrossReferenceLines() const { return crossReferenceLines_; }
    // Nothing is printed, and a walk describes only names: the cross
    // reference is built or uses are sought.
    bool LinesHeld() const { return linesHeld_; }

private:
    friend class OperationScope;
    void Set(const OperationState& state) {
        state_ = state;
        crossReferenceLines_ = state.operation == Operation::CheckBook || state.operation == Operation::UsageFound;
        linesHeld_ = crossReferenceLines_ || state.switches.soughtId != 0;
    }

    OperationState state_;
    // Kept beside the state for the sink's hot path.
    bool crossReferenceLines_ = false;
    bool linesHeld_ = false;
};

// The switches as they are now.
SinkSwitches CurrentSwitches();
OperationState CurrentOperationState();

class OperationScope {
public:
    OperationScope(Operation op, const SinkSwitches& switches);
    // Keeps the switches as they are.
    explicit OperationScope(Operation op);
    // A walk kept on a stack of its own between steps (the code list's
    // fill) is an operation of its own: around each step its state is put
    // in and the caller's put back, so that neither sees the other's (a
    // fill stepped from a check's progress dialog must not book or count
    // into that check).
    explicit OperationScope(const OperationState& state);
    ~OperationScope();
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

private:
    OperationState previous_;
};

// The same operation writing into `target` as the describers' list: a
// page's detail pane, a detail inside a listing.
class DescribeIntoScope {
public:
    explicit DescribeIntoScope(ListTarget* target);
    DescribeIntoScope(Operation op, ListTarget* target);
    DescribeIntoScope(const DescribeIntoScope&) = delete;
    DescribeIntoScope& operator=(const DescribeIntoScope&) = delete;

private:
    OperationScope scope_;
};

// The same operation with `list` as its default list: a check's error list
// for the length of a pass, or none for a pass that must write nothing.
class DefaultListScope {
public:
    explicit DefaultListScope(ListTarget* list);
    DefaultListScope(const DefaultListScope&) = delete;
    DefaultListScope& operator=(const DefaultListScope&) = delete;

private:
    OperationScope scope_;
};

Operation CurrentOperation();
bool InCheck();  // counting or booking
// A describer adds its findings to the check's count only while the check
// runs with a real default list, and books only in its cross reference.
bool DescriberCounts();
bool DescriberBooks();
// The list lines go to when an operation names none.
ListTarget* DefaultList();
// The describers' list.
ListTarget* DescriberTarget();

}  // namespace engine
