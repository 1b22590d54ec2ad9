// The driver's failure messages. Each ends the process with status -1.
#pragma once

namespace kshift {

[[noreturn]] void fail(const char* format, const char* name);

} // namespace kshift
