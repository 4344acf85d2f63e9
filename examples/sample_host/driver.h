#pragma once
// Driver mode: the host works its own windows for a few seconds as a user would (clicks
// on the pages' buttons, a drag of the caption, calls each way), optionally asks for a
// screenshot at two moments, and ends by closing its view from the page.
#include <string>

namespace sample {

// shotFolder: where the driver leaves "<name>.want" and waits (bounded) for
// "<name>.png" from whoever takes the screenshot; empty: no screenshots.
void startDriver(const std::wstring& shotFolder);
// The first step that ran out of time, or empty.
std::string driverFailure();

}  // namespace sample
