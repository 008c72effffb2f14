#pragma once

#include "OutputSink.h"

namespace cli {

// Where a command's output goes; the command stops once it returns false.
using TextSink = content::TextSink;

} // namespace cli
