/*
 * Holds the application interface's one out-of-line definition.
 */
#include "framework/yApplication.h"

// As key function, it places the vtable here under GCC.
yApplication::~yApplication() = default;
