/*
 * Reads the running operation and its sink switches from the engine context, and provides scopes
 * that change them for a while. OperationScope saves the state it finds, installs a new one, and
 * restores the saved state in its destructor. DescribeIntoScope and DefaultListScope keep the
 * current operation and switches and replace only one list pointer. The predicates derive check
 * and describer behaviour from the operation and the default list.
 */
#include "engine/Operation.h"

#include "engine/EngineContext.h"

namespace engine {

SinkSwitches CurrentSwitches() { return Ctx().running.Switches(); }

OperationState CurrentOperationState() { return Ctx().running.State(); }

// previous_ is captured before Set, so nested scopes must end in reverse order to restore
// correctly.
OperationScope::OperationScope(const OperationState& state) : previous_(Ctx().running.State()) {
    Ctx().running.Set(state);
}

OperationScope::OperationScope(Operation op, const SinkSwitches& switches)
    : OperationScope(OperationState{op, switches}) {}

OperationScope::OperationScope(Operation op) : OperationScope(op, CurrentSwitches()) {}

OperationScope::~OperationScope() { Ctx().running.Set(previous_); }

namespace {
// The switches as they are, with one of their lists changed.
SinkSwitches With(ListTarget* SinkSwitches::*list, ListTarget* target) {
    SinkSwitches s = CurrentSwitches();
    // The member pointer picks the field; passing &SinkSwitches::defaultList replaces only that
    // list.
    s.*list = target;
    return s;
}
}  // namespace

DescribeIntoScope::DescribeIntoScope(ListTarget* target)
    : scope_(CurrentOperation(), With(&SinkSwitches::describerTarget, target)) {}

DescribeIntoScope::DescribeIntoScope(Operation op, ListTarget* target)
    : scope_(op, With(&SinkSwitches::describerTarget, target)) {}

DefaultListScope::DefaultListScope(ListTarget* list)
    : scope_(CurrentOperation(), With(&SinkSwitches::defaultList, list)) {}

Operation CurrentOperation() { return Ctx().running.Op(); }

bool InCheck() {
    const Operation op = CurrentOperation();
    return op == Operation::CheckCount || op == Operation::CheckBook;
}

// During a CheckCount pass run under DefaultListScope(nullptr), the default list is null, so this
// returns false and nothing is counted.
bool DescriberCounts() { return InCheck() && DefaultList() != nullptr; }

bool DescriberBooks() { return CurrentOperation() == Operation::CheckBook; }

ListTarget* DefaultList() { return Ctx().running.DefaultList(); }

ListTarget* DescriberTarget() { return Ctx().running.DescriberTarget(); }

}  // namespace engine
