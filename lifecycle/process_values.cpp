#include "lifecycle/process_values.h"

wchar_t moduleFolder[kPathChars] = {};
