#pragma once
// The Chart Style record (type 16): its area, id and style sub-records.

#include <cstdint>

#include "graphics/Records.h"

namespace graphics {

// The record's body, called in its frame through the record table.
void DumpChartStyle(const RecordRow& row, uint32_t length);

}  // namespace graphics
